/*
 * Adds one caption row to the language table under a cross-workstation lock. The lock is a record
 * lock on a fixed semaphore row of the code table, created if it is missing. The caller's `point`
 * aims both tables at the same place. The row is checked for again after the lock is taken, so two
 * stations racing to add the same caption add it once.
 */
#include "LanguageCaption.h"

#include "db/TableDataSet.h"

#include <QThread>

namespace zv::printing {

namespace {

// Scans the whole table from the first row. The language code must match exactly after trimming;
// the text is matched trimmed and case-insensitively, so " Påvist" and "påvist" count as the same
// caption.
bool hasCaption(zv::db::TableDataSet& lang, const QString& code, const QString& text)
{
    const QString wanted = text.trimmed().toLower();
    for (lang.first(); !lang.eof(); lang.next())
        if (lang.field(QStringLiteral("LANG")).asString().trimmed() == code
            && lang.field(QStringLiteral("FRATEXT")).asString().trimmed().toLower() == wanted)
            return true;
    return false;
}

} // namespace

CaptionAdded addLanguageCaption(const std::function<void(zv::db::TableDataSet&)>& point, const QString& lang,
                                const QString& text)
{
    zv::db::TableDataSet semaphore;
    semaphore.setTableName(QStringLiteral("NMK50"));
    point(semaphore);
    // The index is set after `point` and before open, so that findKey below searches by the NMK50
    // key, which is T followed by KODE.
    semaphore.setIndexName(QStringLiteral("NMK50"));
    // The record the key rules themselves wait for: they leave it be.
    semaphore.setGuarded(false);
    semaphore.open();
    // "hSEMAFO" is T "h" joined to KODE "SEMAFO". If no such row exists it is appended and
    // searched for again after refresh; if it still is not found, the caller gets Busy.
    if (!semaphore.findKey(QStringLiteral("hSEMAFO"), true)) {
        semaphore.append();
        semaphore.field(QStringLiteral("T")).setValue(QStringLiteral("h"));
        semaphore.field(QStringLiteral("KODE")).setValue(QStringLiteral("SEMAFO"));
        semaphore.post();
        semaphore.refresh();
        if (!semaphore.findKey(QStringLiteral("hSEMAFO"), true))
            return CaptionAdded::Busy;
    }
    const uint32_t recno = semaphore.recNo();
    bool locked = false;
    // 40 tries with 25 ms between them waits about one second before giving up with Busy.
    for (int attempt = 0; attempt < 40 && !(locked = semaphore.lockRecord(recno)); ++attempt)
        QThread::msleep(25);
    if (!locked)
        return CaptionAdded::Busy;
    // Its destructor releases the semaphore lock on every return after this point, and also when a
    // table call throws.
    struct Unlock {
        zv::db::TableDataSet& table;
        uint32_t recno;
        ~Unlock() { table.unlockRecord(recno); }
    } unlock{semaphore, recno};

    zv::db::TableDataSet table;
    table.setTableName(QStringLiteral("NMKLANG"));
    point(table);
    table.open();
    // Another workstation may have added it since the letter read the table.
    if (hasCaption(table, lang, text))
        return CaptionAdded::AlreadyThere;
    table.append();
    table.field(QStringLiteral("LANG")).setValue(lang);
    table.field(QStringLiteral("FRATEXT")).setValue(text.trimmed());
    table.field(QStringLiteral("TILTEXT")).setValue(text.trimmed());
    table.post();
    return CaptionAdded::Added;
}

} // namespace zv::printing
