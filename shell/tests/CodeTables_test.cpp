// The small code tables as a user reaches them from the main window, on a
// copy of the demo folder: a list's "Tabeller" menu opens the code search,
// its "Rediger" the register's window, where a code is created, changed and
// deleted with the window's actions and read back from the table file; a
// code on file is refused for a new record; postcodes and municipalities
// keep their numbers four digits, and a renamed municipality renames every
// postcode row of it.
#include "DemoProgram.h"
#include "WhenShown.h"
#include "WindowSteps.h"

#include "archive/zvKkoderFrame.h"
#include "framework/VxDbLookUp.h"
#include "framework/VxLookDlg.h"
#include "framework/uGridManager.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/zvBrowseAdrMain.h"

#include "core/TableRules.h"
#include "core/zvDmLookup.h"
#include "db/TableDataSet.h"
#include "testsupport/AppendStored.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using zv::sys::DialogButton;

namespace {

using zv::test::TableRow;
using zv::test::TTableRow;
using zv::test::Trigger;
using zv::test::Type;

class CodeTables : public zv::test::DemoProgram {
protected:
    // Opens the register window through the list's "Tabeller" item, with the
    // search standing on the row `locate` finds, and runs `drive` in it.
    void openFromTables(const char* listAction, const char* item, const char* window, const QString& search,
                        const std::function<void(QWidget*)>& drive)
    {
        logIn();
        zv::test::ClickOutlookItem(*main, listAction);
        auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
        ASSERT_NE(list, nullptr) << listAction;
        WhenShown edit(QString::fromLatin1(window), [&](QWidget* w) {
            EXPECT_TRUE(zv::test::Activate(w));
            drive(w);
            w->close();
        });
        WhenShown finder(QStringLiteral("frmLookDlg"), [&](QWidget* w) {
            auto* dlg = static_cast<TfrmLookDlg*>(w);
            if (!search.isEmpty()) dlg->Search(search);
            QTest::mouseClick(dlg->btnExtra, Qt::LeftButton);
            dlg->reject();
        });
        // "MENU/Text": an item of a submenu, by its text.
        const QStringList path = QString::fromLatin1(item).split(QLatin1Char('/'));
        QAction* action = nullptr;
        if (path.size() == 1) {
            action = list->findChild<QAction*>(path[0]);
        } else if (auto* menu = list->findChild<QMenu*>(path[0])) {
            for (QAction* a : menu->actions())
                if (a->text() == path[1]) action = a;
        }
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        EXPECT_EQ(edit.shown(), 1) << window;
    }

    static QAction* act(QWidget* w, const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }

    // How many live codes of the kind the table file holds whose code, as
    // stored, `code` accepts.
    qsizetype codesOfKind(const QString& kind, const std::function<bool(const QString&)>& code) const
    {
        return stored(QStringLiteral("NMK50"), [&](const zv::test::StoredRecord& r) {
                   return r.value("T") == kind && code(r.value("KODE"));
               }).size();
    }

    QString storedText(const char* table, const char* field, const QString& value, const char* wanted) const
    {
        const auto r = TableRow(demo->path(), table, field, value);
        return r.found ? r.text(wanted) : QStringLiteral("<mangler>");
    }
    TTableRow codeRecord(const QString& kind, const QString& code) const
    {
        TTableRow r;
        r.table = std::make_unique<zv::db::TableDataSet>();
        r.table->setDatabaseName(demo->path());
        r.table->setTableName(QStringLiteral("NMK50.DBF"));
        r.table->setIndexName(QStringLiteral("NMK50"));
        r.table->open();
        r.found = r.table->findKey(kind + code.leftJustified(6), true);
        return r;
    }
};

struct TCodeRegister {
    const char* list;
    const char* item;
    const char* window;
    const char* kind;
    const char* typed;      // the code as typed
    const char* code;       // as stored
    const char* textEdit;
    bool tabId;             // a new record gets a record id
    bool uniqueCode;        // a code on file is refused for a new record
    const char* existing;   // a code of the kind on file
};

const TCodeRegister kRegisters[] = {
    {"acAdr", "Geografiskesteder1", "frmEdtGeo", "F", "HOLE", "HOLE", "dbeTekst", true, true, "TYRI"},
    {"acAdr", "N2frstesiffer1", "frmEdtOneTwo", "A", "KI", "KI", "dbeTekst", true, true, "SE"},
    {"acBefaring", "Prosjekter1", "frmEdtProsjekt", "L", "tyri", "TYRI", "dbeTekst", true, true, "BAD"},
    {"acBefaring", "Undersokelser1", "frmEdtMhvTabMhd", "H", "lukt", "LUKT", "dbeTekst", false, true, "TEMP"},
};

TEST_F(CodeTables, EachCodeRegisterCreatesChangesAndDeletesACodeFromItsListsTables)
{
    for (const TCodeRegister& c : kRegisters) {
        SCOPED_TRACE(c.window);
        const QString kind = QString::fromLatin1(c.kind);
        const QString code = QString::fromLatin1(c.code);
        QString tabId;
        openFromTables(c.list, c.item, c.window, QString(), [&](QWidget* w) {
            Trigger(w, "DataSetInsert1");
            Type(w, "dbeKode", QString::fromLatin1(c.typed));
            Type(w, c.textEdit, QStringLiteral("Første tekst"), true);
            Trigger(w, "DataSetPost1");
            const TTableRow made = codeRecord(kind, code);
            ASSERT_TRUE(made.found);
            EXPECT_EQ(made.text("TEKST").trimmed(), QStringLiteral("Første tekst"));
            tabId = made.text("TABID");
            if (c.tabId) {
                EXPECT_EQ(tabId.size(), 7);
                EXPECT_EQ(tabId.front(), QLatin1Char(' '));
                EXPECT_FALSE(tabId.trimmed().isEmpty());
            } else {
                EXPECT_TRUE(tabId.trimmed().isEmpty()) << tabId.toStdString();
            }

            // A changed text; the code and the id stay.
            Type(w, c.textEdit, QStringLiteral("Endret tekst"));
            Trigger(w, "DataSetPost1");
            const TTableRow changed = codeRecord(kind, code);
            EXPECT_EQ(changed.text("TEKST").trimmed(), QStringLiteral("Endret tekst"));
            EXPECT_EQ(changed.text("TABID"), tabId);

            // Deleted after the question.
            dialogs->answer(DialogButton::Yes);
            Trigger(w, "DataSetDelete1");
            EXPECT_FALSE(codeRecord(kind, code).found);

            if (c.uniqueCode) {
                dialogs->clear();
                Trigger(w, "DataSetInsert1");
                Type(w, "dbeKode", QString::fromLatin1(c.existing));
                Type(w, c.textEdit, QStringLiteral("Tvilling"));
                act(w, "DataSetPost1")->trigger();
                EXPECT_EQ(dialogs->texts().size(), 1);
                EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("Koden som du vil bruke finnes allerede")))
                    << dialogs->texts().join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(act(w, "DataSetCancel1")->isEnabled()) << "the new record stays for a new code";
                Trigger(w, "DataSetCancel1");
                EXPECT_NE(codeRecord(kind, QString::fromLatin1(c.existing)).text("TEKST").trimmed(), QStringLiteral("Tvilling"));
            }
        });
        EXPECT_FALSE(codeRecord(kind, code).found);
        main.reset();
    }
}

// A code is one of its kind, and a code that rows name is kept: a second
// record with the code is refused, the delete of the code is refused with
// the table that names it, and the files keep the one record.
TEST_F(CodeTables, ACodeIsOneOfItsKindAndKeptWhileRowsNameIt)
{
    const struct {
        const char* list;
        const char* item;
        const char* window;
        const char* kind;
        const char* code;
        const char* codeEdit;
        const char* textEdit;
        const char* namedIn;
    } cases[] = {
        {"acArkiv", "KKoder1/Fagkoder", "frmEdtKoder", "b", "M83", "dbeKode", "dbeTekst", "NMK01.DBF"},
        {"acBefaring", "Prosjekter1", "frmEdtProsjekt", "L", "DV26", "dbeKode", "dbeTekst", "NMKJR.DBF"},
        {"acAdr", "Bransjer1", "frmEdtBransjer", "B", "BAD", "dbeKODE", "dbeTEKST", "NMKADR.DBF"},
        {"acAdr", "Postnr1", "frmEdtPostnr", nullptr, "3004", "dbePostnr", "dbePoststed", "NMKADR.DBF"},
        // a place of samples in work, the first two characters of addressee codes
        {"acAdr", "Geografiskesteder1", "frmEdtGeo", "F", "KOM", "dbeKode", "dbeTekst", "NMK21.DBF"},
        {"acAdr", "N2frstesiffer1", "frmEdtOneTwo", "A", "BA", "dbeKode", "dbeTekst", "NMKADR.DBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QString code = QString::fromLatin1(c.code);
        const auto count = [&] {
            const char* table = c.kind ? "NMK50" : "NMK52";
            const char* field = c.kind ? "KODE" : "POSTNR";
            return stored(QString::fromLatin1(table), [&](const zv::test::StoredRecord& r) {
                       return (!c.kind || r.value("T") == QLatin1String(c.kind)) && r.value(field).trimmed() == code;
                   }).size();
        };
        ASSERT_EQ(count(), 1);
        openFromTables(c.list, c.item, c.window, code, [&](QWidget* w) {
            dialogs->clear();
            Trigger(w, "DataSetInsert1");
            Type(w, c.codeEdit, code);
            Type(w, c.textEdit, QStringLiteral("Tvilling"));
            if (!c.kind) Type(w, "edKommune", QStringLiteral("3301"), true);
            act(w, "DataSetPost1")->trigger();
            EXPECT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(dialogs->texts().value(0).contains(QStringLiteral("finnes allerede")))
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
            Trigger(w, "DataSetCancel1");

            dialogs->clear();
            dialogs->answer(DialogButton::Yes);
            Trigger(w, "DataSetDelete1");
            // The question names the code shown, and the refusal the table that names it.
            ASSERT_EQ(dialogs->texts().size(), 2) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(dialogs->texts().at(0).startsWith(QStringLiteral("Slette posten «") + code + QLatin1Char(' ')))
                << dialogs->texts().at(0).toStdString();
            EXPECT_EQ(dialogs->texts().at(1), QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i ")
                                                  + QLatin1String(c.namedIn) + QStringLiteral("!"));
        });
        EXPECT_EQ(count(), 1);
        main.reset();
    }
}

// Codes are typed in the width the rows that name them hold (an
// examination four characters, an archive class code three), however wide
// the code field; a longer code another program stored is a stray that
// nothing names: its delete goes through, while the code it begins with
// stays, kept by the rows that name it.
TEST_F(CodeTables, CodesTakeTheWidthTheirNamingRowsHoldAndAStrayLongerCodeCanGo)
{
    const struct {
        const char* list;
        const char* item;
        const char* window;
        const char* kind;
        const char* typed;     // a new code typed one character too long or more
        const char* kept;      // as stored
        const char* stray;     // stored by another program
        const char* named;     // the code the stray begins with; null: none named
        const char* namedIn;
    } cases[] = {
        {"acBefaring", "Undersokelser1", "frmEdtMhvTabMhd", "H", "zqwxy", "ZQWX", "KLORX", "KLOR", "NMKMHD.DBF"},
        {"acArkiv", "KKoder1/Felleskoder", "frmEdtKoder", "a", "Q77Z", "Q77", "233XYZ", "233", "NMK01.DBF"},
        {"acArkiv", "KKoder1/Fagkoder", "frmEdtKoder", "b", "Q88ZZ", "Q88", "U20XYZ", "U20", "NMK01.DBF"},
        {"acArkiv", "KKoder1/Tilleggskoder", "frmEdtKoder", "c", "Q99ZZZ", "Q99", "&13XY", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window + std::string(" ") + c.kind);
        const QString kind = QString::fromLatin1(c.kind);
        const auto count = [&](const QString& code) {
            return codesOfKind(kind, [&](const QString& k) { return k.trimmed() == code; });
        };
        const QString stray = QString::fromLatin1(c.stray);
        ASSERT_TRUE(zv::test::AppendStored(demo->path(), "NMK50",
                                           {{"T", kind}, {"KODE", stray}, {"TEKST", QStringLiteral("Feilført kode")}}));
        openFromTables(c.list, c.item, c.window, stray, [&](QWidget* w) {
            auto* code = w->findChild<QLineEdit*>(QStringLiteral("dbeKode"));
            ASSERT_NE(code, nullptr);
            EXPECT_EQ(code->text().trimmed(), stray);
            // The stray goes; nothing names it whole.
            dialogs->clear();
            dialogs->answer(DialogButton::Yes);
            Trigger(w, "DataSetDelete1");
            EXPECT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
            EXPECT_EQ(count(stray), 0);

            // A new code stops at the width.
            dialogs->clear();
            Trigger(w, "DataSetInsert1");
            Type(w, "dbeKode", QString::fromLatin1(c.typed));
            EXPECT_EQ(code->text(), QString::fromLatin1(c.kept));
            Type(w, "dbeTekst", QStringLiteral("Ny kode"), true);
            Trigger(w, "DataSetPost1");
            EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        });
        EXPECT_EQ(count(QString::fromLatin1(c.kept)), 1);
        EXPECT_EQ(count(QString::fromLatin1(c.typed).toUpper()), 0);
        if (c.named) {
            // The code the stray began with is still kept by its rows.
            const QString named = QString::fromLatin1(c.named);
            openFromTables(c.list, c.item, c.window, named, [&](QWidget* w) {
                EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dbeKode"))->text().trimmed(), named);
                dialogs->clear();
                dialogs->answer(DialogButton::Yes);
                Trigger(w, "DataSetDelete1");
                EXPECT_EQ(dialogs->texts().value(1), RelatedDataText(QString::fromLatin1(c.namedIn)))
                    << shownTexts().toStdString();
            });
            EXPECT_EQ(count(named), 1);
        }
        main.reset();
    }
}

// A code typed with a leading blank is the code without it: " TYRI" is
// refused as the place on file, " phx" is stored as PHX, and no code of the
// kind is stored beginning with a blank.
TEST_F(CodeTables, ACodeTypedWithALeadingBlankIsNoSecondCode)
{
    const struct {
        const char* list;
        const char* item;
        const char* window;
        const char* kind;
        const char* typed;
        const char* code;
        bool taken;
    } cases[] = {
        {"acAdr", "Geografiskesteder1", "frmEdtGeo", "F", " TYRI", "TYRI", true},
        {"acBefaring", "Undersokelser1", "frmEdtMhvTabMhd", "H", " phx", "PHX", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QString kind = QString::fromLatin1(c.kind);
        const auto count = [&] {
            return codesOfKind(kind, [&](const QString& k) { return k.trimmed() == QLatin1String(c.code); });
        };
        ASSERT_EQ(count(), c.taken ? 1 : 0);
        openFromTables(c.list, c.item, c.window, QString(), [&](QWidget* w) {
            dialogs->clear();
            Trigger(w, "DataSetInsert1");
            Type(w, "dbeKode", QString::fromLatin1(c.typed));
            Type(w, "dbeTekst", QStringLiteral("Med blank foran"), true);
            act(w, "DataSetPost1")->trigger();
            if (c.taken) {
                EXPECT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
                EXPECT_TRUE(dialogs->texts().value(0).contains(QStringLiteral("finnes allerede"))) << shownTexts().toStdString();
                Trigger(w, "DataSetCancel1");
            } else {
                EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
            }
        });
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(codesOfKind(kind, [](const QString& k) { return k.startsWith(QLatin1Char(' ')); }), 0);
        main.reset();
    }
}

// A municipality number that any live postcode row holds is refused for a
// new municipality, also when the row the municipality order keeps for the
// number was deleted by another program: nothing is written, no postcode
// renamed.
TEST_F(CodeTables, AMunicipalityNumberOfAnyLivePostcodeIsRefused)
{
    {
        zv::db::TableDataSet post;
        post.setDatabaseName(demo->path());
        post.setTableName(QStringLiteral("NMK52.DBF"));
        post.setIndexName(QStringLiteral("NMK52"));
        // Another program, which knows nothing of the rules, deletes it.
        post.setGuarded(false);
        post.open();
        ASSERT_TRUE(post.findKey(QStringLiteral("3004"), true));
        post.deleteRecord();
    }
    const auto drammen = [] (const zv::test::StoredRecord& r) { return r.value("KOMMUNENR") == QLatin1String("3301"); };
    const auto before = stored(QStringLiteral("NMK52"), drammen);
    ASSERT_EQ(before.size(), 2);
    openFromTables("acAdr", "Kommune1", "frmEdtKommune", QString(), [&](QWidget* w) {
        Trigger(w, "DataSetInsert1");
        Type(w, "dbeKommunenr", QStringLiteral("3301"));
        Type(w, "dbeKommune", QStringLiteral("DUPKOMM"));
        dialogs->clear();
        act(w, "DataSetPost1")->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("KommuneNr. som du vil bruke finnes allerede.")});
        Trigger(w, "DataSetCancel1");
    });
    EXPECT_EQ(stored(QStringLiteral("NMK52"), drammen), before);
}


// The search each "Tabeller" item opens says what it seeks: the first two
// digits of the addressee codes are the list of that name, though their
// code kind also holds the supplier groups.
TEST_F(CodeTables, EachTablesItemsSearchIsTitledByWhatItSeeks)
{
    logIn();
    zv::test::ClickOutlookItem(*main, "acAdr");
    auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    const struct {
        const char* item;
        const char* title;
    } cases[] = {
        {"N2frstesiffer1", "Søk – 2 første siffer i REKV"},
        {"Bransjer1", "Søk – Bransjer"},
        {"Geografiskesteder1", "Søk – Geografiske steder"},
    };
    for (const auto& c : cases) {
        QString title;
        WhenShown finder(QStringLiteral("frmLookDlg"), [&](QWidget* w) {
            title = w->windowTitle();
            static_cast<TfrmLookDlg*>(w)->reject();
        });
        auto* action = list->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr) << c.item;
        action->trigger();
        EXPECT_EQ(finder.shown(), 1) << c.item;
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.item;
    }
}

// Postcodes: "Lagre" waits for a four-character postcode and municipality
// number and a place; a letter in the postcode is refused on saving, a
// postcode on file too; the window is not left with a record half made.
TEST_F(CodeTables, APostcodeIsSavedOnlyWithFourDigitsAndANewNumber)
{
    openFromTables("acAdr", "Postnr1", "frmEdtPostnr", QString(), [&](QWidget* w) {
        QAction* save = act(w, "DataSetPost1");
        Trigger(w, "DataSetInsert1");
        Type(w, "dbePostnr", QStringLiteral("352"));
        Type(w, "dbePoststed", QStringLiteral("jevnaker"));
        Type(w, "edKommune", QStringLiteral("3305"), true);
        EXPECT_FALSE(save->isEnabled()) << "three digits";
        // Closing now is refused.
        dialogs->clear();
        w->close();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Kan ikke avslutte, du må lagre først.")});

        Type(w, "dbePostnr", QStringLiteral("35A0"));
        ASSERT_TRUE(save->isEnabled());
        dialogs->clear();
        save->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("En av de feltene er ugyldig.")});

        Type(w, "dbePostnr", QStringLiteral("3510"));
        dialogs->clear();
        save->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Postnummeret som du vil bruke finnes allerede.")});
        EXPECT_EQ(storedText("NMK52", "POSTNR", QStringLiteral("3510"), "POSTSTED").trimmed(), QStringLiteral("HØNEFOSS"));

        Type(w, "dbePostnr", QStringLiteral("3520"), true);
        save->trigger();
        EXPECT_EQ(storedText("NMK52", "POSTNR", QStringLiteral("3520"), "POSTSTED").trimmed(), QStringLiteral("JEVNAKER"));
        EXPECT_EQ(storedText("NMK52", "POSTNR", QStringLiteral("3520"), "KOMMUNENR"), QStringLiteral("3305"));
    });
}

// Municipalities: a new name goes into every postcode row of the
// municipality; a number on file is refused for a new one; a number with a
// letter keeps "Lagre" disabled; a municipality is never deleted.
TEST_F(CodeTables, ARenamedMunicipalityRenamesEveryPostcodeOfIt)
{
    int rows = 0;
    {
        const auto post = TableRow(demo->path(), "NMK52", "KOMMUNENR", QStringLiteral("3305"));
        for (post.table->first(); !post.table->eof(); post.table->next())
            rows += post.table->field(QStringLiteral("KOMMUNENR")).asString() == QLatin1String("3305");
    }
    ASSERT_GE(rows, 3);
    openFromTables("acAdr", "Kommune1", "frmEdtKommune", QStringLiteral("3305"), [&](QWidget* w) {
        auto* nr = w->findChild<QLineEdit*>(QStringLiteral("dbeKommunenr"));
        ASSERT_EQ(nr->text(), QStringLiteral("3305"));
        QAction* save = act(w, "DataSetPost1");
        dialogs->clear();
        Type(w, "dbeKommune", QStringLiteral("Ringerike by"), true);
        save->trigger();
        EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Oppdaterer alle kommune-poster"),
                                                 QString::number(rows) + QStringLiteral(" poster har blitt oppdatert.")}));

        Trigger(w, "DataSetInsert1");
        Type(w, "dbeKommunenr", QStringLiteral("33A5"));
        Type(w, "dbeKommune", QStringLiteral("Feil"));
        EXPECT_FALSE(save->isEnabled()) << "a letter in the number";
        Type(w, "dbeKommunenr", QStringLiteral("3301"));
        ASSERT_TRUE(save->isEnabled());
        dialogs->clear();
        save->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("KommuneNr. som du vil bruke finnes allerede.")});
        Trigger(w, "DataSetCancel1");

        dialogs->clear();
        dialogs->answer(DialogButton::Yes);
        Trigger(w, "DataSetDelete1");
        EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Slette posten «3305 RINGERIKE BY»?"), QStringLiteral("Kommuner kan ikke slettes !")}));
    });
    const auto post = TableRow(demo->path(), "NMK52", "KOMMUNENR", QStringLiteral("3305"));
    int renamed = 0;
    for (post.table->first(); !post.table->eof(); post.table->next())
        if (post.table->field(QStringLiteral("KOMMUNENR")).asString() == QLatin1String("3305")) {
            EXPECT_EQ(post.table->field(QStringLiteral("KOMMUNE")).asString().trimmed(), QStringLiteral("RINGERIKE BY"));
            ++renamed;
        }
    EXPECT_EQ(renamed, rows);
    EXPECT_EQ(storedText("NMK52", "KOMMUNENR", QStringLiteral("3301"), "KOMMUNE").trimmed(), QStringLiteral("Drammen"));
}

// The archive's class codes, searched from the journal's "Tabeller" →
// "K-Koder" menu and from the K-Koder lookups of a card (Fellesklasse,
// Fagklasse, Tilleggsklasse): a click on a row that is not the first, then
// "Rediger", opens the code window on that row's code.
TEST_F(CodeTables, TheClassCodeSearchesEditTheRowClicked)
{
    logIn();
    click("acArkiv");
    auto* journal = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
    ASSERT_NE(journal, nullptr);
    auto* kcodes = journal->findChild<QMenu*>(QStringLiteral("KKoder1"));
    ASSERT_NE(kcodes, nullptr) << "the demo uses the class codes";
    auto menuItem = [&](const char* text) -> std::function<void()> {
        for (QAction* a : kcodes->actions())
            if (a->text() == QString::fromLatin1(text)) return [a] { a->trigger(); };
        ADD_FAILURE() << text;
        return [] {};
    };
    // The card window of the journal's current card, for its lookups.
    auto* open = journal->findChild<QAction*>(QStringLiteral("pne1"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    TfrmEdit* card = journal->EditForm.data();
    ASSERT_NE(card, nullptr);
    auto* frame = card->findChild<TKKoderFrame*>(QStringLiteral("KKoderFrame"));
    ASSERT_NE(frame, nullptr);
    auto lookup = [&](const char* name) -> std::function<void()> {
        auto* edit = frame->findChild<TVxDbLookUp*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return [edit] {
            if (edit) edit->OpenDialog();
        };
    };
    const struct {
        const char* what;
        std::function<void()> search;
    } searches[] = {
        {"Felleskoder", menuItem("Felleskoder")}, {"Fagkoder", menuItem("Fagkoder")},
        {"Tilleggskoder", menuItem("Tilleggskoder")}, {"Fellesklasse", lookup("Kode1")},
        {"Fagklasse", lookup("Kode2")}, {"Tilleggsklasse", lookup("Kode3")},
    };
    for (const auto& c : searches) {
        SCOPED_TRACE(c.what);
        QString clicked, opened;
        WhenShown edit(QStringLiteral("frmEdtKoder"), [&](QWidget* w) {
            opened = w->findChild<QLineEdit*>(QStringLiteral("dbeKode"))->text();
            w->close();
        });
        WhenShown finder(QStringLiteral("frmLookDlg"), [&](QWidget* w) {
            auto* dlg = static_cast<TfrmLookDlg*>(w);
            const int rows = dlg->model->rowCount();
            const int column = dlg->model->columns().indexOf(QStringLiteral("KODE"));
            if (rows > 1 && column >= 0) {
                const QModelIndex at = dlg->model->index(rows - 1, column);
                clicked = at.data().toString().trimmed();
                dlg->dgSearch->scrollTo(at);
                QTest::mouseClick(dlg->dgSearch->viewport(), Qt::LeftButton, {}, dlg->dgSearch->visualRect(at).center());
                QTest::mouseClick(dlg->btnExtra, Qt::LeftButton);
            }
            dlg->reject();
        });
        c.search();
        ASSERT_FALSE(clicked.isEmpty()) << "two codes of the kind to choose from";
        EXPECT_EQ(edit.shown(), 1);
        EXPECT_EQ(opened.trimmed(), clicked);
    }
}

} // namespace
