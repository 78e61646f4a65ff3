#include "ArchiveWindows.h"

#include "zvEdtArkiv.h"
#include "zvEdtSak.h"

#include "framework/RecordWindowRegistry.h"

void InstallArchiveWindows()
{
    RegisterEditForm<TfrmEdtArkiv>(QStringLiteral("TfrmEdtArkiv"));
    RegisterEditForm<TfrmEdtSak>(QStringLiteral("TfrmEdtSak"));
}
