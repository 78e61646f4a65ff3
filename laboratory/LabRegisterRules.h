// The rules of the laboratory's small registers that can be said without a
// window: where a reply text stands on the letter, the whole text of a reply
// text, the ways data go to an online client, and the e-mail addresses kept
// in an online client's remarks.
#pragma once

#include "core/uGlobals.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

// A reply text's KODE is its position on the letter: the line (two digits)
// followed by the column (two digits), "0423" line 04, column 23.
QString ReplyTextLine(const QString& kode);     // "04"
QString ReplyTextColumn(const QString& kode);   // "23"
// TEKST followed by DIVERSE, as the letter prints it: a text longer than
// TEKST's 30 characters goes on in DIVERSE, so TEKST counts at its full width.
inline constexpr int kReplyTextFirstPart = 30;
QString ReplyTextWhole(const QString& tekst, const QString& diverse);

// "Metode for dataoverføring": D, E, N and F with their texts.
std::span<const TCodePair> OnlineTransferTypes();
inline constexpr const char* kOnlineByMail = "E";

// The addresses in an online client's remarks: one a line; blank lines and
// the blanks around an address are dropped.
QStringList OnlineAddressLines(const QString& remarks);

// One address found for a client, with the client's name as the clipboard
// writes it ("First name Surname").
struct TOnlineAddress {
    QString Name;
    QString Address;
};
struct TOnlineAddressCheck {
    std::vector<TOnlineAddress> Approved;   // "Godkjente adresser"
    std::vector<TOnlineAddress> Faulty;     // "Adresser med feil"
};
// Sorts the addresses of one client (`name` as stored, "Surname, First") into
// approved and faulty ones, after those already in `check`.
void CheckOnlineAddresses(const QString& name, const QString& remarks, TOnlineAddressCheck& check);
// The clipboard line of an approved address: name + " <" + address + ">".
QString OnlineAddressLine(const TOnlineAddress& address);
