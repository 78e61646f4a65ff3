// For tests: the program as a user of the office meets it, on a private copy
// of the demo data folder (the dictionary's widths, right-aligned ids with
// their leading blanks, every tag), every area's windows installed, the
// laboratory lookups made, and the main window logged in as the demo user.
// Windows are reached as the user reaches them: an outlook item, a tab, an
// action; records are read back from the table files.
#pragma once

#include "core/uSecClass.h"

#include "MainWindowUser.h"

#include "shell/zvmain.h"

#include "archive/ArchiveWindows.h"
#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "core/zvUp.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/uFrmBrowse.h"
#include "framework/uGridManager.h"
#include "laboratory/Laboratory.h"
#include "laboratory/zvDmLabOppslag.h"
#include "registers/Registers.h"

#include "db/TableDataSet.h"
#include "sys/Registry.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"
#include "core/zvTableConst.h"
#include "textfold/testing/BindUp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>

namespace zv::test {

class DemoMainWindow : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        makeFolder(QStringLiteral("program/help"));
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        demo = std::make_unique<DemoFolder>(makeFolder(QStringLiteral("data")));
        ASSERT_TRUE(demo->ok());
        DataPath = demo->path();
        ConnectionString = TdmSysDatasettings::BuildConnectionString(DataPath);
        WriteStation(QStringLiteral("K"));
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), makeFolder(QStringLiteral("local")));
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("adm@kommune.no"));
        InstallRecordWindows();
        InstallRegisterWindows();
        InstallArchiveWindows();
        InstallLaboratoryWindows();
        dialogs = std::make_unique<zv::sys::TestDialogs>();
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
    }

    void TearDown() override
    {
        main.reset();
        labLookups.reset();
        dialogs.reset();
        UseLimits = false;
        ConnectionString.clear();
        LocalPath.clear();
        DataPath.clear();
        PrivateEnvironment::TearDown();
    }

    // The main window after the demo user's login, with every right.
    TfrmMain1& logIn()
    {
        main = std::make_unique<TfrmMain1>();
        main->Sec()->UserCode = DemoFolder::userCode();
        main->Sec()->UserName = QStringLiteral("Demobruker");
        main->Sec()->Rights.fill(0xFF);
        main->ApplyRights();
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        dialogs->clear();
        return *main;
    }

    // The list an outlook item opens in the main window's list panel.
    template <class List>
    List* openList(const char* action)
    {
        ClickOutlookItem(*main, action);
        auto* list = qobject_cast<List*>(GridManager->ActiveForm());
        EXPECT_NE(list, nullptr) << action;
        return list;
    }

    // The row of the list whose field holds the value as stored, with its
    // sub-lists on it (as they are once the user pauses there).
    static void goToRow(TfrmBrowse& list, const char* field, const QString& value)
    {
        zv::db::TableDataSet& t = *list.ListTable();
        ASSERT_TRUE(t.locate({QString::fromLatin1(field)}, {value})) << field << "=" << value.toStdString();
        list.FollowCurrentRow();
    }

    // An action of a window, triggered as its menu item or shortcut does.
    static void trigger(QWidget* window, const char* action)
    {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }

    // The record window a list opened (by a double click, Return or
    // "&Opprett"), with the keyboard.
    template <class Form>
    static Form* recordWindow(TfrmBrowse& list)
    {
        auto* form = qobject_cast<Form*>(list.EditForm.data());
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(Activate(form));
        }
        return form;
    }

    // Types into the named edit of a window over what it holds, key by key,
    // and leaves it with Tab (or Return).
    static void type(QWidget* window, const char* name, const QString& text, bool byReturn = false)
    {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        ASSERT_TRUE(edit->isEnabled()) << name;
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        else QTest::keyClicks(edit, text);
        QTest::keyClick(QApplication::focusWidget(), byReturn ? Qt::Key_Return : Qt::Key_Tab);
    }

    static void clickTab(QTabWidget* pages, const QString& caption) { ClickTab(pages, caption); }

    // One record of a table file as it is stored now, found by a field's value.
    struct StoredRecord {
        std::unique_ptr<zv::db::TableDataSet> table;
        bool found = false;
        QString text(const char* field) const
        {
            const zv::db::Field& f = table->field(QString::fromLatin1(field));
            if (f.type() == zv::db::FieldType::Date) return f.asDate().toString(Qt::ISODate);
            return f.asString();
        }
    };
    StoredRecord stored(const char* table, const char* field, const QString& value) const
    {
        StoredRecord r;
        r.table = std::make_unique<zv::db::TableDataSet>();
        r.table->setDatabaseName(demo->path());
        r.table->setTableName(QString::fromLatin1(table) + QStringLiteral(".DBF"));
        r.table->open();
        r.found = r.table->locate({QString::fromLatin1(field)}, {value});
        return r;
    }

    std::unique_ptr<DemoFolder> demo;
    std::unique_ptr<zv::sys::TestDialogs> dialogs;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<TfrmMain1> main;
};

// The same program with Kari Bakken Holm (KBH, a case officer of the demo)
// logged in, for tests that read the folder and the local work folder by
// name.
class DemoMainWindowTest : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        makeFolder(QStringLiteral("program/help"));
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        WriteStation(QStringLiteral("K"));
        dataDir = makeFolder(QStringLiteral("data"));
        demo.emplace(dataDir);
        ASSERT_TRUE(demo->ok());
        DataPath = dataDir;
        localDir = makeFolder(QStringLiteral("local"));
        LocalPath = localDir;
        TdmStandard::CheckedTables().clear();
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("kari@ringerike.example"));
        InstallRecordWindows();
        InstallRegisterWindows();
        InstallLaboratoryWindows();
        InstallArchiveWindows();
        dialogs = std::make_unique<zv::sys::TestDialogs>();
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
    }

    void TearDown() override
    {
        main.reset();
        labLookups.reset();
        dialogs.reset();
        ConnectionString.clear();
        LocalPath.clear();
        DataPath.clear();
        TdmStandard::CheckedTables().clear();
        PrivateEnvironment::TearDown();
    }

    TfrmMain1& logIn()
    {
        main = LoggedInMainWindow();
        main->Sec()->UserCode = QStringLiteral("KBH");
        main->Sec()->UserName = QStringLiteral("Kari Bakken Holm");
        dialogs->clear();
        return *main;
    }

    void click(const char* action) { ClickOutlookItem(*main, action); }

    QString dataDir;
    QString localDir;
    std::optional<DemoFolder> demo;
    std::unique_ptr<zv::sys::TestDialogs> dialogs;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<TfrmMain1> main;
};

} // namespace zv::test
