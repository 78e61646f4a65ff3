#include "SpeedEditDelegate.h"

#include "uFrmBrowse.h"

#include <QKeyEvent>
#include <QMetaProperty>

TSpeedEditDelegate::TSpeedEditDelegate(TfrmBrowse* list) : QStyledItemDelegate(list), list_(list) {}

void TSpeedEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    const QByteArray prop = editor->metaObject()->userProperty().name();
    Write(index, editor->property(prop.constData()));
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
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            list_->SpeedEditEnter();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
