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
        return column < 0 ? model->extraValue(index.row(), field)
                          : model->data(model->index(index.row(), column), zv::db::GridModel::ValueRole);
    };
    const TCellLook look = colour_(columns.value(index.column()), value);
    if (look.bold) option->font.setBold(true);
    if (!look.colour.isValid()) return;
    // The current row keeps the colour too.
    option->palette.setColor(QPalette::Text, look.colour);
    option->palette.setColor(QPalette::HighlightedText, look.colour);
}

QColor StatusCellColour(const QString& field, const TCellColourDelegate::Value& value, const QDate& today)
{
    // Blue while the approval has an end and today is before it.
    const QDate until = value(QStringLiteral("GODKJTIL")).toDate();
    if (field == QLatin1String("DATO") && until.isValid() && today < until) return QColor(Qt::blue);
    return {};
}

TCellLook AppointmentCellLook(const QString& field, const TCellColourDelegate::Value& value,
                              const QString& ownOfficer, const QDate& today)
{
    // A past date blue; both times red when the start is not before the end;
    // the officer's name bold maroon on the user's own appointments.
    const QDate date = value(QStringLiteral("DATO")).toDate();
    if (field == QLatin1String("DATO") && date.isValid() && date < today) return {QColor(Qt::blue)};
    if ((field == QLatin1String("FRAKL") || field == QLatin1String("TILKL"))
        && !(value(QStringLiteral("FRAKL")).toString() < value(QStringLiteral("TILKL")).toString()))
        return {QColor(Qt::red)};
    if (field == QLatin1String("SaksbehNavn") && !ownOfficer.trimmed().isEmpty()
        && value(QStringLiteral("SAKSBEH")).toString().trimmed() == ownOfficer.trimmed())
        return {QColor(0x80, 0, 0), true};
    return {};
}
