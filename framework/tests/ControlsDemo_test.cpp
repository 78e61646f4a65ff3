// A look at the controls on a real screen, not run by the test suite:
//   Xvfb :97 &
//   DISPLAY=:97 QT_QPA_PLATFORM=xcb build/bin/framework_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Screens*'
// writes /tmp/controls-calendar.png, /tmp/controls-lookup.png, /tmp/controls-html.png.
#include "framework/VlxClDlg.h"
#include "framework/VxLookDlg.h"
#include "framework/uHTML.h"

#include "db/MemDataSet.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs twenty rounds of event processing with a 20 ms sleep after each, about 400 ms in all, so
// that layouts, paints and queued work are done before a screen is captured.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Settles the events, then runs the import tool to capture the whole X root window into
// /tmp/<name>.png. QProcess::execute blocks until the tool ends, and its exit code is ignored, so
// a missing tool leaves no file but does not fail the test.
void snap(const char* name)
{
    settle();
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 QStringLiteral("/tmp/%1.png").arg(QString::fromLatin1(name))});
}

TEST(ControlsDemo, DISABLED_Screens)
{
    TFVlxCalDlg cal;
    // A fixed date makes each capture of the calendar show the same month.
    cal.Kal->SetDate(QDate(2024, 3, 28));
    cal.move(20, 20);
    cal.resize(360, 260);
    cal.show();
    snap("controls-calendar");
    // Each window is hidden after its capture, so the next capture shows one window only.
    cal.hide();

    QTemporaryDir dir;
    // The table lives in a temporary folder, which is removed when dir goes out of scope at the
    // end of the test.
    const std::string path = (dir.path() + QStringLiteral("/NMK50.DBF")).toStdString();
    // Defines three fields, T, KODE and TEKST, each given as a group of four entries in the
    // definition string.
    xb::Table::create(path, xb::Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0,TEKST,C,30,0"));
    {
        // The exclusive cursor sits in its own block, so it is destroyed before the TableDataSet
        // opens the same file.
        auto cur = xb::Cursor::open(path, xb::OpenMode::Exclusive);
        const char* rows[][2] = {{"10", "Bakeri"}, {"11", "Bakeri og konditori"}, {"20", "Kafé"},
                                 {"21", "Restaurant"}, {"30", "Slakteri"}, {"40", "Fiskeutsalg"},
                                 {"50", "Frisør"}, {"60", "Svømmehall"}};
        const xb::Schema& s = cur->table().schema();
        for (auto& r : rows) {
            xb::Record rec = cur->table().blank();
            // Every row gets "B" in T, the same value the lookup is given as FindPrefix on
            // FindPrefixField "T".
            cur->table().setValue(rec, s.find("T"), xb::Value::chars("B"));
            cur->table().setValue(rec, s.find("KODE"), xb::Value::chars(r[0]));
            // TEKST is converted from UTF-8 to code page 850 because the names contain non-ASCII
            // letters; KODE holds only ASCII digits and is stored as it is.
            cur->table().setValue(rec, s.find("TEKST"), xb::Value::chars(xb::fromUtf8(r[1], xb::CodePage::Cp850)));
            cur->append(rec);
        }
        // The NMK50 tag orders rows by T+KODE, and the data set opens with it as its index.
        cur->createTag({"NMK50", "T+KODE", "", false, false});
        cur->createTag({"TEKST", "TEKST", "", false, false});
    }
    zv::db::TableDataSet table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("NMK50.DBF"));
    table.setIndexName(QStringLiteral("NMK50"));
    table.open();
    // T is hidden, so the lookup's list shows only Kode and Bransje under their display labels.
    table.field(QStringLiteral("T")).setVisible(false);
    table.field(QStringLiteral("KODE")).setDisplayLabel(QStringLiteral("Kode"));
    table.field(QStringLiteral("TEKST")).setDisplayLabel(QStringLiteral("Bransje"));

    QWidget form;
    form.setWindowTitle(QStringLiteral("Adressat"));
    form.setGeometry(20, 20, 420, 120);
    auto* caption = new QLabel(QStringLiteral("Bransje:"), &form);
    caption->move(12, 18);
    auto* edit = new TVxLookUp(&form);
    edit->setGeometry(80, 14, 80, 24);
    edit->FindTable = &table;
    edit->FindResultKey = QStringLiteral("KODE");
    edit->FindEvalString = QStringLiteral("TEKST");
    edit->FindPrefix = QStringLiteral("B");
    edit->FindPrefixField = QStringLiteral("T");
    form.show();
    edit->setText(QStringLiteral("2"));
    // Replaces the dialog's own run. It shows the dialog without blocking, searches for "2",
    // captures the screen and returns Accepted in place of a user's answer.
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        dlg.move(60, 150);
        dlg.show();
        dlg.Search(QStringLiteral("2"));
        snap("controls-lookup");
        return int(QDialog::Accepted);
    };
    edit->OpenDialog();
    settle();
    form.hide();

    const QString page = dir.filePath(QStringLiteral("side.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><table width=\"100%\" bgcolor=\"#808080\"><tr><td><font color=\"#FFFFFF\" face=\"Arial\">"
                "<b>&nbsp;Tilsynsobjekter</b></font></td></tr></table><p>"
                "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" style=\"font-size: 8pt; font-family: Arial\">"
                "<tr><th align=\"left\">Navn</th><th align=\"left\">Poststed</th><th align=\"left\">Antall</th></tr>"
                "<tr><td>Bakeri &lt;Sør&gt; &amp; Co</td><td>Ålesund</td><td align=\"right\">3</td></tr>"
                "<tr><td>Kafé Øst</td><td>Tromsø</td><td align=\"right\">12</td></tr></table></body></html>");
    }
    // The runner shows the HTML window without blocking, captures it and returns 0.
    SetShowHTMLRunner([](TfrmHTML& frm) {
        frm.move(20, 20);
        frm.resize(700, 400);
        frm.show();
        snap("controls-html");
        return 0;
    });
    ShowHTML(QStringLiteral("Liste"), page, false, false);
    // Reset with an empty function, so no later ShowHTML call reaches this runner.
    SetShowHTMLRunner({});
}

} // namespace
