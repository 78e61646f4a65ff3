// Colours of single cells in the status and appointment lists, drawn from
// other columns of the same row: a status date in blue while its approval
// runs, an appointment's date in blue once it is past and its times in red
// when the start is not before the end.
#pragma once

#include "framework/SpeedEditDelegate.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <functional>

// The list's cell painter (speed edit kept): `colour` gives the text colour
// of a cell from its field name and the row's typed values by field name;
// an invalid colour leaves the cell as it is.
class TCellColourDelegate : public TSpeedEditDelegate {
public:
    using Value = std::function<QVariant(const QString& field)>;
    using Colour = std::function<QColor(const QString& field, const Value& value)>;
    TCellColourDelegate(TfrmBrowse* list, Colour colour);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TfrmBrowse* list_;
    Colour colour_;
};

// The colours of the status list and of the appointment list.
QColor StatusCellColour(const QString& field, const TCellColourDelegate::Value& value,
                        const QDate& today = QDate::currentDate());
QColor AppointmentCellColour(const QString& field, const TCellColourDelegate::Value& value,
                             const QDate& today = QDate::currentDate());
