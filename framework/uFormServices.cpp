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
    return std::exchange(services(), std::move(s));
}

uint8_t FormRights(TFormKind kind)
{
    if (services().rights) return services().rights(kind);
    if (SecClass && kind >= 0 && kind < kKindCount) return SecClass->GetRights(TKind(kind));
    return 0;
}

bool FormHasRight(TFormKind kind, uint8_t bits)
{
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
