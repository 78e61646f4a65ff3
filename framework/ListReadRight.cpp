#include "ListReadRight.h"

#include "uFormServices.h"
#include "uFrmBrowse.h"

#include "core/uGlobals.h"

void RequireReadRight(const TfrmBrowse& list)
{
    if (FormHasRight(list.Kind, rtRead)) return;
    FormTrace(FormUserCode() + QStringLiteral(" er nektet adgang til listen ") + list.windowTitle());
    throw TZvError(QStringLiteral("Du har ikke adgang til denne rutinen!"));
}
