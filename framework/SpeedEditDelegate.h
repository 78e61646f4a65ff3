// The grid's editor during a list's speed edit: the typed value goes through
// the list's SpeedEditWrite (rights, key columns, validation, lock, audit),
// and Enter in the cell writes it and goes on to the next row, as Enter does
// in the grid. A list with a cell of its own kind (a mask, a decimal comma)
// derives from it and changes only the editor and the value it writes.
#pragma once

#include <QStyledItemDelegate>

class TfrmBrowse;

class TSpeedEditDelegate : public QStyledItemDelegate {
public:
    explicit TSpeedEditDelegate(TfrmBrowse* list);
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Writes `value` to the cell through the list's speed edit.
    void Write(const QModelIndex& index, const QVariant& value) const;

private:
    TfrmBrowse* list_;
};
