// zv::db::EditMask: an edit mask in the original's notation ("99.99.9999",
// "00.0;1; ", ">LL") read into a Qt input mask, and the conversion between
// the text a masked line edit shows and the value stored in the field.
// The optional second part says whether literal characters are stored
// (default yes), the third gives the character shown for blanks (default "_").
// A mask of digits around one decimal separator is a number mask, whose
// value is aligned on the separator both ways (see decimal()).
#pragma once

#include <QString>
#include <QVector>

namespace zv::db {

class EditMask {
public:
    static EditMask parse(const QString& mask);

    bool empty() const { return qtMask_.isEmpty(); }
    // For QLineEdit::setInputMask: the mask, ";" and the blank character.
    QString inputMask() const { return empty() ? QString() : qtMask_ + QLatin1Char(';') + blank_; }
    bool savesLiterals() const { return saveLiterals_; }
    QChar blank() const { return blank_; }

    // The field's value for the text a masked edit shows (QLineEdit::displayText):
    // blanks become spaces, trailing spaces go, literals go unless stored; a
    // text with nothing typed gives "".
    QString stored(const QString& shown) const;
    // The text to give a masked edit for a stored value.
    QString shown(const QString& stored) const;

    // A number mask: digit positions with one decimal point or comma among
    // its literals ("00.0", "000.00"). Such a mask takes a number as it is
    // typed and written: "7,9" and "7.9" under "00.0" are both " 7.9" on
    // screen and "7.9" in the field, however many whole digits the mask has
    // room for; no digit ever moves to the other side of the separator.
    bool decimal() const { return decimalAt_ >= 0; }
    // The shown text once the user typed the decimal separator (a comma or
    // a point) with the cursor at `cursor`: the whole digits typed so far
    // move right to end at the separator and `cursor` goes past it. Null
    // when the key has no place there (not a number mask, the cursor past
    // the separator already).
    QString typeDecimal(const QString& shown, int& cursor) const;

private:
    int numberSeparator() const;
    QString alignedNumber(const QString& stored) const;

    QString qtMask_;
    QVector<QChar> positions_;   // per shown position: the literal, or 0 for an input position
    bool saveLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
    int decimalAt_ = -1;         // shown position of a number mask's separator
};

} // namespace zv::db
