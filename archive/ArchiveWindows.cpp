#include "ArchiveWindows.h"

#include "DocumentMerge.h"
#include "zvBrowseArkiv.h"
#include "zvBrwArkivMain.h"
#include "zvBrwPostListe.h"
#include "zvBrwKopier.h"
#include "zvBrwSak.h"
#include "zvBrwVedlegg.h"
#include "zvEdtArkiv.h"
#include "zvEdtSak.h"
#include "zvFrmDlgEpost.h"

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
    // The lists on the card window's tabs.
    RegisterFormClass(QStringLiteral("TfrmBrwVedlegg"), FormClass<TfrmBrwVedlegg>());
    RegisterFormClass(QStringLiteral("TfrmBrwKopier"), FormClass<TfrmBrwKopier>());
    InstallDocumentMerge();
    // The main window's "Epost".
    RegisterFormClass(QStringLiteral("TfrmDlgEpost"), FormClass<TfrmDlgEpost>());
}
