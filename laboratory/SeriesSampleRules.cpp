#include "SeriesSampleRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>

QString NextSampleNumber(const QString& lastPrvnr)
{
    bool ok = false;
    const int last = lastPrvnr.trimmed().toInt(&ok);
    return QString::number((ok && last > 0 ? last : 0) + 1).rightJustified(3);
}

QString SampleCharacter(const QString& prvnr, zv::db::CodePage cp)
{
    bool ok = false;
    const int number = prvnr.trimmed().toInt(&ok);
    if (!ok || number < 1 || number > kMaxSeriesSamples)
        return {};
    return zv::db::decodeText(std::string(1, char(number + 47)), cp);
}

QString SeriesFullText(int lastNumber, int wanted)
{
    const int room = std::max(0, kMaxSeriesSamples - lastNumber);
    QString text = QStringLiteral("En serie kan ha høyst %1 prøver. Serien har prøve %2 som siste")
                       .arg(kMaxSeriesSamples)
                       .arg(lastNumber);
    if (wanted > 1)
        text += room == 0 ? QStringLiteral(", og det er ikke plass til flere.")
                          : QStringLiteral(", og det er plass til %1 til, ikke %2.").arg(room).arg(wanted);
    else
        text += QStringLiteral(".");
    return text + QStringLiteral("\rIngen prøver er laget. Legg de nye prøvene i en ny serie.");
}

QString SampleNumberText(const QString& prvnr, const QString& parnr)
{
    if (parnr > QLatin1String("0"))
        return prvnr.trimmed() + QStringLiteral(" (") + parnr + QLatin1Char(')');
    return prvnr;
}

QString SampleInfoText(const QString& paar, const QString& jrnlnr, const QString& prvnr, const QString& parnr)
{
    return paar + QLatin1Char('/') + jrnlnr.trimmed() + QLatin1Char('-') + prvnr + QStringLiteral(" (oppsett ")
           + parnr + QLatin1Char(')');
}

QStringList SetupRecordKeys(const QString& material, const QString& setup)
{
    const QString code = setup.leftJustified(2, QLatin1Char(' '), true);
    const QString own = material.left(4).leftJustified(4, QLatin1Char(' '));
    const QString group = material.left(2).leftJustified(2, QLatin1Char(' ')) + QStringLiteral("  ");
    return {QStringLiteral("G") + own + code, QStringLiteral("G") + group + code,
            QStringLiteral("G    ") + code};
}

int AnalysisCount(const TSampleAnswers& row)
{
    int n = 0;
    while (n < kAnalysisSlots && !row.Codes[size_t(n)].trimmed().isEmpty())
        ++n;
    return n;
}

QStringList AnswersWithoutAnalysis(const TSampleAnswers& row)
{
    QStringList fields;
    for (int i = 0; i < kAnalysisSlots; ++i)
        if (row.Codes[size_t(i)].trimmed().isEmpty() && !row.Answers[size_t(i)].trimmed().isEmpty())
            fields << AnswerFieldName(i);
    return fields;
}

TAddedAnalyses AddAnalysisCodes(const TSampleAnswers& row, const QStringList& codes)
{
    TAddedAnalyses added;
    added.Row = row;
    size_t free = 0;
    for (const QString& code : codes) {
        if (code.trimmed().isEmpty())
            continue;
        // An analysis the row has already is not added a second time.
        bool present = false;
        for (const QString& there : added.Row.Codes)
            present = present || there.trimmed() == code.trimmed();
        if (present) {
            added.Present << code.trimmed();
            continue;
        }
        while (free < size_t(kAnalysisSlots) && !added.Row.Codes[free].trimmed().isEmpty())
            ++free;
        if (free >= size_t(kAnalysisSlots)) {
            added.Refused << code.trimmed();
            continue;
        }
        added.Row.Codes[free] = code.trimmed().leftJustified(4, QLatin1Char(' '), true);
        added.Changed = true;
    }
    return added;
}

TSampleAnswers RemoveAnalysis(const TSampleAnswers& row, int slot)
{
    if (slot < 0 || slot >= kAnalysisSlots)
        return row;
    TSampleAnswers out = row;
    for (int i = slot; i + 1 < kAnalysisSlots; ++i) {
        out.Codes[size_t(i)] = row.Codes[size_t(i + 1)];
        out.Answers[size_t(i)] = row.Answers[size_t(i + 1)];
    }
    out.Codes[size_t(kAnalysisSlots - 1)].clear();
    out.Answers[size_t(kAnalysisSlots - 1)].clear();
    return out;
}

TSampleAnswers MoveAnalysis(const TSampleAnswers& row, int slot, int delta)
{
    const int other = slot + delta;
    const int count = AnalysisCount(row);
    if (slot < 0 || slot >= count || other < 0 || other >= count)
        return row;
    TSampleAnswers out = row;
    std::swap(out.Codes[size_t(slot)], out.Codes[size_t(other)]);
    std::swap(out.Answers[size_t(slot)], out.Answers[size_t(other)]);
    return out;
}

QString SampleTime(const QString& typed, QString* refusal)
{
    const QString text = typed.trimmed();
    // Nothing typed around the separator is no time at all.
    if (QString(text).remove(QLatin1Char(':')).trimmed().isEmpty())
        return {};
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[:.](\\d{2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{1,2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(text);
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch()) {
        if (refusal)
            *refusal = QStringLiteral("Klokkeslettet må skrives som tt:mm!\r") + text;
        return {};
    }
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    if (hours >= 24) {
        if (refusal)
            *refusal = QStringLiteral("Det er ikke mer enn 24 timer i døgnet!\r") + text;
        return {};
    }
    if (minutes >= 60) {
        if (refusal)
            *refusal = QStringLiteral("Det er ikke mer enn 60 minutter i timen!\r") + text;
        return {};
    }
    return QString::number(hours).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
           + QString::number(minutes).rightJustified(2, QLatin1Char('0'));
}
