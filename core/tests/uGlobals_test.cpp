/*
 * Unit tests for the shared helpers in uGlobals, mostly table driven, where each row is fed to one
 * helper and its result is checked. The helpers covered are fixed-width text keys, name and code
 * formatting, hex and check-digit arithmetic, e-mail checks, legal references, version texts,
 * running a process and copying matching fields between datasets. A second group runs inside a
 * private environment with a fixed machine name and a scratch program folder, so that the station
 * letter, the ini file, the registry and the dialogs can be tested without touching the real
 * machine. Dialog results are scripted in advance through TestDialogs and read back from it
 * afterwards.
 */
#include "core/uGlobals.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the fixed-width table: the helper under test, its input text and width, the expected
// result, and a name that is printed when the row fails.
struct TextCase {
    const char* name;
    std::function<QString(const QString&, int)> fn;
    const char* text;
    int width;
    const char* expected;
};

TEST(uGlobals, FixedWidthKeys)
{
    // RightPos trims only when the text is shorter than the width, then pads on the left, so " 12
    // " at width 4 stays as it is but at width 7 becomes "     12". Longer text keeps its last
    // characters. LeftPos trims, pads on the right and cuts. PadRight neither trims nor moves the
    // text. PadZero trims and pads with zeros but never cuts, so "123456" at width 5 stays six
    // characters.
    const TextCase cases[] = {
        {"RightPos shorter", RightPos, "12", 7, "     12"},
        {"RightPos longer keeps the tail", RightPos, "123456789", 7, "3456789"},
        {"RightPos exact keeps blanks", RightPos, " 12 ", 4, " 12 "},
        {"RightPos shorter trims first", RightPos, " 12 ", 7, "     12"},
        {"RightPos empty", RightPos, "", 3, "   "},
        {"LeftPos trims and pads", LeftPos, "  AB ", 4, "AB  "},
        {"LeftPos cuts", LeftPos, " ABCDEF", 3, "ABC"},
        {"PadRight keeps leading blanks", PadRight, " AB", 6, " AB   "},
        {"PadRight cuts", PadRight, "ABCDEFGH", 6, "ABCDEF"},
        {"PadZero pads", PadZero, "42", 5, "00042"},
        {"PadZero trims", PadZero, " 42 ", 5, "00042"},
        {"PadZero longer stays uncut", PadZero, "123456", 5, "123456"},
        {"PadZero longer is trimmed", PadZero, " 123456 ", 5, "123456"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.fn(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expected)) << c.name;
}

TEST(uGlobals, RightPosRefusesANegativeWidth)
{
    // A negative width throws TZvError, and the message includes the input text; the FAIL line is
    // reached only if no exception is thrown.
    try {
        RightPos(QStringLiteral("12"), -1);
        FAIL() << "no exception";
    } catch (const TZvError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Feil i RightPos() 12!"));
    }
}

TEST(uGlobals, NamesAndDashes)
{
    // SwapCommaName trims each part around the comma and puts the part after the comma first. An
    // empty part on either side is dropped without leaving a stray blank. Text with no comma is
    // only trimmed. Non-ASCII letters pass through unchanged.
    const struct {
        const char* in;
        const char* swapped;
    } names[] = {
        {"Hansen, Ola", "Ola Hansen"},
        {"  Hansen ,  Ola Nils ", "Ola Nils Hansen"},
        {" Ola Hansen ", "Ola Hansen"},
        {"Hansen,", "Hansen"},
        {", Ola", "Ola"},
        {"Æsø, Åse", "Åse Æsø"},
    };
    for (const auto& n : names)
        EXPECT_EQ(SwapCommaName(QString::fromUtf8(n.in)), QString::fromUtf8(n.swapped)) << n.in;
    // Every dash is removed, including a doubled one.
    EXPECT_EQ(StripDashes(QStringLiteral("00-1A-2B--3C")), QStringLiteral("001A2B3C"));
}

TEST(uGlobals, CodeKindCaptions)
{
    const struct {
        char letter;
        const char* caption;
    } cases[] = {
        {'A', "Leverandørgrupper"}, {'W', "Prøvetakere"}, {'d', "Risko og sikkerhetskoder"},
        {'k', "Heading svarbrev"},  {'w', "Kjede"},       {'N', "Diverse tekster"},
        {'a', "uendret"},           {'C', "uendret"},     {'*', "uendret"},
    };
    for (const auto& c : cases) {
        // The caption starts with a known text so the test can see whether CodeKindCaption wrote
        // to it. Unknown letters leave it unchanged, and the case of the letter matters, since 'A'
        // and 'a' give different results.
        QString caption = QStringLiteral("uendret");
        CodeKindCaption(QLatin1Char(c.letter), caption);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.letter;
    }
}

// Records what the fill helpers do to a combo box. The starting "old" and "o" entries show whether
// the items were cleared and whether the values were replaced.
struct FakeCombo {
    QStringList items{QStringLiteral("old")};
    QStringList values{QStringLiteral("o")};
    void clear() { items.clear(); }
    void addItems(const QStringList& l) { items << l; }
    void setValues(const QStringList& l) { values = l; }
};

TEST(uGlobals, CodePairs)
{
    // Lookup is exact and case-sensitive, so "a" finds nothing. An empty code is an ordinary key
    // with its own caption.
    static constexpr TCodePair pairs[] = {{"A", "Åpen"}, {"B", "Behandlet"}, {"", "Tom kode"}};
    EXPECT_EQ(DecodePair(QStringLiteral("A"), pairs), QStringLiteral("Åpen"));
    EXPECT_EQ(DecodePair(QStringLiteral(""), pairs), QStringLiteral("Tom kode"));
    EXPECT_EQ(DecodePair(QStringLiteral("a"), pairs), QString());
    // An empty table gives a null string and raises no error.
    EXPECT_EQ(DecodePair(QStringLiteral("X"), std::span<const TCodePair>()), QString());

    FakeCombo combo;
    // The captions become the items and the codes become the parallel values, in table order, and
    // the existing "old" item is cleared first.
    FillComboPairs(combo, pairs);
    EXPECT_EQ(combo.items, (QStringList{QStringLiteral("Åpen"), QStringLiteral("Behandlet"), QStringLiteral("Tom kode")}));
    EXPECT_EQ(combo.values, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QString()}));
    // A second fill with only the first pair replaces both lists, so nothing from the earlier fill
    // remains.
    FillDbComboPairs(combo, std::span(pairs, 1));
    EXPECT_EQ(combo.items, QStringList{QStringLiteral("Åpen")});
    EXPECT_EQ(combo.values, QStringList{QStringLiteral("A")});
}

TEST(uGlobals, HexByteSum)
{
    // HexByteSumOf accepts dash-separated groups of two hex digits, either case, and adds them:
    // 00+1A+2B+3C+4D+5E is 0+26+43+60+77+94 = 300. Single-digit groups, non-hex characters, a sign
    // or a leading blank make it return false. An empty text is valid and sums to 0.
    const struct {
        const char* hex;
        bool valid;
        int sum;
    } cases[] = {
        {"00-1A-2B-3C-4D-5E", true, 0x1A + 0x2B + 0x3C + 0x4D + 0x5E},
        {"ff", true, 255},
        {"", true, 0},
        {"F-F-F", false, 0},
        {"0G", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
    };
    for (const auto& c : cases) {
        // The sum starts at -1, so a row expecting 0 shows that the helper resets the output even
        // when it returns false.
        int sum = -1;
        EXPECT_EQ(HexByteSumOf(QString::fromUtf8(c.hex), sum), c.valid) << c.hex;
        EXPECT_EQ(sum, c.sum) << c.hex;
    }
}

TEST(uGlobals, EmailAddresses)
{
    // The part after the "@" must be at least five characters long, and its "." must come before
    // the last two characters. Only one "@" is allowed, and it cannot be first. Blanks and
    // non-ASCII letters are rejected, while "_", "-" and extra dots are accepted.
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"ola@ab.cd", true},            // five characters, the third a "."
        {"ola@a.bc", false},            // four characters after the "@"
        {"ola@abcd.", false},           // the only "." is the last character
        {"ola@abc.d", false},           // the "." is one before the last
        {"ola.nordmann@kommune.no", true},
        {"@kommune.no", false},
        {"ola.kommune.no", false},
        {"ola@kom@mune.no", false},
        {"øla@kommune.no", false},
        {"ola nordmann@kommune.no", false},
        {"o_l-a@sub.kommune.no", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
    // An empty text counts as made of allowed characters, but "+" does not.
    EXPECT_TRUE(IsEmailChar(QString()));
    EXPECT_FALSE(IsEmailChar(QStringLiteral("a+b")));
}

TEST(uGlobals, Mod10CheckDigit)
{
    // Luhn check digit: starting from the rightmost digit, every other digit is doubled, with 9
    // subtracted when the result goes above 9. For 18 this gives 8 doubled to 16, minus 9 is 7,
    // plus 1 is 8, and the check digit is (10 - 8) % 10 = 2. For 0 the digit is 0.
    const struct {
        uint64_t number;
        int digit;
    } cases[] = {
        {0, 0}, {1234, 4}, {7992739871ULL, 3}, {5, 9}, {1, 8}, {18, 2}, {91, 9}, {19, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mod10CheckDigit(c.number), c.digit) << c.number;
}

TEST(uGlobals, LegalReferences)
{
    // A leading "O" or "F" selects the law abbreviation, and the rest of the reference is trimmed
    // and used as the section number. A reference with any other letter is dropped. A second
    // reference is always joined with " jfr. ", even when the first one is empty.
    const struct {
        const char* ref1;
        const char* ref2;
        const char* text;
    } cases[] = {
        {"O13", "F19", "§13 i Offl jfr. §19 i Fvl"},
        {"O13", "", "§13 i Offl"},
        {"F 5 ", "", "§5 i Fvl"},
        {"", "", ""},
        {"X7", "O2", " jfr. §2 i Offl"},
        {"O6", "Z1", "§6 i Offl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLegalRef(QString::fromUtf8(c.ref1), QString::fromUtf8(c.ref2)),
                  QString::fromUtf8(c.text)) << c.ref1 << "/" << c.ref2;
}

TEST(uGlobals, VersionTexts)
{
    // The text is the major number, a dot, then the minor, third and fourth fields written one
    // after another, so {1,7,0,1} gives "1.701" and {7,10,0,0} gives "7.1000".
    const struct {
        TFileVersion v;
        const char* text;
    } cases[] = {
        {{7, 3, 0, 0}, "7.300"}, {{7, 10, 0, 0}, "7.1000"}, {{1, 7, 0, 1}, "1.701"}, {{0, 0, 0, 0}, "0.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionText(c.v), QString::fromUtf8(c.text));
    // As plain text, "7.1000" sorts before "7.300", so comparing these texts is not a reliable way
    // to order versions.
    EXPECT_LT(VersionText({7, 10, 0, 0}), QStringLiteral("7.300"));   // compared as text
    // The ".dll" ending is recognised in any case, replaced with ".so", and the name gets a "lib"
    // prefix.
    EXPECT_EQ(LibraryFileName(QStringLiteral("zvcheck.dll")), QStringLiteral("libzvcheck.so"));
    EXPECT_EQ(LibraryFileName(QStringLiteral("ZorvRapp.DLL")), QStringLiteral("libZorvRapp.so"));
}

TEST(uGlobals, FileVersionsOfLibraries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The version is taken from the name of the file the link points to, so "libzvcheck.so.7.3.0"
    // reads as 7.300, followed by the file's date in dd.mm.yyyy form.
    const QString real = dir.filePath(QStringLiteral("libzvcheck.so.7.3.0"));
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("libzvcheck.so"))));
    QFile plain(dir.filePath(QStringLiteral("libtextfold.so")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QString version = GetFileVersion(dir.filePath(QStringLiteral("libzvcheck.so")));
    EXPECT_TRUE(version.startsWith(QStringLiteral("7.300 datert "))) << version.toStdString();
    EXPECT_EQ(version.size(), QStringLiteral("7.300 datert dd.mm.yyyy").size());
    // A library without a version suffix and a file that does not exist both give an empty text.
    EXPECT_EQ(GetFileVersion(dir.filePath(QStringLiteral("libtextfold.so"))), QString());
    EXPECT_EQ(GetFileVersion(dir.filePath(QStringLiteral("libZorvRapp.so"))), QString());
}

TEST(uGlobals, ProgramVersion)
{
    // The application version is process-wide, so it is restored at the end to keep other tests
    // unaffected.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("7.3.0"));
    EXPECT_EQ(GetExeVersion(), QStringLiteral("7.300"));
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(GetExeVersion(), QStringLiteral("Ingen versjonsinfo"));
    QCoreApplication::setApplicationVersion(saved);
}

TEST(uGlobals, RunAndWait)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The argument string is split like a command line, so the quoted part reaches the shell as
    // one argument. The exit code is returned, and the working directory is applied, which is why
    // "made" appears in the temporary folder.
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 3\""), dir.path(), false), 3);
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"), QStringLiteral("-c \"touch made\""), dir.path(), false), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("made"))));
    try {
        // When the program cannot start, TZvError is thrown, and its message names the program and
        // its arguments before the error details.
        RunAndWait(dir.filePath(QStringLiteral("finnes-ikke")), QStringLiteral("/a"), dir.path(), false);
        FAIL() << "no exception";
    } catch (const TZvError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Feilet ved oppstart av ") + dir.filePath(QStringLiteral("finnes-ikke")) + QStringLiteral(" /a: ")));
    }
}

} // namespace

#include "sys/FixedMachine.h"
#include "sys/IniFile.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"
#include "sys/testing/PrivateEnvironment.h"

namespace {

// Each test runs in a private environment where the program folder is a fresh "prog" directory and
// the machine name is fixed. This way the ini file and the station key are the same on every run.
class uGlobalsSettings : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("prog")).toLocal8Bit());
        machine.name = QStringLiteral("KONTOR7");
    }
    QString ini() const { return path(QStringLiteral("prog/ekovdata.ini")); }

    zv::sys::FixedMachine machine;
    // Declared after machine, so the scope is built from an object that already exists.
    zv::sys::ScopedMachine machineScope{machine};
};

TEST_F(uGlobalsSettings, StationLetters)
{
    // The station letter is stored in the ini file, in the STASJON section, under the machine
    // name. A new letter is always stored and never asks. Without a new letter, a stored letter is
    // returned. Otherwise the user is asked, and a cancel returns empty and stores nothing.
    const struct {
        const char* name;
        const char* stored;      // nullptr: none
        const char* newLetter;
        const char* answer;      // nullptr: no question; "" : cancelled
        const char* result;
        const char* storedAfter; // nullptr: none
    } cases[] = {
        {"asks when none is stored", nullptr, "", "B", "B", "B"},
        {"asks with a cancel", nullptr, "", "", "", nullptr},
        {"a stored letter never asks", "c", "", nullptr, "c", "c"},
        {"a new letter replaces it", "c", "D", nullptr, "D", "D"},
        {"a new letter without one stored", nullptr, "e", nullptr, "e", "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each row so that no letter stored by an earlier row leaks into the next
        // one.
        QFile::remove(ini());
        if (c.stored)
            zv::sys::IniFile(ini()).writeString(QStringLiteral("STASJON"), QStringLiteral("KONTOR7"),
                                                QString::fromUtf8(c.stored));
        zv::sys::TestDialogs dialogs;
        if (c.answer && *c.answer)
            dialogs.answerInput(QString::fromUtf8(c.answer));
        else if (c.answer)
            dialogs.cancelInput();
        EXPECT_EQ(GetStation(QString::fromUtf8(c.newLetter)), QString::fromUtf8(c.result));
        if (c.answer) {
            ASSERT_EQ(dialogs.shown().size(), 1u);
            EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Stasjon"));
            EXPECT_EQ(dialogs.shown()[0].request.prompt, QStringLiteral("Sett inn en stasjonsbokstav for denne maskinen:"));
            // The question is prefilled with "a".
            EXPECT_EQ(dialogs.shown()[0].request.value, QStringLiteral("a"));
        } else {
            EXPECT_TRUE(dialogs.shown().empty());
        }
        const QString after = zv::sys::IniFile(ini()).readString(QStringLiteral("STASJON"), QStringLiteral("KONTOR7"));
        EXPECT_EQ(after, c.storedAfter ? QString::fromUtf8(c.storedAfter) : QString());
        // ReadStation reads back exactly what was stored, and is empty when nothing was stored.
        EXPECT_EQ(ReadStation(), after);
    }
}

TEST_F(uGlobalsSettings, IniFoundWithoutRegardToCase)
{
    // The ini file is written with an upper-case name, and EkovdataIniPath still finds it and
    // returns the name as it exists on disk.
    zv::sys::IniFile(path(QStringLiteral("prog/EKOVDATA.INI")))
        .writeString(QStringLiteral("STASJON"), QStringLiteral("KONTOR7"), QStringLiteral("x"));
    EXPECT_EQ(EkovdataIniPath(), path(QStringLiteral("prog/EKOVDATA.INI")));
    EXPECT_EQ(ReadStation(), QStringLiteral("x"));
    EXPECT_EQ(ComputerName(), QStringLiteral("KONTOR7"));
}

TEST_F(uGlobalsSettings, RegistrySettings)
{
    const QString saved = QCoreApplication::applicationName();
    // The application name is set to match the key written below and is restored afterwards. A
    // value that does not exist reads as an empty text.
    QCoreApplication::setApplicationName(QStringLiteral("Zorvo"));
    ASSERT_TRUE(zv::sys::Registry(QStringLiteral("Software\\Vorlix\\Zorvo"))
                    .writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("ola@kommune.no")));
    EXPECT_EQ(ReadRegSetting(QStringLiteral("Intranet"), QStringLiteral("MyAddr")), QStringLiteral("ola@kommune.no"));
    EXPECT_EQ(ReadRegSetting(QStringLiteral("Intranet"), QStringLiteral("Finnes")), QString());
    QCoreApplication::setApplicationName(saved);
}

TEST_F(uGlobalsSettings, HexByteSumShowsBadText)
{
    zv::sys::TestDialogs dialogs;
    // A valid text shows nothing. A bad one returns 0 and shows exactly one message that quotes
    // the text.
    EXPECT_EQ(HexByteSum(QStringLiteral("01-02")), 3);
    EXPECT_EQ(HexByteSum(QStringLiteral("0-1-2")), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Ikke et gyldig HEX: 0-1-2")});
}

TEST_F(uGlobalsSettings, InputDialogGoesThroughTheDialogService)
{
    zv::sys::TestDialogs dialogs;
    dialogs.answerInput(QStringLiteral("Tittel"));
    // InputDlg passes the current value in as the prefilled answer and, when the dialog is
    // confirmed, overwrites it with the answer and returns true.
    QString value = QStringLiteral("/tmp/vedlegg.pdf");
    EXPECT_TRUE(InputDlg(QStringLiteral("Vedlegg"), QStringLiteral("Skriv inn en enkel overskrift/tittel for vedlegget:"), value));
    EXPECT_EQ(value, QStringLiteral("Tittel"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.value, QStringLiteral("/tmp/vedlegg.pdf"));
}

} // namespace

#include "db/Field.h"
#include "db/MemDataSet.h"

namespace {

TEST(uGlobals, CopyMatchingFields)
{
    using zv::db::FieldType;
    // The source has one record holding a value of each field type that the copy is checked for.
    zv::db::MemDataSet source;
    source.addField(QStringLiteral("NAVN"), FieldType::String, 10);
    source.addField(QStringLiteral("ANTALL"), FieldType::Integer);
    source.addField(QStringLiteral("DATO"), FieldType::Date);
    source.addField(QStringLiteral("VERDI"), FieldType::Float, 8, 2);
    source.addField(QStringLiteral("BARE"), FieldType::String, 5);
    source.addField(QStringLiteral("SKJULT"), FieldType::String, 5);
    source.open();
    source.append();
    source[QStringLiteral("NAVN")].setValue(QStringLiteral("Åse"));
    source[QStringLiteral("ANTALL")].setValue(42);
    source[QStringLiteral("DATO")].setValue(QDate(2026, 12, 13));
    source[QStringLiteral("VERDI")].setValue(7.5);
    source[QStringLiteral("BARE")].setValue(QStringLiteral("kilde"));
    source[QStringLiteral("SKJULT")].setValue(QStringLiteral("x"));
    source.post();

    zv::db::MemDataSet dest;
    dest.addField(QStringLiteral("navn"), FieldType::String, 10);
    dest.addField(QStringLiteral("ANTALL"), FieldType::String, 5);     // other type: as text
    dest.addField(QStringLiteral("DATO"), FieldType::Date);
    dest.addField(QStringLiteral("VERDI"), FieldType::Float, 8, 2);
    // A read-only field and a calculated field in the destination are skipped, so both stay null
    // even though the source has values for them.
    dest.addField(QStringLiteral("SKJULT"), FieldType::String, 5).setReadOnly(true);
    dest.addCalculatedField(QStringLiteral("BARE"), FieldType::String, 5);
    dest.open();
    dest.append();
    // Fields are matched by name regardless of case, as "navn" picks up NAVN. When the types
    // differ, the value is copied as text, so 42 becomes "42". Dates and floats with equal types
    // are copied unchanged.
    CopyMatchingFields(source, dest);
    EXPECT_EQ(dest[QStringLiteral("NAVN")].asString(), QStringLiteral("Åse"));
    EXPECT_EQ(dest[QStringLiteral("ANTALL")].asString(), QStringLiteral("42"));
    EXPECT_EQ(dest[QStringLiteral("DATO")].value().toDate(), QDate(2026, 12, 13));
    EXPECT_DOUBLE_EQ(dest[QStringLiteral("VERDI")].value().toDouble(), 7.5);
    EXPECT_TRUE(dest[QStringLiteral("SKJULT")].value().isNull());
    EXPECT_TRUE(dest[QStringLiteral("BARE")].value().isNull());
}

} // namespace
