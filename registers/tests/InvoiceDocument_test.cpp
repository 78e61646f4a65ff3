// The invoice documents from the office's template: every bookmark filled,
// at most ten lines, the copies made from the invoice, and a template that
// lacks a bookmark reported instead of an invoice left half written.
#include "registers/InvoiceDocument.h"
#include "tools/InvoiceTemplate.h"

#include "office/OfficeError.h"
#include "office/TextDocument.h"
#include "office/testing/RecordingWordProcessor.h"
#include "sys/testing/PrivateEnvironment.h"

#include <QFile>

using zv::office::TextDocument;

namespace {

class InvoiceDocuments : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        templatePath = path(QStringLiteral("Faktura1.doc"));
        demo::WriteInvoiceTemplate(templatePath);
        folder = makeFolder(QStringLiteral("lokal"));
        invoice.Aar = QStringLiteral("24");
        invoice.Fnr = QStringLiteral("00017");
        invoice.Bookmarks = {{QStringLiteral("Navn1"), QStringLiteral("Bakeriet på Torget AS")},
                             {QStringLiteral("SUM"), QStringLiteral("1234,50")}};
    }

    void addLines(int n)
    {
        for (int i = 1; i <= n; ++i)
            invoice.Lines.push_back({QString::number(i) + QStringLiteral("     "), QStringLiteral("Vare %1").arg(i),
                                     QStringLiteral("0"), QStringLiteral("10,00"), QStringLiteral("2,50"),
                                     QStringLiteral("12,50")});
    }

    QString document(const char* name) const { return QDir(folder).filePath(QString::fromLatin1(name)); }

    QString templatePath;
    QString folder;
    TInvoiceDocument invoice;
    zv::office::RecordingWordProcessor word;
};

TEST_F(InvoiceDocuments, TenLinesAreWrittenAndAnEleventhIsLeftOutAndSaid)
{
    for (const int lines : {10, 11}) {
        SCOPED_TRACE(lines);
        invoice.Lines.clear();
        addLines(lines);
        const TInvoiceOutput out = WriteInvoiceDocuments(templatePath, folder, invoice, {});
        EXPECT_EQ(out.LinesLeftOut, lines > 10);
        EXPECT_EQ(out.Written, QStringList{document("Fak24_00017.doc")});
        const QString text = TextDocument::open(out.Written.first()).text();
        EXPECT_TRUE(text.contains(QStringLiteral("Vare 10"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Vare 11")));
        EXPECT_TRUE(text.contains(QStringLiteral("Bakeriet på Torget AS")));
        EXPECT_TRUE(text.contains(QStringLiteral("Å betale: 1234,50")));
    }
}

TEST_F(InvoiceDocuments, TheCopiesAskedForAreMadeFromTheInvoiceAndOpened)
{
    addLines(1);
    const struct {
        TInvoiceCopies copies;
        QStringList opened;
    } cases[] = {
        {{true, false, false}, {QStringLiteral("Fak")}},
        {{false, true, false}, {QStringLiteral("Kop")}},
        {{true, true, true}, {QStringLiteral("Fak"), QStringLiteral("Kop"), QStringLiteral("Opp")}},
    };
    for (const auto& c : cases) {
        word.edited.clear();
        WriteInvoiceDocuments(templatePath, folder, invoice, c.copies);
        QStringList opened;
        for (const QString& p : word.edited) opened << QFileInfo(p).fileName().left(3);
        EXPECT_EQ(opened, c.opened);
    }
    EXPECT_TRUE(TextDocument::open(document("Kop24_00017.doc")).text().contains(QStringLiteral("FAKTURA (Kopi)")));
    EXPECT_TRUE(TextDocument::open(document("Opp24_00017.doc")).text().contains(QStringLiteral("FAKTURA (Oppfølging)")));
    EXPECT_FALSE(TextDocument::open(document("Fak24_00017.doc")).text().contains(QStringLiteral("(Kopi)")));
}

TEST_F(InvoiceDocuments, AFailureIsReportedWithWhatWentWrong)
{
    addLines(1);
    invoice.Bookmarks.append({QStringLiteral("Fakturatekst"), QStringLiteral("x")});
    try {
        WriteInvoiceDocuments(templatePath, folder, invoice, {});
        FAIL() << "a bookmark the template lacks";
    } catch (const zv::office::OfficeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Malen Faktura1.doc mangler bokmerket \"Fakturatekst\". "
                                              "Fakturaen ble ikke skrevet ferdig."));
    }
    EXPECT_FALSE(QFile::exists(document("Fak24_00017.doc")));

    invoice.Bookmarks.removeLast();
    word.editFails = true;
    EXPECT_THROW(WriteInvoiceDocuments(templatePath, folder, invoice, {}), zv::office::OfficeError);
    EXPECT_TRUE(QFile::exists(document("Fak24_00017.doc"))) << "what was written stays";
}

} // namespace
