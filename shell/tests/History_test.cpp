// The history of an addressee as a user opens it: "Historikk" of the
// addressee list and the record window's "Historikk" tab, on a copy of the
// demo folder. The rows cover the areas the user may read and no other;
// "Åpne" on a row opens the record it stands for.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "framework/uGridManager.h"
#include "framework/zvHistor.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"

#include "db/SqlDataSet.h"

#include <QAction>
#include <QTabWidget>

namespace {

// Fixture over the demo program that opens the addressee list's "Historikk" window and reads the
// row IDs from its frame; every test here uses addressee 100105.
class History : public zv::test::DemoProgram {
protected:
    // The IDs of the history rows the list's "Historikk" shows for `rekv`;
    // `inWindow` runs in the history window before it is closed.
    QStringList historyFromList(const char* rekv, const std::function<void(TfrHistor*)>& inWindow = {})
    {
        click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
        // With no list shown, the helper gives back no IDs, so the caller's checks fail on the
        // rows instead of on a null list.
        if (!list) return {};
        goTo(list, "REKV", QString::fromLatin1(rekv));
        QStringList ids;
        QString title;
        // Registered before the trigger so it fires when the window appears: title and IDs are
        // taken first, inWindow then works on the same frame, and accept() closes the window last.
        WhenShown window(QStringLiteral("frmHistorNew"), [&](QWidget* w) {
            title = w->windowTitle();
            auto* frame = static_cast<TfrmHistorNew*>(w)->frHistor1;
            ids = Ids(*frame);
            if (inWindow) inWindow(frame);
            static_cast<QDialog*>(w)->accept();
        });
        QAction* history = list->findChild<QAction*>(QStringLiteral("acHistorikk"));
        EXPECT_TRUE(history->isVisible());
        history->trigger();
        EXPECT_EQ(window.shown(), 1);
        EXPECT_TRUE(title.startsWith(QStringLiteral("Historikk "))) << title.toStdString();
        return ids;
    }

    // Walks the query from its first row to eof collecting ID; an inactive query gives an empty
    // list. The cursor goes back to the first row, so a caller that locates or opens a row starts
    // from a known place.
    static QStringList Ids(TfrHistor& frame)
    {
        QStringList ids;
        zv::db::SqlDataSet* q = frame.Query();
        if (!q->active()) return ids;
        for (q->first(); !q->eof(); q->next()) ids << q->field(QStringLiteral("ID")).asString();
        q->first();
        return ids;
    }

    static int Count(const QStringList& ids, const char* word)
    {
        int n = 0;
        // Counts IDs that contain the word, not occurrences: for {"Tilsyn 1", "Arkiv 2", "Tilsyn
        // 3"} and "Tilsyn" the bool adds 1 twice, giving 2.
        for (const QString& id : ids) n += id.contains(QString::fromUtf8(word));
        return n;
    }
};

TEST_F(History, TheListsHistoryShowsTheAreasTheUserMayRead)
{
    struct Case {
        const char* who;
        std::vector<TKind> withoutRead;
        bool inspections;
        bool archive;
    };
    const Case cases[] = {
        {"every right", {}, true, true},
        {"no inspections", {akMhv}, false, true},
        {"no archive", {akArkiv}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        logIn();
        // Rights are zeroed on the freshly logged-in session only; main.reset() below drops it, so
        // the next case logs in anew.
        for (TKind k : c.withoutRead) main->Sec()->Rights[size_t(k)] = 0;
        const QStringList ids = historyFromList("100105");
        EXPECT_EQ(Count(ids, "Tilsyn") > 0, c.inspections) << ids.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Count(ids, "Pålegg") > 0, c.inspections) << ids.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Count(ids, "Arkiv") > 0, c.archive) << ids.join(QLatin1Char('|')).toStdString();
        main.reset();
    }
}

TEST_F(History, OpenOnARowOpensTheInspectionItStandsFor)
{
    logIn();
    QString opened;
    WhenShown inspection(QStringLiteral("frmEdtMhvMain"), [&](QWidget* w) {
        opened = w->windowTitle();
        w->close();
    });
    historyFromList("100105", [&](TfrHistor* frame) {
        zv::db::SqlDataSet* q = frame->Query();
        zv::db::LocateOptions partial;
        partial.partialKey = true;
        // partialKey lets "Tilsyn" match the first ID beginning with it; on failure ASSERT_TRUE
        // returns from this lambda only, "Åpne" is never triggered, and the count below reports
        // it.
        ASSERT_TRUE(q->locate({QStringLiteral("ID")}, {QStringLiteral("Tilsyn")}, partial));
        frame->findChild<QAction*>(QStringLiteral("acOpen"))->trigger();
    });
    EXPECT_EQ(inspection.shown(), 1);
    EXPECT_FALSE(opened.isEmpty());
}

TEST_F(History, TheRecordWindowsHistoryTabRunsForItsAddressee)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    goTo(list, "REKV", QStringLiteral("100105"));
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pcMain"));
    ASSERT_NE(pages, nullptr);
    zv::test::ClickTab(pages, QStringLiteral("Historikk"));
    auto* frame = form->findChild<TfrHistor*>();
    ASSERT_NE(frame, nullptr);
    const QStringList ids = Ids(*frame);
    EXPECT_GT(Count(ids, "Tilsyn"), 0) << ids.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(Count(ids, "Arkiv"), 0) << ids.join(QLatin1Char('|')).toStdString();
    form->close();
}

} // namespace
