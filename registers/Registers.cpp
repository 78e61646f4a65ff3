#include "Registers.h"

#include "AdrCategoryUpdate.h"
#include "AdrExtensions.h"
#include "uBrsund.h"
#include "zvDlgNACE.h"

#include "frmBrwMhvMain.h"
#include "frmBrwMhvMhd.h"
#include "frmBrwMhvPlg.h"
#include "frmEdtMhvMain.h"
#include "zvBrowseAdrMain.h"
#include "zvEdtCodeTables.h"
#include "zvEditAdrMain.h"

#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"

void InstallRegisterWindows()
{
    RegisterEditForm<TfrmAdrEditMain>(QStringLiteral("TfrmAdrEditMain"));
    RegisterFormClass(QStringLiteral("TfrmBrowseAdrMain"), FormClass<TfrmBrowseAdrMain>());
    // Inspections: the list the addressee windows' "Tilsyn" and the main
    // window's "Befaring" open, and the lists on its own tabs.
    RegisterEditForm<TfrmEdtMhvMain>(QStringLiteral("TfrmEdtMhvMain"));
    RegisterFormClass(QStringLiteral("TfrmBrwMhvMain"), FormClass<TfrmBrwMhvMain>());
    RegisterFormClass(QStringLiteral("TfrmBrwMhvMhd"), FormClass<TfrmBrwMhvMhd>());
    RegisterFormClass(QStringLiteral("TfrmBrwMhvPlg"), FormClass<TfrmBrwMhvPlg>());
    InstallCodeTableWindows();
    AdrExtensions().UpdateCategories = UpdateAddresseeCategories;
    AdrExtensions().BusinessRegister = RunBusinessRegister;
    AdrExtensions().NaceDialog = ChooseNaceCode;
}
