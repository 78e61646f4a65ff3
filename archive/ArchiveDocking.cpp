#include "ArchiveDocking.h"

#include "zvBrowseArkiv.h"

#include "core/uTraceList.h"

#include "framework/uGridManager.h"
#include "sys/Dialogs.h"

#include <QLayout>
#include <QVBoxLayout>

TfrmBrowse* DockCardList(QWidget* owner, QWidget* page, const QString& name,
                         const std::function<void(TfrmBrowse*, const QString&)>& link)
{
    TfrmBrowse* list = nullptr;
    try {
        if (GridManager) {
            list = GridManager->ShowForm<TfrmBrwArkiv>(owner, false, page, name);
        } else {
            list = new TfrmBrwArkiv(page);
            list->setObjectName(name);
            if (!page->layout())
                new QVBoxLayout(page);
            page->layout()->addWidget(list);
            list->show();
        }
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Arkivkort i ") + owner->objectName(), e);
        zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke vise arkivkortene: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (list)
        link(list, QStringLiteral("SAKAAR+SAKNR"));
    return list;
}
