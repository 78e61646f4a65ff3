/*
 * Holds the program's global settings and the small routines the modules share for text alignment,
 * code captions, hex sums, e-mail and check-digit tests, legal references, file versions, the
 * station letter and starting other programs. The station letter lives in ekovdata.ini under
 * section STASJON, keyed by computer name: GetStation reads it, and asks once when it is unset.
 * HexByteSum and GetFileVersion each wrap a checking routine (HexByteSumOf, ReadFileVersion) and
 * turn its failure into a message or an empty text.
 */
#include "uGlobals.h"

#include "zvUp.h"

#include "db/DataSet.h"
#include "db/Field.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/IniFile.h"
#include "sys/Machine.h"
#include "sys/Registry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cmath>

TSecClass* SecClass = nullptr;

QString DataPath;
QString LocalPath;
QString DocPath;
QString SmtpServer;
QString MyAddr;
const QString kExampleMyAddr = QStringLiteral("navn@eksempel.no");
QString CountyNo;
QString HostMunicipality;
bool DevMode = false;
bool RenewTables = false;
bool ExtendedMenu = false;
QString ExtendedMenuEntry;
bool ServerMode = false;
bool UseLimits = false;
QString CurTableFile;
QString ServerDataPath;
QString ConnectionString;

// ---------------------------------------------------------------------------
// Text and key routines
// ---------------------------------------------------------------------------

QString RightPos(const QString& text, int width)
{
    // A negative width is an error. A longer text keeps its rightmost characters ("123456" at 4
    // gives "3456"). A shorter one is trimmed and padded on the left (" 12" at 5 gives "   12").
    if (width < 0)
        throw TZvError(QStringLiteral("Feil i RightPos() ") + text + QStringLiteral("!"));
    if (text.size() == width)
        return text;
    if (text.size() > width)
        return text.right(width);
    return text.trimmed().rightJustified(width, QLatin1Char(' '));
}

QString LeftPos(const QString& text, int width)
{
    // Trims, then pads with spaces or cuts to the width. A negative width gives an empty text.
    return text.trimmed().leftJustified(qMax(width, 0), QLatin1Char(' '), true);
}

QString PadRight(const QString& text, int width)
{
    // Unlike LeftPos, the text is not trimmed, so leading spaces count toward the width.
    return text.leftJustified(qMax(width, 0), QLatin1Char(' '), true);
}

QString PadZero(const QString& text, int width)
{
    // The text is not cut: a trimmed text longer than the width is returned whole. " 42" at 5
    // gives "00042".
    return text.trimmed().rightJustified(qMax(width, 0), QLatin1Char('0'));
}

QString StripDashes(const QString& text)
{
    QString s = text;
    return s.remove(QLatin1Char('-'));
}

// "Surname, Given" becomes "Given Surname". A text without a comma is only trimmed. Only the first
// comma splits.
QString SwapCommaName(const QString& text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return text.trimmed();
    const QString surname = text.left(comma).trimmed();
    const QString first = text.mid(comma + 1).trimmed();
    return (first + QLatin1Char(' ') + surname).trimmed();
}

namespace {

struct KindCaption {
    char letter;
    const char* caption;
};

// Letters are matched case-sensitively, so 'D' and 'd' name different kinds.
constexpr KindCaption kKindCaptions[] = {
    {'A', "Leverandørgrupper"},   {'B', "Bransjer"},
    {'D', "Prøvematerialer"},     {'E', "Analyser"},
    {'F', "Geografiske steder"},  {'G', "Analyseoppsett"},
    {'I', "Saksbehandlere"},      {'J', "Navn på oppsett"},
    {'L', "Prosjekt"},            {'M', "Administrativt arkiv"},
    {'N', "Diverse tekster"},     {'W', "Prøvetakere"},
    {'Z', "Analysemetoder"},      {'d', "Risko og sikkerhetskoder"},
    {'e', "Forbruksartikler"},    {'f', "Utstyr og inventar"},
    {'g', "Vannforsyning"},       {'i', "Land"},
    {'j', "Medier pr analyse"},   {'k', "Heading svarbrev"},
    {'w', "Kjede"},
};

// Returns -1 for any character that is not a hex digit, in either case.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

} // namespace

// Leaves caption unchanged when the letter is not in the table.
void CodeKindCaption(QChar letter, QString& caption)
{
    for (const KindCaption& k : kKindCaptions) {
        if (letter == QLatin1Char(k.letter)) {
            caption = QString::fromUtf8(k.caption);
            return;
        }
    }
}

// The first pair whose code equals the text exactly, case included, wins. An empty text is
// returned when none matches.
QString DecodePair(const QString& code, std::span<const TCodePair> pairs)
{
    for (const TCodePair& p : pairs)
        if (QString::fromUtf8(p.code) == code)
            return QString::fromUtf8(p.text);
    return {};
}

// Dashes are removed first, then each two digits are read as one byte. "0A-FF" gives 10 + 255 =
// 265. An odd digit count or a non-hex character returns false with sum left at 0.
bool HexByteSumOf(const QString& hex, int& sum)
{
    const QString digits = StripDashes(hex);
    sum = 0;
    if (digits.size() % 2 != 0)
        return false;
    int total = 0;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits.at(i));
        const int low = HexDigit(digits.at(i + 1));
        if (high < 0 || low < 0)
            return false;
        total += high * 16 + low;
    }
    sum = total;
    return true;
}

int HexByteSum(const QString& hex)
{
    int sum = 0;
    // Shows the invalid text and returns 0, so a caller cannot tell a failure from a true sum of
    // 0.
    if (!HexByteSumOf(hex, sum)) {
        zv::sys::Dialogs::current().message(QStringLiteral("Ikke et gyldig HEX: ") + hex);
        return 0;
    }
    return sum;
}

// An empty text passes, because there is no character to refuse.
bool IsEmailChar(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
                        || u == '-' || u == '.' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool ValidEmail(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty() || domain.size() < 5)
        return false;
    // The test below needs at least two characters after the first dot of the domain. "ab.no" has
    // dot 2 and 3 > 3 is false, so it passes. "abcd." has dot 4 and 5 > 3, so it fails.
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));   // 0-based
    if (dot < 0 || dot + 1 > domain.size() - 2)
        return false;
    return IsEmailChar(local) && IsEmailChar(domain);
}

// Digits are weighted 2, 1, 2, ... from the right. Two-digit products add their digits (7 × 2 = 14
// gives 5). For 12: 2 × 2 = 4, then 1 × 1 = 1, sum 5, so the check digit is 5. A sum ending in 0,
// or number 0, gives 0.
int Mod10CheckDigit(uint64_t number)
{
    int sum = 0;
    int factor = 2;
    while (number > 0) {
        const int product = int(number % 10) * factor;
        sum += product / 10 + product % 10;
        factor = factor == 2 ? 1 : 2;
        number /= 10;
    }
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

namespace {

// "§13 i Offl" for "O13"; empty when the reference names no known law.
QString LegalRefPart(const QString& ref)
{
    QString law;
    // 'O' is looked for before 'F' anywhere in the text, so a reference holding both is read as
    // Offl. The first character is always dropped.
    if (ref.contains(QLatin1Char('O')))
        law = QStringLiteral("Offl");
    else if (ref.contains(QLatin1Char('F')))
        law = QStringLiteral("Fvl");
    else
        return {};
    return QStringLiteral("§") + ref.mid(1).trimmed() + QStringLiteral(" i ") + law;
}

} // namespace

QString FormatLegalRef(const QString& ref1, const QString& ref2)
{
    QString text = LegalRefPart(ref1);
    const QString second = LegalRefPart(ref2);
    // When only the second reference is known, the text starts with " jfr. ".
    if (!second.isEmpty())
        text += QStringLiteral(" jfr. ") + second;
    return text;
}

// ---------------------------------------------------------------------------
// System routines
// ---------------------------------------------------------------------------

namespace {

bool ParseVersionNumbers(const QString& text, TFileVersion& version)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    int numbers[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0)
            return false;
    }
    version = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

} // namespace

bool ReadFileVersion(const QString& fileName, TFileVersion& version)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    // Paths are compared after links are resolved. The running program reports the application's
    // version. Any other file needs a ".so." in its resolved name: a link "libx.so" to
    // "libx.so.3.2.1" gives 3.2.1.0.
    const QString real = info.canonicalFilePath();
    const QString app = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!app.isEmpty() && real == app)
        return ParseVersionNumbers(QCoreApplication::applicationVersion(), version);
    const QString name = QFileInfo(real).fileName();
    const qsizetype so = name.indexOf(QLatin1String(".so."));
    if (so < 0)
        return false;
    return ParseVersionNumbers(name.mid(so + 4), version);
}

QString VersionText(const TFileVersion& version)
{
    return QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor)
           + QString::number(version.release) + QString::number(version.build);
}

QString GetExeVersion()
{
    TFileVersion v;
    // A missing or unparsable application version gives the fixed text instead of numbers.
    if (!ParseVersionNumbers(QCoreApplication::applicationVersion(), v))
        return QStringLiteral("Ingen versjonsinfo");
    return VersionText(v);
}

QString GetFileVersion(const QString& fileName)
{
    TFileVersion v;
    if (!ReadFileVersion(fileName, v))
        return {};
    // The date is the modification time of the resolved file, not of a link to it.
    const QDateTime modified = QFileInfo(QFileInfo(fileName).canonicalFilePath()).lastModified();
    return VersionText(v) + QStringLiteral(" datert ") + modified.toString(QStringLiteral("dd.MM.yyyy"));
}

QString LibraryFileName(const QString& dllName)
{
    // "Foo.DLL" gives "libFoo.so". A name without the suffix is only wrapped.
    QString base = dllName;
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    return QStringLiteral("lib") + base + QStringLiteral(".so");
}

QString ComputerName()
{
    return zv::sys::Machine::current().computerName();
}

QString EkovdataIniPath()
{
    // When the file is not found, the path in the program folder is still returned, so a first
    // write creates it there.
    const QString folder = zv::sys::Folders::programFolder();
    const QString found = zv::sys::Folders::findFile(folder, QStringLiteral("ekovdata.ini"));
    return found.isEmpty() ? QDir(folder).filePath(QStringLiteral("ekovdata.ini")) : found;
}

void WriteStation(const QString& letter)
{
    zv::sys::IniFile(EkovdataIniPath()).writeString(QStringLiteral("STASJON"), ComputerName(), letter);
}

QString ReadStation()
{
    return zv::sys::IniFile(EkovdataIniPath()).readString(QStringLiteral("STASJON"), ComputerName());
}

QString GetStation(const QString& newLetter)
{
    // With no letter given and none stored, the user is asked, with "a" offered. Cancelling
    // returns an empty text and stores nothing.
    if (newLetter.isEmpty() && ReadStation().isEmpty()) {
        QString answer = QStringLiteral("a");
        if (!zv::sys::Dialogs::current().inputQuery(QStringLiteral("Stasjon"),
                                                    QStringLiteral("Sett inn en stasjonsbokstav for denne maskinen:"),
                                                    answer))
            return {};
        WriteStation(answer);
        return answer;
    }
    // A given letter replaces the stored one and is then read back from the file.
    if (!newLetter.isEmpty())
        WriteStation(newLetter);
    return ReadStation();
}

QString ReadRegSetting(const QString& section, const QString& ident)
{
    return zv::sys::Registry::application().readString(section, ident);
}

void CopyMatchingFields(const zv::db::DataSet& source, zv::db::DataSet& dest)
{
    using zv::db::FieldType;
    // Fields are matched by name. Fields missing from dest or read-only there are skipped.
    for (int i = 0; i < source.fieldCount(); ++i) {
        const zv::db::Field* from = source.fieldAt(i);
        zv::db::Field* to = dest.findField(from->name());
        if (to == nullptr || to->readOnly())
            continue;
        // Only non-text fields of the same type copy their value directly. Text fields and fields
        // of differing types go through their string form.
        const bool text = from->type() == FieldType::String || from->type() == FieldType::Memo;
        if (from->type() == to->type() && !text)
            to->setValue(from->value());
        else
            to->setAsString(from->asString());
    }
}

int RunAndWait(const QString& fileName, const QString& params, const QString& dir, bool show)
{
    Q_UNUSED(show);   // programs started here open their own windows, if any
    // The name is cut to 260 characters before expansion.
    QString program = fileName.left(260);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both %NAME% and $NAME or ${NAME} are replaced from the environment. A name the environment
    // lacks stays as written.
    static const QRegularExpression var(QStringLiteral("%([^%]+)%|\\$\\{?([A-Za-z_][A-Za-z0-9_]*)\\}?"));
    QString expanded;
    qsizetype pos = 0;
    for (auto it = var.globalMatch(program); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        expanded += program.mid(pos, m.capturedStart() - pos);
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        expanded += env.contains(name) ? env.value(name) : m.captured(0);
        pos = m.capturedEnd();
    }
    expanded += program.mid(pos);

    QProcess process;
    process.setProgram(expanded);
    process.setArguments(QProcess::splitCommand(params));
    if (!dir.isEmpty())
        process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // A program that cannot start throws, with the QProcess error code in the text.
    if (!process.waitForStarted(-1)) {
        const int code = int(process.error());
        throw TZvError(QStringLiteral("Feilet ved oppstart av %1 %2: %3").arg(fileName, params).arg(code));
    }
    // Waits without a time limit, so the caller blocks until the program ends.
    process.waitForFinished(-1);
    return process.exitCode();
}

int AvgCharSize(const QFont& font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Integer division of the width of all 52 letters gives the average letter width, rounded
    // down.
    return fm.horizontalAdvance(letters) / 52;
}

bool InputDlg(const QString& caption, const QString& prompt, QString& value)
{
    return zv::sys::Dialogs::current().inputQuery(caption, prompt, value);
}

bool LoadUpperDll()
{
    // Loads the library only when it is not already loaded.
    return TextfoldLoaded() || LoadTextfold();
}
