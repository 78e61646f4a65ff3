#include "zvNewPass.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* PasswordEdit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(6);
    // Stored and compared in upper case: typed so.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        if (text == text.toUpper()) return;
        const int at = e->cursorPosition();
        e->setText(text.toUpper());
        e->setCursorPosition(at);
    });
    return e;
}

} // namespace

TfrmNewPass::TfrmNewPass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewPass"));
    setWindowTitle(QStringLiteral("Nytt passord...."));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = PasswordEdit("Edit1");
    Edit2 = PasswordEdit("Edit2");
    Label2 = new QLabel(QStringLiteral("Bekreft passordet:"));
    form->addRow(QStringLiteral("Nytt passord (max 6)"), Edit1);
    form->addRow(Label2, Edit2);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("&OK"));
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Avbryt"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (bOK->isEnabled()) accept();
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    Edit1Change();
}

void TfrmNewPass::Edit1Change()
{
    const bool first = !Edit1->text().isEmpty();
    Edit2->setEnabled(first);
    Label2->setEnabled(first);
    bOK->setEnabled(first && Edit2->text() == Edit1->text());
}

QString TfrmNewPass::Password() const
{
    return Edit1->text().toUpper();
}

std::optional<QString> TfrmNewPass::Run(QWidget* owner)
{
    TfrmNewPass dialog(owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Password();
}
