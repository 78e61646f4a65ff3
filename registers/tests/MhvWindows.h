// A list window of the inspection registers opened on its own, with its
// record window reached as the user reaches it: a row opened, "&Opprett",
// typing into a control and leaving it with Tab, "&Lagre", and the record
// page caught on its way to the preview.
#pragma once

#include "MhvFixture.h"

#include "framework/uFrmBrowse.h"
#include "framework/uFrmEdit.h"
#include "framework/uHTML.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>

namespace zv::mhvtest {

template <class List, class Form>
class ListAndRecord : public MhvTest {
protected:
    void openList()
    {
        list = std::make_unique<List>();
        list->show();
    }

    void TearDown() override
    {
        SetShowHTMLRunner({});
        if (form()) {
            if (form()->EditTable()->editing()) form()->EditTable()->cancel();
            delete form();
        }
        list.reset();
        MhvTest::TearDown();
    }

    Form* form() const { return list ? qobject_cast<Form*>(list->EditForm.data()) : nullptr; }

    // The record window on a row, as a double click opens it.
    Form& open(const char* field, const char* value)
    {
        zv::db::TableDataSet& t = *list->ListTable();
        EXPECT_TRUE(t.locate({QString::fromLatin1(field)}, {QString::fromLatin1(value)})) << value;
        list->OpenRow();
        return ready();
    }

    // "&Opprett" in the list.
    Form& create()
    {
        action(list.get(), "DataSetInsert1")->trigger();
        return ready();
    }

    Form& ready()
    {
        Form* f = form();
        EXPECT_NE(f, nullptr);
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return *f;
    }

    static QAction* action(QObject* window, const char* name)
    {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    template <class W>
    W* part(const char* name) const
    {
        W* w = form()->template findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types into a control and leaves it with Tab, as the user does.
    void type(const char* name, const QString& text)
    {
        auto* edit = part<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    QString field(const char* name) const
    {
        return form()->EditTable()->field(QString::fromLatin1(name)).asString().trimmed();
    }

    void save() { action(form(), "DataSetPost1")->trigger(); }

    // The text of the record page the next print shows.
    QString printed(const std::function<void()>& print)
    {
        QString page;
        SetShowHTMLRunner([&page](TfrmHTML& frm) {
            page = frm.WebBrowser->toPlainText();
            return 0;
        });
        print();
        SetShowHTMLRunner({});
        return page;
    }

    std::unique_ptr<List> list;
};

} // namespace zv::mhvtest
