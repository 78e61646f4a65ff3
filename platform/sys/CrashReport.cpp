/*
 * Handles uncaught exceptions. One function-static State holds the settings and sources that
 * CrashReport's setters store. text builds a report from the machine, the clock, the user, the
 * version and the trace sources. write saves that text to the private temp folder, and handle
 * writes the file, shows the user a message through Dialogs and may mail the report through the
 * Sender. Application::notify catches the exceptions thrown while an event is delivered. It passes
 * Halted on, lets a known-failure handler claim an exception first, and rethrows when reporting is
 * off.
 */
#include "CrashReport.h"

#include "ApplicationTitle.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Folders.h"
#include "Halt.h"
#include "Machine.h"

#include <QDir>
#include <QMetaEnum>
#include <QFile>
#include <QSaveFile>
#include <QWidget>

#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace zv::sys {

namespace {

struct State {
    bool enabled = false;
    // Set while handle's dialogs are open. An exception raised meanwhile only writes its file and
    // shows no new dialogs.
    bool handling = false;
    QString address;
    QString server;
    std::function<QStringList()> trace;
    std::function<QString()> user;
    std::function<QString()> version;
    CrashReport::Sender sender;
};

State& state()
{
    static State s;
    return s;
}

// The receiver as a reader of the report finds it in the program: its class
// and, when it has one, its name and the window it belongs to.
QString describe(QObject* receiver, QEvent* event)
{
    // valueToKey returns null for a value that has no enum key. The text then falls back to the
    // number, or to -1 when there is no event.
    const char* type = event ? QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()) : nullptr;
    QString where = QStringLiteral("hendelse ")
                    + (type ? QString::fromLatin1(type) : QString::number(event ? int(event->type()) : -1));
    if (!receiver)
        return where;
    where += QStringLiteral(" til ") + QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty())
        where += QStringLiteral(" \"") + receiver->objectName() + QLatin1Char('"');
    if (receiver->isWidgetType()) {
        // For a top-level widget window() is the widget itself, so the window part is added only
        // for child widgets.
        const QWidget* window = static_cast<QWidget*>(receiver)->window();
        if (window && window != receiver)
            where += QStringLiteral(" i vinduet ") + QString::fromLatin1(window->metaObject()->className())
                     + QStringLiteral(" \"") + window->windowTitle() + QLatin1Char('"');
    }
    return where;
}

} // namespace

void CrashReport::setEnabled(bool on) { state().enabled = on; }
bool CrashReport::enabled() { return state().enabled; }
// The address is trimmed, so a blank address counts as empty, and handle then offers no mail.
void CrashReport::setAddress(const QString& address) { state().address = address.trimmed(); }
QString CrashReport::address() { return state().address; }
void CrashReport::setSmtpServer(const QString& server) { state().server = server.trimmed(); }
QString CrashReport::smtpServer() { return state().server; }
void CrashReport::setTraceSource(std::function<QStringList()> source) { state().trace = std::move(source); }
void CrashReport::setSender(Sender sender) { state().sender = std::move(sender); }
void CrashReport::setUserSource(std::function<QString()> source) { state().user = std::move(source); }
void CrashReport::setVersionSource(std::function<QString()> source) { state().version = std::move(source); }

QString CrashReport::text(const QString& what, const QString& where)
{
    const Machine& machine = Machine::current();
    const State& s = state();
    // The user is trimmed, so a blank user source shows "(ingen pålogget)".
    const QString user = s.user ? s.user().trimmed() : QString();
    QStringList lines;
    lines << applicationTitle() + QStringLiteral(" feilrapport")
          << QStringLiteral("Versjon: ") + (s.version ? s.version() : QCoreApplication::applicationVersion())
          << QStringLiteral("Tid: ") + Clock::current().now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
          << QStringLiteral("Maskin: ") + machine.computerName()
          << QStringLiteral("Bruker: ") + (user.isEmpty() ? QStringLiteral("(ingen pålogget)") : user)
          << QStringLiteral("Feil: ") + what
          << QStringLiteral("Sted: ") + where
          << QString()
          << QStringLiteral("Sporingsliste:");
    const QStringList trace = state().trace ? state().trace() : QStringList();
    // When the trace is empty the report says so with "(tom)", and appending the empty list adds
    // nothing more.
    if (trace.isEmpty())
        lines << QStringLiteral("(tom)");
    lines << trace;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString CrashReport::write(const QString& what, const QString& where)
{
    // The name holds the time to the second and the process id, in the form
    // Feilrapport-yyyyMMdd-hhmmss-pid.txt.
    const QString name = QStringLiteral("Feilrapport-")
                         + Clock::current().now().toString(QStringLiteral("yyyyMMdd-hhmmss")) + QLatin1Char('-')
                         + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".txt");
    // The report holds the trace list: it goes where only this user reads.
    const QString folder = Folders::privateTempFolder();
    // When there is no private folder, no file is written and the path is empty.
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(name);
    // QSaveFile writes to a temporary file and puts it under the name only on commit, so a
    // half-written report never appears there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text(what, where).toUtf8());
    // The path is returned only when both the commit and makePrivate succeed; otherwise it is
    // empty, and handle reports that the file could not be saved.
    return file.commit() && Folders::makePrivate(path) ? path : QString();
}

void CrashReport::handle(const QString& what, const QString& where)
{
    State& s = state();
    // The file is written before the handling check, so an exception raised while another one is
    // being handled still leaves a report.
    const QString path = write(what, where);
    if (s.handling)
        return;
    s.handling = true;
    Dialogs& dialogs = Dialogs::current();
    // Lines are broken with \r, which Dialogs' displayText turns into \n.
    dialogs.error(QStringLiteral("Det har oppstått en feil i programmet:\r") + what + QStringLiteral("\r\r")
                      + (path.isEmpty() ? QStringLiteral("Feilrapporten kunne ikke lagres i ") + Folders::privateTempFolder()
                                        : QStringLiteral("Feilrapporten er lagret i ") + path)
                      + QLatin1Char('.'),
                  QStringLiteral("Feil i programmet"));
    // Mail is offered only when an address is set and the file was saved, and it is sent only when
    // the user answers yes.
    if (!s.address.isEmpty() && !path.isEmpty()
        && dialogs.yesNo(QStringLiteral("Vil du sende feilrapporten til ") + s.address + QLatin1Char('?'),
                         QStringLiteral("Feilrapport"))) {
        QString error;
        // The subject takes at most the first 80 characters of what. The body is built again by
        // text, so its time line is read from the clock anew.
        const CrashMail mail{s.server, s.address,
                             applicationTitle() + QStringLiteral(" feilrapport: ") + what.left(80),
                             text(what, where), path};
        bool sent = false;
        // With no server or no sender, the reason is set here and the Sender is not called.
        if (s.server.isEmpty())
            error = QStringLiteral("Det er ikke satt noen SMTP-server i innstillingene.");
        else if (!s.sender)
            error = QStringLiteral("Programmet kan ikke sende e-post.");
        else
            sent = s.sender(mail, error);
        if (!sent)
            dialogs.warning(QStringLiteral("Kunne ikke sende feilrapporten til ") + s.address + QStringLiteral(":\r")
                                + error + QStringLiteral("\rRapporten ligger i ") + path + QLatin1Char('.'),
                            QStringLiteral("Feilrapport"));
    }
    // Cleared again so that the next exception gets the full handling.
    s.handling = false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {
Application::KnownFailure& knownFailure()
{
    static Application::KnownFailure handler;
    return handler;
}
} // namespace

void Application::setKnownFailure(KnownFailure handler)
{
    knownFailure() = std::move(handler);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Halted&) {
        throw;
    } catch (const std::exception& e) {
        // A failure that the handler claims has already been shown, so no report is made and the
        // event counts as not handled.
        if (knownFailure() && knownFailure()(e))
            return false;
        // With reporting off, the exception leaves notify as if this override were not there.
        if (!CrashReport::enabled())
            throw;
        CrashReport::handle(QString::fromUtf8(e.what()), describe(receiver, event));
    } catch (...) {
        if (!CrashReport::enabled())
            throw;
        // The type of an exception that is not derived from std::exception; name() is shown as the
        // ABI gives it.
        const std::type_info* type = abi::__cxa_current_exception_type();
        CrashReport::handle(QStringLiteral("ukjent unntak") + (type ? QStringLiteral(" (") + QString::fromLatin1(type->name())
                                                                          + QLatin1Char(')')
                                                                    : QString()),
                            describe(receiver, event));
    }
    // After a report, the event counts as not handled and the loop goes on.
    return false;
}

} // namespace zv::sys
