// The system's edits with a dialog button and its combo boxes with values:
//   TVlxComboDLG     a line edit with a button at its right edge that runs a dialog
//   TVlxKalDLG       a date edit whose button shows the calendar dialog
//   TDBVlxKalDLG     the same bound to a date field (an empty date stays empty)
//   TVlxComboBox     a drop-down list whose items carry values
//   TDBVlxComboBox   the same bound to a field that holds the value, not the text
#pragma once

#include "db/FieldBinder.h"

#include <QComboBox>
#include <QDate>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <functional>

class QToolButton;

// The small pictures of the dialog buttons: "Calendar", "LookUp", "LKUPBTN"
// and "DBLKUPBTN" (drawn here, no files); a null icon for other names.
QIcon ButtonGlyph(const QString& name);

// An edit that refuses what was typed into it takes the keyboard back with
// TakeFocusBack. While it does, an edit that loses the keyboard to it keeps
// its own text for the save to check instead of taking the keyboard back in
// turn: two refusing edits never hand the focus to and fro without end.
void TakeFocusBack(QWidget* edit);
// True while an edit takes the keyboard back.
bool TakingFocusBack();
// What the user types into the edit is put in upper case, the cursor kept
// where it was: for codes that lookups name in upper case.
void TypeUpperCase(QLineEdit* edit);

class TVlxComboDLG : public QLineEdit {
    Q_OBJECT
public:
    explicit TVlxComboDLG(QWidget* parent = nullptr);

    // Runs when the button, Alt+Down or Alt+Up opens the dialog.
    std::function<void()> OnCustomDlg;
    bool ShowButton() const;
    void SetShowButton(bool on);
    bool UseGlyph = false;
    QToolButton* Button() const { return button_; }
    // Puts the button's picture (or, without one, "...") on the button; runs
    // when the edit is shown.
    void UpdateGlyph();

    bool DialogActive() const { return dialogActive_; }
    virtual void OpenDialog();
    // Accepting marks the text as modified.
    virtual void CloseDialog(bool accept);
    void ButtonClick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void SetEditRect();
    virtual bool WantsGlyph() const { return UseGlyph; }
    virtual QString GlyphName() const { return QStringLiteral("LookUp"); }
    bool dialogActive_ = false;

private:
    QToolButton* button_ = nullptr;
};

class TVlxKalDLG : public TVlxComboDLG {
    Q_OBJECT
public:
    explicit TVlxKalDLG(QWidget* parent = nullptr);

    // The typed date; an invalid QDate when the text is empty or no date.
    QDate Date() const;
    void SetDate(const QDate& date);
    void OpenDialog() override;
    // Shows the calendar under the edit, starting from the typed date (today
    // when none); OK puts its date into the edit. Returns true on OK.
    bool ShowCalendar();
    // Double click: today's date.
    void PutToday();
    // Test hook: answers the calendar dialog instead of showing it.
    std::function<int(class TFVlxCalDlg&)> RunCalendar;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    QString GlyphName() const override { return QStringLiteral("Calendar"); }
    // The data-aware edit puts its data set into edit state here.
    virtual bool PrepareChange() { return !isReadOnly(); }
};

// Bound to a date field: shows dd.mm.yyyy (blank for an empty date); the
// first key typed puts the record into edit state, the date is written on
// leaving (by Tab, Return, a click elsewhere or "Lagre"); a text that is no
// date shows "Ugyldig dato: " + text and keeps the focus, and the date typed
// after it is written however the user leaves. Backspace and Delete empty the
// whole date.
class TDBVlxKalDLG : public TVlxKalDLG {
    Q_OBJECT
public:
    explicit TDBVlxKalDLG(QWidget* parent = nullptr);
    void Bind(zv::db::DataSource* source, const QString& fieldName);
    zv::db::FieldBinder* Binder() const { return binder_; }
    // Writes the text into the field; false (with the message shown) when it is no date.
    bool Commit();
    // True while the user's first key puts the record into edit state.
    bool BeginningEdit() const { return beginning_; }
    // True while the edit holds another date than its field (typed and not
    // yet written, or refused).
    bool Pending() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool PrepareChange() override;

private:
    void BeginEdit();
    // The text as a date is read from it ("" for an empty date).
    QString TypedText() const;

    QPointer<zv::db::FieldBinder> binder_;
    bool beginning_ = false;
    bool leaving_ = false;
};

class TVlxComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TVlxComboBox(QWidget* parent = nullptr);
    const QStringList& Values() const { return values_; }
    void SetValues(const QStringList& values) { values_ = values; }
    // The value of an item text; empty when the text is empty or no item.
    QString ValueOf(const QString& itemText) const;

protected:
    QStringList values_;
};

class TDBVlxComboBox : public TVlxComboBox {
    Q_OBJECT
public:
    explicit TDBVlxComboBox(QWidget* parent = nullptr);
    void Bind(zv::db::DataSource* source, const QString& fieldName);
    void SetItems(const QStringList& items);
    void SetValues(const QStringList& values);
    zv::db::Field* GetField() const;
    // The value the field gets for the current selection.
    QString SelectedValue() const;
    // Selects the item whose value is `value`, blanks around either aside
    // (a right-aligned id matches its trimmed form); none when it is missing.
    void ShowValue(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointer<zv::db::FieldBinder> binder_;
};
