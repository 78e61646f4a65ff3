/*
 * Checks the HTML page that PrintWinLine builds one line at a time, where "%" starts a page with
 * its caption and "#" ends it and hands it to the preview in the given mode. The fixture swaps the
 * preview's runner for a lambda that records what it was given and reads the written file back, so
 * nothing is shown on screen. LocalPath points at a private folder, and a fixed clock makes the
 * printed date 07.03.2024. A second fixture with lookup tables checks the footer's office name,
 * and an optional test saves a picture of a record page.
 */
#include "framework/zvPrintWin.h"
#include "framework/uHTML.h"

#include "core/uGlobals.h"
#include "sys/FixedClock.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// What the preview was asked to show.
struct Shown {
    // Filled by the fixture's runner: `file` and `page` are the written file's path and its text,
    // `plain` is the browser's text as a reader sees it, and `count` is how many times the preview
    // was started.
    QString file, caption, page, plain;
    bool printOnly = false;
    int count = 0;
};

class PrintWin : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        // LocalPath is global, so it is saved here and put back in TearDown to keep the other
        // tests unaffected.
        savedLocal = LocalPath;
        LocalPath = makeFolder(QStringLiteral("lokal"));
        // Runs in place of showing the window and returns 0. If the file cannot be read, `page`
        // keeps the text of the previous page.
        SetShowHTMLRunner([this](TfrmHTML& frm) {
            ++shown.count;
            shown.file = frm.FileName;
            shown.caption = frm.windowTitle();
            shown.printOnly = frm.PrintOnly;
            shown.plain = frm.WebBrowser->toPlainText();
            QFile f(frm.FileName);
            if (f.open(QIODevice::ReadOnly)) shown.page = QString::fromUtf8(f.readAll());
            return 0;
        });
    }
    void TearDown() override
    {
        // An empty runner puts back the normal way of showing the preview.
        SetShowHTMLRunner({});
        LocalPath = savedLocal;
        PrivateEnvironment::TearDown();
    }

    zv::sys::FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    // Members are built in declaration order, so `clock` already exists when `useClock` takes a
    // reference to it.
    zv::sys::ScopedClock useClock{clock};
    QString savedLocal;
    Shown shown;
};

TEST_F(PrintWin, ARecordPageShowsEveryValueAsText)
{
    // The codes used here: "%" starts the page, "==" makes a heading with a rule, "__" a bold
    // subheading, a label ending in a colon makes a label/value row, an empty code makes a
    // value-only row, and "#" ends the page.
    PrintWinLine(QStringLiteral("%"), QStringLiteral("Adressat <&> \"AS\""));
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Opplysninger <b>"));
    PrintWinLine(QStringLiteral("__"), QStringLiteral("Under & over"));
    PrintWinLine(QStringLiteral("Navn <i>:"), QStringLiteral("Berg <&> Sønn </td></tr><script>x()</script>"));
    PrintWinLine(QString(), QStringLiteral("merknad & mer"));
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));

    // Only the closing "#" line shows the page, so the preview is started exactly once.
    ASSERT_EQ(shown.count, 1);
    EXPECT_FALSE(shown.printOnly);
    EXPECT_EQ(shown.caption, QStringLiteral("Adressat <&> \"AS\""));
    EXPECT_EQ(QFileInfo(shown.file).fileName(), QStringLiteral("TempX.HTML"));
    EXPECT_EQ(QFileInfo(shown.file).absolutePath(), LocalPath);
    const QString& page = shown.page;
    // Every text, including the title, reaches the HTML with <, &, > and " turned into entities.
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Adressat &lt;&amp;&gt; &quot;AS&quot;</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Dato utskrift: 07.03.2024")));
    EXPECT_TRUE(page.contains(QStringLiteral("<hr><font color=\"#000080\"><b>Opplysninger &lt;b&gt;</b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<b>Under &amp; over</b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Navn &lt;i&gt;:</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Berg &lt;&amp;&gt; Sønn &lt;/td&gt;&lt;/tr&gt;&lt;script&gt;")));
    // Escaping the value keeps its </td></tr><script> text from closing the table cell or adding a
    // script.
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(page.contains(QStringLiteral("Opplysninger <b>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<&>")));
    // The preview shows the values exactly as they stand in the record.
    for (const char* text : {"Adressat <&> \"AS\"", "Opplysninger <b>", "Under & over", "Navn <i>:",
                             "Berg <&> Sønn </td></tr><script>x()</script>", "merknad & mer"})
        EXPECT_TRUE(shown.plain.contains(QString::fromUtf8(text))) << text;
}

// Each case gives a code and a text, plus a fragment that the page must contain. A " " code gives
// an &nbsp; label cell. Only a whole e-mail or web address becomes a link: its href is
// percent-encoded and entity-escaped. An address with spaces or non-ASCII letters, a javascript:
// address, or one holding a quote stays plain text.
TEST_F(PrintWin, RowsByCode)
{
    const struct {
        const char* code;
        const char* text;
        const char* row;
    } cases[] = {
        {" ", "x", "<tr><td width=\"25%\" valign=\"top\" align=\"left\">&nbsp;</td>"
                   "<td width=\"75%\" valign=\"top\" align=\"left\"><font color=\"#000080\">x</font></td></tr>"},
        {"Dato:", "01.02.2024", "<tr><td width=\"25%\" valign=\"top\" align=\"left\">Dato:</td>"
                                "<td width=\"75%\" valign=\"top\" align=\"left\"><font color=\"#000080\">01.02.2024</font></td></tr>"},
        {"==", "Tilsyn:", "<tr><td width=\"25%\" valign=\"top\" align=\"left\"><hr><font color=\"#000080\"><b>Tilsyn:</b>"
                          "</font></td><td width=\"75%\" valign=\"top\" align=\"left\"><font color=\"#000080\"><hr></font></td></tr>"},
        {"__", "Adresse", "<tr><td width=\"25%\" valign=\"top\" align=\"left\"><font color=\"#000080\"><b>Adresse</b>"
                          "</font></td><td width=\"75%\" valign=\"top\" align=\"left\"></td></tr>"},
        // Whole addresses become links with encoded addresses; nothing else does.
        {"E-post:", "ola.berg@firma.no", "<a href=\"mailto:ola.berg@firma.no\">ola.berg@firma.no</a>"},
        {"Web:", "www.firma.no/sok?a=1&b=\"<x>\"",
         "<a href=\"http://www.firma.no/sok?a=1&amp;b=%22%3Cx%3E%22\">www.firma.no/sok?a=1&amp;b=&quot;&lt;x&gt;&quot;</a>"},
        {"Web:", "https://firma.no/æ ø", ">https://firma.no/æ ø</font>"},
        {"Web:", "javascript:alert(1)", ">javascript:alert(1)</font>"},
        {"E-post:", "a@b.no\" onclick=\"x", ">a@b.no&quot; onclick=&quot;x</font>"},
    };
    // Each case builds and shows its own page, so `shown.page` always holds the page for the
    // current case.
    for (const auto& c : cases) {
        PrintWinLine(QStringLiteral("%"), QStringLiteral("Side"));
        PrintWinLine(QString::fromUtf8(c.code), QString::fromUtf8(c.text));
        PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
        EXPECT_TRUE(shown.page.contains(QString::fromUtf8(c.row))) << c.code << " " << c.text << "\n"
                                                                   << shown.page.toStdString();
    }
    EXPECT_FALSE(shown.page.contains(QStringLiteral("href=\"javascript")));
}

// The mode is compared without regard to case: "open" and "OPEN" give the preview, while "print"
// and an empty mode give print only. Each of the four pages is shown once.
TEST_F(PrintWin, EndModeChoosesPreviewOrPrint)
{
    const struct {
        const char* mode;
        bool printOnly;
    } cases[] = {{"open", false}, {"OPEN", false}, {"print", true}, {"", true}};
    for (const auto& c : cases) {
        PrintWinLine(QStringLiteral("%"), QStringLiteral("Side"));
        PrintWinLine(QStringLiteral("#"), QString::fromLatin1(c.mode));
        EXPECT_EQ(shown.printOnly, c.printOnly) << c.mode;
    }
    EXPECT_EQ(shown.count, 4);
}

// A second "%" throws away the lines of the first page, so only the "Andre" page, with its "Med:"
// row, is written.
TEST_F(PrintWin, ANewPageStartsOverAndAnUnwritableFolderFallsBackThenSays)
{
    PrintWinLine(QStringLiteral("%"), QStringLiteral("Første"));
    PrintWinLine(QStringLiteral("Bort:"), QStringLiteral("skal ikke med"));
    PrintWinLine(QStringLiteral("%"), QStringLiteral("Andre"));
    PrintWinLine(QStringLiteral("Med:"), QStringLiteral("ja"));

    // TempX.HTML is taken by a folder of that name: the page goes to Temp.HTML.
    QDir(LocalPath).mkdir(QStringLiteral("TempX.HTML"));
    // PrintWinEnd is called directly here; it returns true once the page has been written and
    // shown.
    EXPECT_TRUE(PrintWinEnd(QStringLiteral("open")));
    EXPECT_EQ(QFileInfo(shown.file).fileName(), QStringLiteral("Temp.HTML"));
    EXPECT_EQ(shown.caption, QStringLiteral("Andre"));
    EXPECT_FALSE(shown.page.contains(QStringLiteral("skal ikke med")));
    EXPECT_TRUE(shown.page.contains(QStringLiteral(">ja</font>")));

    // Neither name can be written: a message, nothing shown.
    QFile::remove(QDir(LocalPath).filePath(QStringLiteral("Temp.HTML")));
    QDir(LocalPath).mkdir(QStringLiteral("Temp.HTML"));
    // Collects the message texts instead of showing dialogs, so the failure message can be
    // checked.
    zv::sys::TestDialogs dialogs;
    PrintWinLine(QStringLiteral("%"), QStringLiteral("Tredje"));
    // With both TempX.HTML and Temp.HTML taken by folders, nothing is written, the call returns
    // false and one message names the last path tried.
    EXPECT_FALSE(PrintWinEnd(QStringLiteral("open")));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Kunne ikke lage footer i zvPrintWin: Kan ikke lagre HTML-fil ")
                                      + QDir(LocalPath).filePath(QStringLiteral("Temp.HTML")));
    // Only the earlier "Andre" page was ever shown.
    EXPECT_EQ(shown.count, 1);
}

} // namespace

#include "core/tests/LookupFixture.h"

namespace {

// Uses the lookup fixture, so the tables that the footer reads can be filled in.
class PrintWinOffice : public zv::lookuptest::LookupTest {};

TEST_F(PrintWinOffice, TheFootNamesTheOwnOfficeEscaped)
{
    // The NMK50 row with code KONTOR gives K1. The NMKADR row whose REKV is K1 gives the name. The
    // footer joins NAVN and NAVN2 with a space and escapes the result.
    appendRows("NMK50", {{{"T", "*"}, {"KODE", "KONTOR"}, {"TEKST", "K1"}, {"TABID", "      1"}}});
    appendRows("NMKADR", {{{"REKV", "K1"}, {"VIRID", "      9"}, {"NAVN", "Miljø <&> Helse"}, {"NAVN2", "IKS"}}});
    openLookup();
    // This fixture lacks PrintWin's SetUp, so it saves and restores LocalPath and the runner
    // itself.
    const QString savedLocal = LocalPath;
    LocalPath = makeFolder(QStringLiteral("lokal"));
    QString page;
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        QFile f(frm.FileName);
        if (f.open(QIODevice::ReadOnly)) page = QString::fromUtf8(f.readAll());
        return 0;
    });
    PrintWinLine(QStringLiteral("%"), QStringLiteral("Side"));
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
    // Resets the runner and LocalPath before the check so the globals are already restored when
    // the check runs.
    SetShowHTMLRunner({});
    LocalPath = savedLocal;
    EXPECT_TRUE(page.contains(QStringLiteral("<b>Miljø &lt;&amp;&gt; Helse IKS</b>"))) << page.toStdString();
}

} // namespace

namespace {

// A picture of a record page in the preview, for review: run with
// ZV_SCREENSHOT_DIR set (on a real or virtual display); skipped otherwise.
TEST_F(PrintWin, Screens)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    // Sets a fixed size, shows the window and processes events so the page is laid out before the
    // grab is saved.
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        frm.resize(900, 520);
        frm.show();
        QApplication::processEvents();
        frm.grab().save(QDir(out).filePath(QStringLiteral("record-page.png")));
        return 0;
    });
    PrintWinLine(QStringLiteral("%"), QStringLiteral("Adressat - [A100 Berg <&> Sønn AS]"));
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Adressatopplysninger:"));
    PrintWinLine(QStringLiteral("Kode:"), QStringLiteral("A100  (     11)"));
    PrintWinLine(QStringLiteral("Navn:"), QStringLiteral("Berg <&> Sønn AS"));
    PrintWinLine(QStringLiteral("Postnr:"), QStringLiteral("0150 OSLO"));
    PrintWinLine(QStringLiteral("E-post:"), QStringLiteral("post@berg.no"));
    PrintWinLine(QStringLiteral("Web:"), QStringLiteral("www.berg.no/om oss?a=1&b=2"));
    PrintWinLine(QStringLiteral("__"), QStringLiteral("Merknader:"));
    PrintWinLine(QString(), QStringLiteral("Kontrollert 2024 <ingen avvik>"));
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}

} // namespace
