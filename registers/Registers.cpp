#include "Registers.h"

#include "AdrCategoryUpdate.h"
#include "AdrExtensions.h"
#include "InvoiceWindows.h"
#include "frmBrowseStatus.h"
#include "frmBrwAdrLookup.h"
#include "frmBrwAvtaler.h"
#include "frmBrwKontakter.h"
#include "frmBrwKontaktpers.h"
#include "frmBrwKopitil.h"
#include "uBrsund.h"
#include "zvChangeRekv.h"
#include "zvDlgNACE.h"
#include "zvWizRekv.h"

#include "frmBrwMhvMain.h"
#include "frmBrwMhvMhd.h"
#include "frmBrwMhvMhr.h"
#include "frmBrwMhvPlg.h"
#include "frmBrwUnderenheter.h"
#include "frmEdtMhvMain.h"
#include "frmEditStatus.h"
#include "frmEdtBransjer.h"
#include "frmEdtKontakter.h"
#include "frmEdtKontaktpers.h"
#include "frmEdtKopitil.h"
#include "frmEdtUnderenhet.h"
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
    RegisterFormClass(QStringLiteral("TfrmBrwMhvMhr"), FormClass<TfrmBrwMhvMhr>());
    // Status history and sub-units of a business.
    RegisterEditForm<TfrmEditStatus>(QStringLiteral("TfrmEditStatus"));
    RegisterFormClass(QStringLiteral("TfrmBrowseStatus"), FormClass<TfrmBrowseStatus>());
    RegisterEditForm<TfrmEdtUnderenhet>(QStringLiteral("TfrmEdtUnderenhet"));
    RegisterFormClass(QStringLiteral("TfrmBrwUnderenheter"), FormClass<TfrmBrwUnderenheter>());
    // The small registers of an addressee: contact log, contact persons,
    // appointments, copy-to addressees, trades and attached addressees.
    RegisterEditForm<TfrmEdtKontakter>(QStringLiteral("TfrmEdtKontakter"));
    RegisterFormClass(QStringLiteral("TfrmBrwKontakter"), FormClass<TfrmBrwKontakter>());
    RegisterEditForm<TfrmEdtKontaktpers>(QStringLiteral("TfrmEdtKontaktpers"));
    RegisterFormClass(QStringLiteral("TfrmBrwKontaktpers"), FormClass<TfrmBrwKontaktpers>());
    RegisterFormClass(QStringLiteral("TfrmBrwAvtaler"), FormClass<TfrmBrwAvtaler>());
    RegisterEditForm<TfrmEdtKopitil>(QStringLiteral("TfrmEdtKopitil"));
    RegisterFormClass(QStringLiteral("TbrwKopitil"), FormClass<TbrwKopitil>());
    RegisterEditForm<TfrmEdtBransjer>(QStringLiteral("TfrmEdtBransjer"));
    RegisterFormClass(QStringLiteral("TbrwAdrLookup"), FormClass<TbrwAdrLookup>());
    // The code wizard beside the code of a new addressee.
    AdrExtensions().CodeWizard = [](QWidget* owner) { return TfrmWizzREKV::Run(owner); };
    // "Endre Rekv. kode" of the addressee list.
    AdrExtensions().ChangeCode = [](QWidget* owner, const QString& oldCode) { return TfrmChangeRekv::Run(owner, oldCode); };
    InstallCodeTableWindows();
    AdrExtensions().UpdateCategories = UpdateAddresseeCategories;
    AdrExtensions().BusinessRegister = RunBusinessRegister;
    AdrExtensions().NaceDialog = ChooseNaceCode;
    InstallInvoiceWindows();
}
