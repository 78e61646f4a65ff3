#include "framework/VxDbLookUp.h"
#include "framework/VxLookDlg.h"

#include "db/MemDataSet.h"
#include "sys/testing/TestDialogs.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace VxLookUp;

namespace {

// One row of the code table: kind, code and text, given as UTF-8.
struct Row {
    const char* t;
    const char* kode;
    const char* tekst;
};

// A code table like the program's NMK50: kind T, code KODE, text TEKST.
class LookupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string path = (dir.path() + QStringLiteral("/NMK50.DBF")).toStdString();
        // The definitions come in groups of name, type, width and decimals. T is one character,
        // KODE six, TEKST thirty and DIVERSE ten, all character fields.
        xb::Table::create(path, xb::Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0,TEKST,C,30,0,DIVERSE,C,10,0"));
        // The table is opened exclusively to write the rows and tags. cur.reset() closes it before
        // the TableDataSet opens the same file.
        auto cur = xb::Cursor::open(path, xb::OpenMode::Exclusive);
        const Row rows[] = {
            {"B", "20", "Kafé"},     {"B", "10", "Bakeri"},   {"B", "11", "Bakeri <utsalg> & kafé"},
            {"K", "10", "Kommune"},  {"I", "ANN", "Anne Berg"}, {"I", "PER", "Per Ås#"},
            {"I", "OLA", "Ola Dahl"}, {"B", "300", "Slakteri"},
        };
        const xb::Schema& schema = cur->table().schema();
        for (const Row& r : rows) {
            xb::Record rec = cur->table().blank();
            cur->table().setValue(rec, schema.find("T"), xb::Value::chars(r.t));
            cur->table().setValue(rec, schema.find("KODE"), xb::Value::chars(QString::fromUtf8(r.kode).toStdString()));
            cur->table().setValue(rec, schema.find("TEKST"),
                                  xb::Value::chars(xb::fromUtf8(r.tekst, xb::CodePage::Cp850)));
            cur->append(rec);
        }
        // NMK50 orders by kind plus code and is the order the prefixed lookup seeks in. KODE and
        // TEKST order by one field each and serve the lookups without a kind and the dialog's
        // orders.
        cur->createTag({"NMK50", "T+KODE", "", false, false});
        cur->createTag({"KODE", "KODE", "", false, false});
        cur->createTag({"TEKST", "TEKST", "", false, false});
        cur.reset();

        table.setDatabaseName(dir.path());
        table.setTableName(QStringLiteral("NMK50.DBF"));
        // NMK50 is the starting order, and several tests check that the dialog hands it back.
        table.setIndexName(QStringLiteral("NMK50"));
        table.open();
        parent.resize(400, 200);
        edit = new TVxLookUp(&parent);
        edit->FindTable = &table;
        edit->FindResultKey = QStringLiteral("KODE");
        edit->FindEvalString = QStringLiteral("TEKST");
        // Kind B in field T limits every search to the B rows. The fixture's edit therefore finds
        // B 10 (Bakeri) for 10 and never K 10 (Kommune).
        edit->FindPrefix = QStringLiteral("B");
        edit->FindPrefixField = QStringLiteral("T");
    }

    QTemporaryDir dir;
    zv::db::TableDataSet table;
    QWidget parent;
    TVxLookUp* edit = nullptr;
};

TEST(VxLookUpText, EvalFindString)
{
    // Values stand in for a row's fields; the lambda below reads them by name, so EvalFindString
    // is tried without a table.
    const QHash<QString, QString> row = {{QStringLiteral("NAVN"), QStringLiteral("Per")},
                                         {QStringLiteral("NAVN2"), QStringLiteral("Hansen")},
                                         {QStringLiteral("ADRESSE"), QStringLiteral("Gate 1")},
                                         {QStringLiteral("POSTNR"), QStringLiteral("0150")},
                                         {QStringLiteral("STED"), QStringLiteral("Oslo")},
                                         {QStringLiteral("KODE"), QStringLiteral("B1")}};
    const struct {
        const char* templ;
        const char* text;
    } cases[] = {
        {"NAVN", "Per"},
        {"NAVN+NAVN2", "Per Hansen"},
        {"NAVN+NAVN2#ADRESSE+POSTNR+STED", "Per Hansen\rGate 1 0150 Oslo"},
        {" NAVN ", "Per"},
        {"<Kode: >KODE", "Kode: "},
        {"KODE+<- >+NAVN", "B1 -  Per"},
        {"", ""},
    };
    // In a template, + joins field values with one blank and # starts a new line, written as \r.
    // Text in angle brackets is taken as written, and blanks around the template are dropped.
    // KODE+<- >+NAVN gives two blanks before Per: one ends the literal and one comes from the +.
    // An empty template gives an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(EvalFindString(QString::fromUtf8(c.templ), [&](const QString& f) { return row.value(f); }),
                  QString::fromUtf8(c.text))
            << c.templ;
    // Double quotes inside the value are removed, so the result compares T with one quoted string
    // whatever the value holds.
    EXPECT_EQ(EqualsFilter(QStringLiteral("T"), QStringLiteral("B\" or .T. or \"")),
              QStringLiteral("T=\"B or .T. or \""));
}

TEST(VxLookUpText, DialogWidth)
{
    const struct {
        int columns, screen, width;
    } cases[] = {{230, 1920, 270}, {100, 1920, 250}, {0, 1920, 250}, {2000, 1024, 924}, {884, 1024, 924}};
    // The width is the columns' width plus 40, at least 250 and at most the screen less 100. 230
    // gives 270; 100 and 0 give 250; 884 and 2000 on a 1024 screen both give 924.
    for (const auto& c : cases) EXPECT_EQ(TfrmLookDlg::ClientWidth(c.columns, c.screen), c.width) << c.columns;
}

// UsableTags gives each order a lookup may use, as a shown name and a tag name; the flag says
// whether a kind prefix is in use. With the prefix only the NMK50 tag is offered. Without it only
// KODE and TEKST are offered.
TEST_F(LookupFixture, UsableTagsSkipTheKindPrefix)
{
    QStringList shown;
    for (const LookupTag& t : UsableTags(table, true)) shown << t.shownName + QLatin1Char('=') + t.tagName;
    // With a kind prefix every key loses its first two characters: "T+KODE" is KODE.
    EXPECT_EQ(shown, QStringList{QStringLiteral("KODE=NMK50")});
    shown.clear();
    // Without, the one-letter field T names no order.
    for (const LookupTag& t : UsableTags(table, false)) shown << t.shownName + QLatin1Char('=') + t.tagName;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("KODE=KODE"), QStringLiteral("TEKST=TEKST")}));
}

// The typed text is sought behind kind B in the NMK50 order, so the first B code that starts with
// the text is found: 3 finds 300. When nothing starts with the text, the plain edit's label reads
// "Finnes ikke....", with four dots.
TEST_F(LookupFixture, TypingACodeShowsItsText)
{
    const struct {
        const char* typed;
        const char* label;
    } cases[] = {
        {"10", "Bakeri"},
        {"1", "Bakeri"},                 // a prefix finds the first matching code
        {"11", "Bakeri <utsalg> & kafé"},
        {"3", "Slakteri"},
        {"4", "Finnes ikke...."},
        {"20", "Kafé"},
    };
    for (const auto& c : cases) {
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->LabelText(), QString::fromUtf8(c.label)) << c.typed;
    }
    edit->clear();
    EXPECT_EQ(edit->LabelText(), QString());
}

// Without a kind the seek in the KODE order must match a whole code: AN finds nothing though ANN
// exists, and 30 finds nothing though 300 exists. Whatever is typed is shown in capitals, which is
// also how ann finds ANN.
TEST_F(LookupFixture, WithoutPrefixTheWholeCodeMustMatch)
{
    edit->FindPrefix.clear();
    edit->FindPrefixField.clear();
    table.setIndexName(QStringLiteral("KODE"));
    const struct {
        const char* typed;
        const char* label;
    } cases[] = {{"ann", "Anne Berg"}, {"AN", "Finnes ikke...."}, {"30", "Finnes ikke...."}, {"300", "Slakteri"}};
    for (const auto& c : cases) {
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed).toUpper());
        EXPECT_EQ(edit->LabelText(), QString::fromUtf8(c.label)) << c.typed;
    }
}

TEST_F(LookupFixture, FindDialogListsScopedRowsAndReturnsTheChosenKey)
{
    QStringList listed;
    edit->setText(QStringLiteral("1"));
    // The dialog opens in the order of the kind's tag, with the edit's text as its search, and
    // stands on the first match, 10. It lists only kind B rows. Search moves the table's current
    // row, and on Accepted the edit takes that row's KODE as ResultKey and as text.
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        for (int r = 0; r < dlg.model->rowCount(); ++r)
            listed << dlg.model->data(dlg.model->index(r, 1)).toString().trimmed();
        EXPECT_EQ(dlg.cbOrder->currentText(), QStringLiteral("Kode"));
        EXPECT_EQ(dlg.edSok->text(), QStringLiteral("1"));
        EXPECT_EQ(VxLookUp::FieldText(table, QStringLiteral("KODE")), QStringLiteral("10"));
        dlg.Search(QStringLiteral("2"));
        return int(QDialog::Accepted);
    };
    edit->OpenDialog();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("300")}));
    EXPECT_EQ(edit->DialogResult, int(QDialog::Accepted));
    EXPECT_EQ(edit->ResultKey, QStringLiteral("20"));
    EXPECT_EQ(edit->text(), QStringLiteral("20"));
    EXPECT_EQ(edit->LabelText(), QStringLiteral("Kafé"));
    // The table is given back without the dialog's filter and order.
    EXPECT_EQ(table.indexName(), QStringLiteral("NMK50"));
    EXPECT_EQ(table.recordCount(), 8);

    // Cancel changes nothing.
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        // The search moves the table to 300, yet Rejected leaves the edit on 20.
        dlg.Search(QStringLiteral("3"));
        return int(QDialog::Rejected);
    };
    edit->OpenDialog();
    EXPECT_EQ(edit->text(), QStringLiteral("20"));
    EXPECT_EQ(edit->DialogResult, int(QDialog::Rejected));
}

TEST_F(LookupFixture, TitleClickOrdersAndReversesAndActiveUsers)
{
    edit->FindPrefix.clear();
    edit->FindPrefixField.clear();
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        // The users of the code table: the one whose text ends with "#" is hidden,
        // and their passwords are not among the columns.
        EXPECT_EQ(dlg.model->columns(), (QStringList{QStringLiteral("T"), QStringLiteral("KODE"), QStringLiteral("TEKST")}));
        EXPECT_TRUE(dlg.ShowsUsers());
        EXPECT_TRUE(dlg.ViskunAktive1->isVisible());
        EXPECT_EQ(dlg.model->rowCount(), 2);
        dlg.ViskunAktive1->setChecked(false);
        EXPECT_EQ(dlg.model->rowCount(), 3);

        const int kode = 1, tekst = 2;
        // Users are listed by name from the start.
        EXPECT_EQ(dlg.cbOrder->currentText(), QStringLiteral("Tekst"));
        // A click on a column title orders by that column, names the order in cbOrder and draws
        // that title blue and the others black. A second click on the same title reverses the
        // order, which puts Per Ås# first.
        dlg.TitleClick(kode);
        EXPECT_EQ(dlg.cbOrder->currentText(), QStringLiteral("Kode"));
        EXPECT_EQ(dlg.TitleColor(kode), QColor(Qt::blue));
        EXPECT_FALSE(table.descending());
        dlg.TitleClick(tekst);
        EXPECT_EQ(dlg.cbOrder->currentText(), QStringLiteral("Tekst"));
        EXPECT_EQ(dlg.TitleColor(tekst), QColor(Qt::blue));
        EXPECT_EQ(dlg.TitleColor(kode), QColor(Qt::black));
        EXPECT_EQ(dlg.model->data(dlg.model->index(0, tekst)).toString().trimmed(), QStringLiteral("Anne Berg"));
        dlg.TitleClick(tekst);
        EXPECT_TRUE(table.descending());
        EXPECT_EQ(dlg.model->data(dlg.model->index(0, tekst)).toString().trimmed(), QStringLiteral("Per Ås#"));
        EXPECT_EQ(dlg.TitleColor(tekst), QColor(Qt::blue));
        dlg.TitleClick(kode);
        EXPECT_EQ(dlg.TitleColor(kode), QColor(Qt::blue));
        EXPECT_EQ(dlg.TitleColor(tekst), QColor(Qt::black));
        return int(QDialog::Rejected);
    };
    table.setQuery(QStringLiteral("T=\"I\""));
    table.first();
    edit->OpenDialog();
    // After the dialog the table is ascending again.
    EXPECT_FALSE(table.descending());
}

// A record with a trade field, and a data-aware lookup edit of trades bound to it.
struct TradeRecord {
    // Builds a one-field record, posted with the given trade or left empty, and a kind-B lookup
    // bound to it. db is declared after rec and source, so both exist when the body binds them.
    // Bind comes last, after the value is posted, so the edit starts out showing that value.
    explicit TradeRecord(zv::db::TableDataSet& codes, QWidget* parent, const QString& trade = {}) : db(parent)
    {
        rec.addField(QStringLiteral("BRANSJE"), zv::db::FieldType::String, 6);
        rec.open();
        rec.append();
        if (!trade.isEmpty()) rec.field(QStringLiteral("BRANSJE")).setValue(trade);
        rec.post();
        db.FindTable = &codes;
        db.FindResultKey = QStringLiteral("KODE");
        db.FindEvalString = QStringLiteral("TEKST");
        db.FindPrefix = QStringLiteral("B");
        db.FindPrefixField = QStringLiteral("T");
        db.Bind(&source, QStringLiteral("BRANSJE"));
    }
    zv::db::MemDataSet rec;
    zv::db::DataSource source{&rec};
    TVxDbLookUp db;
};

TEST_F(LookupFixture, DataAwareLookupWritesTheField)
{
    TradeRecord trade(table, &parent);
    zv::db::MemDataSet& rec = trade.rec;
    TVxDbLookUp& db = trade.db;

    // Typing writes straight into the bound field, with no commit, and the label follows it.
    QTest::keyClicks(&db, QStringLiteral("10"));
    EXPECT_EQ(rec.field(QStringLiteral("BRANSJE")).asString().trimmed(), QStringLiteral("10"));
    EXPECT_EQ(db.LabelText(), QStringLiteral("Bakeri"));
    db.clear();
    QTest::keyClicks(&db, QStringLiteral("9"));
    // The bound edit's not-found label has three dots, while the plain edit's has four.
    EXPECT_EQ(db.LabelText(), QStringLiteral("Finnes ikke..."));

    // The form may change the key before the seek; it sees the prefixed key.
    QStringList seen;
    db.OnSearch = [&](QString& key) {
        seen << key;
        // OnSearch may rewrite the key in place. Rewriting BX to B20 sends the seek to 20, so
        // typing x shows Kafé.
        if (key == QLatin1String("BX")) key = QStringLiteral("B20");
    };
    db.clear();
    QTest::keyClicks(&db, QStringLiteral("x"));
    EXPECT_EQ(seen.value(0), QStringLiteral("BX"));
    EXPECT_EQ(db.LabelText(), QStringLiteral("Kafé"));
    db.OnSearch = nullptr;

    db.RunDialog = [&](TfrmLookDlg& dlg) {
        dlg.Search(QStringLiteral("300"));
        return int(QDialog::Accepted);
    };
    // A code picked in the dialog goes into the bound field as well as into the edit.
    db.OpenDialog();
    EXPECT_EQ(rec.field(QStringLiteral("BRANSJE")).asString().trimmed(), QStringLiteral("300"));
    EXPECT_EQ(db.LabelText(), QStringLiteral("Slakteri"));

    // A read-only data set opens no dialog.
    rec.post();
    // The record is posted and then made read-only. OpenDialog must then return without calling
    // RunDialog at all.
    rec.setReadOnly(true);
    bool ran = false;
    db.RunDialog = [&](TfrmLookDlg&) {
        ran = true;
        return 0;
    };
    db.OpenDialog();
    EXPECT_FALSE(ran);
}

TEST_F(LookupFixture, InplaceEditShowsTheChosenRowsOtherField)
{
    edit->FindPrefix.clear();
    edit->FindPrefixField.clear();
    edit->InplaceField = QStringLiteral("TEKST");
    edit->InplaceColor = QColor(Qt::yellow);
    edit->resize(120, 24);
    // Showing the inplace edit places a read-only child inside the lookup, inset one pixel and
    // clear of the button. For a 120 by 24 edit it is 120 minus the button minus 6 pixels wide and
    // 19 high, with its base colour set from InplaceColor.
    edit->SetInplaceShow(true);
    ASSERT_NE(edit->Inplace(), nullptr);
    EXPECT_EQ(edit->Inplace()->objectName(), QStringLiteral("Inplace"));
    EXPECT_TRUE(edit->Inplace()->isReadOnly());
    EXPECT_EQ(edit->Inplace()->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(edit->Inplace()->geometry(), QRect(1, 1, 120 - edit->Button()->width() - 6, 24 - 5));

    QTest::keyClicks(edit, QStringLiteral("ann"));
    // Typing a code fills the inplace edit with the found row's InplaceField; clearing the code
    // clears it.
    EXPECT_EQ(edit->Inplace()->text(), QStringLiteral("Anne Berg"));
    edit->clear();
    EXPECT_EQ(edit->Inplace()->text(), QString());

    // The dialog starts in the inplace field's order from the inplace text.
    QTest::keyClicks(edit, QStringLiteral("per"));
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        EXPECT_EQ(dlg.cbOrder->currentText(), QStringLiteral("Tekst"));
        EXPECT_EQ(dlg.edSok->text(), QStringLiteral("Per Ås#"));
        // In the TEKST order the table's first row is Anne Berg, so accepting there gives the edit
        // ANN and the inplace text Anne Berg.
        table.first();
        return int(QDialog::Accepted);
    };
    edit->OpenDialog();
    EXPECT_EQ(edit->text(), QStringLiteral("ANN"));
    EXPECT_EQ(edit->Inplace()->text(), QStringLiteral("Anne Berg"));

    edit->SetInplaceShow(false);
    EXPECT_FALSE(edit->InplaceShow());
    EXPECT_TRUE(edit->Inplace()->isHidden());
}

TEST_F(LookupFixture, DialogStartsFromTheLabelWithAStartIndex)
{
    edit->FindPrefix.clear();
    edit->FindPrefixField.clear();
    // FindStartIndex names a tag in small letters, and the dialog still opens in the Tekst order.
    // The plain edit searches with its label, Anne Berg. The bound one, whose label template is
    // TEKST#KODE, searches with ANNE BERG.
    edit->FindStartIndex = QStringLiteral("tekst");
    table.setIndexName(QStringLiteral("KODE"));
    TVxDbLookUp db(&parent);
    db.FindTable = &table;
    db.FindResultKey = QStringLiteral("KODE");
    db.FindEvalString = QStringLiteral("TEKST#KODE");
    db.FindStartIndex = QStringLiteral("tekst");
    zv::db::MemDataSet rec;
    rec.addField(QStringLiteral("KODE"), zv::db::FieldType::String, 6);
    rec.open();
    rec.append();
    zv::db::DataSource source(&rec);
    db.Bind(&source, QStringLiteral("KODE"));
    const struct {
        TVxLookUp* control;
        const char* search;
    } cases[] = {{edit, "Anne Berg"}, {&db, "ANNE BERG"}};
    for (const auto& c : cases) {
        // The order is put back to KODE each round, so the dialog's start order shows
        // FindStartIndex and not the order the previous round left.
        table.setIndexName(QStringLiteral("KODE"));
        c.control->clear();
        QTest::keyClicks(c.control, QStringLiteral("ann"));
        QString order, search;
        c.control->RunDialog = [&](TfrmLookDlg& dlg) {
            order = dlg.cbOrder->currentText();
            search = dlg.edSok->text();
            return int(QDialog::Rejected);
        };
        c.control->OpenDialog();
        EXPECT_EQ(order, QStringLiteral("Tekst")) << c.search;
        EXPECT_EQ(search, QString::fromUtf8(c.search));
    }
}

TEST_F(LookupFixture, DataAwareInplaceTextIsLookedUpWhenLeft)
{
    const struct {
        const char* prefix;
        const char* inplaceField;
        const char* typed;
        const char* field;   // the bound field afterwards
        const char* label;
    } cases[] = {
        {"I", "KODE", "ola", "OLA", "Ola Dahl"},     // kind I in front, the kind's order
        {"", "KODE", "300", "300", "Slakteri"},      // the order whose key begins with the field
        {"", "KODE", "77", "", "Finnes ikke..."},    // not found: refused, nothing changes
        {"B", "KODE", "ola", "", "Finnes ikke..."},  // the kind limits the search
    };
    for (const auto& c : cases) {
        zv::sys::TestDialogs dialogs;
        zv::db::MemDataSet rec;
        rec.addField(QStringLiteral("BRANSJE"), zv::db::FieldType::String, 6);
        rec.open();
        rec.append();
        rec.post();
        zv::db::DataSource source(&rec);
        TVxDbLookUp db(&parent);
        db.FindTable = &table;
        db.FindResultKey = QStringLiteral("KODE");
        db.FindEvalString = QStringLiteral("TEKST");
        db.InplaceField = QString::fromLatin1(c.inplaceField);
        if (*c.prefix) {
            db.InplacePrefix = db.FindPrefix = QString::fromLatin1(c.prefix);
            db.InplacePrefixField = db.FindPrefixField = QStringLiteral("T");
            db.InplacePrefixIndex = QStringLiteral("NMK50");
        }
        db.Bind(&source, QStringLiteral("BRANSJE"));
        db.SetInplaceShow(true);
        ASSERT_FALSE(db.Inplace()->isReadOnly());
        // Disabling the control disables its inplace edit and its button too.
        db.setEnabled(false);
        EXPECT_FALSE(db.Inplace()->isEnabled());
        EXPECT_FALSE(db.Button()->isEnabled());
        db.setEnabled(true);
        EXPECT_TRUE(db.Inplace()->isEnabled());
        QTest::keyClicks(db.Inplace(), QString::fromLatin1(c.typed));
        // The inplace edit shows what is typed in capitals.
        EXPECT_EQ(db.Inplace()->text(), QString::fromLatin1(c.typed).toUpper());
        // Typing in the inplace edit edits the bound record.
        EXPECT_TRUE(rec.editing()) << c.typed;
        db.InplaceExit();
        EXPECT_EQ(rec.field(QStringLiteral("BRANSJE")).asString().trimmed(), QString::fromLatin1(c.field)) << c.typed;
        EXPECT_EQ(db.LabelText(), QString::fromUtf8(c.label)) << c.typed;
        // A code that names no row is refused with a message.
        EXPECT_EQ(dialogs.texts().size(), *c.field ? 0 : 1) << c.typed;
        EXPECT_EQ(db.TypedPending(), !*c.field) << c.typed;
        EXPECT_EQ(table.indexName(), QStringLiteral("NMK50")) << "the order is given back";
    }
}

TEST_F(LookupFixture, DataAwareInplaceErrorsAreShown)
{
    zv::sys::TestDialogs dialogs;
    zv::db::MemDataSet rec;
    rec.addField(QStringLiteral("BRANSJE"), zv::db::FieldType::String, 6);
    rec.open();
    rec.append();
    zv::db::DataSource source(&rec);
    TVxDbLookUp db(&parent);
    db.FindTable = &table;
    db.FindResultKey = QStringLiteral("KODE");
    db.InplacePrefix = QStringLiteral("I");
    db.InplacePrefixField = QStringLiteral("T");
    // InplacePrefixIndex names a tag the table lacks.
    db.InplacePrefixIndex = QStringLiteral("FINNESIKKE");
    db.Bind(&source, QStringLiteral("BRANSJE"));
    db.SetInplaceShow(true);
    QTest::keyClicks(db.Inplace(), QStringLiteral("ola"));
    db.InplaceExit();
    ASSERT_EQ(dialogs.texts().size(), 1);
    // Leaving the inplace edit then shows one message with this beginning, gives the table back
    // its NMK50 order and leaves the field empty.
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Feil i VxDbLookup.InplaceExit "))) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(table.indexName(), QStringLiteral("NMK50"));
    EXPECT_EQ(rec.field(QStringLiteral("BRANSJE")).asString().trimmed(), QString());
}

TEST_F(LookupFixture, DataAwareDialogSearchesWithTheInplacePrefix)
{
    zv::db::MemDataSet rec;
    rec.addField(QStringLiteral("BRANSJE"), zv::db::FieldType::String, 6);
    rec.open();
    rec.append();
    zv::db::DataSource source(&rec);
    TVxDbLookUp db(&parent);
    db.FindTable = &table;
    db.FindResultKey = QStringLiteral("KODE");
    db.FindEvalString = QStringLiteral("TEKST");
    db.InplaceField = QStringLiteral("KODE");
    db.InplacePrefix = QStringLiteral("I");
    db.InplacePrefixField = QStringLiteral("T");
    db.Bind(&source, QStringLiteral("BRANSJE"));
    db.SetInplaceShow(true);
    QStringList listed;
    db.RunDialog = [&](TfrmLookDlg& dlg) {
        for (int r = 0; r < dlg.model->rowCount(); ++r) listed << dlg.model->data(dlg.model->index(r, 1)).toString().trimmed();
        EXPECT_EQ(dlg.cbOrder->currentText(), QStringLiteral("Kode"));
        QTest::keyClicks(dlg.edSok, QStringLiteral("pe"));
        return int(QDialog::Accepted);
    };
    // The table is put on its first row, so the code taken can only come from the dialog's search.
    table.first();
    db.OpenDialog();
    // Users only, found by the typed text behind their kind.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("ANN"), QStringLiteral("OLA"), QStringLiteral("PER")}));
    EXPECT_EQ(rec.field(QStringLiteral("BRANSJE")).asString().trimmed(), QStringLiteral("PER"));
    EXPECT_EQ(db.Inplace()->text(), QStringLiteral("PER"));
}

TEST_F(LookupFixture, ResultLabelAsLink)
{
    int clicks = 0;
    edit->OnLabelClick = [&] { ++clicks; };
    const struct {
        bool link;
        Qt::CursorShape cursor;
        bool underlinedOnHover;
    } cases[] = {{true, Qt::PointingHandCursor, true}, {false, Qt::ArrowCursor, false}};
    for (const auto& c : cases) {
        edit->LabelLink = c.link;
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("10"));
        QLabel* label = edit->FindLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->cursor().shape(), c.cursor);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(label, &enter);
        EXPECT_EQ(label->font().underline(), c.underlinedOnHover);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(label, &leave);
        EXPECT_FALSE(label->font().underline());
        const int before = clicks;
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(clicks, before + 1);
    }
}

TEST_F(LookupFixture, ButtonPicturesAndHiddenLabelItem)
{
    TVxDbLookUp db(&parent);
    TVlxKalDLG date(&parent);
    TVlxComboDLG plain(&parent);
    const struct {
        TVlxComboDLG* control;
        std::function<void(bool)> want;
        const char* name;
    } cases[] = {
        {edit, [&](bool on) { edit->FindGlyph = on; }, "LKUPBTN"},
        {&db, [&](bool on) { db.FindGlyph = on; }, "DBLKUPBTN"},
        {&date, [&](bool on) { date.UseGlyph = on; }, "Calendar"},
        {&plain, [&](bool on) { plain.UseGlyph = on; }, "LookUp"},
    };
    // Each control draws its button from the named picture while its flag is on, with no text, and
    // shows "..." with no icon while it is off. UpdateGlyph applies the flag. ButtonGlyph gives a
    // null picture for a name it does not know.
    for (const auto& c : cases) {
        EXPECT_FALSE(ButtonGlyph(QString::fromLatin1(c.name)).isNull()) << c.name;
        c.want(true);
        c.control->UpdateGlyph();
        EXPECT_FALSE(c.control->Button()->icon().isNull()) << c.name;
        EXPECT_EQ(c.control->Button()->text(), QString()) << c.name;
        c.want(false);
        c.control->UpdateGlyph();
        EXPECT_TRUE(c.control->Button()->icon().isNull()) << c.name;
        EXPECT_EQ(c.control->Button()->text(), QStringLiteral("...")) << c.name;
    }
    EXPECT_TRUE(ButtonGlyph(QStringLiteral("Ukjent")).isNull());
    // Lookups show their picture unless told not to; the other edits only when told to.
    EXPECT_TRUE(TVxLookUp().FindGlyph);
    EXPECT_FALSE(TVlxKalDLG().UseGlyph);

    // LabelData is handed to the dialog as LabelLines. ExtraBtnGlyph decides whether btnExtra and
    // Rediger1 carry icons.
    edit->LabelData = QStringList{QStringLiteral("NAVN"), QStringLiteral("ADRESSE")};
    const struct {
        bool glyph;
        bool hasIcon;
    } extra[] = {{true, true}, {false, false}};
    for (const auto& e : extra) {
        edit->ExtraBtnGlyph = e.glyph;
        edit->RunDialog = [&](TfrmLookDlg& dlg) {
            EXPECT_EQ(dlg.LabelLines, edit->LabelData);
            // Label lines offer "Etikett".
            EXPECT_TRUE(dlg.Etikett1->isVisible());
            EXPECT_EQ(!dlg.btnExtra->icon().isNull(), e.hasIcon);
            EXPECT_EQ(!dlg.Rediger1->icon().isNull(), e.hasIcon);
            return int(QDialog::Rejected);
        };
        edit->OpenDialog();
    }
}

} // namespace

TEST_F(LookupFixture, DelEmptiesTheCodeAndABoundFieldToo)
{
    // Delete, with the cursor anywhere in the edit, clears the whole code and its label.
    QTest::keyClicks(edit, QStringLiteral("10"));
    ASSERT_EQ(edit->LabelText(), QStringLiteral("Bakeri"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QString()) << "the whole code, not the character at the cursor";
    EXPECT_EQ(edit->LabelText(), QString());

    TradeRecord trade(table, &parent, QStringLiteral("20"));
    zv::db::MemDataSet& rec = trade.rec;
    TVxDbLookUp& db = trade.db;
    ASSERT_EQ(db.text(), QStringLiteral("20"));
    // On a bound edit Delete also starts an edit of the record and empties the field. Cancel puts
    // 20 back before the read-only case.
    QTest::keyClick(&db, Qt::Key_Delete);
    EXPECT_EQ(db.text(), QString());
    EXPECT_TRUE(rec.editing());
    EXPECT_EQ(rec.field(QStringLiteral("BRANSJE")).asString().trimmed(), QString());
    rec.cancel();
    // A read-only edit keeps its code.
    db.setReadOnly(true);
    QTest::keyClick(&db, Qt::Key_Delete);
    EXPECT_EQ(db.text(), QStringLiteral("20"));
}

TEST_F(LookupFixture, ADisabledLookupStillNamesTheCodeItShows)
{
    // The plain edit gets its code from the program; the bound one from the
    // record it stands on, which moves to another one.
    TradeRecord trade(table, &parent, QStringLiteral("10"));
    zv::db::MemDataSet& rec = trade.rec;
    // A second record holds 20, so rec.next() moves the bound edit onto it. first() goes back to
    // the record holding 10.
    rec.append();
    rec.field(QStringLiteral("BRANSJE")).setValue(QStringLiteral("20"));
    rec.post();
    rec.first();
    edit->setText(QStringLiteral("10"));
    for (TVxLookUp* lookup : {edit, static_cast<TVxLookUp*>(&trade.db)}) {
        SCOPED_TRACE(lookup == edit ? "plain" : "bound");
        // Each edit is disabled before its code changes, to show that the label still follows
        // while disabled. The two not-found texts differ: four dots on the plain edit, three on
        // the bound one.
        lookup->setEnabled(false);
        ASSERT_EQ(lookup->text(), QStringLiteral("10"));
        if (lookup == edit)
            edit->setText(QStringLiteral("20"));
        else
            rec.next();
        EXPECT_EQ(lookup->text(), QStringLiteral("20"));
        EXPECT_EQ(lookup->LabelText(), QStringLiteral("Kafé"));
        if (lookup == edit)
            edit->setText(QStringLiteral("9"));
        else {
            rec.edit();
            rec.field(QStringLiteral("BRANSJE")).setValue(QStringLiteral("9"));
        }
        EXPECT_EQ(lookup->LabelText(), lookup == edit ? QStringLiteral("Finnes ikke....") : QStringLiteral("Finnes ikke..."));
    }
}

TEST_F(LookupFixture, TypingInTheFindDialogsGridGoesToItsSearchText)
{
    QString chosen;
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        dlg.show();
        dlg.dgSearch->setFocus();
        // Characters typed in the grid search; Backspace takes the last one back.
        QTest::keyClicks(dlg.dgSearch, QStringLiteral("30"));
        EXPECT_EQ(dlg.edSok->text(), QStringLiteral("30"));
        // Each typed character seeks in the dialog's order, so the search text 30 lands the table
        // on 300.
        EXPECT_EQ(VxLookUp::FieldText(table, QStringLiteral("KODE")), QStringLiteral("300"));
        QTest::keyClick(dlg.dgSearch, Qt::Key_Backspace);
        EXPECT_EQ(dlg.edSok->text(), QStringLiteral("3"));
        // Delete in the grid empties the whole search text.
        QTest::keyClick(dlg.dgSearch, Qt::Key_Delete);
        EXPECT_EQ(dlg.edSok->text(), QString());
        QTest::keyClicks(dlg.dgSearch, QStringLiteral("2"));
        // Enter in the grid takes the row.
        QTest::keyClick(dlg.dgSearch, Qt::Key_Return);
        // The result comes from the dialog itself: Return in the grid closed it with Accepted on
        // code 20.
        return dlg.result();
    };
    edit->OpenDialog();
    EXPECT_EQ(edit->DialogResult, int(QDialog::Accepted));
    EXPECT_EQ(edit->text(), QStringLiteral("20"));
}

namespace {

// One way for a typed code: taken on Return or on leaving (as its key, of
// the control's kind), refused with a message while it names nothing, and
// never cut short to fit a narrower field.
TEST_F(LookupFixture, ATypedCodeIsTakenWhenLeftOrRefusedAndNeverCutShort)
{
    // The field starts as 20 in every row, so a refused code shows up as 20 staying. 300 in a
    // field two characters wide is refused with a message and is not cut to 30.
    const struct {
        const char* typed;
        Qt::Key leave;
        int width;            // of the bound field
        const char* stored;   // the field afterwards
        const char* message;  // "" none
    } cases[] = {
        {"11", Qt::Key_Tab, 6, "11", ""},
        {"11", Qt::Key_Return, 6, "11", ""},
        {"", Qt::Key_Tab, 6, "", ""},   // emptied
        {"99", Qt::Key_Tab, 6, "20", "Finner ikke 99.\rSkriv en kode som finnes, eller velg en fra listen (Alt+Pil ned)."},
        {"300", Qt::Key_Tab, 2, "20", "Koden 300 har 3 tegn, men feltet har bare plass til 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " width " + std::to_string(c.width));
        zv::sys::TestDialogs dialogs;
        zv::db::MemDataSet rec;
        rec.addField(QStringLiteral("BRANSJE"), zv::db::FieldType::String, c.width);
        rec.open();
        rec.append();
        rec.field(QStringLiteral("BRANSJE")).setValue(QStringLiteral("20"));
        rec.post();
        zv::db::DataSource source(&rec);
        TVxDbLookUp db(&parent);
        db.FindTable = &table;
        db.FindResultKey = QStringLiteral("KODE");
        db.FindEvalString = QStringLiteral("TEKST");
        db.FindPrefix = QStringLiteral("B");
        db.FindPrefixField = QStringLiteral("T");
        db.Bind(&source, QStringLiteral("BRANSJE"));
        QLineEdit next(&parent);
        // The window is shown and activated so that focus really moves and the control sees it
        // leave.
        parent.show();
        parent.activateWindow();
        db.setFocus();
        db.selectAll();
        if (*c.typed)
            QTest::keyClicks(&db, QString::fromLatin1(c.typed));
        else
            QTest::keyClick(&db, Qt::Key_Delete);
        EXPECT_TRUE(rec.editing()) << "typing edits the record";
        // Tab is imitated by giving the next edit the focus with TabFocusReason. Return is sent as
        // a key to the control.
        if (c.leave == Qt::Key_Tab)
            next.setFocus(Qt::TabFocusReason);
        else
            QTest::keyClick(&db, c.leave);
        // The binder's part of a save: what the control holds, taken or refused.
        const bool taken = db.Binder()->commit();
        EXPECT_EQ(taken, !*c.message);
        EXPECT_EQ(rec.field(QStringLiteral("BRANSJE")).asString().trimmed(), QString::fromLatin1(c.stored));
        if (*c.message) {
            ASSERT_FALSE(dialogs.texts().isEmpty());
            EXPECT_EQ(dialogs.texts().first(), QString::fromUtf8(c.message));
            EXPECT_TRUE(db.TypedPending());
        } else {
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(db.text(), QString::fromLatin1(c.stored));
        }
        // Cancel drops the record's edit, and hiding the window lets the next row start from a
        // fresh record and fresh focus.
        rec.cancel();
        parent.hide();
    }
}

TEST_F(LookupFixture, FindDialogTitlesItsColumnsOrdersAndWindow)
{
    QStringList titles, orders;
    QString window;
    // Column titles come from the fields: T as Type, KODE as Kode and TEKST as Tekst.
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        for (int c = 0; c < dlg.model->columnCount(); ++c) titles << dlg.model->headerData(c, Qt::Horizontal).toString();
        for (int i = 0; i < dlg.cbOrder->count(); ++i) orders << dlg.cbOrder->itemText(i);
        window = dlg.windowTitle();
        return int(QDialog::Rejected);
    };
    edit->OpenDialog();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Type"), QStringLiteral("Kode"), QStringLiteral("Tekst")}));
    // The kind's own order, T+KODE, is offered by its code.
    EXPECT_EQ(orders, QStringList{QStringLiteral("Kode")});
    // The trades: the code kind says what is sought.
    EXPECT_EQ(window, QStringLiteral("Søk – Bransjer"));

    // Without a kind the table says it, and every order is offered by its title.
    edit->FindPrefix.clear();
    edit->FindPrefixField.clear();
    orders.clear();
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        window = dlg.windowTitle();
        for (int i = 0; i < dlg.cbOrder->count(); ++i) orders << dlg.cbOrder->itemText(i);
        // A click on a title still orders by its column.
        dlg.TitleClick(2);
        EXPECT_EQ(dlg.cbOrder->currentText(), QStringLiteral("Tekst"));
        // The title click also switches the table itself to the TEKST tag.
        EXPECT_EQ(table.indexName(), QStringLiteral("TEKST"));
        return int(QDialog::Rejected);
    };
    edit->OpenDialog();
    EXPECT_EQ(window, QStringLiteral("Søk – Koder"));
    EXPECT_EQ(orders, (QStringList{QStringLiteral("Kode"), QStringLiteral("Tekst")}));
}

TEST(LookDlgOrders, AnOrderIsTitledByTheFieldsItsKeyNames)
{
    // Fields get display labels, and T is left without one.
    zv::db::MemDataSet t;
    for (const char* f : {"PAAR", "JRNLNR", "NAVN", "NAVN2", "T"}) t.addField(QString::fromLatin1(f), zv::db::FieldType::String, 6);
    t.field(QStringLiteral("PAAR")).setDisplayLabel(QStringLiteral("År"));
    t.field(QStringLiteral("JRNLNR")).setDisplayLabel(QStringLiteral("Journalnr."));
    t.field(QStringLiteral("NAVN")).setDisplayLabel(QStringLiteral("Navn"));
    t.field(QStringLiteral("NAVN2")).setDisplayLabel(QStringLiteral("Navn 2"));
    const struct {
        const char* shown;
        const char* title;
    } cases[] = {
        {"JRNLNR", "Journalnr."},
        {"IIF(PAAR>\"70\",\"19\"+PAAR,\"20\"+PAAR)+JRNLNR", "År + Journalnr."},
        {"UP(NAVN2)+NAVN", "Navn 2 + Navn"},
        {"NAVN+NAVN2", "Navn + Navn 2"},
        {"DTOS(DATO)", "DTOS(DATO)"},
    };
    // The title lists the display labels of the fields the key names, in the key's order, joined
    // by " + ". Wrappers such as IIF and UP are looked through, and PAAR is named once although
    // the IIF uses it three times. A key that names no field of the table, DTOS(DATO), is shown as
    // written.
    for (const auto& c : cases)
        EXPECT_EQ(TfrmLookDlg::OrderTitle(t, QString::fromLatin1(c.shown)), QString::fromUtf8(c.title)) << c.shown;
}

} // namespace
