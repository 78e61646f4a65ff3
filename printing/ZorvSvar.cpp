// ZorvSvar: prints the reply letter of a laboratory series (see ZorvPrint.h).
#include "PrintFrame.h"
#include "uDmBaseSvar.h"

// DoSvarbrev uses the same frame as DoReport but has its own busy text. No library folder is
// passed, so the reply letter's layout comes from the data folder alone. The series key goes on as
// given.
extern "C" ZV_PRINT_API int DoSvarbrev(const char* dataPath, const char* templateName, const char* seriesKey,
                                       const char* title, int32_t output, ZvPrintResult* result)
{
    using namespace zv::printing;
    return runEntry(result, QStringLiteral("Et annet svarbrev skrives ut nå"), [&]() -> QByteArray {
        return TtDmBaseSvar::Print(argument(dataPath), argument(templateName), argument(seriesKey), argument(title),
                                   output);
    });
}

// These are the same forwarders as ZorvRapp's, exported again so that the program can bind them by
// name in this library too.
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
