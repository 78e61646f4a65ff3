#include "SeriesAnswerFormat.h"

namespace {

bool IsDigitPlace(QChar f)
{
    return f == QLatin1Char('9') || f == QLatin1Char('0') || f == QLatin1Char('#');
}

bool IsAnyPlace(QChar f)
{
    return f == QLatin1Char('!') || f == QLatin1Char('c') || f == QLatin1Char('C');
}

} // namespace

TSeriesAnswerFormat::TSeriesAnswerFormat(const QString& numberFormat, int fieldWidth) : fieldWidth_(fieldWidth)
{
    QString format = numberFormat;
    while (format.endsWith(QLatin1Char(' ')))
        format.chop(1);
    Group group;
    for (const QChar f : format) {
        if (IsDigitPlace(f) || IsAnyPlace(f)) {
            const Position p{IsDigitPlace(f) ? Kind::Digit : Kind::Any, QChar()};
            positions_ << p;
            group.places << p;
        } else {
            positions_ << Position{Kind::Literal, f};
            group.literalAfter = f;
            groups_ << group;
            group = Group();
        }
    }
    if (!positions_.isEmpty())
        groups_ << group;
}

bool TSeriesAnswerFormat::FitsPlace(const Position& place, QChar c)
{
    if (place.kind == Kind::Digit)
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return !c.isSpace();
}

std::optional<QString> TSeriesAnswerFormat::FitGroup(const Group& group, const QString& part, bool rightAligned) const
{
    const qsizetype places = group.places.size();
    if (part.size() > places)
        return std::nullopt;
    const qsizetype offset = rightAligned ? places - part.size() : 0;
    for (qsizetype i = 0; i < part.size(); ++i)
        if (!FitsPlace(group.places[offset + i], part[i]))
            return std::nullopt;
    const QString padding(places - part.size(), QLatin1Char(' '));
    return rightAligned ? padding + part : part + padding;
}

// The groups from `group` on, filled from `rest`; a fixed character may be
// typed or left out (then nothing follows it). Where a fixed character could
// also be an answer character, every place it is typed at is tried.
std::optional<QString> TSeriesAnswerFormat::FitFrom(int group, const QString& rest, bool& typedSomething) const
{
    if (group >= groups_.size())
        return rest.isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
    const Group& g = groups_[group];
    if (g.literalAfter.isNull()) {
        const std::optional<QString> last = FitGroup(g, rest, false);
        if (last && !rest.isEmpty())
            typedSomething = true;
        return last;
    }
    QVector<qsizetype> splits;
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (rest[i] == g.literalAfter)
            splits << i;
    splits << -1;   // the fixed character not typed
    for (const qsizetype at : splits) {
        const QString part = at < 0 ? rest : rest.left(at);
        const QString after = at < 0 ? QString() : rest.mid(at + 1);
        const std::optional<QString> here = FitGroup(g, part, true);
        if (!here)
            continue;
        bool typedAfter = false;
        const std::optional<QString> tail = FitFrom(group + 1, after, typedAfter);
        if (!tail)
            continue;
        typedSomething = typedSomething || !part.isEmpty() || typedAfter;
        return *here + g.literalAfter + *tail;
    }
    return std::nullopt;
}

bool TSeriesAnswerFormat::Numeric() const
{
    return !positions_.isEmpty() && positions_.front().kind == Kind::Digit;
}

std::optional<QString> TSeriesAnswerFormat::WithLiteralBefore(const QString& typed, int at) const
{
    if (at <= 0 || at > typed.size())
        return std::nullopt;
    for (const Group& g : groups_) {
        if (g.literalAfter.isNull())
            continue;
        QString candidate = typed;
        candidate.insert(at - 1, g.literalAfter);
        if (Accepts(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool TSeriesAnswerFormat::BeginsBound(const QString& typed) const
{
    const QString text = typed.trimmed();
    return Numeric() && (text == QLatin1String("<") || text == QLatin1String(">"));
}

std::optional<QString> TSeriesAnswerFormat::Stored(const QString& typed) const
{
    QString text = typed;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text = text.trimmed();
    if (text.isEmpty())
        return QString();
    if (Empty())
        return text.size() <= fieldWidth_ ? std::optional<QString>(text) : std::nullopt;
    // A number below or above what can be measured keeps its "<" or ">" in
    // front of the number the format takes.
    if (Numeric() && (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('>')))) {
        const std::optional<QString> number = Stored(text.mid(1));
        if (!number || number->isEmpty() || number->startsWith(QLatin1Char('<')) || number->startsWith(QLatin1Char('>'))
            || number->size() + 1 > fieldWidth_)
            return std::nullopt;
        return text.left(1) + *number;
    }
    bool typedSomething = false;
    const std::optional<QString> filled = FitFrom(0, text, typedSomething);
    if (!filled)
        return std::nullopt;
    if (!typedSomething)
        return QString();
    // Fixed characters and places after the last typed one are left off,
    // and so are the blanks before the first: the answer is stored as the
    // number it is, as the analyses' answers are.
    qsizetype end = 0;
    for (qsizetype i = 0; i < filled->size() && i < positions_.size(); ++i)
        if (positions_[i].kind != Kind::Literal && filled->at(i) != QLatin1Char(' '))
            end = i + 1;
    QString stored = filled->left(end);
    while (stored.startsWith(QLatin1Char(' ')))
        stored.remove(0, 1);
    // An exponent needs its mantissa: "+3" would read as "detected".
    if (stored.startsWith(QLatin1Char('+')) && !groups_.isEmpty() && groups_.front().literalAfter == QLatin1Char('+'))
        return std::nullopt;
    return stored;
}

QString TSeriesAnswerFormat::Editable(const QString& stored)
{
    QString text = stored;
    text.remove(QLatin1Char(' '));
    return text;
}
