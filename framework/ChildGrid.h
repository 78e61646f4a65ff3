// TChildGrid: the tie between a host window (a list or a record window) and a
// list window docked in it as a sub-list. The relation key names the child
// field (optionally "+" a second field) and, after " ON ", the host's field;
// without " ON " the host's part is the same text as the child's part:
//
//   "REKV"             child REKV          host REKV
//   "SAKAAR+SAKNR"     child SAKAAR, SAKNR host SAKAAR+SAKNR (joined texts)
//   "LINKID ON TSNID"  child LINKID        host TSNID
//
// UpdateRelation scopes the child's table, on the first tag whose key field
// fits the child part, to the host's current key value, and writes the
// relation into the child so that records created there get the key.
//
// Guarantee: a relation that cannot be set (no record on the host, a host
// record still being inserted or hidden by the host's filter or scope, an
// empty key value, no fitting tag, an engine failure) leaves the sub-list
// without rows, never showing the whole table.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class TfrmBrowse;

namespace zv::db {
class DataSet;
class TableDataSet;
}

// A window that can host sub-lists.
class TRelationHost {
public:
    // The host's record: its list table or its record table.
    virtual zv::db::DataSet* RelationDataSet() const = 0;
    // The host window (owner of its relations).
    virtual QWidget* RelationHostForm() = 0;

protected:
    ~TRelationHost() = default;
};

struct TRelationKey {
    QString ChildPart;    // the text before " ON " ("SAKAAR+SAKNR", "LINKID")
    QString ChildField;   // the first child field
    QString SecondField;  // the second child field of a "+" key, else empty
    QString ParentPart;   // the host's field or expression
};

// Splits a relation key; " ON " is found without regard to case and the
// parts are trimmed.
TRelationKey ParseRelationKey(const QString& key);

// The key field of a tag: the first field of `fieldNames` that the key
// expression refers to (upper case; empty when it refers to none).
QString TagKeyField(const QString& keyExpression, const QStringList& fieldNames);

// True when a tag whose key field is `keyField` serves the child part: for a
// "+" key the key expression must begin with the first field, otherwise the
// key field must be the child field.
bool TagFitsChildPart(const QString& keyField, const QString& childPart);

// The host's key value on its current record: the field's text as stored
// (blanks kept, so a scope never matches a longer key), a "+" part joined.
// Empty when the host has no record, is inserting, stands on a record its
// filter or scope hides from the user, or the text is blank.
QString ParentKeyValue(const zv::db::DataSet& host, const QString& parentPart);

// Leaves the table's current order scoped so that no record is visible.
void ScopeToNoRows(zv::db::TableDataSet& table);

class TChildGrid;

// Ties `child` to `owner` as its sub-list under `key` (the relation is made on
// the first call and kept, named "REL" + the child's name) and applies it.
// A relation that cannot be applied leaves the sub-list empty; it is not an error.
void LinkChildGrid(QWidget* owner, TRelationHost* host, TfrmBrowse* child, const QString& key,
                   const QString& tabName);

class TChildGrid : public QObject {
    Q_OBJECT
public:
    // Owned by the host window; named "REL" + the child's name by LinkChild.
    TChildGrid(QWidget* owner, TRelationHost* host);
    ~TChildGrid() override;

    TfrmBrowse* ChildGrid() const;
    // Marks the child as a sub-list of the host and gives it the host's help context.
    void SetChildGrid(TfrmBrowse* child);
    QWidget* ParentGrid() const { return owner_; }
    QString Key;
    bool ParentHelpContext() const { return parentHelpContext_; }
    void SetParentHelpContext(bool on);

    // The two halves of the key; both also write their results into the child.
    QString GetChildKeyField();
    QString GetParentKeyValue();

    // Applies the relation. A child that is hidden (its tab not shown, its
    // host out of sight) is scoped the moment it shows again, to the host's
    // record of that moment: it never shows rows of another record.
    // `tabName`: the table the child switches to first (empty: keep its own).
    void UpdateRelation(const QString& tabName);
    // Empties the sub-list (the host's record is new and has no children yet).
    void ClearRelation();
    // True when the last UpdateRelation scoped the child to a key value.
    bool Scoped() const { return scoped_; }
    // True when the child shows the records of the host record the user
    // sees now: scoped to the key value the host's current, visible record
    // gives. False while the host stands on a hidden record, has none, or
    // moved since (the child follows after its delay).
    bool ShowsHostRecord() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table's order fits the child's part of the key.
    static bool OrderFits(const zv::db::TableDataSet& table, const QString& childPart);
    bool ChooseTag(zv::db::TableDataSet& table, const QString& childPart);
    void ApplyRelation(const QString& tabName);
    void ScopeChild(const QString& tabName);
    QString Describe(const QString& keyField, const QString& value) const;

    QPointer<QWidget> owner_;
    TRelationHost* host_;
    QPointer<TfrmBrowse> child_;
    bool parentHelpContext_ = true;
    int childHelpContext_ = 0;
    bool scoped_ = false;
    // An update asked for while the child was hidden, and its table.
    bool pending_ = false;
    QString pendingTable_;
};
