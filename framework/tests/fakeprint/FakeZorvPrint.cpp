// A stand-in for the printing libraries in the framework's tests: it exports
// the same entry points, records every call and answers as told, so the
// tests see exactly what the program hands a library and what it does with
// the answer. Built twice, as ZorvRapp and as ZorvSvar, into a folder of its
// own.
#include "ZorvPrint.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string g_log;
std::string g_failure;
int g_steps = 0;   // progress reports a call makes, 30 ms apart
ZvProgressHandler g_progress = nullptr;
void* g_progressContext = nullptr;

// A long print: reports its pages to the host, which may stop it.
bool runLong()
{
    for (int i = 1; i <= g_steps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const std::string text = "Lager side " + std::to_string(i);
        if (g_progress && !g_progress(i * 100 / (g_steps + 1), text.c_str(), g_progressContext)) {
            g_log += "avbrutt\n";
            return false;
        }
    }
    return true;
}

void record(const char* entry, const char* a, const char* b, const char* c, const char* title, int32_t output)
{
    g_log += std::string(entry) + "|" + a + "|" + b + "|" + c + "|" + title + "|" + std::to_string(output) + "\n";
}

int answer(int32_t output, ZvPrintResult* result)
{
    if (result) *result = ZvPrintResult{};
    if (!runLong()) return ZV_PRINT_CANCELLED;
    if (!result) return 0;
    if (!g_failure.empty()) {
        result->error = strdup(g_failure.c_str());
        return 1;
    }
    if (output < 0 && output != -1) {
        static const char pdf[] = "%PDF-1.4 fake";
        result->pdfSize = sizeof pdf - 1;
        result->pdf = static_cast<unsigned char*>(std::malloc(result->pdfSize));
        std::memcpy(result->pdf, pdf, result->pdfSize);
    }
    return 0;
}

} // namespace

extern "C" {

ZV_PRINT_API int DoSvarbrev(const char* dataPath, const char* templateName, const char* seriesKey, const char* title,
                            int32_t output, ZvPrintResult* result)
{
    record("DoSvarbrev", dataPath, templateName, seriesKey, title, output);
    return answer(output, result);
}

ZV_PRINT_API int DoReport(const char* dataPath, const char* reportName, const char* param, const char* title,
                          int32_t output, ZvPrintResult* result)
{
    record("DoReport", dataPath, reportName, param, title, output);
    return answer(output, result);
}

ZV_PRINT_API void ZvReleaseResult(ZvPrintResult* result)
{
    if (!result) return;
    std::free(result->pdf);
    std::free(result->error);
    *result = ZvPrintResult{};
}

ZV_PRINT_API void ZvSetMessageHandler(ZvMessageHandler, void*) {}

ZV_PRINT_API void ZvSetProgressHandler(ZvProgressHandler handler, void* context)
{
    g_progress = handler;
    g_progressContext = context;
}

// What the tests read and set.
ZV_PRINT_API const char* FakePrintLog() { return g_log.c_str(); }
ZV_PRINT_API void FakePrintReset(const char* failure, int steps)
{
    g_log.clear();
    g_failure = failure ? failure : "";
    g_steps = steps;
}
ZV_PRINT_API int FakePrintHasProgressHandler() { return g_progress != nullptr; }
}
