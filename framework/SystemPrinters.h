// TSystemPrinters: the printers this machine has installed and its default
// one, asked in one place so that the print dialog, the label dialog and the
// printer checks agree, and so tests can set them (ScopedSystemPrinters).
//
// PrinterFor() is the one rule for a printer named in the settings: an
// installed name is used as it stands; none gives the default printer; a name
// that is not installed gives the default printer too, and the notice then
// says so in Norwegian, so a print never goes somewhere the user did not
// expect without a word.
#pragma once

#include "sys/Service.h"

#include <QString>
#include <QStringList>

class TSystemPrinters {
public:
    virtual ~TSystemPrinters() = default;

    static TSystemPrinters& current() { return zv::sys::ServiceSlot<TSystemPrinters>::current(); }
    // The printers of the desktop's print system.
    static TSystemPrinters& standard();

    virtual QStringList Names() const;
    // Empty when there is none.
    virtual QString DefaultName() const;

    struct Choice {
        QString printer;   // where the print goes; empty when the machine has no printer
        QString notice;    // why it is not the configured one; empty when it is or none was
    };
    // `role` names the setting in the notice ("felles skriver", "etikettskriver").
    Choice PrinterFor(const QString& configured, const QString& role) const;
};

using ScopedSystemPrinters = zv::sys::ScopedService<TSystemPrinters>;

// A fixed printer list (tests, and machines without a print system).
class TFixedPrinters : public TSystemPrinters {
public:
    TFixedPrinters(QStringList names, QString defaultName)
        : names_(std::move(names)), default_(std::move(defaultName))
    {
    }
    QStringList Names() const override { return names_; }
    QString DefaultName() const override { return default_; }

private:
    QStringList names_;
    QString default_;
};
