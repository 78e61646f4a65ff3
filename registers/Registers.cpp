#include "Registers.h"

#include "zvBrowseAdrMain.h"
#include "zvEditAdrMain.h"

#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"

void InstallRegisterWindows()
{
    RegisterEditForm<TfrmAdrEditMain>(QStringLiteral("TfrmAdrEditMain"));
    RegisterFormClass(QStringLiteral("TfrmBrowseAdrMain"), FormClass<TfrmBrowseAdrMain>());
}
