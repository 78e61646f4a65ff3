#include "DataSet.h"

#include <algorithm>

namespace zv::db {

namespace {

const char* const kEventNames[kDataSetEventCount] = {
    "BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose",
    "BeforeInsert", "AfterInsert", "OnNewRecord",
    "BeforeEdit", "AfterEdit",
    "BeforePost", "AfterPost",
    "BeforeCancel", "AfterCancel",
    "BeforeDelete", "AfterDelete",
    "BeforeScroll", "AfterScroll",
    "OnCalcFields",
};

QString keyText(const QVariantList& values)
{
    QString k;
    for (const QVariant& v : values) {
        k += v.toString();
        k += QChar(0x1f);
    }
    return k;
}

bool sameValue(const QVariant& have, const QVariant& want, LocateOptions o)
{
    if (want.isNull()) return have.isNull() || have.toString().isEmpty();
    if (have.isNull()) return want.toString().isEmpty();
    const int t = have.typeId();
    if (t == QMetaType::QString) {
        const QString h = have.toString(), w = want.toString();
        const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return o.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
    }
    if (t == QMetaType::Double || t == QMetaType::LongLong) return have.toDouble() == want.toDouble();
    if (t == QMetaType::QDate) return have.toDate() == want.toDate();
    if (t == QMetaType::Bool) return have.toBool() == want.toBool();
    return have == want;
}

} // namespace

const char* eventName(DataSetEvent e) { return kEventNames[int(e)]; }

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

// ---------------------------------------------------------------- fields

Field& DataSet::newField(const QString& name, FieldType type, FieldKind kind, int size, int decimals)
{
    if (active())
        throw DataError(xb::Error::Kind::Invalid,
                        QStringLiteral("Kan ikke legge til feltet %1 mens %2 er åpen").arg(name, displayName()));
    if (findField(name))
        throw DataError(xb::Error::Kind::Invalid,
                        QStringLiteral("Feltet %1 finnes allerede i %2").arg(name, displayName()));
    auto f = std::unique_ptr<Field>(new Field(this, name, type, kind, size, decimals));
    f->persistent_ = true;
    Field& ref = *f;
    fields_.push_back(std::move(f));
    renumber();
    return ref;
}

Field& DataSet::addField(const QString& name, FieldType type, int size, int decimals)
{
    return newField(name, type, FieldKind::Data, size, decimals);
}

Field& DataSet::addCalculatedField(const QString& name, FieldType type, int size, int decimals)
{
    return newField(name, type, FieldKind::Calculated, size, decimals);
}

Field& DataSet::addLookupField(const QString& name, FieldType type, int size, const LookupDefinition& def)
{
    Field& f = newField(name, type, FieldKind::Lookup, size, 0);
    f.lookup_ = def;
    return f;
}

void DataSet::makeCalculated(const QString& name)
{
    Field& f = field(name);
    if (active())
        throw DataError(xb::Error::Kind::Invalid,
                        QStringLiteral("Kan ikke endre feltet %1 mens %2 er åpen").arg(name, displayName()));
    f.kind_ = FieldKind::Calculated;
    f.source_ = -1;
}

void DataSet::renumber()
{
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = int(i);
}

Field* DataSet::findField(const QString& name) const
{
    for (const auto& f : fields_)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& DataSet::field(const QString& name) const
{
    if (Field* f = findField(name)) return *f;
    throw DataError(xb::Error::Kind::NotFound,
                    QStringLiteral("Feltet %1 finnes ikke i %2").arg(name, displayName()));
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto& f : fields_) out << f->name_;
    return out;
}

QVector<Field*> DataSet::dataFields() const
{
    QVector<Field*> out;
    for (const auto& f : fields_)
        if (f->kind_ == FieldKind::Data) out << f.get();
    return out;
}

void DataSet::bindFields(const QVector<SourceColumn>& columns)
{
    auto column = [&](const QString& name) -> const SourceColumn* {
        for (const SourceColumn& c : columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    };
    const bool declared = std::any_of(fields_.begin(), fields_.end(), [](const auto& f) {
        return f->persistent_ && f->kind_ == FieldKind::Data;
    });
    if (declared) {
        for (auto& f : fields_) {
            if (f->kind_ != FieldKind::Data) continue;
            const SourceColumn* c = column(f->name_);
            if (!c)
                throw DataError(xb::Error::Kind::NotFound,
                                QStringLiteral("Feltet %1 finnes ikke i %2").arg(f->name_, displayName()));
            f->source_ = c->source;
            f->type_ = c->type;
            f->size_ = c->size;
            f->decimals_ = c->decimals;
        }
        return;
    }
    // Columns taken from the source: keep the objects (and the labels, widths
    // and masks the program gave them) of columns that are still there.
    std::vector<std::unique_ptr<Field>> rebuilt;
    for (const SourceColumn& c : columns) {
        std::unique_ptr<Field> f;
        for (auto& old : fields_)
            if (old && old->kind_ == FieldKind::Data && old->name_.compare(c.name, Qt::CaseInsensitive) == 0)
                f = std::move(old);
        if (!f) f.reset(new Field(this, c.name, c.type, FieldKind::Data, c.size, c.decimals));
        f->type_ = c.type;
        f->size_ = c.size;
        f->decimals_ = c.decimals;
        f->source_ = c.source;
        rebuilt.push_back(std::move(f));
    }
    for (auto& f : fields_)
        if (f && f->kind_ != FieldKind::Data) rebuilt.push_back(std::move(f));
    fields_ = std::move(rebuilt);
    renumber();
}

// ---------------------------------------------------------------- values

void DataSet::resetBuffer(RecordBuffer& buf) const
{
    const int n = fieldCount();
    buf.values.fill(QVariant(), n);
    buf.loaded.fill(true, n);
    buf.changed.fill(false, n);
    buf.bookmark = 0;
    buf.raw.clear();
}

QVariant DataSet::doLoadField(const RecordBuffer&, const Field&) const { return QVariant(); }

QVariant DataSet::valueOf(const Field& f) const
{
    settle();
    RecordBuffer& b = const_cast<RecordBuffer&>(*active_);
    const int i = f.index_;
    if (i < 0 || i >= b.values.size()) return QVariant();
    if (!b.loaded.testBit(i)) {
        b.values[i] = f.kind_ == FieldKind::Lookup ? lookupValue(f) : doLoadField(b, f);
        b.loaded.setBit(i);
    }
    return b.values[i];
}

QVariant DataSet::lookupValue(const Field& f) const
{
    const LookupDefinition& d = f.lookup_;
    if (!d.dataSet || !d.dataSet->active() || d.keyFields.isEmpty()) return QVariant();
    QVariantList keys;
    for (const QString& k : d.keyFields) keys << field(k).value();
    return d.dataSet->lookup(d.lookupKeyFields, keys, d.resultField);
}

void DataSet::setValueOf(Field& f, const QVariant& v)
{
    checkActive();
    const int i = f.index_;
    if (calculating_) {
        if (f.kind_ == FieldKind::Data)
            throw DataError(xb::Error::Kind::Invalid,
                            QStringLiteral("Feltet %1 kan ikke endres under beregning").arg(f.name_));
        RecordBuffer& b = const_cast<RecordBuffer&>(*active_);
        b.values[i] = f.convert(v);
        b.loaded.setBit(i);
        return;
    }
    if (active_ != &cur_ || !editing())
        throw DataError(xb::Error::Kind::Invalid,
                        QStringLiteral("%1 er ikke i redigeringsmodus").arg(displayName()));
    if (f.readOnly())
        throw DataError(xb::Error::Kind::Invalid,
                        QStringLiteral("Feltet %1 kan ikke endres").arg(f.displayLabel()));
    cur_.values[i] = f.convert(v);
    cur_.loaded.setBit(i);
    cur_.changed.setBit(i);
    modified_ = true;
    calculate(cur_);
    if (disabled_ > 0) {
        pendingData_ = true;
        return;
    }
    emit dataChanged(&f);
    for (const auto& other : fields_)
        if (other->kind_ != FieldKind::Data) emit dataChanged(other.get());
}

void DataSet::calculate(RecordBuffer& buf) const
{
    bool any = false;
    for (const auto& f : fields_) {
        if (f->kind_ == FieldKind::Data) continue;
        any = true;
        buf.values[f->index_] = QVariant();
        // Lookups are read on first use; calculated fields below.
        buf.loaded.setBit(f->index_, f->kind_ != FieldKind::Lookup);
    }
    const Handler& h = handlers_[size_t(DataSetEvent::OnCalcFields)];
    if (!any || !h || calculating_) return;
    RecordBuffer* saved = const_cast<RecordBuffer*>(active_);
    active_ = &buf;
    calculating_ = true;
    try {
        h(const_cast<DataSet&>(*this));
    } catch (...) {
        calculating_ = false;
        active_ = saved;
        throw;
    }
    calculating_ = false;
    active_ = saved;
}

// ---------------------------------------------------------------- events and notices

void DataSet::fire(DataSetEvent e)
{
    const Handler& guard = guards_[size_t(e)];
    const bool guardFirst = e == DataSetEvent::BeforeDelete;
    const auto guardNow = [&] {
        if (guard) guard(*this);
        else doGuard(e);
    };
    if (guardFirst) guardNow();
    if (const Handler& h = handlers_[size_t(e)]) h(*this);
    if (!guardFirst) guardNow();
}

void DataSet::setState(DataSetState s)
{
    if (state_ == s) return;
    state_ = s;
    notifyState();
}

void DataSet::notifyState()
{
    if (disabled_ > 0) pendingState_ = true;
    else emit stateChanged();
}

void DataSet::notifyRecord()
{
    if (disabled_ > 0) pendingData_ = true;
    else emit dataChanged(nullptr);
}

void DataSet::notifyLayout()
{
    lookupCache_.clear();
    if (disabled_ > 0) pendingLayout_ = true;
    else emit layoutChanged();
}

void DataSet::disableControls() { ++disabled_; }

void DataSet::enableControls()
{
    if (disabled_ == 0 || --disabled_ > 0) return;
    const bool s = pendingState_, d = pendingData_, l = pendingLayout_;
    pendingState_ = pendingData_ = pendingLayout_ = false;
    if (l) emit layoutChanged();
    if (s) emit stateChanged();
    if (d || l) emit dataChanged(nullptr);
}

void DataSet::checkActive() const
{
    if (!active())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 er ikke åpen").arg(displayName()));
}

QString DataSet::displayName() const
{
    return objectName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : objectName();
}

// ---------------------------------------------------------------- filter handler

void DataSet::setFilterHandler(FilterHandler h)
{
    settle();
    filter_ = std::move(h);
    if (active() && filtered_) resync(true);
}

void DataSet::setFiltered(bool on)
{
    if (filtered_ == on) return;
    settle();
    filtered_ = on;
    if (active()) {
        checkBrowseMode();
        if (!firstVisible()) hasRecord_ = false;
        loadCurrent();
        notifyLayout();
        notifyRecord();
    }
}

bool DataSet::accepts()
{
    if (!filtered_ || !filter_) return true;
    return rowAccepted(doBookmark());
}

bool DataSet::rowAccepted(Bookmark b) const
{
    if (!filtered_ || !filter_) return true;
    RecordBuffer buf;
    resetBuffer(buf);
    doReadRow(b, buf);
    buf.bookmark = b;
    calculate(buf);
    RecordBuffer* saved = const_cast<RecordBuffer*>(active_);
    active_ = &buf;
    bool ok = false;
    try {
        ok = filter_(const_cast<DataSet&>(*this));
    } catch (...) {
        active_ = saved;
        throw;
    }
    active_ = saved;
    return ok;
}

bool DataSet::skipForward(bool ok)
{
    while (ok && !accepts()) ok = doNext();
    return ok;
}

bool DataSet::skipBackward(bool ok)
{
    while (ok && !accepts()) ok = doPrior();
    return ok;
}

bool DataSet::firstVisible() { return skipForward(doFirst()); }

bool DataSet::lastVisible() { return skipBackward(doLast()); }

bool DataSet::stepForward()
{
    const Bookmark from = doBookmark();
    if (skipForward(doNext())) return true;
    doGoto(from);
    return false;
}

bool DataSet::stepBackward()
{
    const Bookmark from = doBookmark();
    if (skipBackward(doPrior())) return true;
    doGoto(from);
    return false;
}

void DataSet::loadCurrent()
{
    resetBuffer(cur_);
    if (!hasRecord_) return;
    doLoadCurrent(cur_);
    cur_.bookmark = doBookmark();
    calculate(cur_);
}

// ---------------------------------------------------------------- open and close

void DataSet::open()
{
    if (active()) return;
    fire(DataSetEvent::BeforeOpen);
    doOpen();
    try {
        state_ = DataSetState::Browse;
        modified_ = false;
        hasRecord_ = firstVisible();
        eof_ = !hasRecord_;
        bof_ = true;
        loadCurrent();
    } catch (...) {
        state_ = DataSetState::Inactive;
        hasRecord_ = false;
        doClose();
        throw;
    }
    notifyState();
    notifyLayout();
    notifyRecord();
    fire(DataSetEvent::AfterOpen);
    if (hasRecord_) fire(DataSetEvent::AfterScroll);
}

void DataSet::close()
{
    if (!active()) return;
    fire(DataSetEvent::BeforeClose);
    // A move not made yet is not made now: nothing will read it.
    moveLater_ = false;
    if (editing()) doCancel(state_ == DataSetState::Insert);
    doClose();
    state_ = DataSetState::Inactive;
    modified_ = false;
    hasRecord_ = false;
    eof_ = bof_ = true;
    resetBuffer(cur_);
    lookupCache_.clear();
    notifyState();
    notifyLayout();
    notifyRecord();
    fire(DataSetEvent::AfterClose);
}

// ---------------------------------------------------------------- navigation

void DataSet::beginScroll()
{
    settle();
    checkActive();
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
}

void DataSet::moveFirstLater()
{
    checkActive();
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
    moveLater_ = true;
    doMoveLater();
    notifyLayout();
    notifyRecord();
}

// A failed move leaves the dataset without a record (as an empty one) and
// tells its failure to whatever read it.
void DataSet::settleMove() const
{
    DataSet& self = const_cast<DataSet&>(*this);
    self.moveLater_ = false;
    try {
        self.hasRecord_ = self.firstVisible();
        self.eof_ = !hasRecord_;
        self.bof_ = true;
        self.loadCurrent();
    } catch (...) {
        self.hasRecord_ = false;
        self.eof_ = self.bof_ = true;
        resetBuffer(cur_);
        throw;
    }
    self.fire(DataSetEvent::AfterScroll);
}

void DataSet::finishScroll(bool found)
{
    if (found) {
        hasRecord_ = true;
        eof_ = bof_ = false;
    } else if (!hasRecord_) {
        eof_ = bof_ = true;
    }
    loadCurrent();
    notifyRecord();
    fire(DataSetEvent::AfterScroll);
}

void DataSet::first()
{
    beginScroll();
    hasRecord_ = firstVisible();
    eof_ = !hasRecord_;
    bof_ = true;
    loadCurrent();
    notifyRecord();
    fire(DataSetEvent::AfterScroll);
}

void DataSet::last()
{
    beginScroll();
    hasRecord_ = lastVisible();
    bof_ = !hasRecord_;
    eof_ = true;
    loadCurrent();
    notifyRecord();
    fire(DataSetEvent::AfterScroll);
}

long DataSet::moveBy(long n)
{
    beginScroll();
    long moved = 0;
    if (hasRecord_) {
        if (n > 0) bof_ = false;
        if (n < 0) eof_ = false;
        while (n > 0 && !eof_) {
            if (stepForward()) { ++moved; --n; } else eof_ = true;
        }
        while (n < 0 && !bof_) {
            if (stepBackward()) { --moved; ++n; } else bof_ = true;
        }
        if (moved != 0) loadCurrent();
    }
    notifyRecord();
    fire(DataSetEvent::AfterScroll);
    return moved;
}

void DataSet::next() { moveBy(1); }

void DataSet::prior() { moveBy(-1); }

void DataSet::gotoBookmark(Bookmark b)
{
    beginScroll();
    if (b == 0 || !doGoto(b)) {
        if (hasRecord_) doGoto(cur_.bookmark);
        throw DataError(xb::Error::Kind::NotFound,
                        QStringLiteral("Post nr. %1 finnes ikke i %2").arg(b).arg(displayName()));
    }
    hasRecord_ = true;
    eof_ = bof_ = false;
    loadCurrent();
    notifyRecord();
    fire(DataSetEvent::AfterScroll);
}

bool DataSet::bookmarkValid(Bookmark b) const { return active() && b != 0 && doExists(b); }

int DataSet::recordCount() const
{
    if (!active()) return 0;
    settle();
    if (filtered_ && filter_) return int(bookmarks().size());
    return doRecordCount();
}

std::vector<Bookmark> DataSet::bookmarks() const
{
    if (!active()) return {};
    settle();
    std::vector<Bookmark> all = doBookmarks();
    if (filtered_ && filter_)
        all.erase(std::remove_if(all.begin(), all.end(), [this](Bookmark b) { return !rowAccepted(b); }),
                  all.end());
    return all;
}

void DataSet::visitRow(Bookmark b, const std::function<void()>& fn) const
{
    settle();
    if (hasRecord_ && b == cur_.bookmark) {
        RecordBuffer* saved = const_cast<RecordBuffer*>(active_);
        active_ = &cur_;
        try { fn(); } catch (...) { active_ = saved; throw; }
        active_ = saved;
        return;
    }
    RecordBuffer buf;
    resetBuffer(buf);
    doReadRow(b, buf);
    buf.bookmark = b;
    calculate(buf);
    RecordBuffer* saved = const_cast<RecordBuffer*>(active_);
    active_ = &buf;
    try { fn(); } catch (...) { active_ = saved; throw; }
    active_ = saved;
}

void DataSet::rowsAhead(const std::vector<Bookmark>& rows) const
{
    if (!wantsRowsAhead() || rows.empty() || !active()) return;
    inRowsAhead_ = true;
    try {
        rowsAhead_(*this, rows);
    } catch (...) {
        inRowsAhead_ = false;
        throw;
    }
    inRowsAhead_ = false;
}

bool DataSet::locate(const QStringList& names, const QVariantList& values, LocateOptions options)
{
    checkActive();
    QVector<Field*> fs;
    for (const QString& n : names) fs << &field(n);
    const int k = int(std::min<qsizetype>(fs.size(), values.size()));
    for (Bookmark b : bookmarks()) {
        bool match = true;
        visitRow(b, [&] {
            for (int i = 0; i < k && match; ++i) match = sameValue(fs[i]->value(), values[i], options);
        });
        if (match) {
            gotoBookmark(b);
            return true;
        }
    }
    return false;
}

QVariant DataSet::lookup(const QStringList& keyFields, const QVariantList& values,
                         const QString& resultField) const
{
    if (!active()) return QVariant();
    const QString cacheKey = keyFields.join(QLatin1Char(';')) + QLatin1Char('|') + resultField;
    auto it = lookupCache_.find(cacheKey);
    if (it == lookupCache_.end()) {
        QVector<Field*> fs;
        for (const QString& n : keyFields) fs << &field(n);
        Field& result = field(resultField);
        QHash<QString, QVariant> table;
        const std::vector<Bookmark> rows = bookmarks();
        doReadingRows(rows);
        for (Bookmark b : rows) {
            visitRow(b, [&] {
                QVariantList key;
                for (Field* f : fs) key << f->value();
                const QString k = keyText(key);
                if (!table.contains(k)) table.insert(k, result.value());
            });
        }
        it = lookupCache_.insert(cacheKey, table);
    }
    QVariantList key;
    try {
        for (int i = 0; i < keyFields.size() && i < values.size(); ++i)
            key << field(keyFields[i]).convert(values[i]);
    } catch (const ValueError&) {
        return QVariant();  // a key longer than its field names no record
    }
    return it->value(keyText(key));
}

// ---------------------------------------------------------------- editing

bool DataSet::changedInEdit(const Field& f) const
{
    return editing() && f.dataSet_ == this && f.index_ >= 0 && f.index_ < cur_.changed.size()
        && cur_.changed.testBit(f.index_);
}

void DataSet::checkBrowseMode()
{
    checkActive();
    if (!editing()) return;
    if (modified_) post();
    else cancel();
}

void DataSet::edit()
{
    checkActive();
    settle();
    if (editing()) return;
    if (!hasRecord_) {
        insert();
        return;
    }
    if (!canModify())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 kan ikke endres").arg(displayName()));
    fire(DataSetEvent::BeforeEdit);
    resetBuffer(cur_);
    doEdit(cur_);
    cur_.bookmark = doBookmark();
    cur_.changed.fill(false);
    modified_ = false;
    calculate(cur_);
    setState(DataSetState::Edit);
    notifyRecord();
    fire(DataSetEvent::AfterEdit);
}

void DataSet::beginInsert()
{
    checkActive();
    settle();
    checkBrowseMode();
    if (!canModify())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 kan ikke endres").arg(displayName()));
    fire(DataSetEvent::BeforeInsert);
    fire(DataSetEvent::BeforeScroll);
}

void DataSet::endInsert()
{
    beforeInsert_ = hasRecord_ ? cur_.bookmark : 0;
    resetBuffer(cur_);
    calculate(cur_);
    setState(DataSetState::Insert);
    try {
        fire(DataSetEvent::OnNewRecord);
    } catch (...) {
        doCancel(true);
        state_ = DataSetState::Browse;
        if (beforeInsert_ != 0) doGoto(beforeInsert_);
        loadCurrent();
        notifyState();
        notifyRecord();
        throw;
    }
    modified_ = false;
    notifyRecord();
    fire(DataSetEvent::AfterInsert);
    fire(DataSetEvent::AfterScroll);
}

void DataSet::insert()
{
    beginInsert();
    endInsert();
}

void DataSet::append()
{
    beginInsert();
    endInsert();
}

void DataSet::post()
{
    checkActive();
    if (!editing()) return;
    Bookmark b = state_ == DataSetState::Insert ? doStoredBefore(cur_) : 0;
    bool inserting = true;
    if (b == 0) {
        fire(DataSetEvent::BeforePost);
        inserting = state_ == DataSetState::Insert;
        doCheckRecord(inserting);
        b = doPost(cur_, inserting);
    }
    modified_ = false;
    hasRecord_ = true;
    eof_ = bof_ = false;
    state_ = DataSetState::Browse;
    loadCurrent();
    cur_.bookmark = b;
    lookupCache_.clear();
    notifyState();
    // Grids that were not told of the write read everything again later.
    if (disabled_ == 0) emit recordWritten(b, inserting);
    if (inserting || disabled_ > 0) notifyLayout();
    notifyRecord();
    fire(DataSetEvent::AfterPost);
}

void DataSet::cancel()
{
    checkActive();
    if (!editing()) return;
    fire(DataSetEvent::BeforeCancel);
    const bool inserting = state_ == DataSetState::Insert;
    doCancel(inserting);
    modified_ = false;
    state_ = DataSetState::Browse;
    if (inserting && beforeInsert_ != 0 && doGoto(beforeInsert_)) hasRecord_ = true;
    loadCurrent();
    notifyState();
    notifyRecord();
    fire(DataSetEvent::AfterCancel);
}

void DataSet::deleteRecord()
{
    checkActive();
    settle();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (!hasRecord_)
        throw DataError(xb::Error::Kind::Invalid,
                        QStringLiteral("Det finnes ingen post å slette i %1").arg(displayName()));
    if (!canModify())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 kan ikke endres").arg(displayName()));
    fire(DataSetEvent::BeforeDelete);
    fire(DataSetEvent::BeforeScroll);
    // A record being edited is deleted as it stands on file: the edit is dropped.
    const bool wasEditing = editing();
    if (wasEditing) {
        doCancel(false);
        state_ = DataSetState::Browse;
        modified_ = false;
        loadCurrent();
        notifyState();
    }
    const bool left = doDelete();
    state_ = DataSetState::Browse;
    modified_ = false;
    hasRecord_ = left && (skipForward(true) || lastVisible());
    eof_ = bof_ = !hasRecord_;
    loadCurrent();
    notifyLayout();
    notifyRecord();
    fire(DataSetEvent::AfterDelete);
    fire(DataSetEvent::AfterScroll);
}

void DataSet::refresh()
{
    checkActive();
    settle();
    checkBrowseMode();
    doRefresh();
    resync(true);
}

void DataSet::resync(bool layout)
{
    settle();
    // Stays on the current record; when it went out of sight (deleted or
    // filtered out meanwhile), on the next one, else the last one.
    const Bookmark at = hasRecord_ ? cur_.bookmark : 0;
    bool ok = false;
    if (at != 0 && doExists(at) && doGoto(at)) {
        ok = doVisible(at) && accepts();
        if (!ok) ok = skipForward(doNext()) || lastVisible();
    }
    if (!ok) ok = firstVisible();
    hasRecord_ = ok;
    if (!ok) eof_ = bof_ = true;
    loadCurrent();
    if (layout) notifyLayout();
    notifyRecord();
}

} // namespace zv::db
