// The template chooser on the demo folder's letter templates: the templates
// of a kind, the file each names, the nynorsk version made on request, a
// template picked from a file, and "Kun arkivkort".
#include "DemoArchiveFixture.h"

#include "archive/frmMailMerge.h"
#include "office/TextDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableView>

using zv::sys::DialogButton;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

class TemplateChooser : public archivetest::DemoArchiveTest {
protected:
    // The texts the grid shows, top to bottom.
    static QStringList Rows(TfrmMailMerge& chooser)
    {
        QStringList rows;
        QAbstractItemModel* model = chooser.Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString().trimmed();
        return rows;
    }
    static void Down(TfrmMailMerge& chooser, int times)
    {
        chooser.Grid()->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(chooser.Grid(), Qt::Key_Down);
    }
};

TEST_F(TemplateChooser, EachKindListsItsTemplatesAndNamesTheirFiles)
{
    TfrmMailMerge chooser;
    chooser.SetTemplateKind(QLatin1Char('A'));
    chooser.show();
    EXPECT_EQ(chooser.KindBox()->currentText(), q("Arkiv"));
    EXPECT_EQ(Rows(chooser), (QStringList{q("Standardbrev"), q("Svar på henvendelse"), q("Varsel om tilsyn")}));
    EXPECT_EQ(chooser.StatusText(), document(q("brev1.DOT")));
    Down(chooser, 2);
    EXPECT_EQ(chooser.StatusText(), document(q("brev3.DOT")));

    // The user picks the other kind in the box.
    chooser.KindBox()->setCurrentIndex(0);
    emit chooser.KindBox()->activated(0);
    EXPECT_EQ(Rows(chooser), QStringList{q("Tilsynsrapport")});
    EXPECT_EQ(chooser.StatusText(), document(q("brevH1.DOT")));
    chooser.OkButton()->click();
    EXPECT_EQ(chooser.result(), int(TfrmMailMerge::Merge));
    EXPECT_EQ(chooser.TemplateFile, document(q("brevH1.DOT")));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(TemplateChooser, AMissingTemplateKeepsTheChooserOpen)
{
    ASSERT_TRUE(QFile::remove(document(q("brev2.DOT"))));
    TfrmMailMerge chooser;
    chooser.SetTemplateKind(QLatin1Char('A'));
    chooser.show();
    Down(chooser, 1);
    chooser.OkButton()->click();
    EXPECT_EQ(dialogs->texts(), QStringList{q("Malen %1 finnes ikke på disken!").arg(document(q("brev2.DOT")))});
    EXPECT_EQ(chooser.result(), 0);
    EXPECT_TRUE(chooser.isVisible());

    // "Kun arkivkort" closes it whatever template is chosen.
    chooser.OnlyCardButton()->click();
    EXPECT_EQ(chooser.result(), int(TfrmMailMerge::OnlyCard));
}

TEST_F(TemplateChooser, AMissingNynorskTemplateIsMadeFromTheBokmalOneOnRequest)
{
    TfrmMailMerge chooser;
    chooser.SetTemplateKind(QLatin1Char('A'));
    chooser.show();
    Down(chooser, 2);
    chooser.NynorskBox()->click();
    const QString nynorsk = document(q("brev3n.DOT"));
    EXPECT_EQ(chooser.StatusText().toStdString(), nynorsk.toStdString());
    const QString question = q("Denne malen finnes ikke i nynorsk versjon. Vil du lage den nå?");

    // No: nothing is made, the chooser stays open.
    dialogs->answer(DialogButton::No);
    chooser.OkButton()->click();
    EXPECT_EQ(dialogs->texts(), QStringList{question});
    EXPECT_FALSE(QFile::exists(nynorsk));
    EXPECT_TRUE(chooser.NynorskBox()->isChecked());

    // Yes: the bokmål template is copied and opened for translating.
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    chooser.OkButton()->click();
    ASSERT_TRUE(QFile::exists(nynorsk));
    EXPECT_EQ(zv::office::TextDocument::open(nynorsk).text(), zv::office::TextDocument::open(document(q("brev3.DOT"))).text());
    EXPECT_EQ(word.edited, QStringList{nynorsk});
    EXPECT_EQ(chooser.result(), 0);

    // Now it is there: OK merges with it.
    dialogs->clear();
    chooser.OkButton()->click();
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(chooser.result(), int(TfrmMailMerge::Merge));
    EXPECT_EQ(chooser.TemplateFile, nynorsk);
}

TEST_F(TemplateChooser, CancelUnticksNynorskAndAFileCanBeChosenInstead)
{
    TfrmMailMerge chooser;
    chooser.SetTemplateKind(QLatin1Char('A'));
    chooser.show();
    chooser.NynorskBox()->click();
    dialogs->answer(DialogButton::Cancel);
    chooser.OkButton()->click();
    EXPECT_FALSE(chooser.NynorskBox()->isChecked());
    EXPECT_EQ(chooser.result(), 0);

    chooser.ChooseFile = [this] { return document(q("brevS1.DOT")); };
    chooser.FromFileButton()->click();
    EXPECT_EQ(chooser.result(), int(TfrmMailMerge::Merge));
    EXPECT_EQ(chooser.TemplateFile, document(q("brevS1.DOT")));
}

} // namespace
