// The busy window of a long SQL query: it comes up after a second with
// "Avbryt", which stops the query; while it shows, no other query can start.
#include "framework/Wait.h"

#include "db/SqlDataSet.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using zv::db::DataError;
using zv::db::SqlDataSet;

namespace {

QWidget* queryWaitWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmWait") && w->isVisible()) return w;
    return nullptr;
}

class QueryBusyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath(QStringLiteral("NMK50.DBF")).toStdString();
        xb::Table::create(path, xb::Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0"));
        auto t = xb::Table::open(path, xb::OpenMode::Exclusive);
        for (int i = 0; i < 4; ++i) {
            xb::Record r = t->blank();
            t->setValue(r, 0, xb::Value::chars("A"));
            t->setValue(r, 1, xb::Value::chars("K" + std::to_string(i)));
            t->append(r);
        }
        t.reset();
        connection = SqlDataSet::connect(QStringLiteral("Provider=VFPOLEDB.1;Data Source=") + dir.path());
        InstallQueryBusyWindow();
    }
    void TearDown() override
    {
        RemoveQueryBusyWindow();
        SetQueryBusyDelay(std::chrono::seconds(1));
    }

    // A query over 4^14 rows of a join: it would run for hours.
    static QString endless()
    {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM nmk50");
        for (int i = 1; i < 14; ++i) sql += QStringLiteral(", nmk50 t%1").arg(i);
        return sql;
    }

    QTemporaryDir dir;
    std::shared_ptr<zv::sql::Connection> connection;
};

} // namespace

TEST_F(QueryBusyWindow, AvbrytStopsALongQueryAndNoOtherQueryStartsMeanwhile)
{
    SqlDataSet slow;
    slow.setConnection(connection);
    slow.setSql(endless());

    QString nestedError;
    bool shown = false;
    QTimer::singleShot(1500, [&] {
        QWidget* w = queryWaitWindow();
        shown = w != nullptr;
        SqlDataSet other;
        other.setConnection(connection);
        other.setSql(QStringLiteral("SELECT COUNT(*) FROM nmk50"));
        try {
            other.open();
        } catch (const DataError& e) {
            nestedError = QString::fromUtf8(e.what());
        }
        if (w) QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bAvbryt")), Qt::LeftButton);
    });

    QString error;
    try {
        slow.open();
    } catch (const DataError& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(error.contains(QStringLiteral("Spørringen ble avbrutt."))) << error.toStdString();
    EXPECT_TRUE(nestedError.contains(QStringLiteral("En annen spørring kjører"))) << nestedError.toStdString();
    EXPECT_EQ(queryWaitWindow(), nullptr);

    // Afterwards queries run as before, and a quick one shows no window.
    slow.setSql(QStringLiteral("SELECT COUNT(*) FROM nmk50"));
    slow.open();
    EXPECT_EQ(slow.fieldAt(0)->asInteger(), 4);
    EXPECT_EQ(queryWaitWindow(), nullptr);
}

// A list of many quick rows: no single step is slow, the fetch is. The
// window comes up while the rows are read (at once here: the test shortens
// its second), Avbryt stops the fetch, and without it the list opens whole.
TEST_F(QueryBusyWindow, AListOfTwoHundredThousandRowsOpensWithTheWindowAndAvbrytStopsIt)
{
    constexpr int kRows = 200000;
    {
        const std::string path = dir.filePath(QStringLiteral("NMK51.DBF")).toStdString();
        xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,6,0,TEKST,C,30,0"));
        auto t = xb::Table::open(path, xb::OpenMode::Exclusive);
        xb::Record r = t->blank();
        for (int i = 0; i < kRows; ++i) {
            t->setValue(r, 0, xb::Value::chars(std::to_string(i)));
            t->setValue(r, 1, xb::Value::chars("Rad " + std::to_string(i)));
            t->append(r);
        }
    }
    SetQueryBusyDelay(std::chrono::milliseconds(0));
    SqlDataSet list;
    list.setConnection(connection);
    list.setSql(QStringLiteral("SELECT kode, tekst FROM nmk51"));

    bool shown = false;
    const auto clickAvbryt = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* w = queryWaitWindow()) {
                shown = true;
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bAvbryt")), Qt::LeftButton);
            }
        });
    };
    clickAvbryt();
    QString error;
    try {
        list.open();
    } catch (const DataError& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(error.contains(QStringLiteral("Spørringen ble avbrutt."))) << error.toStdString();
    EXPECT_FALSE(list.active());
    EXPECT_EQ(queryWaitWindow(), nullptr);

    shown = false;
    QTimer::singleShot(0, [&] { shown = queryWaitWindow() != nullptr; });
    list.open();
    EXPECT_TRUE(shown);
    EXPECT_EQ(list.recordCount(), kRows);
    EXPECT_EQ(queryWaitWindow(), nullptr);
}
