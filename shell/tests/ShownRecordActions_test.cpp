// What the user sees is what an action acts on, on a copy of the demo folder:
// a sub-list acts only on the host record shown (never on one the host's
// filter or the user's rights hide), its delete names the row it deletes and
// deletes that row or nothing, the main window's tool bar, search box and
// menus are off while the page shown is not a list, and the search boxes of
// an addressee's tabs start empty for that addressee.
#include "DemoProgram.h"

#include "framework/ChildGrid.h"
#include "framework/FormClassRegistry.h"
#include "framework/uFrmEdit.h"
#include "laboratory/SeriesStatus.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwProver.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvEdtProver.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <set>

namespace {

using zv::sys::DialogButton;
using zv::test::StoredRecord;

// Every file of a folder with its bytes.
using FolderImage = std::map<QString, QByteArray>;

// Answers Yes to the first question and No to every later one; boxes that
// only inform are taken with OK. Every text is kept.
class FirstYes : public zv::sys::Dialogs {
public:
    FirstYes() : scope_(*this) {}
    QStringList texts;

protected:
    DialogButton show(const zv::sys::DialogMessage& message) override
    {
        texts << message.text;
        if (!zv::sys::isQuestion(message.buttons)) return DialogButton::Ok;
        const bool first = !asked_;
        asked_ = true;
        if (zv::sys::offers(message.buttons, DialogButton::Yes)) return first ? DialogButton::Yes : DialogButton::No;
        return first ? DialogButton::Ok : DialogButton::Cancel;
    }
    std::optional<QString> showInput(const zv::sys::InputRequest&) override { return std::nullopt; }

private:
    bool asked_ = false;
    zv::sys::ScopedDialogs scope_;
};

class ShownRecordActions : public zv::test::DemoProgram {
protected:
    FolderImage image() const
    {
        FolderImage files;
        const QDir folder(demo->path());
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly)) files[f.fileName().toUpper()] = file.readAll();
        }
        return files;
    }

    // The names of the files whose bytes differ between two images.
    static QStringList changed(const FolderImage& before, const FolderImage& after)
    {
        QStringList names;
        for (const auto& [name, bytes] : after) {
            const auto it = before.find(name);
            if (it == before.end() || it->second != bytes) names << name;
        }
        for (const auto& [name, bytes] : before)
            if (!after.count(name)) names << name;
        return names;
    }

    // The list a widget belongs to, the nearest one around it.
    static TfrmBrowse* listOf(QWidget* w)
    {
        for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto* list = qobject_cast<TfrmBrowse*>(p)) return list;
        return nullptr;
    }

    // Every tab of the list's own page controls clicked, as a user looks
    // at each: the sub-lists on them are made and tied to the list.
    static void visitTabs(TfrmBrowse* list)
    {
        for (QTabWidget* pages : list->findChildren<QTabWidget*>()) {
            if (listOf(pages) != list) continue;
            for (int i = 0; i < pages->count(); ++i)
                if (pages->isTabVisible(i) && pages->isTabEnabled(i)) zv::test::ClickTab(pages, pages->tabText(i));
        }
    }

    // The tab a sub-list sits on becomes the one shown.
    static void showTabOf(TfrmBrowse* child)
    {
        for (QWidget* w = child; w && w->parentWidget(); w = w->parentWidget()) {
            auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
            auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
            if (pages && pages->indexOf(w) >= 0) {
                if (pages->currentWidget() != w) zv::test::ClickTab(pages, pages->tabText(pages->indexOf(w)));
                showTabOf(listOf(pages));
                return;
            }
        }
    }

    // The bookmarks of a table's records that are not deleted.
    static std::set<uint32_t> liveRecords(const QString& file)
    {
        std::set<uint32_t> live;
        auto cursor = xb::Cursor::open(file.toStdString());
        cursor->table().setHideDeleted(true);
        for (bool ok = cursor->first(); ok; ok = cursor->next()) live.insert(cursor->recno());
        return live;
    }

    // Every action of a sub-list and its keys, tried while the host's
    // record is not the one it may act on.
    static void tryEverything(TfrmBrowse* child)
    {
        for (const char* name : {"DataSetInsert1", "DataSetDelete1", "pne1"})
            if (auto* a = child->findChild<QAction*>(QString::fromLatin1(name))) a->trigger();
        auto* grid = child->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        child->InsertRecord();
        child->OpenRow();
        child->DeleteRecords();
        child->SetSpeedEdit(true);
        EXPECT_FALSE(child->SpeedEditing());
        QTest::keyClick(grid, Qt::Key_F5);
        QTest::keyClicks(grid, QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Nothing opened that could write later.
        for (TfrmEdit* form : child->findChildren<TfrmEdit*>()) {
            ADD_FAILURE() << "a record window opened: " << form->windowTitle().toStdString();
            if (form->EditTable() && form->EditTable()->editing()) form->EditTable()->cancel();
            form->close();
        }
    }

    QString yy() const { return QDate::currentDate().toString(QStringLiteral("yy")); }
};

} // namespace

// ---------------------------------------------------------------- the series list

// The demo user may not see external series ("E"). A series made external
// through the series window, with a sample, and one registered like the
// project's last (external) series: after the windows close the series list
// stands on a series the user sees, its samples tab shows that series'
// samples only, and "Slett" there names the sample shown and deletes that
// one, or nothing.
TEST_F(ShownRecordActions, ASeriesHiddenFromTheUserNeverLendsTheSeriesListItsSamples)
{
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    dialogs->clear();
    click("acSeries");
    auto* list = shownList<TfrmBrwLab>();
    ASSERT_NE(list, nullptr);
    zv::db::TableDataSet& t = *list->ListTable();

    std::set<QString> hidden;
    const auto newSeries = [&]() -> QString {
        for (const StoredRecord& s : stored(QStringLiteral("NMKJR"))) {
            const QString key = s.value(QStringLiteral("PAAR")) + s.value(QStringLiteral("JRNLNR"));
            if (s.value(QStringLiteral("GJELDER")) == QLatin1String("E") && !hidden.count(key)) return key;
        }
        return {};
    };
    const struct {
        const char* how;
        bool likeProject;
    } cases[] = {{"Gjelder Eksternt, a sample added", false}, {"registered like the project's last series", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto* series = openRecordWindow<TfrmEdtLabSerie>(list, true);
        ASSERT_NE(series, nullptr);
        if (c.likeProject) {
            typeInto(series, "edRekv", QStringLiteral("VV1001"));
            dialogs->answer(DialogButton::Yes);   // "Vil du registrere som tidligere prosjekter?"
            typeInto(series, "edProsjekt", QStringLiteral("DV") + yy());
        } else {
            typeInto(series, "edRekv", QStringLiteral("100101"));
            choose(series, "cbGjelder", QStringLiteral("Eksternt/Ekstraprøve"));
            choose(series, "cbSvarbrev", QStringLiteral("En og en, akkreditert"));
            choose(series, "cbFaktura", QStringLiteral("Faktureres vanlig"));
            ASSERT_TRUE(save(series)) << shownTexts().toStdString();
            series->UpdateRelations();
            auto* sample = openRecordWindow<TfrmEdtProver>(series->SampleList(), true);
            ASSERT_NE(sample, nullptr);
            typeInto(sample, "edMateriale", QStringLiteral("DV"));
            ASSERT_TRUE(save(sample)) << shownTexts().toStdString();
            sample->close();
        }
        series->close();
        QApplication::processEvents();
        const QString made = newSeries();
        ASSERT_FALSE(made.isEmpty()) << "an external series was made: " << shownTexts().toStdString();
        hidden.insert(made);
        ASSERT_FALSE(stored(QStringLiteral("NMK21"), [&](const StoredRecord& r) {
                         return r.value(QStringLiteral("PAAR")) + r.value(QStringLiteral("JRNLNR")) == made;
                     }).isEmpty())
            << "the hidden series has its sample";

        // The list shows and stands on a series the user may see.
        ASSERT_TRUE(t.shows(t.recNo()));
        const QString current = t.field(QStringLiteral("PAAR")).asString() + t.field(QStringLiteral("JRNLNR")).asString();
        EXPECT_FALSE(hidden.count(current));
        EXPECT_EQ(list->Model()->bookmarkAt(list->Model()->currentRow()), t.bookmark()) << "the row highlighted";
        list->FollowCurrentRow();
        list->UpdateRelations();

        // Its samples tab: the current series' samples, no other.
        TfrmBrwProver* samples = list->SampleList();
        ASSERT_NE(samples, nullptr);
        zv::db::TableDataSet& s = *samples->ListTable();
        const QString table = QFileInfo(SeriesSampleTable(t.field(QStringLiteral("BESVART")).asString(),
                                                          t.field(QStringLiteral("PAAR")).asString()))
                                  .completeBaseName();
        QStringList expected, shown;
        for (const StoredRecord& r : stored(table, [&](const StoredRecord& r) {
                 return r.value(QStringLiteral("PAAR")) + r.value(QStringLiteral("JRNLNR")) == current;
             }))
            expected << r.value(QStringLiteral("PRVNR")) + r.value(QStringLiteral("PARNR"));
        for (int r = 0; r < samples->Model()->rowCount(); ++r)
            s.visitRow(samples->Model()->bookmarkAt(r), [&] {
                shown << s.field(QStringLiteral("PRVNR")).asString() + s.field(QStringLiteral("PARNR")).asString();
            });
        expected.sort();
        shown.sort();
        ASSERT_FALSE(expected.isEmpty()) << current.toStdString();
        EXPECT_EQ(shown, expected);

        // "Slett", answered No: the question names the sample shown, nothing changes.
        const FolderImage before = image();
        const QString question = QStringLiteral("Slette prøve ") + yy() + QLatin1Char('/') +
                                 s.field(QStringLiteral("JRNLNR")).asString().trimmed() + QLatin1Char('-') +
                                 s.field(QStringLiteral("PRVNR")).asString().trimmed() + QLatin1Char('?');
        dialogs->clear();
        dialogs->answer(DialogButton::No);
        samples->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{question});
        EXPECT_EQ(changed(before, image()), QStringList());
        EXPECT_EQ(t.bookmark(), list->Model()->bookmarkAt(list->Model()->currentRow())) << "the list did not jump";
    }

    // "Slett", answered Yes: the sample shown goes, and nothing else of its table.
    TfrmBrwProver* samples = list->SampleList();
    zv::db::TableDataSet& s = *samples->ListTable();
    const QString file = s.filePath();
    const uint32_t shownSample = s.recNo();
    const std::set<uint32_t> before = liveRecords(file);
    const auto hiddenSamples = stored(QStringLiteral("NMK21"), [&](const StoredRecord& r) {
        return hidden.count(r.value(QStringLiteral("PAAR")) + r.value(QStringLiteral("JRNLNR"))) > 0;
    });
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    samples->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->trigger();
    std::set<uint32_t> expected = before;
    expected.erase(shownSample);
    EXPECT_EQ(liveRecords(file), expected) << shownTexts().toStdString();
    EXPECT_EQ(stored(QStringLiteral("NMK21"), [&](const StoredRecord& r) {
                  return hidden.count(r.value(QStringLiteral("PAAR")) + r.value(QStringLiteral("JRNLNR"))) > 0;
              }),
              hiddenSamples);
}

// ---------------------------------------------------------------- the page shown

// With an addressee current, the outlook's "Rapporter" shows the report
// window in the list's place: the tool buttons, the list's search box and
// its menus are off, and "Slett" deletes nothing. Back on "Adressater" they
// act on the list again.
TEST_F(ShownRecordActions, TheToolBarSearchAndMenusAreOffWhileThePageShownIsNoList)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    goTo(list, "REKV", QStringLiteral("PR0505"));
    ASSERT_EQ(list->ListTable()->field(QStringLiteral("NAVN")).asString().trimmed(), QStringLiteral("Andersen, Siri"));
    QToolButton* const buttons[] = {main->bNew, main->bFirst, main->bPrev, main->bNext,
                                    main->bLast, main->bDelete, main->bFind, main->bPrint};
    auto* search = list->ListToolBar()->findChild<QComboBox*>(QStringLiteral("cbSok"));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(main->bDelete->isEnabled());
    ASSERT_TRUE(search->isVisible());
    const auto listMenus = list->ListMenu()->actions();
    const auto merged = [&] {
        int n = 0;
        for (QAction* a : main->menuBar()->actions()) n += listMenus.contains(a);
        return n;
    };
    ASSERT_GT(merged(), 0);
    const int addressees = int(stored(QStringLiteral("NMKADR")).size());

    click("acRapport");
    ASSERT_NE(main->pnlBrowseMain->findChild<QWidget*>(QStringLiteral("FrmRapport")), nullptr);
    EXPECT_TRUE(main->pnlBrowseMain->findChild<QWidget*>(QStringLiteral("FrmRapport"))->isVisible());
    EXPECT_EQ(GridManager->ActiveForm(), nullptr);
    for (QToolButton* b : buttons) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(main->acPrint->isEnabled());
    EXPECT_FALSE(main->acClose->isEnabled());
    EXPECT_FALSE(search->isVisible()) << "the search box of the list out of sight";
    EXPECT_EQ(merged(), 0) << "the list's menus left the main menu";
    QTest::mouseClick(main->bDelete, Qt::LeftButton);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    EXPECT_EQ(int(stored(QStringLiteral("NMKADR")).size()), addressees);
    EXPECT_FALSE(stored(QStringLiteral("NMKADR"), [](const StoredRecord& r) {
                     return r.value(QStringLiteral("REKV")).trimmed() == QLatin1String("PR0505");
                 }).isEmpty());

    click("acAdr");
    EXPECT_EQ(shownList<TfrmBrowseAdrMain>(), list);
    EXPECT_TRUE(main->bDelete->isEnabled());
    EXPECT_TRUE(search->isVisible());
    EXPECT_GT(merged(), 0);
    EXPECT_EQ(list->ListTable()->field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("PR0505"));
}

// ---------------------------------------------------------------- sub-list search boxes

// The quick search of an addressee's "Status" and "Oppdragsgivere Online"
// tabs starts empty for that addressee, which has no rows there.
TEST_F(ShownRecordActions, TheSearchBoxesOfAnAddresseesTabsStartEmpty)
{
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    dialogs->clear();
    // An inspected site (its "Status" tab shows) with neither status rows
    // nor online clients of its own.
    std::set<QString> withRows;
    for (const char* table : {"NMK10", "NMK57"})
        for (const StoredRecord& r : stored(QString::fromLatin1(table))) withRows.insert(r.value(QStringLiteral("REKV")));
    const auto sites = stored(QStringLiteral("NMKADR"), [&](const StoredRecord& r) {
        return r.value(QStringLiteral("INSPSTED")) == QLatin1String("H") && !withRows.count(r.value(QStringLiteral("REKV")));
    });
    ASSERT_FALSE(sites.isEmpty());
    const QString rekv = sites.first().value(QStringLiteral("REKV"));
    for (const char* caption : {"Status", "Oppdragsgivere Online"}) {
        SCOPED_TRACE(caption);
        auto* tab = addresseeTab<TfrmBrowse>(rekv, QString::fromUtf8(caption));
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->ListTable()->recordCount(), 0);
        int boxes = 0;
        for (QComboBox* box : tab->findChildren<QComboBox*>()) {
            if (box->objectName() != QLatin1String("cbSok") || listOf(box) != tab) continue;
            ++boxes;
            EXPECT_EQ(box->currentText(), QString()) << "not another addressee's code";
        }
        EXPECT_EQ(boxes, 1);
        for (QLineEdit* edit : tab->findChildren<QLineEdit*>()) {
            if (listOf(edit) != tab || !edit->isVisible()) continue;
            EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
        }
    }
}

// ---------------------------------------------------------------- every sub-list

// Every sub-list of every list the program registers, on a host record that
// has rows under it. With the host's record filtered away, no action of the
// sub-list, by button, key or menu, changes any file of the data folder, and
// its rows are gone once it follows; with the record shown again, "Slett"
// names the row shown and deletes that row of its table and no other.
TEST_F(ShownRecordActions, EverySubListActsOnlyOnTheHostRecordShown)
{
    logIn();
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    dialogs->clear();
    int subLists = 0;
    QStringList checked;
    for (const QString& className : RegisteredFormClasses()) {
        SCOPED_TRACE(className.toStdString());
        TfrmBrowse* host = ShowListClass(main.get(), className, main->pnlBrowseMain, QStringLiteral("vert") + className);
        if (!host || !host->ListTable() || !host->ListTable()->active()) continue;
        visitTabs(host);
        QApplication::processEvents();
        for (TChildGrid* rel : host->findChildren<TChildGrid*>(Qt::FindDirectChildrenOnly)) {
            TfrmBrowse* child = rel->ChildGrid();
            if (!child || !child->ListTable()) continue;
            SCOPED_TRACE(child->objectName().toStdString());
            showTabOf(child);
            zv::db::TableDataSet& h = *host->ListTable();
            bool found = false;
            int n = 0;
            for (h.first(); !h.eof() && n < 400; h.next(), ++n) {
                host->UpdateRelations();
                found = child->ListTable()->active() && !child->ListTable()->isEmpty() && child->HostRecordShown();
                if (found) break;
            }
            if (!found) continue;
            ++subLists;
            checked << className + QLatin1Char('/') + child->objectName();

            // The host's record filtered away, before and after the sub-list
            // followed; speed edit was on while the record showed.
            const uint32_t at = h.recNo();
            const FolderImage before = image();
            child->SetSpeedEdit(true);
            auto bits = std::make_shared<std::vector<bool>>(h.lastRecNo() + 1, true);
            (*bits)[at] = false;
            h.setRecordFilter(bits);
            h.gotoRecNo(at);
            ASSERT_FALSE(h.shows(at));
            EXPECT_FALSE(child->HostRecordShown());
            for (int col = 0; col < child->Model()->columnCount(); ++col)
                EXPECT_FALSE(child->SpeedEditWrite(0, col, QStringLiteral("1"))) << "column " << col;
            tryEverything(child);
            EXPECT_FALSE(child->SpeedEditing());
            host->UpdateRelations();
            EXPECT_TRUE(child->ListTable()->isEmpty());
            for (const char* name : {"DataSetInsert1", "DataSetDelete1", "acSpeedEdit", "pne1"}) {
                auto* a = child->findChild<QAction*>(QString::fromLatin1(name));
                EXPECT_FALSE(a && a->isEnabled()) << name;
            }
            tryEverything(child);
            EXPECT_EQ(changed(before, image()), QStringList());
            EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
            dialogs->clear();

            // Shown again: "Slett" on the row shown.
            h.setRecordFilter(nullptr);
            h.gotoRecNo(at);
            host->UpdateRelations();
            zv::db::TableDataSet& c = *child->ListTable();
            ASSERT_TRUE(child->HostRecordShown());
            ASSERT_FALSE(c.isEmpty());
            const QString file = c.filePath();
            const uint32_t row = c.recNo();
            const QString name = child->CurrentRowName();
            const std::set<uint32_t> live = liveRecords(file);
            {
                FirstYes answers;
                if (auto* a = child->findChild<QAction*>(QStringLiteral("DataSetDelete1")); a && a->isEnabled()) {
                    a->trigger();
                    ASSERT_FALSE(answers.texts.isEmpty());
                    EXPECT_TRUE(answers.texts.first() == QStringLiteral("Slette ") + name + QLatin1Char('?') ||
                                answers.texts.first().contains(QStringLiteral("«")))
                        << answers.texts.join(QStringLiteral(" | ")).toStdString();
                }
            }
            std::set<uint32_t> gone;
            const std::set<uint32_t> after = liveRecords(file);
            std::set_difference(live.begin(), live.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
            EXPECT_TRUE(gone.empty() || gone == std::set<uint32_t>{row}) << "deleted " << gone.size() << " rows";
            EXPECT_TRUE(std::includes(live.begin(), live.end(), after.begin(), after.end())) << "nothing added";
        }
        host->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(subLists, 15) << checked.join(QStringLiteral(", ")).toStdString();
}
