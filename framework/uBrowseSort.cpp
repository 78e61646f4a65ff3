/*
 * Implements sorting a list by a click on a column title and the tool bar's quick search in the
 * order in force. TitleClick sets SortColumn and SortField, records the index name through Marked,
 * sorts through Sorter with sorting_ set, then ShowSortedBy paints the title blue, sets the search
 * label and shows the current key in the combo. Typing in the combo restarts the 500 ms tmrSok,
 * whose timeout seeks the typed text. The table's layoutChanged reaches FollowOrder, which drops
 * the sort column when the index in force is no longer the marked one and lets MarkSortColumn
 * choose a column again from the new order's key. Lookup and date columns swap the combo for a
 * lookup edit or a date edit, which seek as they change.
 */
#include "uBrowseSort.h"

#include "VlxEdit.h"
#include "VxLookUp.h"

#include "core/uTraceList.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QColor>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>

TSearchCombo::TSearchCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text is a search, not an item to keep.
    setInsertPolicy(QComboBox::NoInsert);
}

void TSearchCombo::showPopup()
{
    // Emitted before the base popup opens, so a slot such as one calling cbSokDropDown fills the
    // items before the list is drawn.
    emit aboutToDropDown();
    QComboBox::showPopup();
}

TBrowseSort::TBrowseSort(QObject* owner, zv::db::GridModel& model, zv::db::TableDataSet& table, QLabel* lblSok,
                         QComboBox* cbSok)
    : QObject(owner), Sorter(table), model_(model), table_(table), lblSok_(lblSok), cbSok_(cbSok)
{
    // Every keystroke restarts this single-shot timer, so only the last key within 500 ms starts a
    // search.
    tmrSok = new QTimer(this);
    tmrSok->setObjectName(QStringLiteral("tmrSok"));
    tmrSok->setSingleShot(true);
    tmrSok->setInterval(500);
    connect(tmrSok, &QTimer::timeout, this, &TBrowseSort::tmrSokTimer);
    timerColumbus = new QTimer(this);
    timerColumbus->setObjectName(QStringLiteral("timerColumbus"));
    timerColumbus->setSingleShot(true);
    timerColumbus->setInterval(800);
    connect(timerColumbus, &QTimer::timeout, this, &TBrowseSort::timerColumbusTimer);
    if (cbSok_) {
        connect(cbSok_, &QComboBox::editTextChanged, this, [this] {
            // Text changes while the drop-down list is open do not start a search.
            if (!cbSok_->view()->isVisible()) tmrSok->start();
        });
    }
    // The sorter's expression list is built here only when the table is already open.
    if (table_.active()) Sorter.BuildExpressionList();
    connect(&table_, &zv::db::DataSet::layoutChanged, this, [this] { FollowOrder(); });
}

void TBrowseSort::Marked()
{
    markedOrder_ = table_.indexName();
}

void TBrowseSort::FollowOrder()
{
    // sorting_ is true during this object's own SortBy, so the layoutChanged that a sort here
    // causes does not undo its own marking.
    if (sorting_ || SortColumn < 0 || !table_.active()) return;
    // Only the first ten characters of both index names count, compared without case; when they
    // match, the marking stands.
    if (table_.indexName().left(10).compare(markedOrder_.left(10), Qt::CaseInsensitive) == 0) return;
    SortColumn = -1;
    SortField.clear();
    // The new order picks the column again, with column 0 as the selected candidate.
    MarkSortColumn(0);
}

void TBrowseSort::TitleClick(int column)
{
    // Nothing changes while the list may not be sorted or a record is being edited.
    if ((CanSort && !CanSort()) || table_.editing()) return;
    SortField.clear();
    ShowEdit(cbSok_);
    zv::db::Field* field = model_.columnField(column);
    if (!field) return;
    SortColumn = column;
    Marked();
    // A column without a data field is not sorted. It is painted dark red, and a lookup column's
    // SortField becomes its key fields joined by '+', e.g. kundenr and avd give KUNDENR+AVD.
    if (!field->isData()) {
        // A calculated or lookup column has no key of its own in the table.
        if (field->kind() == zv::db::FieldKind::Lookup)
            SortField = field->lookup().keyFields.join(QLatin1Char('+')).trimmed().toUpper();
        else if (!DefaultExpression || DefaultExpression(field->name()).isEmpty())
            model_.setHeaderText(column, QStringLiteral("Kan ikke sortere"));
        PaintTitles(column, QColor(128, 0, 0));
        if (lblSok_) lblSok_->setText(field->displayLabel() + QLatin1Char(':'));
        if (cbSok_) {
            const QSignalBlocker block(cbSok_);
            cbSok_->setEditText(QString());
        }
        // Only a lookup column has a SortField here. The edit is cleared with its signals blocked,
        // so vxLookUpChange does not seek with empty text.
        if (!SortField.isEmpty() && vxLookUp) {
            {
                const QSignalBlocker block(vxLookUp);
                vxLookUp->clear();
            }
            if (PrepareSearchLookUp) PrepareSearchLookUp(*vxLookUp);
            ReplaceCombo(vxLookUp);
        }
        // Starts the 800 ms timer that clears the "Kan ikke sortere" titles again.
        timerColumbus->start();
        return;
    }
    SortField = field->name().trimmed().toUpper();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The rollback resets sorting_ when the try block ends, on an exception too.
        const QScopedValueRollback<bool> own(sorting_, true);
        Sorter.SortBy(SortField, field->type(), DefaultExpression ? DefaultExpression(SortField) : QString());
        // Marked runs again after the sort, since SortBy may have put another index in force.
        Marked();
    } catch (const TListSorter::LockFailed&) {
        // The wait cursor is restored on each way out, before any dialog is shown.
        QApplication::restoreOverrideCursor();
        zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke låse filen. Prøv igjen!"));
        return;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        zv::sys::Dialogs::current().error(QStringLiteral("Feil i sortering ") + QString::fromUtf8(e.what())
                                          + QStringLiteral(" Uttrykk: ") + SortField);
        return;
    }
    QApplication::restoreOverrideCursor();
    ShowSortedBy(column, *field);
}

void TBrowseSort::ShowSortedBy(int column, const zv::db::Field& field)
{
    PaintTitles(column, QColor(Qt::blue));
    const QString title = model_.headerData(column, Qt::Horizontal).toString() + QLatin1Char(':');
    // The combo is emptied only when the label changes to another column's title.
    if (lblSok_ && lblSok_->text() != title) {
        lblSok_->setText(title);
        if (cbSok_) {
            const QSignalBlocker block(cbSok_);
            cbSok_->setEditText(QString());
        }
    }
    ShowCurrentKey();
    // A date column swaps the combo for the date edit. It is cleared with signals blocked, so
    // vxKalChange does not seek.
    if (field.type() == zv::db::FieldType::Date && vxKal) {
        {
            const QSignalBlocker block(vxKal);
            vxKal->clear();
        }
        ReplaceCombo(vxKal);
    }
}

void TBrowseSort::SetSearchEdits(TVxLookUp* lookUp, TVlxKalDLG* kal)
{
    vxLookUp = lookUp;
    vxKal = kal;
    if (vxLookUp) {
        connect(vxLookUp, &QLineEdit::textChanged, this, &TBrowseSort::vxLookUpChange);
        vxLookUp->OnCustomDlg = [this] { vxLookUpCustomDlg(); };
    }
    if (vxKal) connect(vxKal, &QLineEdit::textChanged, this, &TBrowseSort::vxKalChange);
    // Starts with the combo shown and both new edits hidden.
    ShowEdit(cbSok_);
}

void TBrowseSort::ShowEdit(QWidget* edit)
{
    if (ShowSearchEdit) {
        ShowSearchEdit(edit);
        return;
    }
    // Of the widgets that exist, only `edit` stays visible.
    for (QWidget* w : {static_cast<QWidget*>(cbSok_), static_cast<QWidget*>(vxLookUp), static_cast<QWidget*>(vxKal)})
        if (w) w->setVisible(w == edit);
}

void TBrowseSort::ReplaceCombo(QWidget* edit)
{
    // The edit takes the combo's place and size.
    if (cbSok_ && !ShowSearchEdit) edit->setGeometry(cbSok_->geometry());
    ShowEdit(edit);
    // Focus is taken only in a shown window.
    if (edit->window()->isVisible()) edit->setFocus();
}

void TBrowseSort::vxLookUpChange()
{
    if (!vxLookUp || !cbSok_) return;
    {
        // The blocker stops the combo's text change from restarting tmrSok, since the seek runs at
        // once below.
        const QSignalBlocker block(cbSok_);
        cbSok_->setEditText(vxLookUp->text());
    }
    try {
        if (table_.active()) QuickSearch(table_, cbSok_->currentText());
    } catch (const std::exception&) {
        // A key the order cannot take finds nothing.
    }
    if (!ShowSearchEdit) cbSok_->hide();
    vxLookUp->FindLabel()->hide();
}

void TBrowseSort::vxLookUpCustomDlg()
{
    if (!vxLookUp || !cbSok_) return;
    const QString label = vxLookUp->LabelText().trimmed();
    // The seek needs the dialog's label and a SortField among the model's columns. A joined lookup
    // key such as KUNDENR+AVD does not qualify.
    if (label.isEmpty() || !model_.columns().contains(SortField, Qt::CaseInsensitive)) return;
    {
        const QSignalBlocker block(cbSok_);
        cbSok_->setEditText(label);
    }
    ShowEdit(vxLookUp);
    vxLookUp->FindLabel()->hide();
    try {
        if (table_.active()) QuickSearch(table_, label);
    } catch (const std::exception&) {
        // A key the order cannot take finds nothing.
    }
}

void TBrowseSort::vxKalChange()
{
    if (!vxKal || !table_.active()) return;
    const QDate date = vxKal->Date();
    // A date that cannot be read yet, such as one half typed, seeks nothing.
    if (date.isValid()) QuickSearchDate(table_, date);
}

void TBrowseSort::PaintTitles(int column, const QColor& colour)
{
    // All titles go black first, so only one title is coloured at a time.
    model_.setAllHeaderForegrounds(QColor(Qt::black));
    model_.setHeaderForeground(column, colour);
}

void TBrowseSort::timerColumbusTimer()
{
    timerColumbus->stop();
    // Every title with the literal text is reset to empty, including ones from earlier clicks.
    for (int c = 0; c < model_.columnCount(); ++c)
        if (model_.headerData(c, Qt::Horizontal).toString() == QLatin1String("Kan ikke sortere"))
            model_.setHeaderText(c, QString());
}

void TBrowseSort::ShowCurrentKey()
{
    // Without an index in force, the combo keeps its text.
    if (!cbSok_ || table_.indexName().isEmpty()) return;
    const QSignalBlocker block(cbSok_);
    // An empty list has no current key (a sub-list of a host without rows of its own).
    if (!table_.active() || table_.isEmpty()) {
        cbSok_->setEditText(QString());
        return;
    }
    try {
        // The sort column's value as the grid shows it: a key folded for the
        // index (GJESTEG]RD) means nothing to the user, and typed again it
        // seeks the same place.
        const int row = model_.currentRow();
        // With a sort column and a current row, the grid's display text is used. Otherwise the
        // index's key expression is evaluated on the current record.
        const QString key = SortColumn >= 0 && row >= 0
                                ? model_.data(model_.index(row, SortColumn), Qt::DisplayRole).toString().trimmed()
                                : table_.evaluate(table_.keyExpression(table_.indexName())).toString().trimmed();
        cbSok_->setEditText(key);
        if (cbSok_->lineEdit()) cbSok_->lineEdit()->selectAll();
    } catch (const std::exception&) {
        cbSok_->setEditText(QString());
    }
}

void TBrowseSort::tmrSokTimer()
{
    tmrSok->stop();
    if (!cbSok_ || !table_.active()) return;
    QuickSearch(table_, cbSok_->currentText());
}

void TBrowseSort::cbSokDropDown(zv::db::TableDataSet& listTable)
{
    if (!cbSok_ || SortColumn < 0 || !table_.active() || !listTable.active()) return;
    zv::db::Field* field = model_.columnField(SortColumn);
    if (!field) return;
    // Signals stay blocked while the items change, and the typed text is saved because clear()
    // empties it. It is put back at the end.
    const QSignalBlocker block(cbSok_);
    const QString text = cbSok_->currentText();
    cbSok_->clear();
    try {
        // listTable takes the list's index only when it differs and listTable has that tag.
        // Otherwise it keeps its own order.
        if (listTable.indexName().compare(table_.indexName(), Qt::CaseInsensitive) != 0
            && listTable.tagNames().contains(table_.indexName(), Qt::CaseInsensitive))
            listTable.setIndexName(table_.indexName());
        listTable.setDescending(table_.descending());
        // A record number of 0 leaves listTable where it is.
        if (table_.recNo() != 0) listTable.gotoRecNo(table_.recNo());
        // No more values are read than the list shows at once.
        cbSok_->addItems(DropDownValues(listTable, field->name(), cbSok_->maxVisibleItems()));
    } catch (const std::exception& e) {
        // What was read so far is offered.
        TraceFailure(QStringLiteral("Verdiliste for ") + field->name(), e);
    }
    cbSok_->setEditText(text);
}

namespace {

// Where `name` first stands in `key` as a name of its own (not part of a
// longer name); -1 when it does not.
qsizetype NamePosition(const QString& key, const QString& name)
{
    if (name.isEmpty()) return -1;
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // The search resumes one character on. For key UP(NAVN)+NAVN2 and name NAVN, the hit at 3 has
    // '(' before and ')' after, so 3 is returned. For name NAV, the only hit is followed by N and
    // is rejected, giving -1.
    for (qsizetype at = key.indexOf(name); at >= 0; at = key.indexOf(name, at + 1)) {
        const qsizetype end = at + name.size();
        if ((at == 0 || !isNameChar(key[at - 1])) && (end >= key.size() || !isNameChar(key[end]))) return at;
    }
    return -1;
}

} // namespace

// The key field of a column: the field itself, or a lookup column's keys.
QString TBrowseSort::ColumnKeyField(int column) const
{
    zv::db::Field* field = model_.columnField(column);
    if (!field) return {};
    if (field->kind() == zv::db::FieldKind::Lookup) return field->lookup().keyFields.join(QLatin1Char('+')).toUpper();
    // A calculated column gives "", for which NamePosition finds nothing.
    return field->isData() ? field->name().toUpper() : QString();
}

void TBrowseSort::MarkSortColumn(int selectedColumn)
{
    // Runs only while no column is marked and an index is in force.
    if (SortColumn >= 0 || table_.indexName().isEmpty()) return;
    const QString key = table_.keyExpression(table_.indexName()).toUpper();
    // The selected column when the order begins with it, else the column
    // whose field comes first in the order's key (UP(NAVN): the name).
    int column = -1;
    if (zv::db::Field* field = model_.columnField(selectedColumn); field && key.startsWith(field->name().toUpper()))
        column = selectedColumn;
    qsizetype best = -1;
    for (int c = 0; column < 0 && c < model_.columnCount(); ++c) {
        // Only the first part of a joined lookup key is looked for. The earliest position wins,
        // and on a tie the leftmost column stays.
        const qsizetype at = NamePosition(key, ColumnKeyField(c).section(QLatin1Char('+'), 0, 0));
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            column = c;
        }
    }
    if (column < 0) return;
    const int entry = Sorter.FindEntry(ColumnKeyField(column));
    // The order is the column's own when the sorter has an entry for its key whose tag matches the
    // index name in its first ten characters.
    const bool ownOrder = entry >= 0 && Sorter.IndexTags().at(entry).left(10).compare(table_.indexName().left(10),
                                                                                       Qt::CaseInsensitive) == 0;
    zv::db::Field* field = model_.columnField(column);
    // The field is never null here, since a column is chosen only by its field or a non-empty key
    // field.
    if (ownOrder && field->isData()) {
        // Shown as a click on the title shows it, without the click's
        // reversal of the order: the list is not read again.
        if ((CanSort && !CanSort()) || table_.editing()) return;
        ShowEdit(cbSok_);
        SortColumn = column;
        SortField = field->name().trimmed().toUpper();
        Marked();
        ShowSortedBy(column, *field);
        return;
    }
    // The order is the column's without being the one its title sorts by
    // (a key of several fields): the column is marked, the order kept.
    SortColumn = column;
    SortField = ColumnKeyField(column);
    Marked();
    PaintTitles(column, QColor(Qt::blue));
    if (lblSok_) lblSok_->setText(model_.headerData(column, Qt::Horizontal).toString() + QLatin1Char(':'));
    ShowCurrentKey();
}
