// The grid's editor during a list's speed edit: the typed value goes through
// the list's SpeedEditWrite (rights, key columns, validation, lock, audit),
// and Enter in the cell writes it and goes on to the next row, as Enter does
// in the grid.
//
// A cell is typed as the record window's edits are typed: a line edit under
// the field's edit mask, a number with a decimal comma or a point (under a
// number mask the digits stay on their side of the separator), a date as
// dd.mm.yyyy, and an emptied cell stores an empty value. A list with a cell
// of its own kind derives from it and changes only the mask and the value
// the typed text becomes.
#pragma once

#include "db/EditMask.h"

#include <QStyledItemDelegate>

class TfrmBrowse;

class TSpeedEditDelegate : public QStyledItemDelegate {
public:
    explicit TSpeedEditDelegate(TfrmBrowse* list);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Writes `value` to the cell through the list's speed edit.
    void Write(const QModelIndex& index, const QVariant& value) const;
    // The edit mask of the cell (the field's own by default).
    virtual QString CellMask(const QModelIndex& index) const;
    // The value written for the text typed (as the mask stores it).
    virtual QVariant TypedValue(const QModelIndex& index, const QString& typed) const;

private:
    TfrmBrowse* list_;
    mutable zv::db::EditMask mask_;   // of the cell being edited
};
