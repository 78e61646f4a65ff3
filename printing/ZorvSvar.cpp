// ZorvSvar: prints the reply letter of a laboratory series (see ZorvPrint.h).
#include "PrintFrame.h"
#include "uDmBaseSvar.h"

extern "C" ZV_PRINT_API int DoSvarbrev(const char* dataPath, const char* templateName, const char* seriesKey,
                                       const char* title, int32_t output, ZvPrintResult* result)
{
    using namespace zv::printing;
    return runEntry(result, QStringLiteral("Et annet svarbrev skrives ut nå"), [&]() -> QByteArray {
        const QString caption = argument(title);
        const QString folder = argument(dataPath);
        TtDmBaseSvar module(caption, folder);
        module.PrepareSeries(argument(seriesKey));
        module.BuildFixedTexts();
        zv::report::Report report(loadLayout({folder}, argument(templateName)));
        module.Install(report);
        Output out;
        out.code = output;
        out.title = caption;
        return produce(report, out);
    });
}

extern "C" ZV_PRINT_API void ZvReleaseResult(ZvPrintResult* result)
{
    zv::printing::releaseResult(result);
}

extern "C" ZV_PRINT_API void ZvSetMessageHandler(ZvMessageHandler handler, void* context)
{
    zv::printing::setMessageHandler(handler, context);
}
