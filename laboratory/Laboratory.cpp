#include "Laboratory.h"

#include "zvBrwLab.h"
#include "zvBrwOrdre.h"
#include "zvBrwOrdreList.h"
#include "zvBrwProver.h"
#include "zvBrwTsnLab.h"
#include "zvBrwTsnLabAnalyser.h"
#include "zvBrwTsnLabTilordne.h"
#include "zvEdtAnalyseTab.h"
#include "zvEdtLabSerie.h"
#include "zvEdtOrdre.h"
#include "zvEdtProver.h"
#include "zvEdtTsnLab.h"
#include "zvEdtTsnLabAnalyser.h"
#include "zvEdtTsnLabTilordne.h"
#include "LabDataImport.h"
#include "zvDlgOverforing.h"
#include "zvLangElements.h"
#include "zvOnline.h"
#include "zvSvarTekster.h"
#include "zvUttakssted.h"
#include "zvBrwArbList.h"
#include "zvEdtArbList.h"

#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"

namespace {

TLabSettingsOpener& SettingsOpener()
{
    static TLabSettingsOpener opener;
    return opener;
}

} // namespace

void InstallLaboratoryWindows()
{
    RegisterFormClass(QStringLiteral("TfrmBrwTsnLab"), FormClass<TfrmBrwTsnLab>());
    RegisterFormClass(QStringLiteral("TfrmBrwTsnLabAnalyser"), FormClass<TfrmBrwTsnLabAnalyser>());
    RegisterEditForm<TfrmEdtTsnLab>(QStringLiteral("TfrmEdtTsnLab"));
    RegisterEditForm<TfrmEdtTsnLabAnalyser>(QStringLiteral("TfrmEdtTsnLabAnalyser"));
    // Orders: the panel the addressee and inspection windows embed, the
    // main window's list, the record window.
    RegisterFormClass(QStringLiteral("TfrmBrwOrdre"), FormClass<TfrmBrwOrdre>());
    RegisterFormClass(QStringLiteral("TfrmBrwOrdreList"), FormClass<TfrmBrwOrdreList>());
    RegisterEditForm<TfrmEdtOrdre>(QStringLiteral("TfrmEdtOrdre"));
    // The code windows the lookup module opens as "TsnAnalyse" and "TsnMateriale".
    RegisterEditForm<TfrmEdtAnalyseTab>(QStringLiteral("TfrmEdtAnalyseTab"));
    RegisterEditForm<TfrmEdtMaterialeTab>(QStringLiteral("TfrmEdtMaterialeTab"));
    // The laboratory series with their samples.
    RegisterFormClass(QStringLiteral("TfrmBrwLab"), FormClass<TfrmBrwLab>());
    RegisterFormClass(QStringLiteral("TfrmBrwProver"), FormClass<TfrmBrwProver>());
    RegisterEditForm<TfrmEdtLabSerie>(QStringLiteral("TfrmEdtLabSerie"));
    RegisterEditForm<TfrmEdtProver>(QStringLiteral("TfrmEdtProver"));
    // The laboratory import: the main window's "&Les inn labdata" and the
    // map registers of its ties.
    RegisterAreaAction(QStringLiteral("acLabImport"), [](QWidget* main) { ImportLabData(main); });
    RegisterFormClass(QStringLiteral("TfrmBrwTsnLabTilordne"), FormClass<TfrmBrwTsnLabTilordne>());
    RegisterFormClass(QStringLiteral("TfrmBrwTsnLabTilordneTab"), FormClass<TfrmBrwTsnLabTilordneTab>());
    RegisterEditForm<TfrmEdtTsnLabTilordne>(QStringLiteral("TfrmEdtTsnLabTilordne"));
    RegisterEditForm<TfrmEdtTsnLabTilordneTab>(QStringLiteral("TfrmEdtTsnLabTilordneTab"));
    // The small registers: online clients, reply texts, language elements,
    // events and sampling places.
    RegisterFormClass(QStringLiteral("TfrmBrwOnline"), FormClass<TfrmBrwOnline>());
    RegisterEditForm<TfrmEdtOnline>(QStringLiteral("TfrmEdtOnline"));
    RegisterFormClass(QStringLiteral("TfrmBrwSvarTekster"), FormClass<TfrmBrwSvarTekster>());
    RegisterEditForm<TfrmEdtSvarTekster>(QStringLiteral("TfrmEdtSvarTekster"));
    RegisterFormClass(QStringLiteral("TfrmBrwLangElements"), FormClass<TfrmBrwLangElements>());
    RegisterEditForm<TfrmEdtLangElement>(QStringLiteral("TfrmEdtLangElement"));
    RegisterFormClass(QStringLiteral("TfrmBrwHendelser"), FormClass<TfrmBrwHendelser>());
    RegisterEditForm<TfrmEdtHendelser>(QStringLiteral("TfrmEdtHendelser"));
    RegisterFormClass(QStringLiteral("TfrmBrwUttakssted"), FormClass<TfrmBrwUttakssted>());
    RegisterEditForm<TfrmEdtUttakssted>(QStringLiteral("TfrmEdtUttakssted"));
    // The main window's "Overføring av besvarte".
    RegisterFormClass(QStringLiteral("TfrmDlgOverforing"), FormClass<TfrmDlgOverforing>());
    // Work lists: the main window's "Arbeidslister" and their record window.
    RegisterFormClass(QStringLiteral("TfrmBrwArbList"), FormClass<TfrmBrwArbList>());
    RegisterEditForm<TfrmEdtArbList>(QStringLiteral("TfrmEdtArbList"));
}

void SetLabSettingsOpener(TLabSettingsOpener opener)
{
    SettingsOpener() = std::move(opener);
}

void OpenLabSettings(QWidget* owner)
{
    if (SettingsOpener())
        SettingsOpener()(owner);
    else
        ShowNotYetAvailable();
}
