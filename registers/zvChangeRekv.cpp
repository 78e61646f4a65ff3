#include "zvChangeRekv.h"

#include "AdrCodeChange.h"
#include "AdrExtensions.h"

#include "framework/LookUpSettings.h"
#include "framework/VxLookUp.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using zv::sys::Dialogs;

TfrmChangeRekv::TfrmChangeRekv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeRekv"));
    setWindowTitle(QStringLiteral("Endre REKV kode..."));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    eKode = new TVxLookUp(this);
    eKode->setObjectName(QStringLiteral("eKode"));
    if (dmLookup) SetLookUp(*eKode, {dmLookup->tNMkadr, "REKV", "NAVN#NAVN2#ADRESSE#POSTNR#TELEFON", "", "", "NMKADR2"});
    form->addRow(QStringLiteral("Velg adressat / gammel kode:"), eKode);
    auto* row = new QHBoxLayout;
    eNyKode = new QLineEdit(this);
    eNyKode->setObjectName(QStringLiteral("eNyKode"));
    eNyKode->setMaxLength(6);
    row->addWidget(eNyKode);
    btnWizard = new QToolButton(this);
    btnWizard->setObjectName(QStringLiteral("btnWizard"));
    btnWizard->setText(QStringLiteral("V"));
    btnWizard->setToolTip(QStringLiteral("Veiviser for ny adressatkode"));
    row->addWidget(btnWizard);
    form->addRow(QStringLiteral("Ny kode:"), row);
    lblNy = new QLabel(this);
    lblNy->setObjectName(QStringLiteral("lblNy"));
    lblNy->hide();
    form->addRow(lblNy);

    // The records of the table at hand, and the tables done.
    pbRecords = new QProgressBar(this);
    pbRecords->setObjectName(QStringLiteral("pbRecords"));
    pbRecords->setValue(0);
    layout->addWidget(pbRecords);
    pbTables = new QProgressBar(this);
    pbTables->setObjectName(QStringLiteral("pbTables"));
    pbTables->setValue(0);
    layout->addWidget(pbTables);
    lvResult = new QTreeWidget(this);
    lvResult->setObjectName(QStringLiteral("lvResult"));
    lvResult->setHeaderLabels({QStringLiteral("Tabell"), QStringLiteral("Felt"), QStringLiteral("Antall konvertert")});
    lvResult->setRootIsDecorated(false);
    layout->addWidget(lvResult, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bFortsett = new QPushButton(QStringLiteral("&Fortsett"), this);
    bFortsett->setObjectName(QStringLiteral("bFortsett"));
    bFortsett->setEnabled(false);
    bAvslutt = new QPushButton(QStringLiteral("&Avslutt"), this);
    bAvslutt->setObjectName(QStringLiteral("bAvslutt"));
    buttons->addWidget(bFortsett);
    buttons->addWidget(bAvslutt);
    layout->addLayout(buttons);

    connect(eNyKode, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = eNyKode->cursorPosition();
        eNyKode->setText(text.toUpper());
        eNyKode->setCursorPosition(at);
        NewCodeChanged();
    });
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == eNyKode) NewCodeEntered();
    });
    connect(btnWizard, &QToolButton::clicked, this, [this] { OpenWizard(); });
    connect(bFortsett, &QPushButton::clicked, this, [this] { Continue(); });
    connect(bAvslutt, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 480);
}

TfrmChangeRekv::~TfrmChangeRekv()
{
    // The focused edit gives up the focus as the dialog's widgets are taken
    // down, after this body: the dialog no longer hears of it then.
    disconnect(focusConnection_);
}

void TfrmChangeRekv::SetOldCode(const QString& code)
{
    eKode->setText(code.trimmed());
}

QString TfrmChangeRekv::OldCode() const
{
    return eKode->text().trimmed().toUpper();
}

QString TfrmChangeRekv::NewCode() const
{
    return eNyKode->text().trimmed().toUpper();
}

void TfrmChangeRekv::NewCodeEntered()
{
    eNyKode->selectAll();
    if (dmLookup && !dmLookup->FindAdr(OldCode(), false)) {
        Dialogs::current().message(QStringLiteral("Du må velge en gyldig adressat å konvertere fra!"));
        eKode->setFocus();
    }
}

void TfrmChangeRekv::NewCodeChanged()
{
    bFortsett->setEnabled(false);
    const QString code = NewCode();
    if (code.size() != 6) return;
    if (code == OldCode()) {
        Dialogs::current().message(QStringLiteral("Du må oppgi to ulike koder!"));
        return;
    }
    if (!dmLookup || !dmLookup->FindAdr(code, false)) {
        lblNy->hide();
        merge_ = false;
        bFortsett->setEnabled(true);
        return;
    }
    zv::db::TableDataSet& a = *dmLookup->tNMkadr;
    const QString postnr = Text(a, "POSTNR").trimmed();
    QString poststed;
    if (!postnr.isEmpty()) dmLookup->GetPoststed(postnr, poststed);
    const QString other = Text(a, "NAVN").trimmed() + QLatin1Char('\r') + Text(a, "ADRESSE").trimmed() + QLatin1Char('\r')
                          + Text(a, "ADR2").trimmed() + QLatin1Char('\r') + (postnr + QLatin1Char(' ') + poststed).trimmed();
    lblNy->setText(QString(other).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    lblNy->show();
    const bool yes = Dialogs::current().yesNo(code + QStringLiteral(" finnes fra før!\rVil du slå sammen adressaten med\r")
                                                  + other + QStringLiteral("?\rRekv-koden for begge blir da: ") + code,
                                              QStringLiteral("Konvertering av koder"), zv::sys::DialogButton::Yes,
                                              zv::sys::DialogIcon::Warning);
    if (!yes) {
        eNyKode->clear();
        lblNy->clear();
        lblNy->hide();
        eNyKode->setFocus();
        return;
    }
    merge_ = true;
    bFortsett->setEnabled(true);
    Continue();
}

void TfrmChangeRekv::Continue()
{
    bFortsett->setEnabled(false);
    bAvslutt->setEnabled(false);
    if (merge_ && !Dialogs::current().yesNo(QStringLiteral("Du har valgt å slå sammen adressater! Er du sikker?"),
                                            QStringLiteral("Konvertering"), zv::sys::DialogButton::Yes,
                                            zv::sys::DialogIcon::Warning)) {
        eNyKode->clear();
        lblNy->clear();
        bAvslutt->setEnabled(true);
        return;
    }
    lvResult->clear();
    TAdrCodeChange change(DataPath);
    change.Progress = [this](int done, int total) {
        pbTables->setMaximum(total);
        pbTables->setValue(done);
        pbRecords->setValue(0);
    };
    change.RecordProgress = [this](int done, int total) {
        pbRecords->setMaximum(total);
        pbRecords->setValue(done);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TCodeChangeOutcome outcome = change.Run(OldCode(), NewCode(), merge_);
    QApplication::restoreOverrideCursor();
    for (const TCodeChangeRow& row : outcome.rows) {
        auto* item = new QTreeWidgetItem(lvResult, {row.file, row.field, QString::number(row.count)});
        item->setCheckState(0, Qt::Checked);
    }
    pbRecords->setValue(0);
    pbTables->setValue(0);
    merge_ = false;
    bAvslutt->setEnabled(true);
    if (!outcome.done) {
        Dialogs::current().warning(outcome.message, QStringLiteral("Konvertering av koder"));
        return;
    }
    changedTo_ = NewCode();
    if (dmLookup)
        for (zv::db::TableDataSet* t : {dmLookup->tNMkadr, dmLookup->tNMKAdrVirid}) t->refresh();
    Dialogs::current().message(QStringLiteral("Ferdig konvertert!"));
}

void TfrmChangeRekv::OpenWizard()
{
    if (!AdrExtensions().CodeWizard) return;
    if (const std::optional<QString> code = AdrExtensions().CodeWizard(this)) {
        eNyKode->setText(*code);
        NewCodeChanged();
    }
}

std::optional<QString> TfrmChangeRekv::Run(QWidget* owner, const QString& oldCode)
{
    TfrmChangeRekv dialog(owner);
    dialog.SetOldCode(oldCode);
    dialog.exec();
    if (dialog.ChangedTo().isEmpty()) return std::nullopt;
    return dialog.ChangedTo();
}
