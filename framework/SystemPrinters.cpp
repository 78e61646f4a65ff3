#include "SystemPrinters.h"

#include "report/Output.h"

TSystemPrinters& TSystemPrinters::standard()
{
    static TSystemPrinters printers;
    return printers;
}

// The same printers the report engine prints on.
QStringList TSystemPrinters::Names() const { return zv::report::printerNames(); }

QString TSystemPrinters::DefaultName() const { return zv::report::defaultPrinterName(); }

TSystemPrinters::Choice TSystemPrinters::PrinterFor(const QString& configured, const QString& role) const
{
    const QString name = configured.trimmed();
    if (!name.isEmpty() && Names().contains(name)) return {name, {}};
    const QString fallback = DefaultName();
    if (fallback.isEmpty()) return {{}, QStringLiteral("Det er ingen skriver på denne maskinen")};
    // None chosen in the settings: the default printer is what the user asked for.
    if (name.isEmpty()) return {fallback, {}};
    return {fallback, QStringLiteral("Skriveren \"") + name + QStringLiteral("\" (") + role
                          + QStringLiteral(") er ikke installert på denne maskinen.\rUtskriften går til standardskriveren \"")
                          + fallback + QStringLiteral("\".")};
}
