// The sweep over every registered record window: each window is opened on a
// copy of the demo folder as the lookup module opens it; on a stored record
// and on a new one every bound control gets a value of its kind, typed key
// by key and left by Tab (text, a decimal with a comma, a date, into a
// lookup a code its find table holds, then an emptied field); the record is
// saved through the window's "Lagre" (Ctrl+S) and read back from the table
// file. What the window shows after the save must be what the file holds,
// and a typed code is stored as its find table stores the key. A code no
// table holds is typed into each lookup in turn: refused with a message,
// never stored. A save the window refuses must say why, in a message or by
// keeping "Lagre" grey. A window that cannot take part says why below.
//
// The second sweep types into each control of a stored record a value the
// window's rules refuse (a code no table holds, a date that is none), takes
// the refusal, tries "Lagre" and clicks "Avbryt": every control of the window
// shows again what it showed of the stored record, and the file is untouched.
#include "DemoProgram.h"

#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include "sys/ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QToolBar>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTimer>

#include <map>
#include <optional>

namespace zv::test {
namespace {

// Windows that cannot take part, and why.
const std::map<QString, const char*> kLeftOut = {
    {QStringLiteral("TfrmEdtSaksbeh"),
     "the user register keeps passwords and rights in packed fields; its own tests type into it"},
};

// A code of a lookup's find table: what a user types for the row, into the
// lookup or into its inplace edit, and its key as the find table stores it.
struct TKnownCode {
    QString typed;
    QString key;
    bool intoInplace = false;
};

// One control that got a value, and the field it is bound to.
struct TTyped {
    QWidget* control = nullptr;
    QString field;
    zv::db::FieldType type = zv::db::FieldType::String;
    QString typed;
    // A lookup: the key the typed code must be stored as.
    std::optional<QString> key;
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

// The text of a number or a date as shown, for comparison with the file (a
// date edit that holds no digit shows an empty date).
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
        if (!t.contains(QRegularExpression(QStringLiteral("\\d")))) return QString();
        const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : t;
    }
    QString s = text;
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

QString CutRight(QString s)
{
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// Types `text` over what an edit holds (Del for the empty text) and leaves it by Tab.
void TypeOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// The first row of the lookup's find table of the lookup's kind whose key
// the bound field can hold; nothing when there is none.
std::optional<TKnownCode> KnownCode(TVxDbLookUp& lookup, const zv::db::Field& field)
{
    zv::db::TableDataSet* t = lookup.FindTable;
    if (!t || !t->active() || lookup.FindResultKey.isEmpty() || !t->findField(lookup.FindResultKey)) return std::nullopt;
    const bool inplace = lookup.InplaceShow() && lookup.Inplace() && !lookup.InplaceField.isEmpty()
                         && t->findField(lookup.InplaceField);
    auto ofKind = [&](const QString& prefix, const QString& prefixField) {
        return prefix.isEmpty() || prefixField.isEmpty() || VxLookUp::FieldText(*t, prefixField) == prefix;
    };
    for (t->first(); !t->eof(); t->next()) {
        if (!ofKind(lookup.FindPrefix, lookup.FindPrefixField) || !ofKind(lookup.InplacePrefix, lookup.InplacePrefixField))
            continue;
        const QString key = VxLookUp::StoredText(*t, lookup.FindResultKey);
        const QString typed = VxLookUp::FieldText(*t, inplace ? lookup.InplaceField : lookup.FindResultKey);
        if (key.trimmed().isEmpty() || typed.isEmpty() || typed.contains(QLatin1Char(' '))) continue;
        if (field.type() == zv::db::FieldType::String && field.size() > 0 && key.trimmed().size() > field.size()) continue;
        return TKnownCode{typed, key, inplace};
    }
    return std::nullopt;
}

class RecordWindowSweep : public DemoProgram {
protected:
    // The record `recno` of the table file as stored now.
    StoredRecord storedAt(const QString& table, uint32_t recno) const
    {
        auto cursor = xb::Cursor::open(demo->filePath(table).toStdString());
        return cursor->go(recno) ? recordAt(*cursor) : StoredRecord();
    }

    // The bound controls of the window's record the user can change now.
    static QList<zv::db::FieldBinder*> editableBinders(TfrmEdit& form)
    {
        QList<zv::db::FieldBinder*> out;
        for (zv::db::FieldBinder* binder : form.findChildren<zv::db::FieldBinder*>()) {
            auto* control = qobject_cast<QWidget*>(binder->parent());
            if (!control || !binder->field() || !binder->editable() || !control->isVisible() || !control->isEnabled()) continue;
            if (binder->source() != form.findChild<zv::db::DataSource*>(QStringLiteral("dsoEdit"))) continue;
            if (auto* edit = qobject_cast<QLineEdit*>(control); edit && edit->isReadOnly()) continue;
            if (auto* memo = qobject_cast<QPlainTextEdit*>(control); memo && memo->isReadOnly()) continue;
            if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QPlainTextEdit*>(control)) continue;
            out << binder;
        }
        return out;
    }

    // Types a value into every bound control the user can change now: into
    // a lookup a code its find table holds.
    QList<TTyped> typeEverywhere(TfrmEdit& form, int round, const QString& name, QStringList& notes)
    {
        QList<TTyped> typed;
        for (zv::db::FieldBinder* binder : editableBinders(form)) {
            auto* control = qobject_cast<QWidget*>(binder->parent());
            if (!control->isVisible() || !control->isEnabled()) continue;   // the values typed so far may hide it
            zv::db::Field* f = binder->field();
            TTyped t{control, f->name(), f->type(), ValueFor(*f, round), std::nullopt};
            if (auto* lookup = qobject_cast<TVxDbLookUp*>(control)) {
                // A lookup of codes of a kind the record does not name yet
                // (a new code tie) has no code to take: the window refuses
                // what is typed there with a message, as the unknown codes show.
                if (round != 2 && !lookup->InplacePrefixField.isEmpty() && lookup->InplacePrefix.isEmpty()) continue;
                if (round != 2) {
                    const std::optional<TKnownCode> code = KnownCode(*lookup, *f);
                    if (!code) {
                        notes << name + QStringLiteral(": ") + lookup->objectName()
                                     + QStringLiteral(" has no code to type in its find table");
                        continue;
                    }
                    t.typed = code->typed;
                    t.key = code->key;
                    TypeOver(code->intoInplace ? lookup->Inplace() : lookup, t.typed);
                    // The known code is named at once, not only when the record is shown again.
                    if (lookup->LabelText().startsWith(QStringLiteral("Finnes ikke")))
                        notes << name + QStringLiteral(": ") + lookup->objectName() + QStringLiteral(" shows '")
                                     + lookup->LabelText() + QStringLiteral("' for the known code ") + t.typed;
                } else {
                    TypeOver(lookup, QString());
                }
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                TypeOver(edit, t.typed);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
                memo->setFocus();
                memo->selectAll();
                if (t.typed.isEmpty())
                    QTest::keyClick(memo, Qt::Key_Delete);
                else
                    QTest::keyClicks(memo, t.typed);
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
            const QString file = stored.value(t.field.toUpper());
            auto fault = [&](const QString& what) {
                faults << round + QStringLiteral(": ") + t.field + QStringLiteral(" ") + what + QStringLiteral(" (typed '")
                              + t.typed + QStringLiteral("', ") + t.control->objectName() + QStringLiteral(")");
            };
            if (auto* lookup = qobject_cast<TVxDbLookUp*>(t.control)) {
                if (t.key && CutRight(file) != CutRight(*t.key))
                    fault(QStringLiteral("holds '") + file + QStringLiteral("' instead of the key '") + *t.key + QStringLiteral("'"));
                else if (lookup->text().trimmed() != file.trimmed())
                    fault(QStringLiteral("shows '") + lookup->text() + QStringLiteral("' but the file holds '") + file
                          + QStringLiteral("'"));
                continue;
            }
            QString shown;
            if (auto* edit = qobject_cast<QLineEdit*>(t.control)) shown = edit->text();
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(t.control)) shown = memo->toPlainText();
            const QString want = Normal(t.type, shown);
            const QString have = Normal(t.type, file);
            const bool textField = t.type == zv::db::FieldType::String;
            if (textField ? have.trimmed() != want.trimmed() : have != want)
                fault(QStringLiteral("shows '") + shown + QStringLiteral("' but the file holds '") + file + QStringLiteral("'"));
        }
    }

    // "Lagre" on the window. A save the window refuses must say why, in a
    // message or by keeping "Lagre" grey; the edit is then undone.
    bool saveOrRefuse(TfrmEdit& form, const QString& name, QStringList& faults)
    {
        auto* post = form.findChild<QAction*>(QStringLiteral("DataSetPost1"));
        const bool grey = post && !post->isEnabled();
        const int before = int(answers.shown().size());
        if (save(&form)) return true;
        if (!grey && int(answers.shown().size()) == before)
            faults << name + QStringLiteral(": Lagre stored nothing and said nothing");
        zv::db::TableDataSet* table = form.EditTable();
        if (table->editing()) table->cancel();
        return false;
    }

    // One round of values on the record the window stands on.
    void sweepRound(TfrmEdit& form, int round, const QString& name, QStringList& faults, QStringList& notes)
    {
        answers.clear();
        const QList<TTyped> typed = typeEverywhere(form, round, name, notes);
        zv::db::TableDataSet* table = form.EditTable();
        if (!table->editing()) {
            if (!typed.isEmpty() && round != 2)
                faults << name + QStringLiteral(": typing into ") + QString::number(typed.size())
                              + QStringLiteral(" controls started no edit");
            return;
        }
        // The status bar says the record is changed until it is saved.
        if (auto* status = form.findChild<QLabel*>(QStringLiteral("pnlAuditText")); status && status->text() != QLatin1String("Endret"))
            faults << name + QStringLiteral(": the status bar says '") + status->text() + QStringLiteral("' while the record is edited");
        // A caption that names the record names the one being edited.
        if (form.windowTitle().contains(QStringLiteral(" - [")) && !form.windowTitle().endsWith(QStringLiteral("[Under redigering]")))
            faults << name + QStringLiteral(": the caption says '") + form.windowTitle() + QStringLiteral("' while the record is edited");
        const bool saved = saveOrRefuse(form, name, faults);
        if (saved) compare(form, typed, name, faults);
    }

    // A code no table holds, typed into each lookup of the stored record in
    // turn: refused with a message when left and again on saving, and the
    // field in the file keeps its value.
    void sweepUnknownCodes(TfrmEdit& form, const QString& name, QStringList& faults)
    {
        zv::db::TableDataSet* table = form.EditTable();
        for (zv::db::FieldBinder* binder : editableBinders(form)) {
            auto* lookup = qobject_cast<TVxDbLookUp*>(binder->parent());
            if (!lookup || !lookup->FindTable || !lookup->isVisible() || !lookup->isEnabled()) continue;
            const QString where = name + QStringLiteral(": ") + lookup->objectName();
            const QString field = binder->field()->name().toUpper();
            const QString before = storedAt(table->tableName(), table->recNo()).value(field);
            answers.clear();
            const bool inplace = lookup->InplaceShow() && lookup->Inplace();
            TypeOver(inplace ? lookup->Inplace() : lookup, QStringLiteral("ZQ9"));
            if (answers.texts().isEmpty()) faults << where + QStringLiteral(" took the unknown code ZQ9 without a word");
            answers.clear();
            auto* post = form.findChild<QAction*>(QStringLiteral("DataSetPost1"));
            const bool grey = post && !post->isEnabled();
            if (save(&form)) faults << where + QStringLiteral(" saved the unknown code ZQ9");
            else if (!grey && answers.texts().isEmpty()) faults << where + QStringLiteral(" refused ZQ9 on saving without a word");
            if (table->editing()) table->cancel();
            if (storedAt(table->tableName(), table->recNo()).value(field) != before)
                faults << where + QStringLiteral(" changed ") + field + QStringLiteral(" in the file for ZQ9");
            // The unknown code is dropped with the undone edit.
            if (lookup->TypedPending()) faults << where + QStringLiteral(" keeps ZQ9 after the edit was undone");
        }
    }

    // What every control of the window's record shows, by a name that tells
    // the control (its object name, or its class and place): the texts of
    // edits, inplace edits, memos, combo boxes and bound labels, what a
    // lookup's label names, the ticks of check boxes. The lists docked on the
    // window's tabs are left out.
    static QMap<QString, QString> shownState(TfrmEdit& form)
    {
        QMap<QString, QString> shown;
        QMap<QString, int> seen;
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&form)) continue;
            bool docked = false;
            for (QWidget* p = w->parentWidget(); p && p != &form && !docked; p = p->parentWidget())
                docked = qobject_cast<TfrmBrowse*>(p) || qobject_cast<QAbstractItemView*>(p);
            if (docked || qobject_cast<TfrmBrowse*>(w)) continue;
            QString text;
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
                text = edit->text();
                // A date edit that holds no digit shows the empty date, with or without its mask.
                if (qobject_cast<TVlxKalDLG*>(w) && !text.contains(QRegularExpression(QStringLiteral("\\d")))) text.clear();
                if (auto* lookup = qobject_cast<TVxLookUp*>(w)) text += QStringLiteral(" | ") + lookup->LabelText();
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
                text = memo->toPlainText();
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                text = combo->currentText();
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                text = box->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
            } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
                text = spin->text();
            } else if (auto* label = qobject_cast<QLabel*>(w); label && label->findChild<zv::db::FieldBinder*>()) {
                text = label->text();
            } else {
                continue;
            }
            QString name = w->objectName();
            if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" in ")
                                       + (w->parentWidget() ? w->parentWidget()->objectName() : QString());
            const int n = seen[name]++;
            shown.insert(n == 0 ? name : name + QStringLiteral("#") + QString::number(n), text);
        }
        return shown;
    }

    // Each registered record window (those that cannot take part aside),
    // opened as the lookup module opens it and shown; `sweep` gets its name
    // and the window. Faults of opening go to `faults`; the number swept.
    int forEachRecordWindow(QStringList& faults, const std::function<void(const QString&, TfrmEdit&, TEditFormWindow&)>& sweep)
    {
        int swept = 0;
        for (const QString& className : TRecordWindowRegistry::Instance().ClassNames()) {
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
            sweep(className, *form, *holder);
            if (form->EditTable()->editing()) form->EditTable()->cancel();
            form->close();
            window.reset();
            QApplication::processEvents();
        }
        return swept;
    }

    // A dialog a window opens of its own is closed and noted.
    void closeModals(QTimer& closer, QStringList& modals)
    {
        QObject::connect(&closer, &QTimer::timeout, [&modals] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modals << modal->objectName() + QStringLiteral(" ") + modal->windowTitle();
                modal->reject();
            }
        });
        closer.start(100);
    }

    // Questions are answered No (or Cancel) and noted: a window may ask.
    zv::sys::ScriptedDialogs answers{[](const QString&) {}};
};

TEST_F(RecordWindowSweep, EveryRecordWindowStoresWhatItShows)
{
    logIn();
    const zv::sys::ScopedDialogs scope(answers);
    QStringList modals;
    QTimer closer;
    closeModals(closer, modals);

    ASSERT_GT(TRecordWindowRegistry::Instance().ClassNames().size(), 20);
    QStringList faults, notes;
    const int swept = forEachRecordWindow(faults, [&](const QString& className, TfrmEdit& form, TEditFormWindow& holder) {
        SCOPED_TRACE(className.toStdString());
        zv::db::TableDataSet* table = form.EditTable();
        if (!table->isEmpty()) {
            table->first();
            QApplication::processEvents();
            sweepRound(form, 0, className + QStringLiteral(" stored record"), faults, notes);
            sweepUnknownCodes(form, className + QStringLiteral(" unknown code"), faults);
            sweepRound(form, 2, className + QStringLiteral(" emptied"), faults, notes);
        }
        holder.BeginNew();
        QApplication::processEvents();
        if (table->state() == zv::db::DataSetState::Insert)
            sweepRound(form, 1, className + QStringLiteral(" new record"), faults, notes);
    });
    EXPECT_GT(swept, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(modals.isEmpty()) << modals.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notes.isEmpty()) << notes.join(QLatin1Char('\n')).toStdString();
}

// A value the window refuses, typed into each control of a stored record in
// turn, and of a new record begun from it, left by Tab, "Lagre" tried, then
// "Avbryt" clicked on the tool bar: the window shows the stored record again
// in every control, as it did before the value was typed, and the file still
// holds the record as it was.
TEST_F(RecordWindowSweep, AvbrytAfterARefusalShowsTheStoredRecordInEveryControl)
{
    logIn();
    const zv::sys::ScopedDialogs scope(answers);
    QStringList modals;
    QTimer closer;
    closeModals(closer, modals);

    QStringList faults;
    int refused = 0;
    const int swept = forEachRecordWindow(faults, [&](const QString& className, TfrmEdit& form, TEditFormWindow& holder) {
        SCOPED_TRACE(className.toStdString());
        zv::db::TableDataSet* table = form.EditTable();
        if (table->isEmpty()) return;
        table->first();
        QApplication::processEvents();
        const uint32_t recno = table->recNo();
        const StoredRecord before = storedAt(table->tableName(), recno);
        const QMap<QString, QString> shownBefore = shownState(form);
        auto* cancel = form.findChild<QAction*>(QStringLiteral("DataSetCancel1"));
        QWidget* cancelButton = form.findChild<QToolBar*>(QStringLiteral("tbEdit"))->widgetForAction(cancel);
        ASSERT_NE(cancelButton, nullptr);
        // The record's own controls the user can change now, and the
        // lookups the window writes to the record itself.
        auto controlsNow = [&] {
            QList<QWidget*> controls;
            for (zv::db::FieldBinder* binder : editableBinders(form)) controls << qobject_cast<QWidget*>(binder->parent());
            for (TVxLookUp* lookup : form.findChildren<TVxLookUp*>())
                if (!qobject_cast<TVxDbLookUp*>(lookup) && shownBefore.contains(lookup->objectName()) && lookup->isEnabled()
                    && !lookup->isReadOnly())
                    controls << lookup;
            return controls;
        };
        // A value the control's rules refuse (a code no table holds, a
        // date that is none; other text where the rules look at it only on
        // saving), "Lagre" tried, "Avbryt": the stored record is shown again.
        auto refuseAndCancel = [&](QWidget* control, const QString& where) {
            answers.clear();
            auto* lookup = qobject_cast<TVxLookUp*>(control);
            auto* dbLookup = qobject_cast<TVxDbLookUp*>(control);
            const bool refusing = lookup || qobject_cast<TDBVlxKalDLG*>(control);
            if (lookup)
                TypeOver(dbLookup && dbLookup->InplaceShow() && dbLookup->Inplace() ? dbLookup->Inplace() : lookup,
                         QStringLiteral("ZQ9"));
            else if (qobject_cast<TDBVlxKalDLG*>(control))
                TypeOver(static_cast<QLineEdit*>(control), QStringLiteral("31.02.2026"));
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                TypeOver(edit, QStringLiteral("Sveip"));
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
                memo->setFocus();
                QTest::keyClicks(memo, QStringLiteral("Sveip"));
            }
            if (refusing) {
                ++refused;
                if (save(&form)) faults << where + QStringLiteral(" saved a value its rules refuse");
                else if (answers.texts().isEmpty() && cancel->isEnabled())
                    faults << where + QStringLiteral(" refused without a word");
            }
            if (cancel->isEnabled()) QTest::mouseClick(cancelButton, Qt::LeftButton);
            QApplication::processEvents();
            if (table->editing()) {
                faults << where + QStringLiteral(": Avbryt left the record in edit");
                table->cancel();
            }
            const QMap<QString, QString> shownAfter = shownState(form);
            for (auto it = shownBefore.cbegin(); it != shownBefore.cend(); ++it)
                if (shownAfter.value(it.key()) != it.value())
                    faults << where + QStringLiteral(" then Avbryt: ") + it.key() + QStringLiteral(" shows '")
                                  + shownAfter.value(it.key()) + QStringLiteral("' instead of '") + it.value()
                                  + QStringLiteral("'");
            // The edits of the record's fields show what the file holds.
            for (zv::db::FieldBinder* binder : form.findChildren<zv::db::FieldBinder*>()) {
                auto* edit = qobject_cast<QLineEdit*>(binder->parent());
                const zv::db::Field* f = binder->field();
                if (!edit || !f || binder->source() != form.findChild<zv::db::DataSource*>(QStringLiteral("dsoEdit"))
                    || !before.contains(f->name().toUpper()) || !edit->isVisibleTo(&form))
                    continue;
                const QString file = before.value(f->name().toUpper());
                const bool same = f->type() == zv::db::FieldType::String
                                      // (an upper-case edit shows stored text in capitals)
                                      ? edit->text().trimmed().compare(file.trimmed(), Qt::CaseInsensitive) == 0
                                      : Normal(f->type(), edit->text()) == Normal(f->type(), file);
                if (!same)
                    faults << where + QStringLiteral(" then Avbryt: ") + edit->objectName() + QStringLiteral(" shows '")
                                  + edit->text() + QStringLiteral("' but the file holds '") + file + QStringLiteral("'");
            }
            if (table->recNo() != recno) faults << where + QStringLiteral(": Avbryt left the record it stood on");
            if (storedAt(table->tableName(), recno) != before) faults << where + QStringLiteral(" changed the file");
            if (dbLookup && dbLookup->TypedPending()) faults << where + QStringLiteral(" keeps ZQ9 after Avbryt");
        };

        // The stored record, each control in turn.
        for (QWidget* control : controlsNow())
            if (control->isVisible() && control->isEnabled())
                refuseAndCancel(control, className + QStringLiteral(": ") + control->objectName());

        // A new record made from the stored one, each control of the new
        // record in turn: "Avbryt" shows the stored record again.
        holder.BeginNew();
        QApplication::processEvents();
        if (table->state() != zv::db::DataSetState::Insert) return;
        const QList<QWidget*> newRecordControls = controlsNow();
        for (QWidget* control : newRecordControls) {
            if (table->state() != zv::db::DataSetState::Insert) {
                holder.BeginNew();
                QApplication::processEvents();
            }
            if (!control->isVisible() || !control->isEnabled()) continue;
            refuseAndCancel(control, className + QStringLiteral(" new record: ") + control->objectName());
        }
        if (table->state() == zv::db::DataSetState::Insert) table->cancel();
    });
    EXPECT_GT(swept, 20);
    EXPECT_GT(refused, 40) << "the lookups and dates of the stored records";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(modals.isEmpty()) << modals.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace zv::test
