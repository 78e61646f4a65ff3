// Keys never handed on, values checked before they are stored, text the
// tables' code page lacks, and windows that show the record being edited: as
// a user meets them in the windows, on a copy of the demo folder, read back
// from the table files.
#include "DemoProgram.h"

#include "framework/RecordWindowRegistry.h"
#include "framework/VxDbLookUp.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvSvarTekster.h"
#include "registers/frmKonVar.h"
#include "registers/frmBrwFakt.h"

#include "db/TableDataSet.h"
#include "testsupport/AppendStored.h"

#include <QLabel>

namespace zv::test {
namespace {

const QString kYear = QDate::currentDate().toString(QStringLiteral("yy"));

class KeysAndChecks : public DemoProgram {
protected:
    // "Labserier" on the laboratory page (the extended menu on).
    TfrmBrwLab* seriesList()
    {
        dialogs->answerInput(QStringLiteral("torgh"));
        main->UtvidetMeny1->trigger();
        dialogs->clear();
        click("acSeries");
        return shownList<TfrmBrwLab>();
    }

    // "Ny" in the series list, a laboratory customer typed as supplier (its
    // invoicing and reply letter fill the series), the series saved.
    TfrmEdtLabSerie* newSeries(TfrmBrwLab* list, bool andSave = true)
    {
        auto* series = openRecordWindow<TfrmEdtLabSerie>(list, true);
        if (!series) return nullptr;
        auto* rekv = series->findChild<TVxDbLookUp*>(QStringLiteral("edRekv"));
        rekv->setFocus();
        QTest::keyClicks(rekv, QStringLiteral("VV1001"));
        QTest::keyClick(rekv, Qt::Key_Tab);
        if (andSave) {
            EXPECT_TRUE(save(series)) << shownTexts().toStdString();
        }
        return series;
    }

    // A record window of the registry, on the stored record where `field`
    // holds `value`, shown.
    std::unique_ptr<TLookupRecordWindow> recordWindow(const QString& className, const char* field, const QString& value)
    {
        std::unique_ptr<TLookupRecordWindow> window = CreateRecordWindow(className);
        EXPECT_NE(window, nullptr) << className.toStdString();
        if (!window) return window;
        TfrmEdit* form = static_cast<TEditFormWindow*>(window.get())->Form();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        if (field) {
            EXPECT_TRUE(form->EditTable()->locate({QString::fromLatin1(field)}, {value})) << field;
        }
        return window;
    }

    static TfrmEdit* formOf(const std::unique_ptr<TLookupRecordWindow>& w)
    {
        return static_cast<TEditFormWindow*>(w.get())->Form();
    }
};

// A deleted series' number is never given again, nor is its change log
// shown on a new series; a new series' window shows itself as edited.
TEST_F(KeysAndChecks, ADeletedSeriesNumberIsNotGivenAgain)
{
    logIn();
    TfrmBrwLab* list = seriesList();
    ASSERT_NE(list, nullptr);
    TfrmEdtLabSerie* first = newSeries(list);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(storedWhere(QStringLiteral("NMKJR"), QStringLiteral("JRNLNR"), QStringLiteral(" 115")).value("PAAR"), kYear);
    // A change, so the change log names the series.
    typeInto(first, "dbeStartkl", QStringLiteral("09:15"));
    ASSERT_TRUE(save(first)) << shownTexts().toStdString();
    deleteRecord(first);
    EXPECT_TRUE(stored(QStringLiteral("NMKJR"), [](const StoredRecord& r) { return r.value("JRNLNR") == " 115"; })
                    .isEmpty());
    first->close();

    TfrmEdtLabSerie* second = newSeries(list, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Labserie - [Under redigering]"));
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("pnlAuditText"))->text(), QStringLiteral("Endret"));
    ASSERT_TRUE(save(second)) << shownTexts().toStdString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMKJR"), QStringLiteral("JRNLNR"), QStringLiteral(" 116")).value("REKV"),
              QStringLiteral("VV1001"));
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("pnlAuditText"))->text(), QStringLiteral("Uendret"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Labserie - [") + kYear + QStringLiteral("/116]"));
}

// The series' analysis start is a time of day, stored as hh:mm.
TEST_F(KeysAndChecks, TheSeriesStartTimeIsATimeOfDay)
{
    const struct {
        const char* typed;
        const char* stored;   // nullptr: refused
    } cases[] = {
        {"0830", "08:30"}, {"8:30", "08:30"}, {"23:59", "23:59"}, {"25:99", nullptr}, {"12:60", nullptr}, {"", ""},
    };
    logIn();
    TfrmBrwLab* list = seriesList();
    ASSERT_NE(list, nullptr);
    TfrmEdtLabSerie* series = newSeries(list);
    ASSERT_NE(series, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = storedWhere(QStringLiteral("NMKJR"), QStringLiteral("JRNLNR"), QStringLiteral(" 115"))
                                   .value(QStringLiteral("STARTKL"));
        dialogs->clear();
        typeInto(series, "dbeStartkl", QString::fromLatin1(c.typed), Qt::Key_Return);
        const bool saved = save(series);
        const QString now = storedWhere(QStringLiteral("NMKJR"), QStringLiteral("JRNLNR"), QStringLiteral(" 115"))
                                .value(QStringLiteral("STARTKL"));
        if (c.stored) {
            EXPECT_TRUE(saved) << shownTexts().toStdString();
            EXPECT_EQ(now.trimmed(), QString::fromLatin1(c.stored));
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(now, before);
            ASSERT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(dialogs->texts().front().startsWith(QStringLiteral("Ugyldig klokkeslett for analysestart: ")))
                << shownTexts().toStdString();
            series->EditTable()->cancel();
        }
    }
}

// A contact person that a series names is not deleted: a new contact with
// the same initials would take over the series.
TEST_F(KeysAndChecks, AContactNamedByASeriesIsKept)
{
    logIn();
    auto window = recordWindow(QStringLiteral("TfrmEdtKontaktpers"), "INITIAL", QStringLiteral("TBR"));
    TfrmEdit* contact = formOf(window);
    ASSERT_EQ(contact->EditTable()->field(QStringLiteral("REKV")).asString(), QStringLiteral("100101"));
    deleteRecord(contact);
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Slette posten «100101 TBR»?"),
                                             QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMKJR.DBF!")}));
    EXPECT_EQ(storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("TBR")).value("REKV"),
              QStringLiteral("100101"));

    // A second contact of the addressee with the same initials is refused.
    dialogs->clear();
    contact->InsertRecord();
    contact->EditTable()->field(QStringLiteral("REKV")).setValue(QStringLiteral("100101"));
    typeInto(contact, "dbeINITIAL", QStringLiteral("TBR"));
    typeInto(contact, "dbeNAVN", QStringLiteral("Trine Bråten"));
    EXPECT_FALSE(save(contact));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Adressaten har allerede en kontaktperson med disse initialene.")});
    EXPECT_EQ(stored(QStringLiteral("NMK54"), [](const StoredRecord& r) { return r.value("INITIAL") == "TBR"; }).size(), 1);
    contact->EditTable()->cancel();
}

// Whatever names a contact by its initials under its addressee keeps it: the
// addressee as manager or deputy, an archive card as attention person, the
// inspection site as contact person. A contact nobody names goes.
TEST_F(KeysAndChecks, AContactNamedByItsAddresseeACardOrASiteIsKept)
{
    const QString virid = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100110")).value("VIRID");
    const struct {
        const char* what;
        const char* table;   // nullptr: nothing names the contact
        std::map<std::string, QString> row;
    } cases[] = {
        {"manager", "NMKADR",
         {{"REKV", "100197"}, {"VIRID", " 100197"}, {"NAVN", "Tyristrand skole"}, {"STYRER", "ELS"}, {"AKTIV", "J"}}},
        {"deputy", "NMKADR",
         {{"REKV", "100198"}, {"VIRID", " 100198"}, {"NAVN", "Sokna skole"}, {"STEDFORT", "ELS"}, {"AKTIV", "J"}}},
        {"attention person", "NMK01",
         {{"REKV", "100199"}, {"AAR", kYear}, {"JRNLNR", "09999"}, {"ATTN", "ELS"}, {"OVERSKRIFT", "Varsel om tilsyn"}}},
        {"inspection site", "NMKMHV", {{"VIRID", virid}, {"KONTAKT", "ELS"}}},
        {"nobody", nullptr, {}},
    };
    logIn();
    auto window = recordWindow(QStringLiteral("TfrmEdtKontaktpers"), "INITIAL", QStringLiteral("TBR"));
    TfrmEdit* contact = formOf(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString rekv = !c.table ? QStringLiteral("100106")
                             : QByteArray(c.table) == "NMKMHV" ? QStringLiteral("100110") : c.row.at("REKV");
        if (c.table) {
            ASSERT_TRUE(zv::test::AppendStored(demo->path(), c.table, c.row));
        }
        dialogs->clear();
        contact->InsertRecord();
        contact->EditTable()->field(QStringLiteral("REKV")).setValue(rekv);
        typeInto(contact, "dbeINITIAL", QStringLiteral("ELS"));
        typeInto(contact, "dbeNAVN", QStringLiteral("Else Lunde Strand"));
        ASSERT_TRUE(save(contact)) << shownTexts().toStdString();
        const auto isContact = [&](const StoredRecord& r) { return r.value("REKV") == rekv && r.value("INITIAL") == "ELS"; };
        ASSERT_EQ(stored(QStringLiteral("NMK54"), isContact).size(), 1);

        dialogs->clear();
        deleteRecord(contact);
        const QString question = QStringLiteral("Slette posten «") + rekv + QStringLiteral(" ELS»?");
        if (c.table) {
            EXPECT_EQ(dialogs->texts(),
                      (QStringList{question,
                                   QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i ")
                                       + QLatin1String(c.table) + QStringLiteral(".DBF!")}));
            EXPECT_EQ(stored(QStringLiteral("NMK54"), isContact).size(), 1);
        } else {
            EXPECT_EQ(dialogs->texts(), QStringList{question});
            EXPECT_TRUE(stored(QStringLiteral("NMK54"), isContact).isEmpty());
        }
    }
}

// Analysis and material codes: one record a kind and code; one that rows
// name stays.
TEST_F(KeysAndChecks, CodesAreUniqueWithinTheirKindAndKeptWhileNamed)
{
    logIn();
    auto window = recordWindow(QStringLiteral("TfrmEdtAnalyseTab"), nullptr, {});
    TfrmEdit* codes = formOf(window);
    ASSERT_FALSE(codes->EditTable()->isEmpty());
    const QString existing = codes->EditTable()->field(QStringLiteral("KODE")).asString().trimmed();
    const int before = stored(QStringLiteral("NMK50"), [&](const StoredRecord& r) {
                           return r.value("T") == "E" && r.value("KODE").trimmed() == existing;
                       }).size();
    ASSERT_EQ(before, 1);
    const int analyses = stored(QStringLiteral("NMK50"), [](const StoredRecord& r) { return r.value("T") == "E"; }).size();
    // A code on file, and no code at all.
    const struct {
        QString typed;
        QString refusal;
    } cases[] = {
        {existing, QStringLiteral("Koden ") + existing + QStringLiteral(" finnes allerede.")},
        {QString(), QStringLiteral("Kode kan ikke være tom.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs->clear();
        codes->InsertRecord();
        typeInto(codes, "dbeKode", c.typed);
        typeInto(codes, "dbeTekst", QStringLiteral("Uten kode"));
        EXPECT_FALSE(save(codes));
        EXPECT_EQ(dialogs->texts(), QStringList{c.refusal});
        EXPECT_EQ(stored(QStringLiteral("NMK50"), [](const StoredRecord& r) { return r.value("T") == "E"; }).size(),
                  analyses);
        codes->EditTable()->cancel();
    }

    // An analysis that the inspections' samples name by its id is kept.
    const QList<StoredRecord> named = stored(QStringLiteral("NMK241"));
    if (named.isEmpty()) GTEST_SKIP() << "the demo folder has no analysed inspection samples";
    const QString tabid = named.front().value(QStringLiteral("ANALYSE"));
    ASSERT_TRUE(codes->EditTable()->locate({QStringLiteral("TABID")}, {tabid}));
    const StoredRecord analysis = storedWhere(QStringLiteral("NMK50"), QStringLiteral("TABID"), tabid);
    dialogs->clear();
    deleteRecord(codes);
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Slette posten «") + analysis.value("KODE").trimmed() +
                                                 QLatin1Char(' ') + analysis.value("TEKST").trimmed() +
                                                 QStringLiteral("»?"),
                                             QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMK241.DBF!")}));
    EXPECT_EQ(storedWhere(QStringLiteral("NMK50"), QStringLiteral("TABID"), tabid).value("T"), QStringLiteral("E"));
}

// A code that samples name is kept wherever the samples are: in work (NMK21)
// or in the year's table their series moved to (NMK20yy); a code no row
// names goes.
TEST_F(KeysAndChecks, ACodeThatSamplesNameIsKeptInWorkAndAfterTransfer)
{
    const QString yearTable = QStringLiteral("NMK20") + kYear + QStringLiteral(".DBF");
    const struct {
        const char* window;
        const char* kind;
        const char* code;
        QString namedIn;   // empty: the code is deleted
        const char* name;  // as the question names it
    } cases[] = {
        {"TfrmEdtAnalyseTab", "E", "1204", yearTable, "1204 Konduktivitet"},   // only in a transferred series
        {"TfrmEdtAnalyser", "E", "9801", yearTable, "9801 Intern kontrollprøve"},   // the registers' analysis window
        {"TfrmEdtMaterialeTab", "D", "IS", QStringLiteral("NMK21.DBF"), "IS Is til konsum"},
        {"TfrmEdtMaterialeTab", "D", "MELK", {}, "MELK Melk og meieriprodukter"},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.code);
        const auto isCode = [&](const StoredRecord& r) {
            return r.value("T") == QLatin1String(c.kind) && r.value("KODE").trimmed() == QLatin1String(c.code);
        };
        const QList<StoredRecord> before = stored(QStringLiteral("NMK50"), isCode);
        ASSERT_EQ(before.size(), 1);
        auto window = recordWindow(QString::fromLatin1(c.window), "TABID", before.front().value("TABID"));
        TfrmEdit* codes = formOf(window);
        ASSERT_EQ(codes->EditTable()->field(QStringLiteral("KODE")).asString().trimmed(), QLatin1String(c.code));
        dialogs->clear();
        deleteRecord(codes);
        const QString question = QStringLiteral("Slette posten «") + QString::fromUtf8(c.name) + QStringLiteral("»?");
        if (c.namedIn.isEmpty()) {
            EXPECT_EQ(dialogs->texts(), QStringList{question});
            EXPECT_TRUE(stored(QStringLiteral("NMK50"), isCode).isEmpty());
        } else {
            EXPECT_EQ(dialogs->texts(),
                      (QStringList{question,
                                   QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i ")
                                       + c.namedIn + QStringLiteral("!")}));
            EXPECT_EQ(stored(QStringLiteral("NMK50"), isCode).size(), 1);
        }
    }
}

// An existing code's key is not typed over in its window; a code changed to
// one its kind has already by any other path (a list's cell, another
// program's record) is refused when the window saves, in the laboratory's
// code window and in the registers' analysis window alike.
TEST_F(KeysAndChecks, ACodeChangedToAnotherOfItsKindIsRefused)
{
    const struct {
        const char* window;
        const char* refusal;
    } cases[] = {
        {"TfrmEdtAnalyseTab", "Koden 1101 finnes allerede."},
        {"TfrmEdtAnalyser", "Koden som du vil bruke finnes allerede."},
    };
    logIn();
    const auto kindE = [](const char* code) {
        return [code](const StoredRecord& r) { return r.value("T") == "E" && r.value("KODE").trimmed() == QLatin1String(code); };
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QString tabid = stored(QStringLiteral("NMK50"), kindE("1105")).value(0).value("TABID");
        ASSERT_FALSE(tabid.trimmed().isEmpty());
        auto window = recordWindow(QString::fromLatin1(c.window), "TABID", tabid);
        TfrmEdit* codes = formOf(window);
        EXPECT_FALSE(codes->findChild<QLineEdit*>(QStringLiteral("dbeKode"))->isEnabled());

        dialogs->clear();
        typeInto(codes, "dbeTekst", QStringLiteral("Intestinale enterokokker"));
        codes->EditTable()->field(QStringLiteral("KODE")).setValue(QStringLiteral("1101"));
        EXPECT_FALSE(save(codes));
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.refusal)});
        codes->EditTable()->cancel();
        EXPECT_EQ(stored(QStringLiteral("NMK50"), kindE("1101")).size(), 1);
        EXPECT_EQ(storedWhere(QStringLiteral("NMK50"), QStringLiteral("TABID"), tabid).value("KODE").trimmed(),
                  QStringLiteral("1105"));

        // The record's own code is no twin: the rest of it is saved.
        dialogs->clear();
        typeInto(codes, "dbeTekst", QStringLiteral("Intestinale enterokokker"));
        EXPECT_TRUE(save(codes)) << shownTexts().toStdString();
        EXPECT_EQ(storedWhere(QStringLiteral("NMK50"), QStringLiteral("TABID"), tabid).value("TEKST").trimmed(),
                  QStringLiteral("Intestinale enterokokker"));
    }
}

// The position of a reply text is four digits: line and column.
TEST_F(KeysAndChecks, AReplyTextPositionHasFourDigits)
{
    logIn();
    TfrmEdtSvarTekster window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.InsertRecord();
    typeInto(&window, "dbeKode", QStringLiteral("051599"));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("dbeKode"))->text(), QStringLiteral("0515"));
    typeInto(&window, "dbeKode", QStringLiteral("05"));
    typeInto(&window, "dbeTekst", QStringLiteral("Med hilsen"));
    EXPECT_FALSE(save(&window));
    EXPECT_TRUE(shownTexts().startsWith(QStringLiteral("Posisjonen skrives med fire siffer"))) << shownTexts().toStdString();
    dialogs->clear();
    typeInto(&window, "dbeKode", QStringLiteral("0423"));
    EXPECT_TRUE(save(&window)) << shownTexts().toStdString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMK50"), QStringLiteral("TEKST"), QStringLiteral("Med hilsen")).value("KODE").trimmed(),
              QStringLiteral("0423"));
}

// Text the tables' code page lacks: its nearest characters, and one message.
TEST_F(KeysAndChecks, CharactersOutsideTheCodePageAreReplacedByTheirNearest)
{
    logIn();
    auto window = recordWindow(QStringLiteral("TfrmEdtKontaktpers"), "INITIAL", QStringLiteral("TBR"));
    TfrmEdit* contact = formOf(window);
    typeInto(contact, "dbeSTILLING", QStringLiteral("Drift – “vakt”"));
    EXPECT_TRUE(save(contact)) << shownTexts().toStdString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("TBR")).value("STILLING").trimmed(),
              QStringLiteral("Drift - \"vakt\""));
    ASSERT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
    EXPECT_TRUE(dialogs->texts().front().contains(QStringLiteral("– → \"-\""))) << shownTexts().toStdString();
    EXPECT_EQ(contact->findChild<QLineEdit*>(QStringLiteral("dbeSTILLING"))->text(), QStringLiteral("Drift - \"vakt\""));

    // A character with no nearest is refused, and nothing is stored.
    dialogs->clear();
    typeInto(contact, "dbeSTILLING", QStringLiteral("Leder 日本"));
    EXPECT_FALSE(save(contact));
    EXPECT_TRUE(shownTexts().startsWith(QStringLiteral("Disse tegnene kan ikke lagres i tabellene: 日 本")))
        << shownTexts().toStdString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMK54"), QStringLiteral("INITIAL"), QStringLiteral("TBR")).value("STILLING").trimmed(),
              QStringLiteral("Drift - \"vakt\""));
    contact->EditTable()->cancel();
}

// An article's price is stored as every amount; VAT left alone is "N".
TEST_F(KeysAndChecks, APriceIsStoredAsAnAmount)
{
    const struct {
        const char* typed;
        const char* stored;   // nullptr: refused
    } cases[] = {{"99.95", "99,95"}, {"12,5", "12,50"}, {"1500", "1500,00"}, {"tolv", nullptr}};
    logIn();
    click("acFakt");
    auto* list = shownList<TfrmBrwFaktMain>();
    ASSERT_NE(list, nullptr);
    auto* window = openFromList<TfrmKonVar>(list, "acKonVar");
    ASSERT_NE(window, nullptr);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->clear();
        const QString name = QStringLiteral("Analysegebyr %1").arg(++n);
        window->findChild<QAction*>(QStringLiteral("acVarerInsert"))->trigger();
        typeInto(window, "dbeVare", name);
        typeInto(window, "dbePris", QString::fromLatin1(c.typed), Qt::Key_Return);
        window->findChild<QAction*>(QStringLiteral("acVarerPost"))->trigger();
        const QList<StoredRecord> rows =
            stored(QStringLiteral("NMKVARL"), [&](const StoredRecord& r) { return r.value("VARE").trimmed() == name; });
        if (c.stored) {
            ASSERT_EQ(rows.size(), 1) << shownTexts().toStdString();
            EXPECT_EQ(rows.front().value("PRIS").trimmed(), QString::fromLatin1(c.stored));
            EXPECT_EQ(rows.front().value("BMVA"), QStringLiteral("N"));
        } else {
            EXPECT_TRUE(rows.isEmpty());
            EXPECT_TRUE(shownTexts().startsWith(QStringLiteral("Ugyldig pris: tolv"))) << shownTexts().toStdString();
            window->Module()->TVarl->cancel();
        }
    }
    window->close();
}

} // namespace
} // namespace zv::test
