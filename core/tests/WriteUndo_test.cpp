// An action that wrote several rows and a file takes them all back when a
// later step fails: the table file and the folder read back as before it.
#include "DataModuleFixture.h"

#include "core/WriteUndo.h"

#include "db/TableDataSet.h"

#include <QDir>
#include <QFile>

namespace {

using zv::db::TableDataSet;

// Fixture that builds RADER.DBF with a KODE tag, opens it in KODE order and appends three rows
// through the same dataset the tests then change and record into undo.
class WriteUndo : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        file = dataFile("RADER.DBF");
        // Field definitions come in groups of four (name, type, width, decimals), so this table
        // has four fields; the pair names one tag and its key expression.
        createTable(file, "KODE,C,4,0,NAVN,C,20,0,BELOP,N,8,2,DATO,D,8,0", {{"KODE", "KODE"}});
        table.setDatabaseName(dataDir);
        table.setTableName(QStringLiteral("RADER.DBF"));
        table.setIndexName(QStringLiteral("KODE"));
        table.open();
        const struct {
            const char* kode;
            const char* navn;
            QVariant belop;
            QDate dato;
        } rows[] = {{"A1", "Alfa", 12.5, QDate(2026, 3, 1)}, {"B2", "Beta", QVariant(), QDate()}, {"C3", "Gamma", 3.0, QDate(2026, 3, 2)}};
        for (const auto& r : rows) {
            table.append();
            table.field(QStringLiteral("KODE")).setValue(QString::fromLatin1(r.kode));
            table.field(QStringLiteral("NAVN")).setValue(QString::fromLatin1(r.navn));
            table.field(QStringLiteral("BELOP")).setValue(r.belop);
            table.field(QStringLiteral("DATO")).setValue(r.dato);
            table.post();
        }
    }

    // Every visible row as "KODE NAVN BELOP DATO", in key order.
    QStringList rows() const
    {
        // Reads through a dataset of its own instead of the fixture's, so the rows are what the
        // file holds after each step.
        TableDataSet t;
        t.setDatabaseName(dataDir);
        t.setTableName(QStringLiteral("RADER.DBF"));
        t.setIndexName(QStringLiteral("KODE"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringList{t.field(QStringLiteral("KODE")).asString(), t.field(QStringLiteral("NAVN")).asString(),
                               t.field(QStringLiteral("BELOP")).asString(),
                               t.field(QStringLiteral("DATO")).asDate().toString(Qt::ISODate)}
                       .join(QLatin1Char(' '));
        return out;
    }

    void change(const char* kode, const char* navn)
    {
        ASSERT_TRUE(table.findKey(QString::fromLatin1(kode), true));
        // Changing is called before edit and post, while the current row still holds the values to
        // be restored.
        undo.Changing(table);
        table.edit();
        table.field(QStringLiteral("NAVN")).setValue(QString::fromLatin1(navn));
        table.field(QStringLiteral("BELOP")).setValue(99.0);
        table.field(QStringLiteral("DATO")).setValue(QDate(2026, 12, 24));
        table.post();
    }

    std::string file;
    TableDataSet table;
    TWriteUndo undo;
};

// A1 is recorded twice, first with its original values and then with "Endret". Taking back newest
// first ends on the original; oldest first would end on "Endret", and the comparison with before
// would fail.
TEST_F(WriteUndo, ChangedAppendedAndDeletedRowsAndAWrittenFileAreTakenBackNewestFirst)
{
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 3);

    // A row changed twice, one appended, one deleted, a file written.
    change("A1", "Endret");
    change("A1", "Endret igjen");
    change("B2", "Fylt ut");
    table.append();
    table.field(QStringLiteral("KODE")).setValue(QStringLiteral("D4"));
    table.field(QStringLiteral("NAVN")).setValue(QStringLiteral("Ny"));
    table.post();
    // Appended comes after post because the row must exist to be recorded; Deleting comes before
    // deleteRecord, while the row can still be read.
    undo.Appended(table);
    ASSERT_TRUE(table.findKey(QStringLiteral("C3"), true));
    undo.Deleting(table);
    table.deleteRecord();
    const QString written = QDir(dataDir).filePath(QStringLiteral("brev.pdf"));
    {
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-");
    }
    undo.Written(written);
    ASSERT_NE(rows(), before);
    EXPECT_FALSE(undo.IsEmpty());

    // Undo returns what it could not take back, so an empty list means every step was restored.
    EXPECT_EQ(undo.Undo(), QStringList());
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_TRUE(undo.IsEmpty());
    // The index must still agree with the table after rows were restored, re-added and removed.
    EXPECT_TRUE(indexProblems(file).empty());
}

TEST_F(WriteUndo, ForgottenWritesStayAndWhatCannotBeTakenBackIsNamed)
{
    change("A1", "Beholdt");
    // Forget drops the recorded steps, so the next Undo has nothing to restore and A1 keeps its
    // new name; in key order A1 is the first row.
    undo.Forget();
    EXPECT_EQ(undo.Undo(), QStringList());
    EXPECT_TRUE(rows().value(0).startsWith(QStringLiteral("A1 Beholdt")));

    // A row another station holds locked cannot get its values back; the
    // steps before it are still taken back.
    change("C3", "Endret");
    TableDataSet other;
    other.setDatabaseName(dataDir);
    other.setTableName(QStringLiteral("RADER.DBF"));
    other.setIndexName(QStringLiteral("KODE"));
    other.open();
    ASSERT_TRUE(other.findKey(QStringLiteral("C3"), true));
    // A second dataset holds a lock on C3, the third row appended, which is why the message below
    // names post 3.
    ASSERT_TRUE(other.lockRecord(other.recNo()));
    int ran = 0;
    // Added after the C3 change, so it is newer and runs first; ran equal to 1 shows it ran once
    // even though the C3 step then failed.
    undo.Add(QStringLiteral("først"), [&] { ++ran; });
    const QStringList left = undo.Undo();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(QStringLiteral("RADER.DBF post 3"))) << left[0].toStdString();
    EXPECT_EQ(ran, 1);
    other.unlockRecord(other.recNo());
}

} // namespace
