// Binders tie a Qt widget to one field of a data source: the widget shows the
// field of the current record, follows scrolls and state changes, and writes
// what the user types into the field (putting the dataset into edit state
// first, as the original's data-aware controls do). A widget is read-only
// while its dataset cannot be edited (closed, read-only, a calculated field).
// A binder is a child of its widget and ends with it.
#pragma once

#include "DataSource.h"
#include "EditMask.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zv::db {

class FieldBinder : public QObject {
    Q_OBJECT
public:
    FieldBinder(QWidget* widget, DataSource* source, const QString& fieldName);

    DataSource* source() const { return source_; }
    const QString& fieldName() const { return fieldName_; }
    // The bound field; nullptr while the dataset is closed or lacks it.
    Field* field() const;
    // The control's own read-only setting, on top of the dataset's.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    // True when the user can change the value now.
    bool editable() const;
    // Shows the field's value again (after the program changed widget settings).
    void refresh();
    // Hands what the control holds and has not yet written (a date typed and
    // not yet left, a code typed and not yet looked up) to the field, as
    // leaving the control would. False when the control refuses it: the user
    // has been told why and the control has the focus. Controls that write
    // every key at once have nothing pending.
    virtual bool commit() { return true; }

protected:
    // Field -> widget; f is nullptr when there is nothing to show.
    virtual void show(const Field* f) = 0;
    virtual void setEditable(bool on) = 0;
    // Widget -> field. A refused write shows the field's value again.
    bool write(const QVariant& v);
    bool updating() const { return updating_ > 0; }

private:
    void onDataChange(Field* f);
    void onStateChange();

    QPointer<DataSource> source_;
    QString fieldName_;
    bool readOnly_ = false;
    int updating_ = 0;
    bool writing_ = false;
};

// Lets a line edit under a number mask take the decimal separator as the
// user types it, a comma or a point (EditMask::typeDecimal), and report the
// new text as typed (textEdited). `mask` gives the edit's mask at the time of
// the key; other masks and unmasked edits handle the key as before. The
// handling ends with `owner` (the edit when none is given).
void TakeDecimalKeys(QLineEdit* edit, std::function<EditMask()> mask, QObject* owner = nullptr);

struct LineEditOptions {
    bool upperCase = false;
};

// A line edit: limited to the field's width, with the field's edit mask and
// optional upper case.
class LineEditBinder : public FieldBinder {
    Q_OBJECT
public:
    LineEditBinder(QLineEdit* edit, DataSource* source, const QString& fieldName,
                   LineEditOptions options = {});

    // Typing stops at `characters` where the register's values are
    // narrower than the field (a code the rows that name it hold in fewer
    // characters); 0 gives the field's width again. A width wider than the
    // field's is the field's.
    void setWidth(int characters);

protected:
    void show(const Field* f) override;
    void setEditable(bool on) override;
    // A click into a masked edit that holds nothing puts the cursor at its
    // first place, so what is typed next is taken whole.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyField(const Field* f);

    QLineEdit* edit_;
    LineEditOptions options_;
    int width_ = 0;
    EditMask mask_;
    QString appliedMask_;
};

// The width typing into a bound line edit stops at (LineEditBinder::setWidth);
// an edit without a binder is limited as it is.
void LimitTypedWidth(QLineEdit* edit, int characters);

// A plain text edit for memo text.
class PlainTextBinder : public FieldBinder {
    Q_OBJECT
public:
    PlainTextBinder(QPlainTextEdit* edit, DataSource* source, const QString& fieldName);

protected:
    void show(const Field* f) override;
    void setEditable(bool on) override;

private:
    QPlainTextEdit* edit_;
};

// A combo box. An item with data (Qt::UserRole) stores its data, others their
// text; an editable combo stores typed text as it stands.
class ComboBoxBinder : public FieldBinder {
    Q_OBJECT
public:
    ComboBoxBinder(QComboBox* combo, DataSource* source, const QString& fieldName);

protected:
    void show(const Field* f) override;
    void setEditable(bool on) override;

private:
    QComboBox* combo_;
};

// A check box. A logical field stores true/false; a text field stores the
// first of `checkedValues` when ticked and `uncheckedValue` when not, and
// reads every one of `checkedValues` as ticked (e.g. {"1", "J"} and "0").
class CheckBoxBinder : public FieldBinder {
    Q_OBJECT
public:
    CheckBoxBinder(QCheckBox* box, DataSource* source, const QString& fieldName,
                   QStringList checkedValues = {QStringLiteral("J")},
                   QString uncheckedValue = QStringLiteral("N"));

protected:
    void show(const Field* f) override;
    void setEditable(bool on) override;

private:
    QCheckBox* box_;
    QStringList checked_;
    QString unchecked_;
};

// A date edit. An empty date shows as a blank edit (the edit's lowest date
// stands for it).
class DateEditBinder : public FieldBinder {
    Q_OBJECT
public:
    DateEditBinder(QDateEdit* edit, DataSource* source, const QString& fieldName);
    static QDate emptyDate();

protected:
    void show(const Field* f) override;
    void setEditable(bool on) override;

private:
    QDateEdit* edit_;
};

// A label showing the field's display text.
class LabelBinder : public FieldBinder {
    Q_OBJECT
public:
    LabelBinder(QLabel* label, DataSource* source, const QString& fieldName);

protected:
    void show(const Field* f) override;
    void setEditable(bool) override {}

private:
    QLabel* label_;
};

} // namespace zv::db
