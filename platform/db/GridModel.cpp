#include "GridModel.h"

#include "sys/Dialogs.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

namespace zv::db {

namespace {
constexpr int kCachedRows = 4000;
}

GridModel::GridModel(DataSource* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source), cache_(kCachedRows)
{
    if (source_) connect(source_, &DataSource::dataSetChanged, this, &GridModel::attach);
    attach();
}

GridModel::~GridModel() = default;

QVector<Field*> GridModel::shownFields() const
{
    QVector<Field*> out;
    if (!dataSet_ || !dataSet_->active()) return out;
    if (columnNames_.isEmpty()) {
        for (int i = 0; i < dataSet_->fieldCount(); ++i)
            if (dataSet_->fieldAt(i)->visible()) out << dataSet_->fieldAt(i);
    } else {
        for (const QString& n : columnNames_)
            if (Field* f = dataSet_->findField(n)) out << f;
    }
    return out;
}

void GridModel::attach()
{
    if (dataSet_) disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = source_ ? source_->dataSet() : nullptr;
    if (dataSet_) {
        connect(dataSet_, &DataSet::layoutChanged, this, &GridModel::onLayout);
        connect(dataSet_, &DataSet::dataChanged, this, &GridModel::onData);
        connect(dataSet_, &DataSet::recordWritten, this, &GridModel::onWritten);
        connect(dataSet_, &DataSet::stateChanged, this, [this] { onData(nullptr); });
    }
    rebuild();
}

void GridModel::setColumns(const QStringList& names)
{
    columnNames_ = names;
    rebuild();
}

QStringList GridModel::columns() const
{
    QStringList out;
    for (Field* f : fields_) out << f->name();
    return out;
}

Field* GridModel::columnField(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_[column] : nullptr;
}

void GridModel::setRowStyleHook(RowStyleHook hook)
{
    styleHook_ = std::move(hook);
    cache_.clear();
    offered_.clear();
    if (!snapshot_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setExtraFields(const QStringList& names)
{
    extraNames_ = names;
    cache_.clear();
    offered_.clear();
    if (!snapshot_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant GridModel::extraValue(int row, const QString& name) const
{
    const qsizetype i = extraNames_.indexOf(name);
    if (i < 0) return {};
    const CachedRow* c = rowData(row);
    return c ? c->extra.value(i) : QVariant();
}

void GridModel::rebuild()
{
    beginResetModel();
    cache_.clear();
    offered_.clear();
    fields_ = shownFields();
    snapshot_.clear();
    if (dataSet_ && dataSet_->active()) {
        snapshot_ = dataSet_->bookmarks();
        snapshot_.shrink_to_fit();
    }
    current_ = -1;
    endResetModel();
    followDataSet();
}

void GridModel::onLayout() { rebuild(); }

void GridModel::onData(Field* f)
{
    if (!dataSet_) return;
    if (!f) {
        // A new record, or the current one read again.
        if (dataSet_->active() && fields_.isEmpty()) {
            rebuild();
            return;
        }
        const Bookmark b = dataSet_->bookmark();
        if (b != 0) cache_.remove(b);
        followDataSet();
        if (current_ >= 0) emitRow(current_);
        return;
    }
    if (current_ >= 0) {
        cache_.remove(bookmarkAt(current_));
        emitRow(current_);
    }
}

void GridModel::onWritten(Bookmark b, bool inserted)
{
    if (inserted) {
        rebuild();
        return;
    }
    cache_.remove(b);
    const int row = rowOf(b);
    if (row >= 0) emitRow(row);
}

void GridModel::emitRow(int row)
{
    if (row < 0 || row >= rowCount() || fields_.isEmpty()) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::followDataSet()
{
    const int row = dataSet_ && dataSet_->active() ? rowOf(dataSet_->bookmark()) : -1;
    if (row == current_) return;
    current_ = row;
    emit currentRowChanged(row);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(snapshot_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

Bookmark GridModel::bookmarkAt(int row) const
{
    return row >= 0 && row < int(snapshot_.size()) ? snapshot_[size_t(row)] : 0;
}

int GridModel::rowOf(Bookmark b) const
{
    if (b == 0) return -1;
    // The current row and its neighbours first: the usual case of a scroll.
    for (int r : {current_, current_ + 1, current_ - 1})
        if (r >= 0 && r < int(snapshot_.size()) && snapshot_[size_t(r)] == b) return r;
    auto it = std::find(snapshot_.begin(), snapshot_.end(), b);
    return it == snapshot_.end() ? -1 : int(it - snapshot_.begin());
}

const GridModel::CachedRow* GridModel::rowData(int row) const
{
    const Bookmark b = bookmarkAt(row);
    if (b == 0 || !dataSet_ || !dataSet_->active()) return nullptr;
    if (const CachedRow* c = cache_.object(b)) return c;
    // A row is read while the grid paints: what its calculated fields and
    // colours have to say waits until the painting is done.
    const sys::HeldDialogs held;
    askRowsAhead(row);
    auto* c = new CachedRow;
    c->text.reserve(fields_.size());
    c->value.reserve(fields_.size());
    try {
        dataSet_->visitRow(b, [&] {
            for (Field* f : fields_) {
                c->value << f->value();
                c->text << f->displayText();
            }
            for (const QString& name : extraNames_) {
                const Field* f = dataSet_->findField(name);
                c->extra << (f ? f->value() : QVariant());
            }
            if (styleHook_) styleHook_(*dataSet_, c->style);
        });
    } catch (const std::exception&) {
        // A record that cannot be read (gone, damaged) shows as an empty row.
        c->text.fill(QString(), fields_.size());
        c->value.fill(QVariant(), fields_.size());
        c->extra.fill(QVariant(), extraNames_.size());
    }
    cache_.insert(b, c);
    return c;
}

// The rows around one the view reads and has not read yet: those it is
// about to draw (a screen below it, a little above for a view drawn from its
// current row up). A row is offered once while the offers are recent.
void GridModel::askRowsAhead(int row) const
{
    constexpr int kBefore = 24, kAfter = 40;
    constexpr qint64 kOfferKeptMs = 1000;
    if (!dataSet_->wantsRowsAhead()) return;
    if (!offeredAt_.isValid() || offeredAt_.elapsed() > kOfferKeptMs) {
        offered_.clear();
        offeredAt_.start();
    }
    if (offered_.contains(snapshot_[size_t(row)])) return;
    std::vector<Bookmark> rows;
    const int last = std::min(int(snapshot_.size()), row + kAfter);
    for (int r = std::max(0, row - kBefore); r < last; ++r) {
        const Bookmark b = snapshot_[size_t(r)];
        if (cache_.contains(b) || offered_.contains(b)) continue;
        rows.push_back(b);
        offered_.insert(b);
    }
    // Only a way to save round trips: each row reads and reports its own.
    try {
        dataSet_->rowsAhead(rows);
    } catch (const std::exception&) {
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= fields_.size()) return {};
    const int row = index.row();
    switch (role) {
    case MarkedRole: return isMarked(row);
    case BookmarkRole: return QVariant::fromValue(bookmarkAt(row));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(fields_[index.column()]->isNumeric() ? Qt::AlignRight | Qt::AlignVCenter
                                                                                    : Qt::AlignLeft | Qt::AlignVCenter));
    default: break;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != ValueRole && role != Qt::ForegroundRole
        && role != Qt::BackgroundRole && role != Qt::FontRole)
        return {};
    const CachedRow* c = rowData(row);
    if (!c) return {};
    switch (role) {
    case Qt::DisplayRole: return c->text.value(index.column());
    case Qt::EditRole:
    case ValueRole: return c->value.value(index.column());
    case Qt::ForegroundRole: return c->style.foreground.isValid() ? QVariant(c->style.foreground) : QVariant();
    case Qt::BackgroundRole:
        if (c->style.background.isValid()) return c->style.background;
        return isMarked(row) ? QVariant(QColor(0xC8, 0xDC, 0xF5)) : QVariant();
    case Qt::FontRole:
        if (c->style.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= fields_.size()) return {};
    if (role == Qt::DisplayRole) {
        const auto text = headerTexts_.constFind(section);
        return text != headerTexts_.constEnd() ? *text : fields_[section]->displayLabel();
    }
    if (role == Qt::ForegroundRole) {
        const auto colour = headerColours_.constFind(section);
        if (colour != headerColours_.constEnd() && colour->isValid()) return *colour;
    }
    return {};
}

QString GridModel::fieldTitle(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_[column]->displayLabel() : QString();
}

void GridModel::setHeaderForeground(int column, const QColor& colour)
{
    if (colour.isValid())
        headerColours_.insert(column, colour);
    else
        headerColours_.remove(column);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setAllHeaderForegrounds(const QColor& colour)
{
    headerColours_.clear();
    for (int c = 0; c < fields_.size(); ++c)
        if (colour.isValid()) headerColours_.insert(c, colour);
    if (!fields_.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(fields_.size()) - 1);
}

void GridModel::setHeaderText(int column, const QString& text)
{
    if (text.isEmpty())
        headerTexts_.remove(column);
    else
        headerTexts_.insert(column, text);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setCurrentRow(int row)
{
    const Bookmark b = bookmarkAt(row);
    if (b == 0 || !dataSet_ || moving_) return;
    if (b == dataSet_->bookmark()) {
        current_ = row;
        return;
    }
    moving_ = true;
    try {
        dataSet_->gotoBookmark(b);
    } catch (const Abort&) {
        moving_ = false;
        current_ = -1;
        followDataSet();
        return;
    } catch (...) {
        moving_ = false;
        followDataSet();
        throw;
    }
    moving_ = false;
    followDataSet();
}

// ---------------------------------------------------------------- marks

bool GridModel::isMarked(int row) const
{
    const Bookmark b = bookmarkAt(row);
    return b != 0 && marks_.contains(b);
}

void GridModel::setMarked(int row, bool on)
{
    const Bookmark b = bookmarkAt(row);
    if (b == 0 || marks_.contains(b) == on) return;
    if (on) {
        marks_.insert(b);
        markOrder_.push_back(b);
    } else {
        marks_.remove(b);
        markOrder_.erase(std::find(markOrder_.begin(), markOrder_.end(), b));
    }
    emitRow(row);
    emit marksChanged();
}

void GridModel::toggleMark(int row) { setMarked(row, !isMarked(row)); }

void GridModel::markRange(int from, int to, bool keepOthers)
{
    if (from > to) std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, rowCount() - 1);
    if (!keepOthers) {
        marks_.clear();
        markOrder_.clear();
    }
    for (int row = from; row <= to; ++row) {
        const Bookmark b = bookmarkAt(row);
        if (b == 0 || marks_.contains(b)) continue;
        marks_.insert(b);
        markOrder_.push_back(b);
    }
    if (!snapshot_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)));
    emit marksChanged();
}

void GridModel::markAll()
{
    for (Bookmark b : snapshot_) {
        if (marks_.contains(b)) continue;
        marks_.insert(b);
        markOrder_.push_back(b);
    }
    if (!snapshot_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)));
    emit marksChanged();
}

void GridModel::clearMarks()
{
    marks_.clear();
    markOrder_.clear();
    if (!snapshot_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)));
    emit marksChanged();
}

// ---------------------------------------------------------------- view

namespace {

class ViewBinder : public QObject {
public:
    ViewBinder(QTableView* view, GridModel* model) : QObject(view), view_(view), model_(model)
    {
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        connect(model, &GridModel::currentRowChanged, this, [this](int row) { showRow(row); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            anchor_ = -1;
            widths();
            showRow(model_->currentRow());
        });
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& cur) {
                    if (!syncing_ && cur.isValid()) moveTo(cur.row());
                });
        view->viewport()->installEventFilter(this);
        widths();
        showRow(model->currentRow());
    }

protected:
    // As the multi-selecting grids do: Ctrl+click marks or unmarks a row;
    // Shift+click marks the rows from the last row clicked (else the
    // current one) to this one, in place of the marks there were, or beside
    // them with Ctrl held too; a plain click chooses its row alone, so the
    // marks made before (by Ctrl+A too) are dropped.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        const QModelIndex idx = view_->indexAt(me->position().toPoint());
        if (!idx.isValid()) return false;
        const bool control = me->modifiers() & Qt::ControlModifier;
        if (me->modifiers() & Qt::ShiftModifier) {
            const int anchor = anchor_ >= 0 && anchor_ < model_->rowCount() ? anchor_ : model_->currentRow();
            model_->markRange(anchor < 0 ? idx.row() : anchor, idx.row(), control);
            moveTo(idx.row());
            return true;
        }
        anchor_ = idx.row();
        if (!control) {
            if (model_->markedCount() > 0) model_->clearMarks();
            return false;
        }
        model_->toggleMark(idx.row());
        moveTo(idx.row());
        return true;
    }

private:
    // A move the dataset cannot make (a record gone, a file error) is told
    // to the user and the view goes back to the dataset's record.
    void moveTo(int row)
    {
        try {
            model_->setCurrentRow(row);
        } catch (const std::exception& e) {
            sys::Dialogs::current().warning(QString::fromUtf8(e.what()));
            showRow(model_->currentRow());
        }
    }

    void widths()
    {
        const QStringList columns = model_->columns();
        if (columns == widthsFor_) return;
        widthsFor_ = columns;
        defaultColumnWidths(view_, model_);
    }
    void showRow(int row)
    {
        syncing_ = true;
        if (row < 0) {
            view_->selectionModel()->clearCurrentIndex();
        } else {
            const int col = std::max(0, view_->currentIndex().column());
            const QModelIndex idx = model_->index(row, col);
            view_->selectionModel()->setCurrentIndex(
                idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view_->scrollTo(idx);
        }
        syncing_ = false;
    }

    QTableView* view_;
    GridModel* model_;
    bool syncing_ = false;
    // The row of the last click without Shift: where a range begins.
    int anchor_ = -1;
    // The columns the widths were last given for.
    QStringList widthsFor_;
};

} // namespace

void bindTableView(QTableView* view, GridModel* model) { new ViewBinder(view, model); }

void defaultColumnWidths(QTableView* view, const GridModel* model)
{
    const int ch = view->fontMetrics().averageCharWidth();
    const QHeaderView* header = view->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c)
        if (const Field* f = model->columnField(c))
            view->setColumnWidth(c, std::max(f->displayWidth() * ch + 12, header->sectionSizeHint(c)));
}

} // namespace zv::db
