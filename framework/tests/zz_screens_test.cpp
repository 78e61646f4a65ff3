// Pictures of the test register's list and record windows for review: run
// with ZV_SCREENSHOT_DIR set (on a real or virtual display); skipped otherwise.
#include "TestRegister.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace testreg;

// Fills a temporary test register with four rows, then saves pictures of its list window and of
// the record window opened from the first row.
TEST(Screens, ListAndRecordWindowOfTheTestRegister)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    QTemporaryDir dir;
    // Points the register at the temporary folder, so its tables are created and opened there.
    Folder() = dir.path();
    CreateTables(dir.path());
    {
        // The table is released when this block ends, before the windows open the register.
        std::unique_ptr<TableDataSet> t(OpenTable(nullptr, dir.path(), "TESTREG", "ID"));
        const char* rows[][3] = {{"Ås kommune, teknisk etat", "1250,5", "2026-03-01"},
                                 {"Bø bakeri AS", "300", "2025-11-17"},
                                 {"Ørsta vassverk", "12000", "2026-01-09"},
                                 {"Ærfugl kafé", "0", ""}};
        int id = 11;
        for (auto& r : rows) {
            t->append();
            // IDs run from 11 to 14, each right-justified to seven characters, for example "
            // 11".
            t->field("ID").setValue(QString::number(id++).rightJustified(7));
            t->field("NAVN").setValue(QString::fromUtf8(r[0]));
            // A decimal comma is turned into a point before conversion, so "1250,5" becomes
            // 1250.5.
            t->field("BELOP").setValue(QString::fromUtf8(r[1]).replace(',', '.').toDouble());
            // An empty string gives an invalid QDate, so the last row has no date.
            t->field("DATO").setValue(QDate::fromString(r[2], Qt::ISODate));
            t->post();
        }
    }
    TScopedFormServices services({[](TKind) { return uint8_t(0x3F); }, [] { return QString("ABC"); }, {}});
    TfrmBrwTest list;
    list.resize(720, 360);
    list.show();
    list.ListTable()->first();
    QApplication::processEvents();
    list.grab().save(QDir(out).filePath("list.png"));
    // Opens the record window for the current row, which is the first one. The assert stops the
    // test if no window was made.
    list.OpenRow();
    ASSERT_NE(list.EditForm, nullptr);
    list.EditForm->resize(480, 300);
    // Edit mode is entered only for the picture, and cancel() throws away the unchanged edit
    // afterwards.
    list.EditForm->EditTable()->edit();
    QApplication::processEvents();
    list.EditForm->grab().save(QDir(out).filePath("record.png"));
    list.EditForm->EditTable()->cancel();
}
