// The document merge as the other windows reach it: the archive card's
// "Flett / Opprett dokument" (through SetArchiveCardMerge) and the
// inspection window's "Flett dokument", which the inspection window finds by
// name in the registry of actions (kInspectionMergeAction) and calls with
// itself.
#pragma once

#include <QString>

class QWidget;

// The name the inspection window's "Flett dokument" is registered under.
inline const QString kInspectionMergeAction = QStringLiteral("TfrmEdtMhvMain.acFlett");

// "Flett dokument" for the inspection shown in `inspectionWindow` (a record
// window on NMKMHT): the archive data asked ("Arkivopplysninger..."), the
// template chosen (kind 'H'), and the document merged and archived.
void MergeInspectionDocument(QWidget* inspectionWindow);

// The merge window in mode "M" for the inspection at record `recNo` of
// NMKMHT with `templatePath` ("#": register the card and the document row
// only) and the decisions template of its template record; the window is
// owned by `owner`'s window (the inspection's, which may be modal).
void MergeReport(QWidget* owner, int recNo, const QString& templatePath, const QString& decisionTemplate);

// Installs both merges.
void InstallDocumentMerge();
