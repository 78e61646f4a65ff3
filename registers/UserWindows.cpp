/*
 * Puts the user edit window in the record-window registry, and the browse and logged-in-users
 * windows in the form-class registry, each under its class name.
 */
#include "UserWindows.h"

#include "zvBrwSaksbeh.h"
#include "zvEdtSaksbeh.h"
#include "zvusers.h"

#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"

void InstallUserWindows()
{
    RegisterEditForm<TfrmEdtSaksbeh>(QStringLiteral("TfrmEdtSaksbeh"));
    RegisterFormClass(QStringLiteral("TfrmBrwSaksbeh"), FormClass<TfrmBrwSaksbeh>());
    RegisterFormClass(QStringLiteral("TfrmUsers"), FormClass<TfrmUsers>());
}
