// The rules of the archive card window that decide from the card's values
// alone: who may change a handled card, what an answer to a letter looks
// like, when a card may be deleted, which kinds have documents, how a card is
// voided. The window asks them; they touch no widget and no table.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ArchiveCard {

// The card right of a user whose rights byte for the archive is `rights`:
// lacking a bit of `mask`, only the system right gives it; having them, the
// card's case officer and a user with the system right have it.
bool HasCardRight(uint8_t rights, uint8_t mask, const QString& saksbeh, const QString& userCode);

// The kind of the answer to an incoming letter ("I" -> "M") or e-mail
// ("X" -> "Y"); empty for any other kind.
QString AnswerKind(const QString& innut);
// Whether a new card asks to answer the current one: an incoming letter or
// e-mail under case work (status "S").
bool OffersAnswer(const QString& innut, const QString& status);
// The fields an answer takes over from the card it answers.
QStringList AnswerCopiedFields();

// Why a card cannot be deleted (the message shown), or empty when it may be.
QString DeleteRefusal(bool isLastCard, const QString& status, const QString& innut, bool hasDocument);

// Whether the "&Dokument" menu serves a card of this kind (the first letter
// counts). `kindJustChanged`: the kind was changed in this edit, and an
// incoming letter ("I") has no document yet.
bool HasDocumentMenu(const QString& innut, bool kindJustChanged = false);
// The status a card gets when its kind is changed while editing: "S" for an
// incoming letter, "U" for an outgoing document; empty keeps the status.
QString StatusForKind(const QString& innut);

// The title of a voided card, and its remarks with the original title kept.
QString VoidedTitle(const QDate& today, const QString& userName);
QString VoidedRemarks(const QString& merknad, const QString& title);

// Whether the K-code frame shows over the archive key: with K-codes in use,
// a browsed card that has an archive key shows it unless a K-code is filled.
bool ShowKCodeFrame(bool useKCodes, bool browsing, const QString& arksak, const QStringList& kcodes);

// The window caption: "Arkivkort: Ny..." while inserting, else
// "Arkivkort: " + the addressee's name + " / " + the title.
QString Caption(bool inserting, const QString& addresseeName, const QString& title);

} // namespace ArchiveCard
