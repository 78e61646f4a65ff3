// uGlobals: the program-wide variables of the window program (folders, the
// connection string, server state, settings values and the current user) and
// the small routines every area uses: fixed-width key texts, file versions,
// the station letter of a workstation, registry reading, starting a program
// and waiting, the MOD10 check digit, the display of laboratory answers,
// legal references, e-mail address checks, a one-line input dialog and the
// binding of the upper-case library.
//
// Every variable lives here and nowhere else; only the window manager,
// itself a window, lives with the windows (GridManager, uGridManager).
// Strings start empty and Booleans False; the start-up module, the settings
// and the login fill them.
#pragma once

#include "labtext/LabResult.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <span>
#include <stdexcept>

namespace zv::db {
class DataSet;
}

class QFont;
class QSize;
class TSecClass;

// ---------------------------------------------------------------------------
// Program-wide variables
// ---------------------------------------------------------------------------

extern TSecClass* SecClass;         // the logged-in user and rights

extern QString DataPath;            // shared data folder, no trailing separator
extern QString LocalPath;           // local work folder of this workstation
extern QString DocPath;             // document root folder
extern QString SmtpServer;          // mail server
extern QString MyAddr;              // the user's e-mail address
// The address the e-mail setting holds until the user gives his own; the
// main window asks for the settings while it is still this one.
extern const QString kExampleMyAddr;
extern QString CountyNo;            // county number
extern QString HostMunicipality;    // municipality number of the office
extern bool DevMode;                // developer mode
extern bool RenewTables;            // offer renewal of every table at its first opening
extern bool ExtendedMenu;           // extended menu unlocked
extern QString ExtendedMenuEntry;   // password last typed for the extended menu (never shown)
extern bool ServerMode;             // tables reached through the database server
extern bool UseLimits;              // laboratory limit values in use
extern QString CurTableFile;        // full path of the table file being opened or examined
extern QString ServerDataPath;      // data folder on the database server
extern QString ConnectionString;    // SQL connection string of the database container

// The Norwegian text of a failure that callers show to the user as it stands.
class TZvError : public std::runtime_error {
public:
    explicit TZvError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// ---------------------------------------------------------------------------
// Text and key routines (widths count characters)
// ---------------------------------------------------------------------------

// Right-aligned key: a text of exactly Width characters as it stands, a longer
// one by its last Width characters, a shorter one trimmed and padded with
// leading blanks. Throws TZvError "Feil i RightPos() <text>!" on a bad width.
QString RightPos(const QString& text, int width);
// Trimmed text cut to Width or padded with trailing blanks.
QString LeftPos(const QString& text, int width);
// Untrimmed text cut to Width or padded with trailing blanks.
QString PadRight(const QString& text, int width);
// Trimmed text with leading zeros up to Width; a longer text comes back trimmed.
QString PadZero(const QString& text, int width);
QString StripDashes(const QString& text);
// "Surname, First name" -> "First name Surname"; without a comma only trimmed.
QString SwapCommaName(const QString& text);
// Caption of a kind letter of the code table; any other letter leaves
// `caption` unchanged.
void CodeKindCaption(QChar letter, QString& caption);

// A (code, text) pair of a constant code list.
struct TCodePair {
    const char* code;   // UTF-8
    const char* text;   // UTF-8
};

// The text of the pair whose code equals `code`; empty when none matches.
QString DecodePair(const QString& code, std::span<const TCodePair> pairs);

// Clears a combo box's Values and Items and adds each pair's code to Values and
// its text to Items, in list order. Works on the plain and the data-aware combo
// box alike: both keep a value list parallel to their items.
template <class Combo>
void FillComboPairs(Combo& combo, std::span<const TCodePair> pairs)
{
    QStringList values, items;
    for (const TCodePair& p : pairs) {
        values << QString::fromUtf8(p.code);
        items << QString::fromUtf8(p.text);
    }
    combo.clear();
    combo.addItems(items);
    combo.setValues(values);
}
template <class Combo>
void FillDbComboPairs(Combo& combo, std::span<const TCodePair> pairs)
{
    FillComboPairs(combo, pairs);
}

inline QVariant IIF(bool cond, const QVariant& trueValue, const QVariant& falseValue)
{
    return cond ? trueValue : falseValue;
}

// Sum of the byte values of a hexadecimal text read in pairs ("-" ignored);
// false when the text is not whole hexadecimal bytes.
bool HexByteSumOf(const QString& hex, int& sum);
// The same; a text that is not whole hexadecimal bytes shows
// "Ikke et gyldig HEX: " and the text, and gives 0.
int HexByteSum(const QString& hex);

bool IsEmailChar(const QString& text);
bool ValidEmail(const QString& address);

// MOD10 (Luhn) check digit of a non-negative number.
int Mod10CheckDigit(uint64_t number);

// Legal grounds of an exemption from public access: "O13", "F19" give
// "§13 i Offl jfr. §19 i Fvl".
QString FormatLegalRef(const QString& ref1, const QString& ref2);

// ExpandExponent and FormatLabResult, the forms of a laboratory answer, are
// shared with the printing libraries: labtext/LabResult.h.

// ---------------------------------------------------------------------------
// System routines
// ---------------------------------------------------------------------------

// A file's version numbers (major, minor, release, build).
struct TFileVersion {
    int major = 0, minor = 0, release = 0, build = 0;
};

// Version of a file: a shared library carries it in its real file name
// (libzvcheck.so.7.3.0), the program in the application version. Empty when
// the file has none.
bool ReadFileVersion(const QString& fileName, TFileVersion& version);
// "7.300" for 7.3.0.0: major, ".", minor, release and build run together.
QString VersionText(const TFileVersion& version);
// Version of the running program; "Ingen versjonsinfo" when it has none.
QString GetExeVersion();
// Version text of a file followed by " datert " and its modification date
// (dd.mm.yyyy); empty when the file or its version is missing.
QString GetFileVersion(const QString& fileName);
// Platform file name of one of the system's own libraries named as the
// program names them ("zvcheck.dll" -> "libzvcheck.so").
QString LibraryFileName(const QString& dllName);

// The Windows computer name of this workstation.
QString ComputerName();
// ekovdata.ini next to the program (found without regard to letter case).
QString EkovdataIniPath();
// Station letter of this workstation in ekovdata.ini, section STASJON.
void WriteStation(const QString& letter);
QString ReadStation();
// Stores a non-empty new letter and returns the stored one. With none stored
// and none given it asks for one ("Stasjon") and stores the answer.
QString GetStation(const QString& newLetter);

// String value under the program's registry key + "\" + section; empty
// when missing.
QString ReadRegSetting(const QString& section, const QString& ident);

// Copies every field of the current record of `source` into the data field of
// the same name of `dest` (in edit or insert state) that exists and is
// writable: as the value when both have the same type and it is not text,
// else as text.
void CopyMatchingFields(const zv::db::DataSet& source, zv::db::DataSet& dest);

// Starts `fileName` (environment variables expanded) with `params` in folder
// `dir`, waits for its end and returns its exit code. Throws TZvError
// "Feilet ved oppstart av <file> <params>: <code>" when it cannot start.
int RunAndWait(const QString& fileName, const QString& params, const QString& dir, bool show);

// Average width of the letters A-Z and a-z in a font.
int AvgCharSize(const QFont& font);

// Modal one-line input dialog (through the dialog service); true and the new
// value on OK.
bool InputDlg(const QString& caption, const QString& prompt, QString& value);


// Loads the upper-case library once (it stays loaded until the process ends).
// False, after the library's own message, when it cannot be loaded.
bool LoadUpperDll();
