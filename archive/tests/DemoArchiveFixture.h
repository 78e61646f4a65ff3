// A private copy of the demo data folder with its letter templates, the
// lookup module open on it, the demo user logged in with every right, the
// archive's windows registered, and the word processor recording what it
// is asked to show and print (nothing opens on the desktop).
#pragma once

#include "archive/ArchiveWindows.h"
#include "core/tests/DataModuleFixture.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"
#include "db/TableDataSet.h"
#include "office/testing/RecordingWordProcessor.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace archivetest {

class DemoArchiveTest : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        demo = std::make_unique<zv::test::DemoFolder>(dataDir);
        ASSERT_TRUE(demo->ok());
        setVariable("ZORVO_TEMP_DIR", makeFolder(QStringLiteral("temp")).toUtf8());
        DocPath = demo->filePath(QStringLiteral("Dokumenter"));
        user.UserCode = QStringLiteral("ADM");
        user.UserName = QStringLiteral("Demobruker");
        user.Rights.fill(0xFF);
        SecClass = &user;
        lookup = std::make_unique<TdmLookup>();
        lookup->DoCreate();
        dmLookup = lookup.get();
        InstallArchiveWindows();
        dialogs = std::make_unique<zv::sys::TestDialogs>();
    }

    void TearDown() override
    {
        dialogs.reset();
        dmLookup = nullptr;
        lookup.reset();
        SecClass = nullptr;
        DocPath.clear();
        DataModuleTest::TearDown();
    }

    QString document(const QString& name) const { return QDir(DocPath).filePath(name); }

    // What a user does in the modal dialog of class T that `opens` brings up;
    // `act` closes it (a button, a key). The test fails when none comes up.
    template <class T>
    static void InModal(const std::function<void()>& opens, const std::function<void(T&)>& act)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                T* dialog = qobject_cast<T*>(w);
                if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
                    poll.stop();
                    seen = true;
                    act(*dialog);
                    return;
                }
            }
        });
        poll.start();
        opens();
        poll.stop();
        EXPECT_TRUE(seen) << "no " << T::staticMetaObject.className() << " came up";
    }

    std::unique_ptr<zv::test::DemoFolder> demo;
    TSecClass user;
    std::unique_ptr<TdmLookup> lookup;
    std::unique_ptr<zv::sys::TestDialogs> dialogs;
    zv::office::RecordingWordProcessor word;
};

} // namespace archivetest
