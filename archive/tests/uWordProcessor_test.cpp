// The word-processor driver and its merge component, as the document merge
// and the circular letters use them: open a template, merge rows of items or
// of a table's records, finish the merged document, save it.
#include "TemplateFiles.h"

#include "archive/uWordProcessor.h"

#include "db/MemDataSet.h"
#include "office/TextDocument.h"
#include "office/testing/RecordingWordProcessor.h"
#include "sys/Folders.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/QtPrint.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using zv::office::TextDocument;
using zv::office::XmlNode;
using zv::sys::TestDialogs;

namespace {

// Builds a QString from UTF-8 text, so the Norwegian letters in the test strings keep their
// characters.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

using archivetest::WriteTemplate;

// Gives each test a private environment with two folders. ZORVO_TEMP_DIR points at "temp", and the
// templates and merged documents go in "dok". The dialog and word-processor members live for the
// whole test, so every message shown and every document opened or printed by the code under test
// is collected in them.
class MergeClass : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        temp = makeFolder(q("temp"));
        // With the variable pointing at the test's own folder, the merge test can check afterwards
        // that no file was left behind there.
        setVariable("ZORVO_TEMP_DIR", temp.toUtf8());
        docs = makeFolder(q("dok"));
    }
    QString temp;
    QString docs;
    // Records each message text shown. Answers queued with answer() are given to the questions in
    // order.
    TestDialogs dialogs;
    zv::office::RecordingWordProcessor word;
};

TEST_F(MergeClass, AMissingTemplateIsNamedAndTheMergeDoesNothing)
{
    TMergeClass merge;
    EXPECT_EQ(merge.ClassString, q("Word.Application"));
    EXPECT_EQ(merge.WordVersion, 9);
    merge.NewDoc = docs + q("/2026/05/A2600012.DOC");
    merge.OpenDocument(docs + q("/brev9.DOT"), 0);
    // The missing template is reported by its path with " finnes ikke!" appended. The merge stays
    // unconnected, so Merge() returns false and writes no document.
    EXPECT_EQ(dialogs.texts(), QStringList{docs + q("/brev9.DOT finnes ikke!")});
    EXPECT_FALSE(merge.Connected());
    EXPECT_FALSE(merge.Merge());
    EXPECT_FALSE(QFileInfo::exists(merge.NewDoc));
}

TEST_F(MergeClass, RowsFromTheOwnerGiveOneCopyEachInANewFolder)
{
    WriteTemplate(docs + q("/BREV1.dot"), {q("Til «1», «2»"), q("Ref. «4»")});
    TMergeClass merge;
    int row = 0;
    merge.TotalRowCount = 3;
    // Called once for each output row, and each call adds that row's items. With TotalRowCount 3
    // the counter runs 1, 2, 3, and each copy gets its own firm and street number.
    merge.OnStartMerge = [&](TextDocument* main, TMergeItems& items) {
        EXPECT_NE(main, nullptr);
        ++row;
        // The spaces around the value do not reach the saved text (see "Til Bedrift 1 <&>,"), and
        // the markup characters come out unchanged.
        items.AddItem().SetField(q("1"), QStringLiteral("  Bedrift %1 <&>  ").arg(row));
        items.AddItem().SetField(q("2"), q("Bjørnstjerne Bjørnsons gate ") + QString::number(row));
    };
    // A value whose hook fails is written as "?".
    merge.OnMerge = [](TextDocument*, TMergeItem& item) {
        // Item names reach the hook with a leading space, so field 2 is " 2". Only row 2's street
        // number ends in 2, so only that value throws.
        if (item.Name == q(" 2") && item.Value.endsWith(QLatin1Char('2')))
            throw std::runtime_error("feil i feltet");
    };
    QStringList progress;
    // While the merge reads it, the data document (the office's addressees)
    // is the user's alone, in a folder of the user's own.
    QFileDevice::Permissions dataMode;
    merge.OnProgress = [&](int percent, const QString& text) {
        progress << QString::number(percent) + text;
        // The mode is read once, at the first "Fletter..." report, while the data document still
        // exists. The empty-permissions check keeps later reports from overwriting it.
        if (text == q("Fletter...") && dataMode == QFileDevice::Permissions())
            dataMode = QFile::permissions(merge.DataFileName);
    };
    merge.NewDoc = docs + q("/2026/05/A2600012.DOC");
    merge.OpenDocument(docs + q("/brev1.DOT"), 0);   // found in any letter case
    ASSERT_TRUE(merge.Connected());
    EXPECT_EQ(merge.Items.Count(), 0);
    // The template's field 4 has no item: the user is told so and saves.
    dialogs.answer(zv::sys::DialogButton::Yes);
    ASSERT_TRUE(merge.Merge());
    EXPECT_EQ(merge.UnfilledFields(), QStringList{q("4")});
    EXPECT_EQ(merge.RowIndex, 5);   // rows 2, 3 and 4 of the data document
    // The first two reports come while the data document is built, at 50 and then 100 percent.
    EXPECT_EQ(progress.mid(0, 2), (QStringList{q("50Lager flettefil.."), q("100Lager flettefil..")}));
    EXPECT_TRUE(progress.contains(q("0Fletter...")));
    const TextDocument saved = TextDocument::open(merge.NewDoc);
    // The copies are joined by line breaks in row order, with no break after the last. Row 2's
    // failed street becomes "?", and field 4, which has no item, leaves "Ref. " empty.
    EXPECT_EQ(saved.text(), q("Til Bedrift 1 <&>, Bjørnstjerne Bjørnsons gate 1\nRef. \n"
                              "Til Bedrift 2 <&>, ?\nRef. \n"
                              "Til Bedrift 3 <&>, Bjørnstjerne Bjørnsons gate 3\nRef. "));
    // The data document lived only during the merge.
    EXPECT_FALSE(QFileInfo::exists(merge.DataFileName));
    // DataFileName still holds the name after the merge, so the test can check the folder and the
    // mode the file had.
    EXPECT_EQ(QFileInfo(merge.DataFileName).absolutePath(), zv::sys::Folders::privateTempFolder());
    EXPECT_EQ(dataMode, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(zv::sys::Folders::privateTempFolder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(dialogs.texts(), QStringList{q("Disse flettefeltene i malen fikk ingen verdi og blir stående tomme:\r4\r\r"
                                             "Vil du likevel lagre dokumentet?")});

    // A second merge starts a data document of its own at row 2; answered
    // No, it saves nothing.
    merge.TotalRowCount = 1;
    // Resetting the counter makes the next copy start again at "Bedrift 1".
    row = 0;
    merge.NewDoc = docs + q("/2026/05/A2600013.DOC");
    merge.OpenDocument(docs + q("/brev1.DOT"), 0);
    dialogs.answer(zv::sys::DialogButton::No);
    // Answering No to the unfilled-field question makes Merge() return false and leaves no file at
    // NewDoc.
    EXPECT_FALSE(merge.Merge());
    EXPECT_FALSE(QFileInfo::exists(merge.NewDoc));
    // After the refused merge, the template is opened again and the counter reset, so the single
    // copy of this attempt is again "Bedrift 1".
    merge.OpenDocument(docs + q("/brev1.DOT"), 0);
    row = 0;
    dialogs.answer(zv::sys::DialogButton::Yes);
    ASSERT_TRUE(merge.Merge());
    // One row starting at row 2 ends with RowIndex 3, just as the first merge's three rows ended
    // at 5.
    EXPECT_EQ(merge.RowIndex, 3);
    EXPECT_TRUE(TextDocument::open(merge.NewDoc).text().startsWith(q("Til Bedrift 1 <&>,")));
}

TEST_F(MergeClass, TheRecordsOfATableAreTheRowsAndTheirVisibleFieldsTheItems)
{
    WriteTemplate(docs + q("/rundskriv.DOT"), {q("«F01» «F02» / «F12»")});
    // Thirteen string fields, with FELT3 hidden. The visible fields become items " F01" to " F12"
    // by their visible position, so " F03" is FELT4 and " F12" is FELT13, whose value the hook
    // upper-cases.
    zv::db::MemDataSet table;
    for (int i = 1; i <= 13; ++i)
        table.addField(QStringLiteral("FELT%1").arg(i), zv::db::FieldType::String, 30);
    table.field(q("FELT3")).setVisible(false);
    table.open();
    for (const char* firm : {"Kafé Øst", "Bakeriet på Torget"}) {
        table.append();
        for (int i = 1; i <= 13; ++i)
            table.field(QStringLiteral("FELT%1").arg(i)).setValue(QStringLiteral("%1 %2").arg(q(firm)).arg(i));
        table.post();
    }
    TMergeClass merge;
    QStringList names;
    merge.OnMerge = [&](TextDocument*, TMergeItem& item) {
        if (!names.contains(item.Name))
            names << item.Name;
        if (item.Name == q(" F12"))
            item.Value = item.Value.toUpper();
    };
    // With a data set and no OnStartMerge, each record gives one copy, and the merge sets
    // TotalRowCount from the record count (2 here).
    merge.DataSet = &table;
    merge.NewDoc = docs + q("/flettet.doc");
    merge.OpenDocument(docs + q("/rundskriv.DOT"), 0);
    ASSERT_TRUE(merge.Merge());
    EXPECT_EQ(merge.TotalRowCount, 2);
    // Twelve visible fields, numbered without the hidden one.
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral(" F%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(TextDocument::open(merge.NewDoc).text().toStdString(),
              std::string("Kafé Øst 1 Kafé Øst 2 / KAFÉ ØST 13\nBakeriet på Torget 1 Bakeriet på Torget 2 / BAKERIET PÅ TORGET 13"));
}

TEST_F(MergeClass, NothingToMergeOrADocumentThatExistsIsToldAndNothingIsSaved)
{
    WriteTemplate(docs + q("/brev1.DOT"), {q("«1»")});
    {
        TMergeClass merge;
        // A start hook that adds no items leaves nothing to merge. The user is told, and Merge()
        // fails before any document is written.
        merge.OnStartMerge = [](TextDocument*, TMergeItems&) {};
        merge.NewDoc = docs + q("/A1.DOC");
        merge.OpenDocument(docs + q("/brev1.DOT"), 0);
        EXPECT_FALSE(merge.Merge());
        EXPECT_EQ(dialogs.texts(), QStringList{q("Det er ingen data å flette. Avbryter!")});
        EXPECT_FALSE(QFileInfo::exists(merge.NewDoc));
    }
    // Clears the recorded texts so the second block sees only its own message.
    dialogs.clear();
    {
        // A document already at NewDoc makes the merge refuse with a message naming it, and its
        // contents stay as written here.
        QFile existing(docs + q("/A2.DOC"));
        existing.open(QIODevice::WriteOnly);
        existing.write("brev fra før");
        existing.close();
        TMergeClass merge;
        merge.OnStartMerge = [](TextDocument*, TMergeItems& items) { items.AddItem().SetField(q("1"), q("x")); };
        merge.NewDoc = existing.fileName();
        merge.OpenDocument(docs + q("/brev1.DOT"), 0);
        EXPECT_FALSE(merge.Merge());
        EXPECT_EQ(dialogs.texts(), QStringList{q("Dokumentet %1 finnes fra før.").arg(existing.fileName())});
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), QByteArray("brev fra før"));
    }
}

TEST_F(MergeClass, TheMergedDocumentIsFinishedBeforeItIsSaved)
{
    // The decisions, merged one a page, then put into the letter at its marker.
    WriteTemplate(docs + q("/brevS1.DOT"), {q("Vedtak «1»: «8»")});
    TMergeClass decisions;
    decisions.TotalRowCount = 2;
    int n = 0;
    decisions.OnStartMerge = [&](TextDocument*, TMergeItems& items) {
        ++n;
        items.AddItem().SetField(q("1"), QString::number(n));
        items.AddItem().SetField(q("8"), n == 1 ? q("Pålegg om retting") : q("Tvangsmulkt"));
    };
    // AfterMerge gets the merged document before it is saved. The two copies are separated by
    // exactly one section break, which the hook removes so the decisions run on as plain lines.
    decisions.AfterMerge = [](TextDocument& merged) { EXPECT_EQ(merged.removeSectionBreaks(), 1); };
    decisions.NewDoc = temp + q("/vedtak.doc");
    decisions.OpenDocument(docs + q("/brevS1.DOT"), 0);
    ASSERT_TRUE(decisions.Merge());

    WriteTemplate(docs + q("/brevH1.DOT"), {q("Til «1»"), q("*vedtak*"), q("Hilsen *start*")});
    TMergeClass letter;
    letter.OnStartMerge = [](TextDocument*, TMergeItems& items) { items.AddItem().SetField(q("1"), q("Kafé Øst")); };
    // The letter puts the saved decisions document in place of the "*vedtak*" line and removes the
    // "*start*" marker. That line thus becomes the two decision lines of the expected text.
    letter.AfterMerge = [&](TextDocument& merged) {
        ASSERT_TRUE(merged.insertDocument(q("*vedtak*"), TextDocument::open(decisions.NewDoc), {true, true}));
        EXPECT_TRUE(merged.replaceText(q("*start*"), QString(), {false, true}));
    };
    letter.NewDoc = docs + q("/A2600020.DOC");
    letter.OpenDocument(docs + q("/brevH1.DOT"), 0);
    ASSERT_TRUE(letter.Merge());
    EXPECT_EQ(TextDocument::open(letter.NewDoc).text(),
              q("Til Kafé Øst\nVedtak 1: Pålegg om retting\nVedtak 2: Tvangsmulkt\nHilsen "));
}

TEST_F(MergeClass, ShownAndPrintedThroughTheWordProcessor)
{
    WriteTemplate(docs + q("/brev1.DOT"), {q("x")});
    TWordProcessor wp;
    // Without an open document, PrintDoc only shows a message. Without a connection, RunStartMacro
    // does the same.
    wp.PrintDoc();
    EXPECT_EQ(dialogs.texts(), QStringList{q("Du må sette inn dokumentnavn og åpne dokumentet først!")});
    dialogs.clear();
    wp.RunStartMacro();
    EXPECT_EQ(dialogs.texts(), QStringList{q("Du må være tilkoblet til objektet!")});
    dialogs.clear();
    // The recorder notes the shown document as edited, and DocOpen() turns true.
    wp.OpenDocument(docs + q("/brev1.DOT"), 3);   // shown
    EXPECT_TRUE(wp.DocOpen());
    EXPECT_EQ(word.edited, QStringList{docs + q("/brev1.DOT")});
    QStringList progress;
    wp.OnProgress = [&](int, const QString& text) { progress << text; };
    wp.PrintDoc();
    // The recorder stores each print as the path followed by "|".
    EXPECT_EQ(word.printed, QStringList{docs + q("/brev1.DOT|")});
    EXPECT_EQ(progress, QStringList{q("Skriver ut ") + docs + q("/brev1.DOT")});
    // Dropping the connection also closes the document: DocOpen() turns false and ActiveDocument()
    // is null.
    wp.SetConnected(false);
    EXPECT_FALSE(wp.DocOpen());
    EXPECT_EQ(wp.ActiveDocument(), nullptr);
    // With no class string, Connect() fails and shows a message.
    wp.ClassString.clear();
    EXPECT_FALSE(wp.Connect());
    EXPECT_EQ(dialogs.texts(), QStringList{q("Ingen registrert klassestreng for tekstbehandler!")});
}

} // namespace
