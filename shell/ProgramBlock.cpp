/*
 * Builds the program's run around its main window. InitialiseApplication installs the title,
 * translations, help, crash reporter, broken-connection message, icon and window registries.
 * RunProgramBlock then shows the start-up notice, creates the start-up module and the laboratory
 * lookups, builds the main window and runs its login and message loop. The crash reporter reads
 * the main window's trace lines and the logged-in user through callbacks, so a report holds
 * whatever state exists when the crash happens.
 */
#include "ProgramBlock.h"

#include "frmStartup.h"
#include "zvmain.h"
#include "zvsetup.h"

#include "archive/ArchiveWindows.h"
#include "core/ServerWork.h"
#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/uTraceList.h"
#include "db/EngineSettings.h"
#include "framework/RecordWindowRegistry.h"
#include "laboratory/Laboratory.h"
#include "laboratory/zvDmLabOppslag.h"
#include "framework/Wait.h"
#include "framework/uHelp.h"
#include "net/SmtpMail.h"
#include "registers/Registers.h"
#include "sys/CrashReport.h"
#include "sys/QtDialogs.h"
#include "sys/Translations.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <exception>
#include <memory>

// Painted at run time in four sizes so each window can pick a sharp one; for size 48 the corner
// radius is 48/6 = 8 pixels and the letter's pixel size is 48*3/4 = 36.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x4e, 0x79));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("Z"));
        icon.addPixmap(pixmap);
    }
    return icon;
}

void InstallBrokenConnectionMessage()
{
    zv::sys::Application::setKnownFailure([](const std::exception& e) { return ShowBrokenConnection(e); });
}

void InitialiseApplication(QApplication& app)
{
    Q_UNUSED(app);
    QApplication::setApplicationName(QStringLiteral("Zorvo"));
    zv::sys::installQtTranslations();
    if (auto* dialogs = dynamic_cast<zv::sys::QtDialogs*>(&zv::sys::Dialogs::standard()))
        dialogs->setHelpHandler(ShowHelp);
    // No display name: the desktop would add it to every caption, and the
    // main window's caption begins with the title already.
    QApplication::setOrganizationName(QStringLiteral("Vorlix"));
    InstallCrashReporter();
    InstallBrokenConnectionMessage();
    // Only when no icon is set yet, so an icon that came from elsewhere is kept.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(ProgramIcon());
    InstallRecordWindows();
    InstallRegisterWindows();
    InstallArchiveWindows();
    InstallLaboratoryWindows();
    // Opens the setup window's lab-data page; does nothing while there is no TfrmMain1 instance or
    // no setup window.
    SetLabSettingsOpener([](QWidget*) {
        auto* main = qobject_cast<TfrmMain1*>(TfrmMain::Instance());
        if (main && main->Setup())
            main->ShowSetupPage(main->Setup()->TabSheetLabData);
    });
    InstallQueryBusyWindow();
    zv::db::setEngineTrace(MainTrace);
    QApplication::processEvents();
}

void InstallCrashReporter()
{
    // An empty list while no main window exists, as during start-up.
    zv::sys::CrashReport::setTraceSource([] {
        return TfrmMain::Instance() ? TfrmMain::Instance()->TraceLines() : QStringList();
    });
    // The program's user, not the desktop account, and the version the
    // about box shows.
    zv::sys::CrashReport::setUserSource([] {
        return SecClass && SecClass->LoggedIn() ? SecClass->UserCode + QStringLiteral(" (") + SecClass->UserName
                                                      + QLatin1Char(')')
                                                : QString();
    });
    zv::sys::CrashReport::setVersionSource([] { return GetExeVersion(); });
    // Copies the report into one message for sendMail; the failure text goes back through error,
    // and the result's ok flag tells the reporter whether the mail went.
    zv::sys::CrashReport::setSender([](const zv::sys::CrashMail& mail, QString& error) {
        zv::net::MailMessage m;
        m.server = mail.server;
        m.from = mail.to;
        m.to = mail.to;
        m.subject = mail.subject;
        m.body = mail.body;
        const zv::net::MailResult result = zv::net::sendMail(m);
        error = result.error;
        return result.ok;
    });
}

std::unique_ptr<TdmLabOppslag> CreateLabLookups(TStartupPlatform& platform)
{
    auto lookups = std::make_unique<TdmLabOppslag>();
    try {
        // A failure is shown with the program's own error text when it is a TZvError, otherwise
        // with what(), and then the platform halts.
        lookups->DoCreate();
    } catch (const std::exception& e) {
        const auto* zv = dynamic_cast<const TZvError*>(&e);
        platform.showMessage(zv ? zv->text() : QString::fromUtf8(e.what()));
        platform.halt();
    }
    return lookups;
}

int RunProgramBlock(QApplication& app, TStartupPlatform& platform)
{
    InitialiseApplication(app);

    // Shown and painted before the slow work below so the user sees the program start.
    auto notice = std::make_unique<TfrmStartup>();
    notice->show();
    QApplication::processEvents();

    // Empty when the registry has no address.
    platform.reportCrashesTo(platform.registryValue(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QString())
                                 .toString());

    auto settings = std::make_unique<TdmSysDatasettings>(platform);
    const auto labLookups = CreateLabLookups(platform);
    QApplication::processEvents();

    // Declared after the start-up module and the lookups, so on return it is destroyed before them
    // and can still use them while writing its state; the notice goes only once the main window
    // exists.
    const auto main = std::make_unique<TfrmMain1>();
    notice.reset();

    // OK makes the main window visible; Cancel ends the program.
    if (!main->LoginForm || main->LoginForm->exec() != QDialog::Accepted)
        return 0;
    // Closing the main window ends the message loop; a window that is already
    // closed has no loop to run.
    QApplication::setQuitOnLastWindowClosed(true);
    if (!main->isVisible())
        return 0;
    main->raise();
    main->activateWindow();
    return app.exec();
}
