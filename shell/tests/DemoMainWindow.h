// For tests: the program as a user of the office meets it, on a private copy
// of the demo data folder (the dictionary's widths, right-aligned ids with
// their leading blanks, every tag), every area's windows installed and the
// laboratory lookups made. DemoProgram.h logs in the demo user; this one a
// case officer.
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
#include "testsupport/ServedStation.h"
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

// The program with Kari Bakken Holm (KBH, a case officer of the demo)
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
        station = ServedStation::serveIfAsked(dataDir);
        if (station) {
            ASSERT_TRUE(station->ok());
        }
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
    }

    void TearDown() override
    {
        main.reset();
        labLookups.reset();
        station.reset();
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
    // In the server run: the server over the data folder, the station its client.
    std::unique_ptr<ServedStation> station;
    std::unique_ptr<zv::sys::TestDialogs> dialogs;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<TfrmMain1> main;
};

} // namespace zv::test
