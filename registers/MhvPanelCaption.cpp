#include "MhvPanelCaption.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char kCaption[] = "PanelCaption";

} // namespace

void SetPanelCaption(QWidget* panel, const QString& caption)
{
    if (panel) panel->setProperty(kCaption, caption);
}

QString PanelCaption(const QWidget* list)
{
    const QWidget* panel = list ? list->parentWidget() : nullptr;
    return panel ? panel->property(kCaption).toString() : QString();
}

void TakePanelCaption(QWidget& list)
{
    const QString caption = PanelCaption(&list);
    if (!caption.isEmpty()) list.setWindowTitle(caption);
}
