/*
 * Builds the details window as a frameless widget holding one sunken panel, painted in the base
 * colour inside a one-pixel margin, which subclasses fill.
 */
#include "uInfoWindow.h"

#include <QVBoxLayout>

TfrmInfoWin::TfrmInfoWin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoWin"));
    setWindowTitle(QStringLiteral("Detaljer"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    PnlInfo = new QFrame(this);
    PnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    PnlInfo->setFrameShape(QFrame::Panel);
    PnlInfo->setFrameShadow(QFrame::Sunken);
    PnlInfo->setAutoFillBackground(true);
    PnlInfo->setBackgroundRole(QPalette::Base);
    layout->addWidget(PnlInfo);
}
