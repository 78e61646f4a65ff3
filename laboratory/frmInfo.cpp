/*
 * A hint dialog: a word-wrapped text in a body layout that a descendant can extend, a "do not show
 * again" box and an OK button. The choice is a registry value "Show", kept in a section named
 * after objectName under a key of the program title. ShowIfWanted reads that value and OkClick
 * writes it.
 */
#include "frmInfo.h"

#include "sys/ApplicationTitle.h"
#include "sys/Registry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kShow = QStringLiteral("Show");

zv::sys::Registry ProgramKey()
{
    return zv::sys::Registry(QStringLiteral("Software\\Vorlix\\") + zv::sys::applicationTitle());
}

} // namespace

TfrmInfo::TfrmInfo(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Tips..."));
    auto* layout = new QVBoxLayout(this);
    body_ = new QVBoxLayout;
    lblText = new QLabel;
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblText->setMinimumWidth(360);
    body_->addWidget(lblText);
    layout->addLayout(body_);
    cbIkkeVis = new QCheckBox(QStringLiteral("Ikke vis denne meldingen neste gang"));
    cbIkkeVis->setObjectName(QStringLiteral("cbIkkeVis"));
    layout->addWidget(cbIkkeVis);
    auto* buttons = new QDialogButtonBox;
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    layout->addWidget(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
}

void TfrmInfo::SetText(const QString& text)
{
    lblText->setText(text);
}

bool TfrmInfo::ShowWanted() const
{
    // An unset value reads as true, so a hint the user never answered is shown.
    return ProgramKey().readBool(objectName(), kShow, true);
}

bool TfrmInfo::ShowIfWanted()
{
    if (!ShowWanted())
        return false;
    exec();
    return true;
}

void TfrmInfo::OkClick()
{
    // The value is stored inverted, so a ticked box writes false; closing the dialog without OK
    // writes nothing.
    ProgramKey().writeBool(objectName(), kShow, !cbIkkeVis->isChecked());
    accept();
}
