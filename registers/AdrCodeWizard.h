// The rules of the code wizard ("Ny REKV..."): how a free six-character
// addressee code is proposed. A code is two characters of group, two of
// place and a serial of two; codes use the digits and the capital letters
// A-Z only, and a proposal never steps outside them.
#pragma once

#include <QString>

#include <functional>
#include <optional>

// Whether a code exists in the addressee table (exactly, six characters).
using TCodeExists = std::function<bool(const QString& code)>;

// The serial after `serial` within a four-character prefix: 00 ... 99, then
// 9A ... 9Z; a serial with a letter steps its second character (A-Y, 0-8)
// or, after Z or 9, its first with the second from 0. Empty when `serial`
// is the last one ("9Z", "ZZ") or steps out of the alphabet.
QString NextSerial(const QString& serial);

struct TWizardProposal {
    QString code;      // the proposal; empty: none
    QString message;   // why there is none (or the input's problem)
    QString caption;
};

// "Programmet genererer REKV": the last code of the table plus one, six
// digits with leading zeros.
TWizardProposal ProposeAfterLast(const std::optional<QString>& lastCode, const TCodeExists& exists);
// "Jeg velger første 2 siffer": the group followed by the number after the
// last code of the group (characters 3-6), or 0001. A last code with a
// letter after the group leaves the code to the user (nullopt: ask).
std::optional<TWizardProposal> ProposeInGroup(const QString& group, const std::optional<QString>& lastInGroup);
// "Jeg velger første 4 siffer": the first free serial after the prefix.
TWizardProposal ProposeFirstFree(const QString& prefix, const TCodeExists& exists);
// The checks every proposal passes: six characters, not in use. Empty when the code may be used.
QString CodeRefusal(const QString& code, const TCodeExists& exists);
