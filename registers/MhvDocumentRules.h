// The rules of an inspection's documents, without windows or tables.
//
// A document row (NMKMHR) points to its archive card by the journal key
// (four-digit journal year and journal number). Deleting a document asks
// every question before anything is changed: the card is deleted only when
// it is the journal's last card and nothing else refers to it, otherwise it
// may be voided; then the document file goes, and last the row.
#pragma once

#include <QDate>
#include <QString>

// The journal key of a row's card ("2026" + "00012").
QString MhvDocumentCardKey(const QString& aar, const QString& jrnlnr);

// What becomes of the card when its document is deleted.
enum class TMhvCardAction {
    None,     // no card, or the card stays
    Delete,   // the journal's last card, unreferenced: deleted
    Void,     // an earlier card: marked "Makulert"
};
// What the user may be offered for a card: `found` it exists, `last` it is
// the journal's last card, `referenced` other rows (attachments, copies,
// circulars) still refer to it. Delete and Void are offers; None needs no
// question.
TMhvCardAction MhvCardOffer(bool found, bool last, bool referenced);

// A voided card's title and remarks.
QString MhvVoidedTitle(const QDate& today, const QString& userCode);
QString MhvVoidedRemarks(const QString& remarks, const QString& title);
