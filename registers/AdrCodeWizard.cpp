/*
 * Proposes and checks six-character addressee codes for the code wizard. Whether a code is in use
 * is asked through the caller's TCodeExists, so no function here reads a table. ProposeFirstFree
 * walks serials with NextSerial, ProposeAfterLast and ProposeInGroup count on from a last code,
 * and CodeRefusal checks a chosen code.
 */
#include "AdrCodeWizard.h"

namespace {

const QString kCannot = QStringLiteral("Kan ikke generere....");
const QString kInvalid = QStringLiteral("Ugyldig REKV....");

bool InAlphabet(QChar c)
{
    // Only ASCII digits and capitals count; lower case, or Æ, Ø and Å, makes NextSerial return
    // empty.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

bool AllDigits(const QString& s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The character after `c` within its kind (0-8 → next digit, A-Y → next
// letter); nothing after 9 and Z.
std::optional<QChar> Step(QChar c)
{
    // 9 and Z end their kind, so nothing follows them.
    if ((c >= u'0' && c < u'9') || (c >= u'A' && c < u'Z')) return QChar(c.unicode() + 1);
    return std::nullopt;
}

} // namespace

QString NextSerial(const QString& serial)
{
    if (serial.size() != 2 || !InAlphabet(serial[0]) || !InAlphabet(serial[1])) return {};
    if (AllDigits(serial)) {
        const int n = serial.toInt();
        // Two digits reach no further than 99, which moves on into the letter serials: "07" gives
        // "08" and "99" gives "9A".
        return n >= 99 ? QStringLiteral("9A") : QString::number(n + 1).rightJustified(2, QLatin1Char('0'));
    }
    if (const auto second = Step(serial[1])) return QString(serial[0]) + *second;
    // The second character cannot step, so the first one does: "A9" and "AZ" both give "B0", while
    // "9Z" and "ZZ" give empty.
    if (const auto first = Step(serial[0])) return QString(*first) + QLatin1Char('0');
    return {};
}

TWizardProposal ProposeAfterLast(const std::optional<QString>& lastCode, const TCodeExists& exists)
{
    const QString last = lastCode.value_or(QString()).trimmed();
    if (!last.isEmpty() && !AllDigits(last))
        return {{},
                QStringLiteral("Det finnes bokstaver i nummerstrukturen.\rDerfor er det vanskelig å beregne neste "
                               "nummeret.\rPrøv å skrive nummeret - delvis - selv."),
                kCannot};
    // Example: a last code of "000123" gives 124, which is proposed as "000124".
    const qlonglong next = last.isEmpty() ? 1 : last.toLongLong() + 1;
    const QString code = QString::number(next).rightJustified(6, QLatin1Char('0'));
    // Past 999999 the number has seven digits and is refused, as is any code already in use.
    if (code.size() != 6 || exists(code))
        return {{},
                QStringLiteral("Feil i REKV-strukturen.\rTa kontakt med Vorlix AS,\reller prøv å skrive nummeret - "
                               "delvis - selv."),
                kCannot};
    return {code, {}, {}};
}

std::optional<TWizardProposal> ProposeInGroup(const QString& group, const std::optional<QString>& lastInGroup)
{
    const QString g = group.trimmed();
    if (!lastInGroup) return TWizardProposal{g + QStringLiteral("0001"), {}, {}};
    // Characters 3 to 6 of the last code: "AB0041" gives "AB0042".
    const QString rest = lastInGroup->mid(2, 4);
    if (!AllDigits(rest) || rest.size() != 4) return std::nullopt;
    return TWizardProposal{g + QString::number(rest.toInt() + 1).rightJustified(4, QLatin1Char('0')), {}, {}};
}

TWizardProposal ProposeFirstFree(const QString& prefix, const TCodeExists& exists)
{
    // Serials are tried from "00" upward, so the first gap is proposed, not the serial after the
    // highest.
    QString s = QStringLiteral("00");
    while (exists(prefix + s)) {
        s = NextSerial(s);
        if (s.isEmpty())
            return {{}, QStringLiteral("Det er ikke flere ledige koder i denne serien!"), kCannot};
    }
    return {prefix + s, {}, {}};
}

QString CodeRefusal(const QString& code, const TCodeExists& exists)
{
    const QString c = code.trimmed();
    // The length of the trimmed code is checked before the table is asked.
    if (c.size() != 6) return c + QStringLiteral("\rDette nummeret kan ikke brukes.\rEn REKV må ha 6 tegn.");
    if (exists(c))
        return c + QStringLiteral("\rDette nummeret kan ikke brukes.\rREKV skal være et unikt nummer\rog dette "
                                  "nummeret finnes fra før.");
    return {};
}
