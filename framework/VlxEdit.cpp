/*
 * Holds the edit widgets. TVlxComboDLG is a line edit with a button at its right edge that opens a
 * dialog through OnCustomDlg. TVlxKalDLG makes that dialog a TFVlxCalDlg placed just below the
 * edit. TDBVlxKalDLG binds such an edit to a date field through KalBinder: typing puts the record
 * in edit state, and Return, leaving the edit or the calendar writes the typed date back.
 * TDBVlxComboBox maps item indexes to stored values through ValueComboBinder. The takingFocusBack
 * flag is shared between TakeFocusBack and the focus-out handler, so that pulling focus back after
 * a refused date does not write that date.
 */
#include "VlxEdit.h"

#include "VlxClDlg.h"

#include "db/FieldBinder.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {

bool takingFocusBack = false;

} // namespace

void TakeFocusBack(QWidget* edit)
{
    // Keeps the outer value, so nested calls do not clear the flag early.
    const bool was = takingFocusBack;
    takingFocusBack = true;
    edit->setFocus(Qt::OtherFocusReason);
    takingFocusBack = was;
}

bool TakingFocusBack() { return takingFocusBack; }

void TypeUpperCase(QLineEdit* edit)
{
    // textEdited fires only on user edits, so the setText below does not trigger this again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        const QString upper = t.toUpper();
        if (upper == t) return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        // setText moves the cursor to the end, so the typing position is restored.
        edit->setCursorPosition(pos);
    });
}

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateMask = QStringLiteral("99.99.9999");

// Date field <-> date edit text.
class KalBinder : public zv::db::FieldBinder {
public:
    KalBinder(TDBVlxKalDLG* edit, zv::db::DataSource* source, const QString& field)
        : FieldBinder(edit, source, field), edit_(edit)
    {
        // Shows the field's current value as soon as the edit is bound.
        refresh();
    }
    bool commit(const QVariant& v) { return write(v); }
    // Nothing typed that differs from the field counts as a successful commit.
    bool commit() override { return !edit_->Pending() || edit_->Commit(); }

protected:
    void show(const zv::db::Field* f) override
    {
        // The record going into edit state under the user's first key keeps
        // that key.
        if (edit_->BeginningEdit()) return;
        const QDate d = f ? f->asDate() : QDate();
        edit_->setText(d.isValid() ? d.toString(kDateFormat) : QString());
        edit_->setModified(false);
    }
    void setEditable(bool on) override { edit_->setReadOnly(!on); }

private:
    TDBVlxKalDLG* edit_;
};

// Field value <-> combo item.
class ValueComboBinder : public zv::db::FieldBinder {
public:
    ValueComboBinder(TDBVlxComboBox* combo, zv::db::DataSource* source, const QString& field)
        : FieldBinder(combo, source, field), combo_(combo)
    {
        refresh();
    }
    using FieldBinder::commit;
    bool commit(const QVariant& v) { return write(v); }
    // True while the binder itself is updating the combo, so the activated handler does not write
    // that change back.
    bool busy() const { return updating(); }

protected:
    // The value is trimmed here and matched again in ShowValue.
    void show(const zv::db::Field* f) override { combo_->ShowValue(f ? f->asString().trimmed() : QString()); }
    void setEditable(bool on) override { combo_->setEnabled(on); }

private:
    TDBVlxComboBox* combo_;
};

} // namespace

// ---------------------------------------------------------------- TVlxComboDLG

TVlxComboDLG::TVlxComboDLG(QWidget* parent) : QLineEdit(parent)
{
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::ArrowCursor);
    // The button never takes focus, so clicking it leaves the keyboard in the edit.
    button_->setFocusPolicy(Qt::NoFocus);
    // 17 pixels at 96 dpi, scaled by the screen: at 144 dpi, 17 * 144 / 96 = 25.
    const int width = 17 * (screen() ? int(screen()->logicalDotsPerInch()) : 96) / 96;
    button_->setFixedWidth(width);
    connect(button_, &QToolButton::clicked, this, &TVlxComboDLG::ButtonClick);
    SetEditRect();
}

QIcon ButtonGlyph(const QString& name)
{
    const bool calendar = name == QLatin1String("Calendar");
    const bool lookup = name == QLatin1String("LookUp") || name == QLatin1String("LKUPBTN") || name == QLatin1String("DBLKUPBTN");
    // Only these four names get a picture; any other name gives a null icon, and UpdateGlyph then
    // shows "...".
    if (!calendar && !lookup) return QIcon();
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (calendar) {
        // A sheet with a red top and a grid of days.
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(0, 1, 11, 10);
        p.fillRect(1, 2, 10, 2, Qt::red);
        // Draws a 4 by 3 grid of dots at even x from 2 to 8 and odd y from 5 to 9.
        for (int y = 5; y <= 9; y += 2)
            for (int x = 2; x <= 9; x += 2) p.drawPoint(x, y);
    } else {
        // A magnifying glass; the data-aware one in dark blue.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(name == QLatin1String("DBLKUPBTN") ? QColor(Qt::darkBlue) : QColor(Qt::black), 1.5));
        p.drawEllipse(QRectF(1, 1, 6.5, 6.5));
        p.drawLine(QPointF(7, 7), QPointF(11, 11));
    }
    p.end();
    return QIcon(pm);
}

void TVlxComboDLG::UpdateGlyph()
{
    const QIcon icon = WantsGlyph() ? ButtonGlyph(GlyphName()) : QIcon();
    button_->setIcon(icon);
    button_->setText(icon.isNull() ? QStringLiteral("...") : QString());
    button_->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

void TVlxComboDLG::showEvent(QShowEvent* e)
{
    // The glyph is chosen each time the edit is shown, not once at construction.
    UpdateGlyph();
    QLineEdit::showEvent(e);
}

bool TVlxComboDLG::ShowButton() const { return !button_->isHidden(); }

void TVlxComboDLG::SetShowButton(bool on)
{
    button_->setVisible(on);
    SetEditRect();
}

void TVlxComboDLG::SetEditRect()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Pins the button to the right edge inside the frame, at the full inner height.
    button_->setGeometry(width() - button_->width() - frame, frame, button_->width(), height() - 2 * frame);
    // Reserves the button width plus 2 pixels so the text never runs under the button.
    setTextMargins(0, 0, ShowButton() ? button_->width() + 2 : 0, 0);
}

void TVlxComboDLG::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    SetEditRect();
}

void TVlxComboDLG::ButtonClick()
{
    // A second click while the dialog is active closes it as accepted.
    if (dialogActive_) {
        CloseDialog(true);
        return;
    }
    if (focusPolicy() != Qt::NoFocus) setFocus();
    OpenDialog();
}

void TVlxComboDLG::OpenDialog()
{
    // Needs a handler and a writable edit.
    if (!OnCustomDlg || isReadOnly()) return;
    dialogActive_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{dialogActive_};
    OnCustomDlg();
}

void TVlxComboDLG::CloseDialog(bool accept)
{
    // Only acceptance marks the text as modified.
    if (accept) setModified(true);
    dialogActive_ = false;
}

void TVlxComboDLG::keyPressEvent(QKeyEvent* e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    // While the dialog is active, Return or Enter accept it and Escape cancels it; with Alt held,
    // the keys go on to the checks below.
    if (dialogActive_ && !alt && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)) {
        CloseDialog(e->key() != Qt::Key_Escape);
        return;
    }
    if (alt && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) {
        // Alt+Up and Alt+Down toggle the dialog, as in a combo box.
        dialogActive_ ? CloseDialog(true) : OpenDialog();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------- TVlxKalDLG

TVlxKalDLG::TVlxKalDLG(QWidget* parent) : TVlxComboDLG(parent)
{
    // 10 is the length of "dd.MM.yyyy".
    setMaxLength(10);
    setPlaceholderText(QString());
}

QDate TVlxKalDLG::Date() const { return zv::db::parseDate(text()); }

void TVlxKalDLG::SetDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(kDateFormat) : QString());
    setModified(true);
}

// Unlike the base class, this needs no OnCustomDlg; it always opens the calendar.
void TVlxKalDLG::OpenDialog()
{
    if (isReadOnly()) return;
    dialogActive_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{dialogActive_};
    ShowCalendar();
}

bool TVlxKalDLG::ShowCalendar()
{
    TFVlxCalDlg dlg(this);
    const QString t = text().trimmed();
    const QDate typed = zv::db::parseDate(t);
    // A text that starts with a digit and parses is shown as typed; anything else opens on today.
    dlg.Kal->SetDate(!t.isEmpty() && t[0].isDigit() && typed.isValid() ? typed : zv::sys::Clock::current().today());
    // Runs after the calendar is set up but before it is shown; if the change is refused, no
    // dialog appears.
    if (!PrepareChange()) return false;
    dlg.adjustSize();
    // Just below the edit, kept inside the screen.
    const QRect screenRect = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    QPoint pos = mapToGlobal(QPoint(1, height() + 1));
    // Moves left to stay inside the screen's right edge.
    if (pos.x() + dlg.width() > screenRect.right()) pos.setX(screenRect.right() - dlg.width() - 1);
    // If there is no room below, the dialog goes directly above the edit instead.
    if (pos.y() + dlg.height() > screenRect.bottom()) pos.setY(mapToGlobal(QPoint(0, 0)).y() - dlg.height());
    dlg.move(pos);
    // RunCalendar, when set, decides the result in place of the modal exec().
    const int result = RunCalendar ? RunCalendar(dlg) : dlg.exec();
    if (result != QDialog::Accepted) return false;
    SetDate(dlg.Kal->date());
    // The TDBVlxKalDLG handler for this signal writes the picked date to the field.
    emit editingFinished();
    return true;
}

void TVlxKalDLG::PutToday()
{
    // Today is only put in when PrepareChange allows it; it then goes through the same signal as
    // the calendar.
    if (!PrepareChange()) return;
    SetDate(zv::sys::Clock::current().today());
    emit editingFinished();
}

void TVlxKalDLG::mouseDoubleClickEvent(QMouseEvent*) { PutToday(); }

// ---------------------------------------------------------------- TDBVlxKalDLG

TDBVlxKalDLG::TDBVlxKalDLG(QWidget* parent) : TVlxKalDLG(parent)
{
    // The edit starts without a mask; keyPressEvent sets one on the first printable key.
    setInputMask(QString());
    // The calendar and a double click report their date this way; leaving
    // the edit and Return are handled where they happen (below).
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // focusOutEvent and Return set leaving_ and commit themselves, so this only handles the
        // calendar, a double click and other emits.
        if (!leaving_ && Pending()) Commit();
    });
    connect(this, &QLineEdit::textEdited, this, [this] { BeginEdit(); });
}

void TDBVlxKalDLG::BeginEdit()
{
    if (!binder_ || !binder_->editable()) return;
    zv::db::DataSource* source = binder_->source();
    if (!source->dataSet() || source->dataSet()->editing()) return;
    // beginning_ makes KalBinder::show skip the refresh that source->edit() causes.
    beginning_ = true;
    source->edit();
    beginning_ = false;
}

void TDBVlxKalDLG::Bind(zv::db::DataSource* source, const QString& fieldName)
{
    // Rebinding replaces the old binder.
    if (binder_) delete binder_;
    binder_ = new KalBinder(this, source, fieldName);
}

bool TDBVlxKalDLG::PrepareChange()
{
    // Returns whether the record could be put in edit state.
    if (isReadOnly() || !binder_ || !binder_->source()) return false;
    return binder_->source()->edit();
}

QString TDBVlxKalDLG::TypedText() const
{
    // The typing mask leaves blanks where fewer digits were typed ("5.3.26"
    // shows as "5 .3 .26") and its separators in an otherwise empty date.
    QString t = text();
    t.remove(QLatin1Char(' '));
    // For example, "5 .3 .26" becomes "5.3.26", and an empty mask's ".." has no character other
    // than '.', so it becomes empty.
    if (!t.contains(QRegularExpression(QStringLiteral("[^.]")))) t.clear();
    return t;
}

bool TDBVlxKalDLG::Pending() const
{
    const zv::db::Field* f = binder_ ? binder_->field() : nullptr;
    if (!f || isReadOnly()) return false;
    const QDate d = f->asDate();
    // Compares the text with the field in the same format: "05.03.2026" against a field holding
    // that date is not pending, and empty text against a null field is not pending either.
    return TypedText() != (d.isValid() ? d.toString(kDateFormat) : QString());
}

bool TDBVlxKalDLG::Commit()
{
    if (!binder_) return false;
    const QString t = TypedText();
    const QDate d = zv::db::parseDate(t);
    // Empty text is allowed and clears the field; text that does not parse is refused.
    if (!t.isEmpty() && !d.isValid()) {
        zv::sys::Dialogs::current().error(QStringLiteral("Ugyldig dato: ") + t);
        selectAll();
        // Returning focus under the flag keeps focusOutEvent from trying the refused text again.
        TakeFocusBack(this);
        return false;
    }
    setModified(false);
    // Bind only creates a KalBinder, which makes this cast hold; an empty QVariant writes null to
    // the field.
    return static_cast<KalBinder*>(binder_.data())->commit(d.isValid() ? QVariant(d) : QVariant());
}

void TDBVlxKalDLG::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) && !isReadOnly()) {
        // Backspace and Delete empty the whole date rather than one character, and start the edit.
        clear();
        setModified(true);
        BeginEdit();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::AltModifier)
        && !DialogActive()) {
        // Return takes the date whether or not the mask is filled in.
        if (Pending()) Commit();
        leaving_ = true;
        TVlxKalDLG::keyPressEvent(e);
        leaving_ = false;
        return;
    }
    if (!isReadOnly() && inputMask().isEmpty() && !e->text().isEmpty() && e->text()[0].isPrint()) {
        // Typed dates follow the mask; an empty one starts at its first digit.
        const bool empty = text().trimmed().isEmpty();
        // Applying the mask keeps the text; an empty date has its cursor moved to the first digit
        // position.
        setInputMask(kDateMask);
        if (empty) setCursorPosition(0);
    }
    TVlxKalDLG::keyPressEvent(e);
}

void TDBVlxKalDLG::focusOutEvent(QFocusEvent* e)
{
    leaving_ = true;
    // The base handler emits editingFinished; leaving_ keeps the connected handler from
    // committing, so the reason checks below decide.
    TVlxKalDLG::focusOutEvent(e);
    leaving_ = false;
    // Leaving by Tab, a click or "Lagre" writes what the edit holds, also a
    // date typed again after it was refused, or emptied; the window losing
    // the keyboard to a message box or a menu does not.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason && !TakingFocusBack()
        && Pending())
        Commit();
}

// ---------------------------------------------------------------- combo boxes

TVlxComboBox::TVlxComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

// Maps an item text to the value at the same index; an empty text, an unknown text or an index
// past values_ gives an empty string.
QString TVlxComboBox::ValueOf(const QString& itemText) const
{
    if (itemText.isEmpty()) return QString();
    const int i = findText(itemText);
    return (i >= 0 && i < values_.size()) ? values_[i] : QString();
}

TDBVlxComboBox::TDBVlxComboBox(QWidget* parent) : TVlxComboBox(parent)
{
    // activated fires only on user choices; busy() skips changes made while the binder is
    // updating.
    connect(this, &QComboBox::activated, this, [this](int) {
        auto* b = static_cast<ValueComboBinder*>(binder_.data());
        if (b && !b->busy() && !b->commit(SelectedValue()))
            zv::sys::Dialogs::current().error(QStringLiteral("Ugyldig dato!"));
    });
}

void TDBVlxComboBox::Bind(zv::db::DataSource* source, const QString& fieldName)
{
    if (binder_) delete binder_;
    binder_ = new ValueComboBinder(this, source, fieldName);
}

void TDBVlxComboBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
    // Refreshing after new items or values reselects the field's current value.
    if (binder_) binder_->refresh();
}

void TDBVlxComboBox::SetValues(const QStringList& values)
{
    values_ = values;
    if (binder_) binder_->refresh();
}

zv::db::Field* TDBVlxComboBox::GetField() const { return binder_ ? binder_->field() : nullptr; }

QString TDBVlxComboBox::SelectedValue() const
{
    // An editable combo stores what was typed; otherwise the value at the item's index is stored,
    // or an empty string if there is none.
    if (isEditable()) return currentText();
    const int i = currentIndex();
    return (i >= 0 && i < values_.size()) ? values_[i] : QString();
}

void TDBVlxComboBox::ShowValue(const QString& value)
{
    // Blocks signals so showing a field value does not emit activated and write it back.
    const QSignalBlocker block(this);
    // A value is found as stored or trimmed: a right-aligned id ("     13")
    // is the same item whether its field gives it with its blanks or without.
    int i = value.trimmed().isEmpty() ? -1 : int(values_.indexOf(value));
    for (int k = 0; i < 0 && !value.trimmed().isEmpty() && k < values_.size(); ++k)
        if (values_[k].trimmed() == value.trimmed()) i = k;
    // A value whose index has no item, because values_ is longer than the item list, also selects
    // nothing.
    setCurrentIndex(i < count() ? i : -1);
    // An editable combo still shows a value that matches no item.
    if (i < 0 && isEditable()) setEditText(value);
}

void TDBVlxComboBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete && binder_ && binder_->editable()) {
        // Delete writes null to the field, but only when the binder allows editing.
        static_cast<ValueComboBinder*>(binder_.data())->commit(QVariant());
        return;
    }
    TVlxComboBox::keyPressEvent(e);
}
