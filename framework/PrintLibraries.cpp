#include "PrintLibraries.h"

#include "PrintProgress.h"

#include "SystemPrinters.h"
#include "uPrintDlg.h"
#include "Wait.h"

#include "core/uGlobals.h"
#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "printing/LanguageCaption.h"
#include "printing/ZorvPrint.h"
#include "report/PdfFile.h"
#include "sql/Served.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// One printing library: where it is, what it exports, whether it is loaded.
struct TPrintLibrary {
    const char* fileBase;   // the file in the library folder (libZorvRapp.so)
    const char* dllName;    // the name its message gives
    const char* entryName;
    std::unique_ptr<QLibrary> library;
    void* entry = nullptr;
    ZvReleaseResultFn release = nullptr;
    ZvSetProgressHandlerFn setProgress = nullptr;
    bool loaded = false;
};

TPrintLibrary& reportLibrary()
{
    static TPrintLibrary lib{"ZorvRapp", "zorvrapp.dll", "DoReport", {}, nullptr, nullptr, nullptr, false};
    return lib;
}

TPrintLibrary& svarLibrary()
{
    static TPrintLibrary lib{"ZorvSvar", "zorvsvar.dll", "DoSvarbrev", {}, nullptr, nullptr, nullptr, false};
    return lib;
}

std::function<int(TfrmPrintDlg&)> g_dialogRunner;

// Messages the libraries show themselves go through the dialog service.
void libraryMessage(const char* text, void*)
{
    zv::sys::Dialogs::current().message(QString::fromUtf8(text));
}

// A station in server mode: the libraries are given the station's data
// folder as always, and read its tables through the server, over the served
// database's files (the folder here may be old or empty).
bool IsServedFolder(const QString& folder)
{
    if (!ServerMode || ServerDataPath.isEmpty() || folder.isEmpty()) return false;
    const auto same = [](const QString& a, const QString& b) {
        return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
    };
    return same(folder, DataPath) || same(folder, ServerDataPath)
        || folder.compare(ServerDataPath, Qt::CaseInsensitive) == 0;
}

int ServedByHost(void*, const char* folder)
{
    return IsServedFolder(QString::fromUtf8(folder)) && zv::sql::servedFolder(ServerDataPath.toStdString()) ? 1 : 0;
}

int RunForLibrary(void*, void* opaque)
{
    auto& call = *static_cast<zv::sql::ServedCall*>(opaque);
    if (!call.fits()) {
        call.error = "Utskriftsbiblioteket passer ikke til programmets versjon.";
        return 1;
    }
    try {
        const auto server = IsServedFolder(QString::fromStdString(call.folder))
                                ? zv::sql::servedFolder(ServerDataPath.toStdString())
                                : nullptr;
        if (!server) {
            call.error = "Forbindelsen til databaseserveren er ikke oppe.";
            return 1;
        }
        call.result = server->run(call.run, call.keepGoing);
        return 0;
    } catch (const std::exception& e) {
        call.error = e.what();
        return 1;
    }
}

// A caption the reply letter's language table lacks, added on the server.
int AddCaptionForLibrary(void*, const char* folder, const char* lang, const char* text, char* error, size_t errorSize)
{
    const auto fail = [&](const QByteArray& message) {
        if (error && errorSize > 0) {
            const size_t n = std::min(errorSize - 1, size_t(message.size()));
            std::memcpy(error, message.constData(), n);
            error[n] = '\0';
        }
        return -1;
    };
    if (!IsServedFolder(QString::fromUtf8(folder))) return fail("Forbindelsen til databaseserveren er ikke oppe.");
    try {
        const zv::printing::CaptionAdded added = zv::printing::addLanguageCaption(
            [](zv::db::TableDataSet& table) {
                if (!zv::db::useServer(table, ServerDataPath))
                    throw std::runtime_error("Forbindelsen til databaseserveren er ikke oppe.");
            },
            QString::fromUtf8(lang), QString::fromUtf8(text));
        return added == zv::printing::CaptionAdded::Added ? 0 : added == zv::printing::CaptionAdded::AlreadyThere ? 1 : 2;
    } catch (const std::exception& e) {
        return fail(QByteArray(e.what()));
    }
}

const ZvServedStatements kServedStatements{nullptr, &ServedByHost, &RunForLibrary, &AddCaptionForLibrary};

bool Load(TPrintLibrary& lib)
{
    if (lib.loaded) return true;
    auto library = std::make_unique<QLibrary>(
        QDir(zv::sys::Folders::systemFolder()).filePath(QString::fromLatin1(lib.fileBase)));
    void* entry = library->load() ? reinterpret_cast<void*>(library->resolve(lib.entryName)) : nullptr;
    auto release = entry ? reinterpret_cast<ZvReleaseResultFn>(library->resolve("ZvReleaseResult")) : nullptr;
    if (!entry || !release) {
        // Not loaded: the next print tries again.
        library->unload();
        zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke laste ") + QString::fromLatin1(lib.dllName));
        return false;
    }
    if (auto setHandler = reinterpret_cast<ZvSetMessageHandlerFn>(library->resolve("ZvSetMessageHandler")))
        setHandler(&libraryMessage, nullptr);
    lib.setProgress = reinterpret_cast<ZvSetProgressHandlerFn>(library->resolve("ZvSetProgressHandler"));
    if (auto setServed = reinterpret_cast<ZvSetServedStatementsFn>(library->resolve("ZvSetServedStatements")))
        setServed(&kServedStatements);
    lib.library = std::move(library);
    lib.entry = entry;
    lib.release = release;
    lib.loaded = true;
    return true;
}

void Free(TPrintLibrary& lib)
{
    if (!lib.loaded) return;
    if (auto setHandler = reinterpret_cast<ZvSetMessageHandlerFn>(lib.library->resolve("ZvSetMessageHandler")))
        setHandler(nullptr, nullptr);
    if (auto setServed = reinterpret_cast<ZvSetServedStatementsFn>(lib.library->resolve("ZvSetServedStatements")))
        setServed(nullptr);
    lib.entry = nullptr;
    lib.release = nullptr;
    lib.setProgress = nullptr;
    lib.library->unload();
    lib.library.reset();
    lib.loaded = false;
}

// Asks for the destination; nothing when the user cancels.
std::optional<int> ChooseOutput(bool silent, int defaultIndex)
{
    TfrmPrintDlg dlg(QApplication::activeWindow());
    if (defaultIndex >= 0) dlg.SetItemIndex(defaultIndex);
    if (!silent) {
        const int answer = g_dialogRunner ? g_dialogRunner(dlg) : dlg.exec();
        if (answer != QDialog::Accepted) return std::nullopt;
    }
    return dlg.OutputCode();
}

// Says where a print on a settings printer really goes; false when it cannot
// print. Labels are not sent to an office printer without a word: with no
// label printer in the settings the user is asked first.
bool CheckPrinter(int code)
{
    static const char* const kRoles[] = {"felles skriver", "lokal skriver", "etikettskriver"};
    if (code < 0 || code > 2) return true;
    const QString configured = TfrmPrintDlg::ConfiguredPrinter(code);
    const TSystemPrinters::Choice choice =
        TSystemPrinters::current().PrinterFor(configured, QString::fromLatin1(kRoles[code]));
    if (choice.printer.isEmpty()) {
        zv::sys::Dialogs::current().error(choice.notice, QStringLiteral("Utskrift"));
        return false;
    }
    if (code == 2 && configured.isEmpty())
        return zv::sys::Dialogs::current().yesNo(
            QStringLiteral("Det er ikke angitt noen etikettskriver i oppsettet.\rVil du skrive ut på standardskriveren \"")
                + choice.printer + QStringLiteral("\"?"),
            QStringLiteral("Utskrift"), zv::sys::DialogButton::No);
    if (!choice.notice.isEmpty()) zv::sys::Dialogs::current().warning(choice.notice, QStringLiteral("Utskrift"));
    return true;
}

// Calls the library and hands back its result; a failure is shown, a print
// the user stopped is not.
template <class Call>
int Run(TPrintLibrary& lib, Call call, QByteArray* pdf)
{
    ZvPrintResult result{};
    int rc = 0;
    {
        TPrintProgress progress;
        if (lib.setProgress) lib.setProgress(&TPrintProgress::Handler, &progress);
        rc = call(&result);
        if (lib.setProgress) lib.setProgress(nullptr, nullptr);
    }
    if (rc != 0 && rc != ZV_PRINT_CANCELLED)
        zv::sys::Dialogs::current().error(result.error ? QString::fromUtf8(result.error)
                                                       : QStringLiteral("Utskriften feilet."),
                                          QStringLiteral("Utskrift"));
    else if (rc == 0 && pdf && result.pdf)
        *pdf = QByteArray(reinterpret_cast<const char*>(result.pdf), qsizetype(result.pdfSize));
    lib.release(&result);
    return rc;
}

// "F&il": where the PDF goes, asked before the library starts, so a long
// report is not made for nothing.
std::optional<QString> ChoosePdfTarget(int code, bool silent, const QString& caption)
{
    if (code >= 0 || code == -1 || silent) return QString();
    const QString file = zv::report::choosePdfFile(QApplication::activeWindow(), caption);
    if (file.isEmpty()) return std::nullopt;
    return file;
}

void SavePdf(const QByteArray& pdf, const QString& file)
{
    if (file.isEmpty() || pdf.isEmpty()) return;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
        zv::sys::Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + file, QStringLiteral("Utskrift"));
}

} // namespace

bool LoadReportDll() { return Load(reportLibrary()); }
void FreeReportDll() { Free(reportLibrary()); }
bool LoadSvarDll() { return Load(svarLibrary()); }
void FreeSvarDll() { Free(svarLibrary()); }

void SetPrintDialogRunner(std::function<int(TfrmPrintDlg&)> runner) { g_dialogRunner = std::move(runner); }

int PrintReport(const QString& dataPath, const QString& reportName, const QString& param, bool silent,
                int defaultIndex, const QString& caption)
{
    TPrintLibrary& lib = reportLibrary();
    if (!Load(lib)) return 0;
    const std::optional<int> code = ChooseOutput(silent, defaultIndex);
    if (!code || !CheckPrinter(*code)) return 0;
    const std::optional<QString> target = ChoosePdfTarget(*code, silent, caption);
    if (!target) return 0;
    const QByteArray path = dataPath.toUtf8(), name = reportName.toUtf8(), p = param.toUtf8(), title = caption.toUtf8();
    QByteArray pdf;
    auto entry = reinterpret_cast<DoReportFn>(lib.entry);
    const int rc = Run(lib, [&](ZvPrintResult* r) {
        return entry(path.constData(), name.constData(), p.constData(), title.constData(), *code, r);
    }, &pdf);
    if (rc == 0) SavePdf(pdf, *target);
    return rc == ZV_PRINT_CANCELLED ? 0 : rc;
}

QByteArray PrintSvarbrev(const QString& dataPath, const QString& templateName, const QString& seriesKey,
                         bool silent, int defaultIndex, const QString& caption, bool saveFile)
{
    TPrintLibrary& lib = svarLibrary();
    if (!Load(lib)) return {};
    const std::optional<int> code = ChooseOutput(silent, defaultIndex);
    if (!code || !CheckPrinter(*code)) return {};
    const std::optional<QString> target = ChoosePdfTarget(*code, silent || !saveFile, caption);
    if (!target) return {};
    const QByteArray path = dataPath.toUtf8(), name = templateName.toUtf8(), key = seriesKey.toUtf8(),
                     title = caption.toUtf8();
    QByteArray pdf;
    auto entry = reinterpret_cast<DoSvarbrevFn>(lib.entry);
    Run(lib, [&](ZvPrintResult* r) {
        return entry(path.constData(), name.constData(), key.constData(), title.constData(), *code, r);
    }, &pdf);
    SavePdf(pdf, *target);
    return pdf;
}
