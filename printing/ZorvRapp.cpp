// ZorvRapp: prints a report chosen by name (see ZorvPrint.h).
#include "PrintFrame.h"
#include "uDmBaseReport.h"

#include <dlfcn.h>

#include <QFileInfo>

namespace {

// Finds the folder of the shared object that holds DoReport by asking dladdr about that function's
// own address. The result is the absolute path of the folder, without the file name. It is empty
// when dladdr fails or reports no file name. DoReport passes this folder on, so that layouts are
// read from the zorvrapp table next to the library.
QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DoReport), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
}

} // namespace

// The arguments become QStrings inside the body, so runEntry's busy check and its capture of
// errors also cover the conversion. The busy text is the one a nested DoReport call receives while
// another report is running.
extern "C" ZV_PRINT_API int DoReport(const char* dataPath, const char* reportName, const char* param, const char* title,
                                     int32_t output, ZvPrintResult* result)
{
    using namespace zv::printing;
    return runEntry(result, QStringLiteral("En annen rapport skrives ut nå"), [&]() -> QByteArray {
        return TtDmBaseReport::Print(argument(dataPath), argument(reportName), argument(param), argument(title), output,
                                     libraryFolder());
    });
}

// These four exports only forward to the frame that ZorvRapp shares with ZorvSvar. The program
// binds them by name in this library.
extern "C" ZV_PRINT_API void ZvReleaseResult(ZvPrintResult* result)
{
    zv::printing::releaseResult(result);
}

extern "C" ZV_PRINT_API void ZvSetMessageHandler(ZvMessageHandler handler, void* context)
{
    zv::printing::setMessageHandler(handler, context);
}

extern "C" ZV_PRINT_API void ZvSetProgressHandler(ZvProgressHandler handler, void* context)
{
    zv::printing::setProgressHandler(handler, context);
}

extern "C" ZV_PRINT_API void ZvSetServedStatements(const ZvServedStatements* statements)
{
    zv::printing::setServedStatements(statements);
}
