/*
 * Makes the compact card list through the window-class registry. Any std::exception thrown while
 * making it goes to the trace and to the user and gives a null list. A list that was made is then
 * linked to its host by the case key SAKAAR+SAKNR.
 */
#include "ArchiveDocking.h"

#include "core/uTraceList.h"

#include "framework/FormClassRegistry.h"
#include "framework/uFrmBrowse.h"
#include "sys/Dialogs.h"

TfrmBrowse* DockCardList(QWidget* owner, QWidget* page, const QString& name,
                         const std::function<void(TfrmBrowse*, const QString&)>& link)
{
    TfrmBrowse* list = nullptr;
    try {
        list = ShowListClass(owner, QStringLiteral("TfrmBrwArkiv"), page, name);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Arkivkort i ") + owner->objectName(), e);
        zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke vise arkivkortene: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (list)
        link(list, QStringLiteral("SAKAAR+SAKNR"));
    return list;
}
