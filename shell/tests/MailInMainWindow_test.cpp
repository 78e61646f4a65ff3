// Mail as a user of the office meets it, on a copy of the demo folder:
// mails dragged onto an archive card's attachment page (a quoted-printable
// ISO-8859-1 message, mail data from a mail program, an Outlook message, a
// damaged message and a plain file in one drop) stored each under its own
// name; and the mail-folder dialog from the main window's "Epost": the
// folders listed (a damaged message marked), sorted, an attachment with a
// hostile name opened from the private folder (a launcher never opened), a
// message removed, and received and sent messages filed as new cards whose
// mail opens from the card.
#include "AttachmentSweep.h"
#include "JournalCards.h"
#include "WhenShown.h"

#include "archive/ArchiveDocuments.h"
#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"
#include "archive/zvFrmDlgEpost.h"
#include "core/ArchiveDocumentPath.h"
#include "core/zvDmLookup.h"

#include "db/GridModel.h"
#include "framework/VxLookDlg.h"
#include "mail/testing/MailFixtures.h"
#include "mail/testing/OutlookMessageWriter.h"
#include "office/ZipArchive.h"
#include "sys/Clock.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

using zv::sys::DialogButton;

using zv::mail::testing::MailFixture;
using zv::mail::testing::ReadFile;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The desktop's "open" of the test: opened files are recorded.
class TestDocuments : public TArchiveDocuments {
public:
    QStringList opened;
    bool Open(const QString& path) override
    {
        opened << path;
        return true;
    }

private:
    TScopedArchiveDocuments scope_{*this};
};

class MailInMainWindow : public zv::test::JournalCards {
protected:
    TfrmMain1& start()
    {
        TfrmMain1& m = logIn();
        DocPath = demo->filePath(QStringLiteral("Dokumenter"));
        LocalPath = path(QStringLiteral("local"));
        return m;
    }

    // The mime data dragged onto a widget and dropped there.
    static void dragAndDrop(QWidget* target, QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // The card's attachment rows as the table file holds them now, with
    // their titles (a memo).
    QList<zv::test::StoredRecord> attachmentRows(const QString& jrnlnr) const
    {
        zv::db::TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(QStringLiteral("NMKVEDL.DBF"));
        t.open();
        QList<zv::test::StoredRecord> rows;
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(q("JRNLNR")).asString() != jrnlnr) continue;
            zv::test::StoredRecord r;
            r[q("FILNAVN")] = t.field(q("FILNAVN")).asString().trimmed();
            r[q("MERKNAD")] = t.field(q("MERKNAD")).asString();
            r[q("DATO")] = t.field(q("DATO")).asDate().toString(QStringLiteral("yyyyMMdd"));
            rows << r;
        }
        return rows;
    }

    QString copyTo(const QString& relative, const QString& from) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(from, file)) << from.toStdString();
        return file;
    }

    // The text an entry of a card's archive holds.
    QByteArray entryText(const QString& zip, const QString& entry) const
    {
        const QString folder = path(QStringLiteral("utpakket"));
        QDir().mkpath(folder);
        return ReadFile(zv::office::ZipArchive::open(zip).extract(entry, folder));
    }

    // The mail-server program beside ours, so "Epost" is offered.
    void installMailServer() const
    {
        QFile server(path(QStringLiteral("program/ZorvMailServer")));
        ASSERT_TRUE(server.open(QIODevice::WriteOnly));
    }

    static QStringList column(QTreeWidget* lv, int c)
    {
        QStringList texts;
        for (int i = 0; i < lv->topLevelItemCount(); ++i) texts << lv->topLevelItem(i)->text(c);
        return texts;
    }

    static void select(QTreeWidget* lv, int row)
    {
        QTreeWidgetItem* item = lv->topLevelItem(row);
        ASSERT_NE(item, nullptr) << row;
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(item).center());
        ASSERT_EQ(lv->currentItem(), item);
    }

    static int rowOf(QTreeWidget* lv, int c, const QString& text)
    {
        for (int i = 0; i < lv->topLevelItemCount(); ++i)
            if (lv->topLevelItem(i)->text(c) == text) return i;
        ADD_FAILURE() << "no row with " << text.toStdString();
        return -1;
    }

    static void trigger(QWidget* window, const char* action)
    {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    // The attachment items of the list's pop-up menu for the selected row.
    static QList<QAction*> popupItems(QWidget* dialog)
    {
        auto* popup = dialog->findChild<QMenu*>(QStringLiteral("popup"));
        EXPECT_NE(popup, nullptr);
        if (!popup) return {};
        popup->popup(QPoint(100, 100));
        QList<QAction*> items = popup->actions();
        popup->hide();
        return items;
    }

    static QString shown(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("dd.MM.yy hh:mm")); }
};

// ---------------------------------------------------------------- the drop

TEST_F(MailInMainWindow, DroppedMailsAreStoredInTheCardsArchiveEachUnderItsOwnName)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString jrnlnr = card->EditTable()->field(QStringLiteral("JRNLNR")).asString();
    const QString document = ArchiveDocumentPath(DocPath, *card->EditTable());
    const QString zip = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    const QString rest = QFileInfo(document).completeBaseName().mid(1);
    zv::test::ClickTab(card->Pages(), QStringLiteral("Vedlegg"));
    QWidget* page = card->Pages()->currentWidget();
    ASSERT_EQ(attachmentRows(jrnlnr).size(), 2);

    const QString klage = copyTo(QStringLiteral("innboks/Klage på lukt.eml"), MailFixture("klage-qp-latin1.eml"));
    const QString skadet = copyTo(QStringLiteral("innboks/skadet.eml"), MailFixture("skadet.eml"));
    const QString kart = copyTo(QStringLiteral("innboks/Kart.pdf"), MailFixture("skadet.eml"));
    const QString msg = path(QStringLiteral("innboks/Plantegning.msg"));
    zv::mail::testing::OutlookMessageFixture outlook;
    outlook.subject = q("Plantegning");
    outlook.senderName = q("Pizzeria Roma Hønefoss");
    outlook.senderAddress = q("post@pizzeriaroma.example.no");
    outlook.body = q("Tegningen ligger ved.");
    outlook.attachments = {{q("Plantegning.pdf"), QByteArray("%PDF-1.4")}};
    ASSERT_TRUE(zv::mail::testing::WriteOutlookMessage(msg, outlook));

    // One drop: mail data from a mail program, two message files (one
    // damaged), an Outlook message and a plain file.
    QMimeData data;
    data.setData(QStringLiteral("message/rfc822"), ReadFile(MailFixture("svar-alternativ.eml")));
    data.setUrls({QUrl::fromLocalFile(klage), QUrl::fromLocalFile(skadet), QUrl::fromLocalFile(msg),
                  QUrl::fromLocalFile(kart)});
    dialogs->cancelInput();                          // the mail data: no title typed
    dialogs->answerInput(q("Klage på lukt"));        // the complaint
    dialogs->answerInput(q("Plantegning fra søker")); // the Outlook message
    dialogs->answerInput(q("Kart over uteserveringen"));
    dragAndDrop(page, data);
    EXPECT_EQ(dialogs->texts().last(),
              q("Disse meldingene kunne ikke leses og er ikke lagt til:\rskadet.eml: Filen er ikke en e-postmelding."));

    const QList<zv::test::StoredRecord> rows = attachmentRows(jrnlnr);
    ASSERT_EQ(rows.size(), 6);
    const struct {
        QString file;
        QString title;
    } expected[] = {
        {q("M3") + rest + q(".EML"), q("Epost Fra: ola@example.no Emne: Svar Dato: Thu, 7 May 2026 16:05:00 +0200")},
        {q("M4") + rest + q(".EML"), q("Klage på lukt")},
        {q("outl5.msg"), q("Plantegning fra søker")},
        {q("Kart.pdf"), q("Kart over uteserveringen")},
    };
    const QString today = zv::sys::Clock::current().today().toString(QStringLiteral("yyyyMMdd"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].file.toStdString());
        EXPECT_EQ(rows[i + 2][q("FILNAVN")], expected[i].file);
        EXPECT_EQ(rows[i + 2][q("MERKNAD")], expected[i].title);
        EXPECT_EQ(rows[i + 2][q("DATO")], today);
        EXPECT_GE(zv::office::ZipArchive::open(zip).find(expected[i].file), 0);
    }
    // Every mail is kept whole, as it came: the mail data, the message file
    // and the Outlook message alike.
    EXPECT_EQ(entryText(zip, expected[0].file), ReadFile(MailFixture("svar-alternativ.eml")));
    EXPECT_EQ(entryText(zip, expected[1].file), ReadFile(klage));
    EXPECT_EQ(entryText(zip, q("outl5.msg")), ReadFile(msg));
    EXPECT_TRUE(QFileInfo::exists(msg)) << "the user's own message file stays";
    EXPECT_TRUE(QDir(QFileInfo(document).absolutePath()).entryList({q("*.TXT")}, QDir::Files).isEmpty());

    // Each mail's title is offered as its subject, never a path.
    QStringList offered;
    for (const auto& shown : dialogs->shown())
        if (shown.isInput) offered << shown.request.value;
    EXPECT_EQ(offered, (QStringList{q("Svar"), q("Klage på lukt fra ventilasjonsanlegget i Storgata 12"), q("Plantegning"),
                                    q("Kart.pdf")}));

    // The same message dropped again is kept beside the first, never over it.
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(klage)});
    dialogs->answerInput(q("Klage på lukt, purring"));
    dragAndDrop(page, again);
    const QList<zv::test::StoredRecord> after = attachmentRows(jrnlnr);
    ASSERT_EQ(after.size(), 7);
    EXPECT_EQ(after[6][q("FILNAVN")], q("M7") + rest + q(".EML"));
    EXPECT_EQ(entryText(zip, expected[1].file), ReadFile(klage));
    EXPECT_EQ(card->AttachmentList()->Model()->rowCount(), 7);
    card->close();
    zv::test::ExpectEveryAttachmentReachable(demo->path(), DocPath);
}

// ---------------------------------------------------------------- the mail folders

TEST_F(MailInMainWindow, TheMailFoldersAreListedSortedAndAttachmentsOpenedFromThePrivateFolder)
{
    installMailServer();
    copyTo(QStringLiteral("data/mail/in/provesvar.eml"), MailFixture("provesvar-base64-utf8.eml"));
    const QString damaged = copyTo(QStringLiteral("data/mail/in/skadet.eml"), MailFixture("skadet.eml"));
    start();
    TestDocuments docs;
    bool driven = false;
    WhenShown epost(QStringLiteral("frmDlgEpost"), [&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmDlgEpost*>(w);
        ASSERT_NE(dialog, nullptr);
        driven = true;
        EXPECT_EQ(dialog->windowTitle(), q("Utilordnet epost"));
        auto* lv = dialog->findChild<QTreeWidget*>(QStringLiteral("lv"));
        ASSERT_NE(lv, nullptr);
        // Received first, in the folder's order; the damaged file marked.
        EXPECT_EQ(column(lv, 0), (QStringList{q("Inn"), q("Inn"), q("Inn"), q("Inn"), q("Inn"), q("Ut")}));
        EXPECT_EQ(column(lv, 2), (QStringList{q("Kjærsti Ødegård <kjersti.odegard@example.no>"),
                                              q("Pizzeria Roma Hønefoss <post@pizzeriaroma.example.no>"),
                                              q("Laboratoriet <lab@example.no>"),
                                              q("Laboratoriet i Gjøvik <lab@example.no>"), q("skadet.eml"),
                                              q("Postmottak Ringerike <postmottak@ringerike.kommune.no>")}));
        EXPECT_EQ(lv->topLevelItem(0)->text(3), q("Klage på lukt fra ventilasjonsanlegget i Storgata 12"));
        EXPECT_EQ(lv->topLevelItem(4)->text(3), q("Kan ikke leses: Filen er ikke en e-postmelding."));
        EXPECT_EQ(lv->topLevelItem(0)->text(4), shown(QDateTime(QDate(2026, 5, 4), QTime(6, 15), Qt::UTC)));
        const bool attachments[] = {false, true, false, true, false, false};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(!lv->topLevelItem(i)->icon(1).isNull(), attachments[i]) << i;

        // "Mottatt" sorts by the moment received; "Fra" by the text.
        QHeaderView* header = lv->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(4) + 5, 5));
        EXPECT_EQ(dialog->SortColumn, 4);
        EXPECT_EQ(column(lv, 4).mid(1), (QStringList{shown(QDateTime(QDate(2026, 5, 4), QTime(6, 15), Qt::UTC)),
                                                     shown(QDateTime(QDate(2026, 5, 5), QTime(8, 12), Qt::UTC)),
                                                     shown(QDateTime(QDate(2026, 5, 5), QTime(11, 40, 12), Qt::UTC)),
                                                     shown(QDateTime(QDate(2026, 5, 6), QTime(5, 0), Qt::UTC)),
                                                     shown(QDateTime(QDate(2026, 5, 6), QTime(7, 30), Qt::UTC))}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        EXPECT_EQ(column(lv, 2), (QStringList{q("skadet.eml"), q("Kjærsti Ødegård <kjersti.odegard@example.no>"),
                                              q("Laboratoriet <lab@example.no>"), q("Laboratoriet i Gjøvik <lab@example.no>"),
                                              q("Pizzeria Roma Hønefoss <post@pizzeriaroma.example.no>"),
                                              q("Postmottak Ringerike <postmottak@ringerike.kommune.no>")}));

        // A message without attachments has an empty pop-up menu.
        select(lv, 1);
        EXPECT_TRUE(popupItems(dialog).isEmpty());
        // The attachments of the laboratory's message, by their names as sent.
        select(lv, rowOf(lv, 3, q("Prøvesvar uke 12")));
        const QList<QAction*> items = popupItems(dialog);
        QStringList names;
        for (QAction* a : items) names << a->text();
        EXPECT_EQ(names, (QStringList{q("../../etc/passwd"), q("rådata\n\x1b.csv"), q("C:\\Users\\ola\\..\\ Rapport.pdf"),
                                      q(".\u202egpj.desktop")}));
        ASSERT_EQ(items.size(), 4);
        items[0]->trigger();
        const QString unpacked = QDir(LocalPath).filePath(q("zip"));
        EXPECT_EQ(docs.opened, QStringList{unpacked + q("/passwd")});
        EXPECT_EQ(zv::sys::test::permissionBits(unpacked), 0700);
        EXPECT_EQ(zv::sys::test::permissionBits(unpacked + q("/passwd")), 0600);
        items[2]->trigger();
        EXPECT_EQ(docs.opened.last(), unpacked + q("/Rapport.pdf"));
        // A launcher is saved but never opened.
        items[3]->trigger();
        EXPECT_EQ(docs.opened.size(), 2);
        EXPECT_TRUE(dialogs->texts().last().startsWith(q("Vedlegget gpj.desktop er et program og åpnes ikke.")));
        EXPECT_FALSE(QFileInfo::exists(QDir(LocalPath).filePath(q("../../etc/passwd"))));

        // Double click reads the message on the desktop.
        const int klage = rowOf(lv, 3, q("Klage på lukt fra ventilasjonsanlegget i Storgata 12"));
        const QPoint at = lv->visualItemRect(lv->topLevelItem(klage)).center();
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(docs.opened.last().endsWith(q("mail/in/20260504-081500-klage.eml"))) << docs.opened.join(' ').toStdString();

        // "Slett fra listen": the file goes after the question; "No" keeps it.
        select(lv, rowOf(lv, 2, q("skadet.eml")));
        dialogs->answer(DialogButton::No);
        trigger(dialog, "ToolButton2");
        EXPECT_TRUE(QFileInfo::exists(damaged));
        dialogs->answer(DialogButton::Yes);
        trigger(dialog, "ToolButton2");
        EXPECT_EQ(dialogs->texts().last(), q("Slette e-posten «skadet.eml»?"));
        EXPECT_FALSE(QFileInfo::exists(damaged));
        EXPECT_EQ(lv->topLevelItemCount(), 5);
        trigger(dialog, "ToolButton3");
    });
    click("acMelding");
    EXPECT_TRUE(driven);
}

TEST_F(MailInMainWindow, ReceivedAndSentMessagesAreFiledAsNewCardsWhoseMailOpensFromTheCard)
{
    installMailServer();
    start();
    TestDocuments docs;
    const QString received = demo->filePath(QStringLiteral("mail/in/20260505-101200-soknad.eml"));
    const QString sent = demo->filePath(QStringLiteral("mail/out/20260506-093000-svar-klage.eml"));
    const int cardsBefore = stored(QStringLiteral("NMK01")).size();
    auto pick = [](const char* name) {
        return [name](TfrmLookDlg& dlg) {
            dlg.Search(QString::fromUtf8(name));
            return int(QDialog::Accepted);
        };
    };
    // Each filed card opens for the user to complete; its mail opens from
    // "&Åpne epost", which stands in place of the merge.
    QStringList cardKinds;
    WhenShown cardWindow(QStringLiteral("frmEdtArkiv"), [&](QWidget* w) {
        auto* card = qobject_cast<TfrmEdtArkiv*>(w);
        ASSERT_NE(card, nullptr);
        cardKinds << card->EditTable()->field(QStringLiteral("INNUT")).asString();
        auto* menu = card->findChild<QMenu*>(QStringLiteral("mnuDokument"));
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        auto* openMail = card->findChild<QAction*>(QStringLiteral("acOpenMail"));
        ASSERT_NE(openMail, nullptr);
        EXPECT_TRUE(openMail->isVisible());
        auto* merge = card->findChild<QAction*>(QStringLiteral("acMerge"));
        ASSERT_NE(merge, nullptr);
        EXPECT_FALSE(merge->isVisible());
        menu->hide();
        // "Åpne", the menu's first item, opens the message too: a mail card
        // offers no merge.
        {
            WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* d) { d->close(); });
            docs.opened.clear();
            card->findChild<QAction*>(QStringLiteral("miOpen"))->trigger();
            EXPECT_EQ(chooser.shown(), 0);
            ASSERT_EQ(docs.opened.size(), 1);
            EXPECT_TRUE(docs.opened.last().endsWith(q(".eml")));
        }
        openMail->trigger();
        ASSERT_FALSE(docs.opened.isEmpty());
        EXPECT_TRUE(docs.opened.last().startsWith(QDir(LocalPath).filePath(q("zip/")))) << docs.opened.last().toStdString();
        EXPECT_TRUE(docs.opened.last().endsWith(q(".eml")));
        card->close();
    });
    WhenShown epost(QStringLiteral("frmDlgEpost"), [&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmDlgEpost*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* lv = dialog->findChild<QTreeWidget*>(QStringLiteral("lv"));
        ASSERT_NE(lv, nullptr);
        // Nothing selected: the user is told.
        lv->clearSelection();
        trigger(dialog, "ToolButton1");
        EXPECT_EQ(dialogs->texts().last(), q("Du må velge en epost først!"));

        // Filing makes a card: a user without the archive's create right is told.
        select(lv, rowOf(lv, 3, q("Søknad om skjenkebevilling")));
        main->Sec()->Rights[size_t(akArkiv)] = rtRead | rtChange;
        trigger(dialog, "ToolButton1");
        EXPECT_EQ(dialogs->texts().last(), q("Du har ikke rettigheter til å opprette arkivkort."));
        main->Sec()->Rights[size_t(akArkiv)] = 0xFF;

        // A search cancelled files nothing, also after an earlier pick.
        dialog->RunAddresseeSearch = [](TfrmLookDlg&) { return int(QDialog::Rejected); };
        trigger(dialog, "ToolButton1");
        EXPECT_TRUE(QFileInfo::exists(received));
        EXPECT_EQ(stored(QStringLiteral("NMK01")).size(), cardsBefore);

        dialog->RunAddresseeSearch = pick("Pizzeria Roma");
        trigger(dialog, "ToolButton1");
        EXPECT_FALSE(QFileInfo::exists(received)) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        // The addressee picked is named nowhere on the window: the hidden
        // search edit draws no label over the tool bar.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisibleTo(dialog) && label->text().contains(q("Pizzeria"))) << label->text().toStdString();
        EXPECT_EQ(lv->topLevelItemCount(), 3);

        select(lv, rowOf(lv, 3, q("Klage på lukt fra ventilasjonsanlegget i Storgata 12")));
        dialog->RunAddresseeSearch = [](TfrmLookDlg&) { return int(QDialog::Rejected); };
        trigger(dialog, "ToolButton1");
        EXPECT_EQ(lv->topLevelItemCount(), 3);

        select(lv, rowOf(lv, 0, q("Ut")));
        dialog->RunAddresseeSearch = pick("Kafé Lindeberg");
        trigger(dialog, "ToolButton1");
        EXPECT_FALSE(QFileInfo::exists(sent));
        EXPECT_EQ(lv->topLevelItemCount(), 2);
        trigger(dialog, "ToolButton3");
    });
    click("acMelding");
    EXPECT_EQ(cardKinds, (QStringList{q("X"), q("Y")}));

    // Two new cards: kind X for the received message, Y for the sent one,
    // each with its message file in its attachment archive.
    const QList<zv::test::StoredRecord> cards = stored(QStringLiteral("NMK01"));
    ASSERT_EQ(cards.size(), cardsBefore + 2);
    const QString today = zv::sys::Clock::current().today().toString(QStringLiteral("yyyyMMdd"));
    const struct {
        const char* innut;
        const char* title;
        const char* file;
    } expected[] = {{"X", "Søknad om skjenkebevilling", "20260505-101200-soknad.eml"},
                    {"Y", "Svar: Klage på lukt fra ventilasjonsanlegget", "20260506-093000-svar-klage.eml"}};
    for (int i = 0; i < 2; ++i) {
        const zv::test::StoredRecord& c = cards[cardsBefore + i];
        SCOPED_TRACE(expected[i].innut);
        EXPECT_EQ(c[q("INNUT")], q(expected[i].innut));
        EXPECT_EQ(c[q("STATUS")], q("U"));
        EXPECT_EQ(c[q("REGDATO")], today);
        EXPECT_EQ(c[q("SAKSBEH")].trimmed(), zv::test::DemoFolder::userCode());
        EXPECT_EQ(c[q("OVERSKRIFT")].trimmed(), q(expected[i].title));
        zv::db::TableDataSet card;
        card.setDatabaseName(demo->path());
        card.setTableName(QStringLiteral("NMK01.DBF"));
        card.open();
        ASSERT_TRUE(card.locate({q("AAR"), q("JRNLNR")}, {c[q("AAR")], c[q("JRNLNR")]}));
        const QString zip = ArchiveDocumentPath(DocPath, card, ArchiveExt::Zip);
        EXPECT_GE(zv::office::ZipArchive::open(zip).find(q(expected[i].file)), 0);
    }
    zv::test::ExpectEveryAttachmentReachable(demo->path(), DocPath);
}

// Mail whose subject holds what the tables cannot (an emoji), or that a
// Windows mail program labelled ISO-8859-1 while writing its dashes and
// quotes, is filed like any other: the title holds the subject as the
// tables can hold it, the same way every name from outside is made
// storable, and the message is the card's listed attachment.
TEST_F(MailInMainWindow, MailWithAnEmojiOrAWindowsDashInItsSubjectIsFiled)
{
    installMailServer();
    start();
    TestDocuments docs;
    ASSERT_TRUE(QFile::copy(MailFixture("emoji-emne.eml"), demo->filePath(QStringLiteral("mail/in/20260506-120000-fest.eml"))));
    ASSERT_TRUE(QFile::copy(MailFixture("strek-windows-latin1.eml"),
                            demo->filePath(QStringLiteral("mail/in/20260505-073000-stengt.eml"))));
    const int cardsBefore = stored(QStringLiteral("NMK01")).size();
    WhenShown cardWindow(QStringLiteral("frmEdtArkiv"), [](QWidget* w) { w->close(); });
    WhenShown epost(QStringLiteral("frmDlgEpost"), [&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmDlgEpost*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* lv = dialog->findChild<QTreeWidget*>(QStringLiteral("lv"));
        ASSERT_NE(lv, nullptr);
        dialog->RunAddresseeSearch = [](TfrmLookDlg& dlg) {
            dlg.Search(QStringLiteral("Pizzeria Roma"));
            return int(QDialog::Accepted);
        };
        for (const char* subject : {"Sommerfest \U0001F389 på kontoret", "Stengt vannverk \u2013 \u201Cuke 19\u201D"}) {
            SCOPED_TRACE(subject);
            const int row = rowOf(lv, 3, q(subject));
            ASSERT_GE(row, 0) << column(lv, 3).join(QLatin1Char('|')).toStdString();
            select(lv, row);
            dialogs->clear();
            trigger(dialog, "ToolButton1");
            EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        }
        trigger(dialog, "ToolButton3");
    });
    click("acMelding");

    const QList<zv::test::StoredRecord> cards = stored(QStringLiteral("NMK01"));
    ASSERT_EQ(cards.size(), cardsBefore + 2);
    const struct {
        const char* title;
        const char* file;
    } expected[] = {{"Sommerfest _ på kontoret", "20260506-120000-fest.eml"},
                    {"Stengt vannverk - \"uke 19\"", "20260505-073000-stengt.eml"}};
    for (int i = 0; i < 2; ++i) {
        const zv::test::StoredRecord& c = cards[cardsBefore + i];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(c[q("OVERSKRIFT")].trimmed(), q(expected[i].title));
        const QList<zv::test::StoredRecord> rows = attachmentRows(c[q("JRNLNR")]);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][q("FILNAVN")], q(expected[i].file));
        EXPECT_EQ(rows[0][q("MERKNAD")], q(expected[i].title));
        EXPECT_FALSE(QFileInfo::exists(demo->filePath(QStringLiteral("mail/in/") + q(expected[i].file))));
    }
    zv::test::ExpectEveryAttachmentReachable(demo->path(), DocPath);
}

// A filing whose archive entry cannot be written leaves the message in its
// folder and says so. With the document area out of reach nothing is made
// at all; with the area there but the card's folder blocked, the card made
// before the failure stays for the user.
TEST_F(MailInMainWindow, AMessageStaysInItsFolderWhenItsArchiveEntryCannotBeWritten)
{
    installMailServer();
    start();
    TestDocuments docs;
    const QString received = demo->filePath(QStringLiteral("mail/in/20260504-081500-klage.eml"));
    // A file where a folder should be: nothing can be written below it.
    auto blocker = [this](const QString& relative) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    };
    blocker(QStringLiteral("ikke-en-mappe"));
    blocker(QStringLiteral("dok/") + QString::number(QDate::currentDate().year()));
    const struct {
        const char* what;
        QString docPath;
        const char* said;
        int newCards;
    } cases[] = {
        {"the area out of reach", path(QStringLiteral("ikke-en-mappe/Dokumenter")), "Dokumentområdet ", 0},
        {"the card's folder blocked", path(QStringLiteral("dok")), "Eposten ble ikke arkivert:", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocPath = c.docPath;
        const int cardsBefore = stored(QStringLiteral("NMK01")).size();
        bool driven = false;
        WhenShown epost(QStringLiteral("frmDlgEpost"), [&](QWidget* w) {
            auto* dialog = qobject_cast<TfrmDlgEpost*>(w);
            ASSERT_NE(dialog, nullptr);
            driven = true;
            auto* lv = dialog->findChild<QTreeWidget*>(QStringLiteral("lv"));
            ASSERT_NE(lv, nullptr);
            select(lv, rowOf(lv, 3, q("Klage på lukt fra ventilasjonsanlegget i Storgata 12")));
            dialog->RunAddresseeSearch = [](TfrmLookDlg& dlg) {
                dlg.Search(QStringLiteral("Pizzeria Roma"));
                return int(QDialog::Accepted);
            };
            dialogs->clear();
            trigger(dialog, "ToolButton1");
            ASSERT_FALSE(dialogs->texts().isEmpty());
            EXPECT_TRUE(dialogs->texts().last().startsWith(q(c.said))) << dialogs->texts().last().toStdString();
            EXPECT_TRUE(QFileInfo::exists(received));
            EXPECT_EQ(lv->topLevelItemCount(), 4);
            trigger(dialog, "ToolButton3");
        });
        click("acMelding");
        EXPECT_TRUE(driven);
        EXPECT_EQ(stored(QStringLiteral("NMK01")).size(), cardsBefore + c.newCards);
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ikke-en-mappe/Dokumenter"))));
}

} // namespace
