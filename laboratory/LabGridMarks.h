// The pictures the laboratory lists draw in a column instead of its text: a
// lock on a sample locked against the import, and the limit marks of an
// analysis ("*" outside the acceptable values, "!" outside the normal ones).
// The cell's text then starts right of the picture.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

// The picture of a value of the column; a null pixmap draws the text only.
using TMarkPicture = std::function<QPixmap(const QVariant& value)>;

class TLabMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TLabMarkDelegate(TMarkPicture picture, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The columns hold marks, not values to type.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    TMarkPicture picture_;
};

// The lock of a sample whose STATUS is "3".
QPixmap LockedPicture(const QVariant& status);
// The limit marks: a red star for "*", a yellow warning for "!".
QPixmap LimitMarkPicture(const QVariant& mark);
