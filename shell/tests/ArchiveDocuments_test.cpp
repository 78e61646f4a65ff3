// The archive card's documents as a user of the office works them from the
// main window, on a copy of the demo folder: attachments scanned into the
// card's archive and opened from the private unpacking folder (and a hostile
// archive refused), copy recipients typed in, a circular letter to three
// addressees merged, mailed and logged, the letter of a card and the
// document of an inspection merged through the merge window, the hand-over
// of a card to an inspection, and the deleting of inspection documents.
// Every filed document stays reachable by its name: two long names that
// begin alike keep an entry each, a name with a Word dash opens and deletes,
// and a card moved to another month takes its documents along; the tests
// that add, move or delete attachments end with the sweep over every card.
#include "AttachmentSweep.h"
#include "JournalCards.h"
#include "WhenShown.h"

#include "archive/ArchiveDocuments.h"
#include "archive/frmInfoArkivMain.h"
#include "archive/frmMailMerge.h"
#include "archive/frmMalMaker.h"
#include "archive/frmTsnRapport.h"
#include "archive/uFmerge.h"
#include "archive/zvBrowseArkiv.h"
#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"
#include "archive/zvEdtKopier.h"
#include "core/ArchiveDocumentPath.h"
#include "core/zvDmLookup.h"
#include "core/zvTableConst.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmEdtMhvMain.h"
#include "registers/zvBrowseAdrMain.h"

#include "db/GridModel.h"
#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxLookUp.h"
#include "net/testing/SmtpTestServer.h"
#include "office/TextDocument.h"
#include "office/ZipArchive.h"
#include "office/testing/RecordingWordProcessor.h"
#include "sys/Clock.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QDirIterator>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <zip.h>

using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The archive's documents with the scanner and the desktop's "open" of the
// test: scanned pages come from `scans`, opened files are recorded.
class TestDocuments : public TArchiveDocuments {
public:
    QStringList scans;
    QStringList opened;
    QList<QByteArray> contents;   // what each opened file held then
    bool Open(const QString& path) override
    {
        opened << path;
        QFile f(path);
        contents << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        return true;
    }
    QStringList ScanAttachments(QWidget*) override { return scans; }

private:
    TScopedArchiveDocuments scope_{*this};
};

class ArchiveDocs : public zv::test::JournalCards {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        // The addressee list writes the recipient file through the table-check library.
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
    }

    // The main window after the demo user's login, the documents in the
    // copy's own document folder.
    TfrmMain1& start()
    {
        TfrmMain1& m = logIn();
        DocPath = demo->filePath(QStringLiteral("Dokumenter"));
        LocalPath = path(QStringLiteral("local"));
        return m;
    }

    // The list an outlook item opens in the main window's list panel.
    template <class List>
    List* openList(const char* action)
    {
        click(action);
        return shownList<List>();
    }

    // The row of the list whose field holds the value as stored, with its
    // sub-lists on it (as they are once the user pauses there).
    static void goToRow(TfrmBrowse& list, const char* field, const QString& value)
    {
        goTo(&list, field, value);
        list.FollowCurrentRow();
    }

    // An action of a window, triggered as its menu item or shortcut does.
    static void trigger(QWidget* window, const char* action)
    {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }

    // The record window a list opened (by a double click, Return or
    // "&Opprett"), active.
    template <class Form>
    static Form* recordWindow(TfrmBrowse& list)
    {
        auto* form = qobject_cast<Form*>(list.EditForm.data());
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(zv::test::Activate(form));
        }
        return form;
    }

    static void type(QWidget* window, const char* name, const QString& text) { typeInto(window, name, text); }
    static void clickTab(QTabWidget* pages, const QString& caption) { zv::test::ClickTab(pages, caption); }

    // One record of a table file as it is stored now, found by a field's value.
    struct FoundRecord {
        std::unique_ptr<zv::db::TableDataSet> table;
        bool found = false;
        QString text(const char* field) const
        {
            const zv::db::Field& f = table->field(QString::fromLatin1(field));
            if (f.type() == zv::db::FieldType::Date) return f.asDate().toString(Qt::ISODate);
            return f.asString();
        }
    };
    FoundRecord record(const char* table, const char* field, const QString& value) const
    {
        FoundRecord r;
        r.table = std::make_unique<zv::db::TableDataSet>();
        r.table->setDatabaseName(demo->path());
        r.table->setTableName(QString::fromLatin1(table) + QStringLiteral(".DBF"));
        r.table->open();
        r.found = r.table->locate({QString::fromLatin1(field)}, {value});
        return r;
    }

    // A record of a table file as stored now, by the values of some fields.
    std::vector<std::map<QString, QString>> storedRows(const char* table, const char* field, const QString& value) const
    {
        TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(QString::fromLatin1(table) + QStringLiteral(".DBF"));
        t.open();
        std::vector<std::map<QString, QString>> rows;
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(QString::fromLatin1(field)).asString() != value) continue;
            std::map<QString, QString> r;
            for (int i = 0; i < t.fieldCount(); ++i) {
                const zv::db::Field* f = t.fieldAt(i);
                r[f->name()] = f->type() == zv::db::FieldType::Date ? f->asDate().toString(Qt::ISODate) : f->asString();
            }
            rows.push_back(r);
        }
        return rows;
    }

    // The file names of the card's attachment rows as stored, sorted.
    QStringList attachmentNames(const QString& cardKey) const
    {
        QStringList names;
        for (const auto& r : storedRows("NMKVEDL", "JRNLNR", cardKey.mid(2)))
            names << r.at(q("FILNAVN")).trimmed();
        names.sort();
        return names;
    }

    static QString cardKey(TfrmEdtArkiv& card)
    {
        return card.EditTable()->field(QStringLiteral("AAR")).asString() +
               card.EditTable()->field(QStringLiteral("JRNLNR")).asString();
    }

    QString write(const QString& relative, const QByteArray& text) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file;
    }

    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QTableView* grid(TfrmBrowse* list) { return list->findChild<QTableView*>(QStringLiteral("dbgBrowse")); }

    // The row of a list whose field begins with `value`.
    static void toRow(TfrmBrowse& list, const char* field, const QString& value)
    {
        zv::db::LocateOptions partly;
        partly.partialKey = true;
        ASSERT_TRUE(list.ListTable()->locate({QString::fromLatin1(field)}, {value}, partly)) << field;
        list.FollowCurrentRow();
    }

    // Scans a file of each name into the attachment list, titled by its name.
    void scanAttachments(TfrmBrowse* list, TestDocuments& docs, const QStringList& names)
    {
        for (const QString& name : names) {
            docs.scans = {write(QStringLiteral("skann/") + name, name.toUtf8())};
            dialogs->answerInput(name);
            trigger(list, "acScan");
        }
    }

    // Closes a card window; a card with its document in status "U" asks
    // whether to close it as handled.
    void closeCard(TfrmEdtArkiv* card, bool asksHandled)
    {
        if (asksHandled) dialogs->answer(DialogButton::No);
        card->close();
        QApplication::processEvents();
    }

    // "Skann dokument" of a page saved as `folder`/`name` holding `text`,
    // the name offered as its title kept.
    void scan(TfrmBrowse* list, TestDocuments& docs, const QString& folder, const QString& name, const QByteArray& text)
    {
        docs.scans = {write(folder + QLatin1Char('/') + name, text)};
        dialogs->answerInput(name);
        trigger(list, "acScan");
    }

    // Return on the list's row whose file name is `name`: what was opened.
    static QByteArray openRow(TfrmBrowse* list, TestDocuments& docs, const QString& name)
    {
        toRow(*list, "FILNAVN", name);
        const qsizetype before = docs.contents.size();
        QTest::keyClick(grid(list), Qt::Key_Return);
        return docs.contents.size() > before ? docs.contents.last() : QByteArray("(nothing opened)");
    }

    // "Slett" of the row whose file name is `name`, answered Yes.
    void deleteRow(TfrmBrowse* list, const QString& name)
    {
        toRow(*list, "FILNAVN", name);
        dialogs->answer(DialogButton::Yes);
        trigger(list, "DataSetDelete1");
    }

    // The card's attachment list, on its tab.
    static TfrmBrowse* attachments(TfrmEdtArkiv* card)
    {
        // Titled "* Vedlegg *" while the card has attachments.
        QTabWidget* pages = card->Pages();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i).contains(QStringLiteral("Vedlegg"))) {
                zv::test::ClickTab(pages, pages->tabText(i));
                break;
            }
        return card->AttachmentList();
    }

    // The registration date the card AAR/JRNLNR has in the table file now.
    QDate storedDate(const QString& aar, const QString& jrnlnr) const
    {
        TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(QStringLiteral("NMK01.DBF"));
        t.open();
        return t.locate({q("AAR"), q("JRNLNR")}, {aar, jrnlnr}) ? t.field(q("REGDATO")).asDate() : QDate();
    }

    void sweep() const { zv::test::ExpectEveryAttachmentReachable(demo->path(), DocPath); }

    zv::office::RecordingWordProcessor word;   // nothing opens on the desktop
};

// ---------------------------------------------------------------- attachments

TEST_F(ArchiveDocs, AttachmentsAreScannedIntoTheCardsArchiveOpenedReplacedAndDeleted)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    const QString zipPath = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    clickTab(card->Pages(), QStringLiteral("Vedlegg"));
    EXPECT_EQ(card->Pages()->tabText(card->Pages()->currentIndex()), QStringLiteral("* Vedlegg *"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Model()->rowCount(), 2);

    // "Skann dokument": the page goes into the archive with the title typed.
    docs.scans = {write(QStringLiteral("skann/Skannet side.txt"), "side 1")};
    dialogs->answerInput(q("Brev fra advokat"));
    trigger(list, "acScan");
    EXPECT_EQ(list->Model()->rowCount(), 3);
    auto rows = storedRows("NMKVEDL", "JRNLNR", key.mid(2));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][q("FILNAVN")], q("Skannet side.txt"));
    EXPECT_EQ(rows[2][q("MERKNAD")], q("Brev fra advokat"));
    EXPECT_EQ(rows[2][q("AAR")], key.left(2));
    EXPECT_EQ(rows[2][q("DATO")], zv::sys::Clock::current().today().toString(Qt::ISODate));
    EXPECT_GE(zv::office::ZipArchive::open(zipPath).find(q("Skannet side.txt")), 0);

    // A page of that name from another folder replaces the entry after the
    // question; no second row.
    docs.scans = {write(QStringLiteral("annen/Skannet side.txt"), "side 2")};
    dialogs->answer(DialogButton::Yes);
    trigger(list, "acScan");
    EXPECT_TRUE(dialogs->texts().last().endsWith(q("Skannet side.txt finnes fra før. Vil du overskrive?")));
    EXPECT_EQ(storedRows("NMKVEDL", "JRNLNR", key.mid(2)).size(), 3u);

    // A cancelled title keeps the file's name as the title.
    docs.scans = {write(QStringLiteral("skann/Kart.txt"), "kart")};
    dialogs->cancelInput();
    trigger(list, "acScan");
    rows = storedRows("NMKVEDL", "JRNLNR", key.mid(2));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][q("MERKNAD")], q("Kart.txt"));

    // Return on a row: the entry unpacked into the private folder, then opened.
    toRow(*list, "FILNAVN", q("Skannet side.txt"));
    QTest::keyClick(grid(list), Qt::Key_Return);
    const QString unpacked = QDir(LocalPath).filePath(q("zip/Skannet side.txt"));
    EXPECT_EQ(docs.opened, QStringList{unpacked});
    EXPECT_EQ(read(unpacked), QByteArray("side 2"));
    EXPECT_EQ(zv::sys::test::permissionBits(QDir(LocalPath).filePath(q("zip"))), 0700);

    // "Slett": the row after the question, then its entry.
    toRow(*list, "FILNAVN", q("Kart.txt"));
    dialogs->answer(DialogButton::Yes);
    trigger(list, "DataSetDelete1");
    EXPECT_EQ(storedRows("NMKVEDL", "JRNLNR", key.mid(2)).size(), 3u);
    EXPECT_LT(zv::office::ZipArchive::open(zipPath).find(q("Kart.txt")), 0);

    // Closing the card empties the unpacking folder.
    closeCard(card, false);
    EXPECT_TRUE(QDir(QDir(LocalPath).filePath(q("zip"))).entryList(QDir::Files).isEmpty());
    zv::test::ExpectEveryAttachmentReachable(demo->path(), DocPath);
}

// A title that looks like markup is shown as it was typed in the journal's
// detail pane: nothing of it is read as a tag.
TEST_F(ArchiveDocs, TheJournalsDetailPaneShowsATitleAsTypedEvenWhenItLooksLikeMarkup)
{
    start();
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString typed = q("<b>Søknad</b> <script>x</script> &amp; <i>skjenking</i>");
    auto* title = card->findChild<QLineEdit*>(q("edOverskrift"));
    ASSERT_NE(title, nullptr);
    title->setFocus();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    QTest::keyClicks(title, typed);
    QTest::keyClick(title, Qt::Key_Tab);
    QTest::keyClick(card, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(card->EditTable()->editing()) << shownTexts().toStdString();
    closeCard(card, false);

    auto* journal = shownList<TfrmBrwArkivMain>();
    ASSERT_NE(journal, nullptr);
    toRow(*journal, "OVERSKRIFT", typed.left(10));
    journal->UpdateInfoWin();
    EXPECT_EQ(journal->Info()->Text(q("Overskrift:")), typed);
    // Laid out as text: as wide as the whole typed title, tags included.
    auto* shown = journal->Info()->findChild<QLabel*>(q("lblOverskrift"));
    ASSERT_NE(shown, nullptr);
    EXPECT_GE(shown->sizeHint().width(), QFontMetrics(shown->font()).horizontalAdvance(typed));
}

// A card with circulars sent shows their tab; a new card started from it has
// sent none and shows no empty "Rundskriv" tab.
TEST_F(ArchiveDocs, ANewCardShowsNoCircularTabOfTheCardItWasStartedFrom)
{
    start();
    TfrmEdtArkiv* card = openCard("Krav om prøvetaking av drikkevann");
    ASSERT_NE(card, nullptr);
    QTabWidget* pages = card->Pages();
    auto circularTab = [pages] {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QLatin1String("Rundskriv"))
                return pages->isTabVisible(i);
        return false;
    };
    ASSERT_TRUE(circularTab());
    trigger(card, "DataSetInsert1");
    ASSERT_EQ(card->EditTable()->state(), zv::db::DataSetState::Insert);
    EXPECT_FALSE(circularTab());
    card->EditTable()->cancel();
    closeCard(card, true);
}

// The names of the entries of a card's attachment archive, and of its rows.
static QStringList entryNames(const QString& zipPath)
{
    QStringList names;
    if (QFile::exists(zipPath)) {
        const zv::office::ZipArchive archive = zv::office::ZipArchive::open(zipPath);
        for (const zv::office::ZipEntry& e : archive.entries())
            names << e.fileName;
    }
    names.sort();
    return names;
}

// Two marked rows deleted at once take both their entries out of the card's
// archive: what the list shows is what the archive holds.
TEST_F(ArchiveDocs, DeletingTwoMarkedAttachmentsLeavesTheArchivesEntriesEqualToTheRows)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    const QString zipPath = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    clickTab(card->Pages(), QStringLiteral("Vedlegg"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    scanAttachments(list, docs, {q("Brev.txt"), q("Kart.txt"), q("Foto.txt")});
    auto rowNames = [&] { return attachmentNames(key); };
    const QStringList before = rowNames();
    ASSERT_EQ(before.size(), list->Model()->rowCount());
    ASSERT_TRUE(before.contains(q("Kart.txt")) && before.contains(q("Foto.txt")));
    ASSERT_EQ(entryNames(zipPath), before);

    // Ctrl+click on two rows, then "Slett" and "Ja".
    QTableView* view = grid(list);
    for (const char* name : {"Kart.txt", "Foto.txt"}) {
        toRow(*list, "FILNAVN", q(name));
        const int row = list->Model()->currentRow();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(list->Model()->index(row, 1)).center());
    }
    ASSERT_EQ(list->Model()->markedCount(), 2);
    dialogs->answer(DialogButton::Yes);
    trigger(list, "DataSetDelete1");
    const QStringList after = rowNames();
    EXPECT_EQ(after.size(), before.size() - 2);
    EXPECT_FALSE(after.contains(q("Kart.txt")) || after.contains(q("Foto.txt")));
    EXPECT_EQ(entryNames(zipPath), after);
    closeCard(card, false);
    zv::test::ExpectEveryAttachmentReachable(demo->path(), DocPath);
}

// With the document area out of reach (a share not mounted), adding an
// attachment stops with a message and writes nothing: no folder, no archive,
// no row, where the area should be or anywhere else.
TEST_F(ArchiveDocs, AnUnreachableDocumentAreaChangesNothing)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    clickTab(card->Pages(), QStringLiteral("Vedlegg"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    const size_t rows = storedRows("NMKVEDL", "JRNLNR", key.mid(2)).size();
    const QString mount = path(QStringLiteral("nett"));
    QDir().mkpath(mount);
    DocPath = QDir(mount).filePath(QStringLiteral("Dokumenter"));

    // Refused before the title is asked for.
    docs.scans = {write(QStringLiteral("skann/Brev.txt"), "brev")};
    trigger(list, "acScan");
    EXPECT_TRUE(dialogs->texts().join(QLatin1Char('|')).contains(q("er ikke tilgjengelig"))) << shownTexts().toStdString();
    EXPECT_TRUE(QDir(mount).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(storedRows("NMKVEDL", "JRNLNR", key.mid(2)).size(), rows);

    closeCard(card, false);
}

// Deleting an attachment takes its row and its archive entry together or
// neither. With the document area out of reach (a share not mounted), with
// the card's archive damaged by another program, or with the row held by
// another station, "Slett" deletes nothing and says why; the row and the
// entry are still there when the area is back. Then the same "Slett" takes
// both.
TEST_F(ArchiveDocs, AnAttachmentGoesWithItsArchiveEntryOrNotAtAll)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    const QString area = DocPath;
    const QString zipPath = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    clickTab(card->Pages(), QStringLiteral("Vedlegg"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    auto rowNames = [&] { return attachmentNames(key); };
    const QStringList before = rowNames();
    ASSERT_TRUE(before.contains(q("Plantegning.txt"))) << before.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(entryNames(zipPath), before);
    const QByteArray archive = read(zipPath);

    TableDataSet other;   // another station's handle on the rows
    other.setDatabaseName(demo->path());
    other.setTableName(QStringLiteral("NMKVEDL.DBF"));
    other.open();
    ASSERT_TRUE(other.locate({q("FILNAVN")}, {q("Plantegning.txt")}));
    const struct {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        QString said;
    } cases[] = {
        {"the document area is not mounted",
         [&] { DocPath = QDir(path(QStringLiteral("nett"))).filePath(QStringLiteral("Dokumenter")); },
         [&] { DocPath = area; },
         q("er ikke tilgjengelig.\rIngenting er slettet.")},
        {"another program damaged the archive",
         [&] {
             QFile f(zipPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("PK but no zip at all");
         },
         [&] {
             QFile f(zipPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(archive);
         },
         q("Vedlegget er ikke slettet:")},
        {"another station holds the row", [&] { ASSERT_TRUE(other.lockRecord(other.recNo())); },
         [&] { other.unlockRecord(other.recNo()); }, q("er låst av en annen bruker")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toRow(*list, "FILNAVN", q("Plantegning.txt"));
        c.breakIt();
        dialogs->clear();
        dialogs->answer(DialogButton::Yes);
        trigger(list, "DataSetDelete1");
        ASSERT_EQ(dialogs->texts().size(), 2) << shownTexts().toStdString();
        EXPECT_EQ(dialogs->texts().first(),
                  q("Slette posten «") + other.field(q("DATO")).displayText() + q(" Plantegning.txt»?"));
        EXPECT_TRUE(dialogs->texts().last().contains(c.said)) << dialogs->texts().last().toStdString();
        c.mendIt();
        EXPECT_EQ(rowNames(), before);
        EXPECT_EQ(entryNames(zipPath), before);
        EXPECT_EQ(list->Model()->rowCount(), before.size());
    }

    toRow(*list, "FILNAVN", q("Plantegning.txt"));
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(list, "DataSetDelete1");
    QStringList after = before;
    after.removeAll(q("Plantegning.txt"));
    EXPECT_EQ(rowNames(), after) << shownTexts().toStdString();
    EXPECT_EQ(entryNames(zipPath), after);
    closeCard(card, false);
    zv::test::ExpectEveryAttachmentReachable(demo->path(), DocPath);
}

// A scanned page whose row cannot be written (another station holds the
// table's header while it appends) does not stay in the card's archive
// either: the user is told, and the archive and the rows are as before.
TEST_F(ArchiveDocs, AnAttachmentWhoseRowCannotBeWrittenLeavesNothingInTheArchive)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    const QString zipPath = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    clickTab(card->Pages(), QStringLiteral("Vedlegg"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    const QStringList before = attachmentNames(key);
    ASSERT_EQ(entryNames(zipPath), before);

    auto other = xb::Cursor::open(demo->filePath(QStringLiteral("NMKVEDL.DBF")).toStdString());
    ASSERT_TRUE(other->table().lockHeader());
    docs.scans = {write(QStringLiteral("skann/Brev.txt"), "brev")};
    dialogs->answerInput(q("Brev fra advokat"));
    trigger(list, "acScan");
    other->table().unlockHeader();
    EXPECT_TRUE(shownTexts().contains(q("Vedlegget ble ikke lagret:"))) << shownTexts().toStdString();
    EXPECT_TRUE(dialogs->texts().last().startsWith(q("Det skannede dokumentet er lagret som "))) << shownTexts().toStdString();
    EXPECT_EQ(attachmentNames(key), before);
    EXPECT_EQ(entryNames(zipPath), before);
    // The page was not taken: it stays where the scanner left it.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("skann/Brev.txt"))));
    closeCard(card, false);
}

// An attachment archive another program wrote with an entry that climbs out
// of the unpacking folder, or names a root, or claims to be huge, is refused
// with a message; nothing is unpacked anywhere.
TEST_F(ArchiveDocs, AHostileAttachmentArchiveIsRefusedAndNothingIsWritten)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Klage på lukt fra ventilasjonsanlegg");
    ASSERT_NE(card, nullptr);
    const QString zipPath = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    clickTab(card->Pages(), QStringLiteral("Vedlegg"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    const struct {
        const char* entry;
        quint32 declaredSize;
        const char* message;
    } cases[] = {{"../../../Luktlogg.txt", 0, "ugyldig filnavn"},
                 {"/tmp/Luktlogg.txt", 0, "ugyldig filnavn"},
                 {"Luktlogg.txt", 0xFFFFFF00u, "for stor fil"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QFile::remove(zipPath);
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(z, nullptr);
        static const char data[] = "utenfor";
        ASSERT_GE(zip_file_add(z, c.entry, zip_source_buffer(z, data, sizeof data - 1, 0), 0), 0) << zip_strerror(z);
        ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
        if (c.declaredSize) {
            QFile f(zipPath);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
                for (int i = 0; i < 4; ++i) bytes[at + 24 + i] = char((c.declaredSize >> (8 * i)) & 0xFF);
            f.seek(0);
            f.write(bytes);
        }
        QStringList before;
        for (QDirIterator it(path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) before << it.next();
        toRow(*list, "FILNAVN", q("Luktlogg.txt"));
        trigger(list, "pne1");
        ASSERT_FALSE(dialogs->texts().isEmpty());
        EXPECT_TRUE(dialogs->texts().last().contains(q(c.message))) << dialogs->texts().last().toStdString();
        EXPECT_TRUE(docs.opened.isEmpty());
        QStringList after;
        for (QDirIterator it(path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) after << it.next();
        EXPECT_EQ(after, before);
        dialogs->clear();
    }
    closeCard(card, false);
}

// ---------------------------------------------------------------- copies

TEST_F(ArchiveDocs, ACopyRecipientTypedByCodeIsStoredByTheAddresseesId)
{
    start();
    TfrmEdtArkiv* card = openCard("Melding om privat vannverk ved campingplassen");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    clickTab(card->Pages(), QStringLiteral("Kopi til..."));
    TfrmBrowse* list = card->CopyList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Model()->rowCount(), 0);
    trigger(list, "DataSetInsert1");
    auto* form = recordWindow<TfrmEdtKopier>(*list);
    ASSERT_NE(form, nullptr);
    type(form, "Inplace", q("100108"));
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(form->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const auto rows = storedRows("NMKKOPI", "JRNLNR", key.mid(2));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(q("AAR")), key.left(2));
    EXPECT_EQ(rows[0].at(q("VIRID")), record("NMKADR", "REKV", q("100108")).text("VIRID"));
    form->close();
    list->ListTable()->refresh();
    ASSERT_EQ(list->Model()->rowCount(), 1);
    EXPECT_EQ(list->ListTable()->field(q("Navn")).asString().trimmed(), q("Mattilsynet, avd. Buskerud"));
    EXPECT_EQ(list->ListTable()->field(q("Adresse")).asString().trimmed(), q("Grønland 51 3004 DRAMMEN"));
    closeCard(card, false);
}

// A new card to an addressee with fixed copy recipients offers them on its
// first save.
TEST_F(ArchiveDocs, ANewCardOffersItsAddresseesFixedCopyRecipients)
{
    start();
    auto* journal = openList<TfrmBrwArkivMain>("acArkiv");
    ASSERT_NE(journal, nullptr);
    trigger(journal, "DataSetInsert1");
    auto* card = recordWindow<TfrmEdtArkiv>(*journal);
    ASSERT_NE(card, nullptr);
    type(card, "edTilFra", q("100101"));
    type(card, "edOverskrift", q("Orientering om prøveplan"));
    dialogs->answer(DialogButton::Yes);
    QTest::keyClick(card, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(card->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(dialogs->texts().isEmpty());
    // The name for address lines turns "Ringerike kommune, VA-etaten" as it turns "Surname, First name".
    EXPECT_EQ(dialogs->texts().last(), q("Vil du sette inn disse faste kopiadressatene:\r * VA-etaten Ringerike kommune"));
    const auto rows = storedRows("NMKKOPI", "JRNLNR", card->EditTable()->field(q("JRNLNR")).asString());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(q("VIRID")), q(" 100109"));
    closeCard(card, false);
}

// ---------------------------------------------------------------- circulars

TEST_F(ArchiveDocs, ACircularToThreeAddresseesIsMergedMailedAndLogged)
{
    zv::net::test::SmtpTestServer server;
    start();
    SmtpServer = server.server();
    MyAddr = q("post@miljotilsyn.example");

    // The recipients: three water works marked in the addressee list.
    auto* addressees = openList<TfrmBrowseAdrMain>("acAdr");
    ASSERT_NE(addressees, nullptr);
    const char* codes[] = {"VV0501", "VV0503", "VV0504"};
    QStringList names, mails;
    for (const char* code : codes) {
        goToRow(*addressees, "REKV", q(code));
        addressees->Model()->setMarked(addressees->Model()->currentRow(), true);
        names << record("NMKADR", "REKV", q(code)).text("NAVN").trimmed();
        mails << record("NMKADR", "REKV", q(code)).text("EPOST").trimmed();
    }
    trigger(addressees, "acSekundDok");
    EXPECT_EQ(dialogs->texts(), QStringList{q("Laget sekundærfil med 3 poster!")});
    dialogs->clear();

    TfrmEdtArkiv* card = openCard("Krav om prøvetaking av drikkevann");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    const QString document = card->DocumentPath();
    const auto before = storedRows("NMKRSKRV", "JRNLNR", key.mid(2)).size();

    // "&Rundskriv": one letter per recipient, their lines in place of the card's.
    trigger(card, "acRundskriv");
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const QString merged = QDir(LocalPath).filePath(q("flettet.doc"));
    ASSERT_TRUE(QFile::exists(merged));
    const QString letters = zv::office::TextDocument::open(merged).text();
    for (const QString& name : names) EXPECT_EQ(letters.count(name), 1) << name.toStdString();
    EXPECT_FALSE(letters.contains(q("Krøderen Camping")));
    EXPECT_EQ(letters.count(q("Drikkevannet fra private brønner")), 3);
    EXPECT_FALSE(QFile::exists(QDir(LocalPath).filePath(q("tempfil.dot"))));
    EXPECT_EQ(storedRows("NMKRSKRV", "JRNLNR", key.mid(2)).size(), before + 3);
    EXPECT_EQ(card->Pages()->tabText(card->Pages()->currentIndex()), q("Rundskriv"));
    EXPECT_EQ(card->CircularList()->topLevelItemCount(), int(before + 3));
    // Merging again to the same recipients logs nobody twice.
    trigger(card, "acRundskriv");
    EXPECT_EQ(storedRows("NMKRSKRV", "JRNLNR", key.mid(2)).size(), before + 3);

    // "Rundskriv E&post": one mail to each, the letter attached; each logged.
    const auto mailedBefore = storedRows("NMKRSKRVMAIL", "JRNLNR", key.mid(2)).size();
    trigger(card, "acRundskrivMail");
    EXPECT_EQ(dialogs->texts().last(), q("Rundskrivet er sendt til 3 mottakere."));
    const auto received = server.waitFor(3);
    ASSERT_EQ(received.size(), 3u);
    QStringList to;
    for (const auto& mail : received) {
        ASSERT_EQ(mail.to.size(), 1u);
        to << QString::fromStdString(mail.to[0]);
        EXPECT_EQ(mail.from, "post@miljotilsyn.example");
        EXPECT_NE(mail.data.find("filename=\"" + QFileInfo(document).completeBaseName().toStdString() + ".odt\""),
                  std::string::npos);
    }
    to.sort();
    mails.sort();
    EXPECT_EQ(to, mails);
    EXPECT_EQ(storedRows("NMKRSKRVMAIL", "JRNLNR", key.mid(2)).size(), mailedBefore + 3);
    EXPECT_EQ(card->Pages()->tabText(card->Pages()->currentIndex()), q("Rundskriv - Mail"));
    closeCard(card, true);
}

// "Send dokument som vedlegg / e-post" on the addressee's tab "Arkiv": the
// mail to the addressee with the card's document attached is shown to the
// user, who may change it; "Send" sends it through the office's server. A
// mail that cannot go is told and the window stays with what was written.
TEST_F(ArchiveDocs, ACardsDocumentIsMailedToItsAddresseeFromTheAddresseesArchiveTab)
{
    zv::net::test::SmtpTestServer server;
    start();
    MyAddr = q("post@miljotilsyn.example");
    auto* cards = addresseeTab<TfrmBrwArkiv>(q("100112"), q("Arkiv"));
    ASSERT_NE(cards, nullptr);
    toRow(*cards, "OVERSKRIFT", q("Vedtak om skjenkebevilling"));
    const QString document = ArchiveDocumentPath(DocPath, *cards->ListTable());
    ASSERT_TRUE(QFile::exists(document)) << document.toStdString();
    // The window starts with the addressee's own address, the user may change it.
    const QString storedAddress = record("NMKADR", "REKV", q("100112")).text("EPOST").trimmed();
    const QString address = q("post@pizzeria-roma.example");
    const QString name = record("NMKADR", "REKV", q("100112")).text("NAVN").trimmed();

    // The row's menu offers the command for a card with a document.
    auto* menu = cards->findChild<QMenu*>(q("popGrid"));
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(10, 10));
    auto* send = cards->findChild<QAction*>(q("acAttachment"));
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(send->isEnabled());
    menu->hide();

    QStringList said;
    WhenShown mail(QStringLiteral("frmDlgSendDokument"), [&](QWidget* w) {
        auto* to = w->findChild<QLineEdit*>(q("eTil"));
        auto* subject = w->findChild<QLineEdit*>(q("eEmne"));
        auto* text = w->findChild<QPlainTextEdit*>(q("mTekst"));
        ASSERT_TRUE(to && subject && text);
        EXPECT_EQ(to->text(), storedAddress);
        EXPECT_EQ(subject->text(), q("Brev "));
        EXPECT_TRUE(text->toPlainText().startsWith(q("Til ") + name)) << text->toPlainText().toStdString();
        auto* sendButton = w->findChild<QPushButton*>(q("BitBtn1"));
        // No mail server set: told, and the window stays.
        SmtpServer.clear();
        QTest::mouseClick(sendButton, Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        said << dialogs->texts().last();
        // A recipient typed wrong is refused before anything is sent.
        SmtpServer = server.server();
        to->clear();
        QTest::keyClicks(to, q("ikke en adresse"));
        QTest::mouseClick(sendButton, Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        said << dialogs->texts().last();
        // As the user puts it: the address back, a subject and a line added.
        to->clear();
        QTest::keyClicks(to, address);
        QTest::keyClicks(subject, q("om skjenkebevilling"));
        text->moveCursor(QTextCursor::Start);
        QTest::keyClicks(text, q("Vedlagt er vedtaket. "));
        QTest::mouseClick(sendButton, Qt::LeftButton);
    });
    send->trigger();
    ASSERT_EQ(mail.shown(), 1);
    EXPECT_EQ(said, (QStringList{q("Det er ikke satt noen SMTP-server i innstillingene."),
                                 q("\"ikke en adresse\" er ingen gyldig e-postadresse.")}));
    EXPECT_EQ(dialogs->texts().last(), q("Dokumentet er sendt til ") + address + q("."));

    const auto received = server.mails();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].from, "post@miljotilsyn.example");
    ASSERT_EQ(received[0].to.size(), 1u);
    EXPECT_EQ(QString::fromStdString(received[0].to[0]), address);
    const QString data = QString::fromStdString(received[0].data);
    EXPECT_TRUE(data.contains(q("Subject: Brev om skjenkebevilling"))) << data.left(600).toStdString();
    EXPECT_TRUE(data.contains(QFileInfo(document).completeBaseName() + q(".odt")));
    EXPECT_TRUE(data.contains(q("application/vnd.oasis.opendocument.text")));
}

// ---------------------------------------------------------------- the merge window

// Picks the template record of `code` in the chooser and merges with it.
void ChooseTemplate(QWidget* w, const char* code)
{
    auto* chooser = qobject_cast<TfrmMailMerge*>(w);
    ASSERT_NE(chooser, nullptr);
    QTableView* grid = chooser->Grid();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        grid->setCurrentIndex(grid->model()->index(row, 0));
        if (chooser->TemplateCode == QLatin1String(code)) break;
    }
    ASSERT_EQ(chooser->TemplateCode, QLatin1String(code));
    QTest::mouseClick(chooser->OkButton(), Qt::LeftButton);
}

TfrmMerging* MergeWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TfrmMerging*>(w); m && m->isVisible()) return m;
    return nullptr;
}

TEST_F(ArchiveDocs, TheMergeWindowMakesACardsLetterStepByStep)
{
    start();
    TfrmEdtArkiv* card = openCard("Melding om privat vannverk ved campingplassen");
    ASSERT_NE(card, nullptr);
    const QString document = card->DocumentPath();
    ASSERT_FALSE(QFile::exists(document));
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) { ChooseTemplate(w, "U1"); });
    trigger(card, "acMerge");
    EXPECT_EQ(chooser.shown(), 1);
    TfrmMerging* merging = MergeWindow();
    ASSERT_NE(merging, nullptr);
    EXPECT_EQ(merging->StepText(1), q("Start fletting: ") + document);
    EXPECT_TRUE(merging->StepText(2).endsWith(q("brev1.DOT"), Qt::CaseInsensitive)) << merging->StepText(2).toStdString();
    EXPECT_EQ(merging->StepText(3), q("Henter data..."));
    EXPECT_EQ(merging->StepText(10), q("Ferdig."));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();

    // The letter: the card's addressee, journal number and title.
    const QString text = zv::office::TextDocument::open(document).text();
    EXPECT_TRUE(text.contains(q("Krøderen Camping"))) << text.toStdString();
    EXPECT_TRUE(text.contains(q("Strandveien 88")));
    EXPECT_TRUE(text.contains(card->EditTable()->field(q("JRNLNR")).asString() + q(" / ")));
    EXPECT_TRUE(text.contains(q("Melding om privat vannverk ved campingplassen")));
    EXPECT_FALSE(text.contains(q("*start*")));

    // "Vis dokumentet" shows it and closes the window.
    QTest::mouseClick(merging->findChild<QPushButton*>(q("btnVis")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(word.edited, QStringList{document});
    closeCard(card, true);
}

// A document that could not be written ends the merge with a failure.
TEST_F(ArchiveDocs, AMergeWhoseDocumentCannotBeWrittenEndsInAFailure)
{
    start();
    TfrmEdtArkiv* card = openCard("Melding om privat vannverk ved campingplassen");
    ASSERT_NE(card, nullptr);
    const QString document = card->DocumentPath();
    // The word processor of another station holds the name.
    QDir().mkpath(QFileInfo(document).absolutePath());
    write(QDir(path()).relativeFilePath(QFileInfo(document).absolutePath() + q("/.~lock.") + QFileInfo(document).fileName() + q("#")),
          ",Ola Nordmann,stasjon2,06.05.2026 10:00,file:///home/ola;");
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) { ChooseTemplate(w, "U1"); });
    trigger(card, "acMerge");
    TfrmMerging* merging = MergeWindow();
    ASSERT_NE(merging, nullptr);
    EXPECT_EQ(merging->StepText(10), q("Dokumentet ble ikke laget."));
    EXPECT_FALSE(merging->findChild<QPushButton*>(q("btnVis"))->isEnabled());
    EXPECT_FALSE(QFile::exists(document));
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().last().contains(q("Ola Nordmann"))) << dialogs->texts().last().toStdString();
    merging->close();
    closeCard(card, false);
}

// The letter template of `file` in the demo folder, with a paragraph of two
// merge fields no merge fills: "999" and "TULL".
void AddUnknownFields(const QString& folder, const char* file)
{
    QString found;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = it.next();
        if (QFileInfo(name).fileName().compare(q(file), Qt::CaseInsensitive) == 0) found = name;
    }
    ASSERT_FALSE(found.isEmpty()) << file;
    zv::office::TextDocument doc = zv::office::TextDocument::open(found);
    auto paragraph = zv::office::XmlNode::element(q("text:p"));
    paragraph->append(zv::office::XmlNode::text(q("Ukjent felt A: [")));
    paragraph->append(zv::office::TextDocument::mergeField(q("999")));
    paragraph->append(zv::office::XmlNode::text(q("] B: [")));
    paragraph->append(zv::office::TextDocument::mergeField(q("TULL")));
    paragraph->append(zv::office::XmlNode::text(q("]")));
    doc.body().append(std::move(paragraph));
    doc.save(found, zv::office::TextDocument::SaveMode::Replace);
}

// A merge names the template's fields it could not fill and saves the
// letter only when the user says so, as does the template editor's "Test
// fletting".
TEST_F(ArchiveDocs, AMergeNamesTheFieldsItCouldNotFillAndAsksBeforeSaving)
{
    start();
    AddUnknownFields(demo->path(), "brev1.DOT");
    const QString question = q("Disse flettefeltene i malen fikk ingen verdi og blir stående tomme:\r999, TULL\r\r"
                               "Vil du likevel lagre dokumentet?");
    TfrmEdtArkiv* card = openCard("Melding om privat vannverk ved campingplassen");
    ASSERT_NE(card, nullptr);
    const QString document = card->DocumentPath();
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) { ChooseTemplate(w, "U1"); });
    const struct {
        DialogButton answer;
        bool saved;
        const char* last;
    } answers[] = {{DialogButton::No, false, "Dokumentet ble ikke laget."},
                   {DialogButton::Yes, true, "Ferdig. Flettefelt uten verdi: 999, TULL"}};
    for (const auto& a : answers) {
        dialogs->clear();
        dialogs->answer(a.answer);
        trigger(card, "acMerge");
        TfrmMerging* merging = MergeWindow();
        ASSERT_NE(merging, nullptr);
        EXPECT_EQ(dialogs->texts(), QStringList{question});
        EXPECT_EQ(merging->StepText(10), q(a.last));
        EXPECT_EQ(QFile::exists(document), a.saved);
        merging->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(zv::office::TextDocument::open(document).text().contains(q("Ukjent felt A: [] B: []")));
    closeCard(card, true);

    // "Test fletting" in the journal's template editor.
    auto* journal = shownList<TfrmBrwArkivMain>();
    ASSERT_NE(journal, nullptr);
    QStringList outputs;
    WhenShown editor(QStringLiteral("frmMalMaker"), [&](QWidget* w) {
        auto* maker = qobject_cast<TfrmMalMaker*>(w);
        ASSERT_NE(maker, nullptr);
        maker->ChooseTemplateFile = [&] {
            QString found;
            for (QDirIterator it(demo->path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                if (const QString f = it.next(); QFileInfo(f).fileName().compare(q("brev1.DOT"), Qt::CaseInsensitive) == 0)
                    found = f;
            return found;
        };
        maker->Action("acOpen")->trigger();
        for (DialogButton answer : {DialogButton::No, DialogButton::Yes}) {
            dialogs->clear();
            dialogs->answer(answer);
            maker->Action("acTest")->trigger();
            EXPECT_EQ(dialogs->texts(), QStringList{question});
            outputs << (QFile::exists(maker->TestOutput()) ? maker->TestOutput() : QString());
        }
        if (!outputs.value(1).isEmpty()) {
            EXPECT_TRUE(zv::office::TextDocument::open(outputs.value(1)).text().contains(q("Ukjent felt A: [] B: []")));
        }
        maker->close();
    });
    journal->findChild<QAction*>(QStringLiteral("acMalmaker"))->trigger();
    EXPECT_EQ(editor.shown(), 1);
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_TRUE(outputs[0].isEmpty()) << "saved though the answer was No";
    EXPECT_FALSE(outputs[1].isEmpty()) << "not saved though the answer was Yes";
}

// Shift+click marks the rows from the row clicked last to the one clicked,
// as Ctrl+click marks one: "Slett" then deletes the marked rows.
TEST_F(ArchiveDocs, ShiftClickMarksARangeThatSlettDeletes)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString key = cardKey(*card);
    clickTab(card->Pages(), QStringLiteral("Vedlegg"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    scanAttachments(list, docs, {q("A.txt"), q("B.txt"), q("C.txt"), q("D.txt"), q("E.txt")});
    const QStringList before = attachmentNames(key);
    ASSERT_EQ(before.size(), list->Model()->rowCount());
    ASSERT_GE(before.size(), 5);
    QTableView* view = grid(list);
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(list->Model()->index(row, 1)).center());
    };
    // A click on the second row, Shift+click on the fourth: three rows.
    click(1, Qt::NoModifier);
    click(3, Qt::ShiftModifier);
    ASSERT_EQ(list->Model()->markedCount(), 3);
    // Shift+click from the same row the other way: the range in place of
    // the marks there were.
    click(0, Qt::ShiftModifier);
    ASSERT_EQ(list->Model()->markedCount(), 2);
    QStringList marked;
    const int column = list->Model()->columns().indexOf(q("FILNAVN"));
    for (int row = 0; row < 2; ++row)
        marked << list->Model()->data(list->Model()->index(row, column)).toString().trimmed();
    EXPECT_TRUE(list->Model()->isMarked(0) && list->Model()->isMarked(1));
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(list, "DataSetDelete1");
    EXPECT_EQ(dialogs->texts(), QStringList{q("Slette disse 2 postene?")});
    QStringList expected = before;
    for (const QString& name : marked)
        expected.removeOne(name);
    EXPECT_EQ(attachmentNames(key), expected);
    closeCard(card, false);
}

// ---------------------------------------------------------------- inspections

class InspectionDocs : public ArchiveDocs {
protected:
    TfrmEdtMhvMain* openInspection(const char* rekv)
    {
        auto* list = openList<TfrmBrwMhvMain>("acBefaring");
        if (!list) return nullptr;
        goToRow(*list, "VIRID", record("NMKADR", "REKV", q(rekv)).text("VIRID"));
        list->OpenRow();
        return recordWindow<TfrmEdtMhvMain>(*list);
    }
    int cardCount() const
    {
        TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(q("NMK01.DBF"));
        t.open();
        return t.recordCount();
    }
    // The journal's last card, as stored.
    std::map<QString, QString> lastCard() const
    {
        TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(q("NMK01.DBF"));
        t.setIndexName(q("NMK011"));
        t.open();
        t.last();
        std::map<QString, QString> r;
        for (const char* f : {"AAR", "JRNLNR", "INNUT", "REKV", "OVERSKRIFT", "STATUS", "ARKTYP", "TIDLAAR", "TIDLNR"})
            r[q(f)] = t.field(q(f)).asString();
        r[q("REGDATO")] = t.field(q("REGDATO")).asDate().toString(Qt::ISODate);
        return r;
    }
};

TEST_F(InspectionDocs, AnInspectionsDocumentIsMergedWithItsDecisionsAndArchived)
{
    start();
    TfrmEdtMhvMain* inspection = openInspection("100106");
    ASSERT_NE(inspection, nullptr);
    const QString tsnid = inspection->EditTable()->field(q("TSNID")).asString();
    const int cards = cardCount();
    WhenShown archiveData(QStringLiteral("frmTsnRapport"), [](QWidget* w) {
        auto* dialog = qobject_cast<TfrmTsnRapport*>(w);
        EXPECT_EQ(dialog->TilFraRekv()->text(), q("100106"));
        EXPECT_EQ(dialog->Overskrift()->text(), q("Tilsynsdokument MHV"));
        dialog->Overskrift()->selectAll();
        QTest::keyClick(dialog->Overskrift(), Qt::Key_Delete);
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
        QTest::keyClicks(dialog->Overskrift(), q("Rapport etter befaring"));
        QTest::keyClick(dialog->Overskrift(), Qt::Key_Tab);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) { ChooseTemplate(w, "H1"); });
    trigger(inspection, "acFlett");
    EXPECT_EQ(archiveData.shown(), 1);
    EXPECT_EQ(chooser.shown(), 1);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();

    // A new card of the journal for the document, and the row that ties it
    // to the inspection.
    ASSERT_EQ(cardCount(), cards + 1);
    const auto card = lastCard();
    EXPECT_EQ(card.at(q("INNUT")), q("M"));
    EXPECT_EQ(card.at(q("REKV")), q("100106"));
    EXPECT_EQ(card.at(q("OVERSKRIFT")).trimmed(), q("Rapport etter befaring"));
    EXPECT_EQ(card.at(q("STATUS")), q("U"));
    EXPECT_EQ(card.at(q("ARKTYP")), q("P"));
    const auto rows = storedRows("NMKMHR", "JRNLNR", card.at(q("JRNLNR")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(q("TSNID")), tsnid);
    EXPECT_EQ(rows[0].at(q("OVER")), q("Rapport etter befari"));   // as much as OVER holds
    EXPECT_EQ(rows[0].at(q("RAPID")).size(), 7);

    // The document: the inspection's letter with its decisions in place of
    // the marker.
    const QString document = ArchiveDocumentPath(DocPath, card.at(q("AAR")), card.at(q("JRNLNR")),
                                                 QDate::fromString(card.at(q("REGDATO")), Qt::ISODate));
    ASSERT_TRUE(QFile::exists(document)) << document.toStdString();
    const QString text = zv::office::TextDocument::open(document).text();
    EXPECT_TRUE(text.contains(q("Rapport etter befaring")));
    EXPECT_TRUE(text.contains(q("Lukt fra ventilasjonsanlegg"))) << text.toStdString();
    // The inspection's remarks and representative in the archive items 8 and 27.
    EXPECT_TRUE(text.contains(q("Befaring etter klage på lukt fra naboer i Elvegata.")));
    EXPECT_TRUE(text.contains(q("Kontaktperson: Daglig leder")));
    EXPECT_FALSE(text.contains(q("*vedtak*")));
    EXPECT_FALSE(QFile::exists(QDir(LocalPath).filePath(q("vedtak.doc"))));

    TfrmMerging* merging = MergeWindow();
    ASSERT_NE(merging, nullptr);
    EXPECT_EQ(merging->StepText(24), q("Registrerer ArkivKort..."));
    EXPECT_EQ(merging->StepText(25), q("Registrerer TilsynsDokument MHV..."));
    EXPECT_EQ(merging->StepText(10), q("Ferdig."));
    EXPECT_TRUE(merging->findChild<QPushButton*>(q("btnArkivkort"))->isVisible());
    merging->close();

    // The "Dokumenter" tab lists it.
    TfrmBrowse* documents = inspection->Tabs()->List(q("Dokumenter"));
    ASSERT_NE(documents, nullptr);
    EXPECT_TRUE(documents->ListTable()->locate({q("JRNLNR")}, {card.at(q("JRNLNR"))}));
    inspection->close();
}

// "Kun arkivkort": the card and the row, no document, and the window goes.
// The inspection window is modal where the addressee's tab opens it; the
// merge window it opens is its own, so "Vis dokumentet" and "Avslutt" take
// a click, and its bar shows the whole work done at "Ferdig.".
TEST_F(InspectionDocs, TheMergeWindowOfAModalInspectionTakesItsClicksAndEndsAtAFullBar)
{
    start();
    TestDocuments docs;
    TfrmEdtMhvMain* inspection = openInspection("100106");
    ASSERT_NE(inspection, nullptr);
    inspection->hide();
    inspection->setWindowModality(Qt::ApplicationModal);
    inspection->show();
    ASSERT_EQ(QApplication::activeModalWidget(), inspection);
    WhenShown archiveData(QStringLiteral("frmTsnRapport"), [](QWidget* w) {
        QTest::mouseClick(qobject_cast<TfrmTsnRapport*>(w)->OkButton(), Qt::LeftButton);
    });
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) { ChooseTemplate(w, "H1"); });
    // Each button ends one merge: "Avslutt" the first, "Vis dokumentet" the second.
    for (const char* button : {"btnAvslutt", "btnVis"}) {
        SCOPED_TRACE(button);
        trigger(inspection, "acFlett");
        TfrmMerging* merging = MergeWindow();
        ASSERT_NE(merging, nullptr);
        EXPECT_EQ(merging->parentWidget(), inspection);
        EXPECT_EQ(merging->StepText(10), q("Ferdig."));
        auto* bar = merging->findChild<QProgressBar*>(q("ProgressBar1"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->value(), bar->maximum());
        docs.opened.clear();
        QPointer<TfrmMerging> alive(merging);
        QTest::mouseClick(merging->findChild<QPushButton*>(q(button)), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(alive.isNull() || !alive->isVisible());
        EXPECT_EQ(docs.opened.size(), qstrcmp(button, "btnVis") == 0 ? 1 : 0);
    }
    EXPECT_EQ(chooser.shown(), 2);
    inspection->close();
}

TEST_F(InspectionDocs, OnlyTheCardRegistersWithoutADocument)
{
    start();
    TfrmEdtMhvMain* inspection = openInspection("100111");
    ASSERT_NE(inspection, nullptr);
    const int cards = cardCount();
    WhenShown archiveData(QStringLiteral("frmTsnRapport"), [](QWidget* w) {
        QTest::mouseClick(qobject_cast<TfrmTsnRapport*>(w)->OkButton(), Qt::LeftButton);
    });
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) {
        QTest::mouseClick(qobject_cast<TfrmMailMerge*>(w)->OnlyCardButton(), Qt::LeftButton);
    });
    trigger(inspection, "acFlett");
    QApplication::processEvents();
    ASSERT_EQ(cardCount(), cards + 1);
    const auto card = lastCard();
    EXPECT_EQ(card.at(q("OVERSKRIFT")).trimmed(), q("Tilsynsdokument MHV"));
    EXPECT_EQ(storedRows("NMKMHR", "JRNLNR", card.at(q("JRNLNR"))).size(), 1u);
    EXPECT_FALSE(QFile::exists(ArchiveDocumentPath(DocPath, card.at(q("AAR")), card.at(q("JRNLNR")),
                                                   QDate::fromString(card.at(q("REGDATO")), Qt::ISODate))));
    EXPECT_EQ(MergeWindow(), nullptr);
    inspection->close();
}

// An outgoing card handed over to an inspection becomes its document: no
// second card; a hand-over left without a merge leaves no reference card.
TEST_F(InspectionDocs, AHandedOverCardIsTheInspectionsDocumentAndACancelledHandOverIsForgotten)
{
    start();
    TfrmEdtArkiv* card = openCard("Varsel om tilsyn etter klage på lukt");
    ASSERT_NE(card, nullptr);
    auto* tilMhv = card->findChild<QAction*>(q("acTilMhv"));
    ASSERT_TRUE(tilMhv->isVisible());
    const int cards = cardCount();

    const QString jrnlnr = card->EditTable()->field(q("JRNLNR")).asString();
    const QString document = card->DocumentPath();

    // Cancelled: the new inspection is closed unsaved; the hand-over is forgotten.
    {
        WhenShown cancel(QStringLiteral("frmEdtMhvMain"), [this](QWidget* w) {
            auto* form = qobject_cast<TfrmEdtMhvMain*>(w);
            EXPECT_TRUE(form->EditTable()->editing());
            EXPECT_GT(dmLookup->RefRecNo, 0);
            dialogs->answer(DialogButton::No);
            form->close();
        });
        tilMhv->trigger();
        EXPECT_EQ(cancel.shown(), 1);
    }
    EXPECT_EQ(dmLookup->RefRecNo, -9);
    EXPECT_TRUE(dmLookup->RefRekv.isEmpty());
    dialogs->clear();

    // Merged: the inspection saved, then "Flett dokument" takes the card.
    WhenShown inspect(QStringLiteral("frmEdtMhvMain"), [this](QWidget* w) {
        auto* form = qobject_cast<TfrmEdtMhvMain*>(w);
        ASSERT_TRUE(zv::test::Activate(form));
        auto* kind = form->findChild<QComboBox*>(q("dbcGjelder"));
        kind->setCurrentIndex(kind->findText(q("Befaring")));
        emit kind->activated(kind->currentIndex());
        type(form, "dbkalTilsynsDato", zv::sys::Clock::current().today().toString(q("dd.MM.yyyy")));
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        trigger(form, "acFlett");
        form->close();
    });
    WhenShown archiveData(QStringLiteral("frmTsnRapport"), [](QWidget* w) {
        auto* dialog = qobject_cast<TfrmTsnRapport*>(w);
        EXPECT_EQ(dialog->Overskrift()->text(), q("Varsel om tilsyn etter klage på lukt"));
        // The addressee's fixed copy recipient for inspections.
        EXPECT_EQ(dialog->KopiTil(0)->text(), q("100108"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) { ChooseTemplate(w, "H1"); });
    tilMhv->trigger();
    EXPECT_EQ(inspect.shown(), 1);
    EXPECT_EQ(archiveData.shown(), 1);
    EXPECT_EQ(cardCount(), cards);
    const auto rows = storedRows("NMKMHR", "JRNLNR", jrnlnr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(QFile::exists(document));
    EXPECT_EQ(dmLookup->RefRecNo, -9);
    if (TfrmMerging* merging = MergeWindow()) merging->close();

    // Handed over again: the card is already an inspection's document.
    dialogs->answer(DialogButton::No);
    tilMhv->trigger();
    EXPECT_TRUE(dialogs->texts().last().startsWith(q("Et MHV-tilsynsdokument med JrnlNr: ") + jrnlnr));
    closeCard(card, false);
}

// ---------------------------------------------------------------- deleting documents

TEST_F(InspectionDocs, DeletingAnInspectionDocumentAnswersFirstThenTheCardTheFileAndTheRow)
{
    start();
    // An earlier card: voided on the user's word, or left with its file.
    TfrmEdtMhvMain* inspection = openInspection("100106");
    ASSERT_NE(inspection, nullptr);
    clickTab(inspection->findChild<QTabWidget*>(q("PageControl1")), q("Dokumenter"));
    TfrmBrowse* documents = inspection->Tabs()->List(q("Dokumenter"));
    ASSERT_NE(documents, nullptr);
    ASSERT_EQ(documents->Model()->rowCount(), 1);
    const QString jrnlnr = documents->ListTable()->field(q("JRNLNR")).asString();
    const auto card = record("NMK01", "JRNLNR", jrnlnr);
    const QString file = ArchiveDocumentPath(DocPath, card.text("AAR"), jrnlnr,
                                             QDate::fromString(card.text("REGDATO"), Qt::ISODate));
    ASSERT_TRUE(QFile::exists(file));

    // The question names the document by its year and number, as the list shows them.
    const QString named = q("Skal dokumentet «") + documents->ListTable()->field(q("AAR")).asString().trimmed() +
                          QLatin1Char(' ') + jrnlnr.trimmed() + q("» slettes?");
    dialogs->answer(DialogButton::Yes).answer(DialogButton::No);
    trigger(documents, "DataSetDelete1");
    EXPECT_EQ(dialogs->texts(), (QStringList{named,
                                             q("Kan bare slette det siste arkivkortet. Vil du merke kortet som Makulert?!")}));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(storedRows("NMKMHR", "JRNLNR", jrnlnr).size(), 1u);
    EXPECT_EQ(record("NMK01", "JRNLNR", jrnlnr).text("OVERSKRIFT").trimmed(), q("Tilsynsrapport etter befaring"));

    dialogs->clear();
    dialogs->answer(DialogButton::Yes).answer(DialogButton::Yes);
    trigger(documents, "DataSetDelete1");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(storedRows("NMKMHR", "JRNLNR", jrnlnr).empty());
    const auto voided = record("NMK01", "JRNLNR", jrnlnr);
    EXPECT_EQ(voided.text("OVERSKRIFT").trimmed(),
              q("****** Makulert ") + zv::sys::Clock::current().today().toString(q("dd.MM.yyyy")) + q(" av ADM ******"));
    EXPECT_TRUE(voided.table->field(q("MERKNAD")).asString().endsWith(q("Original overskrift: Tilsynsrapport etter befaring")));
    inspection->close();

    // The journal's last card: deleted with its document; but not while
    // another station has the document open.
    dialogs->clear();
    inspection = openInspection("100111");
    ASSERT_NE(inspection, nullptr);
    clickTab(inspection->findChild<QTabWidget*>(q("PageControl1")), q("Dokumenter"));
    documents = inspection->Tabs()->List(q("Dokumenter"));
    ASSERT_NE(documents, nullptr);
    const QString last = documents->ListTable()->field(q("JRNLNR")).asString();
    const auto lastCard = record("NMK01", "JRNLNR", last);
    const QString lastFile = ArchiveDocumentPath(DocPath, lastCard.text("AAR"), last,
                                                 QDate::fromString(lastCard.text("REGDATO"), Qt::ISODate));
    const QString lock = QFileInfo(lastFile).absolutePath() + q("/.~lock.") + QFileInfo(lastFile).fileName() + q("#");
    write(QDir(path()).relativeFilePath(lock), ",Ola Nordmann,stasjon2,06.05.2026 10:00,file:///home/ola;");
    dialogs->answer(DialogButton::Yes).answer(DialogButton::No);
    trigger(documents, "DataSetDelete1");
    EXPECT_EQ(dialogs->texts().last(),
              q("Dokumentet er ferdig behandlet. Vil du gå til Arkivdelen for å endre status, og slette dokumentet?"));
    EXPECT_TRUE(QFile::exists(lastFile));
    EXPECT_TRUE(record("NMK01", "JRNLNR", last).found);

    QFile::remove(lock);
    dialogs->clear();
    dialogs->answer(DialogButton::Yes).answer(DialogButton::Yes);
    trigger(documents, "DataSetDelete1");
    EXPECT_EQ(dialogs->texts().last(), q("Vil du slette arkivkortet også?"));
    EXPECT_FALSE(QFile::exists(lastFile));
    EXPECT_FALSE(record("NMK01", "JRNLNR", last).found);
    EXPECT_TRUE(storedRows("NMKMHR", "JRNLNR", last).empty());
    inspection->close();
}

// In server mode the references to a card are read from the served tables:
// the journal's last card that a copy recipient still names is only offered
// to be voided, and saying no leaves the card, the file and the row.
TEST_F(InspectionDocs, AReferencedLastCardIsNotDeletedThroughTheServer)
{
    if (!station) station = std::make_unique<zv::test::ServedStation>(demo->path());
    ASSERT_TRUE(station->ok());
    ASSERT_TRUE(ServerMode);
    start();
    TfrmEdtMhvMain* inspection = openInspection("100111");
    ASSERT_NE(inspection, nullptr);
    clickTab(inspection->findChild<QTabWidget*>(q("PageControl1")), q("Dokumenter"));
    TfrmBrowse* documents = inspection->Tabs()->List(q("Dokumenter"));
    ASSERT_NE(documents, nullptr);
    const QString last = documents->ListTable()->field(q("JRNLNR")).asString();
    const auto card = record("NMK01", "JRNLNR", last);
    ASSERT_EQ(lastCard()[q("JRNLNR")], last) << "the demo's last card is this inspection's document";
    const QString file = ArchiveDocumentPath(DocPath, card.text("AAR"), last,
                                             QDate::fromString(card.text("REGDATO"), Qt::ISODate));
    ASSERT_TRUE(QFile::exists(file));
    {
        TableDataSet copies;
        copies.setDatabaseName(demo->path());
        copies.setTableName(q("NMKKOPI.DBF"));
        copies.open();
        copies.append();
        copies.field(q("AAR")).setValue(card.text("AAR"));
        copies.field(q("JRNLNR")).setValue(last);
        copies.field(q("VIRID")).setValue(q("1000001"));
        copies.post();
    }
    const int cards = cardCount();

    dialogs->answer(DialogButton::Yes).answer(DialogButton::No);
    trigger(documents, "DataSetDelete1");
    EXPECT_EQ(dialogs->texts().last(), q("Kan bare slette det siste arkivkortet. Vil du merke kortet som Makulert?!"));
    EXPECT_EQ(cardCount(), cards);
    EXPECT_TRUE(record("NMK01", "JRNLNR", last).found);
    EXPECT_EQ(record("NMK01", "JRNLNR", last).text("OVERSKRIFT"), card.text("OVERSKRIFT"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(storedRows("NMKMHR", "JRNLNR", last).size(), 1u);
    inspection->close();
}

// ---------------------------------------------------------------- every document reachable by its name

// Two reports whose names begin alike past the 30 characters a row keeps
// each get an entry of their own; no question is asked, and each opens
// with its own text. The January report dropped again is offered as the
// entry it would replace, named by its entry and its whole name.
TEST_F(ArchiveDocs, TwoLongNamesThatBeginAlikeKeepAnEntryEach)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString zip = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    TfrmBrowse* list = attachments(card);
    ASSERT_NE(list, nullptr);
    const QStringList before = attachmentNames(cardKey(*card));

    const QString january = q("Tilsynsrapport Kafé Elvebredden januar 2026.txt");
    const QString february = q("Tilsynsrapport Kafé Elvebredden februar 2026.txt");
    scan(list, docs, q("skann"), january, "Januar: alt i orden.");
    scan(list, docs, q("skann"), february, "Februar: avvik i kjølerommet.");
    EXPECT_FALSE(dialogs->texts().join(QLatin1Char('|')).contains(q("finnes fra før"))) << shownTexts().toStdString();

    const QString januaryEntry = q("Tilsynsrapport Kafé Elvebr.txt");
    const QString februaryEntry = q("Tilsynsrapport Kafé Elve~2.txt");
    QStringList expected = before;
    expected << januaryEntry << februaryEntry;
    expected.sort();
    EXPECT_EQ(attachmentNames(cardKey(*card)), expected);
    EXPECT_EQ(entryNames(zip), expected);
    for (const QString& name : {januaryEntry, februaryEntry})
        EXPECT_LE(name.size(), 30);
    EXPECT_EQ(openRow(list, docs, januaryEntry), QByteArray("Januar: alt i orden."));
    EXPECT_EQ(openRow(list, docs, februaryEntry), QByteArray("Februar: avvik i kjølerommet."));

    // The January report again, from another folder: the question names the
    // entry it replaces; Ja replaces that one only.
    dialogs->clear();
    docs.scans = {write(q("rettet/") + january, "Januar: rettet.")};
    dialogs->answer(DialogButton::Yes);
    trigger(list, "acScan");
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_EQ(dialogs->texts().first(), januaryEntry + q(" (") + january + q(") finnes fra før. Vil du overskrive?"));
    EXPECT_EQ(attachmentNames(cardKey(*card)), expected);
    EXPECT_EQ(openRow(list, docs, januaryEntry), QByteArray("Januar: rettet."));
    EXPECT_EQ(openRow(list, docs, februaryEntry), QByteArray("Februar: avvik i kjølerommet."));

    closeCard(card, false);
    sweep();
}

// A name with a dash Word puts in ("–") is stored as the tables can hold it,
// the same in the row and in the archive: it opens, and "Slett" takes row
// and entry. An entry an older program stored with the dash itself, under
// a row that holds "-", is found by the row all the same, and so is one
// stored under a long name whose row kept its first 30 characters.
TEST_F(ArchiveDocs, ANameWithAWordDashOpensAndDeletesCleanly)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString aar = card->EditTable()->field(q("AAR")).asString();
    const QString jrnlnr = card->EditTable()->field(q("JRNLNR")).asString();
    const QString zip = ArchiveDocumentPath(DocPath, *card->EditTable(), ArchiveExt::Zip);
    TfrmBrowse* list = attachments(card);
    ASSERT_NE(list, nullptr);
    const QStringList before = attachmentNames(aar + jrnlnr);

    scan(list, docs, q("skann"), q("Tilsyn \u2013 mars.txt"), "Tilsyn i mars.");
    QStringList expected = before;
    expected << q("Tilsyn - mars.txt");
    expected.sort();
    EXPECT_EQ(attachmentNames(aar + jrnlnr), expected);
    EXPECT_EQ(entryNames(zip), expected);
    EXPECT_EQ(openRow(list, docs, q("Tilsyn - mars.txt")), QByteArray("Tilsyn i mars."));
    deleteRow(list, q("Tilsyn - mars.txt"));
    EXPECT_EQ(attachmentNames(aar + jrnlnr), before);
    EXPECT_EQ(entryNames(zip), before);

    // As an older program left it: the dash in the archive, "-" in the row.
    {
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(zip).constData(), 0, &code);
        ASSERT_NE(z, nullptr);
        static const char text[] = "Gammel rapport.";
        ASSERT_GE(zip_file_add(z, "Gammel \xE2\x80\x93 rapport.txt", zip_source_buffer(z, text, sizeof text - 1, 0),
                               ZIP_FL_ENC_UTF_8),
                  0);
        static const char longText[] = "Rapport fra mars.";
        ASSERT_GE(zip_file_add(z, "Tilsynsrapport Kaf\xC3\xA9 Elvebredden mars 2025.txt",
                               zip_source_buffer(z, longText, sizeof longText - 1, 0), ZIP_FL_ENC_UTF_8),
                  0);
        ASSERT_EQ(zip_close(z), 0);
        TableDataSet rows;
        rows.setDatabaseName(demo->path());
        rows.setTableName(QStringLiteral("NMKVEDL.DBF"));
        rows.open();
        rows.append();
        rows.field(q("AAR")).setValue(aar);
        rows.field(q("JRNLNR")).setValue(jrnlnr);
        rows.field(q("FILNAVN")).setValue(q("Gammel - rapport.txt"));
        rows.field(q("MERKNAD")).setValue(q("Gammel rapport"));
        rows.post();
        // A long name the row was given whole and kept its first 30 characters of.
        rows.append();
        rows.field(q("AAR")).setValue(aar);
        rows.field(q("JRNLNR")).setValue(jrnlnr);
        rows.field(q("FILNAVN")).setValue(q("Tilsynsrapport Kafé Elvebredde"));
        rows.field(q("MERKNAD")).setValue(q("Tilsynsrapport mars"));
        rows.post();
    }
    list->ListTable()->refresh();
    sweep();
    EXPECT_EQ(openRow(list, docs, q("Gammel - rapport.txt")), QByteArray("Gammel rapport."));
    EXPECT_EQ(openRow(list, docs, q("Tilsynsrapport Kafé Elvebredde")), QByteArray("Rapport fra mars."));
    deleteRow(list, q("Gammel - rapport.txt"));
    deleteRow(list, q("Tilsynsrapport Kafé Elvebredde"));
    EXPECT_EQ(attachmentNames(aar + jrnlnr), before);
    EXPECT_EQ(entryNames(zip), before);

    closeCard(card, false);
    sweep();
}

// "Reg. dato" moved to another month takes the card's documents to that
// month's folder in one step: a file of the same name already there refuses
// the save and moves nothing; once it is gone the save moves the main
// document, its PDF and its attachment archive, and each opens from the
// card. A save that fails after the move (another station holds the card)
// puts them back. "Slett" then takes the attachment from the moved archive.
TEST_F(ArchiveDocs, ACardMovedToAnotherMonthTakesItsDocumentsAlong)
{
    start();
    TestDocuments docs;
    TfrmEdtArkiv* card = openCard("Krav om prøvetaking av drikkevann");
    ASSERT_NE(card, nullptr);
    TableDataSet& t = *card->EditTable();
    const QString aar = card->EditTable()->field(q("AAR")).asString();
    const QString jrnlnr = card->EditTable()->field(q("JRNLNR")).asString();
    const QDate registered = t.field(q("REGDATO")).asDate();
    const QDate moved = registered.addMonths(-2);
    auto at = [&](const QDate& date, const QString& ext) { return ArchiveDocumentPath(DocPath, aar, jrnlnr, date, ext); };
    const QString document = at(registered, ArchiveExt::Doc);
    ASSERT_TRUE(QFileInfo(document).isFile()) << document.toStdString();
    QFile(document).copy(at(registered, ArchiveExt::Pdf));
    TfrmBrowse* list = attachments(card);
    ASSERT_NE(list, nullptr);
    scan(list, docs, q("skann"), q("Prøvetakingsplan.txt"), "Tre prøver i uke 20.");
    ASSERT_TRUE(QFileInfo(at(registered, ArchiveExt::Zip)).isFile());
    const QByteArray letter = [&] {
        QFile f(document);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    zv::test::ClickTab(card->Pages(), QStringLiteral("Arkivkort"));

    // A file of that name in the new month's folder: nothing moves.
    QDir().mkpath(QFileInfo(at(moved, ArchiveExt::Zip)).absolutePath());
    const QString blocker = QFileInfo(at(moved, ArchiveExt::Zip)).absolutePath() + q("/") + QFileInfo(at(registered, ArchiveExt::Zip)).fileName();
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    typeInto(card, "dRegDato", moved.toString(QStringLiteral("dd.MM.yyyy")));
    dialogs->clear();
    EXPECT_FALSE(save(card));
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().last().contains(q("finnes der fra før"))) << shownTexts().toStdString();
    for (const QString& ext : {ArchiveExt::Doc, ArchiveExt::Pdf, ArchiveExt::Zip})
        EXPECT_TRUE(QFileInfo(at(registered, ext)).isFile()) << ext.toStdString();
    EXPECT_EQ(storedDate(aar, jrnlnr), registered);

    // Gone: the save moves all three.
    QFile::remove(blocker);
    EXPECT_TRUE(save(card)) << shownTexts().toStdString();
    EXPECT_EQ(storedDate(aar, jrnlnr), moved);
    for (const QString& ext : {ArchiveExt::Doc, ArchiveExt::Pdf, ArchiveExt::Zip}) {
        EXPECT_FALSE(QFileInfo(at(registered, ext)).exists()) << ext.toStdString();
        EXPECT_TRUE(QFileInfo(at(moved, ext)).isFile()) << ext.toStdString();
    }
    sweep();

    // Each opens from the card.
    docs.opened.clear();
    trigger(card, "acOpenDoc");
    ASSERT_EQ(docs.opened.size(), 1);
    EXPECT_EQ(QFileInfo(docs.opened.last()).absoluteFilePath(), QFileInfo(at(moved, ArchiveExt::Doc)).absoluteFilePath());
    EXPECT_EQ(docs.contents.last(), letter);
    list = attachments(card);
    EXPECT_EQ(openRow(list, docs, q("Prøvetakingsplan.txt")), QByteArray("Tre prøver i uke 20."));
    zv::test::ClickTab(card->Pages(), QStringLiteral("Arkivkort"));

    // Another station holds the card: the save fails after the move, and
    // the documents come back to the month the card still has.
    {
        TableDataSet other;
        other.setDatabaseName(demo->path());
        other.setTableName(QStringLiteral("NMK01.DBF"));
        other.open();
        ASSERT_TRUE(other.locate({q("AAR"), q("JRNLNR")}, {aar, jrnlnr}));
        ASSERT_TRUE(other.lockRecord(other.recNo()));
        typeInto(card, "dRegDato", registered.toString(QStringLiteral("dd.MM.yyyy")));
        dialogs->clear();
        dialogs->answer(DialogButton::No);   // "Vil du forsøke igjen?"
        save(card);
        EXPECT_TRUE(dialogs->texts().join(QLatin1Char('|')).contains(q("forsøke igjen"))) << shownTexts().toStdString();
        other.unlockRecord(other.recNo());
    }
    if (card->EditTable()->editing()) card->EditTable()->cancel();
    EXPECT_EQ(storedDate(aar, jrnlnr), moved);
    for (const QString& ext : {ArchiveExt::Doc, ArchiveExt::Pdf, ArchiveExt::Zip}) {
        EXPECT_TRUE(QFileInfo(at(moved, ext)).isFile()) << ext.toStdString();
        EXPECT_FALSE(QFileInfo(at(registered, ext)).exists()) << ext.toStdString();
    }
    sweep();

    // "Slett" takes the attachment out of the moved archive.
    list = attachments(card);
    const QStringList before = attachmentNames(aar + jrnlnr);
    deleteRow(list, q("Prøvetakingsplan.txt"));
    EXPECT_FALSE(attachmentNames(aar + jrnlnr).contains(q("Prøvetakingsplan.txt")));
    EXPECT_FALSE(entryNames(at(moved, ArchiveExt::Zip)).contains(q("Prøvetakingsplan.txt")));
    EXPECT_EQ(attachmentNames(aar + jrnlnr).size(), before.size() - 1);
    closeCard(card, true);
    sweep();
}

} // namespace
