/*
 * Ties a docked list window to its host window's current record by scoping the list's table to the
 * host's key value. The free functions split the relation key text, find the field a tag's key
 * expression refers to, and read the host's key value. TChildGrid combines them in ScopeChild,
 * which picks an index order that fits the child part, sets a scope from the value to the same
 * value and writes the relation into the child. An update asked for while the child is hidden is
 * kept in pending_ and carried out from the event filter when the child's Show event arrives. When
 * no value or fitting tag is found, or the engine throws, ClearRelation scopes the table to no
 * rows.
 */
#include "ChildGrid.h"

#include "uHelp.h"

#include "uFormServices.h"
#include "uFrmBrowse.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/TableDataSet.h"

#include <QEvent>
#include <QFileInfo>
#include <QRegularExpression>

using zv::db::DataSet;
using zv::db::DataSetState;
using zv::db::TableDataSet;

namespace {

// Position of " ON " in any case, or -1; callers skip its four characters with on + 4.
int IndexOfOn(const QString& key)
{
    return key.toUpper().indexOf(QStringLiteral(" ON "));
}

} // namespace

// Example: "LINKID on TSNID" gives on = 6, ChildPart "LINKID", ParentPart "TSNID". Without " ON "
// both parts are the whole trimmed key. "A+B+C" gives ChildField "A" and SecondField "B"; text
// after a second "+" is dropped.
TRelationKey ParseRelationKey(const QString& key)
{
    TRelationKey k;
    const int on = IndexOfOn(key);
    k.ChildPart = (on >= 0 ? key.left(on) : key).trimmed();
    k.ParentPart = (on >= 0 ? key.mid(on + 4) : key).trimmed();
    const int plus = k.ChildPart.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        k.ChildField = k.ChildPart.left(plus).trimmed();
        QString second = k.ChildPart.mid(plus + 1);
        const int further = second.indexOf(QLatin1Char('+'));
        if (further >= 0) second = second.left(further);
        k.SecondField = second.trimmed();
    } else {
        k.ChildField = k.ChildPart;
    }
    return k;
}

QString TagKeyField(const QString& keyExpression, const QStringList& fieldNames)
{
    // Capture 1 holds an opening parenthesis when one follows the identifier, spaces allowed,
    // which marks it as a function name rather than a field.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*(\\s*\\()?"));
    auto it = word.globalMatch(keyExpression);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) continue;  // a function name
        const QString name = m.captured(0).toUpper();
        // Fields are tried in the order the expression names them: "STR(SAKNR)+SAKAAR" with fields
        // SAKAAR and SAKNR gives "SAKNR", compared and returned in upper case.
        for (const QString& f : fieldNames)
            if (f.toUpper() == name) return name;
    }
    return {};
}

// Spaces are removed before comparing. Example: key field "SAKAAR" fits "sakaar + saknr", since
// "SAKAAR+SAKNR" begins with "SAKAAR+"; "SAKNR" does not fit it, and a single-field part needs an
// equal name.
bool TagFitsChildPart(const QString& keyField, const QString& childPart)
{
    if (keyField.isEmpty()) return false;
    const QString part = childPart.toUpper().remove(QLatin1Char(' '));
    if (part.contains(QLatin1Char('+'))) return part.startsWith(keyField.toUpper() + QLatin1Char('+'));
    return part == keyField.toUpper();
}

QString ParentKeyValue(const DataSet& host, const QString& parentPart)
{
    if (!host.active() || host.isEmpty() || host.state() == DataSetState::Insert) return {};
    QString value;
    const QStringList parts = parentPart.split(QLatin1Char('+'));
    // A table dataset evaluates the whole parent part as one expression; any other dataset joins
    // the fields named by the "+" parts, each padded with blanks to its size, e.g. "2024" (size 4)
    // and "17" (size 6) give "202417    ".
    if (auto* table = qobject_cast<const TableDataSet*>(&host)) {
        // A record the host's filter or scope hides is not the one the user sees.
        if (!table->shows(table->recNo())) return {};
        value = table->evaluate(parentPart).toString();
    } else {
        for (const QString& part : parts) {
            const zv::db::Field& f = host.field(part.trimmed());
            value += f.size() > 0 ? f.asString().leftJustified(f.size(), QLatin1Char(' ')) : f.asString();
        }
    }
    // Only an all-blank value becomes empty; a real value keeps its padding.
    return value.trimmed().isEmpty() ? QString() : value;
}

void ScopeToNoRows(TableDataSet& table)
{
    // A lower bound above the upper one: no key lies between them, whichever
    // way the order runs.
    table.setScope(QStringLiteral("1"), QStringLiteral("0"));
    // If rows still show, the reversed pair is tried, and failing that the first pair is set back.
    if (!table.isEmpty()) table.setScope(QStringLiteral("0"), QStringLiteral("1"));
    if (!table.isEmpty()) table.setScope(QStringLiteral("1"), QStringLiteral("0"));
}

// The owner is the QObject parent, so the relation goes with the host window; owner_ and child_
// are QPointers and read null once their widgets are gone.
TChildGrid::TChildGrid(QWidget* owner, TRelationHost* host) : QObject(owner), owner_(owner), host_(host) {}

TChildGrid::~TChildGrid() = default;

void TChildGrid::SetChildGrid(TfrmBrowse* child)
{
    // Setting the same child again does nothing. The filter moves to the new child so only its
    // Show events replay an update, and a pending update of the old child is dropped. Its own help
    // context is kept so SetParentHelpContext(false) can give it back.
    if (child == child_) return;
    if (child_) child_->removeEventFilter(this);
    child_ = child;
    pending_ = false;
    if (!child) return;
    child->installEventFilter(this);
    child->SetIsChildGrid(true);
    child->ParentDataSet = host_->RelationDataSet();
    childHelpContext_ = child->HelpContext;
    SetParentHelpContext(parentHelpContext_);
}

TfrmBrowse* TChildGrid::ChildGrid() const
{
    return child_;
}

void TChildGrid::SetParentHelpContext(bool on)
{
    parentHelpContext_ = on;
    if (!child_) return;
    // With the flag on, the child takes the owner's context only when that is positive; otherwise
    // it keeps its current one.
    if (!on) {
        child_->HelpContext = childHelpContext_;
    } else if (owner_) {
        // The host's context, a list's or a record window's alike.
        if (const int context = HelpContextOf(owner_); context > 0) child_->HelpContext = context;
    }
}

QString TChildGrid::GetChildKeyField()
{
    // Key is parsed at each call, so a changed Key counts from the next call.
    const TRelationKey k = ParseRelationKey(Key);
    if (child_) {
        child_->RelationField = k.ChildField;
        child_->RelationField2 = k.SecondField;
    }
    return k.ChildField;
}

QString TChildGrid::GetParentKeyValue()
{
    const TRelationKey k = ParseRelationKey(Key);
    DataSet* host = host_->RelationDataSet();
    QString value;
    QString second;
    if (host) {
        try {
            value = ParentKeyValue(*host, k.ParentPart);
            // The second value is read only with a first one, from a host field bearing the
            // child's second field name.
            if (!value.isEmpty() && !k.SecondField.isEmpty() && host->findField(k.SecondField))
                second = host->field(k.SecondField).displayText();
        } catch (const std::exception& e) {
            // A read failure is traced and gives an empty value, which ScopeChild treats as no
            // relation.
            TraceFailure(QStringLiteral("Nøkkelverdi for relasjon ") + objectName(), e);
            value.clear();
        }
    }
    if (child_) {
        child_->RelationValue = value;
        child_->RelationValue2 = second;
    }
    return value;
}

QString TChildGrid::Describe(const QString& keyField, const QString& value) const
{
    const QString hostName = owner_ ? owner_->objectName() : QString();
    const QString childName = child_ ? child_->objectName() : QString();
    const TableDataSet* t = child_ ? child_->ListTable() : nullptr;
    return hostName + QStringLiteral(" -> ") + childName + QStringLiteral(" på nøkkel ") + keyField +
           QStringLiteral(" med verdi ") + value + QStringLiteral(" (indeks ") + (t ? t->indexName() : QString()) +
           QStringLiteral(")");
}

// An empty index name (no order) never fits.
bool TChildGrid::OrderFits(const TableDataSet& table, const QString& childPart)
{
    const QString current = table.indexName();
    return !current.isEmpty() && TagFitsChildPart(TagKeyField(table.keyExpression(current), table.fieldNames()), childPart);
}

bool TChildGrid::ChooseTag(TableDataSet& table, const QString& childPart)
{
    // The current order is kept when it fits; otherwise the first fitting tag in tagNames order is
    // set. With none, the order is left as it was and false comes back.
    if (OrderFits(table, childPart)) return true;
    const QStringList fields = table.fieldNames();
    FormTrace(QStringLiteral("Sjekker indekser for relasjon.."));
    for (const QString& tag : table.tagNames()) {
        if (TagFitsChildPart(TagKeyField(table.keyExpression(tag), fields), childPart)) {
            table.setIndexName(tag);
            return true;
        }
    }
    return false;
}

void TChildGrid::ClearRelation()
{
    // Flags are reset before the child is checked, so ShowsHostRecord is false from here on even
    // without a child. A scope failure is traced, not rethrown, so FollowHostRecord still runs.
    scoped_ = false;
    pending_ = false;
    if (!child_) return;
    TableDataSet* table = child_->ListTable();
    GetChildKeyField();
    child_->RelationValue.clear();
    child_->RelationValue2.clear();
    child_->ScopeValue = QVariant();
    child_->ScopeEmpty = true;
    if (table && table->active()) {
        try {
            ScopeToNoRows(*table);
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Tømming av relasjon ") + objectName(), e);
        }
    }
    child_->FollowHostRecord();
}

bool TChildGrid::ShowsHostRecord() const
{
    // All three must equal the host's current value: the value the child was scoped to and both
    // scope bounds. Example: after the host moves from key "2024" to "2025" this is false until
    // the next UpdateRelation.
    if (!scoped_ || !child_ || pending_) return false;
    const TableDataSet* table = child_->ListTable();
    const DataSet* host = host_->RelationDataSet();
    if (!table || !table->active() || !table->hasScope() || !host) return false;
    try {
        const QString value = ParentKeyValue(*host, ParseRelationKey(Key).ParentPart);
        return !value.isEmpty() && value == child_->ScopeValue.toString() && table->scopeTop().toString() == value &&
               table->scopeBottom().toString() == value;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Nøkkelverdi for relasjon ") + objectName(), e);
        return false;
    }
}

void TChildGrid::UpdateRelation(const QString& tabName)
{
    if (!child_) return;
    if (!child_->isVisible()) {
        // Scoped when it shows: a hidden list is not read for nothing.
        pending_ = true;
        // A later call while still hidden replaces the table name, so only the last one is
        // replayed.
        pendingTable_ = tabName;
        return;
    }
    ApplyRelation(tabName);
}

bool TChildGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == child_ && pending_ && child_->isVisible()) {
        const QString tabName = pendingTable_;
        ApplyRelation(tabName);
    }
    // The event is always passed on; the filter only watches.
    return QObject::eventFilter(watched, event);
}

void TChildGrid::ApplyRelation(const QString& tabName)
{
    ScopeChild(tabName);
    // The child's search box and actions belong to the host record it shows now.
    if (child_) child_->FollowHostRecord();
}

void TChildGrid::ScopeChild(const QString& tabName)
{
    pending_ = false;
    // child_ must be set here; both callers check it.
    TableDataSet* table = child_->ListTable();
    if (!table) return;
    scoped_ = false;
    try {
        const TRelationKey k = ParseRelationKey(Key);
        // Base names are compared without case or path, so "data/sak.dbf" against "SAK" keeps the
        // open table.
        if (!tabName.isEmpty() &&
            QFileInfo(table->tableName()).completeBaseName().toUpper() !=
                QFileInfo(tabName).completeBaseName().toUpper()) {
            table->close();
            table->setTableName(tabName);
            CurTableFile = table->databaseName() + QStringLiteral("/") +
                           QFileInfo(tabName).completeBaseName() + QStringLiteral(".DBF");
            table->open();
        }
        // An inactive table is left as it is, with scoped_ false.
        if (!table->active()) return;
        const QString value = GetParentKeyValue();
        // A list already scoped to this host record in an order that fits
        // keeps its scope: clearing it would read the whole table's rows
        // only to scope them again. A scope to be changed is set over the
        // old one in place; it is cleared first only when the order must
        // change under it.
        const bool orderFits = OrderFits(*table, k.ChildPart);
        // With an order that fits and the table scoped exactly to value..value already, setScope
        // is skipped below.
        const bool sameScope = orderFits && !value.isEmpty() && table->hasScope(value, value);
        if (!orderFits) table->clearScope();
        const bool tagFound = orderFits || ChooseTag(*table, k.ChildPart);
        const QString keyField = GetChildKeyField();
        FormTrace(QStringLiteral("Prøver å sette relasjon ") + Describe(keyField, value));
        if (!tagFound || value.isEmpty()) {
            // Without a key value or a tag for it the sub-list stays empty.
            ClearRelation();
            FormTrace(QStringLiteral("Kunne ikke sette relasjon ") + Describe(keyField, value));
            return;
        }
        try {
            // Known before the scope moves the child: what its rows' handlers
            // ask of it then (HostRecordShown) is already true.
            child_->ScopeValue = value;
            child_->ScopeEmpty = false;
            scoped_ = true;
            if (!sameScope) table->setScope(value, value);
            table->last();
            // Read again after the scope and move, so the child's relation values match the host
            // at the end.
            GetParentKeyValue();
            FormTrace(QStringLiteral("Lykkes å sette relasjon ") + Describe(GetChildKeyField(), value));
        } catch (const std::exception& e) {
            // ClearRelation empties RelationValue, so the value is written back afterwards: the
            // child keeps the host's key while showing no rows.
            ClearRelation();
            child_->RelationValue = value;
            TraceFailure(QStringLiteral("Kunne ikke sette relasjon ") + Describe(keyField, value), e);
        }
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Relasjon ") + objectName(), e);
        ClearRelation();
    }
}

void LinkChildGrid(QWidget* owner, TRelationHost* host, TfrmBrowse* child, const QString& key,
                   const QString& tabName)
{
    if (!child) return;
    try {
        const QString relName = QStringLiteral("REL") + child->objectName();
        // The relation is looked up by name among the owner's direct children; owner must not be
        // null. On later calls the key argument is not used and the stored Key stays.
        auto* rel = owner->findChild<TChildGrid*>(relName, Qt::FindDirectChildrenOnly);
        if (!rel) {
            rel = new TChildGrid(owner, host);
            rel->setObjectName(relName);
            child->ParentForm = owner;
            // Key is set after SetChildGrid, which does not read it; UpdateRelation below is the
            // first to parse it.
            rel->SetChildGrid(child);
            rel->Key = key;
        }
        rel->UpdateRelation(tabName);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Kobling av ") + child->objectName() + QStringLiteral(" til ") + owner->objectName(), e);
    }
}
