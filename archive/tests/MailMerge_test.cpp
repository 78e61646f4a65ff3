// The mail-merge component: columns and rows, the HTML data file it writes,
// and a run from template to saved and shown document.
#include "TemplateFiles.h"

#include "archive/MailMerge.h"

#include "office/TextDocument.h"
#include "office/Windows1252.h"
#include "office/testing/RecordingWordProcessor.h"
#include "sys/Folders.h"
#include "sys/testing/PrivateEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zv::office::TextDocument;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EMailMergeError& e) {
        return e.message();
    }
    return {};
}

using archivetest::WriteTemplate;

class MailMerge : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        temp = makeFolder(QStringLiteral("temp"));
        setVariable("ZORVO_TEMP_DIR", temp.toUtf8());
    }
    QString temp;
};

TEST_F(MailMerge, ColumnsRowsAndValues)
{
    TMailMerge merge;
    EXPECT_EQ(merge.Status(), q("Idle"));
    EXPECT_EQ(failureOf([&] { merge.NewRecord(); }), q("There are no columns defined."));
    EXPECT_EQ(failureOf([&] { merge.SetValue(q("Navn"), q("x")); }), q("No current record"));
    merge.SetColumns(q("Navn ; Adresse;"));
    EXPECT_EQ(merge.Columns(), q("Navn;Adresse"));
    merge.SetColumns(q("Post"));
    EXPECT_EQ(merge.Columns(), q("Navn;Adresse;Post"));
    merge.NewRecord();
    merge.SetValue(q("navn"), q("Sør & Sønn <AS>"));
    EXPECT_FALSE(merge.HasLineBreaks());
    merge.SetValue(q("ADRESSE"), q("Linje 1\r\nLinje 2"));
    EXPECT_TRUE(merge.HasLineBreaks());
    EXPECT_EQ(failureOf([&] { merge.SetValue(q("Telefon"), q("1")); }), q("Column name does not exist: Telefon"));

    const QStringList lines = merge.HtmlLines();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], q("<html><head><meta http-equiv=\"Content-Language\" content=\"en-za\">"));
    EXPECT_EQ(lines[4], q("<td width=\"33%\" bgcolor=\"#808080\">Navn</td>"));
    EXPECT_EQ(lines[7], q("</tr>"));
    EXPECT_EQ(lines[8], q("<tr><td width=\"33%\">Sør &amp; Sønn &lt;AS&gt;</td><td width=\"33%\">Linje 1<br>Linje 2</td>"
                          "<td width=\"33%\"></td></tr>"));
    EXPECT_EQ(lines[9], q("</table></body></html>"));

    merge.Clear();
    EXPECT_EQ(merge.Columns(), QString());
    EXPECT_EQ(merge.RowCount(), 0);
}

TEST_F(MailMerge, EscapingOfTheDataFile)
{
    const struct {
        const char* value;
        const char* escaped;
    } cases[] = {
        {"a & b", "a &amp; b"},       {"<b>", "&lt;b&gt;"},  {"\"x\"", "&quot;x&quot;"},
        {"a\r\nb", "a<br>b"},         {"a\n\rb", "a<br>b"},  {"a\nb\rc", "a<br>b<br>c"},
        {"&lt;", "&amp;lt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMailMerge::HtmlEscape(q(c.value)), q(c.escaped)) << c.value;
    // Characters the data file's code page lacks go in as references.
    EXPECT_EQ(zv::office::toWindows1252(q("æøå € ő")), QByteArray("\xe6\xf8\xe5 \x80 &#337;"));
}

TEST_F(MailMerge, TheTemplateMustBeAFullPathOfAFile)
{
    TMailMerge merge;
    EXPECT_EQ(failureOf([&] { merge.SetDocumentFile(q("maler/brev1.DOT")); }),
              q("document file \"maler/brev1.DOT\" must be a full path and file name"));
    EXPECT_EQ(failureOf([&] { merge.SetDocumentFile(temp + q("/brev1.DOT")); }),
              q("Document file not found: %1/brev1.DOT").arg(temp));
    merge.SetColumns(q("1"));
    merge.NewRecord();
    EXPECT_EQ(failureOf([&] { merge.RunMerge(false, temp + q("/ut.doc")); }), q("Document filename not set."));
}

TEST_F(MailMerge, ARunSavesTheMergedLettersAndShowsThem)
{
    zv::office::RecordingWordProcessor word;
    const QString main = WriteTemplate(temp + q("/brev1.DOT"), {q("«Navn»|«Adresse»|")});
    const QString output = temp + q("/MalTest.doc");
    QFile(output).open(QIODevice::WriteOnly);   // an earlier test letter is replaced
    TMailMerge merge;
    QStringList statuses;
    // While the merge reads it, the data table (the office's addressees) is
    // the user's alone, in a folder of the user's own.
    QStringList dataFiles;
    QObject::connect(&merge, &TMailMerge::StatusMessage, [&] {
        statuses << merge.Status();
        if (merge.Status() == q("Konverterer data til WORD dokument"))
            for (const QFileInfo& f : QDir(merge.TempPath()).entryInfoList({q("*.htm")}, QDir::Files))
                dataFiles << f.absolutePath() + q(" ") + QString::number(int(f.permissions()), 16);
    });
    merge.SetColumns(q("Navn;Adresse"));
    for (const char* name : {"Bjørn Ås", "Kafé <Øst> & Co"}) {
        merge.NewRecord();
        merge.SetValue(q("Navn"), q(name));
        merge.SetValue(q("Adresse"), q("Torget 2\r\n3510 Hønefoss"));
    }
    merge.SetDocumentFile(main);
    merge.RunMerge(true, output);
    EXPECT_EQ(TextDocument::open(output).text(),
              q("Bjørn Ås|Torget 2\n3510 Hønefoss|\nKafé <Øst> & Co|Torget 2\n3510 Hønefoss|"));
    EXPECT_EQ(word.edited, QStringList{output});
    EXPECT_EQ(statuses, (QStringList{q("Lager HTMLtabell"), q("Lager HTMLtabell"), q("Sender data til HTMLtabellen"),
                                     q("Konverterer data til WORD dokument"), q("Lukker HTMLtabellen"), q("Åpner mal"),
                                     q("Åpner tabellen"), q("Fletter"), q("Viser Word"), q("Ferdig!")}));
    // The data file is gone; the template is as it was.
    EXPECT_EQ(dataFiles, QStringList{zv::sys::Folders::privateTempFolder() + q(" 6600")});
    EXPECT_EQ(QDir(temp).entryList({q("*.htm")}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(merge.TempPath()).entryList({q("*.htm")}, QDir::Files), QStringList());
    EXPECT_EQ(TextDocument::open(main).fieldNames(), (QStringList{q("Navn"), q("Adresse")}));
}

TEST_F(MailMerge, AnOutputOpenElsewhereStopsTheRunBeforeAnythingIsDone)
{
    zv::office::RecordingWordProcessor word;
    const QString main = WriteTemplate(temp + q("/brev1.DOT"), {q("«Navn»|")});
    const QString output = temp + q("/MalTest.doc");
    {
        QFile old(output);
        old.open(QIODevice::WriteOnly);
        old.write("forrige test");
    }
    QFile(temp + q("/.~lock.MalTest.doc#")).open(QIODevice::WriteOnly);
    TMailMerge merge;
    merge.SetColumns(q("Navn"));
    merge.NewRecord();
    merge.SetDocumentFile(main);
    EXPECT_EQ(failureOf([&] { merge.RunMerge(false, output); }), q("Lukk dokumentet %1 først.").arg(output));
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("forrige test"));
    EXPECT_TRUE(word.edited.isEmpty());
    EXPECT_FALSE(merge.MergedDoc().has_value());
}

} // namespace
