// xb::TableCursor: the cursor operations a dataset uses, whether the table
// lies in a folder this process opens (LocalTableCursor, over xb::Cursor) or
// is held by a database server for this workstation. Records keep their
// stored bytes either way, so field values, keys and expressions are read and
// written here with the engine's own codecs.
#pragma once

#include "Cursor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xb {

class TableCursor {
public:
    virtual ~TableCursor() = default;

    // The engine's cursor when the table is opened by this process; null
    // when another process holds it.
    virtual Cursor* local() { return nullptr; }
    virtual const std::string& notice() const = 0;
    // Where the table lies, for messages.
    virtual const std::string& path() const = 0;
    // True once the connection the table was opened through has broken: the
    // table must be opened again (through the same source) to go on.
    virtual bool stale() const { return false; }

    // Structure and the record codec.
    virtual const Schema& schema() const = 0;
    virtual Record blank() const = 0;
    virtual void setValue(Record& rec, int field, const Value& v) const = 0;
    virtual std::string memo(const Record& rec, int field) const = 0;
    virtual void setMemo(Record& rec, int field, std::string_view text) = 0;
    virtual Environment environment() const = 0;
    virtual void setEnvironment(const Environment& env) = 0;

    // The file.
    virtual Record read(uint32_t recno) const = 0;
    virtual uint32_t recordCount() const = 0;
    virtual void refresh() = 0;
    virtual void zap() = 0;

    // Filters.
    virtual void setHideDeleted(bool on) = 0;
    virtual bool hideDeleted() const = 0;
    virtual void setBaseFilter(const std::string& expr) = 0;
    virtual void setQuery(const std::string& expr) = 0;
    virtual void setBitmap(std::shared_ptr<std::vector<bool>> bits) = 0;
    virtual bool hasFilter() const = 0;
    // Whether the record passes the filters.
    virtual bool passes(uint32_t recno) const = 0;

    // Locks (time-out 0).
    virtual bool lockRecord(uint32_t recno) = 0;
    virtual void unlockRecord(uint32_t recno) = 0;
    virtual bool isRecordLocked(uint32_t recno) const = 0;
    virtual bool lockFile() = 0;
    virtual void unlockFile() = 0;

    // Orders and scopes.
    virtual void openIndex(const std::string& cdxPath) = 0;
    virtual std::vector<TagInfo> tags() const = 0;
    virtual void setOrder(const std::string& tag) = 0;
    virtual void setDescending(bool on) = 0;
    virtual std::optional<TagInfo> currentTag() const = 0;
    virtual void setScope(std::optional<Value> top, std::optional<Value> bottom) = 0;
    virtual void clearScope() = 0;
    virtual std::string createTemporaryTag(const TagDefinition& def) = 0;

    // Movement, as xb::Cursor moves.
    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual bool next() = 0;
    virtual bool prior() = 0;
    virtual bool go(uint32_t recno) = 0;
    virtual bool shows(uint32_t recno) const = 0;
    virtual bool seek(const Value& v, bool soft, bool exact) = 0;
    // Seeks about to be made on the current order, one for each key (the
    // lookups of the rows a list draws): a table a server holds answers them
    // all in one round trip, and the seeks that follow with the same key and
    // flags are answered from it for about a second, never after a write of
    // this station. A table of this process has nothing to gain from it.
    virtual void prefetchSeeks(const std::vector<Value>& /*keys*/, bool /*soft*/, bool /*exact*/) {}
    virtual uint32_t recno() const = 0;
    virtual const Record& record() const = 0;
    virtual void refreshRecord() = 0;
    virtual uint32_t count() const = 0;
    // Record numbers the order, scope and filters show, in order (deleted
    // records left out when they are hidden).
    virtual std::vector<uint32_t> visibleRecnos() const = 0;

    // Writes.
    virtual void write(const Record& rec) = 0;
    virtual uint32_t append(Record& rec) = 0;
    virtual void setDeleted(uint32_t recno, bool deleted) = 0;
};

// Opens tables of a database: the database server's tables for a station in
// server mode.
class CursorSource {
public:
    virtual ~CursorSource() = default;
    virtual std::unique_ptr<TableCursor> open(const std::string& database, const std::string& table,
                                              OpenMode mode, bool readOnly) = 0;
};

// A table of a folder this process opens.
class LocalTableCursor final : public TableCursor {
public:
    explicit LocalTableCursor(std::unique_ptr<Cursor> cursor);
    static std::unique_ptr<TableCursor> open(const std::string& path, OpenMode mode, bool readOnly);

    Cursor* local() override { return c_.get(); }
    const std::string& notice() const override { return c_->notice(); }
    const std::string& path() const override { return c_->table().path(); }
    const Schema& schema() const override { return c_->table().schema(); }
    Record blank() const override { return c_->table().blank(); }
    void setValue(Record& rec, int field, const Value& v) const override { c_->table().setValue(rec, field, v); }
    std::string memo(const Record& rec, int field) const override { return c_->table().memo(rec, field); }
    void setMemo(Record& rec, int field, std::string_view text) override { c_->table().setMemo(rec, field, text); }
    Environment environment() const override { return c_->table().environment(); }
    void setEnvironment(const Environment& env) override { c_->table().setEnvironment(env); }
    Record read(uint32_t recno) const override { return c_->table().read(recno); }
    uint32_t recordCount() const override { return c_->table().recordCount(); }
    void refresh() override { c_->table().refresh(); }
    void zap() override { c_->table().zap(); }
    void setHideDeleted(bool on) override { c_->table().setHideDeleted(on); }
    bool hideDeleted() const override { return c_->table().hideDeleted(); }
    void setBaseFilter(const std::string& expr) override { c_->table().setBaseFilter(expr); }
    void setQuery(const std::string& expr) override { c_->table().setQuery(expr); }
    void setBitmap(std::shared_ptr<std::vector<bool>> bits) override { c_->table().setBitmap(std::move(bits)); }
    bool hasFilter() const override { return c_->table().hasFilter(); }
    bool passes(uint32_t recno) const override;
    bool lockRecord(uint32_t recno) override { return c_->table().lockRecord(recno); }
    void unlockRecord(uint32_t recno) override { c_->table().unlockRecord(recno); }
    bool isRecordLocked(uint32_t recno) const override { return c_->table().isRecordLocked(recno); }
    bool lockFile() override { return c_->table().lockFile(); }
    void unlockFile() override { c_->table().unlockFile(); }
    void openIndex(const std::string& cdxPath) override { c_->openIndex(cdxPath); }
    std::vector<TagInfo> tags() const override { return c_->tags(); }
    void setOrder(const std::string& tag) override { c_->setOrder(tag); }
    void setDescending(bool on) override { c_->setDescending(on); }
    std::optional<TagInfo> currentTag() const override;
    void setScope(std::optional<Value> top, std::optional<Value> bottom) override;
    void clearScope() override { c_->clearScope(); }
    std::string createTemporaryTag(const TagDefinition& def) override { return c_->createTemporaryTag(def); }
    bool first() override { return c_->first(); }
    bool last() override { return c_->last(); }
    bool next() override { return c_->next(); }
    bool prior() override { return c_->prior(); }
    bool go(uint32_t recno) override { return c_->go(recno); }
    bool shows(uint32_t recno) const override { return c_->shows(recno); }
    bool seek(const Value& v, bool soft, bool exact) override { return c_->seek(v, soft, exact); }
    uint32_t recno() const override { return c_->recno(); }
    const Record& record() const override { return c_->record(); }
    void refreshRecord() override { c_->refreshRecord(); }
    uint32_t count() const override { return c_->count(); }
    std::vector<uint32_t> visibleRecnos() const override;
    void write(const Record& rec) override { c_->write(rec); }
    uint32_t append(Record& rec) override { return c_->append(rec); }
    void setDeleted(uint32_t recno, bool deleted) override { c_->setDeleted(recno, deleted); }

private:
    std::unique_ptr<Cursor> c_;
};

} // namespace xb
