// LibreOffice is started by few of these tests: each start takes seconds.
#include "OfficeFixtures.h"

#include "office/LibreOffice.h"
#include "office/OfficeError.h"
#include "office/TextMerge.h"
#include "office/WordProcessor.h"

#include "sys/testing/RecordingShell.h"

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv::office;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A stand-in for soffice, so the failures of a run can be had without
// starting LibreOffice.
class FakeSoffice {
public:
    explicit FakeSoffice(const QString& script)
    {
        path_ = dir_.filePath(QStringLiteral("soffice"));
        QFile f(path_);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + script.toUtf8() + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ZORVO_SOFFICE", QFile::encodeName(path_));
    }
    ~FakeSoffice()
    {
        qunsetenv("ZORVO_SOFFICE");
        qunsetenv("ZORVO_SOFFICE_TIMEOUT");
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OfficeError& e) {
        return e.message();
    }
    return {};
}

TEST(LibreOffice, AMergedLetterBecomesAPdfWithItsValues)
{
    ASSERT_FALSE(LibreOffice::program().isEmpty()) << "LibreOffice (soffice) is not installed: scripts/setup";
    QTemporaryDir dir;
    const TextDocument main = officetest::documentWith(
        q("<text:p>Til ") + officetest::F("1") + q("</text:p><text:p>") + officetest::F("2")
        + q("</text:p><text:p>Vi viser til brev om ") + officetest::F("7") + q(".</text:p>"));
    MergeData rows;
    rows.columns = {q(" 1"), q(" 2"), q(" 7")};
    rows.rows = {{q("Bjørn Ås Bakeri & Sønn <AS>"), q("Ærfuglveien 5"), q("hygiene på kjøkkenet")},
                 {q("Kafé Øst"), q("Torget 2"), q("søppelhåndtering")}};
    const QString doc = dir.filePath(q("A2600012.DOC"));
    mergeRows(main, rows).document.save(doc, TextDocument::SaveMode::NewFileOnly);
    const QString pdf = dir.filePath(q("A2600012.PDF"));
    WordProcessor::current().convertToPdf(doc, pdf);
    const QString text = pdfText(pdf);
    for (const char* expected : {"Til Bjørn Ås Bakeri & Sønn <AS>", "Ærfuglveien 5", "hygiene på kjøkkenet",
                                 "Til Kafé Øst", "søppelhåndtering"})
        EXPECT_TRUE(text.contains(q(expected))) << expected << "\n" << text.toStdString();
    // One letter a page.
    EXPECT_EQ(text.count(QChar(0x0C)), 2) << text.toStdString();
}

TEST(LibreOffice, AFailedRunIsReportedAsAFailure)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(q("brev.DOC"));
    officetest::documentWith(q("<text:p>x</text:p>")).save(doc, TextDocument::SaveMode::NewFileOnly);
    const QString pdf = dir.filePath(q("brev.PDF"));
    {
        FakeSoffice soffice(q("echo 'Error: source file could not be loaded'; exit 0"));
        const QString failure = failureOf([&] { LibreOffice::convertToPdf({{doc, pdf}}); });
        EXPECT_EQ(failure, q("LibreOffice kunne ikke lage PDF av %1.\rError: source file could not be loaded").arg(doc));
        EXPECT_FALSE(QFile::exists(pdf));
    }
    {
        FakeSoffice soffice(q("sleep 30"));
        qputenv("ZORVO_SOFFICE_TIMEOUT", "1");
        EXPECT_EQ(failureOf([&] { LibreOffice::convertToPdf({{doc, pdf}}); }),
                  q("LibreOffice svarte ikke innen 1 sekunder og ble stoppet."));
    }
    {
        qputenv("ZORVO_SOFFICE", QFile::encodeName(dir.filePath(q("finnes-ikke"))));
        EXPECT_TRUE(failureOf([&] { LibreOffice::convertToPdf({{doc, pdf}}); })
                        .startsWith(q("LibreOffice er ikke installert på denne maskinen")));
        qunsetenv("ZORVO_SOFFICE");
    }
    // A PDF open elsewhere is not replaced.
    QFile(pdf).open(QIODevice::WriteOnly);
    QFile lock(dir.filePath(q(".~lock.brev.PDF#")));
    lock.open(QIODevice::WriteOnly);
    lock.close();
    EXPECT_TRUE(failureOf([&] { LibreOffice::convertToPdf({{doc, pdf}}); }).startsWith(q("Dokumentet %1 er åpent").arg(pdf)));
}

// LibreOffice leaves the end of a long list of documents undone without a
// word: many documents go in runs of a hundred, and the documents of a run
// have names of their own.
TEST(LibreOffice, ManyDocumentsGoInRunsOfAHundred)
{
    QTemporaryDir dir;
    const QString runs = dir.filePath(q("runs.txt"));
    qputenv("FAKE_RUNS", QFile::encodeName(runs));
    FakeSoffice soffice(q("out=; prev=\n"
                          "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; done\n"
                          "n=0; for a in \"$@\"; do case \"$a\" in *.DOC) f=${a##*/}; echo pdf > \"$out/${f%.DOC}.pdf\"; "
                          "n=$((n+1));; esac; done\n"
                          "echo $n >> \"$FAKE_RUNS\""));
    QVector<PdfJob> jobs;
    for (int i = 1; i <= 250; ++i) {
        // Two folders hold documents of the same name.
        const QString folder = dir.filePath(i % 2 ? q("a") : q("b"));
        QDir().mkpath(folder);
        const QString doc = QDir(folder).filePath(QStringLiteral("A%1.DOC").arg((i + 1) / 2));
        QFile(doc).open(QIODevice::WriteOnly);
        jobs.append({doc, QDir(folder).filePath(QStringLiteral("A%1.PDF").arg((i + 1) / 2))});
    }
    LibreOffice::convertToPdf(jobs);
    for (const PdfJob& job : jobs)
        EXPECT_TRUE(QFile::exists(job.pdf)) << job.pdf.toStdString();
    QFile log(runs);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{q("100"), q("100"), q("25"), q("25")}));
    qunsetenv("FAKE_RUNS");
}

TEST(LibreOffice, PrintingWithoutAPrinterSaysSo)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    QTemporaryDir dir;
    const QString doc = dir.filePath(q("brev.DOC"));
    officetest::documentWith(q("<text:p>x</text:p>")).save(doc, TextDocument::SaveMode::NewFileOnly);
    EXPECT_EQ(failureOf([&] { WordProcessor::current().print(doc); }),
              q("Det er ingen skriver satt opp på denne maskinen."));
    EXPECT_EQ(failureOf([&] { WordProcessor::current().print(doc, q("Felles")); }),
              q("Skriveren Felles finnes ikke på denne maskinen."));
}

TEST(LibreOffice, EditingOpensTheDocumentOnTheDesktop)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(q("brev1.DOT"));
    officetest::documentWith(q("<text:p>x</text:p>")).save(doc, TextDocument::SaveMode::NewFileOnly);
    zv::sys::RecordingShell shell;
    WordProcessor::current().edit(doc);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened.front().toLocalFile(), doc);
    EXPECT_EQ(failureOf([&] { WordProcessor::current().edit(dir.filePath(q("mangler.DOT"))); }),
              q("Dokumentet %1 finnes ikke.").arg(dir.filePath(q("mangler.DOT"))));
}

} // namespace
