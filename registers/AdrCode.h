// The addressee code REKV: six characters, upper case, unique. Its first two
// characters are a group (NMK50 kind "A"), the next two a place (usually the
// last two digits of the municipality number), the last two a serial.
//
// When the user types only a group and a place for a new addressee, the next
// free code under those four characters is proposed: "01" when none is used,
// else the last code's fifth character and the character that follows its
// sixth in the tables' code page (CP850), as the codes have always been
// counted. Codes whose last two characters are both "Å" use up the prefix.
#pragma once

#include <QString>

#include <optional>

inline constexpr int kRekvWidth = 6;
inline constexpr int kRekvPrefixWidth = 4;

// The typed code as it is sought and stored: padded with blanks to six
// characters, cut to six, upper-cased.
QString NormalisedRekv(const QString& typed);

// True when the typed text asks for a proposal: exactly the four characters
// of group and place.
bool AsksForCodeProposal(const QString& typed);

struct TCodeProposal {
    enum Result { Proposed, UsedUp };
    Result result = Proposed;
    QString code;   // Proposed: the six-character code
};

// The next code under `prefix` (four characters) after `lastCode`, the
// highest code in use that begins with it (nothing: none is in use).
TCodeProposal ProposeRekv(const QString& prefix, const std::optional<QString>& lastCode);

// "Du har brukt opp alle kodene under " ... when a prefix is used up.
QString CodesUsedUpText(const QString& prefix);
