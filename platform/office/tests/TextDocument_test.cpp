#include "OfficeFixtures.h"

#include "office/DocumentLock.h"
#include "office/OfficeError.h"
#include "office/TextMerge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv::office;
using officetest::F;
using officetest::documentWith;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

MergeData data(const QStringList& columns, const QVector<QStringList>& rows)
{
    MergeData d;
    d.columns = columns;
    d.rows = rows;
    return d;
}

class Office : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

// ---------------------------------------------------------------- merge

// Each template is merged with one row, saved, read back from the file, and
// its text and XML checked.
TEST_F(Office, MergesFieldsOfOneRowAsTextReadBackFromTheFile)
{
    const struct {
        const char* what;
        QString body;
        QStringList columns;
        QStringList row;
        const char* text;             // the body text after the merge
        QStringList missing;          // fields the data did not name
        const char* inXml = nullptr;  // in content.xml as written
    } cases[] = {
        {"fields", q("<text:p>Til ") + F("1") + q(", ") + F("2") + q("</text:p>"),
         {q(" 1"), q(" 2")}, {q("Ola Nordmann"), q("Storgata 1")}, "Til Ola Nordmann, Storgata 1", {}},
        {"repeated field", q("<text:p>") + F("1") + q(" og ") + F("1") + q("</text:p><text:p>") + F("1") + q("</text:p>"),
         {q("1")}, {q("Kari")}, "Kari og Kari\nKari", {}},
        {"field name in any case", q("<text:p>") + F("navn") + q("</text:p>"), {q("NAVN")}, {q("Per")}, "Per", {}},
        {"Norwegian letters", q("<text:p>") + F("1") + q("</text:p>"), {q("1")}, {q("Bjørn Ærlig, Åsgårdstrand")},
         "Bjørn Ærlig, Åsgårdstrand", {}, "Bjørn Ærlig, Åsgårdstrand"},
        {"markup in a value stays text", q("<text:p>") + F("1") + q("</text:p>"), {q("1")},
         {q("A & B <AS> \"x\" </text:p><text:p>")}, "A & B <AS> \"x\" </text:p><text:p>", {},
         "A &amp; B &lt;AS&gt; "},
        {"a missing field is left empty and named", q("<text:p>[") + F("99") + q("]") + F("1") + q("</text:p>"),
         {q("1")}, {q("x")}, "[]x", {q("99")}},
        {"line breaks and tabs", q("<text:p>") + F("1") + q("</text:p>"), {q("1")}, {q("a\r\nb\tc")}, "a\nb\tc", {},
         "a<text:line-break/>b<text:tab/>c"},
        {"spaces kept", q("<text:p>") + F("1") + q("</text:p>"), {q("1")}, {q("  to  blanke")}, "  to  blanke", {},
         "<text:s text:c=\"2\"/>to <text:s/>blanke"},
        {"a short row gives empty values", q("<text:p>") + F("1") + F("2") + q("!</text:p>"), {q("1"), q("2")},
         {q("bare én")}, "bare én!", {}},
        {"fields in spans and tables",
         q("<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p><text:span>") + F("1")
             + q("</text:span></text:p></table:table-cell></table:table-row></table:table>"),
         {q("1")}, {q("i cellen")}, "i cellen", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MergeResult merged = mergeRows(documentWith(c.body), data(c.columns, {c.row}));
        EXPECT_EQ(merged.missingFields, c.missing);
        const QString path = file("flettet.DOC");
        QFile::remove(path);
        merged.document.save(path, TextDocument::SaveMode::NewFileOnly);
        const TextDocument back = TextDocument::open(path);
        EXPECT_EQ(back.text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(back.fieldNames().isEmpty()) << back.fieldNames().join(',').toStdString();
        if (c.inXml) {
            EXPECT_TRUE(officetest::contentXmlOf(path).contains(QString::fromUtf8(c.inXml)))
                << officetest::contentXmlOf(path).toStdString();
        }
    }
}

TEST_F(Office, FieldNamesAreListedOnceInDocumentOrder)
{
    const TextDocument doc =
        documentWith(q("<text:p>") + F("2") + F(" 1 ") + F("Dato1") + q("</text:p><text:p>") + F("2") + q("</text:p>"));
    EXPECT_EQ(doc.fieldNames(), (QStringList{q("2"), q("1"), q("Dato1")}));
}

TEST_F(Office, EveryRowGivesACopyOnAPageOfItsOwn)
{
    const TextDocument main = documentWith(q("<text:p text:style-name=\"P1\">Til ") + F("1")
                                               + q("</text:p><table:table table:name=\"Tabell1\"/><text:p>slutt</text:p>"),
                                           q("<style:style style:name=\"P1\" style:family=\"paragraph\" "
                                             "style:parent-style-name=\"Standard\"/>"));
    MergeResult merged = mergeRows(main, data({q("1")}, {{q("A")}, {q("B")}, {q("C")}}));
    EXPECT_EQ(merged.document.text(), q("Til A\nslutt\nTil B\nslutt\nTil C\nslutt"));
    // The copies' tables keep names of their own.
    QStringList tables;
    for (XmlNode* t : merged.document.body().descendants("table:table"))
        tables << t->attribute(q("table:name"));
    EXPECT_EQ(tables, (QStringList{q("Tabell1"), q("Tabell1_2"), q("Tabell1_3")}));
    // Copies two and three start a page of the template's page style.
    int pageStarts = 0;
    for (XmlNode* p : paragraphsIn(merged.document.body()))
        if (XmlNode* s = merged.document.automaticStyle(p->attribute(q("text:style-name"))))
            if (s->attribute(q("style:master-page-name")) == q("Standard"))
                ++pageStarts;
    EXPECT_EQ(pageStarts, 2);
    EXPECT_EQ(merged.document.removeSectionBreaks(), 2);
    EXPECT_EQ(merged.document.removeSectionBreaks(), 0);
    EXPECT_EQ(merged.document.text(), q("Til A\nslutt\nTil B\nslutt\nTil C\nslutt"));
}

TEST_F(Office, FieldsInTheHeaderGetEachCopysValues)
{
    TextDocument main = documentWith(q("<text:p>") + F("1") + q("</text:p>"));
    XmlNode* page = main.styles().firstChild("office:master-styles")->firstChild("style:master-page");
    for (auto& n : officetest::nodesOf(q("<style:header><text:p>Ref ") + F("4") + q("</text:p></style:header>")))
        page->append(std::move(n));
    MergeResult merged = mergeRows(main, data({q("1"), q("4")}, {{q("A"), q("26/1")}, {q("B"), q("26/2")}}));
    QStringList headers;
    for (XmlNode* h : merged.document.styles().descendants("style:header"))
        headers << h->textContent();
    EXPECT_EQ(headers, (QStringList{q("Ref 26/1"), q("Ref 26/2")}));
    EXPECT_TRUE(merged.document.fieldNames().isEmpty());
}

TEST_F(Office, MergingNoRowsIsRefused)
{
    try {
        mergeRows(documentWith(q("<text:p/>")), data({q("1")}, {}));
        FAIL();
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.message(), q("Det er ingen data å flette."));
    }
}

// ---------------------------------------------------------------- bookmarks and text

TEST_F(Office, BookmarksTakeTheirTextAsText)
{
    TextDocument doc = documentWith(
        q("<text:p>Kroner <text:bookmark text:name=\"Kroner1\"/>,<text:bookmark-start text:name=\"Ore1\"/>"
          "<text:span>99</text:span><text:bookmark-end text:name=\"Ore1\"/></text:p>"
          "<text:p><text:bookmark-start text:name=\"Lang\"/>a<text:span>b</text:span></text:p>"
          "<text:p>c<text:bookmark-end text:name=\"Lang\"/>d</text:p>"));
    EXPECT_TRUE(doc.setBookmarkText(q("Kroner1"), q("1234")));
    EXPECT_TRUE(doc.setBookmarkText(q("Ore1"), q("50 <&>")));
    EXPECT_TRUE(doc.setBookmarkText(q("Lang"), q("ny")));
    EXPECT_FALSE(doc.setBookmarkText(q("Finnes ikke"), q("x")));
    const QString path = file("faktura.DOC");
    doc.save(path, TextDocument::SaveMode::NewFileOnly);
    const TextDocument back = TextDocument::open(path);
    EXPECT_EQ(back.text(), q("Kroner 1234,50 <&>\nny\nd"));
    EXPECT_EQ(back.bookmarkNames(), (QStringList{q("Kroner1"), q("Ore1"), q("Lang")}));
}

TEST_F(Office, TextIsFoundAcrossSpansAndReplacedOnce)
{
    const struct {
        const char* find;
        FindOptions options;
        bool found;
        const char* text;
    } cases[] = {
        {"Ola Nordmann", {true, true}, true, "Til [F01], Ola Nordmanns vei"},
        {"ola nordmann", {true, true}, false, "Til Ola Nordmann, Ola Nordmanns vei"},
        {"ola nordmann", {false, true}, true, "Til [F01], Ola Nordmanns vei"},
        {"Nordmann", {true, true}, true, "Til Ola [F01], Ola Nordmanns vei"},
        {"Nordmanns", {true, false}, true, "Til Ola Nordmann, Ola [F01] vei"},
        {"Nordman", {true, true}, false, "Til Ola Nordmann, Ola Nordmanns vei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        TextDocument doc = documentWith(q("<text:p>Til <text:span>Ola Nord</text:span>mann, Ola<text:s/>Nordmanns vei</text:p>"));
        // text:s is one blank: "Ola" and "Nordmanns" are two words.
        EXPECT_EQ(doc.replaceTextWithField(q(c.find), q("F01"), c.options), c.found);
        QString shown = doc.text();
        shown.replace(q("«F01»"), q("[F01]"));
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
        EXPECT_EQ(doc.fieldNames(), c.found ? QStringList{q("F01")} : QStringList{});
    }
    TextDocument doc = documentWith(q("<text:p>Med vennlig *start* hilsen</text:p>"));
    EXPECT_TRUE(doc.replaceText(q("*START*"), q(""), {false, true}));
    EXPECT_EQ(doc.text(), q("Med vennlig  hilsen"));
}

// ---------------------------------------------------------------- inserting a document

TEST_F(Office, ADocumentIsInsertedAtItsMarkerWithItsStyles)
{
    const QString styles = q("<style:style style:name=\"T1\" style:family=\"text\">"
                             "<style:text-properties fo:font-weight=\"bold\"/></style:style>");
    TextDocument vedtak = documentWith(q("<text:p><text:span text:style-name=\"T1\">Vedtak 1</text:span></text:p>"
                                         "<text:p>Frist: <draw:frame draw:name=\"Bilde1\"><draw:image "
                                         "xlink:href=\"Pictures/logo.png\"/></draw:frame></text:p>"),
                                       q("<style:style style:name=\"T1\" style:family=\"text\">"
                                         "<style:text-properties fo:font-style=\"italic\"/></style:style>"));
    vedtak.package().setEntry(q("Pictures/logo.png"), "PNG-vedtak");
    const struct {
        const char* what;
        QString body;
        const char* text;
    } cases[] = {
        {"a paragraph of its own", q("<text:p>Brev</text:p><text:p>*vedtak*</text:p><text:p>Hilsen</text:p>"),
         "Brev\nVedtak 1\nFrist: \nHilsen"},
        {"inside a sentence", q("<text:p>Før <text:span text:style-name=\"T1\">*vedtak* etter</text:span></text:p>"),
         "Før \nVedtak 1\nFrist: \n etter"},
        {"in a table cell",
         q("<table:table><table:table-row><table:table-cell><text:p>*vedtak*</text:p></table:table-cell>"
           "</table:table-row></table:table>"),
         "Vedtak 1\nFrist: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextDocument letter = documentWith(c.body, styles);
        letter.package().setEntry(q("Pictures/logo.png"), "PNG-brev");
        ASSERT_TRUE(letter.insertDocument(q("*vedtak*"), vedtak, {true, true}));
        const QString path = file("hoved.DOC");
        QFile::remove(path);
        letter.save(path, TextDocument::SaveMode::NewFileOnly);
        const TextDocument back = TextDocument::open(path);
        EXPECT_EQ(back.text(), QString::fromUtf8(c.text));
        // The inserted text keeps its own (italic) style under a new name;
        // the letter's bold T1 stays as it was.
        const QString xml = officetest::contentXmlOf(path);
        EXPECT_TRUE(xml.contains(q("style:name=\"T1_i1\""))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(q("<text:span text:style-name=\"T1_i1\">Vedtak 1</text:span>")));
        // Its picture comes along beside the letter's own, and is listed.
        const ZipPackage package = ZipPackage::read(path);
        EXPECT_EQ(package.entry(q("Pictures/logo.png")), QByteArray("PNG-brev"));
        EXPECT_EQ(package.entry(q("Pictures/i1_logo.png")), QByteArray("PNG-vedtak"));
        EXPECT_TRUE(xml.contains(q("xlink:href=\"Pictures/i1_logo.png\"")));
        EXPECT_TRUE(QString::fromUtf8(package.entry(q("META-INF/manifest.xml"))).contains(q("Pictures/i1_logo.png")));
    }
    TextDocument without = documentWith(q("<text:p>Ingen markør</text:p>"));
    EXPECT_FALSE(without.insertDocument(q("*vedtak*"), vedtak, {true, true}));
    EXPECT_EQ(without.text(), q("Ingen markør"));
}

// ---------------------------------------------------------------- files

TEST_F(Office, SavingNeverReplacesADocumentSilently)
{
    const TextDocument doc = documentWith(q("<text:p>x</text:p>"));
    const QString path = file("A2600012.DOC");
    doc.save(path, TextDocument::SaveMode::NewFileOnly);
    auto refusal = [&](TextDocument::SaveMode mode) -> QString {
        try {
            doc.save(path, mode);
        } catch (const OfficeError& e) {
            return e.message();
        }
        return {};
    };
    EXPECT_EQ(refusal(TextDocument::SaveMode::NewFileOnly), q("Dokumentet %1 finnes fra før.").arg(path));
    EXPECT_EQ(refusal(TextDocument::SaveMode::Replace), QString());

    QFile lock(file(".~lock.A2600012.DOC#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(",Kari Holm,kontor-pc7,06.05.2026 10:12,file:///home/kari/.config/libreoffice/4;");
    lock.close();
    const QString open = refusal(TextDocument::SaveMode::Replace);
    EXPECT_TRUE(open.startsWith(q("Dokumentet %1 er åpent hos Kari Holm på kontor-pc7.").arg(path))) << open.toStdString();
    EXPECT_TRUE(open.contains(lock.fileName()));
    QFile::remove(lock.fileName());

    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_EQ(refusal(TextDocument::SaveMode::Replace), q("Dokumentet %1 er skrivebeskyttet.").arg(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(refusal(TextDocument::SaveMode::Replace), QString());
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).join(',').contains(q(".tmp")));
}

TEST_F(Office, OpeningSaysWhatIsWrongWithAFile)
{
    {
        QFile f(file("tekst.DOC"));
        f.open(QIODevice::WriteOnly);
        f.write("{\\rtf1 ikke en zip}");
    }
    ZipPackage spreadsheet;
    spreadsheet.setEntry(q("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", true);
    spreadsheet.write(file("ark.DOC"));
    ZipPackage climbing;
    climbing.setEntry(q("mimetype"), "application/vnd.oasis.opendocument.text", true);
    climbing.setEntry(q("../../etc/passwd"), "x");
    climbing.write(file("klatrer.DOC"));
    const struct {
        const char* name;
        QString message;
    } cases[] = {
        {"mangler.DOC", q("Filen %1 finnes ikke.")},
        {"tekst.DOC", q("%1 er ikke et OpenDocument-dokument")},
        {"ark.DOC", q("%1 er ikke et OpenDocument-tekstdokument.")},
        {"klatrer.DOC", q("%1 inneholder et ugyldig filnavn (../../etc/passwd).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TextDocument::open(file(c.name));
            ADD_FAILURE();
        } catch (const OfficeError& e) {
            EXPECT_TRUE(e.message().startsWith(c.message.arg(file(c.name)))) << e.message().toStdString();
        }
    }
}

// ---------------------------------------------------------------- data files

TEST_F(Office, AnHtmlDataTableIsReadAsItsRows)
{
    QFile html(file("VorlixTemp.htm"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
               "<title>MergeData</title></head><body><table border=\"0\" width=\"100%\"><tr>\r\n"
               "<td width=\"50%\" bgcolor=\"#808080\">Navn</td>\r\n<td width=\"50%\" bgcolor=\"#808080\">Adr</td>\r\n"
               "</tr>\r\n<tr><td width=\"50%\">S\xf8r &amp; S\xf8nn &lt;AS&gt;</td><td width=\"50%\">Linje 1<br>Linje 2"
               " &#8364; &#x41;</td></tr>\r\n<tr><td>\x80 &quot;</td><td></td></tr>\r\n</table></body></html>\r\n");
    html.close();
    const MergeData d = readHtmlMergeTable(html.fileName());
    EXPECT_EQ(d.columns, (QStringList{q("Navn"), q("Adr")}));
    ASSERT_EQ(d.rows.size(), 2);
    EXPECT_EQ(d.rows[0], (QStringList{q("Sør & Sønn <AS>"), q("Linje 1\nLinje 2 € A")}));
    EXPECT_EQ(d.rows[1], (QStringList{q("€ \""), q("")}));
    EXPECT_EQ(d.columnIndex(q(" adr ")), 1);
}

TEST_F(Office, ADataDocumentKeepsItsRows)
{
    const MergeData written = data({q(" 1"), q(" 2")}, {{q("Ærlig & <Co>"), q("a\nb")}, {q(""), q("x")}});
    writeMergeTableDocument(written, file("Merg17.DOC"));
    const MergeData read = readMergeTableDocument(file("Merg17.DOC"));
    EXPECT_EQ(read.columns, written.columns);
    EXPECT_EQ(read.rows, written.rows);
}

} // namespace
