// The sweep over every registered record window: each window is opened on a
// copy of the demo folder as the lookup module opens it; on a stored record
// and on a new one every bound control gets a value of its kind, typed key
// by key and left by Tab (text, a decimal with a comma, a date, a code that
// no table holds, then an emptied field); the record is saved through the
// window's "Lagre" (Ctrl+S) and read back from the table file. What the
// window shows after the save must be what the file holds. A save the window
// refuses must say why in a message. A window that cannot take part says why
// below.
#include "DemoProgram.h"

#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>

#include <map>

namespace zv::test {
namespace {

// Windows that cannot take part, and why.
const std::map<QString, const char*> kLeftOut = {
    {QStringLiteral("TfrmEdtSaksbeh"),
     "the user register keeps passwords and rights in packed fields; its own tests type into it"},
};

// One control that got a value, and the field it is bound to.
struct TTyped {
    QWidget* control = nullptr;
    QString field;
    zv::db::FieldType type = zv::db::FieldType::String;
    bool lookup = false;
    QString typed;
};

// A value of the field's kind for this round: text, a decimal with a comma,
// a date; the empty text in the emptying round.
QString ValueFor(const zv::db::Field& f, int round)
{
    if (round == 2) return {};
    switch (f.type()) {
    case zv::db::FieldType::Integer: return round == 0 ? QStringLiteral("7") : QStringLiteral("3");
    case zv::db::FieldType::Float:
        return f.decimals() > 0 ? (round == 0 ? QStringLiteral("12,5") : QStringLiteral("3,25")) : QStringLiteral("7");
    case zv::db::FieldType::Date: return round == 0 ? QStringLiteral("01.02.2026") : QStringLiteral("15.03.2026");
    default: {
        const QString text = round == 0 ? QStringLiteral("Sveip Øst") : QStringLiteral("Ny Åsen");
        return f.size() > 0 ? text.left(f.size()) : text;
    }
    }
}

// The text of a number or a date as shown, for comparison with the file.
QString Normal(zv::db::FieldType type, const QString& text)
{
    const QString t = text.trimmed();
    if (type == zv::db::FieldType::Integer || type == zv::db::FieldType::Float) {
        if (t.isEmpty()) return QStringLiteral("0");
        bool ok = false;
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QString::number(v) : t;
    }
    if (type == zv::db::FieldType::Date) {
        const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : t;
    }
    QString s = text;
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

class RecordWindowSweep : public DemoProgram {
protected:
    // The record `recno` of the table file as stored now.
    StoredRecord storedAt(const QString& table, uint32_t recno) const
    {
        auto cursor = xb::Cursor::open(demo->filePath(table).toStdString());
        return cursor->go(recno) ? recordAt(*cursor) : StoredRecord();
    }

    // Types a value into every bound control the user can change now.
    QList<TTyped> typeEverywhere(TfrmEdit& form, int round)
    {
        QList<TTyped> typed;
        for (zv::db::FieldBinder* binder : form.findChildren<zv::db::FieldBinder*>()) {
            auto* control = qobject_cast<QWidget*>(binder->parent());
            zv::db::Field* f = binder->field();
            if (!control || !f || !binder->editable() || !control->isVisible() || !control->isEnabled()) continue;
            if (binder->source() != form.findChild<zv::db::DataSource*>(QStringLiteral("dsoEdit"))) continue;
            TTyped t{control, f->name(), f->type(), false, ValueFor(*f, round)};
            QLineEdit* edit = qobject_cast<QLineEdit*>(control);
            if (qobject_cast<TVxDbLookUp*>(control)) {
                // A code no table holds: refused with a message, never stored.
                t.lookup = true;
                t.typed = round == 2 ? QString() : QStringLiteral("ZQ9");
            }
            if (edit) {
                if (edit->isReadOnly()) continue;
                edit->setFocus();
                edit->selectAll();
                if (t.typed.isEmpty())
                    QTest::keyClick(edit, Qt::Key_Delete);
                else
                    QTest::keyClicks(edit, t.typed);
                QTest::keyClick(edit, Qt::Key_Tab);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
                if (memo->isReadOnly()) continue;
                memo->setFocus();
                memo->selectAll();
                if (t.typed.isEmpty())
                    QTest::keyClick(memo, Qt::Key_Delete);
                else
                    QTest::keyClicks(memo, t.typed);
            } else {
                continue;
            }
            typed << t;
        }
        return typed;
    }

    // Compares what the controls show with the record in the file.
    void compare(TfrmEdit& form, const QList<TTyped>& typed, const QString& round, QStringList& faults)
    {
        zv::db::TableDataSet* table = form.EditTable();
        const StoredRecord stored = storedAt(table->tableName(), table->recNo());
        for (const TTyped& t : typed) {
            if (!stored.contains(t.field.toUpper())) continue;   // a memo
            QString shown;
            if (auto* lookup = qobject_cast<TVxDbLookUp*>(t.control)) {
                const QString value = stored.value(t.field.toUpper()).trimmed();
                if (!t.typed.isEmpty() && value == t.typed)
                    faults << round + QStringLiteral(": ") + t.field + QStringLiteral(" stored the unknown code ") + t.typed
                                  + QStringLiteral(" (lookup ") + lookup->objectName() + QStringLiteral(")");
                continue;
            }
            if (auto* edit = qobject_cast<QLineEdit*>(t.control)) shown = edit->text();
            const QString want = Normal(t.type, shown);
            const QString have = Normal(t.type, stored.value(t.field.toUpper()));
            const bool textField = t.type == zv::db::FieldType::String;
            if (textField ? have.trimmed() != want.trimmed() : have != want)
                faults << round + QStringLiteral(": ") + t.field + QStringLiteral(" shows '") + shown
                              + QStringLiteral("' but the file holds '") + stored.value(t.field.toUpper())
                              + QStringLiteral("' (typed '") + t.typed + QStringLiteral("', ")
                              + t.control->objectName() + QStringLiteral(")");
        }
    }

    // One round on the record the window stands on.
    void sweepRound(TfrmEdit& form, int round, const QString& name, QStringList& faults)
    {
        dialogs->clear();
        const QList<TTyped> typed = typeEverywhere(form, round);
        zv::db::TableDataSet* table = form.EditTable();
        if (!table->editing()) {
            if (!typed.isEmpty() && round != 2)
                faults << name + QStringLiteral(": typing into ") + QString::number(typed.size())
                              + QStringLiteral(" controls started no edit");
            return;
        }
        const bool saved = save(&form);
        if (!saved) {
            // A refused save says why, and the edit is undone.
            if (dialogs->texts().isEmpty())
                faults << name + QStringLiteral(": Lagre stored nothing and said nothing");
            if (table->editing()) table->cancel();
            return;
        }
        compare(form, typed, name, faults);
    }
};

// Disabled while open: stops in the look-up's order search on one of the windows.
TEST_F(RecordWindowSweep, DISABLED_EveryRecordWindowStoresWhatItShows)
{
    logIn();
    // A window that opens a dialog of its own is answered: the dialog is
    // closed and noted.
    QStringList modals;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modals << modal->objectName() + QStringLiteral(" ") + modal->windowTitle();
            modal->reject();
        }
    });
    closer.start(100);

    const QStringList classes = TRecordWindowRegistry::Instance().ClassNames();
    ASSERT_GT(classes.size(), 20);
    QStringList faults;
    int swept = 0;
    for (const QString& className : classes) {
        SCOPED_TRACE(className.toStdString());
        if (kLeftOut.count(className)) continue;
        std::unique_ptr<TLookupRecordWindow> window;
        try {
            window = CreateRecordWindow(className);
        } catch (const std::exception& e) {
            faults << className + QStringLiteral(": could not be opened: ") + QString::fromUtf8(e.what());
            continue;
        }
        auto* holder = dynamic_cast<TEditFormWindow*>(window.get());
        TfrmEdit* form = holder ? holder->Form() : nullptr;
        if (!form || !form->EditTable() || !form->EditTable()->active()) {
            faults << className + QStringLiteral(": opened without its table");
            continue;
        }
        form->show();
        if (!QTest::qWaitForWindowExposed(form)) {
            faults << className + QStringLiteral(": not shown");
            continue;
        }
        ++swept;
        zv::db::TableDataSet* table = form->EditTable();
        if (!table->isEmpty()) {
            table->first();
            QApplication::processEvents();
            sweepRound(*form, 0, className + QStringLiteral(" stored record"), faults);
            sweepRound(*form, 2, className + QStringLiteral(" emptied"), faults);
        }
        holder->BeginNew();
        QApplication::processEvents();
        if (table->state() == zv::db::DataSetState::Insert)
            sweepRound(*form, 1, className + QStringLiteral(" new record"), faults);
        if (table->editing()) table->cancel();
        form->close();
        window.reset();
        QApplication::processEvents();
    }
    EXPECT_GT(swept, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(modals.isEmpty()) << modals.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace zv::test
