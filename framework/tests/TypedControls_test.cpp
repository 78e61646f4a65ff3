// What a user types into the shared controls is what the record keeps. The
// controls stand on a window bound to an inspection of a copy of the demo
// folder (ids right-aligned with their leading blanks, as the office's tables
// hold them); each value is typed key by key, the field is left with Tab or
// with Return, and the record is read back from the table file after "post".
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/VxLookDlg.h"

#include "core/zvUp.h"
#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"
#include "textfold/testing/BindUp.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using zv::db::TableDataSet;
using zv::sys::TestDialogs;

namespace {

enum class Leave { Tab, Return };

const char* Name(Leave how) { return how == Leave::Tab ? "Tab" : "Return"; }

class TypedControls : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        demo = std::make_unique<zv::test::DemoFolder>(makeFolder(QStringLiteral("data")));
        ASSERT_TRUE(demo->ok());
        open(inspections, "NMKMHT.DBF", "NMKMHT");
        open(addressees, "NMKADR.DBF", "VIRID");
        open(codes, "NMK50.DBF", "NMK50");
        ASSERT_TRUE(inspections.locate({QStringLiteral("VIRID")}, {QStringLiteral(" 100105")}));
        recno = inspections.recNo();
        source.setDataSet(&inspections);
        BuildWindow();
    }

    void TearDown() override
    {
        window.reset();
        PrivateEnvironment::TearDown();
    }

    void open(TableDataSet& t, const char* file, const char* tag)
    {
        t.setDatabaseName(demo->path());
        t.setTableName(QString::fromLatin1(file));
        t.setIndexName(QString::fromLatin1(tag));
        t.open();
        t.setLockOnEdit(false);
    }

    // "Bedrift" as the inspection window has it (the internal id, with the
    // addressee code typed in its inplace edit), "Saksbehandler" (a code of
    // kind I), the inspection date and a field that takes a masked number.
    void BuildWindow()
    {
        window = std::make_unique<QWidget>();
        auto* form = new QFormLayout(window.get());
        adressat = new TVxDbLookUp;
        adressat->setObjectName(QStringLiteral("edAdressat"));
        adressat->FindTable = &addressees;
        adressat->FindResultKey = QStringLiteral("VIRID");
        adressat->FindEvalString = QStringLiteral("NAVN");
        adressat->FindStartIndex = QStringLiteral("NMKADR2");
        adressat->InplaceField = QStringLiteral("REKV");
        form->addRow(QStringLiteral("Bedrift:"), adressat);
        adressat->Bind(&source, QStringLiteral("VIRID"));
        adressat->SetInplaceShow(true);
        saksbeh = new TVxDbLookUp;
        saksbeh->setObjectName(QStringLiteral("edSaksbeh"));
        saksbeh->FindTable = &codes;
        saksbeh->FindResultKey = QStringLiteral("KODE");
        saksbeh->FindEvalString = QStringLiteral("TEKST");
        saksbeh->FindPrefix = QStringLiteral("I");
        saksbeh->FindPrefixField = QStringLiteral("T");
        form->addRow(QStringLiteral("Saksbehandler:"), saksbeh);
        saksbeh->Bind(&source, QStringLiteral("SAKSBEH"));
        dato = new TDBVlxKalDLG;
        dato->setObjectName(QStringLiteral("dbkalTilsynsDato"));
        dato->Bind(&source, QStringLiteral("TSNDATO"));
        form->addRow(QStringLiteral("Tilsynsdato:"), dato);
        // A project code holds four characters: enough for a masked number.
        inspections.field(QStringLiteral("PROSJEKT")).setEditMask(QStringLiteral("0.00;1; "));
        prosjekt = new QLineEdit;
        prosjekt->setObjectName(QStringLiteral("edProsjekt"));
        new zv::db::LineEditBinder(prosjekt, &source, QStringLiteral("PROSJEKT"));
        form->addRow(QStringLiteral("Prosjekt:"), prosjekt);
        last = new QLineEdit;
        last->setObjectName(QStringLiteral("edOmrade"));
        new zv::db::LineEditBinder(last, &source, QStringLiteral("OMRADE"));
        form->addRow(QStringLiteral("Område:"), last);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Types into the control as a user does: into the field, over what it
    // holds, key by key, then away from it.
    static void type(QLineEdit* edit, const QString& text, Leave how)
    {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        else QTest::keyClicks(edit, text);
        leave(QApplication::focusWidget(), how);
    }

    static void leave(QWidget* w, Leave how) { QTest::keyClick(w, how == Leave::Tab ? Qt::Key_Tab : Qt::Key_Return); }

    // The inspection as the table file holds it after the window's post.
    QString stored(const char* field)
    {
        if (inspections.editing()) inspections.post();
        TableDataSet file;
        file.setDatabaseName(demo->path());
        file.setTableName(QStringLiteral("NMKMHT.DBF"));
        file.open();
        file.gotoRecNo(recno);
        const zv::db::Field& f = file.field(QString::fromLatin1(field));
        return f.type() == zv::db::FieldType::Date ? f.asDate().toString(Qt::ISODate) : f.asString();
    }

    std::unique_ptr<zv::test::DemoFolder> demo;
    TableDataSet inspections, addressees, codes;
    uint32_t recno = 0;
    zv::db::DataSource source;
    std::unique_ptr<QWidget> window;
    TVxDbLookUp* adressat = nullptr;
    TVxDbLookUp* saksbeh = nullptr;
    TDBVlxKalDLG* dato = nullptr;
    QLineEdit* prosjekt = nullptr;
    QLineEdit* last = nullptr;
};

struct TypedCase {
    const char* what;
    const char* control;
    std::vector<const char*> typed;   // typed one after the other, each left the same way
    const char* field;
    const char* stored;               // as the table file holds it
    std::vector<const char*> messages;
};

const TypedCase kCases[] = {
    {"an internal id, right-aligned as stored", "edAdressat", {"100112"}, "VIRID", " 100112", {}},
    {"an addressee code in the inplace edit", "Inplace", {"SE0501"}, "VIRID", " 200001", {}},
    {"an addressee code in small letters", "Inplace", {"se0502"}, "VIRID", " 200002", {}},
    {"a case officer's code", "edSaksbeh", {"kbh"}, "SAKSBEH", "KBH", {}},
    {"a date", "dbkalTilsynsDato", {"05.03.2026"}, "TSNDATO", "2026-03-05", {}},
    {"a short date", "dbkalTilsynsDato", {"7.4.26"}, "TSNDATO", "2026-04-07", {}},
    {"a bad date, then a good one", "dbkalTilsynsDato", {"31.02.2026", "05.03.2026"}, "TSNDATO", "2026-03-05",
     {"Ugyldig dato: 31.02.2026"}},
    {"an emptied date", "dbkalTilsynsDato", {""}, "TSNDATO", "", {}},
    {"a decimal comma", "edProsjekt", {"2,5"}, "PROSJEKT", "2.5", {}},
    {"a decimal point", "edProsjekt", {"2.5"}, "PROSJEKT", "2.5", {}},
    {"an emptied number", "edProsjekt", {""}, "PROSJEKT", "", {}},
    // Last: the refused code keeps the focus until the next round types over it.
    {"an id nobody has is refused and the record keeps its own", "edAdressat", {"999999"}, "VIRID", " 200002",
     {"Finner ikke 999999.\rSkriv en kode som finnes, eller velg en fra listen (Alt+Pil ned)."}},
};

TEST_F(TypedControls, TheRecordKeepsWhatWasTypedWhicheverWayTheFieldIsLeft)
{
    for (const Leave how : {Leave::Tab, Leave::Return}) {
        for (const TypedCase& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + ", left with " + Name(how));
            TestDialogs dialogs;
            auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(c.control));
            ASSERT_NE(edit, nullptr);
            for (const char* text : c.typed) type(edit, QString::fromUtf8(text), how);
            EXPECT_TRUE(inspections.editing()) << "the typing began an edit, so \"Lagre\" is offered";
            EXPECT_EQ(stored(c.field), QString::fromUtf8(c.stored));
            QStringList messages;
            for (const char* m : c.messages) messages << QString::fromUtf8(m);
            EXPECT_EQ(dialogs.texts(), messages);
        }
    }
}

TEST_F(TypedControls, ACodePickedInTheFindDialogIsStoredAsTheTableHoldsIt)
{
    TestDialogs dialogs;
    adressat->RunDialog = [this](TfrmLookDlg&) {
        return addressees.locate({QStringLiteral("REKV")}, {QStringLiteral("SE0503")}) ? int(QDialog::Accepted)
                                                                                      : int(QDialog::Rejected);
    };
    adressat->setFocus();
    adressat->OpenDialog();
    EXPECT_EQ(adressat->ResultKey, QStringLiteral(" 200003"));
    EXPECT_EQ(adressat->text(), QStringLiteral("200003")) << "shown as every stored id is shown";
    EXPECT_EQ(adressat->LabelText(), QStringLiteral("Pizzabakeren Hønefoss"));
    EXPECT_EQ(stored("VIRID"), QStringLiteral(" 200003"));
}

} // namespace

