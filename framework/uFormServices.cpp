/*
 * Routes session needs of the windows (rights, user code, tracing) through one process-wide set of
 * optional providers, falling back to the logged-in SecClass and the main trace list.
 */
#include "uFormServices.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/uTraceList.h"

#include <utility>

namespace {
TFormServices& services()
{
    static TFormServices s;
    return s;
}
} // namespace

TFormServices SetFormServices(TFormServices s)
{
    // std::exchange swaps in the new providers and returns the old ones, which TScopedFormServices
    // keeps to restore.
    return std::exchange(services(), std::move(s));
}

uint8_t FormRights(TKind kind)
{
    if (services().rights) return services().rights(kind);
    // The range check keeps kinds outside 0..kKindCount-1 from reaching GetRights; they get 0.
    if (SecClass && int(kind) >= 0 && int(kind) < kKindCount) return SecClass->GetRights(kind);
    return 0;
}

bool FormHasRight(TKind kind, uint8_t bits)
{
    // Every requested bit must be set: rights 0b0100 with bits 0b0110 gives false.
    return (FormRights(kind) & bits) == bits;
}

QString FormUserCode()
{
    if (services().userCode) return services().userCode();
    return SecClass ? SecClass->UserCode : QString();
}

void FormTrace(const QString& line)
{
    if (services().trace) services().trace(line);
    else MainTrace(line);
}
