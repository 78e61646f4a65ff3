/*
 * Tests the database-folder check dialog against a fake platform rooted in a temporary folder.
 * Each test builds a TfrmTestData on the fixture's platform and sets Edit1 directly. It then
 * clicks a button or calls its handler, and reads back the memo, the dialog result, the platform's
 * message log and its Data/DataPath ini entry. The case-table tests build a fresh dialog for each
 * row and name the row with SCOPED_TRACE, so a failure points at its case.
 */
#include "shell/frmTestData.h"
#include "core/tests/FakeStartupPlatform.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class TestDataTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform = std::make_unique<FakePlatform>(dir.path());
        // A sibling folder of the data folder, holding a lower-case nmk50.dbf, so that the OK and
        // choose tests have a second folder the dialog accepts as holding data.
        other = dir.path() + QStringLiteral("/andre");
        QDir().mkpath(other);
        FakePlatform::touch(other + QStringLiteral("/nmk50.dbf"));
    }
    // Has no trailing slash, unlike the stored ini value, which the OK test sets as data() + "/".
    QString data() const { return platform->dataFolder(); }

    QTemporaryDir dir;
    std::unique_ptr<FakePlatform> platform;
    QString other;
};

TEST_F(TestDataTest, StartsOnTheStoredFolder)
{
    TfrmTestData dlg(*platform);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Sjekk database-katalogen..."));
    // The worked examples below: blanks around the path are trimmed and trailing "\" and "/" are
    // dropped, while the root "/" is kept as it is.
    EXPECT_EQ(dlg.Edit1->text(), data());   // the stored trailing "/" is dropped
    EXPECT_EQ(TfrmTestData::NormalisePath(QStringLiteral(" /srv/data\\/ ")), QStringLiteral("/srv/data"));
    EXPECT_EQ(TfrmTestData::NormalisePath(QStringLiteral("/")), QStringLiteral("/"));
}

// Each row gives the typed path, whether NMK50.DBF lies in the program folder and in the temp
// root, and the memo lines expected. The memo always shows a blank line, the verdict and a blank
// line, then one warning and one blank line for each other folder found holding data.
TEST_F(TestDataTest, TestButtonReports)
{
    const struct {
        const char* name;
        std::function<QString(TestDataTest&)> path;
        bool programHolds;
        bool parentHolds;
        std::function<QStringList(TestDataTest&, const QString&)> lines;
    } cases[] = {
        {"right folder", [](TestDataTest& t) { return t.data(); }, false, false,
         [](TestDataTest&, const QString& p) {
             return QStringList{QStringLiteral(" "), QStringLiteral(" Angitt database er riktig. Datafilene ligger i ") + p,
                                QStringLiteral(" ")};
         }},
        {"wrong folder", [](TestDataTest& t) { return t.dir.path() + QStringLiteral("/temp"); }, false, false,
         [](TestDataTest&, const QString& p) {
             return QStringList{QStringLiteral(" "),
                                QStringLiteral(" Angitt database er ikke riktig. Datafilene ligger IKKE i ") + p,
                                QStringLiteral(" ")};
         }},
        {"empty", [](TestDataTest&) { return QString(); }, false, false,
         [](TestDataTest&, const QString&) {
             return QStringList{QStringLiteral(" "),
                                QStringLiteral(" Angitt database er ikke riktig. Datafilene ligger IKKE i "),
                                QStringLiteral(" ")};
         }},
        {"data also next to the program and above it", [](TestDataTest& t) { return t.data(); }, true, true,
         [](TestDataTest& t, const QString& p) {
             return QStringList{QStringLiteral(" "), QStringLiteral(" Angitt database er riktig. Datafilene ligger i ") + p,
                                QStringLiteral(" "),
                                QStringLiteral(" Varsel: Det finnes også datafiler (NMK50.DBF) i ") + t.platform->programFolder(),
                                QStringLiteral(" "),
                                QStringLiteral(" Varsel: Det finnes også datafiler (NMK50.DBF) i ") + t.dir.path(),
                                QStringLiteral(" ")};
         }},
        {"the program folder itself", [](TestDataTest& t) { return t.platform->programFolder() + QStringLiteral("/"); },
         true, false,
         [](TestDataTest& t, const QString&) {
             return QStringList{QStringLiteral(" "),
                                QStringLiteral(" Angitt database er riktig. Datafilene ligger i ") + t.platform->programFolder(),
                                QStringLiteral(" ")};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both extra data files are removed before each row and only the row's own are recreated,
        // so no row sees files left by the one before.
        const QString progDbf = platform->programFolder() + QStringLiteral("/NMK50.DBF");
        const QString parentDbf = dir.path() + QStringLiteral("/NMK50.DBF");
        QFile::remove(progDbf);
        QFile::remove(parentDbf);
        if (c.programHolds) FakePlatform::touch(progDbf);
        if (c.parentHolds) FakePlatform::touch(parentDbf);
        TfrmTestData dlg(*platform);
        // Sets the text without key events and then clicks the test button, which also normalises
        // the edit.
        dlg.Edit1->setText(c.path(*this));
        dlg.Button3->click();
        // The expected lines are built from the edit's text after the click. For example, the
        // program folder typed with a trailing "/" is reported without it.
        const QString shown = dlg.Edit1->text();
        EXPECT_EQ(dlg.Memo1->toPlainText().split(QLatin1Char('\n')), c.lines(*this, shown));
    }
}

// Each row gives the typed folder, whether the OK handler ends the program, whether the dialog is
// accepted, the one logged message (or none) and the ini value afterwards.
TEST_F(TestDataTest, OkButton)
{
    const struct {
        const char* name;
        std::function<QString(TestDataTest&)> typed;
        bool halts;
        bool accepted;
        const char* message;
        std::function<QString(TestDataTest&)> stored;
    } cases[] = {
        {"unchanged folder only closes", [](TestDataTest& t) { return t.data(); }, false, true, nullptr,
         [](TestDataTest& t) { return t.data(); }},
        {"changed folder ends the program", [](TestDataTest& t) { return t.other + QStringLiteral("/"); }, true, false,
         "information: Database-stien er endret...: Programmet må startes på nytt.",
         [](TestDataTest& t) { return t.other; }},
        {"wrong folder stays open", [](TestDataTest& t) { return t.dir.path() + QStringLiteral("/temp"); }, false,
         false, "warning: Database-stien er feil...: Stien til Databasen er ikke riktig.",
         [](TestDataTest& t) { return t.data() + QStringLiteral("/"); }},
        {"empty stays open", [](TestDataTest&) { return QString(); }, false, false,
         "warning: Database-stien er feil...: Stien til Databasen er ikke riktig.",
         [](TestDataTest& t) { return t.data() + QStringLiteral("/"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the ini entry are reset on every row, because the platform object is shared
        // by all rows of the test.
        platform->log.clear();
        platform->ini[QStringLiteral("Data/DataPath")] = data() + QStringLiteral("/");
        TfrmTestData dlg(*platform);
        dlg.Edit1->setText(c.typed(*this));
        bool halted = false;
        try {
            // Called directly rather than through a button click, so that the TStartupHalted
            // thrown for a changed folder reaches the catch below.
            dlg.Button1Click();
        } catch (const TStartupHalted&) {
            halted = true;
        }
        EXPECT_EQ(halted, c.halts);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        // Logged messages read "kind: title: text". A null message in the row means nothing must
        // be logged.
        EXPECT_EQ(platform->log, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(platform->ini.value(QStringLiteral("Data/DataPath")), c.stored(*this));
    }
}

TEST_F(TestDataTest, ChooseButton)
{
    TfrmTestData dlg(*platform);
    QString askedFrom;
    // Stands in for the file picker. It records the start folder it is given and returns a file in
    // the other folder. The edit must then show that file's folder.
    dlg.ChooseDbfFile = [&](const QString& start) {
        askedFrom = start;
        return other + QStringLiteral("/nmk50.dbf");
    };
    dlg.SpeedButton1->click();
    EXPECT_EQ(askedFrom, data());
    EXPECT_EQ(dlg.Edit1->text(), other);

    // An empty return, as when the picker is cancelled, keeps the typed folder but still
    // normalises it: "/srv/zor//" becomes "/srv/zor".
    dlg.ChooseDbfFile = [](const QString&) { return QString(); };
    dlg.Edit1->setText(QStringLiteral("/srv/zor//"));
    dlg.SpeedButton1->click();
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("/srv/zor"));
}

} // namespace
