/*
 * Translates the mask notation into a Qt input mask and converts between a masked edit's shown
 * text and the stored field value. parse walks the mask once, building qtMask_ and one positions_
 * entry per shown character (a literal, or null for input), then numberSeparator decides whether
 * it is a number mask. stored, shown and typeDecimal index shown text by these positions, so
 * qtMask_ and positions_ must stay in step. Number masks skip the positional reading and align
 * values on the separator.
 */
#include "EditMask.h"

namespace zv::db {

namespace {

// Characters with a meaning in a Qt input mask; as literals they get a "\".
bool qtSpecial(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}").contains(c);
}

// Splits on unescaped semicolons; a backslash keeps itself and the next character in the current
// part, so an escaped ";" stays in the mask. Example: "00.0;1; " gives "00.0", "1" and " ".
QStringList splitSections(const QString& mask)
{
    QStringList parts;
    QString cur;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('\\') && i + 1 < mask.size()) {
            cur += mask[i];
            cur += mask[++i];
        } else if (mask[i] == QLatin1Char(';')) {
            parts << cur;
            cur.clear();
        } else {
            cur += mask[i];
        }
    }
    parts << cur;
    return parts;
}

} // namespace

EditMask EditMask::parse(const QString& mask)
{
    EditMask m;
    if (mask.isEmpty()) return m;
    const QStringList parts = splitSections(mask);
    // Any second part other than "0" after trimming keeps literals, an empty one included.
    if (parts.size() >= 2) m.saveLiterals_ = parts[1].trimmed() != QLatin1String("0");
    // Only the first character of the third part is used; an empty third part keeps the default
    // blank.
    if (parts.size() >= 3 && !parts[2].isEmpty()) m.blank_ = parts[2][0];
    const QString& src = parts[0];
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        // Each literal adds one character to the Qt mask, escaped when Qt would read it as a code,
        // and one non-null entry to positions_.
        auto literal = [&](QChar l) {
            if (qtSpecial(l)) m.qtMask_ += QLatin1Char('\\');
            m.qtMask_ += l;
            m.positions_ << l;
        };
        auto input = [&](char q) {
            m.qtMask_ += QLatin1Char(q);
            m.positions_ << QChar();
        };
        switch (c.unicode()) {
        case '!': break;  // leading-blank trimming: no Qt counterpart, nothing shown
        // ">" followed by "<" is read as one token and becomes Qt's "!"; case markers add no shown
        // position.
        case '>':
            if (i + 1 < src.size() && src[i + 1] == QLatin1Char('<')) {
                m.qtMask_ += QLatin1Char('!');
                ++i;
            } else {
                m.qtMask_ += QLatin1Char('>');
            }
            break;
        case '<': m.qtMask_ += QLatin1Char('<'); break;
        // An escaped character is a literal even if it is an input code; a trailing backslash adds
        // nothing.
        case '\\':
            if (i + 1 < src.size()) literal(src[++i]);
            break;
        // Each input code adds one null position; uppercase notation codes map to Qt's uppercase
        // codes and lowercase to lowercase.
        case 'L': input('A'); break;
        case 'l': input('a'); break;
        case 'A': input('N'); break;
        case 'a': input('n'); break;
        case 'C': input('X'); break;
        case 'c': input('x'); break;
        case '0': input('0'); break;
        case '9': input('9'); break;
        case '#': input('#'); break;
        case '_': literal(QLatin1Char(' ')); break;
        default: literal(c); break;
        }
    }
    // A number whose separator is not stored keeps the positional reading.
    m.decimalAt_ = m.saveLiterals_ ? m.numberSeparator() : -1;
    return m;
}

// Gives the index of the only literal when it is a point or comma, at least one input position
// exists and every input position is a digit code; -1 otherwise.
int EditMask::numberSeparator() const
{
    int separator = -1;
    bool digits = false;
    for (int i = 0; i < positions_.size(); ++i) {
        const QChar p = positions_[i];
        if (p.isNull()) {
            digits = true;
            continue;
        }
        if ((p != QLatin1Char('.') && p != QLatin1Char(',')) || separator >= 0) return -1;
        separator = i;
    }
    if (!digits || separator < 0) return -1;
    // Every input position must take digits only.
    int k = 0;
    // k counts shown positions: an escaped pair is one position and case markers none, so k lines
    // up with positions_ as parse built them.
    for (int i = 0; i < qtMask_.size(); ++i) {
        const QChar c = qtMask_[i];
        if (c == QLatin1Char('\\')) {
            ++i;
            ++k;
            continue;
        }
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) continue;
        if (k < positions_.size() && positions_[k].isNull() && c != QLatin1Char('0') && c != QLatin1Char('9')
            && c != QLatin1Char('#'))
            return -1;
        ++k;
    }
    return separator;
}

QString EditMask::typeDecimal(const QString& shown, int& cursor) const
{
    // A cursor exactly at the separator still counts.
    if (!decimal() || cursor > decimalAt_) return {};
    // Pads or cuts the text to one character per position. Example under "000.00", blank '_':
    // "7__.__" with cursor 1 gives "__7.__" and cursor 4.
    QString text = shown.leftJustified(positions_.size(), blank_).left(positions_.size());
    // The whole digits typed so far, right-aligned before the separator.
    QString whole;
    for (int i = 0; i < decimalAt_; ++i)
        if (text[i] != blank_ && text[i] != QLatin1Char(' ')) whole += text[i];
    text.replace(0, decimalAt_, whole.rightJustified(decimalAt_, blank_));
    cursor = decimalAt_ + 1;
    return text;
}

QString EditMask::stored(const QString& shown) const
{
    if (empty()) return shown;
    QString out;
    bool typed = false;
    for (int i = 0; i < shown.size(); ++i) {
        // Characters past the mask's length count as input.
        const bool isLiteral = i < positions_.size() && !positions_[i].isNull();
        if (isLiteral) {
            if (saveLiterals_) out += shown[i];
            continue;
        }
        if (shown[i] == blank_ || shown[i] == QLatin1Char(' ')) {
            out += QLatin1Char(' ');
        } else {
            out += shown[i];
            typed = true;
        }
    }
    // Nothing typed gives a null string, not a string of spaces or literals.
    if (!typed) return QString();
    while (out.endsWith(QLatin1Char(' '))) out.chop(1);
    // A number is stored as it is written, not as the mask placed it.
    if (decimal())
        while (out.startsWith(QLatin1Char(' '))) out.remove(0, 1);
    return out;
}

QString EditMask::shown(const QString& stored) const
{
    if (decimal()) return alignedNumber(stored);
    // With literals stored, the stored text already carries them in place.
    if (empty() || saveLiterals_) return stored;
    QString out;
    int k = 0;
    // Fills input positions from stored in order, spaces where it runs out. Example: "99.99;0" and
    // "1234" give "12.34".
    for (const QChar p : positions_) {
        if (!p.isNull()) out += p;
        else out += k < stored.size() ? stored[k++] : QLatin1Char(' ');
    }
    return out;
}

QString EditMask::alignedNumber(const QString& stored) const
{
    const QString number = stored.trimmed();
    if (number.isEmpty()) return QString();
    // The first point, else the first comma, is the separator; the output uses the mask's own
    // separator.
    qsizetype separator = number.indexOf(QLatin1Char('.'));
    if (separator < 0) separator = number.indexOf(QLatin1Char(','));
    const QString whole = separator < 0 ? number : number.left(separator);
    const QString fraction = separator < 0 ? QString() : number.mid(separator + 1);
    const int decimals = int(positions_.size()) - decimalAt_ - 1;
    // Example under "00.0": "7,9" gives whole "7", fraction "9" and " 7.9"; "123.4" has too many
    // whole digits and comes back unchanged.
    if (whole.size() > decimalAt_ || fraction.size() > decimals) return stored;   // not of this mask: as it stands
    return whole.rightJustified(decimalAt_, QLatin1Char(' ')) + positions_[decimalAt_]
           + fraction.leftJustified(decimals, QLatin1Char(' '));
}

} // namespace zv::db
