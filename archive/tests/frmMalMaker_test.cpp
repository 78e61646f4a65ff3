// The template editor on the demo folder: registering a template record,
// merge fields put on the clipboard for the word processor, templates
// opened and made, the test merge and the window's place.
#include "DemoArchiveFixture.h"

#include "archive/frmMalMaker.h"
#include "office/LibreOffice.h"
#include "office/TextDocument.h"
#include "sys/Registry.h"
#include "xbase/CodePage.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBox>
#include <QUrl>

#include <set>

using zv::office::TextDocument;
using zv::sys::DialogButton;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Whether `text` stands in the document as hidden text.
bool HiddenText(TextDocument& doc, const QString& text)
{
    for (zv::office::XmlNode* span : doc.body().descendants("text:span")) {
        if (span->textContent() != text)
            continue;
        zv::office::XmlNode* style = doc.automaticStyle(span->attribute(q("text:style-name")));
        zv::office::XmlNode* props = style ? style->firstChild("style:text-properties") : nullptr;
        return props && props->attribute(q("text:display")) == q("none");
    }
    return false;
}

class TemplateEditor : public archivetest::DemoArchiveTest {
protected:
    std::unique_ptr<TfrmMalMaker> OpenEditor()
    {
        auto editor = std::make_unique<TfrmMalMaker>();
        EXPECT_TRUE(editor->CheckTestFolder());
        editor->show();
        return editor;
    }
    static QPushButton* Button(TfrmMalMaker& editor, const char* name)
    {
        return editor.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The template records of the code table as stored: "KODE=TEKST", by TABID.
    std::vector<std::string> TemplateRecords() const
    {
        const auto kinds = column(dataFile("NMK50.DBF"), "T");
        const auto codes = column(dataFile("NMK50.DBF"), "KODE");
        const auto texts = column(dataFile("NMK50.DBF"), "TEKST");
        std::vector<std::string> out;
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == "N")
                out.push_back(codes[i] + "=" + QString::fromStdString(xb::toUtf8(texts[i], xb::CodePage::Cp850)).trimmed().toStdString());
        return out;
    }
    static void Choose(QListWidget* list, const QString& item)
    {
        const auto found = list->findItems(item, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        list->setCurrentItem(found.front());
    }
};

TEST_F(TemplateEditor, ATemplateRecordIsSavedOnlyWithACodeForItsUse)
{
    auto editor = OpenEditor();
    EXPECT_EQ(editor->windowTitle(), q("Flettefelt"));
    EXPECT_EQ(editor->UseBox()->currentText(), q("Arkiv"));
    EXPECT_EQ(editor->Grid()->model()->rowCount(), 3);
    EXPECT_EQ(editor->FileLabel()->text(), q(".../brev1.DOT"));

    editor->UseBox()->setCurrentIndex(1);
    emit editor->UseBox()->activated(1);
    EXPECT_EQ(editor->Grid()->model()->rowCount(), 1);   // "Tilsynsrapport"
    const size_t before = TemplateRecords().size();
    Button(*editor, "bNy")->click();
    QTest::keyClicks(editor->TextEdit(), q("Kontrollrapport, næringsmidler"));
    QTest::keyClick(editor->TextEdit(), Qt::Key_Tab);
    QTest::keyClicks(editor->CodeEdit(), q("s2"));
    QTest::keyClick(editor->CodeEdit(), Qt::Key_Tab);
    EXPECT_EQ(editor->CodeEdit()->text(), q("S2"));
    Button(*editor, "bLagre")->click();
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts().first().startsWith(q("Hvis \"Ved bruk\" = \"Arkiv\" skal \"Kode\" begynne med \"U\"")));
    EXPECT_EQ(TemplateRecords().size(), before);   // not stored; the record is still being edited

    editor->CodeEdit()->selectAll();
    QTest::keyClicks(editor->CodeEdit(), q("h2"));
    QTest::keyClick(editor->CodeEdit(), Qt::Key_Return);
    EXPECT_EQ(editor->FileLabel()->text(), q(".../brevH2.DOT"));
    Button(*editor, "bLagre")->click();
    const auto records = TemplateRecords();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back(), "H2    =Kontrollrapport, næringsmidler");
    const auto ids = column(dataFile("NMK50.DBF"), "TABID");
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(ids.back().size(), 7u);
    EXPECT_EQ(ids.back().front(), ' ');

    // Deleted after the question.
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    Button(*editor, "bSlett")->click();
    EXPECT_EQ(dialogs->texts(), QStringList{q("Slette malen: Kontrollrapport, næringsmidler")});
    EXPECT_EQ(TemplateRecords().size(), before);
}

TEST_F(TemplateEditor, AFieldGoesToTheWordProcessorAsAMergeFieldWithItsHelpText)
{
    auto editor = OpenEditor();
    EXPECT_EQ(editor->StatusText(), q("Word ikke tilkoblet"));
    EXPECT_FALSE(editor->Action("acSetField")->isEnabled());
    editor->Action("acStartWord")->trigger();
    EXPECT_EQ(editor->StatusText().left(5), q("Ny ma"));   // a new template is started
    ASSERT_EQ(word.edited.size(), 1);
    EXPECT_TRUE(editor->ActiveDocumentIsNew());
    EXPECT_TRUE(TextDocument::open(word.edited.front()).fieldNames().isEmpty());
    EXPECT_TRUE(editor->Action("acSetField")->isEnabled());

    editor->Action("acSetField")->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{q("Ingen flettefelt merket ut !")});

    editor->FieldGroups()->setCurrentIndex(1);   // "Arkiv"
    Choose(editor->ActiveList(), q("01_Navn"));
    editor->Action("acSetField")->trigger();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    const QByteArray rtf = clip->data(q("text/rtf"));
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst MERGEFIELD 1 }")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\v\\cf2 Navn} }"));
    EXPECT_EQ(editor->StatusText(), q("Flettefeltet «1» er kopiert: lim det inn i malen med Ctrl+V."));

    // Without help text only the field and a blank.
    editor->Action("acDoHelp")->trigger();
    EXPECT_FALSE(editor->Action("acDoHelp")->isChecked());
    editor->FieldGroups()->setCurrentIndex(0);   // "Generelt"
    Choose(editor->ActiveList(), q("Dato2"));
    editor->Action("acSetField")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->data(q("text/rtf")).endsWith("MERGEFIELD Dato2 }{\\fldrslt \\u171?Dato2\\u187?}} }"));

    // The switch is remembered for the next time.
    editor->close();
    EXPECT_FALSE(zv::sys::Registry::application().readBool(q("MergeWindows"), q("SetHelpText"), true));
}

TEST_F(TemplateEditor, TheTestMergeFillsTheTemplateWithTestValuesAndShowsTheLetter)
{
    auto editor = OpenEditor();
    editor->Action("acStartWord")->trigger();
    word.edited.clear();
    // "Å&pne" opens the template of the record chosen: "Varsel om tilsyn".
    editor->Grid()->setFocus();
    QTest::keyClick(editor->Grid(), Qt::Key_Down);
    QTest::keyClick(editor->Grid(), Qt::Key_Down);
    Button(*editor, "bApne")->click();
    EXPECT_EQ(word.edited, QStringList{document(q("brev3.DOT"))});
    EXPECT_EQ(editor->ActiveDocument(), document(q("brev3.DOT")));

    editor->Action("acTest")->trigger();
    const QString output = editor->TestOutput();
    EXPECT_EQ(QFileInfo(output).absolutePath(), QFileInfo(editor->TestFolder).absoluteFilePath());
    ASSERT_EQ(word.edited.size(), 2);
    EXPECT_EQ(word.edited.back(), output);
    const QString text = TextDocument::open(output).text();
    for (const char* expected : {"Testmalbedrift AS\nTestmalgata 34\n3510 Hønefoss", "Varsel om tilsyn – Undersøk i.f.m. testmal: Overskrift",
                                 "Kari Testesen\nDiplomert testperson"})
        EXPECT_TRUE(text.contains(q(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(TextDocument::open(output).fieldNames().isEmpty());
    EXPECT_TRUE(dialogs->texts().isEmpty());
    // The template is as it was.
    EXPECT_FALSE(TextDocument::open(document(q("brev3.DOT"))).fieldNames().isEmpty());
}

TEST_F(TemplateEditor, ANewTemplateIsSavedBeforeItIsTested)
{
    auto editor = OpenEditor();
    editor->Action("acStartWord")->trigger();
    const QString fresh = editor->ActiveDocument();
    dialogs->answer(DialogButton::Yes);
    editor->ChooseSaveFile = [this](const QString& suggested) {
        EXPECT_EQ(suggested, q("NyMal"));
        return document(q("brev7"));
    };
    editor->Action("acTest")->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{q("Du må først lagre malen før du kan teste.\rVil du lagre malen nå?")});
    EXPECT_EQ(editor->ActiveDocument(), document(q("brev7.dot")));
    EXPECT_FALSE(editor->ActiveDocumentIsNew());
    EXPECT_TRUE(QFile::exists(document(q("brev7.dot"))));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(word.edited.back(), editor->TestOutput());

    // A template file that is not there is named.
    dialogs->clear();
    editor->ChooseTemplateFile = [this] { return document(q("brev8.DOT")); };
    editor->Action("acOpen")->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{q("Dot.-filen: %1 finnes ikke").arg(document(q("brev8.DOT")))});
}

// Test letters and blank new templates go to the user's own folder under
// names of this run's own, and the editor takes them away when it closes;
// a new template the user has written to is left for him.
TEST_F(TemplateEditor, ScratchFilesAreTheUsersOwnAndGoWithTheEditor)
{
    const QString shared = QString::fromUtf8(qgetenv("ZORVO_TEMP_DIR"));
    const auto files = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    };
    QString folder;
    for (int round = 0; round < 2; ++round) {
        auto editor = OpenEditor();
        folder = editor->TestFolder;
        EXPECT_NE(QFileInfo(folder).absoluteFilePath(), QFileInfo(shared).absoluteFilePath());
        EXPECT_EQ((QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)).toInt(), 0);
        editor->Action("acStartWord")->trigger();
        ASSERT_TRUE(editor->ActiveDocumentIsNew());
        ASSERT_TRUE(QFile::exists(editor->ActiveDocument()));
        editor->ChooseTemplateFile = [this] { return document(q("brev3.DOT")); };
        editor->Action("acOpen")->trigger();
        editor->Action("acTest")->trigger();
        const QString first = editor->TestOutput();
        editor->Action("acTest")->trigger();
        EXPECT_NE(editor->TestOutput(), first);
        EXPECT_TRUE(QFile::exists(first));
        EXPECT_TRUE(QFile::exists(editor->TestOutput()));
        editor->close();
        EXPECT_EQ(files(folder), QStringList{}) << "round " << round;
    }
    EXPECT_EQ(files(shared), QStringList{});

    auto editor = OpenEditor();
    editor->Action("acStartWord")->trigger();
    const QString written = editor->ActiveDocument();
    // The user saves it in the word processor.
    QFile touched(written);
    ASSERT_TRUE(touched.open(QIODevice::Append));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    touched.close();
    editor->close();
    EXPECT_TRUE(QFile::exists(written));
}

TEST_F(TemplateEditor, TheWindowKeepsItsPlace)
{
    {
        auto editor = OpenEditor();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // At first at the right edge, almost as high as the screen.
        EXPECT_EQ(editor->geometry().right() + 1, screen.width());
        EXPECT_EQ(editor->geometry().height(), screen.height() - 35);
        editor->setGeometry(40, 30, 620, 600);
        editor->Action("acSavePos")->trigger();
    }
    auto again = OpenEditor();
    EXPECT_EQ(again->geometry(), QRect(40, 30, 620, 600));
}

TEST_F(TemplateEditor, WithoutATestFolderTheEditorCloses)
{
    setVariable("ZORVO_TEMP_DIR", path(q("finnes-ikke")).toUtf8());
    TfrmMalMaker editor;
    editor.ChooseTestFolder = [] { return QString(); };
    EXPECT_FALSE(editor.CheckTestFolder());
    EXPECT_EQ(dialogs->texts(), (QStringList{q("Finner ikke \"temp\"-katalogen.\rDu må angi en mappe for testing selv."),
                                             q("Kan ikke bruke funksjonene uten en testmappe.\rAvslutter Redigering av Maler nå.")}));
    editor.show();
    QTRY_VERIFY(!editor.isVisible());
}

// LibreOffice reads the field the editor puts on the clipboard as a merge
// field, and its help text as hidden text.
TEST_F(TemplateEditor, TheClipboardFieldIsAMergeFieldToLibreOffice)
{
    ASSERT_FALSE(zv::office::LibreOffice::program().isEmpty()) << "LibreOffice (soffice) is not installed: scripts/setup";
    auto editor = OpenEditor();
    editor->Action("acStartWord")->trigger();
    editor->FieldGroups()->setCurrentIndex(2);   // "Miljørettet helsevern"
    Choose(editor->ActiveList(), q("60_Pålegg/vedtak "));
    editor->Action("acSetField")->trigger();
    QTemporaryDir dir;
    QFile rtf(dir.filePath(q("felt.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write(QGuiApplication::clipboard()->mimeData()->data(q("text/rtf")));
    rtf.close();
    QProcess soffice;
    soffice.start(zv::office::LibreOffice::program(),
                  {q("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(q("profil"))).toString(), q("--headless"),
                   q("--convert-to"), q("odt"), q("--outdir"), dir.path(), rtf.fileName()});
    ASSERT_TRUE(soffice.waitForFinished(300000));
    TextDocument converted = TextDocument::open(dir.filePath(q("felt.odt")));
    EXPECT_EQ(converted.fieldNames(), QStringList{q("60")});
    EXPECT_TRUE(HiddenText(converted, q("Pålegg/vedtak")));
}

} // namespace
