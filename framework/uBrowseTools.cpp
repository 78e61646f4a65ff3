#include "uBrowseTools.h"

#include "uColumnLayout.h"
#include "uFrmBrowse.h"
#include "uListListing.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Clock.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

TBrowseTools::TBrowseTools(TfrmBrowse& list) : QObject(&list), list_(list)
{
    setObjectName(QStringLiteral("browseTools"));
    zv::db::TableDataSet& table = *list.ListTable();
    Search = new TBrowseSearch(&list, table, list.objectName());
    Search->GridFields = [this] {
        QVector<zv::db::Field*> fields;
        for (int c = 0; c < list_.gridModel->columnCount(); ++c)
            if (zv::db::Field* f = list_.gridModel->columnField(c)) fields << f;
        return fields;
    };
    Search->UpdateRelations = [this] { list_.UpdateRelations(); };
    list.layoutMain->insertWidget(list.layoutMain->indexOf(list.dbgBrowse), Search->pnlFind);

    Sort = new TBrowseSort(&list, *list.gridModel, table, list.lblSok, list.cbSok);
    Tree = new TBrowseTree(&list, table, list.objectName());
    Tree->CacheFolder = LocalPath;
    Tree->BaseFilter = Search->BaseFilter;
    Tree->BaseScopeValue = Search->BaseScopeValue;
    Sort->CanSort = [this] {
        return !list_.IsChildGrid() && !Search->pnlFind->isVisible() && !Tree->twBrowse->isVisible();
    };

    list.acFind->setCheckable(true);
    connect(list.acFind, &QAction::toggled, this, [this](bool on) { Search->SetPanelVisible(on); });
    list.dbgBrowse->horizontalHeader()->setSectionsClickable(true);
    connect(list.dbgBrowse->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { Sort->TitleClick(logical); });
    list.installEventFilter(this);
    if (list.isVisible()) LoadColumns();
}

TBrowseTools* TBrowseTools::Of(const TfrmBrowse* list)
{
    return list ? list->findChild<TBrowseTools*>(QStringLiteral("browseTools"), Qt::FindDirectChildrenOnly) : nullptr;
}

QString TBrowseTools::ColumnLayoutFile() const
{
    return ColumnLayoutPath(LocalPath, list_.objectName(), SecClass ? SecClass->UserCode : QString());
}

void TBrowseTools::LoadColumns()
{
    columnsLoaded_ = true;
    ::LoadColumns(*list_.dbgBrowse, *list_.gridModel, ColumnLayoutFile());
}

void TBrowseTools::SaveColumns()
{
    if (columnsLoaded_ && !LocalPath.isEmpty()) ::SaveColumns(*list_.dbgBrowse, *list_.gridModel, ColumnLayoutFile());
}

void TBrowseTools::ResetColumns()
{
    ::ResetColumns(*list_.dbgBrowse, *list_.gridModel, ColumnLayoutFile());
}

void TBrowseTools::PrintList()
{
    ListToHTML(list_.windowTitle(), list_.dbgBrowse, zv::sys::Clock::current().now());
}

bool TBrowseTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &list_) {
        if (event->type() == QEvent::Show && !columnsLoaded_) LoadColumns();
        else if (event->type() == QEvent::Close) SaveColumns();
    }
    return QObject::eventFilter(watched, event);
}
