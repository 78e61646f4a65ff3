#include "JournalNumberRule.h"

#include "uDataModuleSemaphor.h"
#include "uGlobals.h"

#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

namespace {

const QString kJournalOrder = QStringLiteral("NMK011");

// The semaphore is let go of when the rule ends; a key taken under it keeps
// it until the card is written.
class TExplicitHold {
public:
    explicit TExplicitHold(TdmSemaphor& module) : module_(module) {}
    ~TExplicitHold() { module_.LockSemaphore(false); }
    TExplicitHold(const TExplicitHold&) = delete;
    TExplicitHold& operator=(const TExplicitHold&) = delete;

private:
    TdmSemaphor& module_;
};

} // namespace

QString JournalYear(const QString& aar)
{
    return (aar > QStringLiteral("70") ? QStringLiteral("19") : QStringLiteral("20")) + aar;
}

QString JournalAar(const QDate& date)
{
    return PadZero(QString::number(date.year() % 100), 2);
}

QString NewYearGreeting()
{
    return QStringLiteral("Godt nytt år fra Vorlix!");
}

bool AssignJournalNumber(TdmSemaphor& module, zv::db::TableDataSet& card, bool greet)
{
    if (!module.LockSemaphore(true))
        return false;
    TExplicitHold hold(module);

    const QString currentAar = JournalAar(zv::sys::Clock::current().today());
    // NextKey gives the last card's AAR plus one ("1" for an empty journal).
    QString key;
    module.NextKey(card, QStringLiteral("AAR"), key, false, kJournalOrder);
    const QString latestAar = PadZero(QString::number(key.toInt() - 1), 2);

    // The highest number on file in this year, whatever the latest card's
    // year: a clock set back never hands out a number of that year again.
    // The card has its year first, so the number is checked against the
    // rows that still name a card of that year.
    card.field(QStringLiteral("AAR")).setValue(currentAar);
    QString number;
    module.NextKeyInScope(card, QStringLiteral("JRNLNR"), number, false, kJournalOrder, JournalYear(currentAar));

    if (latestAar != currentAar && greet)
        zv::sys::Dialogs::current().message(NewYearGreeting());
    card.field(QStringLiteral("JRNLNR")).setValue(PadZero(number, 5));
    return true;
}
