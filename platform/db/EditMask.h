// zv::db::EditMask: an edit mask in the original's notation ("99.99.9999",
// "00.0;1; ", ">LL") read into a Qt input mask, and the conversion between
// the text a masked line edit shows and the value stored in the field.
// The optional second part says whether literal characters are stored
// (default yes), the third gives the character shown for blanks (default "_").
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

private:
    QString qtMask_;
    QVector<QChar> positions_;   // per shown position: the literal, or 0 for an input position
    bool saveLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
};

} // namespace zv::db
