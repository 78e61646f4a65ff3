/*
 * Collects archive details for a document that is merged and archived: heading, addressee, case,
 * either three classification codes or one archive code, and two copy recipients. The fields start
 * from the reference values kept in the shared lookup module (dmLookup), topped up from the
 * addressee's fixed copy recipients, and on OK the edited values are written back there and the
 * dialog ends with 1; Cancel ends with 2. UsesKCodes chooses which code group is shown, and OK is
 * enabled only while heading and addressee are filled.
 */
#include "frmTsnRapport.h"

#include "ArchiveLookups.h"
#include "ArchiveSettings.h"
#include "zvSakDlgAdo.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "framework/VxLookUp.h"
#include "framework/uHelp.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A lookup edit with its result label beside it, as one row.
QWidget* LookupRow(QWidget* parent, TVxLookUp*& edit, const char* name, int width = 90)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Handed back through the reference, so the caller's member points to the new edit.
    edit = new TVxLookUp(row);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    line->addWidget(edit);
    // The edit's result label takes the rest of the row.
    line->addWidget(edit->FindLabel(), 1);
    return row;
}

QLabel* Coloured(QWidget* parent, const QString& text, const QColor& colour, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so the label's text is never read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

TfrmTsnRapport::TfrmTsnRapport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTsnRapport"));
    setWindowTitle(QStringLiteral("Arkivopplysninger..."));
    setProperty("helpContext", kHelpContext);
    BuildControls();
    // Only one of the two code groups is ever visible.
    const bool kcodes = UsesKCodes();
    gbKCodes->setVisible(kcodes);
    gbArkivkode->setVisible(!kcodes);
    FillFromReferenceCard();
    // The heading's starting text was set before textChanged was connected, so the OK state is
    // computed here once.
    UpdateOk();
}

void TfrmTsnRapport::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    top->setAutoFillBackground(true);
    QPalette navy = top->palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 0x80));
    top->setPalette(navy);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->addWidget(Coloured(top, QStringLiteral("Dokumentet som du skal flette blir automatisk arkivert.. "), Qt::white));
    topLayout->addWidget(Coloured(top, QStringLiteral("Disse opplysninger tas med til nye arkivkortet:"), Qt::white, true));
    layout->addWidget(top);

    auto* form = new QFormLayout;
    eOverskrift = new QLineEdit(QStringLiteral("TILSYNSRAPPORT"), this);
    eOverskrift->setObjectName(QStringLiteral("eOverskrift"));
    eOverskrift->setMaxLength(80);
    form->addRow(QStringLiteral("Overskrift:"), eOverskrift);
    QWidget* tilFra = LookupRow(this, eTilFraRekv, "eTilFraRekv");
    ArchiveLookups::Addressee(*eTilFraRekv);
    eTilFraRekv->FindEvalString = QStringLiteral("NAVN+NAVN2");
    // The extra button edits the addressee table only when the lookup module exists.
    eTilFraRekv->OnExtraBtnClick = [] {
        if (dmLookup)
            EditLookupTable(dmLookup->tAdr, QStringLiteral("Adressat"));
    };
    form->addRow(QStringLiteral("Til/Fra i Arkiv:"), tilFra);

    auto* sak = new QWidget(this);
    auto* sakLine = new QHBoxLayout(sak);
    sakLine->setContentsMargins(0, 0, 0, 0);
    lblSakAar = new QLabel(sak);
    lblSakAar->setObjectName(QStringLiteral("lblSakAar"));
    lblSakNr = new QLabel(sak);
    lblSakNr->setObjectName(QStringLiteral("lblSakNr"));
    lblSakTittel = Coloured(sak, QString(), Qt::blue);
    lblSakTittel->setObjectName(QStringLiteral("lblSakTittel"));
    auto* acSak = new QAction(QStringLiteral("Sak ( F5 )"), this);
    acSak->setObjectName(QStringLiteral("acSak"));
    acSak->setToolTip(QStringLiteral("Søk Sak"));
    // The action belongs to the dialog, so F5 works from any field; key and button both go through
    // acSak.
    acSak->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(acSak);
    auto* bSak = new QPushButton(acSak->text(), sak);
    bSak->setObjectName(QStringLiteral("bSak"));
    bSak->setToolTip(acSak->toolTip());
    connect(bSak, &QPushButton::clicked, acSak, &QAction::trigger);
    connect(acSak, &QAction::triggered, this, [this] { acSakExecute(); });
    sakLine->addWidget(lblSakAar);
    sakLine->addWidget(lblSakNr);
    sakLine->addWidget(lblSakTittel, 1);
    sakLine->addWidget(bSak);
    form->addRow(QStringLiteral("SakNr.:"), sak);
    layout->addLayout(form);

    gbKCodes = new QGroupBox(this);
    gbKCodes->setObjectName(QStringLiteral("gbKCodes"));
    auto* kform = new QFormLayout(gbKCodes);
    const struct {
        const char* caption;
        const char* name;
        const char* kind;
    } kcodes[] = {{"Fellesklasse", "eKFelles", "a"}, {"Fagklasse", "eKFag", "b"}, {"Tilleggsklasse", "eKTillegg", "c"}};
    for (int i = 0; i < 3; ++i) {
        QWidget* row = LookupRow(gbKCodes, eKCode[i], kcodes[i].name);
        const QString kind = QString::fromLatin1(kcodes[i].kind);
        // The kind letter gives both the lookup kind and its table name: a gives aKoder.
        ArchiveLookups::Code(*eKCode[i], kind, kind + QStringLiteral("Koder"));
        kform->addRow(QString::fromLatin1(kcodes[i].caption), row);
    }
    layout->addWidget(gbKCodes);
    gbArkivkode = new QGroupBox(this);
    gbArkivkode->setObjectName(QStringLiteral("gbArkivkode"));
    auto* aform = new QFormLayout(gbArkivkode);
    QWidget* arkiv = LookupRow(gbArkivkode, eArkivkode, "eArkivkode");
    // The single archive code uses kind M.
    ArchiveLookups::Code(*eArkivkode, QStringLiteral("M"), QStringLiteral("MKoder"));
    aform->addRow(QStringLiteral("Arkivkode:"), arkiv);
    layout->addWidget(gbArkivkode);

    auto* copies = new QFormLayout;
    for (int i = 0; i < 2; ++i) {
        QWidget* row = LookupRow(this, eKopiTil[i], i == 0 ? "eKopiTil1" : "eKopiTil2");
        ArchiveLookups::Addressee(*eKopiTil[i]);
        eKopiTil[i]->FindEvalString = QStringLiteral("NAVN+NAVN2#ADRESSE+POSTNR+STED");
        copies->addRow(i == 0 ? QStringLiteral("Kopi til 1:") : QStringLiteral("Kopi til 2:"), row);
    }
    layout->addLayout(copies);

    auto* buttons = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("Hjelp"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Avbryt"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn3, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Cancel ends with 2, not QDialog::Rejected (0), so callers compare the result with these
    // numbers.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });
    connect(eOverskrift, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(eTilFraRekv, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
}

QString TfrmTsnRapport::SakAar() const
{
    return lblSakAar->text();
}

QString TfrmTsnRapport::SakNr() const
{
    return lblSakNr->text();
}

bool TfrmTsnRapport::ShowsKCodes() const
{
    // isHidden answers before the dialog is shown, when isVisible would still be false.
    return !gbKCodes->isHidden();
}

void TfrmTsnRapport::UpdateOk()
{
    // Text of spaces only counts as empty.
    BitBtn1->setEnabled(!eTilFraRekv->text().trimmed().isEmpty() && !eOverskrift->text().trimmed().isEmpty());
}

// A card handed over from the archive fills what it knows; the addressee's
// fixed copy recipients for inspections fill what it leaves empty.
void TfrmTsnRapport::FillFromReferenceCard()
{
    // Nothing is filled unless the card names an addressee.
    if (!dmLookup || dmLookup->RefRekv.trimmed().isEmpty())
        return;
    const TdmLookup& ref = *dmLookup;
    eArkivkode->setText(ref.RefArksak.trimmed());
    eKCode[0]->setText(ref.RefKFelles.trimmed());
    eKCode[1]->setText(ref.RefKFag.trimmed());
    eKCode[2]->setText(ref.RefKTillegg.trimmed());
    eKopiTil[0]->setText(ref.RefKopiAdr1.trimmed());
    eKopiTil[1]->setText(ref.RefKopiAdr2.trimmed());
    lblSakAar->setText(ref.RefSakAar);
    lblSakNr->setText(ref.RefSakNr);
    zv::db::TableDataSet& fixed = *dmLookup->tNMK55;
    // The key is compared padded to six characters, the same as REKV below.
    const QString rekv = PadRight(ref.RefRekv.trimmed(), 6);
    // Returning here also skips the LookupTyped refresh at the end.
    if (!fixed.active() || !fixed.findKey(rekv, false))
        return;
    // The first fixed row fills copy 1 only when it is still empty and INSPDEL is J.
    if (eKopiTil[0]->text().trimmed().isEmpty() && Text(fixed, "INSPDEL") == QLatin1String("J"))
        eKopiTil[0]->setText(Text(fixed, "KOPITIL").trimmed());
    fixed.next();
    // The next row counts only if it is the same addressee's; it fills copy 2 under the same
    // conditions.
    if (!fixed.eof() && PadRight(Text(fixed, "REKV"), 6) == rekv && Text(fixed, "INSPDEL") == QLatin1String("J")
        && eKopiTil[1]->text().trimmed().isEmpty())
        eKopiTil[1]->setText(Text(fixed, "KOPITIL").trimmed());
    // The lookups are run so each result label follows the text just set.
    for (TVxLookUp* e : {eArkivkode, eKCode[0], eKCode[1], eKCode[2], eKopiTil[0], eKopiTil[1]})
        e->LookupTyped();
}

void TfrmTsnRapport::acSakExecute()
{
    const std::optional<TChosenCase> picked = PickCase(this, RunCasePicker);
    // A cancelled pick changes nothing.
    if (!picked)
        return;
    const TChosenCase& chosen = *picked;
    lblSakNr->setText(chosen.SakNr);
    lblSakAar->setText(chosen.SakAar);
    lblSakTittel->setText(chosen.Tittel.trimmed());
    // The case's codes replace whatever codes were set before.
    eKCode[0]->setText(chosen.KFelles.trimmed());
    eKCode[1]->setText(chosen.KFag.trimmed());
    eKCode[2]->setText(chosen.KTillegg.trimmed());
    for (TVxLookUp* e : eKCode)
        e->LookupTyped();
}

void TfrmTsnRapport::BitBtn1Click()
{
    // Guards calls made while OK is disabled.
    if (!BitBtn1->isEnabled())
        return;
    // Without the lookup module nothing is written, yet the dialog still ends with 1.
    if (dmLookup) {
        TdmLookup& ref = *dmLookup;
        ref.RefArksak = eArkivkode->text();
        ref.RefKFelles = eKCode[0]->text();
        ref.RefKFag = eKCode[1]->text();
        ref.RefKTillegg = eKCode[2]->text();
        ref.RefKopiAdr1 = eKopiTil[0]->text();
        ref.RefKopiAdr2 = eKopiTil[1]->text();
        ref.RefSakAar = lblSakAar->text();
        ref.RefSakNr = lblSakNr->text();
        ref.RefOverskrift = eOverskrift->text();
        // Values are written back untrimmed, as they stand in the fields.
        ref.RefRekv = eTilFraRekv->text();
    }
    done(1);
}
