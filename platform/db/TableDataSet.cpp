#include "TableDataSet.h"
#include "TextFit.h"

#include "EngineSettings.h"
#include "ServerConnection.h"
#include "ServerSource.h"

#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/TableCursor.h"
#include "xbase/Date.h"
#include "xbase/Expression.h"
#include "xbase/FieldCodec.h"
#include "remote/RemoteCursor.h"

#include "remote/Connection.h"
#include "remote/Wire.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <utility>

namespace zv::db {

namespace {

QString rightTrimmed(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
    s.truncate(n);
    return s;
}

TableDataSet::RecordRules& recordRules()
{
    static TableDataSet::RecordRules rules;
    return rules;
}

TableDataSet::TableGuard& tableGuard()
{
    static TableDataSet::TableGuard guard;
    return guard;
}

QHash<QString, quint64>& writeCounts()
{
    static QHash<QString, quint64> counts;
    return counts;
}

QString writeCountKey(const QString& tableName)
{
    return QFileInfo(tableName).completeBaseName().toUpper();
}

} // namespace

quint64 TableDataSet::writesTo(const QString& tableName)
{
    return writeCounts().value(writeCountKey(tableName));
}

void TableDataSet::countWrite() const
{
    ++writeCounts()[writeCountKey(tableName_)];
}

void TableDataSet::setRecordRules(RecordRules rules) { recordRules() = std::move(rules); }

void TableDataSet::setTableGuard(TableGuard guard) { tableGuard() = std::move(guard); }

void TableDataSet::doGuard(DataSetEvent e)
{
    if (e != DataSetEvent::BeforePost && e != DataSetEvent::BeforeDelete) return;
    if (!guarded_) return;
    if (const TableGuard& guard = tableGuard()) guard(*this, e);
}

// The rules of the tables, then what the code page and the widths of the
// fields allow: a character the code page has no nearest for would be
// stored as "?", and a text whose nearest characters take more room than
// the field has would be cut; both are refused instead.
void TableDataSet::doCheckRecord(bool inserting)
{
    if (const RecordRules& rules = recordRules()) rules(*this, inserting);
    const CodePage cp = codePage();
    for (Field* f : dataFields()) {
        if (f->type() != FieldType::String && f->type() != FieldType::Memo) continue;
        if (!changedInEdit(*f)) continue;
        const QString text = f->asString();
        if (text.isEmpty()) continue;
        const TextFit fit = fitText(text, cp);
        if (!fit.Lost.isEmpty())
            throw ValueError(QStringLiteral("Disse tegnene i feltet %1 kan ikke lagres i tabellene: %2\r"
                                            "Fjern dem eller skriv noe annet i stedet, og lagre igjen.")
                                 .arg(f->displayLabel(), fit.Lost));
        if (f->type() == FieldType::String && f->size() > 0 && fit.Text.size() > f->size())
            f->refuseTooLong(fit.Text, f->size());
    }
}

TableDataSet::TableDataSet(QObject* parent) : DataSet(parent), hideDeleted_(engineSettings().deleted) {}

namespace {

// Gives `env` the engine settings; false when it had them.
bool takeEngineSettings(xb::Environment& env)
{
    const EngineSettings& settings = engineSettings();
    const int centuryStart = sys::Clock::current().today().year() - settings.centuryWindow;
    if (env.exact == settings.exact && env.centuryStart == centuryStart)
        return false;
    env.exact = settings.exact;
    env.centuryStart = centuryStart;
    return true;
}

} // namespace

void TableDataSet::followEngineSettings() const
{
    if (!cursor_)
        return;
    xb::Environment env = cursor_->environment();
    if (!takeEngineSettings(env))
        return;
    cursor_->setEnvironment(env);
    // Expressions take the environment when they are read.
    expressions_.clear();
    forgetShown();
}

TableDataSet::~TableDataSet()
{
    // Locks and files are released with the cursor.
    if (cursor_ && editLocked_) cursor_->unlockRecord(editLocked_);
}

xb::Cursor* TableDataSet::cursor() const
{
    return cursor_ ? cursor_->local() : nullptr;
}

QString TableDataSet::filePath() const
{
    const QString name = QString::fromStdString(xb::withTableExtension(tableName_.toStdString()));
    if (QDir::isAbsolutePath(name) || databaseName().isEmpty()) return name;
    return QString::fromStdString(xb::resolvePath(databaseName().toStdString(), name.toStdString()));
}

QString TableDataSet::shortName() const
{
    return QFileInfo(filePath()).fileName().toUpper();
}

CodePage TableDataSet::codePage() const
{
    if (oem_) return *oem_ ? CodePage::Cp850 : CodePage::Win1252;
    if (!cursor_) return CodePage::Cp850;
    return cursor_->schema().codePage == xb::CodePage::Win1252 ? CodePage::Win1252 : CodePage::Cp850;
}

std::string TableDataSet::bytes(const QString& s) const
{
    return encodeText(s, codePage());
}

// ---------------------------------------------------------------- conversions

FieldType TableDataSet::fieldTypeOf(const xb::Field& f)
{
    switch (f.type) {
    case 'N':
    case 'F': return f.decimals == 0 && f.width <= 9 ? FieldType::Integer : FieldType::Float;
    case 'I': return FieldType::Integer;
    case 'B':
    case 'Y': return FieldType::Float;
    case 'D':
    case 'T': return FieldType::Date;
    case 'L': return FieldType::Boolean;
    case 'M':
    case 'W':
    case 'G': return FieldType::Memo;
    default: return FieldType::String;
    }
}

QVariant TableDataSet::toVariant(const xb::Value& v, FieldType type) const
{
    switch (v.type) {
    case xb::Value::Type::Null: return QVariant();
    case xb::Value::Type::Char: {
        QString s = decodeText(v.str, codePage());
        return type == FieldType::Memo ? s : rightTrimmed(s);
    }
    case xb::Value::Type::Number:
        if (type == FieldType::Integer) return QVariant(qlonglong(qRound64(v.num)));
        return QVariant(v.num);
    case xb::Value::Type::Date:
        return v.julian == xb::kEmptyDate ? QVariant() : QVariant(QDate::fromJulianDay(v.julian));
    case xb::Value::Type::Logical: return QVariant(v.logical);
    }
    return QVariant();
}

xb::Value TableDataSet::toValue(const QVariant& v) const
{
    if (v.isNull() || !v.isValid()) return xb::Value();
    switch (v.typeId()) {
    case QMetaType::QString: return xb::Value::chars(encodeValue(v.toString(), codePage()));
    case QMetaType::QDate:
        return xb::Value::date(v.toDate().isValid() ? int32_t(v.toDate().toJulianDay()) : xb::kEmptyDate);
    case QMetaType::Bool: return xb::Value::boolean(v.toBool());
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return xb::Value::number(v.toDouble());
    default: return xb::Value::chars(encodeValue(v.toString(), codePage()));
    }
}

void TableDataSet::decode(const xb::Record& rec, RecordBuffer& buf) const
{
    buf.raw = rec.bytes();
    for (Field* f : dataFields()) {
        if (f->type() == FieldType::Memo) {
            buf.loaded.clearBit(f->index());
            continue;
        }
        buf.values[f->index()] = toVariant(rec.fieldValue(sourceOf(*f)), f->type());
    }
}

QVariant TableDataSet::doLoadField(const RecordBuffer& buf, const Field& f) const
{
    if (!cursor_ || buf.raw.empty()) return QVariant();
    const int source = sourceOf(f);
    // A record whose memo pointer points nowhere has no text: nothing to read
    // (for a table the server holds, no round trip for it). Bytes that are
    // no pointer go to the table, which says what is wrong with them.
    const xb::Field& stored = cursor_->schema().fields[size_t(source)];
    uint32_t block = 0;
    if (size_t(stored.offset) + stored.width <= buf.raw.size()
        && xb::decodeMemoPointer(std::string_view(buf.raw).substr(stored.offset, stored.width), stored.width == 4, block)
        && block == 0)
        return toVariant(xb::Value::chars(std::string()), FieldType::Memo);
    xb::Record rec = cursor_->blank();
    rec.bytes() = buf.raw;
    return toVariant(xb::Value::chars(cursor_->memo(rec, source)), FieldType::Memo);
}

void TableDataSet::apply(xb::Record& rec, const RecordBuffer& buf, bool all) const
{
    xb::TableCursor& t = *cursor_;
    for (Field* f : dataFields()) {
        const int i = f->index();
        if (!all && !buf.changed.testBit(i)) continue;
        if (all && !buf.changed.testBit(i) && buf.values[i].isNull()) continue;
        if (f->type() == FieldType::Memo) {
            t.setMemo(rec, sourceOf(*f), encodeValue(buf.values[i].toString(), codePage()));
            continue;
        }
        t.setValue(rec, sourceOf(*f), storedValue(*f, buf.values[i]));
    }
}

xb::Value TableDataSet::storedValue(const Field& f, const QVariant& value) const
{
    xb::Value v = toValue(value);
    if (v.type != xb::Value::Type::Null) return v;
    // An empty field: blanks for text, the empty date, false, zero.
    switch (f.type()) {
    case FieldType::Date: return xb::Value::date(xb::kEmptyDate);
    case FieldType::Boolean: return xb::Value::boolean(false);
    case FieldType::Integer:
    case FieldType::Float: return xb::Value::number(0);
    default: return xb::Value::chars(std::string());
    }
}

// ---------------------------------------------------------------- open and close

namespace {

// The server's connection a table opens through when it is zvserver's.
std::shared_ptr<remote::Connection> remoteOf(const ServedDatabase& served)
{
    return std::dynamic_pointer_cast<remote::Connection>(served.server);
}

// Through zvserver the table opens already set as configureCursor sets it
// and on its first record, in one round trip.
remote::Connection::TableToOpen remoteOpen(const TableDataSet& table, const ServedDatabase& served,
                                               xb::OpenMode mode, bool hideDeleted, const QString& order,
                                               bool orderFromFiles, bool descending)
{
    remote::Connection::TableToOpen wanted;
    wanted.database = served.name.toStdString();
    wanted.table = xb::withTableExtension(table.tableName().toStdString());
    wanted.mode = mode;
    wanted.readOnly = table.readOnly();
    xb::Environment env;
    if (takeEngineSettings(env)) wanted.settings.environment = env;
    wanted.settings.hideDeleted = hideDeleted;
    if (!orderFromFiles) wanted.settings.order = order.toStdString();
    wanted.settings.descending = descending;
    return wanted;
}

} // namespace

std::unique_ptr<xb::TableCursor> TableDataSet::openCursor() const
{
    // What openTogether() opened for this open.
    if (std::optional<Opened> ready = std::exchange(opened_, std::nullopt);
        ready && ready->database == databaseName() && ready->table == tableName_ && ready->exclusive == exclusive_
        && ready->readOnly == readOnly()) {
        if (ready->failure) std::rethrow_exception(ready->failure);
        if (ready->cursor && !ready->cursor->stale()) return std::move(ready->cursor);
    }
    const xb::OpenMode mode = exclusive_ ? xb::OpenMode::Exclusive : xb::OpenMode::Shared;
    // A table of the database the server holds opens there, also one made
    // for a moment on the same database name (a key or reference check).
    const ServedDatabase served = server_ ? ServedDatabase{server_, databaseName()} : serverFor(databaseName());
    if (served.server) {
        if (const auto remote = remoteOf(served)) {
            remote::Connection::TableToOpen wanted =
                remoteOpen(*this, served, mode, hideDeleted_, indexName_, !indexFiles_.isEmpty(), descending_);
            addOpenSettings(wanted.settings);
            return remote->open(wanted.database, wanted.table, wanted.mode, wanted.readOnly, wanted.settings);
        }
        const QString name = QString::fromStdString(xb::withTableExtension(tableName_.toStdString()));
        return served.server->open(served.name.toStdString(), name.toStdString(), mode, readOnly());
    }
    return xb::LocalTableCursor::open(filePath().toStdString(), mode, readOnly());
}

void TableDataSet::openTogether(const std::vector<TableDataSet*>& tables)
{
    std::shared_ptr<remote::Connection> connection;
    std::vector<TableDataSet*> together;
    std::vector<remote::Connection::TableToOpen> toOpen;
    for (TableDataSet* t : tables) {
        if (!t || t->active() || t->opened_ || t->tableName_.isEmpty()) continue;
        const ServedDatabase served = t->server_ ? ServedDatabase{t->server_, t->databaseName()}
                                                 : serverFor(t->databaseName());
        const auto remote = remoteOf(served);
        if (!remote || (connection && remote != connection)) continue;
        connection = remote;
        together.push_back(t);
        toOpen.push_back(remoteOpen(*t, served, t->exclusive_ ? xb::OpenMode::Exclusive : xb::OpenMode::Shared,
                                   t->hideDeleted_, t->indexName_, !t->indexFiles_.isEmpty(), t->descending_));
        t->addOpenSettings(toOpen.back().settings);
    }
    if (together.size() < 2) return;
    std::vector<remote::Connection::Opened> opened;
    try {
        opened = connection->openAll(toOpen);
    } catch (const std::exception&) {
        return;
    }
    for (size_t i = 0; i < together.size() && i < opened.size(); ++i)
        together[i]->opened_ = Opened{std::move(opened[i].cursor), opened[i].failure, together[i]->databaseName(),
                                      together[i]->tableName_, together[i]->exclusive_, together[i]->readOnly()};
}

void TableDataSet::addOpenSettings(remote::OpenSettings& settings) const
{
    settings.list = listedOnOpen_;
    // Index files are opened after the open: the order, filters and scope
    // then too.
    if (!indexFiles_.isEmpty()) return;
    settings.filter = bytes(filterExpr_);
    settings.query = bytes(queryExpr_);
    if (!scopeOnOpen_ || indexName_.isEmpty()) return;
    settings.scope = remote::OpenSettings::Scope{scopeSide(scopeOnOpen_->first), scopeSide(scopeOnOpen_->second)};
}

// A side of a scope: none for a null value (an open side).
std::optional<xb::Value> TableDataSet::scopeSide(const QVariant& v) const
{
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return toValue(v);
}

void TableDataSet::setScopeOnOpen(const QVariant& top, const QVariant& bottom)
{
    scopeOnOpen_ = std::make_pair(top, bottom);
}

void TableDataSet::configureCursor() const
{
    followEngineSettings();
    cursor_->setHideDeleted(hideDeleted_);
    for (const QString& cdx : indexFiles_) cursor_->openIndex(cdx.toStdString());
    if (!indexName_.isEmpty()) cursor_->setOrder(indexName_.toStdString());
    cursor_->setDescending(descending_);
    if (!filterExpr_.isEmpty()) cursor_->setBaseFilter(bytes(filterExpr_));
    if (!queryExpr_.isEmpty()) cursor_->setQuery(bytes(queryExpr_));
}

void TableDataSet::doOpen()
{
    if (tableName_.isEmpty())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 mangler tabellnavn").arg(displayName()));
    recordFilter_.reset();
    forgetShown();
    cursor_ = openCursor();
    // What the engine had to do, or could not do, before the table was
    // usable (a change a dead program cut off): the user hears it and the
    // trace list keeps it. A table the engine left for reading only refuses
    // writes with its own message.
    if (!cursor_->notice().empty()) {
        const QString notice = QString::fromStdString(cursor_->notice());
        engineTrace(tableName_ + QStringLiteral(": ") + notice);
        sys::Dialogs::current().warning(notice);
    }
    try {
        configureCursor();
        if (scopeOnOpen_) {
            cursor_->setScope(scopeSide(scopeOnOpen_->first), scopeSide(scopeOnOpen_->second));
            scoped_ = true;
            scopeTop_ = scopeOnOpen_->first;
            scopeBottom_ = scopeOnOpen_->second;
        }
        const xb::Schema& s = cursor_->schema();
        QVector<SourceColumn> cols;
        for (size_t i = 0; i < s.fields.size(); ++i) {
            const xb::Field& f = s.fields[i];
            cols.push_back({QString::fromStdString(f.name), fieldTypeOf(f), int(f.width), int(f.decimals), int(i)});
        }
        bindFields(cols);
    } catch (...) {
        cursor_.reset();
        throw;
    }
}

void TableDataSet::reopenIfStale() const
{
    if (!cursor_ || !cursor_->stale()) return;
    forgetShown();
    const uint32_t at = cursor_->recno();
    std::unique_ptr<xb::TableCursor> fresh = openCursor();
    // The locks went with the broken session; the edit takes its lock again
    // when it is saved.
    editLocked_ = 0;
    expressions_.clear();
    cursor_ = std::move(fresh);
    configureCursor();
    if (recordFilter_) cursor_->setBitmap(recordFilter_);
    // A table that opens scoped takes the scope it had since, or none.
    if (scoped_) cursor_->setScope(scopeSide(scopeTop_), scopeSide(scopeBottom_));
    else if (scopeOnOpen_) cursor_->clearScope();
    if (at != 0) cursor_->go(at);
}

void TableDataSet::doClose()
{
    expressions_.clear();
    forgetShown();
    scoped_ = false;
    scopeTop_ = scopeBottom_ = QVariant();
    releaseEditLock();
    cursor_.reset();
}

// ---------------------------------------------------------------- navigation

bool TableDataSet::doFirst()
{
    reopenIfStale();
    if (!cursor_->first()) return false;
    knowShown();
    return true;
}

bool TableDataSet::doLast()
{
    reopenIfStale();
    if (!cursor_->last()) return false;
    knowShown();
    return true;
}

bool TableDataSet::doNext()
{
    reopenIfStale();
    const uint32_t at = cursor_->recno();
    if (cursor_->next()) {
        knowShown();
        return true;
    }
    if (at != 0) cursor_->go(at);
    return false;
}

bool TableDataSet::doPrior()
{
    reopenIfStale();
    const uint32_t at = cursor_->recno();
    if (cursor_->prior()) {
        knowShown();
        return true;
    }
    if (at != 0) cursor_->go(at);
    return false;
}

bool TableDataSet::doGoto(Bookmark b)
{
    reopenIfStale();
    return cursor_->go(b);
}

bool TableDataSet::doExists(Bookmark b) const
{
    return cursor_ && b >= 1 && b <= cursor_->recordCount();
}

bool TableDataSet::doVisible(Bookmark b) const
{
    reopenIfStale();
    if (knownShown(b)) return true;
    return cursor_->passes(b);
}

void TableDataSet::knowShown() const
{
    if (!cursor_ || cursor_->local()) return;
    shownKnown_ = cursor_->recno();
    shownKnownWrites_ = writesTo(tableName_);
    shownKnownAt_ = std::chrono::steady_clock::now();
}

bool TableDataSet::knownShown(uint32_t recno) const
{
    return recno != 0 && recno == shownKnown_ && cursor_ && !cursor_->local() && cursor_->recno() == recno
           && writesTo(tableName_) == shownKnownWrites_ && serverAnswerFresh(shownKnownAt_);
}

Bookmark TableDataSet::doBookmark() const { return cursor_ ? cursor_->recno() : 0; }

int TableDataSet::doRecordCount() const
{
    reopenIfStale();
    if (cursor_->hasFilter()) return int(doBookmarks().size());
    return int(cursor_->count());
}

std::vector<Bookmark> TableDataSet::doBookmarks() const
{
    reopenIfStale();
    return cursor_->visibleRecnos();
}

uint32_t TableDataSet::recNo() const { return bookmark(); }

void TableDataSet::doLoadCurrent(RecordBuffer& buf)
{
    decode(cursor_->record(), buf);
    shownImage_ = buf.raw;
    shownRecNo_ = cursor_->recno();
}

void TableDataSet::doReadRow(Bookmark b, RecordBuffer& buf) const
{
    reopenIfStale();
    buf.bookmark = b;
    decode(cursor_->read(b), buf);
}

// A table the server holds reads the rows in one round trip.
void TableDataSet::doReadingRows(const std::vector<Bookmark>& rows) const
{
    auto* served = dynamic_cast<remote::RemoteCursor*>(cursor_.get());
    if (served && !served->stale()) served->readAhead(rows);
}

// ---------------------------------------------------------------- editing

[[noreturn]] void TableDataSet::refuseLock(uint32_t recno) const
{
    // A table the engine opened for reading only (a mend of its index waits
    // on a record another user holds) takes no lock at all: the user learns
    // that cause, as the open said it, not that this record is locked.
    xb::Cursor* local = cursor_ ? cursor_->local() : nullptr;
    if (local && local->table().readOnly() && !readOnly() && !cursor_->notice().empty())
        throw LockError(QString::fromStdString(cursor_->notice()), filePath(), recno);
    throw LockError(lockedRecordText(recno), filePath(), recno);
}

QString TableDataSet::lockedRecordText(uint32_t recno) const
{
    return QStringLiteral("Post nr. %1 i %2 er låst av en annen bruker!").arg(recno).arg(shortName());
}

QString TableDataSet::changedRecordText(uint32_t recno) const
{
    return QStringLiteral("Post nr. %1 i %2 er endret av en annen bruker etter at du begynte å endre den.")
        .arg(recno)
        .arg(shortName());
}

void TableDataSet::releaseEditLock()
{
    if (editLocked_ && cursor_ && !cursor_->stale() && cursor_->isRecordLocked(editLocked_))
        cursor_->unlockRecord(editLocked_);
    editLocked_ = 0;
    overwrite_ = false;
}

void TableDataSet::doEdit(RecordBuffer& buf)
{
    saveBroke_ = false;
    reopenIfStale();
    const uint32_t r = cursor_->recno();
    xb::TableCursor& t = *cursor_;
    if (lockOnEdit_ && !t.isRecordLocked(r)) {
        if (!t.lockRecord(r)) refuseLock(r);
        editLocked_ = r;
    }
    overwrite_ = false;
    const std::string shown = shownRecNo_ == r ? shownImage_ : std::string();
    // The edit begins from the record as it is on disk now, not as read ahead.
    t.refresh();
    cursor_->refreshRecord();
    if (cursor_->record().deleted() && t.hideDeleted()) {
        releaseEditLock();
        throw DataError(xb::Error::Kind::NotFound,
                        QStringLiteral("Post nr. %1 i %2 er slettet av en annen bruker.").arg(r).arg(shortName()),
                        filePath());
    }
    editImage_ = sinceShown_ && !shown.empty() ? shown : cursor_->record().bytes();
    buf.bookmark = r;
    decode(cursor_->record(), buf);
}

bool TableDataSet::changedSinceRead() const
{
    if (!cursor_ || state() != DataSetState::Edit) return false;
    cursor_->refresh();
    return cursor_->read(currentBuffer().bookmark).bytes() != editImage_;
}

namespace {

// A write the database server refused by its table's rules: the station
// tells the user the rule's text, as its own check tells it.
template <class Write>
auto underServerRules(const QString& file, Write&& write)
{
    try {
        return write();
    } catch (const xb::Error& e) {
        if (remote::isRuleRefusal(e)) throw ValueError(QString::fromStdString(e.detail()), file);
        throw;
    }
}

} // namespace

Bookmark TableDataSet::doPost(RecordBuffer& buf, bool inserting)
{
    reopenIfStale();
    countWrite();
    xb::TableCursor& t = *cursor_;
    if (inserting) {
        xb::Record rec = t.blank();
        apply(rec, buf, true);
        // Through a server the new record keeps one request id until it is
        // stored or cancelled: saved again after the connection broke, the
        // server knows an append of it that got through.
        uint32_t r = 0;
        if (auto* served = dynamic_cast<remote::RemoteCursor*>(cursor_.get())) {
            if (appendId_.empty()) appendId_ = remote::RemoteCursor::newRequestId();
            r = underServerRules(filePath(), [&] { return served->append(rec, appendId_); });
        } else {
            r = cursor_->append(rec);
        }
        // Kept until the save is whole: the move to the new record may yet
        // find the connection broken, and the record is then saved again.
        cursor_->go(r);
        appendId_.clear();
        return r;
    }
    const bool again = std::exchange(saveBroke_, false);
    // A save cut off anywhere (the write made, its answer lost) is made
    // again knowing so.
    struct MarkBroken {
        TableDataSet& table;
        const int before = std::uncaught_exceptions();
        ~MarkBroken()
        {
            if (std::uncaught_exceptions() > before) table.saveBroke_ = table.cursor_ && table.cursor_->stale();
        }
    } markBroken{*this};
    const uint32_t r = buf.bookmark;
    bool tookLock = false;
    if (!t.isRecordLocked(r)) {
        if (!t.lockRecord(r)) refuseLock(r);
        tookLock = true;
    }
    try {
        t.refresh();
        xb::Record disk = t.read(r);
        // A save made again after the connection broke may find its own
        // first attempt on disk: that is no change of another station.
        if (!overwrite_ && disk.bytes() != editImage_ && !(again && holdsThisEdit(disk, buf)))
            throw RecordChangedError(changedRecordText(r), filePath(), r);
        apply(disk, buf, false);
        underServerRules(filePath(), [&] { cursor_->write(disk); });
    } catch (...) {
        if (tookLock) t.unlockRecord(r);
        throw;
    }
    if (tookLock) t.unlockRecord(r);
    releaseEditLock();
    cursor_->go(r);
    return r;
}

// An append the server made under this record's request id, whose record is
// still this one: its number (the cursor on it when `move`), else 0. Only a
// record whose save broke holds a request id outside doPost.
uint32_t TableDataSet::storedAppend(const RecordBuffer& buf, bool move)
{
    if (appendId_.empty() || state() != DataSetState::Insert) return 0;
    reopenIfStale();
    auto* served = dynamic_cast<remote::RemoteCursor*>(cursor_.get());
    if (!served) return 0;
    xb::Record rec = cursor_->blank();
    apply(rec, buf, true);
    const uint32_t r = served->appendMade(rec, appendId_);
    if (r != 0 && move) {
        cursor_->go(r);
        appendId_.clear();
    }
    return r;
}

bool TableDataSet::insertStoredBefore()
{
    return active() && storedAppend(currentBuffer(), false) != 0;
}

Bookmark TableDataSet::doStoredBefore(RecordBuffer& buf)
{
    return storedAppend(buf, true);
}

// Whether the record on disk is the record as this edit began with the
// edit's changes made: its other fields as they were, its changed fields
// holding the edit's values (memos their text).
bool TableDataSet::holdsThisEdit(const xb::Record& disk, const RecordBuffer& buf) const
{
    xb::TableCursor& t = *cursor_;
    const xb::Schema& schema = t.schema();
    if (editImage_.size() != disk.bytes().size()) return false;
    std::string expected = editImage_;
    std::vector<bool> memoChanged(schema.fields.size(), false);
    xb::Record probe = disk;
    for (Field* f : dataFields()) {
        const int i = f->index();
        if (!buf.changed.testBit(i)) continue;
        const int source = sourceOf(*f);
        const xb::Field& field = schema.fields[size_t(source)];
        if (f->type() == FieldType::Memo) {
            if (t.memo(disk, source) != encodeValue(buf.values[i].toString(), codePage())) return false;
            memoChanged[size_t(source)] = true;
            continue;
        }
        t.setValue(probe, source, storedValue(*f, buf.values[i]));
        expected.replace(field.offset, field.width, probe.bytes().substr(field.offset, field.width));
    }
    for (size_t k = 0; k < schema.fields.size(); ++k) {
        if (!memoChanged[k]) continue;
        const xb::Field& field = schema.fields[k];
        expected.replace(field.offset, field.width, disk.bytes().substr(field.offset, field.width));
    }
    return expected == disk.bytes();
}

void TableDataSet::doCancel(bool)
{
    saveBroke_ = false;
    appendId_.clear();
    releaseEditLock();
    // A cancel always succeeds: a record that cannot be read again now (a
    // connection to the server that broke) keeps what was read before.
    try {
        if (cursor_ && cursor_->recno() != 0) cursor_->refreshRecord();
    } catch (const std::exception&) {
    }
}

// Marks a record deleted or live under its record lock, taking the lock for
// the write when the record is not locked already.
void TableDataSet::markDeleted(uint32_t recno, bool deleted)
{
    countWrite();
    xb::TableCursor& t = *cursor_;
    const bool tookLock = !t.isRecordLocked(recno);
    if (tookLock && !t.lockRecord(recno)) refuseLock(recno);
    try {
        underServerRules(filePath(), [&] { t.setDeleted(recno, deleted); });
    } catch (...) {
        if (tookLock) t.unlockRecord(recno);
        throw;
    }
    if (tookLock) t.unlockRecord(recno);
}

bool TableDataSet::doDelete()
{
    reopenIfStale();
    const uint32_t r = cursor_->recno();
    markDeleted(r, true);
    if (editLocked_ == r) releaseEditLock();
    cursor_->go(r);
    if (cursor_->next()) return true;
    return cursor_->last();
}

void TableDataSet::recallRecord(uint32_t recno)
{
    requireOpen();
    checkBrowseMode();
    markDeleted(recno, false);
    refresh();
}

void TableDataSet::refreshBeforeSeek()
{
    reopenIfStale();
    forgetShown();
    requireOpen();
    checkBrowseMode();
    cursor_->refresh();
}

void TableDataSet::doRefresh()
{
    reopenIfStale();
    forgetShown();
    cursor_->refresh();
    if (cursor_->recno() != 0) cursor_->refreshRecord();
}

void TableDataSet::zap()
{
    requireOpen();
    checkBrowseMode();
    if (!exclusive_)
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 er ikke i eksklusiv bruk").arg(displayName()));
    countWrite();
    cursor_->zap();
    reposition(true);
}

// ---------------------------------------------------------------- orders, scopes, filters

// Through the server a move to the first record waits until the dataset is
// read, when nothing runs on the move itself: the moves of several tables
// set one after the other (a record's details) then go in one round trip.
void TableDataSet::reposition(bool toFirst)
{
    if (toFirst && movesLater()) {
        moveFirstLater();
        return;
    }
    if (toFirst) first();
    resync(true);
}

// The server's cursor makes the move with the next of the moves waiting.
void TableDataSet::doMoveLater()
{
    if (auto* served = dynamic_cast<remote::RemoteCursor*>(cursor_.get())) served->firstLater();
}

// A move that costs nothing now (the same scope set again) is made now: later
// its answer may have grown old.
bool TableDataSet::movesLater() const
{
    const auto* served = dynamic_cast<const remote::RemoteCursor*>(cursor_.get());
    return served && !hasHandler(DataSetEvent::AfterScroll) && !hasGuard(DataSetEvent::AfterScroll)
           && !(filtered() && hasFilterHandler()) && !served->firstKnown();
}

void TableDataSet::setHideDeleted(bool on)
{
    settle();
    reopenIfStale();
    forgetShown();
    hideDeleted_ = on;
    if (!cursor_) return;
    checkBrowseMode();
    cursor_->setHideDeleted(on);
    reposition(false);
}

void TableDataSet::setIndexName(const QString& tag)
{
    settle();
    reopenIfStale();
    if (cursor_) {
        checkBrowseMode();
        cursor_->setOrder(tag.toStdString());
    }
    indexName_ = tag;
    if (cursor_) reposition(false);
}

void TableDataSet::addIndexFile(const QString& cdxPath)
{
    indexFiles_ << cdxPath;
    if (cursor_) cursor_->openIndex(cdxPath.toStdString());
}

QStringList TableDataSet::tagNames() const
{
    reopenIfStale();
    QStringList out;
    if (cursor_)
        for (const xb::TagInfo& t : cursor_->tags()) out << QString::fromStdString(t.name);
    return out;
}

QString TableDataSet::keyExpression(const QString& tag) const
{
    reopenIfStale();
    if (cursor_)
        for (const xb::TagInfo& t : cursor_->tags())
            if (QString::fromStdString(t.name).left(10).compare(tag.left(10), Qt::CaseInsensitive) == 0)
                return decodeText(t.keyExpression, codePage());
    return QString();
}

void TableDataSet::setDescending(bool on)
{
    settle();
    reopenIfStale();
    descending_ = on;
    if (!cursor_) return;
    checkBrowseMode();
    cursor_->setDescending(on);
    reposition(false);
}

void TableDataSet::setScope(const QVariant& top, const QVariant& bottom)
{
    reopenIfStale();
    forgetShown();
    if (!active()) throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 er ikke åpen").arg(displayName()));
    checkBrowseMode();
    cursor_->setScope(scopeSide(top), scopeSide(bottom));
    scoped_ = true;
    scopeTop_ = top;
    scopeBottom_ = bottom;
    reposition(true);
}

void TableDataSet::clearScope()
{
    reopenIfStale();
    forgetShown();
    if (!cursor_) return;
    checkBrowseMode();
    cursor_->clearScope();
    scoped_ = false;
    scopeTop_ = scopeBottom_ = QVariant();
    reposition(true);
}

void TableDataSet::setFilterExpression(const QString& expr)
{
    reopenIfStale();
    forgetShown();
    if (cursor_) {
        checkBrowseMode();
        followEngineSettings();
        cursor_->setBaseFilter(bytes(expr));
    }
    filterExpr_ = expr;
    if (cursor_) reposition(true);
}

void TableDataSet::setRecordFilter(std::shared_ptr<std::vector<bool>> bits)
{
    reopenIfStale();
    forgetShown();
    if (!active()) throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 er ikke åpen").arg(displayName()));
    checkBrowseMode();
    recordFilter_ = bits;
    cursor_->setBitmap(std::move(bits));
    reposition(true);
}

void TableDataSet::setQuery(const QString& expr)
{
    reopenIfStale();
    forgetShown();
    if (cursor_) {
        checkBrowseMode();
        followEngineSettings();
        cursor_->setQuery(bytes(expr));
    }
    queryExpr_ = expr;
    if (cursor_) reposition(true);
}

uint32_t TableDataSet::lastRecNo() const
{
    if (!cursor_)
        return 0;
    cursor_->refresh();
    return cursor_->recordCount();
}

bool TableDataSet::shows(uint32_t recno) const
{
    return cursor_ && (knownShown(recno) || cursor_->shows(recno));
}

bool TableDataSet::storedBlank(const QString& fieldName) const
{
    const Field& f = field(fieldName);
    const RecordBuffer& buf = currentBuffer();
    if (!f.isData() || !cursor_ || buf.raw.empty() || isEmpty())
        return true;
    const xb::Field& stored = cursor_->schema().fields[size_t(sourceOf(f))];
    const size_t end = std::min(buf.raw.size(), size_t(stored.offset) + stored.width);
    for (size_t i = stored.offset; i < end; ++i)
        if (buf.raw[i] != ' ')
            return false;
    return true;
}

bool TableDataSet::findKey(const QVariant& value, bool exact)
{
    // A move waiting (nothing runs before or after it) is made only when the
    // seek finds nothing, and the dataset stays there: a record found takes
    // its place, and its round trip is saved.
    const bool replaces = moveWaits() && !hasHandler(DataSetEvent::BeforeScroll)
                          && !hasGuard(DataSetEvent::BeforeScroll) && !cursor_->stale();
    if (!replaces) settle();
    reopenIfStale();
    if (!active()) throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 er ikke åpen").arg(displayName()));
    checkBrowseMode();
    followEngineSettings();
    const uint32_t at = cursor_->recno();
    if (!cursor_->seek(toValue(value), false, exact || engineSettings().exact)) {
        if (replaces) settle();
        else if (at != 0) cursor_->go(at);
        return false;
    }
    if (replaces) dropMove();
    const uint32_t found = cursor_->recno();
    // What runs before the move sees the record the dataset leaves; with
    // nothing to run the cursor stays where the seek put it (on the server
    // going back would cost a round trip for nothing).
    if (at != 0 && (hasHandler(DataSetEvent::BeforeScroll) || hasGuard(DataSetEvent::BeforeScroll)))
        cursor_->go(at);
    gotoBookmark(found);
    return true;
}

// Only a hint: a failure here (a broken connection) is met again, and told,
// by the findKey() that follows.
void TableDataSet::prefetchKeys(const QVariantList& values, bool exact)
{
    if (values.isEmpty() || !active() || !cursor_ || cursor_->local() || cursor_->stale()) return;
    try {
        followEngineSettings();
        std::vector<xb::Value> keys;
        keys.reserve(size_t(values.size()));
        for (const QVariant& v : values) keys.push_back(toValue(v));
        cursor_->prefetchSeeks(keys, false, exact || engineSettings().exact);
    } catch (const std::exception&) {
    }
}

void TableDataSet::findNearest(const QVariant& value)
{
    beginScroll();
    followEngineSettings();
    bool ok = cursor_->seek(toValue(value), true, false) || cursor_->recno() != 0;
    if (!ok) ok = cursor_->last();
    finishScroll(ok);
}

namespace {

// A record as expressions read it: memo fields through the cursor, so that a
// table the server holds gives its memo texts as a folder's table does.
class CursorRecord final : public xb::RecordContext {
public:
    CursorRecord(const xb::TableCursor& cursor, const xb::Record& rec) : cursor_(cursor), rec_(rec) {}
    const xb::Schema& schema() const override { return rec_.schema(); }
    xb::Value fieldValue(int index) const override
    {
        const auto& fields = rec_.schema().fields;
        if (index >= 0 && size_t(index) < fields.size() && fields[size_t(index)].isMemo())
            return xb::Value::chars(cursor_.memo(rec_, index));
        return rec_.fieldValue(index);
    }
    uint32_t recno() const override { return rec_.recno(); }
    bool deleted() const override { return rec_.deleted(); }
    const std::string* recordBytes() const override { return rec_.recordBytes(); }

private:
    const xb::TableCursor& cursor_;
    const xb::Record& rec_;
};

} // namespace

std::shared_ptr<const xb::Expression> TableDataSet::compiled(const QString& expr) const
{
    requireOpen();
    followEngineSettings();
    auto it = expressions_.find(expr);
    if (it == expressions_.end()) {
        auto e = std::make_shared<const xb::Expression>(
            xb::Expression::compile(bytes(expr), cursor_->schema(), cursor_->environment()));
        it = expressions_.emplace(expr, std::move(e)).first;
    }
    return it->second;
}

QVariant TableDataSet::evaluate(const QString& expr) const
{
    settle();
    if (!cursor_ || cursor_->recno() == 0) return QVariant();
    const xb::Value v = compiled(expr)->evaluate(CursorRecord(*cursor_, cursor_->record()));
    if (v.isChar()) return decodeText(v.str, codePage());
    return toVariant(v, v.isNumber() ? FieldType::Float : FieldType::String);
}

QVariant TableDataSet::evaluateEdited(const QString& expr) const
{
    if (!editing() || !cursor_) return evaluate(expr);
    const bool inserting = state() == DataSetState::Insert;
    xb::Record rec = inserting || cursor_->recno() == 0 ? cursor_->blank() : cursor_->record();
    const RecordBuffer& buf = currentBuffer();
    xb::TableCursor& t = *cursor_;
    for (Field* f : dataFields()) {
        const int i = f->index();
        // Memos are never written here: a memo block is no value of a key.
        if (f->type() == FieldType::Memo || !buf.changed.testBit(i)) continue;
        t.setValue(rec, sourceOf(*f), storedValue(*f, buf.values[i]));
    }
    const xb::Value v = compiled(expr)->evaluate(CursorRecord(t, rec));
    if (v.isChar()) return decodeText(v.str, codePage());
    return toVariant(v, v.isNumber() ? FieldType::Float : FieldType::String);
}

bool TableDataSet::test(const QString& expr) const
{
    settle();
    if (!cursor_ || cursor_->recno() == 0) return false;
    return compiled(expr)->test(CursorRecord(*cursor_, cursor_->record()));
}

QStringList TableDataSet::expressionFields(const QString& expr) const
{
    QStringList out;
    for (const std::string& name : compiled(expr)->fieldNames()) out << QString::fromStdString(name);
    return out;
}

bool TableDataSet::isValidExpression(const QString& expr, QString* why) const
{
    if (!cursor_) {
        if (why) *why = QStringLiteral("%1 er ikke åpen").arg(displayName());
        return false;
    }
    std::string reason;
    const bool valid = xb::Expression::isValid(bytes(expr), cursor_->schema(), &reason);
    if (why) *why = QString::fromStdString(reason);
    return valid;
}

// ---------------------------------------------------------------- what lists need

void TableDataSet::requireOpen() const
{
    reopenIfStale();
    if (!cursor_) throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 er ikke åpen").arg(displayName()));
}

std::optional<OrderKey> TableDataSet::currentOrderKey() const
{
    const std::optional<xb::TagInfo> tag = cursor_ ? cursor_->currentTag() : std::nullopt;
    if (!tag) return std::nullopt;
    OrderKey key{decodeText(tag->keyExpression, codePage()), FieldType::String};
    switch (tag->keyType) {
    case xb::Value::Type::Number: key.type = FieldType::Float; break;
    case xb::Value::Type::Date: key.type = FieldType::Date; break;
    case xb::Value::Type::Logical: key.type = FieldType::Boolean; break;
    default: break;
    }
    return key;
}

namespace {

// The name of the temporary order over `expression`. The engine shares a
// temporary index among all cursors of the table in the process and replaces
// one made again under its name with another key, so the name follows the
// key. A name taken by another key (a clash of the hash) moves on to the
// next one.
std::string temporaryTagName(const xb::TableCursor& cursor, const std::string& expression)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char ch : expression) {
        hash ^= ch;
        hash *= 16777619u;
    }
    const std::vector<xb::TagInfo> tags = cursor.tags();
    for (;; ++hash) {
        const QString name = QStringLiteral("ZT%1").arg(hash, 8, 16, QLatin1Char('0')).toUpper();
        const auto same = std::find_if(tags.begin(), tags.end(), [&](const xb::TagInfo& t) {
            return QString::fromStdString(t.name).left(10).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same == tags.end() || same->keyExpression == expression) return name.toStdString();
    }
}

} // namespace

QString TableDataSet::createTemporaryOrder(const QString& expression)
{
    requireOpen();
    xb::TableCursor& table = *cursor_;
    if (!table.lockFile())
        throw LockError(QStringLiteral("%1 er låst av en annen bruker!").arg(shortName()), filePath(), 0);
    const std::string key = bytes(expression);
    std::string tag;
    try {
        tag = cursor_->createTemporaryTag({temporaryTagName(*cursor_, key), key, std::string(), false, false});
    } catch (...) {
        table.unlockFile();
        throw;
    }
    table.unlockFile();
    return QString::fromStdString(tag);
}

void TableDataSet::filterByExpression(const QString& expression, const ExpressionFilter& how)
{
    settle();
    // Held here: a changed engine setting may drop it from the table's cache meanwhile.
    const std::shared_ptr<const xb::Expression> test = compiled(expression);
    if (!how.test && filterOnServer(expression, how)) return;
    const int total = recordCount();
    auto bits = std::make_shared<std::vector<bool>>(size_t(cursor_->recordCount()) + 1, false);
    disableControls();
    struct Enable {
        TableDataSet& t;
        ~Enable() { t.enableControls(); }
    } enable{*this};
    first();
    int done = 0;
    for (; !eof() && !isEmpty(); next()) {
        bool in = false;
        try {
            if (how.test) {
                in = how.test(*this);
            } else {
                const xb::Value v = test->evaluate(CursorRecord(*cursor_, cursor_->record()));
                in = v.isLogical() ? v.logical : v.isNumber() && v.num != 0;
            }
        } catch (const std::exception& e) {
            if (how.failed) how.failed(e);
        }
        const uint32_t r = recNo();
        if (r < bits->size()) (*bits)[r] = in;
        if (++done % 10 == 0 && how.progress) how.progress(done, total);
    }
    if (how.progress) how.progress(done, total);
    setRecordFilter(bits);
    first();
}

bool TableDataSet::heldByServer() const
{
    return dynamic_cast<const remote::RemoteCursor*>(cursor_.get()) != nullptr;
}

// A table the server holds has the server test its records, in one round
// trip; false (nothing done) when the server cannot read the expression (a
// user function only this station has), and the station tests them itself.
bool TableDataSet::filterOnServer(const QString& expression, const ExpressionFilter& how)
{
    reopenIfStale();
    auto* served = dynamic_cast<remote::RemoteCursor*>(cursor_.get());
    if (!served) return false;
    checkBrowseMode();
    remote::RemoteCursor::ExpressionFilter filter;
    try {
        filter = served->filterByExpression(bytes(expression));
    } catch (const xb::Error& e) {
        if (e.kind() == xb::Error::Kind::Io) throw;
        return false;
    }
    if (filter.failed > 0 && how.failed)
        how.failed(xb::Error(xb::Error::Kind::Invalid, cursor_->path(), "filter",
                             filter.failure + " (" + std::to_string(filter.failed) + " poster)"));
    recordFilter_ = filter.bits;
    forgetShown();
    reposition(true);
    if (how.progress) {
        const int total = recordCount();
        how.progress(total, total);
    }
    first();
    return true;
}

// ---------------------------------------------------------------- locks

bool TableDataSet::lockRecord(uint32_t recno)
{
    reopenIfStale();
    return cursor_ && cursor_->lockRecord(recno);
}

void TableDataSet::unlockRecord(uint32_t recno)
{
    if (!cursor_) return;
    // A broken connection took its locks with it.
    if (!cursor_->stale()) cursor_->unlockRecord(recno);
    if (editLocked_ == recno) editLocked_ = 0;
}

bool TableDataSet::isRecordLocked(uint32_t recno) const
{
    return cursor_ && !cursor_->stale() && cursor_->isRecordLocked(recno);
}

} // namespace zv::db
