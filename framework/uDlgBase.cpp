/*
 * Lays out a dialog base: a client panel that takes all spare height above a fixed 41-pixel button
 * row with OK, "Avbryt" and "&Hjelp". OK accepts and "Avbryt" rejects. Both the help button and F1
 * open help at the context HelpContextOf reports for the dialog.
 */
#include "uDlgBase.h"

#include "uHelp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TfrmDlgBase::TfrmDlgBase(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDlgBase"));
    resize(508, 331);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Stretch 1 gives Panel1 all height the fixed button panel leaves over.
    layout->addWidget(Panel1, 1);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    layout->addWidget(Panel2);
    auto* buttons = new QHBoxLayout(Panel2);
    // The leading stretch pushes the three buttons to the right edge.
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // As default button, OK is pressed by Enter anywhere in the dialog, which accepts it.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Avbryt"), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("&Hjelp"), Panel2);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The context is looked up on each click, so a context set after construction (per page, say)
    // is the one shown.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ShowHelp(HelpContextOf(this)); });
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    f1->setObjectName(QStringLiteral("HelpKey"));
    connect(f1, &QShortcut::activated, this, [this] { ShowHelp(HelpContextOf(this)); });
}
