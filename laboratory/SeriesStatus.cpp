#include "SeriesStatus.h"

namespace {

constexpr TCodePair kStatusTexts[] = {
    {"U", "Under arbeid"},     {"B", "Besvart"},
    {"F", "Ferdig overført"},  {"O", "Overført sist"},
    {"m", "Midlertidig svar sendt"}, {"M", "Midlertidig svar"},
    {"S", "Skrevet svar"},
};

} // namespace

std::span<const TCodePair> SeriesStatusTexts()
{
    return kStatusTexts;
}

QString SeriesStatusText(const QString& status)
{
    return DecodePair(status, kStatusTexts);
}

bool SeriesSamplesInYearTable(const QString& status)
{
    return status == QLatin1String(SeriesStatus::Finished);
}

QString SeriesSampleTable(const QString& status, const QString& paar)
{
    return SeriesSamplesInYearTable(status) ? QStringLiteral("NMK20") + paar + QStringLiteral(".DBF")
                                            : QStringLiteral("NMK21.DBF");
}

TStatusChange StatusChangeFor(const QString& status, bool allAnswered)
{
    TStatusChange change;
    if (status == QLatin1String(SeriesStatus::Working)) {
        change.Enabled = true;
        if (allAnswered) {
            change.Target = QString::fromLatin1(SeriesStatus::Answered);
        } else {
            change.Question = QStringLiteral(
                "Det finnes ubesvarte analyser på denne serien. Vil du ha midlertidig svar?");
            change.Target = QString::fromLatin1(SeriesStatus::Temporary);
        }
    } else if (status == QLatin1String(SeriesStatus::Temporary)) {
        change.Enabled = true;
        change.Question = QStringLiteral("Vil du endre status til Under arbeid?");
        change.Target = QString::fromLatin1(SeriesStatus::Working);
    } else if (status == QLatin1String(SeriesStatus::Answered)) {
        change.Enabled = true;
        change.Question = QStringLiteral("Denne serien har status BESVART. Vil du endre status til UBESVART?");
        change.Target = QString::fromLatin1(SeriesStatus::Working);
    }
    return change;
}

TSeriesApproval ApproveStatus(const QString& target, const std::array<QString, 3>& officers, const QDate& today)
{
    TSeriesApproval approval;
    approval.Besvart = target;
    approval.Saksbeh = officers;
    if (target != QLatin1String(SeriesStatus::Working))
        approval.SvarDato = today;
    return approval;
}
