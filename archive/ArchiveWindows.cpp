#include "ArchiveWindows.h"

#include "zvBrowseArkiv.h"
#include "zvBrwArkivMain.h"
#include "zvBrwPostListe.h"
#include "zvBrwSak.h"
#include "zvEdtArkiv.h"
#include "zvEdtSak.h"

#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"

void InstallArchiveWindows()
{
    RegisterEditForm<TfrmEdtArkiv>(QStringLiteral("TfrmEdtArkiv"));
    RegisterEditForm<TfrmEdtSak>(QStringLiteral("TfrmEdtSak"));
    RegisterFormClass(QStringLiteral("TfrmBrwArkivMain"), FormClass<TfrmBrwArkivMain>());
    RegisterFormClass(QStringLiteral("TfrmBrwArkiv"), FormClass<TfrmBrwArkiv>());
    RegisterFormClass(QStringLiteral("TfrmBrwSak"), FormClass<TfrmBrwSak>());
    InstallPostList();
}
