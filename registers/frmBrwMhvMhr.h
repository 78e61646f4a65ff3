// TfrmBrwMhvMhr ("Dokumenter"): the documents of an inspection, a list over
// TdmBrwMhvMhr embedded in the inspection windows' tab "Dokumenter" under
// the relation TSNID. It has no record window: a row opens its document on
// the desktop ("Open dokument") or its archive card ("Åpne arkivkort"); in
// the inspection's record window the list's new button merges a new
// document ("Flett dokument"), and a double click on an empty list does so
// too.
//
// Deleting a document asks every question first: whether to delete it, and
// what becomes of its archive card (deleted when it is the journal's last
// card and nothing else refers to it, else voided on the user's word). Only
// then is the card handled, the file deleted and the row removed; a file
// that cannot be deleted (open, write-protected) changes nothing and sends
// the user to the card.
#pragma once

#include "framework/uFrmBrowse.h"

class QAction;
class TdmBrwMhvMhr;

class TfrmBrwMhvMhr : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwMhvMhr(QWidget* parent = nullptr);

    TdmBrwMhvMhr* Module() const;

    // The host inspection window's "Flett dokument" for the new button and
    // the row menu's "Ny Rapport".
    void SetNewDocumentAction(QAction* merge);

    // Double click and Return: the document, or on an empty list a new one.
    void OpenRow() override;
    // "Slett": the document with its archive card handled.
    void DeleteRecords() override;
    // "Open dokument", "Åpne arkivkort".
    void OpenDocument();
    void OpenCard();

private:
    void UpdateRowActions();
    bool DeleteCurrentDocument();

    QAction* acOpen = nullptr;
    QAction* acArkiv = nullptr;
    QAction* acNyRapport = nullptr;
    QAction* newDocument_ = nullptr;
};
