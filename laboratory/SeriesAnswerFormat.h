// How an answer of a series sample is typed and stored under the number
// format of its analysis code (PLSU 9-13 of the code record, e.g. "99.9",
// "99+9", "999", "!"): a "9" (also "0" or "#") takes a digit, a "!" (or "c")
// any character, every other character stands as it is and is stored with
// the answer ("99.9" stores "12.5", "99+9" stores "12+3", which is 12 × 10^3).
// Any position may stay empty.
//
// The user types the answer as a number is written: "7.9" or "7,9" under
// "99.9" is stored "7.9", "5+3" under "99+9" is "5+3". The part before a
// fixed character is fitted into its places from the right, the last part
// from the left, so no digit moves to another place: the text "125" does
// not fit "99.9" (typed key by key, the fixed character comes in between,
// see WithLiteralBefore). A number format also takes "<" or ">" in front. The answer is stored
// without blanks around it, as the answers of the inspection samples are. A
// "," is taken as the "." it stands for wherever a "." may stand. An answer
// with nothing typed besides the fixed characters is stored empty; an
// exponent without its mantissa ("+3" under "99+9") is refused. Without a
// format any text up to the field's width is taken (a "," still becomes ".").
#pragma once

#include <QString>
#include <QVector>

#include <optional>

class TSeriesAnswerFormat {
public:
    // `numberFormat` as stored (trailing blanks only pad the field).
    explicit TSeriesAnswerFormat(const QString& numberFormat, int fieldWidth = 5);

    bool Empty() const { return positions_.isEmpty(); }

    // The stored answer for a typed text; nothing when the text does not fit
    // the format. An empty (or only blank) text gives an empty answer.
    std::optional<QString> Stored(const QString& typed) const;
    bool Accepts(const QString& typed) const { return Stored(typed).has_value(); }
    // The format's places begin with a digit: a number, which may have "<"
    // or ">" in front ("<0.5" under "99.9").
    bool Numeric() const;
    // A "<" or ">" alone under a number format: the beginning of an answer.
    bool BeginsBound(const QString& typed) const;
    // As a mask takes typing: the character typed just before `at` goes on
    // past a fixed character when the places before it are full ("123"
    // under "99+9" is "12+3"). The text with the fixed character put in, or
    // nothing when that does not make it fit.
    std::optional<QString> WithLiteralBefore(const QString& typed, int at) const;

    // The text the user edits for a stored answer: the answer without its
    // blanks, so that what is typed next fits as typed.
    static QString Editable(const QString& stored);

private:
    enum class Kind { Digit, Any, Literal };
    struct Position {
        Kind kind;
        QChar literal;
    };
    // The places between two fixed characters.
    struct Group {
        QVector<Position> places;
        QChar literalAfter;   // null for the last group
    };

    static bool FitsPlace(const Position& place, QChar c);
    std::optional<QString> FitGroup(const Group& group, const QString& part, bool rightAligned) const;
    std::optional<QString> FitFrom(int group, const QString& rest, bool& typedSomething) const;

    QVector<Position> positions_;
    QVector<Group> groups_;
    int fieldWidth_;
};
