// The tab "Faste oppl." of the invoice window and of the window of accounts
// and articles: the sender's fixed data of Faktura.ini in seven edits,
// loaded when the tab's window is shown and written back by "Lagre".
#pragma once

#include "InvoiceSettings.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSpinBox;

class TInvoiceSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit TInvoiceSettingsPage(QWidget* parent = nullptr);

    // The stored data into the edits.
    void Load();
    // "Lagre": the edits into Faktura.ini; a file that cannot be written is
    // reported. False then.
    bool Save();
    // What the edits hold now.
    TInvoiceSettings Shown() const;
    // The five texts an invoice document needs are all filled in.
    bool SenderComplete() const;

private:
    QLineEdit* edNavn = nullptr;
    QLineEdit* edAdresse = nullptr;
    QLineEdit* edPostnr = nullptr;
    QLineEdit* edTelefon = nullptr;
    QSpinBox* seForfall = nullptr;
    QLineEdit* edKonto = nullptr;
    QLineEdit* edMva = nullptr;
    QPushButton* btnLagre = nullptr;
};
