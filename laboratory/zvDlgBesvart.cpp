#include "zvDlgBesvart.h"

#include "core/zvDmLookup.h"

#include "framework/VxLookUp.h"
#include "sys/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmDlgBesvart::TfrmDlgBesvart(QWidget* parent) : TfrmDlgBase(parent)
{
    setObjectName(QStringLiteral("frmDlgBesvart"));
    setWindowTitle(QStringLiteral("Bekrefte labjournal"));
    resize(460, 230);
    auto* layout = new QVBoxLayout(Panel1);
    auto* text = new QLabel(QStringLiteral("Denne labserien er gjennomlest og godkjent av følgende saksbehandlere:"));
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* edit = new TVxLookUp(Panel1);
        edit->setObjectName(QStringLiteral("l") + QString::number(i + 1));
        edit->ExtraBtnShow = false;
        if (dmLookup) {
            edit->FindTable = dmLookup->tSaksbeh;
            edit->FindPrefix = QStringLiteral("I");
            edit->FindPrefixField = QStringLiteral("T");
            edit->FindResultKey = QStringLiteral("KODE");
            edit->FindEvalString = QStringLiteral("TEKST");
        }
        edit->setMaximumWidth(90);
        grid->addWidget(edit, i, 0);
        grid->addWidget(edit->FindLabel(), i, 1);
        lookups_[size_t(i)] = edit;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    lookups_[0]->setFocus();
}

std::array<QString, 3> TfrmDlgBesvart::Officers() const
{
    std::array<QString, 3> codes;
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = lookups_[i]->text().trimmed().toUpper();
    return codes;
}

// An approval names real users: a code nobody has is refused before the
// series is changed.
void TfrmDlgBesvart::accept()
{
    for (const QString& code : Officers()) {
        if (code.isEmpty() || !dmLookup)
            continue;
        QString name;
        dmLookup->GetSaksbehNavn(code, name);
        if (name.trimmed().isEmpty()) {
            zv::sys::Dialogs::current().warning(QStringLiteral("Finner ingen saksbehandler med koden ") + code
                                                + QStringLiteral("."),
                                                windowTitle());
            return;
        }
    }
    TfrmDlgBase::accept();
}
