// A private copy of the demo data folder for the tests of the laboratory
// series: the series of this year in every status, their samples and results,
// the set-ups and sampling places, as mkdemo made them. The lookup modules
// are open on it, the laboratory's windows registered, a user logged in with
// every right and the clock set to today (the demo's dates count from today).
// Helpers read a table back from its file and make the windows a user works
// in.
#pragma once

#include "core/tests/DataModuleFixture.h"

#include "laboratory/Laboratory.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvDmLabOppslag.h"
#include "laboratory/zvEdtLabSerie.h"

#include "core/dmSysDatasettings.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"
#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/PrintLibraries.h"
#include "report/PdfFile.h"

#include "sys/FixedClock.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"
#include "xbase/CodePage.h"
#include "xbase/Date.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QTest>

#include <map>
#include <memory>
#include <optional>

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral("}, {")).toStdString() << '}';
}

namespace seriestest {

class SeriesTest : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        zv::test::DemoFolder demo(dataDir);
        ASSERT_TRUE(demo.ok());
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        // The printing libraries are those of the build.
        setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_BIN_DIR));
        user.UserCode = QStringLiteral("KBH");
        user.UserName = QStringLiteral("Kari Bakken Holm");
        user.Rights.fill(0xFF);
        SecClass = &user;
        clock.emplace(QDate::currentDate());
        useClock.emplace(*clock);
        dialogs = std::make_unique<zv::sys::TestDialogs>();
        lookup = std::make_unique<TdmLookup>();
        lookup->DoCreate();
        dmLookup = lookup.get();
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
        InstallRecordWindows();
        InstallLaboratoryWindows();
        yy = QDate::currentDate().toString(QStringLiteral("yy"));
    }

    void TearDown() override
    {
        host.reset();
        SetPrintDialogRunner({});
        zv::report::SetPdfFileChooser({});
        labLookups.reset();
        dmLookup = nullptr;
        lookup.reset();
        dialogs.reset();
        useClock.reset();
        SecClass = nullptr;
        ConnectionString.clear();
        DataModuleTest::TearDown();
    }

    // The rows of a table as stored (deleted ones left out), each field's
    // text as it stands (blanks kept), dates as yyyyMMdd.
    std::vector<std::map<std::string, QString>> tableRows(const QString& table) const
    {
        auto cursor = xb::Cursor::open(dataFile(table.toStdString() + ".DBF"));
        xb::Table& t = cursor->table();
        t.setHideDeleted(true);
        std::vector<std::map<std::string, QString>> rows;
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            std::map<std::string, QString> row;
            for (size_t i = 0; i < t.schema().fields.size(); ++i) {
                const xb::Field& f = t.schema().fields[i];
                if (f.type == 'M')
                    continue;
                const xb::Value v = t.fieldValue(cursor->record(), int(i));
                if (v.isDate()) {
                    int y = 0, m = 0, d = 0;
                    xb::ymdFromJulian(v.julian, y, m, d);
                    row[f.name] = v.julian == xb::kEmptyDate ? QString() : QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
                } else {
                    row[f.name] = QString::fromStdString(xb::toUtf8(v.str, t.schema().codePage));
                }
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The stored row of a table whose `field` holds `value` (as stored).
    std::optional<std::map<std::string, QString>> rowWhere(const QString& table, const char* field,
                                                           const QString& value) const
    {
        for (const auto& row : tableRows(table))
            if (row.at(field) == value)
                return row;
        return std::nullopt;
    }

    // The list window of class `listClass` as the main window's list panel
    // shows it, in `host`, active.
    template <class List>
    List* showList(const char* listClass, const char* name)
    {
        host = std::make_unique<QWidget>();
        host->resize(1200, 800);
        auto* list = qobject_cast<List*>(
            ShowListClass(host.get(), QString::fromLatin1(listClass), host.get(), QString::fromLatin1(name)));
        EXPECT_NE(list, nullptr) << listClass;
        ShowActive(host.get());
        return list;
    }

    // A window shown and made the one the keyboard goes to.
    static void ShowActive(QWidget* w)
    {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QApplication::setActiveWindow(w);
        for (int i = 0; i < 50 && QApplication::activeWindow() != w; ++i)
            QTest::qWait(10);
    }

    // Triggers a window's action, which must be enabled.
    static void trigger(QWidget* w, const char* action)
    {
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }

    // A named child control of a window.
    template <class T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Types text into a control that has the focus, then leaves it with Tab
    // (or Return).
    static void TypeAndLeave(QWidget* w, const QString& text, Qt::Key leave = Qt::Key_Tab)
    {
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w, text);
        QTest::keyClick(w, leave);
    }

    TSecClass user;
    QString yy;
    std::optional<zv::sys::FixedClock> clock;
    std::optional<zv::sys::ScopedClock> useClock;
    std::unique_ptr<zv::sys::TestDialogs> dialogs;
    std::unique_ptr<TdmLookup> lookup;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<QWidget> host;   // the window a shown list stands in
};

// The laboratory's series list shown as the main window shows it, and the
// series windows a user opens from its rows.
class SeriesListTest : public SeriesTest {
protected:
    void SetUp() override
    {
        SeriesTest::SetUp();
        list = showList<TfrmBrwLab>("TfrmBrwLab", "frmBrwLab");
        ASSERT_NE(list, nullptr);
    }

    // The series window of series `jrnlnr` of this year, opened from its row.
    TfrmEdtLabSerie* openSeries(const char* jrnlnr)
    {
        EXPECT_TRUE(list->ListTable()->locate({QStringLiteral("JRNLNR")}, {QString::fromLatin1(jrnlnr)})) << jrnlnr;
        list->OpenRow();
        auto* w = qobject_cast<TfrmEdtLabSerie*>(list->EditForm.data());
        EXPECT_NE(w, nullptr);
        if (w) {
            ShowActive(w);
            w->UpdateRelations();
        }
        return w;
    }

    TfrmBrwLab* list = nullptr;
};

} // namespace seriestest
