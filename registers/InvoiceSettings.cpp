/*
 * Reads and writes the sender's fixed invoice data in section "Faktura" of Faktura.ini in the
 * program folder. Each call opens the file afresh through Ini(). As a result, DaysToPayment,
 * StoredVatRate and VatRate read the file itself rather than a loaded copy.
 */
#include "InvoiceSettings.h"

#include "InvoiceRules.h"

#include "sys/Folders.h"
#include "sys/IniFile.h"

#include <QDir>

namespace {

const QString kSection = QStringLiteral("Faktura");

zv::sys::IniFile Ini() { return zv::sys::IniFile(TInvoiceSettings::IniPath()); }

QString InProgramFolder(const QString& name)
{
    const QString folder = zv::sys::Folders::programFolder();
    const QString found = zv::sys::Folders::findFile(folder, name);
    // When findFile finds nothing, the program folder's path for the name is still returned, so
    // callers always get a path.
    return found.isEmpty() ? QDir(folder).filePath(name) : found;
}

} // namespace

QString TInvoiceSettings::IniPath() { return InProgramFolder(QStringLiteral("Faktura.ini")); }

QString TInvoiceSettings::TemplatePath() { return InProgramFolder(QStringLiteral("Faktura1.doc")); }

TInvoiceSettings TInvoiceSettings::Load()
{
    const zv::sys::IniFile ini = Ini();
    TInvoiceSettings s;
    s.Navn = ini.readString(kSection, QStringLiteral("Navn"));
    s.Postadresse = ini.readString(kSection, QStringLiteral("Postadresse"));
    s.Postnr = ini.readString(kSection, QStringLiteral("Postnr"));
    s.Telefon = ini.readString(kSection, QStringLiteral("Telefon"));
    // Fourteen days when Forfall is missing.
    s.Forfall = ini.readInteger(kSection, QStringLiteral("Forfall"), 14);
    s.Konto = ini.readString(kSection, QStringLiteral("Konto"));
    s.Mva = ini.readString(kSection, QStringLiteral("MVA"));
    return s;
}

bool TInvoiceSettings::Save() const
{
    zv::sys::IniFile ini = Ini();
    // The && chain stops at the first failed write: the keys after it are not written, and false
    // is returned.
    return ini.writeString(kSection, QStringLiteral("Navn"), Navn)
           && ini.writeString(kSection, QStringLiteral("Postadresse"), Postadresse)
           && ini.writeString(kSection, QStringLiteral("Postnr"), Postnr)
           && ini.writeString(kSection, QStringLiteral("Telefon"), Telefon)
           && ini.writeInteger(kSection, QStringLiteral("Forfall"), Forfall)
           && ini.writeString(kSection, QStringLiteral("Konto"), Konto)
           && ini.writeString(kSection, QStringLiteral("MVA"), Mva);
}

int TInvoiceSettings::DaysToPayment() { return Ini().readInteger(kSection, QStringLiteral("Forfall"), 14); }

// "25" is used only when the key is absent. A stored value that is unusable is returned as it
// stands, and VatRate then gives nothing.
QString TInvoiceSettings::StoredVatRate() { return Ini().readString(kSection, QStringLiteral("MVA"), QStringLiteral("25")); }

std::optional<int> TInvoiceSettings::VatRate() { return VatRateFromText(StoredVatRate()); }
