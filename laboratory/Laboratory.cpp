#include "Laboratory.h"

#include "zvBrwTsnLab.h"
#include "zvBrwTsnLabAnalyser.h"
#include "zvEdtTsnLab.h"
#include "zvEdtTsnLabAnalyser.h"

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
