// For tests: the program as a user meets it on a private copy of the demo
// data folder (tools/mkdemo): the demo user logged in to the main window with
// every right, the windows of every subsystem installed, questions answered
// by TestDialogs. What a test saves through the windows is read back from
// the table files of the copy, as the office's other programs read them.
#pragma once

#include "core/uSecClass.h"

#include "MainWindowUser.h"

#include "shell/zvmain.h"

#include "archive/ArchiveWindows.h"
#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/zvUp.h"
#include "laboratory/Laboratory.h"
#include "laboratory/zvDmLabOppslag.h"
#include "registers/Registers.h"
#include "registers/zvBrowseAdrMain.h"

#include "framework/ListTabs.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/uFrmBrowse.h"
#include "framework/uFrmEdit.h"
#include "framework/uGridManager.h"
#include "sys/Registry.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"
#include "testsupport/QtPrint.h"
#include "testsupport/ServedStation.h"
#include "textfold/testing/BindUp.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Date.h"
#include "xbase/Table.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv::test {

// One stored record: each field's text as the file holds it (ids keep their
// leading blanks), dates as yyyyMMdd, blank dates and numbers as "".
using StoredRecord = QMap<QString, QString>;

class DemoProgram : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        makeFolder(QStringLiteral("program/help"));
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        LocalPath = makeFolder(QStringLiteral("local"));
        WriteStation(QStringLiteral("K"));
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), LocalPath);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("adm@ringerike.kommune.no"));
        InstallRecordWindows();
        InstallRegisterWindows();
        InstallLaboratoryWindows();
        InstallArchiveWindows();
        dialogs = std::make_unique<zv::sys::TestDialogs>();
        useFreshDemoFolder(path(QStringLiteral("data")));
    }

    // A fresh copy of the demo folder in `folder` becomes the data folder;
    // in the server run the server serves it.
    void useFreshDemoFolder(const QString& folder)
    {
        station.reset();
        demo = std::make_unique<DemoFolder>(folder);
        ASSERT_TRUE(demo->ok());
        DataPath = demo->path();
        ConnectionString = TdmSysDatasettings::BuildConnectionString(DataPath);
        station = ServedStation::serveIfAsked(demo->path());
        if (station) {
            ASSERT_TRUE(station->ok());
        }
    }

    void TearDown() override
    {
        main.reset();
        labLookups.reset();
        station.reset();
        dialogs.reset();
        SecClass = nullptr;
        ConnectionString.clear();
        DataPath.clear();
        LocalPath.clear();
        DocPath.clear();
        UseLimits = false;
        PrivateEnvironment::TearDown();
    }

    // The demo user logged in, the main window shown.
    TfrmMain1& logIn()
    {
        // A second log-in in one test: the program has one main window at a
        // time, so the one before goes first.
        main.reset();
        labLookups.reset();
        main = std::make_unique<TfrmMain1>();
        main->Sec()->UserCode = DemoFolder::userCode();
        main->Sec()->UserName = QStringLiteral("Demobruker");
        main->Sec()->Rights.fill(0xFF);
        main->ApplyRights();
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
        dialogs->clear();
        return *main;
    }

    void click(const char* action) { ClickOutlookItem(*main, action); }

    // The list the main window shows in its list panel.
    template <class List>
    List* shownList()
    {
        auto* list = qobject_cast<List*>(GridManager->ActiveForm());
        EXPECT_NE(list, nullptr);
        return list;
    }

    // The row of the list whose field holds `value` becomes the current one.
    static void goTo(TfrmBrowse* list, const char* field, const QString& value)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->ListTable()->locate({QString::fromLatin1(field)}, {value})) << field << " " << value.toStdString();
    }

    // The addressee list of the main window on `rekv`, with the tab
    // `caption` clicked: the list on that tab. `addressees` gets the
    // addressee list.
    template <class List>
    List* addresseeTab(const QString& rekv, const QString& caption, TfrmBrowseAdrMain** addressees = nullptr)
    {
        click("acAdr");
        auto* list = shownList<TfrmBrowseAdrMain>();
        if (addressees) *addressees = list;
        if (!list) return nullptr;
        goTo(list, "REKV", rekv);
        list->UpdateInfoWin();
        ClickTab(list->findChild<QTabWidget*>(QStringLiteral("PageControl1")), caption);
        auto* tab = qobject_cast<List*>(list->Tabs()->List(caption));
        EXPECT_NE(tab, nullptr) << caption.toStdString();
        return tab;
    }

    // The entry `text` of a combo box chosen as from its list.
    static void choose(QWidget* window, const char* combo, const QString& text)
    {
        auto* c = window->findChild<TDBVlxComboBox*>(QString::fromLatin1(combo));
        ASSERT_NE(c, nullptr) << combo;
        const int index = c->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        c->setCurrentIndex(index);
        emit c->activated(index);
    }

    // The action `name` of a list triggered: the window of its own it opened.
    template <class Window>
    static Window* openFromList(TfrmBrowse* list, const char* name)
    {
        if (!list) return nullptr;
        QAction* action = list->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        if (!action) return nullptr;
        action->trigger();
        Window* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* k = qobject_cast<Window*>(w)) window = k;
        EXPECT_NE(window, nullptr) << name;
        return window;
    }

    // "&Opprett" or "Å&pne" in a list: its record window, active.
    template <class Form>
    Form* openRecordWindow(TfrmBrowse* list, bool create)
    {
        if (!list) return nullptr;
        QAction* action = list->findChild<QAction*>(create ? QStringLiteral("DataSetInsert1")
                                                           : QStringLiteral("pne1"));
        EXPECT_NE(action, nullptr);
        if (!action) return nullptr;
        action->trigger();
        auto* form = qobject_cast<Form*>(list->EditForm.data());
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(Activate(form));
        }
        return form;
    }

    // Text typed key by key (Norwegian letters too) over the whole text of the
    // named edit of a window (no text: the old one deleted), which is then
    // left by Tab (or the key given).
    static void typeInto(QWidget* window, const char* name, const QString& text, Qt::Key leaveBy = Qt::Key_Tab)
    {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        TypeText(edit, text);
        QTest::keyClick(edit, leaveBy);
    }

    // The record window's "Lagre" (Ctrl+S); true when the record was stored.
    static bool save(TfrmEdit* form)
    {
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        return form->EditTable() && !form->EditTable()->editing();
    }

    // The record window's "Slett", its question ("Slette posten «...»?")
    // answered Yes.
    void deleteRecord(TfrmEdit* form)
    {
        dialogs->answer(zv::sys::DialogButton::Yes);
        form->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->trigger();
    }

    // The records of a table file of the data folder (deleted ones left
    // out) that `keep` accepts.
    QList<StoredRecord> stored(const QString& table,
                               const std::function<bool(const StoredRecord&)>& keep = {}) const
    {
        QList<StoredRecord> out;
        auto cursor = xb::Cursor::open(demo->filePath(table + QStringLiteral(".DBF")).toStdString());
        cursor->table().setHideDeleted(true);
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            const StoredRecord r = recordAt(*cursor);
            if (!keep || keep(r)) out << r;
        }
        return out;
    }

    // The cursor's current record as stored: memos left out, dates as
    // yyyyMMdd, text in the table's code page turned into Unicode.
    static StoredRecord recordAt(xb::Cursor& cursor)
    {
        StoredRecord r;
        const xb::Schema& s = cursor.table().schema();
        for (size_t i = 0; i < s.fields.size(); ++i) {
            const xb::Field& f = s.fields[i];
            if (f.isMemo()) continue;
            const xb::Value v = cursor.record().fieldValue(int(i));
            QString text;
            if (v.isDate())
                text = v.julian == xb::kEmptyDate ? QString()
                                                  : QDate::fromJulianDay(v.julian).toString(QStringLiteral("yyyyMMdd"));
            else if (v.isChar())
                text = QString::fromStdString(xb::toUtf8(v.str, s.codePage));
            else if (v.isNumber())
                text = QString::number(v.num);
            r.insert(QString::fromStdString(f.name), text);
        }
        return r;
    }

    // Writes the text field `field` of the records of `table` in `folder`
    // whose `keyField` holds `key` (blanks aside) with the engine, as another
    // program on the folder writes them; the number of records written.
    static int writeStoredText(const QString& folder, const char* table, const char* keyField, const QString& key,
                               const char* field, const QString& value)
    {
        auto cursor = xb::Cursor::open(QDir(folder).filePath(QString::fromLatin1(table) + ".DBF").toStdString());
        xb::Table& t = cursor->table();
        const int keyAt = t.schema().find(keyField);
        const int fieldAt = t.schema().find(field);
        int written = 0;
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            xb::Record rec = cursor->record();
            if (QString::fromStdString(xb::toUtf8(rec.fieldValue(keyAt).str, t.schema().codePage)).trimmed() != key)
                continue;
            t.setValue(rec, fieldAt, xb::Value::chars(xb::fromUtf8(value.toStdString(), t.schema().codePage)));
            cursor->write(rec);
            ++written;
        }
        return written;
    }

    // The one stored record whose field holds `value` (trailing blanks aside;
    // the leading blanks of a right-aligned id count).
    StoredRecord storedWhere(const QString& table, const QString& field, const QString& value) const
    {
        auto cut = [](QString text) {
            while (text.endsWith(QLatin1Char(' '))) text.chop(1);
            return text;
        };
        const QList<StoredRecord> rows =
            stored(table, [&](const StoredRecord& r) { return cut(r.value(field)) == cut(value); });
        EXPECT_EQ(rows.size(), 1) << (table + QStringLiteral(".") + field + QStringLiteral(" = '") + value
                                      + QStringLiteral("'")).toStdString();
        return rows.value(0);
    }

    // Every text the dialogs showed, joined for a failure message.
    QString shownTexts() const { return dialogs->texts().join(QStringLiteral(" | ")); }

    std::unique_ptr<DemoFolder> demo;
    // In the server run: the server over the demo folder, the station its client.
    std::unique_ptr<ServedStation> station;
    std::unique_ptr<zv::sys::TestDialogs> dialogs;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<TfrmMain1> main;
};

} // namespace zv::test
