// The post list as a user opens it from the main window's archive page
// ("Postliste"): the settings dialog chooses the cards, the list shows them
// one panel each, "Skriv ut" and "Offentlig postliste" make the HTML pages,
// Enter opens the card. Checked against the demo folder's journal file.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "archive/PostListRules.h"
#include "archive/zvBrwPostListe.h"
#include "archive/zvEdtArkiv.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/PrintProgress.h"
#include "framework/uGauge.h"
#include "framework/uHTML.h"
#include "report/PdfFile.h"
#include "testsupport/PdfPrinters.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

using zv::test::StoredRecord;

const QString kYear = QDate::currentDate().toString(QStringLiteral("yy"));

class PostListInMainWindow : public zv::test::DemoProgram {
protected:
    void TearDown() override
    {
        SetShowHTMLRunner({});
        DemoProgram::TearDown();
    }

    // Calls `look` with each progress window that shows, whenever the
    // program lets its events run, until the timer returned stops.
    static std::unique_ptr<QTimer> watchGauges(std::function<void(TfrmGauge&)> look)
    {
        auto timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [look = std::move(look)] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* gauge = qobject_cast<TfrmGauge*>(w); gauge && gauge->isVisible()) look(*gauge);
        });
        timer->start(0);
        return timer;
    }

    // `count` cards of this year as the journal holds them, copies of the
    // last one, numbered from 80001 and headed "Prøvekort nummer n ...".
    void addCards(int count)
    {
        zv::db::TableDataSet cards;
        cards.setDatabaseName(demo->path());
        cards.setTableName(QStringLiteral("NMK01.DBF"));
        cards.open();
        ASSERT_GT(cards.recordCount(), 0);
        cards.last();
        std::vector<std::pair<QString, QVariant>> model;
        for (const char* f : {"INNUT", "REKV", "REGDATO", "SAKSBEH", "STATUS", "SAKAAR", "SAKNR", "DOK"})
            model.emplace_back(QString::fromLatin1(f), cards.field(QString::fromLatin1(f)).value());
        for (int n = 1; n <= count; ++n) {
            cards.append();
            for (const auto& [field, value] : model) cards.field(field).setValue(value);
            cards.field(QStringLiteral("AAR")).setValue(kYear);
            cards.field(QStringLiteral("JRNLNR")).setValue(QString::number(80000 + n));
            cards.field(QStringLiteral("OVERSKRIFT")).setValue(QStringLiteral("Prøvekort nummer %1 i en lang liste").arg(n));
            cards.post();
        }
    }

    // "Postliste" on the archive page; `choose` sets the dialog up as a user
    // would, then "&OK".
    TfrmBrwPostListe* openPostList(const std::function<void(QWidget*)>& choose)
    {
        WhenShown driver(QStringLiteral("frmPostDialog"), [&choose](QWidget* dialog) {
            choose(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        click("acPostliste");
        EXPECT_EQ(driver.shown(), 1);
        return qobject_cast<TfrmBrwPostListe*>(GridManager->ActiveForm());
    }

    // Every card of the journal, in the mode of the radio button `mode`.
    TfrmBrwPostListe* openEveryCard(const char* mode)
    {
        const QString y = QString::number(QDate::currentDate().year());
        return openPostList([&y, mode](QWidget* d) {
            numbers(d, QStringLiteral("000000000"), y + QStringLiteral("99999"));
            pick(d, mode);
        });
    }

    static void pick(QWidget* dialog, const char* radio)
    {
        auto* b = dialog->findChild<QRadioButton*>(QString::fromLatin1(radio));
        ASSERT_NE(b, nullptr) << radio;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }

    static void numbers(QWidget* dialog, const QString& from, const QString& to)
    {
        pick(dialog, "rgMain1");
        typeInto(dialog, "eFraJnr", from);
        typeInto(dialog, "eTilJnr", to);
    }

    // The journal numbers of this year the list shows.
    static QSet<int> listed(TfrmBrwPostListe* list)
    {
        QSet<int> out;
        zv::db::GridModel* model = list->Model();
        const int column = model->columns().indexOf(QStringLiteral("FullJrnlnr"));
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString jnr = model->data(model->index(row, column)).toString(); // "    3/26"
            if (jnr.section(QLatin1Char('/'), 1).trimmed() == kYear)
                out.insert(jnr.section(QLatin1Char('/'), 0, 0).trimmed().toInt());
        }
        return out;
    }

    // The journal numbers of this year's cards in the file that `keep` accepts.
    QSet<int> inFile(const std::function<bool(const StoredRecord&)>& keep) const
    {
        QSet<int> out;
        for (const StoredRecord& r : stored(QStringLiteral("NMK01"), [&](const StoredRecord& r) {
                 return r.value(QStringLiteral("AAR")) == kYear &&
                        !r.value(QStringLiteral("OVERSKRIFT")).startsWith(QStringLiteral("****** Makulert")) && keep(r);
             }))
            out.insert(r.value(QStringLiteral("JRNLNR")).toInt());
        return out;
    }

    static bool between(const StoredRecord& r, const char* field, const QDate& from, const QDate& to)
    {
        const QDate d = QDate::fromString(r.value(QString::fromLatin1(field)), QStringLiteral("yyyyMMdd"));
        return d.isValid() && d >= from && d <= to;
    }

    QString printed(QAction* action)
    {
        QString page;
        SetShowHTMLRunner([&page](TfrmHTML& frm) {
            QFile file(frm.FileName);
            if (file.open(QIODevice::ReadOnly)) page = QString::fromUtf8(file.readAll());
            return 0;
        });
        action->trigger();
        SetShowHTMLRunner({});
        return page;
    }

    // The panel text `column` of the card with journal number `jnr`.
    static QString shown(TfrmBrwPostListe* list, int jnr, const char* field)
    {
        zv::db::GridModel* model = list->Model();
        const int number = model->columns().indexOf(QStringLiteral("FullJrnlnr"));
        const int column = model->columns().indexOf(QString::fromLatin1(field));
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, number)).toString().section(QLatin1Char('/'), 0, 0).trimmed().toInt() == jnr)
                return model->data(model->index(row, column)).toString().trimmed();
        return QStringLiteral("(not listed)");
    }

    // The texts the panel of card `jnr` shows, joined by "|".
    static QString panel(TfrmBrwPostListe* list, int jnr)
    {
        zv::db::GridModel* model = list->Model();
        const int number = model->columns().indexOf(QStringLiteral("FullJrnlnr"));
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, number)).toString().section(QLatin1Char('/'), 0, 0).trimmed().toInt() == jnr)
                return list->PanelTexts(row).join(QLatin1Char('|'));
        return QStringLiteral("(not listed)");
    }
};

TEST_F(PostListInMainWindow, TheSettingsChooseTheCardsListed)
{
    logIn();
    const QDate today = QDate::currentDate();
    // The demo journal holds a cancelled card of this week; no list shows it.
    ASSERT_EQ(stored(QStringLiteral("NMK01"), [](const StoredRecord& r) {
                  return r.value(QStringLiteral("OVERSKRIFT")).startsWith(QStringLiteral("****** Makulert"));
              }).size(), 1);
    const QString y = QString::number(today.year());
    struct Case {
        const char* what;
        std::function<void(QWidget*)> choose;
        std::function<bool(const StoredRecord&)> expected;
        const char* caption;
    };
    const QDate fourWeeks = PostList::PeriodStart(today, 2);
    const Case cases[] = {
        {"the last four weeks by registration date",
         [](QWidget* d) { pick(d, "rgMain0"); pick(d, "rgTid2"); },
         [&](const StoredRecord& r) { return between(r, "REGDATO", fourWeeks, today); }, "Offentlig postliste"},
        {"journal numbers 3 to 10 of this year, the office's journal",
         [&y](QWidget* d) { numbers(d, y + QStringLiteral("00003"), y + QStringLiteral("00010")); pick(d, "rgOffentlig1"); },
         [](const StoredRecord& r) { const int n = r.value(QStringLiteral("JRNLNR")).toInt(); return n >= 3 && n <= 10; },
         "Dagens journal"},
        {"the public page's incoming post of the last four weeks",
         [](QWidget* d) {
             d->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
             pick(d, "rgVisWhat1");
             pick(d, "rgTid22");
         },
         [&](const StoredRecord& r) {
             return between(r, "REGDATO", fourWeeks, today) &&
                    QStringLiteral("GIPRTX").contains(r.value(QStringLiteral("INNUT")).left(1));
         },
         "Offentlig postliste"},
    };
    for (const Case& c : cases) {
        TfrmBrwPostListe* list = openPostList(c.choose);
        ASSERT_NE(list, nullptr) << c.what << ": " << shownTexts().toStdString();
        const QSet<int> expected = inFile(c.expected);
        EXPECT_FALSE(expected.isEmpty()) << c.what;
        EXPECT_EQ(listed(list), expected) << c.what << ": " << list->Title().toStdString();
        EXPECT_EQ(list->windowTitle(), QString::fromLatin1(c.caption)) << c.what;
    }
}

// Incoming e-mail (X) is incoming post and outgoing e-mail (Y) outgoing
// post: in the lists of both pages and on the public page's rows.
TEST_F(PostListInMainWindow, EMailCountsAsIncomingOrOutgoingPostInEveryList)
{
    logIn();
    const QDate today = QDate::currentDate();
    const QString y = QString::number(today.year());
    const QDate yearAgo = today.addYears(-1);
    const QString yearStart = yearAgo.toString(QStringLiteral("dd.MM.yyyy"));
    const QString incoming = QStringLiteral("GIPRTX"), outgoing = QStringLiteral("UKLMSBY");
    auto kind = [](const StoredRecord& r) { return r.value(QStringLiteral("INNUT")).left(1); };
    auto publicPage = [&](const char* what) {
        return [&, what](QWidget* d) {
            d->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            pick(d, what);
            typeInto(d, "mkDate3", yearStart);
        };
    };
    struct Case {
        const char* what;
        std::function<void(QWidget*)> choose;
        std::function<bool(const StoredRecord&)> expected;
        const char* email; // the e-mail kind the list must hold
    };
    const Case cases[] = {
        {"Standard, Kun Innkommende",
         [&](QWidget* d) { numbers(d, QStringLiteral("000000000"), y + QStringLiteral("99999")); pick(d, "rgInnUt2"); },
         [&](const StoredRecord& r) { return incoming.contains(kind(r)); }, "X"},
        {"Standard, Kun Utgående",
         [&](QWidget* d) { numbers(d, QStringLiteral("000000000"), y + QStringLiteral("99999")); pick(d, "rgInnUt1"); },
         [&](const StoredRecord& r) { return outgoing.contains(kind(r)); }, "Y"},
        {"Offentlig postliste, Innkommende post", publicPage("rgVisWhat1"),
         [&](const StoredRecord& r) {
             return between(r, "REGDATO", yearAgo, today) && incoming.contains(kind(r));
         },
         "X"},
        {"Offentlig postliste, Utgående post som er behandlet", publicPage("rgVisWhat0"),
         [&](const StoredRecord& r) {
             return between(r, "FRIST", yearAgo, today) && outgoing.contains(kind(r)) &&
                    r.value(QStringLiteral("STATUS")) == QLatin1String("B");
         },
         "Y"},
    };
    for (const Case& c : cases) {
        TfrmBrwPostListe* list = openPostList(c.choose);
        ASSERT_NE(list, nullptr) << c.what;
        const QSet<int> expected = inFile(c.expected);
        EXPECT_FALSE(inFile([&](const StoredRecord& r) { return c.expected(r) && kind(r) == QLatin1String(c.email); })
                         .isEmpty())
            << c.what << ": the demo journal has no e-mail of kind " << c.email;
        EXPECT_EQ(listed(list), expected) << c.what << ": " << list->Title().toStdString();
    }

    // The public page of every card: an incoming e-mail is "I" from its
    // sender, an outgoing one "U" to its addressee.
    TfrmBrwPostListe* list = openEveryCard("rgOffentlig0");
    ASSERT_NE(list, nullptr);
    const QString page = printed(list->findChild<QAction*>(QStringLiteral("acOffentlig")));
    const QList<StoredRecord> mails = stored(QStringLiteral("NMK01"), [&](const StoredRecord& r) {
        return r.value(QStringLiteral("AAR")) == kYear && QStringLiteral("XY").contains(kind(r));
    });
    ASSERT_GE(mails.size(), 4);
    for (const StoredRecord& r : mails) {
        const bool in = kind(r) == QLatin1String("X");
        const int at = page.indexOf(QStringLiteral("%1/%2 - ").arg(r.value(QStringLiteral("JRNLNR")), kYear));
        ASSERT_GT(at, 0) << r.value(QStringLiteral("JRNLNR")).toStdString();
        const QString row = page.mid(at, page.indexOf(QStringLiteral("Dok:"), at) - at);
        EXPECT_TRUE(row.contains(in ? QStringLiteral(" - I&nbsp;") : QStringLiteral(" - U<"))) << row.toStdString();
        EXPECT_TRUE(row.contains(in ? QStringLiteral(">Fra: <") : QStringLiteral(">Til:<"))) << row.toStdString();
    }
}

TEST_F(PostListInMainWindow, AnExemptCardShowsItsAddresseeOnlyInTheOfficesJournal)
{
    logIn();
    {
        // The exempt card filed in a company folder, with a copy recipient.
        zv::db::TableDataSet cards;
        cards.setDatabaseName(demo->path());
        cards.setTableName(QStringLiteral("NMK01.DBF"));
        cards.open();
        ASSERT_TRUE(cards.locate({QStringLiteral("UNNTATT")}, {QStringLiteral("O13")}));
        cards.edit();
        cards.field(QStringLiteral("ARKSTED")).setValue(QStringLiteral("100106"));
        cards.field(QStringLiteral("KOPIADR1")).setValue(QStringLiteral("100107"));
        cards.post();
    }
    const StoredRecord exempt = storedWhere(QStringLiteral("NMK01"), QStringLiteral("UNNTATT"), QStringLiteral("O13"));
    const int jnr = exempt.value(QStringLiteral("JRNLNR")).toInt();
    const QString name = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), exempt.value(QStringLiteral("REKV")))
                             .value(QStringLiteral("NAVN"))
                             .trimmed();
    ASSERT_FALSE(name.isEmpty());
    const QString y = QString::number(QDate::currentDate().year());
    auto everything = [&y](const char* mode) {
        return [&y, mode](QWidget* d) {
            numbers(d, QStringLiteral("000000000"), y + QStringLiteral("99999"));
            pick(d, mode);
        };
    };

    TfrmBrwPostListe* list = openPostList(everything("rgOffentlig1"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shown(list, jnr, "ADRESSAT"), name);
    EXPECT_TRUE(shown(list, jnr, "OFFENTLIG").startsWith(QStringLiteral("*** Unntatt offentlighet.Ref. §13")));
    // The staff's journal shows the card's title on screen.
    const QString title = exempt.value(QStringLiteral("OVERSKRIFT")).trimmed();
    ASSERT_FALSE(title.isEmpty());
    EXPECT_TRUE(panel(list, jnr).contains(title)) << panel(list, jnr).toStdString();
    const QString journal = printed(list->findChild<QAction*>(QStringLiteral("acPrint")));
    EXPECT_TRUE(journal.contains(QStringLiteral("Antall:&nbsp;%1").arg(list->Model()->rowCount())));
    EXPECT_TRUE(journal.contains(name.toHtmlEscaped()));
    EXPECT_FALSE(journal.contains(QStringLiteral("Makulert")));

    list = openPostList(everything("rgOffentlig0"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(shown(list, jnr, "ADRESSAT").startsWith(QStringLiteral("*** Unntatt offentlighet.Ref. §13")));
    // The public list on screen hides what its printout hides: the title,
    // the company archive and the copy recipient.
    const QStringList shownPanel = panel(list, jnr).split(QLatin1Char('|'));
    EXPECT_FALSE(shownPanel.join(QLatin1Char('|')).contains(title)) << shownPanel.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shownPanel.join(QLatin1Char('|')).contains(name));
    for (const char* field : {"ARKSTED", "KOPIADR1", "REKV"}) {
        const QString stored = exempt.value(QString::fromLatin1(field)).trimmed();
        ASSERT_FALSE(stored.isEmpty()) << field;
        EXPECT_FALSE(shownPanel.contains(stored)) << field;
    }
    const QString publicPage = printed(list->findChild<QAction*>(QStringLiteral("acOffentlig")));
    EXPECT_TRUE(publicPage.contains(QStringLiteral("#FFFFCC")));
    EXPECT_TRUE(publicPage.contains(QStringLiteral("%1/%2 - ").arg(exempt.value(QStringLiteral("JRNLNR")), kYear)));
    EXPECT_TRUE(publicPage.contains(QStringLiteral("Unntatt offentlighet")));
}

// The public list is what the office publishes: an exempted card's party
// and title never reach its PDF, whichever mode the list was made in and
// whatever the dialog's boxes say; the staff's journal still shows both.
TEST_F(PostListInMainWindow, ThePublicListsPdfHoldsNeitherPartyNorTitleOfAnExemptCard)
{
    logIn();
    const StoredRecord exempt = storedWhere(QStringLiteral("NMK01"), QStringLiteral("UNNTATT"), QStringLiteral("O13"));
    const QString jnr = exempt.value(QStringLiteral("JRNLNR"));
    const QString name = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), exempt.value(QStringLiteral("REKV")))
                             .value(QStringLiteral("NAVN"))
                             .trimmed();
    const QString title = exempt.value(QStringLiteral("OVERSKRIFT")).trimmed();
    ASSERT_FALSE(name.isEmpty());
    ASSERT_GT(title.size(), 10);
    const QString y = QString::number(QDate::currentDate().year());
    const QString pdf = path(QStringLiteral("offentlig.pdf"));
    zv::report::SetPdfFileChooser([&pdf](const QString&) { return pdf; });
    // "Offentlig postliste", then "Skriv ut til fil (PDF)" in its preview.
    auto publicPdf = [&](TfrmBrwPostListe* list) {
        QFile::remove(pdf);
        SetShowHTMLRunner([](TfrmHTML& frm) {
            frm.btnPdf->trigger();
            return 0;
        });
        list->findChild<QAction*>(QStringLiteral("acOffentlig"))->trigger();
        SetShowHTMLRunner({});
        // Lines joined: a long text may wrap in the PDF.
        return zv::test::pdfText(pdf).simplified();
    };
    auto box = [](QWidget* d, const char* name, bool on) {
        auto* b = d->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        if (b->isChecked() != on)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    };
    struct Case {
        const char* what;
        const char* mode;
        bool adressat, dok, saksbeh;
    };
    const Case cases[] = {
        {"the office's journal, boxes as they come", "rgOffentlig1", false, false, true},
        {"the public mode, boxes as they come", "rgOffentlig0", false, false, true},
        {"the office's journal, Adressat and Dok ticked, Saksbeh not", "rgOffentlig1", true, true, false},
    };
    for (const Case& c : cases) {
        // The card alone: its party is the party of other cards too.
        TfrmBrwPostListe* list = openPostList([&](QWidget* d) {
            // The boxes on the page "Offentlig postliste", the cards chosen
            // on the page "Standard".
            auto* pages = d->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            pages->setCurrentIndex(1);
            box(d, "cbAdressat", c.adressat);
            box(d, "cbDok", c.dok);
            box(d, "cbSaksbeh", c.saksbeh);
            pages->setCurrentIndex(0);
            numbers(d, y + jnr, y + jnr);
            pick(d, c.mode);
        });
        ASSERT_NE(list, nullptr) << c.what;
        const QString text = publicPdf(list);
        ASSERT_FALSE(text.isEmpty()) << c.what << ": no PDF made";
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2").arg(jnr, kYear))) << c.what;
        EXPECT_FALSE(text.contains(name)) << c.what;
        EXPECT_FALSE(text.contains(title.left(20))) << c.what;
        EXPECT_TRUE(text.contains(QStringLiteral("Unntatt offentlighet.Ref. §13"))) << c.what;
        EXPECT_EQ(text.contains(QStringLiteral("Dok:")), c.dok) << c.what;
        EXPECT_EQ(text.contains(exempt.value(QStringLiteral("SAKSBEH")).trimmed()), c.saksbeh) << c.what;
    }
    zv::report::SetPdfFileChooser({});

    // The staff's journal of the same cards shows the party and the title.
    TfrmBrwPostListe* list = openEveryCard("rgOffentlig1");
    ASSERT_NE(list, nullptr);
    const QString journal = printed(list->findChild<QAction*>(QStringLiteral("acPrint")));
    EXPECT_TRUE(journal.contains(name.toHtmlEscaped()));
    EXPECT_TRUE(journal.contains(title.toHtmlEscaped()));
}

TEST_F(PostListInMainWindow, TheJournalPrintsEveryCardToAPdfEachInTheSameLook)
{
    logIn();
    TfrmBrwPostListe* list = openEveryCard("rgOffentlig1");
    ASSERT_NE(list, nullptr);
    const int cards = list->Model()->rowCount();
    ASSERT_GT(cards, 20);
    const QString pdf = path(QStringLiteral("postliste.pdf"));
    zv::report::SetPdfFileChooser([&pdf](const QString&) { return pdf; });
    QStringList dates;
    QList<bool> bold;
    // "Skriv ut" opens the preview; its "Skriv ut til fil (PDF)" makes the file.
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        // Each card's registration date is in plain weight, the last card's
        // as the first's: no card leaves bold type to those after it.
        QTextDocument* page = frm.WebBrowser->document();
        for (QTextCursor at = page->find(QStringLiteral("Jnr: ")); !at.isNull(); at = page->find(QStringLiteral("Jnr: "), at)) {
            const QTextCursor date = page->find(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}")), at);
            if (date.isNull())
                break;
            dates << date.selectedText();
            QTextCursor inside(page);
            inside.setPosition(date.selectionEnd());
            bold << (inside.charFormat().fontWeight() >= QFont::Bold);
        }
        frm.btnPdf->trigger();
        return 0;
    });
    list->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
    SetShowHTMLRunner({});
    zv::report::SetPdfFileChooser({});
    EXPECT_EQ(dates.size(), cards);
    EXPECT_EQ(bold.count(true), 0) << "bold dates: " << bold.count(true) << " of " << bold.size();

    // The PDF holds every card listed, each with its journal number.
    const QString text = zv::test::pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "no PDF made";
    zv::db::GridModel* model = list->Model();
    const int number = model->columns().indexOf(QStringLiteral("FullJrnlnr"));
    for (int row = 0; row < cards; ++row) {
        const QString jnr = model->data(model->index(row, number)).toString(); // "    3/26"
        const QString printedJnr = QStringLiteral("Jnr: %1/%2")
                                       .arg(jnr.section(QLatin1Char('/'), 0, 0).trimmed().rightJustified(5, QLatin1Char('0')),
                                            jnr.section(QLatin1Char('/'), 1).trimmed());
        EXPECT_TRUE(text.contains(printedJnr)) << printedJnr.toStdString();
    }
    EXPECT_EQ(text.count(QStringLiteral("Jnr: ")), cards);
}

// The journal's print to a PDF shows the progress window of every long print,
// and its "Avbryt" stops it: no file is left, and nothing more is said.
TEST_F(PostListInMainWindow, TheJournalsPdfShowsItsProgressAndStopsAtAvbryt)
{
    logIn();
    TfrmBrwPostListe* list = openEveryCard("rgOffentlig1");
    ASSERT_NE(list, nullptr);
    const QString pdf = path(QStringLiteral("postliste.pdf"));
    zv::report::SetPdfFileChooser([&pdf](const QString&) { return pdf; });
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(0));
    QString title;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&title] {
        for (QWidget* w : QApplication::topLevelWidgets())
            // The print's window, not the one of the page being made.
            if (auto* gauge = qobject_cast<TfrmGauge*>(w); gauge && gauge->isVisible() && title.isEmpty() &&
                                                           gauge->windowTitle() != QLatin1String("Lager HTML...")) {
                title = gauge->windowTitle();
                QTest::mouseClick(gauge->bCancel, Qt::LeftButton);
            }
    });
    watch.start(1);
    SetShowHTMLRunner([](TfrmHTML& frm) {
        frm.btnPdf->trigger();
        return 0;
    });
    dialogs->clear();
    list->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
    watch.stop();
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(500));
    zv::report::SetPdfFileChooser({});
    EXPECT_EQ(title, QStringLiteral("Utskrift"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// "Skriv ut" makes the journal's page with a progress window that tells how
// much is done and stops at "Avbryt": no preview, nothing said.
TEST_F(PostListInMainWindow, MakingTheJournalsPageShowsItsPercentageAndStopsAtAvbryt)
{
    logIn();
    TfrmBrwPostListe* list = openEveryCard("rgOffentlig1");
    ASSERT_NE(list, nullptr);
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(0));
    struct Seen {
        QString title, status;
    };
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Avbryt" : "to the end");
        QList<Seen> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* gauge = qobject_cast<TfrmGauge*>(w); gauge && gauge->isVisible()) {
                    seen << Seen{gauge->windowTitle(), gauge->Label1->text() + QLatin1Char(' ') + gauge->Label2->text()};
                    if (stop) QTest::mouseClick(gauge->bCancel, Qt::LeftButton);
                }
        });
        watch.start(1);
        int previews = 0;
        SetShowHTMLRunner([&previews](TfrmHTML&) {
            ++previews;
            return 0;
        });
        dialogs->clear();
        list->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
        watch.stop();
        SetShowHTMLRunner({});
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.first().title, QStringLiteral("Lager HTML..."));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lager HTML\\.\\.\\. \\d+% utført\\.\\.\\.$")).match(seen.first().status).hasMatch())
            << seen.first().status.toStdString();
        EXPECT_EQ(previews, stop ? 0 : 1);
        EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    }
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(500));
}

// The journal list's "Skriv ut" (any list's) makes its page with the same
// window: its percentage, and "Avbryt" stops it before the preview; let run,
// the preview's PDF holds every card with its dates whole.
TEST_F(PostListInMainWindow, AListsPageShowsItsPercentageAndItsPdfEveryRow)
{
    logIn();
    click("acArkiv");
    auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    const int rows = list->Model()->rowCount();
    ASSERT_GT(rows, 20);
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(0));
    const QString pdf = path(QStringLiteral("arkiv.pdf"));
    zv::report::SetPdfFileChooser([&pdf](const QString&) { return pdf; });
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Avbryt" : "to the end");
        QStringList seen;
        std::unique_ptr<QTimer> watch = watchGauges([&](TfrmGauge& gauge) {
            seen << gauge.windowTitle() + QLatin1Char('|') + gauge.Label2->text();
            if (stop) QTest::mouseClick(gauge.bCancel, Qt::LeftButton);
        });
        int previews = 0;
        SetShowHTMLRunner([&previews](TfrmHTML& frm) {
            ++previews;
            frm.btnPdf->trigger();
            return 0;
        });
        list->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
        watch->stop();
        SetShowHTMLRunner({});
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.first(), QStringLiteral("Lager HTML...|0% utført...")) << seen.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(previews, stop ? 0 : 1);
    }
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(500));
    zv::report::SetPdfFileChooser({});
    const QString text = zv::test::pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "no PDF made";
    // Every card's registration date stands whole.
    for (const StoredRecord& r : stored(QStringLiteral("NMK01"))) {
        const QString date = QDate::fromString(r.value(QStringLiteral("REGDATO")), QStringLiteral("yyyyMMdd"))
                                 .toString(QStringLiteral("dd.MM.yyyy"));
        if (!date.isEmpty()) {
            EXPECT_TRUE(text.contains(date)) << date.toStdString();
        }
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// A list of thousands of cards: "Skriv ut" shows the preview's own progress
// window while the page is read, and its "Avbryt" closes it with no preview
// and nothing said; let run, the preview shows the list a part at a time, the
// last part ending with the list's last row.
TEST_F(PostListInMainWindow, ALongListsPreviewShowsItsProgressStopsAtAvbrytAndEndsWithTheLastRow)
{
    addCards(1500);
    logIn();
    click("acArkiv");
    auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* rows = list->Model();
    ASSERT_GT(rows->rowCount(), 1500);
    int heading = -1;
    for (int c = 0; c < rows->columnCount(); ++c)
        if (rows->headerData(c, Qt::Horizontal).toString() == QLatin1String("Overskrift")) heading = c;
    ASSERT_GE(heading, 0);
    const QString lastRow = rows->index(rows->rowCount() - 1, heading).data().toString().trimmed();
    ASSERT_FALSE(lastRow.isEmpty());
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(0));
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Avbryt" : "to the end");
        QStringList seen;
        std::unique_ptr<QTimer> watch = watchGauges([&](TfrmGauge& gauge) {
            if (seen.isEmpty() || seen.last() != gauge.windowTitle()) seen << gauge.windowTitle();
            if (stop && gauge.windowTitle() == QStringLiteral("Forhåndsvisning"))
                QTest::mouseClick(gauge.bCancel, Qt::LeftButton);
        });
        int previews = 0;
        QString first, last;
        SetShowHTMLRunner([&](TfrmHTML& frm) {
            ++previews;
            first = frm.WebBrowser->toPlainText();
            frm.PartBox->setFocus();
            frm.PartBox->selectAll();
            QTest::keyClicks(frm.PartBox, QString::number(frm.Parts()));
            QTest::keyClick(frm.PartBox, Qt::Key_Return);
            last = frm.WebBrowser->toPlainText();
            return 0;
        });
        dialogs->clear();
        // More than 500 rows: "Ja" to the copy's question.
        dialogs->answer(zv::sys::DialogButton::Yes);
        list->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
        watch->stop();
        SetShowHTMLRunner({});
        EXPECT_TRUE(seen.contains(QStringLiteral("Forhåndsvisning"))) << seen.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(previews, stop ? 0 : 1);
        EXPECT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
        if (stop) continue;
        EXPECT_FALSE(first.contains(lastRow));
        EXPECT_TRUE(last.contains(lastRow)) << lastRow.toStdString();
    }
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(500));
}

// A year's journal of thousands of cards stands in the preview in parts of
// whole cards, the last part ending with the last card; its PDF holds them all.
TEST_F(PostListInMainWindow, ALongJournalStandsInThePreviewInPartsOfWholeCards)
{
    addCards(1500);
    logIn();
    TfrmBrwPostListe* list = openEveryCard("rgOffentlig1");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->Model()->rowCount(), 1500);
    const QString pdf = path(QStringLiteral("postliste.pdf"));
    zv::report::SetPdfFileChooser([&pdf](const QString&) { return pdf; });
    int parts = 0;
    QString first, last, rows;
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        parts = frm.Parts();
        first = frm.WebBrowser->toPlainText();
        frm.PartBox->setFocus();
        frm.PartBox->selectAll();
        QTest::keyClicks(frm.PartBox, QString::number(parts));
        QTest::keyClick(frm.PartBox, Qt::Key_Return);
        last = frm.WebBrowser->toPlainText();
        rows = frm.PartRows->text();
        frm.btnPdf->trigger();
        return 0;
    });
    dialogs->clear();
    // More than 500 cards: "Ja" to the copy's question.
    dialogs->answer(zv::sys::DialogButton::Yes);
    list->findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
    SetShowHTMLRunner({});
    zv::report::SetPdfFileChooser({});
    EXPECT_GT(parts, 1);
    const QString lastCard = QStringLiteral("Jnr: 81500/") + kYear;
    EXPECT_TRUE(first.contains(QStringLiteral("Postliste, Utlistdato: ")));
    EXPECT_FALSE(first.contains(lastCard));
    EXPECT_TRUE(last.contains(QStringLiteral("Postliste, Utlistdato: ")));
    EXPECT_TRUE(last.contains(lastCard)) << last.right(300).toStdString();
    // Whole cards only: each card of a part has its heading there.
    for (const QString& part : {first, last})
        EXPECT_EQ(part.count(QStringLiteral("Jnr: 8")), part.count(QStringLiteral("Prøvekort nummer ")));
    EXPECT_TRUE(rows.startsWith(QStringLiteral("  post "))) << rows.toStdString();
    const QString text = zv::test::pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("Prøvekort nummer ")), 1500);
    EXPECT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
}

// The cards of the public list's table as `doc` lays them out: each card its
// rows from its "JRN:" row on, each row its cells' texts; `whole` tells
// whether the table begins with a card's first row.
QStringList PublicCards(const QTextDocument& doc, bool* whole = nullptr)
{
    QTextTable* table = nullptr;
    std::function<void(QTextFrame*)> look = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* t = qobject_cast<QTextTable*>(child); t && (!table || t->rows() > table->rows())) table = t;
            look(child);
        }
    };
    look(doc.rootFrame());
    QStringList cards;
    if (whole) *whole = false;
    if (!table) return cards;
    const auto text = [table](int row, int column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (!cell.isValid() || cell.row() != row || cell.column() != column) return QString();
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText();
    };
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) cells << text(r, c);
        const QString row = cells.join(QLatin1Char('|'));
        if (cells.first() == QLatin1String("JRN:")) cards << row;
        else if (!cards.isEmpty()) cards.last() += QLatin1Char('\n') + row;
        if (r == 0 && whole) *whole = cells.first() == QLatin1String("JRN:");
    }
    return cards;
}

// The public list of hundreds of cards, three rows each, stands in the
// preview in parts of whole cards: each part begins with a card's first row,
// and the parts together hold the page's cards, each once, whole and in order.
TEST_F(PostListInMainWindow, ThePublicListStandsInThePreviewInPartsOfWholeCards)
{
    addCards(600);
    logIn();
    TfrmBrwPostListe* list = openEveryCard("rgOffentlig0");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->Model()->rowCount(), 600);
    int parts = 0;
    QStringList wholeCards, partCards, labels;
    QList<bool> beginsWithACard;
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        parts = frm.Parts();
        QFile file(frm.FileName);
        if (file.open(QIODevice::ReadOnly)) {
            QTextDocument page;
            page.setHtml(QString::fromUtf8(file.readAll()));
            wholeCards = PublicCards(page);
        }
        for (int p = 1; p <= parts; ++p) {
            frm.PartBox->setFocus();
            frm.PartBox->selectAll();
            QTest::keyClicks(frm.PartBox, QString::number(p));
            QTest::keyClick(frm.PartBox, Qt::Key_Return);
            bool begins = false;
            partCards += PublicCards(*frm.WebBrowser->document(), &begins);
            beginsWithACard << begins;
            labels << frm.PartRows->text();
        }
        return 0;
    });
    dialogs->clear();
    // More than 500 cards: "Ja" to the copy's question.
    dialogs->answer(zv::sys::DialogButton::Yes);
    list->findChild<QAction*>(QStringLiteral("acOffentlig"))->trigger();
    SetShowHTMLRunner({});
    EXPECT_GT(parts, 2);
    ASSERT_EQ(beginsWithACard.size(), parts);
    for (int p = 0; p < parts; ++p) {
        EXPECT_TRUE(beginsWithACard.at(p)) << "part " << p + 1;
        EXPECT_TRUE(labels.at(p).startsWith(QStringLiteral("  post "))) << labels.at(p).toStdString();
    }
    EXPECT_EQ(wholeCards.size(), list->Model()->rowCount());
    EXPECT_EQ(partCards, wholeCards);
    // The cards added stand whole: number, party and title.
    int added = 0;
    for (const QString& card : partCards) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^JRN:\\|8(\\d{4})/")).match(card);
        if (!m.hasMatch()) continue;
        ++added;
        const QStringList rows = card.split(QLatin1Char('\n'));
        ASSERT_EQ(rows.size(), 3) << card.toStdString();
        EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("Fra: |")) || rows.at(1).startsWith(QStringLiteral("Til:|")))
            << card.toStdString();
        EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("Dok:|Prøvekort nummer %1 ").arg(m.captured(1).toInt())))
            << card.toStdString();
    }
    EXPECT_EQ(added, 600);
    EXPECT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
}

TEST_F(PostListInMainWindow, NumbersAreComparedApartFromTheYearsSoAnEmptyListPrintsNothing)
{
    logIn();
    TfrmBrwPostListe* list = openPostList([](QWidget* d) { numbers(d, QStringLiteral("200400500"), QStringLiteral("200500100")); });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Model()->rowCount(), 0);
    EXPECT_TRUE(printed(list->findChild<QAction*>(QStringLiteral("acPrint"))).isEmpty());
    EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Det finnes ikke noe data som kan skrives ut!"))) << shownTexts().toStdString();
}

TEST_F(PostListInMainWindow, EnterOpensTheCardAndSavedSettingsComeBack)
{
    logIn();
    const QString y = QString::number(QDate::currentDate().year());
    TfrmBrwPostListe* list = openPostList([&y](QWidget* d) {
        numbers(d, y + QStringLiteral("00005"), y + QStringLiteral("00005"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    });
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Model()->rowCount(), 1);
    auto* grid = list->findChild<QTableView*>(QStringLiteral("dbgCBrowse"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    auto* card = qobject_cast<TfrmEdtArkiv*>(list->EditForm.data());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->EditTable()->field(QStringLiteral("JRNLNR")).asString().toInt(), 5);
    card->close();

    // The saved choices are the dialog's next time.
    QString from;
    bool byNumber = false;
    openPostList([&](QWidget* d) {
        byNumber = d->findChild<QRadioButton*>(QStringLiteral("rgMain1"))->isChecked();
        from = d->findChild<QLineEdit*>(QStringLiteral("eFraJnr"))->text();
    });
    EXPECT_TRUE(byNumber);
    EXPECT_EQ(from, y + QStringLiteral("-00005"));
}

} // namespace
