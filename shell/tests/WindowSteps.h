// Small steps of a test that works a window as a user does: trigger an
// action, type into an edit and leave it, and find a record as the table file
// stores it now.
#pragma once

#include "db/TableDataSet.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

// One record of a table file as stored now, found by a field's value (or by
// a key of the table's order).
struct TTableRow {
    std::unique_ptr<zv::db::TableDataSet> table;
    bool found = false;
    QString text(const char* field) const { return table->field(QString::fromLatin1(field)).asString(); }
};

inline TTableRow TableRow(const QString& folder, const char* table, const char* field, const QString& value)
{
    TTableRow r;
    r.table = std::make_unique<zv::db::TableDataSet>();
    r.table->setDatabaseName(folder);
    r.table->setTableName(QString::fromLatin1(table) + QStringLiteral(".DBF"));
    r.table->open();
    r.found = r.table->locate({QString::fromLatin1(field)}, {value});
    return r;
}

// An action of a window, triggered as its menu item or shortcut does.
inline void Trigger(QWidget* window, const char* action)
{
    auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
}

// Types into the named edit over what it holds (an empty text empties it)
// and leaves it by Tab, or by Return.
inline void Type(QWidget* window, const char* name, const QString& text, bool byReturn = false)
{
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    else QTest::keyClicks(edit, text);
    QTest::keyClick(QApplication::focusWidget(), byReturn ? Qt::Key_Return : Qt::Key_Tab);
}

} // namespace zv::test
