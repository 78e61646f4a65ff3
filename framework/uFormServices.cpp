#include "uFormServices.h"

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
    return services().rights ? services().rights(kind) : 0;
}

bool FormHasRight(TFormKind kind, uint8_t bits)
{
    return (FormRights(kind) & bits) == bits;
}

QString FormUserCode()
{
    return services().userCode ? services().userCode() : QString();
}

void FormTrace(const QString& line)
{
    if (services().trace) services().trace(line);
}
