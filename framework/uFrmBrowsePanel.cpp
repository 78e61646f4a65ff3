/*
 * Moves the list's grid into a vertical splitter with a detail panel under it, and hides that
 * panel whenever the window is a sub-list, checking again on each show and paint.
 */
#include "uFrmBrowsePanel.h"

#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

TfrmBrowsePanel::TfrmBrowsePanel(QWidget* parent) : TfrmBrowse(parent)
{
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    layoutMain->removeWidget(dbgBrowse);
    Splitter1->addWidget(dbgBrowse);
    panelUnder = new QWidget(Splitter1);
    panelUnder->setObjectName(QStringLiteral("panelUnder"));
    Splitter1->addWidget(panelUnder);
    // With stretch 3 to 1, extra height goes three parts to the grid and one to the panel.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    layoutMain->addWidget(Splitter1, 1);
}

void TfrmBrowsePanel::FormPaint()
{
    const bool show = !IsChildGrid();
    // Visibility is set only when it differs, so each paint does not set it again.
    if (panelUnder->isVisibleTo(this) != show) panelUnder->setVisible(show);
}

void TfrmBrowsePanel::paintEvent(QPaintEvent* event)
{
    FormPaint();
    TfrmBrowse::paintEvent(event);
}

void TfrmBrowsePanel::showEvent(QShowEvent* event)
{
    FormPaint();
    TfrmBrowse::showEvent(event);
}
