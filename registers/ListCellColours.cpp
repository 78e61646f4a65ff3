#include "ListCellColours.h"

#include "framework/uFrmBrowse.h"

#include "db/GridModel.h"

TCellColourDelegate::TCellColourDelegate(TfrmBrowse* list, Colour colour)
    : TSpeedEditDelegate(list), list_(list), colour_(std::move(colour))
{
}

void TCellColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    TSpeedEditDelegate::initStyleOption(option, index);
    const zv::db::GridModel* model = list_->Model();
    if (!model || !colour_) return;
    const QStringList columns = model->columns();
    const auto value = [&](const QString& field) -> QVariant {
        const int column = int(columns.indexOf(field));
        return column < 0 ? QVariant() : model->data(model->index(index.row(), column), zv::db::GridModel::ValueRole);
    };
    const QColor colour = colour_(columns.value(index.column()), value);
    if (!colour.isValid()) return;
    // The current row keeps the colour too.
    option->palette.setColor(QPalette::Text, colour);
    option->palette.setColor(QPalette::HighlightedText, colour);
}

QColor StatusCellColour(const QString& field, const TCellColourDelegate::Value& value, const QDate& today)
{
    // Blue while the approval has an end and today is before it.
    const QDate until = value(QStringLiteral("GODKJTIL")).toDate();
    if (field == QLatin1String("DATO") && until.isValid() && today < until) return QColor(Qt::blue);
    return {};
}

QColor AppointmentCellColour(const QString& field, const TCellColourDelegate::Value& value, const QDate& today)
{
    // A past date blue; both times red when the start is not before the end.
    const QDate date = value(QStringLiteral("DATO")).toDate();
    if (field == QLatin1String("DATO") && date.isValid() && date < today) return QColor(Qt::blue);
    if ((field == QLatin1String("FRAKL") || field == QLatin1String("TILKL"))
        && !(value(QStringLiteral("FRAKL")).toString() < value(QStringLiteral("TILKL")).toString()))
        return QColor(Qt::red);
    return {};
}
