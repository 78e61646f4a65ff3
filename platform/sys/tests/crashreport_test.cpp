// An exception no handler caught, as it reaches the program's event loop.
#include "sys/CrashReport.h"

#include "sys/FixedClock.h"
#include "sys/Folders.h"
#include "sys/Halt.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zv::sys;

namespace {

// A window whose key handler fails the way a fault in the program would.
class FailingWindow : public QWidget {
public:
    // The object name "frmFeil" is what the report's place line names.
    FailingWindow() { setObjectName(QStringLiteral("frmFeil")); setWindowTitle(QStringLiteral("Feilvindu")); }
    int keys = 0;

protected:
    // Every key press is counted before the checks, so the count also shows keys whose handling
    // threw.
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        if (event->key() == Qt::Key_X)
            throw std::runtime_error("'x' er ikke et gyldig tall");
        if (event->key() == Qt::Key_H)
            halt(3);
    }
};

// Fixture that points ZORVO_TEMP_DIR into the private folder and switches crash reporting on. It
// also gives reporting an address, a server, two fixed trace lines and a sender that records mails
// instead of sending them.
class Crash : public test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        // The report folder is expected to lie below this folder, as checked in the first test.
        setVariable("ZORVO_TEMP_DIR", makeFolder(QStringLiteral("tmp")).toUtf8());
        CrashReport::setEnabled(true);
        CrashReport::setAddress(QStringLiteral("feil@kontor.no"));
        CrashReport::setSmtpServer(QStringLiteral("smtp.kontor.no"));
        CrashReport::setTraceSource([] {
            return QStringList{QStringLiteral("01.02.2024 10:00:00 Åpner oppslagstabeller"),
                               QStringLiteral("01.02.2024 10:00:01 Vellykket åpning av oppslagstabeller")};
        });
        // Returning true tells the reporter the mail went out; the second argument is left
        // untouched.
        CrashReport::setSender([this](const CrashMail& mail, QString&) {
            mails.push_back(mail);
            return true;
        });
    }
    // The reporter's settings are static, so each one is reset to off or empty before the
    // environment variables are restored. Otherwise they would leak into later tests.
    void TearDown() override
    {
        CrashReport::setEnabled(false);
        CrashReport::setAddress({});
        CrashReport::setSmtpServer({});
        CrashReport::setTraceSource({});
        CrashReport::setSender({});
        PrivateEnvironment::TearDown();
    }

    // Reports go to the user's own temporary folder.
    QStringList reports() const
    {
        // Report files are found by the name pattern "Feilrapport-*.txt".
        return QDir(Folders::privateTempFolder()).entryList({QStringLiteral("Feilrapport-*.txt")}, QDir::Files);
    }
    QString report(const QString& name) const
    {
        QFile f(QDir(Folders::privateTempFolder()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The fixed time 2024-02-01 10:05:09 gives the report line "Tid: 01.02.2024 10:05:09". The
    // clock is declared before its scope, so the scope ends first on destruction.
    FixedClock clock{QDate(2024, 2, 1), QTime(10, 5, 9)};
    ScopedService<Clock> clockScope{clock};
    std::vector<CrashMail> mails;
};

// The test answers Yes to the question about sending the report.
TEST_F(Crash, AnExceptionInAnEventHandlerIsWrittenWithTheTraceListAndMailedOnYes)
{
    TestDialogs dialogs;
    dialogs.answer(DialogButton::Yes);
    FailingWindow window;
    window.show();
    // The exception thrown inside the key handler must not escape keyClick. Because of that, the
    // next key still reaches the window and the count ends at 2.
    QTest::keyClick(&window, Qt::Key_X);
    // The program goes on: the next event reaches the window.
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(window.keys, 2);

    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(Folders::privateTempFolder().startsWith(path(QStringLiteral("tmp/"))));
    // The report file must be readable and writable by its owner only.
    EXPECT_EQ(QFile::permissions(QDir(Folders::privateTempFolder()).filePath(reports().front())),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser)
        << "readable by the user alone";
    const QString text = report(reports().front());
    EXPECT_TRUE(text.contains(QStringLiteral("Feil: 'x' er ikke et gyldig tall\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tid: 01.02.2024 10:05:09\n")));
    // The place line names the event type, the receiver's class and its object name.
    EXPECT_TRUE(text.contains(QStringLiteral("Sted: hendelse KeyPress til QWidget \"frmFeil\"\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Sporingsliste:\n01.02.2024 10:00:00 Åpner oppslagstabeller\n"
                                             "01.02.2024 10:00:01 Vellykket åpning av oppslagstabeller\n")))
        << text.toStdString();

    // Two boxes are expected: the error itself, which uses a carriage return as line break and
    // names the report file, then the question about mailing.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Det har oppstått en feil i programmet:\r'x' er ikke")));
    EXPECT_TRUE(dialogs.texts()[0].contains(reports().front()));
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Vil du sende feilrapporten til feil@kontor.no?"));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, QStringLiteral("feil@kontor.no"));
    EXPECT_EQ(mails[0].server, QStringLiteral("smtp.kontor.no"));
    // The mailed body is exactly the text of the report file.
    EXPECT_EQ(mails[0].body, text);
}

TEST_F(Crash, NoMailOnNoOrWithoutAddressOrServer)
{
    struct Case {
        const char* name;
        const char* address;
        const char* server;
        bool asked;
        DialogButton answer;
        const char* lastText;
    } cases[] = {
        {"No", "feil@kontor.no", "smtp.kontor.no", true, DialogButton::No, "Vil du sende feilrapporten til feil@kontor.no?"},
        {"NoAddress", "", "smtp.kontor.no", false, DialogButton::None, nullptr},
        {"NoServer", "feil@kontor.no", "", true, DialogButton::Yes,
         "Kunne ikke sende feilrapporten til feil@kontor.no:\rDet er ikke satt noen SMTP-server i innstillingene."},
    };
    // Each case gets a fresh TestDialogs. The fixture's recording sender stays installed, so no
    // case may produce a mail.
    for (const Case& c : cases) {
        TestDialogs dialogs;
        // An answer is scripted only where a question is expected, since TestDialogs fails the
        // test on an unused answer and on an unexpected question.
        if (c.asked)
            dialogs.answer(c.answer);
        // These case values overwrite the fixture's address and server.
        CrashReport::setAddress(QString::fromUtf8(c.address));
        CrashReport::setSmtpServer(QString::fromUtf8(c.server));
        FailingWindow window;
        QTest::keyClick(&window, Qt::Key_X);
        EXPECT_TRUE(mails.empty()) << c.name;
        ASSERT_FALSE(dialogs.texts().isEmpty()) << c.name;
        // Without an address, only the error box appears. Without a server, the Yes answer leads
        // to a box saying the report could not be sent.
        if (c.lastText)
            EXPECT_TRUE(dialogs.texts().back().startsWith(QString::fromUtf8(c.lastText))) << c.name;
        else
            EXPECT_EQ(dialogs.texts().size(), 1) << c.name;
    }
}

TEST_F(Crash, OffUntilSwitchedOnAndNeverCatchesAHalt)
{
    FailingWindow window;
    // With reporting off, the exception goes out through keyClick to the test.
    CrashReport::setEnabled(false);
    EXPECT_THROW(QTest::keyClick(&window, Qt::Key_X), std::runtime_error);
    CrashReport::setEnabled(true);
    // While a HaltTrap lives, halt throws Halted. Even with reporting on, that exception passes
    // through untouched and writes no report.
    HaltTrap trap;
    EXPECT_THROW(QTest::keyClick(&window, Qt::Key_H), Halted);
    EXPECT_TRUE(reports().isEmpty());
}

} // namespace
