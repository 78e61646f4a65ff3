// The crash reporter. An exception that no handler of the program caught
// reaches the event loop (Application::notify); there it is written, with the
// run's trace list, to a report file (mode 0600) in the user's private
// temporary folder (Folders::privateTempFolder), the user is told
// where the report lies, and, when an address for error reports is set, is
// offered to mail it there. The program then goes on with the next event.
//
// Catching is off until the program block switches it on (setEnabled), so an
// exception in a test's event handler still fails that test. The halt of a
// HaltTrap is never caught: it passes on to the test that waits for it.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv::sys {

// One report as it is mailed.
struct CrashMail {
    QString server;      // the SMTP server ("host" or "host:port")
    QString to;          // the address that receives error reports
    QString subject;
    QString body;        // the report's text
    QString reportPath;  // the report file
};

class CrashReport {
public:
    // Catching at the event loop on or off (off until the program starts).
    static void setEnabled(bool on);
    static bool enabled();

    // The address that receives error reports and the SMTP server that
    // carries them (from the user's settings).
    static void setAddress(const QString& address);
    static QString address();
    static void setSmtpServer(const QString& server);
    static QString smtpServer();

    // The trace lines of the run, written into every report.
    static void setTraceSource(std::function<QStringList()> source);
    // The program's user (code and name; empty before the login) and the
    // program's version as the about box shows it, written into every
    // report. Without them: no user, and the application's version.
    static void setUserSource(std::function<QString()> source);
    static void setVersionSource(std::function<QString()> source);
    // Mails a report; false with a Norwegian reason when it could not be sent.
    using Sender = std::function<bool(const CrashMail& mail, QString& error)>;
    static void setSender(Sender sender);

    // The text of a report: what went wrong, where, when, on which
    // workstation, and the trace list.
    static QString text(const QString& what, const QString& where);
    // Writes a report file; its path, or empty when it could not be written.
    static QString write(const QString& what, const QString& where);
    // The whole handling of an uncaught exception: the report file, the
    // message to the user and the offer to mail it. A second exception while
    // the first is being handled is only written.
    static void handle(const QString& what, const QString& where);
};

// The program's application object: the event loop's last handler of
// exceptions (see CrashReport).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // A failure the program tells the user about and then goes on (a
    // broken connection to the database server): true when `handler` has
    // shown it; no crash report is made.
    using KnownFailure = std::function<bool(const std::exception&)>;
    static void setKnownFailure(KnownFailure handler);
};

} // namespace zv::sys
