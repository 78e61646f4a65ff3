// Colours of single cells in the status and appointment lists, drawn from
// other columns of the same row: a status date in blue while its approval
// runs, an appointment's date in blue once it is past and its times in red
// when the start is not before the end, and the officer of the user's own
// appointments in bold maroon; the "AU" column of appointments shows a
// picture for automatic ("J") and manual ("N") appointments instead of the letter.
#pragma once

#include "framework/SpeedEditDelegate.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <functional>

// How one cell is drawn: an invalid colour keeps the view's own; a picture
// stands in the cell instead of its text.
enum class TCellPicture { None, Yes, No };
struct TCellLook {
    QColor colour;
    bool bold = false;
    TCellPicture picture = TCellPicture::None;
};

// The list's cell painter (speed edit kept): `colour` gives the look of a
// cell from its field name and the row's typed values by field name (shown
// columns and the model's extra fields).
class TCellColourDelegate : public TSpeedEditDelegate {
public:
    using Value = std::function<QVariant(const QString& field)>;
    using Colour = std::function<TCellLook(const QString& field, const Value& value)>;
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
// `ownOfficer` is the logged-in user's code, compared with the row's SAKSBEH.
TCellLook AppointmentCellLook(const QString& field, const TCellColourDelegate::Value& value,
                              const QString& ownOfficer, const QDate& today = QDate::currentDate());
