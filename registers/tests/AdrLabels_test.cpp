// Labels from the addressee list: the marked addressees in one print, read
// back from the PDF of the sheet; the label dialog on the current row.
#include "AdrFixture.h"

#include "registers/zvBrowseAdrMain.h"

#include "framework/SystemPrinters.h"
#include "framework/uLabelDlgBase.h"
#include "core/zvTableConst.h"
#include "db/GridModel.h"
#include "report/Output.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class AdrLabels : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
        addAddressees();
        appendRows("NMKADR", {{{"REKV", "OF0702"}, {"VIRID", "      6"}, {"NAVN", "Bakeriet <på> Torget & Co"},
                               {"ADRESSE", "Torget 1"}, {"POSTNR", "3531"}, {"AKTIV", "J"}}});
        appendRows("NMK52", {{{"POSTNR", "3531"}, {"POSTSTED", "KROKKLEIVA"}, {"KOMMUNENR", "3038"}}});
        openLookup();
        auto reg = zv::sys::Registry::application();
        reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"), QStringLiteral("Etikett-skriver"));
        reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("LabelPaper"), QStringLiteral("A4"));
        SetLabelPrinterOutput([this](const zv::report::Document& doc, const QString& printer) {
            printed.push_back(doc);
            printers << printer;
        });
        list = std::make_unique<TfrmBrowseAdrMain>();
        list->resize(900, 600);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    void TearDown() override
    {
        list.reset();
        SetLabelPrinterOutput({});
        SetLabelDialogRunner({});
        AdrTest::TearDown();
    }

    // Ctrl+click on the row of an addressee, as the user marks rows.
    void markRow(const char* rekv)
    {
        zv::db::TableDataSet& t = *list->ListTable();
        ASSERT_TRUE(t.locate({QStringLiteral("REKV")}, {QString::fromLatin1(rekv)})) << rekv;
        auto* grid = list->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
        ASSERT_NE(grid, nullptr);
        const int row = list->Model()->currentRow();
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }

    TFixedPrinters printersInstalled{{QStringLiteral("Etikett-skriver")}, QStringLiteral("Etikett-skriver")};
    ScopedSystemPrinters usePrinters{printersInstalled};
    std::unique_ptr<TfrmBrowseAdrMain> list;
    std::vector<zv::report::Document> printed;
    QStringList printers;
};

TEST_F(AdrLabels, TheMarkedAddresseesPrintOnOneSheet)
{
    QAction* print = list->findChild<QAction*>(QStringLiteral("acLabelprint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isVisible());
    markRow("HO0101");
    markRow("OF0702");
    ASSERT_EQ(list->Model()->markedCount(), 2);
    print->trigger();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printers, QStringList{QStringLiteral("Etikett-skriver")});

    const QString file = path(QStringLiteral("adressater.pdf"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zv::report::toPdf(printed[0], {QStringLiteral("Etiketter"), QString()}));
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(10000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* line : {"Sundvollen Hotell AS", "3531 KROKKLEIVA", "Bakeriet <på> Torget & Co", "Torget 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    for (const char* other : {"Hole kommune", "Tyristrand", "Sundvollen Kro"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(other))) << other;
}

TEST_F(AdrLabels, TheLabelDialogOpensOnTheCurrentAddressee)
{
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("OF0702")}));
    QAction* setup = list->findChild<QAction*>(QStringLiteral("acLabelDlg"));
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isVisible());
    QString shown;
    SetLabelDialogRunner([&](TfrmLabelDlgBase& dlg) {
        for (const TLabelLine& l : dlg.CurrentLabel()) shown += l.text + QLatin1Char('|');
        return int(QDialog::Rejected);
    });
    setup->trigger();
    EXPECT_EQ(shown, QStringLiteral("Bakeriet <på> Torget & Co|Torget 1|3531 KROKKLEIVA|"));
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(list->ListTable()->field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("OF0702"));
}

} // namespace
