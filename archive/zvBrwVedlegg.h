// TfrmBrwVedlegg ("Vedlegg"): the attachments of an archive card, a list of
// its NMKVEDL rows that always runs docked on the card window's tab
// "Vedlegg", tied to the card by AAR+JRNLNR. A row opens its file: the entry
// is unpacked from the card's attachment archive into the private unpacking
// folder and opened on the desktop. Deleting a row takes its entry out of
// the archive. "Endre merknad" edits a row's title; "Skann dokument" adds
// scanned pages as attachments of the card. Rows are made by adding files
// to the card (TfrmEdtArkiv::AddAttachmentFile), never with "Opprett".
#pragma once

#include "framework/uFrmBrowse.h"

#include <vector>

class QAction;
class TdmBrwVedlegg;

class TfrmBrwVedlegg : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwVedlegg(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 7070;

    TdmBrwVedlegg* Module() const;

    // Double click, Return, "Å&pne": the row's file, unpacked and opened.
    void OpenRow() override;
    // "Slett": the row (or the marked rows), after the question, together
    // with their entries in the card's archive, or nothing and the reason.
    void DeleteRecords() override;
    // "Endre merknad".
    void EditRemark();
    // "Skann dokument".
    void ScanDocument();

protected:
    // Ctrl+Alt+S scans here, though the list and the card it is docked in
    // go to their last row with the same key elsewhere.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsScanKey(const QKeyEvent* event) const;
    void UpdateRowActions();
    QString ZipPath() const;
    bool DeleteAttachments(zv::db::TableDataSet& t, const std::vector<zv::db::Bookmark>& rows, QString& refused);

    QAction* acScan = nullptr;
    QAction* acEndreMerknad = nullptr;
};
