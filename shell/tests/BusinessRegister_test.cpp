// The business-register lookup and the NACE dialog as a user meets them in
// the addressee window, on a copy of the demo folder: "Br" fetches the
// enterprise's page from the register at the address in the settings (here
// a server the test runs on 127.0.0.1), the second page reads the values,
// "Kopier til Zorvo" copies the ticked ones, and the record saved is read
// back; a register that fails or answers in another form copies nothing.
// The NACE lookup's dialog lists the codes whose text holds a word.
#include "DemoProgram.h"
#include "TinyHttpsServer.h"
#include "WhenShown.h"
#include "WindowSteps.h"

#include "framework/uGridManager.h"
#include "registers/uBrsund.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvDlgNACE.h"
#include "registers/zvEditAdrMain.h"

#include "sys/Registry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using zv::sys::DialogButton;

namespace {

using zv::test::TableRow;
using zv::test::TTableRow;
using zv::test::Trigger;
using zv::test::Type;

QByteArray StoredPage(const char* name)
{
    QFile f(QStringLiteral(ZV_REGISTERS_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

class BusinessRegister : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        server = std::make_unique<zv::test::TinyHttpsServer>(QStringLiteral(ZV_REGISTERS_FIXTURES "/brreg-test.crt"),
                                                             QStringLiteral(ZV_REGISTERS_FIXTURES "/brreg-test.key"));
        TfrmBrSund::SetCertificateFile(QStringLiteral(ZV_REGISTERS_FIXTURES "/brreg-test.crt"));
        setAddress(server->base());
    }
    void TearDown() override
    {
        TfrmBrSund::SetCertificateFile(QString());
        server.reset();
        DemoProgram::TearDown();
    }
    static void setAddress(const QString& address)
    {
        zv::sys::Registry::application().writeString(QStringLiteral("Brreg"), QStringLiteral("Adresse"), address);
    }

    // The addressee's record window from the list, on the register page.
    TfrmAdrEditMain* openAddressee(const char* rekv)
    {
        logIn();
        click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
        if (!list) return nullptr;
        goTo(list, "REKV", QString::fromLatin1(rekv));
        return openRecordWindow<TfrmAdrEditMain>(list, false);
    }

    // Clicks "Br" and runs `drive` in the register's window once its page came (or failed).
    void lookUp(TfrmAdrEditMain* form, const std::function<void(QWidget*)>& drive)
    {
        WhenShown window(QStringLiteral("frmBrSund"), [&](QWidget* w) {
            auto* browser = w->findChild<QTextBrowser*>(QStringLiteral("WebBrowser1"));
            for (int i = 0; i < 500 && browser->toPlainText().isEmpty() && dialogs->texts().isEmpty(); ++i)
                QTest::qWait(10);
            drive(w);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bLukk")), Qt::LeftButton);
        });
        QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("btnBr")), Qt::LeftButton);
        EXPECT_EQ(window.shown(), 1);
    }

    static void secondPage(QWidget* w)
    {
        auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        zv::test::ClickTab(pages, QStringLiteral("Kopier til eKOV"));
    }
    static QString edit(QWidget* w, const char* name)
    {
        return w->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    std::unique_ptr<zv::test::TinyHttpsServer> server;
};

TEST_F(BusinessRegister, TheTickedValuesOfTheEnterprisesPageGoIntoTheAddressee)
{
    server->answer(QStringLiteral("/enhet/sok/detalj.jsp"), {200, "text/html; charset=utf-8", StoredPage("brreg-detalj.html")});
    TfrmAdrEditMain* form = openAddressee("SE0501");
    ASSERT_NE(form, nullptr);
    Type(form, "dbeNummer", QStringLiteral("987654321"));
    lookUp(form, [&](QWidget* w) {
        EXPECT_TRUE(w->findChild<QTextBrowser*>(QStringLiteral("WebBrowser1"))->toPlainText().contains(QStringLiteral("RESTAURANT FOSSEN AS")));
        secondPage(w);
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(edit(w, "edOrgnr"), QStringLiteral("987 654 321"));
        EXPECT_EQ(edit(w, "edPostnr"), QStringLiteral("3510 HØNEFOSS"));
        EXPECT_EQ(edit(w, "edKontakt"), QStringLiteral("Kari Nordmann"));
        // The telephone and the e-mail address stay as they are.
        w->findChild<QCheckBox*>(QStringLiteral("cbTelefon"))->setChecked(false);
        w->findChild<QCheckBox*>(QStringLiteral("cbEpost"))->setChecked(false);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    });
    EXPECT_EQ(server->requests().value(0), QStringLiteral("GET /enhet/sok/detalj.jsp?orgnr=987654321 HTTP/1.1"));
    const QString telefonBefore = TableRow(demo->path(), "NMKADR", "REKV", QStringLiteral("SE0501")).text("TELEFON");
    Trigger(form, "DataSetPost1");
    const auto r = TableRow(demo->path(), "NMKADR", "REKV", QStringLiteral("SE0501"));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.text("NUMMER"), QStringLiteral("987654321"));
    EXPECT_EQ(r.text("NAVN").trimmed(), QStringLiteral("RESTAURANT FOSSEN AS"));
    EXPECT_EQ(r.text("ADRESSE").trimmed(), QStringLiteral("Storgata 12"));
    EXPECT_EQ(r.text("POSTNR"), QStringLiteral("3510"));
    EXPECT_EQ(r.text("TELEFAX").trimmed(), QStringLiteral("32 12 34 57"));
    EXPECT_EQ(r.text("TELEFON"), telefonBefore);
    const QStringList remarks = r.text("MERKNAD").split(QLatin1Char('\r'));
    ASSERT_GE(remarks.size(), 4);
    EXPECT_EQ(remarks.mid(remarks.size() - 4),
              (QStringList{QStringLiteral("* Mobil=912 34 567"), QStringLiteral("* Internet=www.fossen.example"),
                           QStringLiteral("* Kontaktperson=Kari Nordmann"),
                           QStringLiteral("* INFO=Næringskode(r) Næringskode(r): 56.101 Drift av restauranter og kafeer\n"
                                          "Sektorkode Sektorkode: 2100 Private aksjeselskaper mv.")}));
    form->close();
}

TEST_F(BusinessRegister, ARegisterThatFailsOrAnswersInAnotherFormCopiesNothing)
{
    using A = zv::test::TinyHttpsServer::Answer;
    const std::tuple<const char*, A, const char*, bool> cases[] = {
        {"server error", A{500, "text/html", "feil"}, "Kunne ikke hente siden fra Brønnøysundregistrene.", false},
        {"not a page", A{200, "application/octet-stream", "xx"}, "Brønnøysundregistrene svarte med noe annet", false},
        {"another form", A{200, "text/html; charset=utf-8", StoredPage("brreg-annen-form.html")},
         "Siden fra Brønnøysundregistrene har ikke den formen", true},
    };
    TfrmAdrEditMain* form = openAddressee("SE0501");
    ASSERT_NE(form, nullptr);
    Type(form, "dbeNummer", QStringLiteral("987654321"));
    for (const auto& [what, answer, told, onSecondPage] : cases) {
        SCOPED_TRACE(what);
        server->answer(QStringLiteral("/enhet/sok/detalj.jsp"), answer);
        dialogs->clear();
        lookUp(form, [&](QWidget* w) {
            if (onSecondPage) secondPage(w);
            EXPECT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(dialogs->texts().value(0).startsWith(QString::fromUtf8(told)))
                << dialogs->texts().value(0).toStdString();
            dialogs->clear();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        });
    }
    Trigger(form, "DataSetPost1");
    const auto r = TableRow(demo->path(), "NMKADR", "REKV", QStringLiteral("SE0501"));
    EXPECT_EQ(r.text("NAVN").trimmed(), QStringLiteral("Restaurant Fossen"));
    EXPECT_FALSE(r.text("MERKNAD").contains(QStringLiteral("* ")));
    form->close();
}

TEST_F(BusinessRegister, WithoutANumberTheSearchPageOpensAndIsNoPageToReadFrom)
{
    server->answer(QStringLiteral("/enhet/sok/treffliste.jsp"), {200, "text/html; charset=utf-8", StoredPage("brreg-treffliste.html")});
    TfrmAdrEditMain* form = openAddressee("SE0502");
    ASSERT_NE(form, nullptr);
    Type(form, "dbeNummer", QString());
    dialogs->answer(DialogButton::Yes);
    lookUp(form, [&](QWidget* w) {
        dialogs->clear();
        secondPage(w);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("kan ikke hente opplysninger.\rFeil side.")});
    });
    EXPECT_TRUE(server->requests().value(0).startsWith(
        QStringLiteral("GET /enhet/sok/treffliste.jsp?navn=Kaf%C3%A9%20Lindeberg&orgform=0&fylke=0&kommune=3305 ")))
        << server->requests().value(0).toStdString();
    // Answered No, nothing opens.
    dialogs->answer(DialogButton::No);
    WhenShown none(QStringLiteral("frmBrSund"), [](QWidget* w) { w->close(); });
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("btnBr")), Qt::LeftButton);
    EXPECT_EQ(none.shown(), 0);
    Trigger(form, "DataSetCancel1");
    form->close();
}

TEST_F(BusinessRegister, OnlyAnHttpsAddressIsFetched)
{
    setAddress(QStringLiteral("http://127.0.0.1:") + QString::number(server->port()));
    TfrmAdrEditMain* form = openAddressee("SE0501");
    ASSERT_NE(form, nullptr);
    Type(form, "dbeNummer", QStringLiteral("987654321"));
    lookUp(form, [&](QWidget*) {
        EXPECT_TRUE(dialogs->texts().value(0).contains(QStringLiteral("ikke en gyldig https-adresse")))
            << dialogs->texts().value(0).toStdString();
    });
    EXPECT_TRUE(server->requests().isEmpty());
    Trigger(form, "DataSetCancel1");
    form->close();
}

TEST_F(BusinessRegister, TheNaceDialogListsTheCodesWhoseTextHoldsTheWord)
{
    TfrmAdrEditMain* form = openAddressee("SE0501");
    ASSERT_NE(form, nullptr);
    QStringList shown;
    WhenShown dialog(QStringLiteral("frmDlgNACE"), [&](QWidget* w) {
        auto* nace = static_cast<TfrmDlgNACE*>(w);
        auto* text = w->findChild<QLineEdit*>(QStringLiteral("edTekst"));
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("drift av"));
        EXPECT_EQ(text->text(), QStringLiteral("DRIFT AV"));
        shown << nace->ChosenCode();
        EXPECT_EQ(nace->RowCount(), 5);
        // "Søk i KODE:" goes to the first code that begins with what is typed.
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("edSok")), QStringLiteral("56.1"));
        EXPECT_EQ(nace->ChosenCode(), QStringLiteral("56.101"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bOk")), Qt::LeftButton);
    });
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("VxNace"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(dialog.shown(), 1);
    EXPECT_EQ(shown.value(0), QStringLiteral("55.101"));
    Trigger(form, "DataSetPost1");
    EXPECT_EQ(TableRow(demo->path(), "NMKADR", "REKV", QStringLiteral("SE0501")).text("NACE").trimmed(), QStringLiteral("56.101"));
    form->close();
}

} // namespace
