#include "ListTabs.h"

#include "FormClassRegistry.h"
#include "uFrmBrowse.h"

#include "core/uTraceList.h"
#include "db/Field.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TListTabs::TListTabs(QTabWidget* pages, QWidget* host, TLinkChild link)
    : QObject(pages), pages_(pages), host_(host), link_(std::move(link))
{
    current_ = pages_->currentIndex();
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) { OnCurrentChanged(index); });
}

QWidget* TListTabs::AddPage(const QString& caption, QWidget* content)
{
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("ts") + QString(caption).remove(QLatin1Char(' ')));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) layout->addWidget(content);
    pages_->addTab(page, caption);
    if (current_ < 0) current_ = pages_->currentIndex();
    return page;
}

QWidget* TListTabs::AddList(const TListTab& tab)
{
    QWidget* page = AddPage(tab.Caption, nullptr);
    tabs_.insert(page, tab);
    return page;
}

int TListTabs::IndexOf(const QString& caption) const
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption) return i;
    return -1;
}

QWidget* TListTabs::Page(const QString& caption) const
{
    const int i = IndexOf(caption);
    return i < 0 ? nullptr : pages_->widget(i);
}

TfrmBrowse* TListTabs::List(const QString& caption) const
{
    QWidget* page = Page(caption);
    return page ? lists_.value(page).data() : nullptr;
}

void TListTabs::SetTabVisible(const QString& caption, bool visible)
{
    const int i = IndexOf(caption);
    if (i >= 0 && pages_->isTabVisible(i) != visible) pages_->setTabVisible(i, visible);
}

bool TListTabs::IsTabVisible(const QString& caption) const
{
    const int i = IndexOf(caption);
    return i >= 0 && pages_->isTabVisible(i);
}

void TListTabs::ShowTab(const QString& caption)
{
    const int i = IndexOf(caption);
    if (i < 0 || !pages_->isTabVisible(i)) return;
    if (pages_->currentIndex() == i) {
        OnCurrentChanged(i);
        return;
    }
    // The window itself may always change the tab.
    const bool armed = armed_;
    armed_ = true;
    pages_->setCurrentIndex(i);
    armed_ = armed;
}

void TListTabs::ArmOnHover()
{
    armed_ = false;
    for (QWidget* w : {static_cast<QWidget*>(pages_), static_cast<QWidget*>(pages_->tabBar())}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void TListTabs::Arm()
{
    armed_ = true;
}

bool TListTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (!armed_) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::Enter:
            armed_ = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click before the mouse has moved over the tabs changes nothing.
            if (watched == pages_->tabBar()) return true;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TListTabs::OnCurrentChanged(int index)
{
    if (!armed_) {
        if (index != current_ && current_ >= 0 && current_ < pages_->count()) {
            const QSignalBlocker block(pages_);
            pages_->setCurrentIndex(current_);
        }
        return;
    }
    current_ = index;
    if (QWidget* page = pages_->widget(index)) Embed(page);
}

void TListTabs::Embed(QWidget* page)
{
    const auto it = tabs_.constFind(page);
    if (it == tabs_.constEnd() || !host_) return;
    const TListTab& tab = *it;
    try {
        TfrmBrowse* list = lists_.value(page);
        if (!list) {
            QObject* owner = tab.OwnedByTab ? static_cast<QObject*>(page) : static_cast<QObject*>(host_.data());
            owner->setProperty("Tag", tab.OwnerTag);
            list = ShowListClass(owner, tab.ClassName, page, tab.Name);
            if (!list) return;
            lists_.insert(page, list);
            if (zv::db::TableDataSet* table = list->ListTable()) {
                if (!tab.IndexName.isEmpty()) table->setIndexName(tab.IndexName);
                for (const QString& column : tab.HiddenColumns)
                    if (zv::db::Field* f = table->findField(column)) f->setVisible(false);
                list->Model()->rebuild();
            }
        }
        if (link_) link_(list, tab.Key);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Fane ") + tab.Caption + QStringLiteral(" i ") + host_->objectName(), e);
    }
}
