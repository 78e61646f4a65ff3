#include "EditMask.h"

namespace zv::db {

namespace {

// Characters with a meaning in a Qt input mask; as literals they get a "\".
bool qtSpecial(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}").contains(c);
}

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
    if (parts.size() >= 2) m.saveLiterals_ = parts[1].trimmed() != QLatin1String("0");
    if (parts.size() >= 3 && !parts[2].isEmpty()) m.blank_ = parts[2][0];
    const QString& src = parts[0];
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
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
        case '>':
            if (i + 1 < src.size() && src[i + 1] == QLatin1Char('<')) {
                m.qtMask_ += QLatin1Char('!');
                ++i;
            } else {
                m.qtMask_ += QLatin1Char('>');
            }
            break;
        case '<': m.qtMask_ += QLatin1Char('<'); break;
        case '\\':
            if (i + 1 < src.size()) literal(src[++i]);
            break;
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
    return m;
}

QString EditMask::stored(const QString& shown) const
{
    if (empty()) return shown;
    QString out;
    bool typed = false;
    for (int i = 0; i < shown.size(); ++i) {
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
    if (!typed) return QString();
    while (out.endsWith(QLatin1Char(' '))) out.chop(1);
    return out;
}

QString EditMask::shown(const QString& stored) const
{
    if (empty() || saveLiterals_) return stored;
    QString out;
    int k = 0;
    for (const QChar p : positions_) {
        if (!p.isNull()) out += p;
        else out += k < stored.size() ? stored[k++] : QLatin1Char(' ');
    }
    return out;
}

} // namespace zv::db
