/*
 * A grid delegate for a list's speed edit. For every non-logical field, createEditor builds a line
 * edit under the cell's mask and keeps the parsed mask in mask_, which setEditorData and
 * setModelData then use for the same cell. Typed values go through TypedValue and Write to the
 * list's SpeedEditWrite. Other cells keep the standard editor, whose user property is written.
 * eventFilter takes Enter to commit, close and move on.
 */
#include "SpeedEditDelegate.h"

#include "uFrmBrowse.h"

#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "sys/Dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>

namespace {

// Cells typed as text: every field but a logical one.
bool TypedAsText(const zv::db::Field* f)
{
    return f && f->type() != zv::db::FieldType::Boolean;
}

} // namespace

TSpeedEditDelegate::TSpeedEditDelegate(TfrmBrowse* list) : QStyledItemDelegate(list), list_(list) {}

QWidget* TSpeedEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const zv::db::Field* f = list_->Model() ? list_->Model()->columnField(index.column()) : nullptr;
    // Logical cells and columns without a field keep Qt's default editor.
    if (!TypedAsText(f)) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = new QLineEdit(parent);
    // Mutable so that the const editor hooks can share it; it holds the mask of the most recently
    // created editor.
    mask_ = zv::db::EditMask::parse(CellMask(index));
    edit->setInputMask(mask_.inputMask());
    // Without a mask, a string field with a positive size limits the typed length to that size.
    if (mask_.empty() && f->type() == zv::db::FieldType::String && f->size() > 0) edit->setMaxLength(f->size());
    // The lambda reads mask_ at each key rather than a copy taken now.
    zv::db::TakeDecimalKeys(edit, [this] { return mask_; });
    return edit;
}

void TSpeedEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const zv::sys::HeldDialogs held;
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const zv::db::Field* f = list_->Model() ? list_->Model()->columnField(index.column()) : nullptr;
    if (!edit || !TypedAsText(f)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // Numbers and dates as the grid shows them, text as it is stored.
    const bool shownForm = f->isNumeric() || f->type() == zv::db::FieldType::Date;
    const QString text = index.data(shownForm ? Qt::DisplayRole : int(zv::db::GridModel::ValueRole)).toString();
    // Under a mask, the text is shown as the mask shows it.
    edit->setText(mask_.empty() ? text : mask_.shown(text));
}

// The write tells what it refuses once the grid is done with the editor.
void TSpeedEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    const zv::sys::HeldDialogs held;
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Under a mask, the displayed text is turned back into its stored form; without one, the
        // text is taken as typed.
        const QString typed = mask_.empty() ? edit->text() : mask_.stored(edit->displayText());
        Write(index, TypedValue(index, typed));
        return;
    }
    // Any other editor is read through its user property.
    const QByteArray prop = editor->metaObject()->userProperty().name();
    Write(index, editor->property(prop.constData()));
}

QString TSpeedEditDelegate::CellMask(const QModelIndex& index) const
{
    const zv::db::Field* f = list_->Model() ? list_->Model()->columnField(index.column()) : nullptr;
    return f ? f->editMask() : QString();
}

QVariant TSpeedEditDelegate::TypedValue(const QModelIndex&, const QString& typed) const
{
    // An emptied cell is an empty field; the field reads a comma or a point.
    return typed.trimmed().isEmpty() ? QVariant() : QVariant(typed);
}

void TSpeedEditDelegate::Write(const QModelIndex& index, const QVariant& value) const
{
    list_->SpeedEditWrite(index.row(), index.column(), value);
}

bool TSpeedEditDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The value is committed before the editor closes, so it is written before SpeedEditEnter
        // moves on; the key is consumed here.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const zv::sys::HeldDialogs held;
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            list_->SpeedEditEnter();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
