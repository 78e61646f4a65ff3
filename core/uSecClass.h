// uSecClass: the logged-in user of this run and what he may do. One rights
// byte per rights area (`TKind`); windows test the bits of their own area.
//
// The user records of the code table keep the password and one rights digit
// per area in the field DIVERSE; the routines below read them. They never
// return or keep the password beyond the comparison.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The rights areas, in the order of the rights digits of a user record.
enum TKind {
    akSystem,
    akAdressat,
    akArkiv,
    akLab,
    akForbruk,
    akBedrift,
    akSaksbeh,
    akTabell,
    akEndring,
    akKjottkontroll,
    akMerkantil,
    akMhv,
};
constexpr int kKindCount = int(akMhv) + 1;

// Rights bits of one area.
enum : uint8_t {
    rtRead = 0x01,
    rtChange = 0x02,
    rtCreate = 0x04,
    rtDelete = 0x08,
    rtStatus = 0x10,
    rtSystem = 0x20,
};

class TSecClass {
public:
    QString UserCode;  // at most 3 characters
    QString UserName;  // at most 30 characters
    std::array<uint8_t, kKindCount> Rights{};

    uint8_t GetRights(TKind kind) const { return Rights[size_t(kind)]; }
    bool Has(TKind kind, uint8_t bits) const { return (GetRights(kind) & bits) == bits; }
    // True once a user has logged in during this run.
    bool LoggedIn() const { return !UserCode.isEmpty(); }
};

// The rights byte of a rights digit '0' to '9'; nothing for any other character.
std::optional<uint8_t> RightsOfDigit(QChar digit);

// Where the rights digits start in DIVERSE (0-based): after the six password
// characters.
constexpr int kRightsDigitOffset = 6;
constexpr int kPasswordLength = 6;

// The rights digit of `kind` in a user record's DIVERSE: "9" when the position
// is blank or DIVERSE is too short to hold it (older records hold only the
// password and mean every right).
QChar RightsDigitAt(const QString& diverse, TKind kind);

// The password part of DIVERSE as it is compared: upper-cased and trimmed.
QString StoredPassword(const QString& diverse);

// True when the typed entry (trimmed, upper-cased) equals the stored password.
// An empty stored password matches only an empty entry.
bool PasswordMatches(const QString& diverse, const QString& entry);

// What a successful login puts into the user object.
struct TLoginGrant {
    QString Kode;     // KODE of the user record
    QString Tekst;    // TEKST of the user record: the user's name
    QString Diverse;  // DIVERSE of the user record
    bool Master = false;  // logged in with the office's master password
    bool UseLab = false;  // the laboratory part is switched on ("J")
    bool UseMhv = false;  // the MHV part is switched on ("J")
};

// Fills `sec` from a successful login: code (3 characters) and name (30),
// then the rights of every area from the record's digits ("9" everywhere with
// the master password). The system area starts with every right and a
// character that is not a digit leaves an area as it starts; every other area
// starts with none, so a second login never keeps rights of the one before.
// The laboratory and MHV areas get nothing unless their parts are switched on.
void ApplyLoginGrant(TSecClass& sec, const TLoginGrant& grant);
