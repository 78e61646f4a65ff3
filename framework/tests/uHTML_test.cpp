#include "framework/HtmlPrint.h"
#include "framework/PrintProgress.h"
#include "framework/SystemPrinters.h"
#include "framework/uGauge.h"
#include "framework/Wait.h"
#include "framework/uHTML.h"
#include "framework/zvWebDeploySetup.h"

#include "report/PdfFile.h"
#include "sys/IniFile.h"
#include "core/UserDirectory.h"
#include "sys/SecretStore.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/RecordingShell.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QCheckBox>
#include <QLabel>
#include <QToolBar>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <csignal>
#include <sys/resource.h>

namespace {

class HtmlPreview : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        QDir().mkpath(path(QStringLiteral("prog")));
        setVariable("ZORVO_PROGRAM_DIR", path(QStringLiteral("prog")).toUtf8());
        page = path(QStringLiteral("side.html"));
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>Hei &amp; velkommen</p></body></html>");
    }
    QString page;

    // The page: `pages` paper pages, each with its number as text.
    void WritePages(int pages)
    {
        QByteArray html("<html><body>");
        for (int i = 1; i <= pages; ++i)
            html += (i < pages ? "<p style=\"page-break-after: always\">Ark " : "<p>Ark ") + QByteArray::number(i) + "</p>";
        html += "</body></html>";
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(html);
    }

    // The page: a list of `rows` rows ("Rad n", a date, a firm) in one table.
    void WriteList(int rows)
    {
        QByteArray html("<html><body><table border=\"1\"><tr><th>Rad</th><th>Dato</th><th>Virksomhet</th></tr>");
        for (int r = 1; r <= rows; ++r)
            html += "<tr><td>Rad " + QByteArray::number(r) + "</td><td>08.08.2026</td><td>Virksomhet nummer "
                    + QByteArray::number(r) + " AS, Storgata 1, 3510 Hønefoss</td></tr>";
        html += "</table></body></html>";
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(html);
    }

    // The page `html`, loaded in the preview and printed to a PDF by its
    // "Skriv ut til fil (PDF)": the PDF's text.
    QString PrintedText(const QByteArray& html)
    {
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(html) != html.size()) return QString();
        f.close();
        const QString target = path(QStringLiteral("utskrift.pdf"));
        zv::report::SetPdfFileChooser([&target](const QString&) { return target; });
        TfrmHTML frm;
        frm.FileName = page;
        if (!frm.Navigate()) return QString();
        frm.btnPdf->trigger();
        zv::report::SetPdfFileChooser({});
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(HtmlPreview, ShowsThePageWithItsToolbar)
{
    TfrmHTML frm;
    frm.FileName = page;
    ASSERT_TRUE(frm.Navigate());
    EXPECT_EQ(frm.WebBrowser->toPlainText(), QStringLiteral("Hei & velkommen"));
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("Fullført"));
    EXPECT_EQ(frm.StatusPanel1->text(), QStringLiteral("Vorlix AS"));
    QStringList captions;
    for (QAction* a : frm.ToolBar1->actions())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Skriv ut"), QStringLiteral("Skriv ut til &fil (PDF)"),
                                     QStringLiteral("Side&oppsett"), QStringLiteral("&Lagre som"),
                                     QStringLiteral("Send &til.."), QStringLiteral("&FTP"), QStringLiteral("Lu&kk")}));
    frm.FileName = path(QStringLiteral("mangler.html"));
    EXPECT_FALSE(frm.Navigate());
}

TEST_F(HtmlPreview, AnUnreadablePageGoesToTheDesktopButAPageToPrintIsReportedNotShown)
{
    zv::sys::TestDialogs dialogs;
    zv::sys::RecordingShell shell;
    const QString missing = path(QStringLiteral("mangler.html"));
    EXPECT_FALSE(ShowHTML(QStringLiteral("Liste"), missing, false, false));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Kunne ikke laste innebygd webleser.")));
    EXPECT_TRUE(dialogs.texts()[0].endsWith(QStringLiteral("\rBenytter default webleser!")));
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].toLocalFile(), missing);

    // Print only: the user learns it was not printed; nothing opens on the screen.
    EXPECT_FALSE(ShowHTML(QStringLiteral("Liste"), missing, false, true));
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Kunne ikke skrive ut ") + missing + QStringLiteral(":\rFilen kan ikke leses."));
    EXPECT_EQ(shell.opened.size(), 1u);
}

TEST_F(HtmlPreview, CommandsPrintSaveAndPrintOnlyCloses)
{
    TfrmHTML frm;
    frm.FileName = page;
    frm.Navigate();
    int printed = 0;
    frm.OnPrint = [&](QPrinter&) { ++printed; };
    const QString copy = path(QStringLiteral("kopi.html"));
    frm.ChooseSaveFile = [&] { return copy; };
    const struct {
        int command;
        int printed;
        bool saved;
    } cases[] = {{1, 1, false}, {3, 1, false}, {7, 1, false}, {4, 1, true}};
    for (const auto& c : cases) {
        frm.BrowserCommand(c.command);
        EXPECT_EQ(printed, c.printed) << c.command;
        EXPECT_EQ(QFile::exists(copy), c.saved) << c.command;
    }
    frm.PrintOnly = true;
    frm.show();
    frm.BrowserCommand(1);
    EXPECT_EQ(printed, 2);
    EXPECT_FALSE(frm.isVisible());
}

// "&Lagre som" over a file that is there replaces it whole; on a disk that
// is full (here: a limit on the size of files smaller than the page) the
// old file stays as it was and the user is told.
TEST_F(HtmlPreview, SaveAsOverAFileReplacesItWholeOrKeepsIt)
{
    zv::sys::TestDialogs dialogs;
    const QString target = path(QStringLiteral("postliste.html"));
    const QByteArray old("<html><body>gammel postliste</body></html>");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QFile page(this->page);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray shown = page.readAll();
    page.close();
    TfrmHTML frm;
    frm.FileName = this->page;
    ASSERT_TRUE(frm.Navigate());
    frm.ChooseSaveFile = [&] { return target; };
    auto read = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    rlimit was {};
    ::getrlimit(RLIMIT_FSIZE, &was);
    rlimit small = was;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    frm.btnSave->trigger();
    ::setrlimit(RLIMIT_FSIZE, &was);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(read(), old);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Kan ikke lagre ") + target)) << dialogs.texts()[0].toStdString();
    EXPECT_TRUE(dialogs.texts()[0].endsWith(QStringLiteral("\rFilen som lå der, er ikke endret."))) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral("postliste.html*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("postliste.html")});

    frm.btnSave->trigger();
    EXPECT_EQ(read(), shown);
    EXPECT_EQ(dialogs.texts().size(), 1);
}

QString PdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(HtmlPreview, WithoutAnyPrinterThePageGoesToAPdfFile)
{
    TFixedPrinters none{{}, {}};
    ScopedSystemPrinters useNone(none);
    QStringList offered;
    const QString target = path(QStringLiteral("utskrift.pdf"));
    zv::report::SetPdfFileChooser([&](const QString& suggested) {
        offered << suggested;
        return target;
    });
    {
        zv::sys::TestDialogs dialogs;
        // Print only (a record printout sent to the printer): asked, declined, nothing made.
        dialogs.answer(zv::sys::DialogButton::No);
        ShowHTML(QStringLiteral("Side"), page, false, true);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Det er ingen skriver på denne maskinen.\r"
                                                              "Vil du skrive ut til fil (PDF) i stedet?")});
        EXPECT_FALSE(QFile::exists(target));
        dialogs.answer(zv::sys::DialogButton::Yes);
        ShowHTML(QStringLiteral("Side"), page, false, true);
    }
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered[0].endsWith(QStringLiteral("/Side.pdf"))) << offered[0].toStdString();
    EXPECT_TRUE(PdfText(target).startsWith(QStringLiteral("Hei & velkommen"))) << PdfText(target).toStdString();

    // The preview's own button, with or without a printer.
    QFile::remove(target);
    TfrmHTML frm;
    frm.FileName = page;
    frm.setWindowTitle(QStringLiteral("Adressat 100101"));
    ASSERT_TRUE(frm.Navigate());
    frm.btnPdf->trigger();
    EXPECT_TRUE(offered.last().endsWith(QStringLiteral("/Adressat 100101.pdf"))) << offered.last().toStdString();
    EXPECT_TRUE(PdfText(target).startsWith(QStringLiteral("Hei & velkommen"))) << PdfText(target).toStdString();
    // Cancelled where to save: nothing is written.
    QFile::remove(target);
    zv::report::SetPdfFileChooser([](const QString&) { return QString(); });
    frm.btnPdf->trigger();
    EXPECT_FALSE(QFile::exists(target));
    // A file that cannot be written is said so.
    zv::report::SetPdfFileChooser([this](const QString&) { return path(QStringLiteral("finnes/ikke/her.pdf")); });
    {
        zv::sys::TestDialogs dialogs;
        frm.btnPdf->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kan ikke lagre ") + path(QStringLiteral("finnes/ikke/her.pdf"))});
    }
    zv::report::SetPdfFileChooser({});
}

TEST_F(HtmlPreview, APageOfThousandsOfPaperPagesKeepsThemAllInThePdf)
{
    // 3,000 paper pages, each with its number as text: laid out at a
    // printer's 1200 dpi, that is past what the text layout can place.
    constexpr int kPages = 3000;
    WritePages(kPages);
    const QString target = path(QStringLiteral("lang.pdf"));
    zv::report::SetPdfFileChooser([&target](const QString&) { return target; });
    TfrmHTML frm;
    frm.FileName = page;
    ASSERT_TRUE(frm.Navigate());
    frm.btnPdf->trigger();
    zv::report::SetPdfFileChooser({});

    const QString text = PdfText(target);
    EXPECT_TRUE(text.contains(QStringLiteral("Ark 1\n"))) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ark %1\n").arg(kPages)));
    // One paragraph a page, and each page numbered at its foot.
    EXPECT_EQ(text.count(QStringLiteral("Ark ")), kPages);
    EXPECT_EQ(text.count(QLatin1Char('\f')), kPages);
    EXPECT_TRUE(text.contains(QStringLiteral("\n%1\n").arg(kPages)));
}

TEST_F(HtmlPreview, SettingsKeepThePasswordOutOfTheIniFile)
{
    {
        TwebSetup setup;
        EXPECT_EQ(setup.RowCount(), 5);
        // The password row starts with the office's shared password.
        const QStringList defaults = {QString(), QString(), QStringLiteral("vintrelo"), QStringLiteral("/deploy"),
                                      QStringLiteral("filnavn.html")};
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(setup.Value(r), defaults[r - 1]) << r;
        setup.SetValue(1, QStringLiteral("ftp.kommune.no"));
        setup.SetValue(2, QStringLiteral("web"));
        setup.SetValue(3, QStringLiteral("hemmelig"));
        // The password cell never shows the password.
        EXPECT_NE(setup.ValueListEditor1->item(2, 1)->text(), QStringLiteral("hemmelig"));
        EXPECT_FALSE(setup.ValueListEditor1->item(2, 1)->text().contains(QLatin1Char('v')));
        // Not ticked: nothing is stored.
    }
    {
        TwebSetup setup;
        EXPECT_EQ(setup.Value(1), QString());
        EXPECT_EQ(setup.Value(3), QStringLiteral("vintrelo"));
        setup.SetValue(1, QStringLiteral("ftp.kommune.no"));
        setup.SetValue(3, QStringLiteral("hemmelig"));
        setup.SaveAsDefault->setChecked(true);
    }
    TwebSetup again;
    EXPECT_EQ(again.Value(1), QStringLiteral("ftp.kommune.no"));
    EXPECT_EQ(again.Value(3), QStringLiteral("hemmelig"));
    QFile ini(TfrmWebDeploySetup::IniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[webSetup]"));
    EXPECT_TRUE(text.contains("FTP-adresse=ftp.kommune.no"));
    EXPECT_FALSE(text.contains("hemmelig"));
    EXPECT_FALSE(text.contains("vintrelo"));
    EXPECT_EQ(zv::sys::SecretStore().read(QStringLiteral("Ftp"), QStringLiteral("Passord")), QStringLiteral("hemmelig"));
}

// Shared settings as the code table gives them.
class FakeSettings : public TUserDirectory {
public:
    std::optional<TUserRecord> FindUser(const QString&) const override { return std::nullopt; }
    QString Setting(const QString& kode, const QString& defaultValue) const override
    {
        if (fail) throw std::runtime_error("ulesbar");
        return kode == QLatin1String("FTPPASSORD") && !value.isEmpty() ? value : defaultValue;
    }
    QString value;
    bool fail = false;
};

TEST_F(HtmlPreview, UnstoredPasswordIsTheSharedSetting)
{
    FakeSettings settings;
    TfrmWebDeploySetup::SetSharedSettings(&settings);
    const struct {
        const char* shared;
        bool fail;
        const char* stored;    // the user's own, before the dialog
        const char* shown;
    } cases[] = {
        {"", false, "", "vintrelo"},
        {"nyttpass", false, "", "nyttpass"},
        {"nyttpass", true, "", "vintrelo"},
        {"nyttpass", false, "eget", "eget"},
    };
    for (const auto& c : cases) {
        settings.value = QString::fromLatin1(c.shared);
        settings.fail = c.fail;
        zv::sys::SecretStore secrets;
        if (*c.stored) secrets.write(QStringLiteral("Ftp"), QStringLiteral("Passord"), QString::fromLatin1(c.stored));
        else secrets.remove(QStringLiteral("Ftp"), QStringLiteral("Passord"));
        TwebSetup setup;
        EXPECT_EQ(setup.Value(3), QString::fromLatin1(c.shown)) << c.shared << c.stored;
    }
    // Storing the shared password keeps no copy of it for this user.
    settings.value = QStringLiteral("nyttpass");
    settings.fail = false;
    {
        TwebSetup setup;
        setup.SetValue(3, QStringLiteral("nyttpass"));
        setup.SaveAsDefault->setChecked(true);
    }
    EXPECT_FALSE(zv::sys::SecretStore().contains(QStringLiteral("Ftp"), QStringLiteral("Passord")));
    settings.value = QStringLiteral("endret");
    EXPECT_EQ(TwebSetup().Value(3), QStringLiteral("endret"));
    TfrmWebDeploySetup::SetSharedSettings(nullptr);
}

TEST_F(HtmlPreview, FailedUploadNamesEverythingButThePassword)
{
    quint16 port = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    zv::sys::TestDialogs dialogs;
    TfrmHTML frm;
    frm.FileName = page;
    frm.Navigate();
    frm.RunSetup = [&](TwebSetup& setup) {
        setup.SetValue(1, QStringLiteral("127.0.0.1:%1").arg(port));
        setup.SetValue(2, QStringLiteral("web"));
        setup.SetValue(3, QStringLiteral("Hemmelig-42"));
        return int(QDialog::Accepted);
    };
    frm.ToolButton8Click();
    EXPECT_EQ(WaitWindow(), nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const QString text = dialogs.shown()[0].message.text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fikk ikke kontakt med server!\rHost= 127.0.0.1:%1\rUser= web\rPassword= *****\r"
                                               "Path= /deploy\rFilename= filnavn.html").arg(port)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Hemmelig-42")));

    // Cancel uploads nothing.
    frm.RunSetup = [](TwebSetup&) { return int(QDialog::Rejected); };
    frm.ToolButton8Click();
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

} // namespace

namespace {

// The size of each page of a PDF, in points, as pdfinfo tells it.
QList<QSizeF> PdfPageSizes(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("9999"), file});
    EXPECT_TRUE(p.waitForFinished(20000));
    QList<QSizeF> sizes;
    static const QRegularExpression line(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+)"));
    for (auto m = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const QRegularExpressionMatch found = m.next();
        sizes << QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble());
    }
    return sizes;
}

// A list of `columns` columns of journal numbers and dates, `rows` rows.
QByteArray WideList(int columns, int rows)
{
    QByteArray html("<html><body><table border=\"1\" width=\"100%\"><tr>");
    for (int c = 0; c < columns; ++c) html += "<th>Felt " + QByteArray::number(c) + "</th>";
    html += "</tr>";
    for (int r = 0; r < rows; ++r) {
        html += "<tr>";
        for (int c = 0; c < columns; ++c) html += c % 2 ? "<td>08.08.2026</td>" : "<td>26/00001</td>";
        html += "</tr>";
    }
    return html + "</table></body></html>";
}

// Watches the progress window while a print runs: what it said, and
// "Avbryt" pressed once `stopWhen` says so.
class GaugeWatch {
public:
    explicit GaugeWatch(std::function<bool(const QString&)> stopWhen) : stopWhen_(std::move(stopWhen))
    {
        TPrintProgress::SetShowDelay(std::chrono::milliseconds(0));
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(1);
    }
    ~GaugeWatch() { TPrintProgress::SetShowDelay(std::chrono::milliseconds(500)); }
    QStringList said;
    QStringList titles;
    bool pressed = false;

private:
    void Look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* gauge = qobject_cast<TfrmGauge*>(w);
            if (!gauge || !gauge->isVisible()) continue;
            titles << gauge->windowTitle();
            const QString text = gauge->StatusText;
            if (said.isEmpty() || said.last() != text) said << text;
            if (!pressed && gauge->bCancel->isVisible() && stopWhen_(text)) {
                gauge->bCancel->click();
                pressed = true;
            }
        }
    }
    std::function<bool(const QString&)> stopWhen_;
    QTimer timer_;
};

} // namespace

// A list wider than portrait paper is turned to landscape and keeps every
// number whole; one wider than that is scaled down rather than broken. The
// next page starts from the printer's own set-up again.
TEST_F(HtmlPreview, AWideListIsTurnedOrScaledAndBreaksNoNumber)
{
    const QString target = path(QStringLiteral("liste.pdf"));
    zv::report::SetPdfFileChooser([&target](const QString&) { return target; });
    const struct {
        int columns;
        bool landscape;
    } cases[] = {{4, false}, {12, true}, {30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(WideList(c.columns, 3));
        f.close();
        QFile::remove(target);
        TfrmHTML frm;
        frm.FileName = page;
        ASSERT_TRUE(frm.Navigate());
        frm.btnPdf->trigger();
        const QList<QSizeF> sizes = PdfPageSizes(target);
        ASSERT_EQ(sizes.size(), 1);
        EXPECT_EQ(sizes[0].width() > sizes[0].height(), c.landscape) << sizes[0].width() << " x " << sizes[0].height();
        const QString text = PdfText(target);
        EXPECT_EQ(text.count(QStringLiteral("08.08.2026")), c.columns / 2 * 3) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("26/00001")), (c.columns + 1) / 2 * 3) << text.toStdString();
    }
    zv::report::SetPdfFileChooser({});
}

TEST(HtmlPaper, ColumnsThatDoNotFitTurnThePageOrWidenIt)
{
    using O = QPageLayout::Orientation;
    // A page whose words need `need` pixels at least, and grow with the
    // paper beyond that (a table a share of the paper wide).
    const auto page = [](double need, double share) {
        return [need, share](double width) { return std::max(need, width * share); };
    };
    const struct {
        const char* what;
        O asked;
        bool chosen;
        double need;
        O orientation;
        double widen;
    } cases[] = {
        {"fits portrait", O::Portrait, false, 600, O::Portrait, 1},
        {"a border's pixels past the paper still fit", O::Portrait, false, 703, O::Portrait, 1},
        {"too wide: landscape", O::Portrait, false, 900, O::Landscape, 1},
        {"too wide for landscape too: widened", O::Portrait, false, 2000, O::Landscape, 2000.0 / 1000},
        {"portrait chosen: widened, not turned", O::Portrait, true, 900, O::Portrait, 900.0 / 700},
        {"landscape asked and fits", O::Landscape, false, 900, O::Landscape, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QSizeF paper = c.asked == O::Portrait ? QSizeF(700, 1000) : QSizeF(1000, 700);
        const zv::html::PaperChoice choice = zv::html::ChoosePaper(c.asked, c.chosen, paper, page(c.need, 1.0));
        EXPECT_EQ(choice.orientation, c.orientation);
        EXPECT_DOUBLE_EQ(choice.widen, c.widen);
    }
}

// A long print shows "Skriver ut side n av m" with "Avbryt"; Avbryt stops it
// and leaves no file, and says nothing more.
TEST_F(HtmlPreview, ALongPrintShowsItsPagesAndStopsAtAvbryt)
{
    constexpr int kPages = 400;
    WritePages(kPages);
    const QString target = path(QStringLiteral("lang.pdf"));
    zv::report::SetPdfFileChooser([&target](const QString&) { return target; });
    TfrmHTML frm;
    frm.FileName = page;
    ASSERT_TRUE(frm.Navigate());
    zv::sys::TestDialogs dialogs;
    {
        GaugeWatch watch([](const QString& text) { return text.startsWith(QStringLiteral("Skriver ut side")); });
        frm.btnPdf->trigger();
        EXPECT_TRUE(watch.pressed);
        EXPECT_TRUE(watch.titles.contains(QStringLiteral("Utskrift")));
        const QStringList pages = watch.said.filter(QRegularExpression(QStringLiteral("^Skriver ut side \\d+ av %1$").arg(kPages)));
        EXPECT_FALSE(pages.isEmpty()) << watch.said.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // Let run, the same print makes the whole file.
    {
        GaugeWatch watch([](const QString&) { return false; });
        frm.btnPdf->trigger();
        EXPECT_FALSE(watch.pressed);
    }
    EXPECT_EQ(PdfText(target).count(QLatin1Char('\f')), kPages);
    zv::report::SetPdfFileChooser({});
}

// "Avbryt" while a long page is laid out gives the program back at once: the
// print returns while the step it stopped in is still running, the printer
// untouched; the step left behind ends on its own, and the same printer
// prints the next time.
TEST_F(HtmlPreview, AvbrytWhileAPageIsLaidOutReturnsBeforeTheLayoutEnds)
{
    const QString target = path(QStringLiteral("lagt-ut.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    // The page's making stands for a layout step of many seconds: it ends
    // only when the test lets it.
    struct Gate {
        std::atomic<bool> open{false};
        std::atomic<int> made{0};
    };
    const auto gate = std::make_shared<Gate>();
    const zv::html::PageMaker make = [gate] {
        // (A print that waited for it would hang here: let go after a minute.)
        for (int waited = 0; !gate->open && waited < 60000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto page = std::make_unique<QTextDocument>();
        page->setHtml(QStringLiteral("<p>Rad 1</p>"));
        ++gate->made;
        return page;
    };
    const auto printWith = [&](TPrintProgress& progress) {
        return zv::html::PrintPages(make, printer, false, {}, [&](const zv::html::AsideWork& work) {
            return progress.RunLeavable([] { return std::pair<int, QString>(-1, QStringLiteral("Gjør klar utskriften...")); },
                                        work);
        });
    };
    {
        GaugeWatch watch([](const QString& text) { return text == QStringLiteral("Gjør klar utskriften..."); });
        TPrintProgress progress;
        EXPECT_EQ(printWith(progress), zv::html::PrintResult::Cancelled);
        EXPECT_TRUE(watch.pressed);
    }
    EXPECT_EQ(gate->made, 0) << "the print waited for the step it was stopped in";
    EXPECT_EQ(TPrintProgress::LeftWork(), 1);
    gate->open = true;
    TPrintProgress::WaitForLeftWork();
    EXPECT_EQ(TPrintProgress::LeftWork(), 0);
    EXPECT_EQ(gate->made, 1);
    EXPECT_FALSE(QFile::exists(target)) << "the work left behind printed";

    {
        GaugeWatch watch([](const QString&) { return false; });
        TPrintProgress progress;
        EXPECT_EQ(printWith(progress), zv::html::PrintResult::Printed);
    }
    EXPECT_EQ(gate->made, 2);
    EXPECT_TRUE(PdfText(target).startsWith(QStringLiteral("Rad 1"))) << PdfText(target).toStdString();
}

// The same through the preview's "Skriv ut til fil (PDF)" of a long list:
// stopped while it is laid out, no file and nothing to tell; let run, the
// whole list.
TEST_F(HtmlPreview, ALongListsPdfStopsWhileItIsLaidOut)
{
    constexpr int kRows = 3000;
    WriteList(kRows);
    const QString target = path(QStringLiteral("liste.pdf"));
    zv::report::SetPdfFileChooser([&target](const QString&) { return target; });
    zv::sys::TestDialogs dialogs;
    TfrmHTML frm;
    frm.FileName = page;
    ASSERT_TRUE(frm.Navigate());
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Avbryt" : "to the end");
        GaugeWatch watch([stop](const QString& text) { return stop && text == QStringLiteral("Gjør klar utskriften..."); });
        frm.btnPdf->trigger();
        EXPECT_EQ(watch.pressed, stop);
        EXPECT_FALSE(watch.said.filter(QRegularExpression(QStringLiteral("^Skriver ut side"))).isEmpty() && !stop)
            << watch.said.join(QLatin1Char('|')).toStdString();
        TPrintProgress::WaitForLeftWork();
        EXPECT_EQ(QFile::exists(target), !stop);
    }
    zv::report::SetPdfFileChooser({});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PdfText(target).count(QStringLiteral("Storgata 1")), kRows);
}

namespace {

// Text in each of the office's fonts and the desktop's own, with the letter
// pairs fonts like to join into one sign.
TEST_F(HtmlPreview, APrintedPagesTextIsTheTextAsTyped)
{
    const QString typed = QStringLiteral("post@firma.example.no fly fjell effekt ffi offisiell");
    QByteArray html("<html><body>");
    for (const char* family : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "DejaVu Serif"})
        html += "<p style=\"font-family: '" + QByteArray(family) + "'\">" + typed.toUtf8() + "</p>";
    html += "</body></html>";
    const QString text = PrintedText(html);
    EXPECT_EQ(text.count(typed), 5) << text.toStdString();
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        EXPECT_FALSE(text.contains(QChar(ligature))) << text.toStdString();
}

} // namespace

namespace {

// The preview of a list wider than its window keeps each date and number of
// a narrow column on one line, as the PDF does; the list scrolls instead.
TEST_F(HtmlPreview, APreviewNeverBreaksADateOrNumberInsideItsColumn)
{
    QByteArray html("<html><body><table border=\"1\" style=\"font-size: 8pt\"><tr>");
    for (int c = 0; c < 14; ++c)
        html += "<th>Kolonne " + QByteArray::number(c) + "</th>";
    html += "</tr>";
    for (int r = 0; r < 20; ++r) {
        html += "<tr>";
        for (int c = 0; c < 14; ++c)
            html += c % 2 ? "<td>08.08.2026</td>" : "<td>1234567,50</td>";
        html += "</tr>";
    }
    html += "</table></body></html>";
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(html);
    }
    TfrmHTML frm;
    frm.resize(500, 400);
    frm.FileName = page;
    ASSERT_TRUE(frm.Navigate());
    frm.show();
    QApplication::processEvents();
    QTextDocument* doc = frm.WebBrowser->document();
    doc->documentLayout()->documentSize();
    int cells = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text() != QLatin1String("08.08.2026") && b.text() != QLatin1String("1234567,50")) continue;
        ++cells;
        ASSERT_NE(b.layout(), nullptr);
        EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
    }
    EXPECT_EQ(cells, 20 * 14);
    EXPECT_GT(frm.WebBrowser->horizontalScrollBar()->maximum(), 0) << "the list scrolls";
}

} // namespace

namespace {

// A long list is read with the progress window "Forhåndsvisning", whose
// "Avbryt" leaves no page and nothing said. Let run, the preview shows the
// list a part at a time, each with the column titles, turned by its buttons
// and by the part's number; its PDF holds the whole list.
TEST_F(HtmlPreview, ALongListIsShownInPartsAfterItsProgressAndStopsAtAvbryt)
{
    constexpr int kRows = 5000;
    WriteList(kRows);
    const QString target = path(QStringLiteral("liste.pdf"));
    zv::report::SetPdfFileChooser([&target](const QString&) { return target; });
    zv::sys::TestDialogs dialogs;
    int previews = 0;
    QStringList shown;
    const auto rowsShown = [](TfrmHTML& frm) {
        const QString text = frm.WebBrowser->toPlainText();
        return QPair<bool, bool>(text.contains(QStringLiteral("Rad 1\n")), text.contains(QStringLiteral("Rad %1\n").arg(kRows)));
    };
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        ++previews;
        const int parts = frm.Parts();
        EXPECT_GE(parts, 3);
        EXPECT_TRUE(frm.PartBar->isVisibleTo(&frm));
        EXPECT_EQ(frm.PartBox->text(), QStringLiteral("Del 1 av %1").arg(parts));
        EXPECT_TRUE(frm.WebBrowser->toPlainText().startsWith(QStringLiteral("\nRad\nDato\nVirksomhet\nRad 1\n")));
        EXPECT_EQ(rowsShown(frm), qMakePair(true, false));
        EXPECT_FALSE(frm.btnPrevPart->isEnabled());
        frm.btnNextPart->trigger();
        EXPECT_EQ(frm.Part(), 1);
        EXPECT_TRUE(frm.WebBrowser->toPlainText().startsWith(QStringLiteral("\nRad\nDato\nVirksomhet\nRad ")));
        EXPECT_EQ(rowsShown(frm), qMakePair(false, false));
        // The last part by its number, typed.
        frm.PartBox->setFocus();
        frm.PartBox->selectAll();
        QTest::keyClicks(frm.PartBox, QString::number(parts));
        QTest::keyClick(frm.PartBox, Qt::Key_Return);
        EXPECT_EQ(frm.Part(), parts - 1);
        EXPECT_EQ(rowsShown(frm), qMakePair(false, true));
        EXPECT_FALSE(frm.btnNextPart->isEnabled());
        // 5 000 as Norwegian writes it, the thousands kept together.
        const QString all = QStringLiteral("5\u00A0000");
        EXPECT_TRUE(frm.PartRows->text().endsWith(QStringLiteral("–%1 av %1").arg(all))) << frm.PartRows->text().toStdString();
        frm.btnPrevPart->trigger();
        EXPECT_EQ(frm.Part(), parts - 2);
        frm.btnPdf->trigger();
        shown << frm.WebBrowser->toPlainText();
        return 0;
    });
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Avbryt" : "to the end");
        QFile::remove(target);
        GaugeWatch watch([stop](const QString& text) { return stop && text == QStringLiteral("Åpner siden..."); });
        previews = 0;
        EXPECT_EQ(ShowHTML(QStringLiteral("Liste"), page, false, false), !stop);
        EXPECT_TRUE(watch.titles.contains(QStringLiteral("Forhåndsvisning")));
        EXPECT_EQ(watch.pressed, stop);
        EXPECT_EQ(previews, stop ? 0 : 1);
        EXPECT_EQ(QFile::exists(target), !stop);
    }
    SetShowHTMLRunner({});
    zv::report::SetPdfFileChooser({});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QString text = PdfText(target);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bRad 1\\b")))) << "the first row";
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bRad %1\\b").arg(kRows)))) << "the last row";
    EXPECT_EQ(text.count(QStringLiteral("08.08.2026")), kRows);
}

} // namespace
