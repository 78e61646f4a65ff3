#include "framework/SystemPrinters.h"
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
#include <QCheckBox>
#include <QLabel>
#include <QToolBar>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QTcpServer>
#include <QTextBrowser>

#include <gtest/gtest.h>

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
    QByteArray html("<html><body>");
    for (int i = 1; i <= kPages; ++i)
        html += (i < kPages ? "<p style=\"page-break-after: always\">Ark " : "<p>Ark ") + QByteArray::number(i) + "</p>";
    html += "</body></html>";
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(html);
    f.close();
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
