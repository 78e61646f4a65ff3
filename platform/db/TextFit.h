// Text fitted to the code page of the tables: what a character the code page
// lacks becomes when a value is stored, so that nothing typed is silently
// stored as "?" and the layers above can tell the user what was replaced.
#pragma once

#include "TableText.h"

#include <QString>

#include <string>

namespace zv::db {

// The text as the code page can hold it. A character the code page lacks is
// replaced by its nearest: dashes by "-", curly quotes by straight ones, an
// ellipsis by "...", odd spaces by a blank, an accented letter by the letter
// without the accent the code page lacks. Each character replaced is listed
// once in Replaced; each for which there is no nearest is listed in Lost (and
// kept in Text as it is).
struct TextFit {
    QString Text;
    QString Replaced;
    QString Lost;
    bool Changed() const { return !Replaced.isEmpty(); }
};
TextFit fitText(const QString& text, CodePage cp);

// The text with every character made storable: its nearest (fitText), and
// `lostAs` for one that has none. A text that must be the same in a table
// and somewhere else (an attachment's name in its row and in the card's
// archive, a mail's subject as a card's title) is made storable here once,
// and both places take the result: the table then stores it unchanged.
QString storableText(const QString& text, CodePage cp, const QString& lostAs = QStringLiteral("_"));

// A value's bytes for a field: a character the code page lacks becomes its
// nearest (fitText), and one without a nearest becomes "?". Expressions are
// encoded with encodeText, which never changes their delimiters.
std::string encodeValue(const QString& text, CodePage cp);

} // namespace zv::db
