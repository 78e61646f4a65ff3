// The archive card module: journal numbers across years and workstations,
// document numbers within a case, the addressee id, and the closing of the
// entry a card answers.
#include "ArchiveFixture.h"

#include "archive/zvdmEdtArkiv.h"

#include "core/JournalNumberRule.h"
#include "core/SemaphoreRecord.h"
#include "core/WriteUndo.h"
#include "core/tests/Workstations.h"

#include "sys/testing/TestDialogs.h"

#include <algorithm>
#include <set>


using archivetest::Row;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::FixedClock;
using zv::sys::ScopedClock;
using zv::sys::TestDialogs;

namespace {

class CardModule : public archivetest::ArchiveTest {
protected:
    std::unique_ptr<TdmEdtArkiv> openModule()
    {
        auto module = std::make_unique<TdmEdtArkiv>();
        module->DoCreate();
        return module;
    }

    // A new card as the card window stores it.
    static void storeCard(TdmEdtArkiv& module, const std::vector<std::pair<QString, QString>>& values = {})
    {
        TableDataSet& card = *module.tNmk01;
        card.append();
        card.field(QStringLiteral("OVERSKRIFT")).setValue(QStringLiteral("Søknad om serveringsbevilling"));
        for (const auto& [field, value] : values)
            card.field(field).setValue(value);
        card.post();
    }

    static QString journalKey(const TableDataSet& card)
    {
        return card.field(QStringLiteral("AAR")).asString() + QLatin1Char('/')
               + card.field(QStringLiteral("JRNLNR")).asString();
    }
};

// ---------------------------------------------------------------- journal numbers

struct JournalCase {
    const char* what;
    std::vector<Row> cards;   // already on file
    QDate today;
    const char* expected;     // AAR/JRNLNR of the new card
    bool greeted;
};

TEST_F(CardModule, NumbersANewCardWithinTheYearOfTheWorkstationsClock)
{
    const std::vector<JournalCase> cases = {
        {"the first card ever", {}, QDate(2026, 5, 6), "26/00001", true},
        {"the next card of the year",
         {{{"AAR", "26"}, {"JRNLNR", "00003"}}, {{"AAR", "26"}, {"JRNLNR", "00011"}}},
         QDate(2026, 5, 6), "26/00012", false},
        {"a minute before the year ends",
         {{{"AAR", "25"}, {"JRNLNR", "00480"}}}, QDate(2025, 12, 31), "25/00481", false},
        {"the first card of a new year",
         {{{"AAR", "25"}, {"JRNLNR", "00480"}}}, QDate(2026, 1, 1), "26/00001", true},
        {"cards of the last century sort before this one's",
         {{{"AAR", "26"}, {"JRNLNR", "00007"}}, {{"AAR", "99"}, {"JRNLNR", "00950"}}},
         QDate(2026, 2, 1), "26/00008", false},
        {"a clock set back a year never repeats a number of that year",
         {{{"AAR", "25"}, {"JRNLNR", "00480"}}, {{"AAR", "26"}, {"JRNLNR", "00005"}}},
         QDate(2025, 6, 1), "25/00481", true},
    };
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.what);
        freshTable("NMK01");
        appendTo("NMK01", c.cards);
        FixedClock clock(c.today);
        ScopedClock useClock(clock);
        TestDialogs dialogs;
        auto module = openModule();
        storeCard(*module);
        EXPECT_EQ(journalKey(*module->tNmk01), QString::fromLatin1(c.expected));
        EXPECT_EQ(module->tNmk01->field(QStringLiteral("HeltJnr")).asString(),
                  QString::fromLatin1(c.expected).mid(3) + QStringLiteral("/") + QString::fromLatin1(c.expected).left(2));
        EXPECT_EQ(dialogs.texts(), c.greeted ? QStringList{NewYearGreeting()} : QStringList{});
        EXPECT_FALSE(module->Semaphore().Locked());
        EXPECT_TRUE(indexProblems(dataFile("NMK01.DBF")).empty());
    }
}

// A number once given is never given again: not after its card was
// deleted, nor after a delete that was taken back, nor after a new card
// whose store was taken back.
TEST_F(CardModule, ANumberOnceGivenIsNotGivenAgainAfterADeleteOrItsUndo)
{
    FixedClock clock(QDate(2026, 5, 6));
    ScopedClock useClock(clock);
    TestDialogs dialogs;
    auto module = openModule();
    TableDataSet& card = *module->tNmk01;
    storeCard(*module);
    storeCard(*module);
    ASSERT_EQ(journalKey(card), QStringLiteral("26/00002"));

    // The last card deleted.
    card.deleteRecord();
    storeCard(*module);
    EXPECT_EQ(journalKey(card), QStringLiteral("26/00003"));

    // Deleted, and the delete taken back.
    {
        TWriteUndo undo;
        undo.Deleting(card);
        card.deleteRecord();
        EXPECT_TRUE(undo.Undo().isEmpty());
    }
    storeCard(*module);
    EXPECT_EQ(journalKey(card), QStringLiteral("26/00004"));

    // A new card stored, and its store taken back.
    {
        TWriteUndo undo;
        storeCard(*module);
        EXPECT_EQ(journalKey(card), QStringLiteral("26/00005"));
        undo.Appended(card);
        EXPECT_TRUE(undo.Undo().isEmpty());
    }
    storeCard(*module);
    EXPECT_EQ(journalKey(card), QStringLiteral("26/00006"));
    // On file (the deleted ones aside): each number once.
    std::vector<std::string> numbers = column(dataFile("NMK01.DBF"), "JRNLNR");
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"00001", "00003", "00004", "00006"}));
    EXPECT_FALSE(module->Semaphore().Locked());
    EXPECT_TRUE(indexProblems(dataFile("NMK01.DBF")).empty());
}

TEST_F(CardModule, ARefusedSemaphoreStoresNothing)
{
    FixedClock clock(QDate(2026, 5, 6));
    ScopedClock useClock(clock);
    TestDialogs dialogs;
    auto module = openModule();

    // Another workstation holds the semaphore.
    zv::testing::TestModule other;
    other.DoCreate();
    ASSERT_TRUE(other.LockSemaphore(true));

    dialogs.answer(DialogButton::No);
    EXPECT_THROW(storeCard(*module), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Posten er opptatt av en annen bruker\rPrøve igjen?")});
    EXPECT_TRUE(module->tNmk01->state() == zv::db::DataSetState::Insert);
    module->tNmk01->cancel();
    EXPECT_TRUE(column(dataFile("NMK01.DBF"), "JRNLNR").empty());

    other.LockSemaphore(false);
    dialogs.clear();
    storeCard(*module);
    EXPECT_EQ(column(dataFile("NMK01.DBF"), "JRNLNR"), std::vector<std::string>{"00001"});
}

// ---------------------------------------------------------------- two workstations

constexpr int kCardsPerStation = 150;

int storeCards(const QString& station)
{
    TdmEdtArkiv module;
    module.GreetNewYear = false;
    module.DoCreate();
    for (int i = 0; i < kCardsPerStation; ++i) {
        module.tNmk01->append();
        module.tNmk01->field(QStringLiteral("OVERSKRIFT")).setValue(station);
        module.tNmk01->field(QStringLiteral("SAKAAR")).setValue(QStringLiteral("2026"));
        module.tNmk01->field(QStringLiteral("SAKNR")).setValue(QStringLiteral("00001"));
        module.tNmk01->post();
    }
    return module.Semaphore().Locked() ? 2 : 0;
}

TEST_F(CardModule, TwoWorkstationsNumberingAtOnceNeverShareANumber)
{
    FixedClock clock(QDate(2026, 5, 6));
    ScopedClock useClock(clock);
    appendTo("NMK01", {{{"AAR", "26"}, {"JRNLNR", "00041"}}});
    {
        // The first module examines the files and adds the semaphore record,
        // so both workstations start from the same folder.
        TestDialogs dialogs;
        openModule();
    }

    zv::testing::RunAsWorkstations({[] { return storeCards(QStringLiteral("A")); },
                                    [] { return storeCards(QStringLiteral("B")); }});

    const std::string cards = dataFile("NMK01.DBF");
    const std::vector<std::string> numbers = column(cards, "JRNLNR");
    const std::vector<std::string> docs = column(cards, "DOK");
    ASSERT_EQ(numbers.size(), 1u + 2 * kCardsPerStation);
    const std::set<std::string> distinctNumbers(numbers.begin(), numbers.end());
    EXPECT_EQ(distinctNumbers.size(), numbers.size());
    EXPECT_EQ(*distinctNumbers.begin(), "00041");
    EXPECT_EQ(*distinctNumbers.rbegin(), "00341");
    // Both stations filed every card in one case: no document number twice.
    const std::set<std::string> distinctDocs(docs.begin() + 1, docs.end());
    EXPECT_EQ(distinctDocs.size(), 2u * kCardsPerStation);
    EXPECT_TRUE(indexProblems(cards).empty());
}

// ---------------------------------------------------------------- within a case

TEST_F(CardModule, CardsOfACaseAreNumberedOneAfterAnother)
{
    FixedClock clock(QDate(2026, 5, 6));
    ScopedClock useClock(clock);
    appendTo("NMK01", {{{"AAR", "26"}, {"JRNLNR", "00001"}, {"SAKAAR", "2026"}, {"SAKNR", "00004"}, {"DOK", "  9"}}});
    TestDialogs dialogs;
    auto module = openModule();
    TableDataSet& card = *module->tNmk01;
    const auto dok = [&] { return card.field(QStringLiteral("DOK")).asString(); };

    storeCard(*module, {{"SAKAAR", "2026"}, {"SAKNR", "00012"}});
    EXPECT_EQ(dok(), QStringLiteral("  1"));
    storeCard(*module, {{"SAKAAR", "2026"}, {"SAKNR", "00012"}});
    EXPECT_EQ(dok(), QStringLiteral("  2"));
    storeCard(*module);
    EXPECT_EQ(dok(), QString());

    // A card without a case keeps no number; put into case 4, it follows
    // that case's last card.
    card.edit();
    card.field(QStringLiteral("SAKAAR")).setValue(QStringLiteral("2026"));
    card.field(QStringLiteral("SAKNR")).setValue(QStringLiteral("00004"));
    card.post();
    EXPECT_EQ(dok(), QStringLiteral(" 10"));

    // A change that leaves the case keeps the number; a move to another case
    // gives one of that case.
    card.edit();
    card.field(QStringLiteral("DERESREF")).setValue(QStringLiteral("23/1234"));
    card.post();
    EXPECT_EQ(dok(), QStringLiteral(" 10"));
    card.edit();
    card.field(QStringLiteral("SAKNR")).setValue(QStringLiteral("00012"));
    card.post();
    EXPECT_EQ(dok(), QStringLiteral("  3"));
    EXPECT_FALSE(module->Semaphore().Locked());
}

// ---------------------------------------------------------------- addressee and earlier entry

TEST_F(CardModule, TheCardTakesItsAddresseesIdOnEveryStore)
{
    appendTo("NMKADR", {{{"REKV", "100112"}, {"VIRID", "0100112"}, {"NAVN", "Fjellstua Kafe"}},
                        {{"REKV", "100110"}, {"VIRID", "0100110"}, {"NAVN", "Strandbu Camping"}}});
    openLookup();
    TestDialogs dialogs;
    auto module = openModule();
    TableDataSet& card = *module->tNmk01;
    storeCard(*module, {{"REKV", "100112"}});
    EXPECT_EQ(card.field(QStringLiteral("VIRID")).asString(), QStringLiteral("0100112"));
    card.edit();
    card.field(QStringLiteral("REKV")).setValue(QStringLiteral("100110"));
    card.post();
    EXPECT_EQ(card.field(QStringLiteral("VIRID")).asString(), QStringLiteral("0100110"));
}

struct AnswerCase {
    const char* what;
    const char* arktyp;
    const char* status;
    const char* earlierStatus;   // the answered card's status afterwards
    bool dated;                  // and its status date today
};

TEST_F(CardModule, AHandledAnswerClosesThePostJournalEntryItAnswers)
{
    const std::vector<AnswerCase> cases = {
        {"a handled answer", "P", "B", "B", true},
        {"an answer still being worked on", "P", "U", "S", false},
        {"an answer to the laboratory journal", "L", "B", "S", false},
    };
    FixedClock clock(QDate(2026, 5, 6));
    ScopedClock useClock(clock);
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        freshTable("NMK01");
        appendTo("NMK01", {{{"AAR", "26"}, {"JRNLNR", "00003"}, {"INNUT", "I"}, {"STATUS", "S"}}});
        openLookup();
        TestDialogs dialogs;
        auto module = openModule();
        storeCard(*module, {{"INNUT", "M"}, {"ARKTYP", c.arktyp}, {"TIDLAAR", "26"}, {"TIDLNR", "00003"},
                            {"STATUS", c.status}});
        TableDataSet& earlier = *lookup->tNMK01Check;
        earlier.refresh();
        ASSERT_TRUE(earlier.findKey(QStringLiteral("202600003"), true));
        EXPECT_EQ(earlier.field(QStringLiteral("STATUS")).asString(), QString::fromLatin1(c.earlierStatus));
        EXPECT_EQ(earlier.field(QStringLiteral("FRIST")).asDate(), c.dated ? clock.today() : QDate());
        module.reset();
        lookup.reset();
        dmLookup = nullptr;
    }
}

} // namespace
