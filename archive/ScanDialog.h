// TScanDialog: pages scanned for a card, through the desktop's scanners
// (SANE). The user picks the scanner, its source, colour and resolution;
// "Skann" reads one page from the flatbed, or every sheet in the document
// feeder, and adds them to the pages of this scan; "Ferdig" ends with the
// pages; "Avbryt" stops a scan under way, or leaves without pages.
//
// The window stays responsive while the scanner works, and a scanner's
// error (a paper jam, the cover open) is told without losing the pages
// already scanned.
#pragma once

#include "scan/Scanner.h"

#include <QDialog>
#include <QVector>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

class TScanDialog : public QDialog {
    Q_OBJECT
public:
    TScanDialog(QWidget* owner, const QString& caption);
    ~TScanDialog() override;

    // Finds the scanners; false, and the user told why, when there is none.
    bool FindScanners();
    // The pages scanned, in order.
    const QVector<zv::scan::ScannedPage>& Pages() const { return pages_; }

    void reject() override;

private:
    void BuildControls();
    void ScannerChosen();
    void ApplySettings();
    void ScanClick();
    void UpdateControls();
    static void FillChoices(QComboBox* box, const QStringList& values, const QString& current,
                            QString (*text)(const QString&));

    std::unique_ptr<zv::scan::Sane> sane_;
    std::unique_ptr<zv::scan::ScanDevice> device_;
    QVector<zv::scan::ScannedPage> pages_;
    bool scanning_ = false;
    bool cancelled_ = false;

    QComboBox* cbSkanner = nullptr;
    QComboBox* cbKilde = nullptr;
    QComboBox* cbFarge = nullptr;
    QComboBox* cbOppl = nullptr;
    QLabel* lblSider = nullptr;
    QPushButton* btnSkann = nullptr;
    QPushButton* btnFerdig = nullptr;
    QPushButton* btnAvbryt = nullptr;
};

// Scans pages with the dialog and writes them as one PDF at `pdfPath` (its
// folder made first); true when the PDF was written. Nothing is written when
// the user scanned nothing or cancelled; a failure is told to the user.
bool ScanIntoPdf(QWidget* owner, const QString& caption, const QString& pdfPath);
