/*
 * Serves the printing entry points, which talk to a host through C callbacks for messages,
 * progress, served-folder statements and caption adding. Those callbacks live in file-level
 * globals. runEntry wraps one print job: it allows one job at a time, binds the UP user function,
 * runs the body and copies any PDF or error text into malloc'd buffers, which releaseResult frees.
 * A job reads its layout from the first listed folder whose ZORVRAPP holds it. produce then lays
 * out the pages and, depending on the output code, previews them, returns PDF bytes or prints
 * them.
 */
#include "PrintFrame.h"

#include "report/Output.h"
#include "report/PageStore.h"
#include "report/PreviewDialog.h"

#include "db/UserFunctions.h"
#include "sql/Connection.h"
#include "sql/Error.h"
#include "sql/Served.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace zv::printing {

namespace {

ZvMessageHandler gHandler = nullptr;
void* gHandlerContext = nullptr;
ZvProgressHandler gProgress = nullptr;
void* gProgressContext = nullptr;

// The copy ends in a NUL and comes from malloc, so it must be freed with std::free, as
// releaseResult does. It returns null if the allocation fails.
char* copyOut(const QByteArray& bytes)
{
    char* out = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    out[bytes.size()] = '\0';
    return out;
}

// Requires a widget application (QApplication), not just a QGuiApplication, because dialogs and
// the preview need widgets.
bool hasWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// While all its members are null, no folder is treated as served and every served call fails or
// reports Busy.
ZvServedStatements gServed{nullptr, nullptr, nullptr, nullptr};

// A served folder's statements, run by the host's connection to the server.
class HostStatements : public sql::StatementServer {
public:
    explicit HostStatements(std::string folder) : folder_(std::move(folder)) {}

    // Forwards the statement together with this object's folder to the host. If the host returns
    // nonzero, the host's error text is thrown, or a generic message when the host left that text
    // empty.
    sql::ServedResult run(const sql::ServedRun& run, const std::function<bool()>& keepGoing) override
    {
        if (!gServed.run)
            throw sql::Error("Forbindelsen til databaseserveren er ikke satt opp for utskriften.");
        sql::ServedCall call;
        call.folder = folder_;
        call.run = run;
        call.keepGoing = keepGoing;
        if (gServed.run(gServed.context, &call) != 0)
            throw sql::Error(call.error.empty() ? std::string("Databaseserveren kunne ikke kjøre spørringen.") : call.error);
        return std::move(call.result);
    }

private:
    std::string folder_;
};

std::string absoluteFolder(const QString& folder)
{
    return QDir(folder).absolutePath().toStdString();
}

} // namespace

// A null table, or one lacking `served` or `run`, clears everything and empties the set of served
// folders. Otherwise the folder resolver asks the host about each folder and creates a fresh
// HostStatements for each folder the host serves.
void setServedStatements(const ZvServedStatements* statements)
{
    if (!statements || !statements->served || !statements->run) {
        gServed = ZvServedStatements{nullptr, nullptr, nullptr, nullptr};
        sql::setServedFolders({});
        return;
    }
    gServed = *statements;
    sql::setServedFolders([](const std::string& folder) -> std::shared_ptr<sql::StatementServer> {
        if (!gServed.served || !gServed.served(gServed.context, folder.c_str()))
            return nullptr;
        return std::make_shared<HostStatements>(folder);
    });
}

CaptionAdded addServedCaption(const QString& folder, const QString& lang, const QString& text)
{
    if (!gServed.addCaption)
        return CaptionAdded::Busy;
    // The buffer starts zeroed, so if the host writes nothing into it the thrown message ends with
    // empty detail.
    char error[512] = {};
    const int rc = gServed.addCaption(gServed.context, absoluteFolder(folder).c_str(), lang.toUtf8().constData(),
                                      text.toUtf8().constData(), error, sizeof error);
    // Host codes 0, 1 and 2 map to Added, AlreadyThere and Busy. Any other code is an error.
    switch (rc) {
    case 0: return CaptionAdded::Added;
    case 1: return CaptionAdded::AlreadyThere;
    case 2: return CaptionAdded::Busy;
    default:
        throw report::ReportError(QStringLiteral("Kunne ikke legge teksten \"%1\" til i språktabellen NMKLANG: %2")
                                      .arg(text.trimmed(), QString::fromUtf8(error)));
    }
}

// An empty folder is never served. Other folders are made absolute first, so relative and absolute
// spellings of the same folder match.
bool isServed(const QString& folder)
{
    return !folder.isEmpty() && sql::servedFolder(absoluteFolder(folder)) != nullptr;
}

bool hasTable(const QString& folder, const QString& name)
{
    // The name is pasted straight into the SELECT text, so only an identifier of at most 128
    // letters, digits and underscores is accepted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    if (folder.isEmpty() || !plain.match(name).hasMatch())
        return false;
    // For a served folder, a table counts as present when the server can prepare a SELECT on it.
    if (isServed(folder)) {
        try {
            sql::Connection conn = sql::Connection::openFolder(absoluteFolder(folder));
            conn.prepare("SELECT * FROM " + name.toStdString());
            return true;
        } catch (const sql::Error&) {
            return false;
        }
    }
    // A local folder is checked for a DBF file whose name matches case-insensitively, so
    // "zorvrapp" finds ZORVRAPP.DBF.
    const QString file = name + QStringLiteral(".DBF");
    for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(file, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString choosePrinter(const QString& configured, const QStringList& installed, const QString& fallback)
{
    return !configured.isEmpty() && installed.contains(configured) ? configured : fallback;
}

// Codes 0, 1 and 2 read the Common, Local or Label printer setting. Any other code leaves the name
// empty, so the default printer is chosen.
QString GetConfiguredPrinter(int code)
{
    static const char* const names[] = {"Common", "Local", "Label"};
    QString name;
    if (code >= 0 && code <= 2)
        name = sys::Registry(QStringLiteral("Software\\Vorlix\\Zorvo"))
                   .readString(QStringLiteral("Settings\\Printers"), QString::fromLatin1(names[code]));
    return choosePrinter(name, report::printerNames(), report::defaultPrinterName());
}

std::optional<QString> readLayout(const QString& folder, const QString& name)
{
    // A served folder's layouts are read on the server; a failure there is
    // told, not taken for a missing table.
    if (!isServed(folder) && !hasTable(folder, QStringLiteral("ZORVRAPP")))
        return std::nullopt;
    try {
        sql::Connection conn = sql::Connection::openFolder(absoluteFolder(folder));
        sql::Query q = conn.prepare("SELECT template FROM zorvrapp WHERE name = ?name");
        // The layout name is trimmed before it is bound.
        q.bind(0, sql::Value::chars(name.trimmed().toStdString()));
        if (q.next())
            return QString::fromStdString(q.value(0).text);
        return std::nullopt;
    } catch (const sql::Error& e) {
        throw report::ReportError(QStringLiteral("Kunne ikke lese rapportmalene i %1: %2")
                                      .arg(isServed(folder) ? QStringLiteral("databasen på databaseserveren") : folder,
                                           QString::fromUtf8(e.what())));
    }
}

report::Layout loadLayout(const QStringList& folders, const QString& name)
{
    // The first folder with a matching row wins. A ReportError from readLayout ends the search
    // instead of moving on to the next folder.
    for (const QString& folder : folders)
        if (const std::optional<QString> text = readLayout(folder, name))
            return report::parseLayout(*text);
    throw report::ReportError(QStringLiteral("Fant ikke rapportmalen \"%1\" i tabellen ZORVRAPP").arg(name.trimmed()));
}

QByteArray produce(report::Report& rep, const Output& output)
{
    const report::Progress progress = hostProgress();
    // Laying out is the first half of the work, painting the second; the
    // preview paints only what is looked at.
    const bool preview = output.code == kScreen;
    // Maps a stage's own 0–100 into a share of the whole. For example, stage(50, 50) turns 40 into
    // 50 + 40 * 50 / 100 = 70. A value of -1 is passed through unchanged.
    const auto stage = [progress](int from, int span) -> report::Progress {
        if (!progress)
            return {};
        return [=](int percent, const QString& text) {
            return progress(percent < 0 ? -1 : from + percent * span / 100, text);
        };
    };
    if (preview && !hasWindows())
        throw report::ReportError(QStringLiteral("Forhåndsvisning krever at programmet har vinduer"));
    const report::Layout& layout = rep.layout();
    report::PageStore pages(layout.name, layout.title, layout.page);
    // The preview gives laying out the whole range, because its painting happens later inside the
    // dialog.
    rep.setProgress(stage(0, preview ? 100 : 50));
    pages.warnings = rep.run(pages);
    const report::PdfInfo info{QString::fromUtf8(kPdfTitle), QString::fromUtf8(kPdfAuthor)};
    if (preview) {
        if (progress)
            progress(100, QStringLiteral("Ferdig"));
        report::preview(pages, output.title, progress, info);
        return {};
    }
    // A negative output code returns the PDF bytes. A code of zero or more prints to the
    // configured printer and returns an empty array.
    if (output.code < 0)
        return report::toPdf(pages, info, stage(50, 50));
    const QString printer = GetConfiguredPrinter(output.code);
    report::PrintSettings settings;
    // Only a caller that supplies labelPrinter decides landscape labels, and it decides per chosen
    // printer.
    if (output.labelPrinter)
        settings.labelLandscape = output.labelPrinter(printer);
    settings.progress = stage(50, 50);
    report::printTo(pages, printer, settings);
    return {};
}

namespace {

// What the host heard last, so that a query still reading rows says it again
// (and hears a cancel) without changing what the progress window shows.
int gLastPercent = -1;
QString gLastText;

} // namespace

// Captures the handler that is current now, so changing it later does not affect a report already
// running. It also clears the last heard values, so stillWanted starts from the default text.
report::Progress hostProgress()
{
    if (!gProgress)
        return {};
    ZvProgressHandler handler = gProgress;
    void* context = gProgressContext;
    gLastPercent = -1;
    gLastText.clear();
    return [handler, context](int percent, const QString& text) {
        gLastPercent = percent;
        gLastText = text;
        return handler(percent, text.toUtf8().constData(), context) != 0;
    };
}

// Lets code that is busy reading rows poll for a cancel. It resends the last percent and text,
// using the reading text if nothing was said yet. Without a handler the job always continues.
bool stillWanted()
{
    if (!gProgress)
        return true;
    const QString text = gLastText.isEmpty() ? QStringLiteral("Leser data") : gLastText;
    return gProgress(gLastPercent, text.toUtf8().constData(), gProgressContext) != 0;
}

// Also forgets the last progress, so a new handler is not sent text meant for the old one.
void setProgressHandler(ZvProgressHandler handler, void* context)
{
    gProgress = handler;
    gProgressContext = context;
    gLastPercent = -1;
    gLastText.clear();
}

void bindUpperFunction()
{
    // UP is bound once per process. Later calls return here.
    if (db::userFunctionBound(QStringLiteral("UP")))
        return;
    const auto bind = [](const QString& file) {
        try {
            db::bindUserFunctions(file);
        } catch (const std::exception& e) {
            throw report::ReportError(QStringLiteral("Kunne ikke laste brukerfunksjonen UP: %1").arg(QString::fromUtf8(e.what())));
        }
    };
    // A definition file installed in the Windows folder takes precedence over the generated one.
    const QString installed = QDir(sys::Folders::windowsFolder()).filePath(QStringLiteral("sdecdx.udf"));
    if (QFile::exists(installed)) {
        bind(installed);
        return;
    }
    // The generated definition lives in a temporary directory that is removed when this function
    // returns, after bind has read it.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("sdecdx.udf")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        throw report::ReportError(QStringLiteral("Kunne ikke lage en midlertidig fil for brukerfunksjonene"));
    file.write("[udf01]\nDLLName32=textfold.dll\nDLLFuncName=MyUpper\nxBaseFuncName=UP\n"
               "ReturnType=STRING\nParam1Type=STRING\n");
    file.close();
    bind(file.fileName());
}

void setMessageHandler(ZvMessageHandler handler, void* context)
{
    gHandler = handler;
    gHandlerContext = context;
}

// Messages go to the host handler if one is set, otherwise to a dialog when widgets exist,
// otherwise to stderr.
void showMessage(const QString& text)
{
    if (gHandler)
        gHandler(text.toUtf8().constData(), gHandlerContext);
    else if (hasWindows())
        sys::Dialogs::current().message(text);
    else
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Runs one print job. `result` is zeroed first, so releaseResult works on every path. The static
// flag rejects a second job while one is running, and Done clears it on any exit from the try
// block. A cancel returns ZV_PRINT_CANCELLED with no error text; other failures return 1 with the
// message copied into `result`. A PDF is returned only when the body produced bytes.
int runEntry(ZvPrintResult* result, const QString& busy, const std::function<QByteArray()>& body)
{
    static bool running = false;
    if (result)
        *result = ZvPrintResult{nullptr, 0, nullptr};
    QString error;
    try {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw report::ReportError(QStringLiteral("Utskrift krever at programmet har et grafisk grensesnitt"));
        if (running)
            throw report::ReportError(busy);
        running = true;
        struct Done {
            ~Done() { running = false; }
        } done;
        bindUpperFunction();
        const QByteArray pdf = body();
        if (result && !pdf.isEmpty()) {
            result->pdf = reinterpret_cast<unsigned char*>(copyOut(pdf));
            // A failed copy is turned into bad_alloc, so the catch below reports it as a failed
            // print.
            if (!result->pdf)
                throw std::bad_alloc();
            result->pdfSize = size_t(pdf.size());
        }
        return 0;
    } catch (const report::ReportCancelled&) {
        return ZV_PRINT_CANCELLED;
    } catch (const report::ReportError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QStringLiteral("Utskriften feilet: %1").arg(QString::fromUtf8(e.what()));
    }
    if (result)
        result->error = copyOut(error.toUtf8());
    return 1;
}

// Frees both buffers and zeroes the struct, so a second call frees only nulls.
void releaseResult(ZvPrintResult* result)
{
    if (!result)
        return;
    std::free(result->pdf);
    std::free(result->error);
    *result = ZvPrintResult{nullptr, 0, nullptr};
}

// A null pointer becomes a null QString rather than an empty one.
QString argument(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

} // namespace zv::printing
