/*
 * Builds the "Faste oppl." tab as a form of seven inputs and a "Lagre" button. Load moves
 * TInvoiceSettings into the inputs and Shown reads them back out. Save first checks the MVA text
 * with VatRateFromText, the same rule the line computation relies on, so a rate the lines cannot
 * use is never written. SenderComplete checks the sender texts as they stand in the inputs, not as
 * stored in the file.
 */
#include "InvoiceSettingsPage.h"

#include "InvoiceRules.h"

#include "sys/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

QLineEdit* Edit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Puts a control and a unit label on one left-aligned row; the stretch keeps the control from
// widening.
QWidget* WithUnit(QWidget* control, const QString& unit)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addWidget(new QLabel(unit));
    layout->addStretch();
    return row;
}

} // namespace

TInvoiceSettingsPage::TInvoiceSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsFasteOppl"));
    auto* form = new QFormLayout(this);
    edNavn = Edit("edNavn");
    edAdresse = Edit("edAdresse");
    edPostnr = Edit("edPostnr");
    edTelefon = Edit("edTelefon");
    seForfall = new QSpinBox;
    seForfall->setObjectName(QStringLiteral("seForfall"));
    // The spin box keeps the days to the due date within 0..365.
    seForfall->setRange(0, 365);
    edKonto = Edit("edKonto");
    edMva = Edit("edMva");
    edMva->setMaximumWidth(50);
    form->addRow(QStringLiteral("Kontornavn:"), edNavn);
    form->addRow(QStringLiteral("Adresse:"), edAdresse);
    form->addRow(QStringLiteral("Postnr/Sted:"), edPostnr);
    form->addRow(QStringLiteral("Tlf. og OrgNr."), edTelefon);
    form->addRow(QStringLiteral("Standard forfall:"), WithUnit(seForfall, QStringLiteral("dager")));
    form->addRow(QStringLiteral("KontoNr:"), edKonto);
    form->addRow(QStringLiteral("MVA"), WithUnit(edMva, QStringLiteral("%")));
    btnLagre = new QPushButton(QStringLiteral("Lagre"));
    btnLagre->setObjectName(QStringLiteral("btnLagre"));
    // The button gets its own row with an empty label, and WithUnit keeps it at its natural width.
    form->addRow(QString(), WithUnit(btnLagre, QString()));
    // Save's result is dropped here, because Save itself tells the user about each failure.
    connect(btnLagre, &QPushButton::clicked, this, [this] { Save(); });
}

void TInvoiceSettingsPage::Load()
{
    const TInvoiceSettings s = TInvoiceSettings::Load();
    edNavn->setText(s.Navn);
    edAdresse->setText(s.Postadresse);
    edPostnr->setText(s.Postnr);
    edTelefon->setText(s.Telefon);
    seForfall->setValue(s.Forfall);
    edKonto->setText(s.Konto);
    edMva->setText(s.Mva);
}

TInvoiceSettings TInvoiceSettingsPage::Shown() const
{
    TInvoiceSettings s;
    s.Navn = edNavn->text();
    s.Postadresse = edAdresse->text();
    s.Postnr = edPostnr->text();
    s.Telefon = edTelefon->text();
    s.Forfall = seForfall->value();
    s.Konto = edKonto->text();
    // The MVA text is stored trimmed, matching the blanks VatRateFromText allows around the
    // number.
    s.Mva = edMva->text().trimmed();
    return s;
}

bool TInvoiceSettingsPage::Save()
{
    // A rate the lines cannot compute with is not stored.
    if (!VatRateFromText(edMva->text())) {
        // Nothing is written in this case; focus goes back to the MVA input for correction.
        zv::sys::Dialogs::current().warning(QStringLiteral("MVA må være et helt antall prosent, for eksempel 25."),
                                            QStringLiteral("Kan ikke lagre"));
        edMva->setFocus();
        return false;
    }
    // Saves what the inputs hold now, not what was loaded.
    if (Shown().Save()) return true;
    zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lagre de faste opplysningene i ")
                                      + TInvoiceSettings::IniPath() + QStringLiteral("."));
    return false;
}

bool TInvoiceSettingsPage::SenderComplete() const
{
    // Forfall and MVA are not checked here; each of the five sender texts must be non-blank.
    for (const QLineEdit* e : {edNavn, edAdresse, edPostnr, edTelefon, edKonto})
        if (e->text().trimmed().isEmpty()) return false;
    return true;
}
