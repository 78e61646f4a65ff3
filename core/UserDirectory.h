// The user records and shared settings the login reads: the code table's
// user records (kind "I", KODE the code padded to 6) and its shared settings
// (kind "*"). The login dialog and the web set-up read them through
// TUserDirectory, so tests give them a directory of their own.
#pragma once

#include <QString>

#include <optional>

namespace zv::db {
class DataSet;
class TableDataSet;
}

// A user record: KODE, TEKST (the name), DIVERSE (password and rights digits).
struct TUserRecord {
    QString Kode;
    QString Tekst;
    QString Diverse;
};

// The shared flag setting `kode` (KKODER, USELAB, USEMHV, BARCOD, GRENSE)
// whose stored text is `text`: on when the text is "J", off for any other
// text. A missing or blank setting has the flag's own default: the archive
// files by K-codes (KKODER) until an office chooses the archive key, every
// other flag is off. Every reader of a flag setting asks this, so the
// settings dialog shows what the rest of the program does.
bool SettingFlagOn(const QString& kode, const QString& text);

// Where the login finds the user records and the shared settings.
class TUserDirectory {
public:
    virtual ~TUserDirectory() = default;
    // The user record of a code; nothing when there is none. Throws
    // std::exception when the table cannot be read.
    virtual std::optional<TUserRecord> FindUser(const QString& userCode) const = 0;
    // The trimmed text of the shared setting `kode`; `defaultValue` when the
    // setting is missing or blank.
    virtual QString Setting(const QString& kode, const QString& defaultValue) const = 0;
    // The shared flag setting `kode` (SettingFlagOn).
    bool Flag(const QString& kode) const { return SettingFlagOn(kode, Setting(kode, {})); }
};

// The user records and settings of an open code-table dataset (NMK50). A
// table with its tag NMK50 is sought on its key, so a large code table on a
// file share is not read through at every keystroke. The dataset is left on
// its record and order, so other users of the table keep their place.
class TCodeTableUsers : public TUserDirectory {
public:
    explicit TCodeTableUsers(zv::db::DataSet& codes) : codes_(codes) {}

    std::optional<TUserRecord> FindUser(const QString& userCode) const override;
    QString Setting(const QString& kode, const QString& defaultValue) const override;

private:
    // TEKST and DIVERSE of the first record of kind `t` whose KODE is `kode`.
    std::optional<TUserRecord> Find(const QString& t, const QString& kode) const;
    std::optional<TUserRecord> Seek(zv::db::TableDataSet& table, const QString& t, const QString& kode) const;
    TUserRecord Current() const;

    zv::db::DataSet& codes_;
};
