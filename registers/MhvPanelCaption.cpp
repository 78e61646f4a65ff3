/*
 * Keeps a panel's caption in two dynamic properties of the panel widget. A docked list reads them
 * through its parent widget and, when an addressee id is set, appends that addressee's name,
 * looked up at the time of reading.
 */
#include "MhvPanelCaption.h"

#include "core/zvDmLookup.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char kCaption[] = "PanelCaption";
constexpr char kAddressee[] = "PanelAddressee";

} // namespace

void SetPanelCaption(QWidget* panel, const QString& caption)
{
    if (!panel) return;
    panel->setProperty(kCaption, caption);
    // Clearing the addressee stops an earlier SetPanelAddressee from appending a name to this
    // caption.
    panel->setProperty(kAddressee, QVariant());
}

void SetPanelAddressee(QWidget* panel, const QString& heading, const QString& virid)
{
    if (!panel) return;
    panel->setProperty(kCaption, heading);
    panel->setProperty(kAddressee, virid);
}

QString PanelCaption(const QWidget* list)
{
    const QWidget* panel = list ? list->parentWidget() : nullptr;
    if (!panel) return {};
    const QVariant virid = panel->property(kAddressee);
    if (!virid.isValid()) return panel->property(kCaption).toString();
    QString name;
    AdrName(virid.toString(), true, name);
    return panel->property(kCaption).toString() + name;
}

void TakePanelCaption(QWidget& list)
{
    const QString caption = PanelCaption(&list);
    if (!caption.isEmpty()) list.setWindowTitle(caption);
}
