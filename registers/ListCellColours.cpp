/*
 * Colours, bolds or replaces with a picture single cells of list views. TCellColourDelegate asks
 * its Colour function for a TCellLook per cell, then adjusts the style option before the cell is
 * drawn. It passes the function a lookup that reads any field of the same row, either from a shown
 * column or from the model's extra values. StatusCellColour and AppointmentCellLook are such
 * functions for the status and appointment lists.
 */
#include "ListCellColours.h"

#include "framework/uFrmBrowse.h"

#include "db/GridModel.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The yes and no pictures of a cell: a green tick and a grey circle with a bar.
QPixmap CellPicture(TCellPicture picture)
{
    // Each picture is 14 by 14 pixels on a transparent background, so the cell's own background
    // shows through.
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (picture == TCellPicture::Yes) {
        p.setPen(QPen(QColor(0x1b, 0x8a, 0x2e), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2, 7.5), QPointF(5.5, 11), QPointF(12, 3)}));
    } else {
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.8));
        p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
        p.drawLine(QPointF(4, 7), QPointF(10, 7));
    }
    return pm;
}

} // namespace

TCellColourDelegate::TCellColourDelegate(TfrmBrowse* list, Colour colour)
    : TSpeedEditDelegate(list), list_(list), colour_(std::move(colour))
{
}

void TCellColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    TSpeedEditDelegate::initStyleOption(option, index);
    const zv::db::GridModel* model = list_->Model();
    // Without a model or a colour function the cell keeps the base delegate's look.
    if (!model || !colour_) return;
    const QStringList columns = model->columns();
    // A shown column is read from this row by its index; any other field name falls back to the
    // model's extra values.
    const auto value = [&](const QString& field) -> QVariant {
        const int column = int(columns.indexOf(field));
        return column < 0 ? model->extraValue(index.row(), field)
                          : model->data(model->index(index.row(), column), zv::db::GridModel::ValueRole);
    };
    // columns.value gives an empty field name for a column index past the end of the list.
    const TCellLook look = colour_(columns.value(index.column()), value);
    if (look.bold) option->font.setBold(true);
    if (look.picture != TCellPicture::None) {
        // The two pictures are drawn once and shared by every cell.
        static const QPixmap yes = CellPicture(TCellPicture::Yes), no = CellPicture(TCellPicture::No);
        option->features |= QStyleOptionViewItem::HasDecoration;
        // Display is switched off and the text cleared, so only the centred picture shows.
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->icon = QIcon(look.picture == TCellPicture::Yes ? yes : no);
        option->decorationSize = yes.size();
        option->decorationAlignment = Qt::AlignCenter;
        option->displayAlignment = Qt::AlignCenter;
        option->text.clear();
    }
    if (!look.colour.isValid()) return;
    // The current row keeps the colour too.
    option->palette.setColor(QPalette::Text, look.colour);
    option->palette.setColor(QPalette::HighlightedText, look.colour);
}

QColor StatusCellColour(const QString& field, const TCellColourDelegate::Value& value, const QDate& today)
{
    // Blue while the approval has an end and today is before it.
    const QDate until = value(QStringLiteral("GODKJTIL")).toDate();
    // A missing or invalid GODKJTIL, or a today on or after it, leaves the date uncoloured.
    if (field == QLatin1String("DATO") && until.isValid() && today < until) return QColor(Qt::blue);
    return {};
}

TCellLook AppointmentCellLook(const QString& field, const TCellColourDelegate::Value& value,
                              const QString& ownOfficer, const QDate& today)
{
    // A past date blue; both times red when the start is not before the end;
    // the officer's name bold maroon on the user's own appointments.
    if (field == QLatin1String("AUTOAVTALE")) {
        const QString kind = value(field).toString().trimmed();
        // "J" shows the tick and "N" the barred circle; any other value keeps the text.
        return {QColor(), false,
                kind == QLatin1String("J")   ? TCellPicture::Yes
                : kind == QLatin1String("N") ? TCellPicture::No
                                             : TCellPicture::None};
    }
    const QDate date = value(QStringLiteral("DATO")).toDate();
    if (field == QLatin1String("DATO") && date.isValid() && date < today) return {QColor(Qt::blue)};
    // The two times are compared as text: "08:30" before "09:00" passes, while equal times or a
    // start after the end turn both cells red.
    if ((field == QLatin1String("FRAKL") || field == QLatin1String("TILKL"))
        && !(value(QStringLiteral("FRAKL")).toString() < value(QStringLiteral("TILKL")).toString()))
        return {QColor(Qt::red)};
    // A blank own code never matches, so rows are not marked when the user's code is empty.
    if (field == QLatin1String("SaksbehNavn") && !ownOfficer.trimmed().isEmpty()
        && value(QStringLiteral("SAKSBEH")).toString().trimmed() == ownOfficer.trimmed())
        return {QColor(0x80, 0, 0), true};
    return {};
}
