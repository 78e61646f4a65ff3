/*
 * Rewrites every stored reference to one addressee code; a merge also moves references by internal
 * id and deletes the old addressee. Run first opens tables through open, finds records holding a
 * value through find, and queues per-record writes and deletes in each TTable through plan.
 * CheckKeys then tests the queued rows against each table's key rules, and every queued record is
 * locked. Only then are the writes made, the addressees' table first and the deletes last. A TStop
 * before the writes unlocks and returns its message, and an exception during them restores from
 * the undo list and recalls the deletions.
 */
#include "AdrCodeChange.h"

#include "core/FieldText.h"
#include "core/TableRules.h"
#include "core/uTraceList.h"
#include "core/zvTableConst.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

using zv::db::TableDataSet;

namespace {

// One place a reference is stored; `file` may carry ? wildcards, which filesOf in Run matches
// against the data folder regardless of letter case.
struct TRef {
    const char* file;        // a file name, or a pattern of a family of tables
    const char* field;
    bool changeOnly = false; // a merge leaves it (and deletes the old one's record)
    // An expression each found record must satisfy; a table on which isValidExpression rejects it
    // yields no records at all.
    const char* condition = nullptr;   // only records for which it holds
};

// Fields that hold an addressee's code.
const TRef kCodeRefs[] = {
    {"NMK01.DBF", "REKV"},      {"NMK01.DBF", "ARKSTED"},  {"NMK01.DBF", "ARKANG"},   {"NMK01.DBF", "KOPIADR1"},
    {"NMK01.DBF", "KOPIADR2"},  {"NMKSAK.DBF", "ARKANG"},  {"NMK10.DBF", "REKV"},     {"NMK12.DBF", "REKV"},
    {"NMK14.DBF", "REKV"},      {"NMK54.DBF", "REKV"},     {"NMK55.DBF", "REKV"},     {"NMK55.DBF", "KOPITIL"},
    {"NMK56.DBF", "REKV", true}, {"NMK57.DBF", "REKV"},    {"NMK60.DBF", "REKV"},     {"NMK61.DBF", "REKV"},
    {"NMK64.DBF", "REKV"},      {"NMK84.DBF", "REKV"},     {"NMK6301.DBF", "REKV"},   {"NMK3500.DBF", "REKV"},
    {"NMK85.DBF", "REKV"},      {"NMK85.DBF", "LEVERAND"}, {"NMK40.DBF", "LEVERAND"}, {"NMKJR.DBF", "REKV"},
    {"NMKJR.DBF", "KUNDE"},     {"NMKJR.DBF", "KOPITIL1"}, {"NMKJR.DBF", "KOPITIL2"}, {"NMKJR.DBF", "FAKTADDR"},
    {"NMK21.DBF", "REKV"},      {"NMK21.DBF", "PRODUSENT"}, {"NMK21.DBF", "LEVERAND"},
    {"NMK20??.DBF", "REKV"},    {"NMK20??.DBF", "PRODUSENT"}, {"NMK20??.DBF", "LEVERAND"},
    {"NMKK51.DBF", "REKV"},     {"NMKADR.DBF", "TILKNYTTET"}, {"NMKADR.DBF", "VANNVERK"}, {"NMKADR.DBF", "FAKTADDR"},
};

// Fields that hold an addressee's internal id (moved by a merge).
const TRef kIdRefs[] = {
    {"NMK24.DBF", "VIRID"},     {"NMK24.DBF", "KUNDEID"},  {"NMKAVT.DBF", "VIRID"},   {"NMKIMP.DBF", "VIRID"},
    {"NMKORDRE.DBF", "LINKID", false, "TYPE = \"1\""},     {"NMKFTS.DBF", "VIRID"},   {"NMKK51.DBF", "TILID"},
    {"NMKRSKRV.DBF", "VIRID"},  {"NMKSAK.DBF", "VIRID"},   {"NMKMHT.DBF", "VIRID"},   {"NMKMHV.DBF", "VIRID"},
    {"NMKUEH.DBF", "VIRID"},    {"NMKFAKT.DBF", "VIRID"},  {"NMKKOPI.DBF", "VIRID"},  {"NMK01.DBF", "VIRID"},
};

// A refusal that leaves everything as it was.
struct TStop {
    // Becomes the outcome's message; one thrown before the writes leaves every table untouched.
    QString message;
};

struct TWrite {
    QString field;
    QString value;
};

// Everything the run does to one table: writes keyed by record number, each record's writes
// applied in the order queued, the records to delete, and the records actually locked, so that
// every exit can unlock them.
struct TTable {
    std::unique_ptr<TableDataSet> t;
    std::map<uint32_t, std::vector<TWrite>> writes;
    std::set<uint32_t> deletes;
    std::set<uint32_t> locked;
};

// Trims, then pads to six; a longer code is not cut and letter case is kept.
QString Padded(const QString& code)
{
    return code.trimmed().leftJustified(6, QLatin1Char(' '));
}

// The marks of a copy-to row: a copy goes to laboratory letters, to
// inspection letters.
const char* const kCopyMarks[] = {"LABDEL", "INSPDEL"};

// The key rules of one table checked on its rows as the run leaves them:
// where two live rows would hold one key, copy-to rows of one pair become
// one row (the copy goes wherever either said it went); any other pair is
// told in `faults` (one line each).
// Rows merged away are deleted by the run instead of written.
void CheckKeys(TTable& entry, const QString& file,
               const std::function<std::vector<uint32_t>(const QString& field, const QString& value)>& holding,
               QStringList& faults)
{
    TableDataSet& t = *entry.t;
    // Only NMK55 rows are merged when they clash; every other table reports the clash as a fault.
    const bool copyTo = QFileInfo(file).completeBaseName().compare(QStringLiteral("NMK55"), Qt::CaseInsensitive) == 0;
    const QString title = TableTitle(QFileInfo(file).completeBaseName().toUpper().toStdString());
    for (const TKeyRule* rule : KeyRulesOf(file)) {
        const QStringList required = QString::fromLatin1(rule->required).split(QLatin1Char(','));
        // A rule naming a field this table lacks does not apply to it.
        if (!std::all_of(required.begin(), required.end(), [&](const QString& f) { return t.findField(f) != nullptr; }))
            continue;
        // The rows whose key the run changes, and the rows already holding a value moved into a key.
        std::set<uint32_t> moved, rows;
        std::set<std::pair<QString, QString>> movedTo;
        for (const auto& [recno, writes] : entry.writes)
            for (const TWrite& w : writes)
                if (required.contains(w.field)) {
                    moved.insert(recno);
                    movedTo.insert({w.field, w.value});
                }
        // No queued write touches this rule's fields, so the run cannot break it.
        if (moved.empty())
            continue;
        rows = moved;
        // Unmoved rows can only clash if they already hold a value being moved in, so they are
        // fetched through `holding` instead of scanning the table.
        for (const auto& [field, value] : movedTo)
            for (uint32_t recno : holding(field, value)) rows.insert(recno);
        // The last queued write to the field wins, hence the reverse scan; otherwise the stored
        // value is read, which moves the table's cursor.
        const auto valueAfter = [&](uint32_t recno, const QString& field) {
            if (const auto w = entry.writes.find(recno); w != entry.writes.end())
                for (auto it = w->second.rbegin(); it != w->second.rend(); ++it)
                    if (it->field == field) return it->value;
            t.gotoRecNo(recno);
            return t.field(field).asString();
        };
        std::map<QStringList, std::vector<uint32_t>> byKey;
        for (uint32_t recno : rows) {
            // Rows already queued for deletion cannot clash.
            if (entry.deletes.count(recno)) continue;
            QStringList key;
            for (const QString& f : required) key << valueAfter(recno, f);
            // Example: under a rule on "REKV,X", row 5 moving to "NEW   " with X "1" and row 9
            // already holding "NEW   " with X "1" both land under the key ("NEW   ", "1").
            byKey[key].push_back(recno);
        }
        for (auto& [key, group] : byKey) {
            // Rows the run leaves as they are keep what they had, a pair included.
            if (group.size() < 2 || std::none_of(group.begin(), group.end(), [&](uint32_t r) { return moved.count(r) > 0; }))
                continue;
            QStringList shown;
            for (const QString& part : key) shown << part.trimmed();
            if (!copyTo) {
                QStringList numbers;
                for (uint32_t recno : group) numbers << QString::number(recno);
                // One line per clashing group: the table's title, the file, the trimmed key parts,
                // then the record numbers joined with " og ".
                faults << title + QStringLiteral(" (") + file + QStringLiteral(") ") + shown.join(QLatin1Char(' '))
                              + QStringLiteral(": post nr. ") + numbers.join(QStringLiteral(" og "));
                continue;
            }
            // The row that stays: one the run does not move, else the first.
            auto keeper = std::find_if(group.begin(), group.end(), [&](uint32_t r) { return !moved.count(r); });
            // For the group {5, 9} with only 5 moved, 9 stays; when every row moves, the lowest
            // record number stays, because the groups are filled from an ordered set.
            const uint32_t kept = keeper == group.end() ? group.front() : *keeper;
            // A mark set to J on any row of the group ends up J on the kept row; mark fields the
            // table lacks are skipped.
            for (const char* mark : kCopyMarks) {
                const QString field = QString::fromLatin1(mark);
                if (!t.findField(field)) continue;
                const bool any = std::any_of(group.begin(), group.end(), [&](uint32_t r) {
                    return valueAfter(r, field).trimmed().compare(QStringLiteral("J"), Qt::CaseInsensitive) == 0;
                });
                // The kept row's own check is case-sensitive, so a kept "j" is rewritten as "J".
                if (any && valueAfter(kept, field).trimmed() != QLatin1String("J"))
                    entry.writes[kept].push_back({field, QStringLiteral("J")});
            }
            for (uint32_t recno : group)
                if (recno != kept) {
                    // The other rows lose their queued writes and are deleted instead; they stay
                    // in the lock set through `deletes`.
                    entry.writes.erase(recno);
                    entry.deletes.insert(recno);
                }
        }
    }
}

} // namespace

TAdrCodeChange::TAdrCodeChange(QString dataPath) : dataPath_(std::move(dataPath)) {}

QStringList TAdrCodeChange::CodeReferences()
{
    QStringList out;
    for (const TRef& r : kCodeRefs) out << QString::fromLatin1(r.file) + QLatin1Char(';') + QString::fromLatin1(r.field);
    return out;
}

QStringList TAdrCodeChange::IdReferences()
{
    QStringList out;
    for (const TRef& r : kIdRefs) out << QString::fromLatin1(r.file) + QLatin1Char(';') + QString::fromLatin1(r.field);
    return out;
}

TCodeChangeOutcome TAdrCodeChange::Run(const QString& oldCodeTyped, const QString& newCodeTyped, bool merge)
{
    TCodeChangeOutcome outcome;
    const QString oldCode = Padded(oldCodeTyped);
    const QString newCode = Padded(newCodeTyped);
    // Either code being blank after trimming ends the run before any table is opened.
    if (oldCode.trimmed().isEmpty() || newCode.trimmed().isEmpty()) {
        outcome.message = QStringLiteral("Du må velge en REKV-kode!");
        return outcome;
    }
    // The codes are compared after padding, so "AB12" and "AB12  " count as one code; letter case
    // still matters.
    if (oldCode == newCode) {
        outcome.message = QStringLiteral("Du må oppgi to ulike koder!");
        return outcome;
    }
    // The folder is listed once, and every pattern is matched against this list.
    const QStringList files = QDir(dataPath_).entryList(QDir::Files);
    // The files of the folder an entry names, letter case aside.
    const auto filesOf = [&](const char* pattern) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(pattern)),
                                    QRegularExpression::CaseInsensitiveOption);
        return files.filter(re);
    };

    // Keying by upper-case name lets a file reached by several patterns share one dataset and one
    // queue; the map's order also drives key checking and locking.
    std::map<QString, TTable> tables;   // by upper-case file name
    // A (file, field) pair can be pushed more than once; the report merges the repeats.
    std::vector<std::pair<QString, QString>> order;   // (file, field) in the order done
    std::map<std::pair<QString, QString>, int> counts;
    QString adrName;   // the upper-case file name of the addressees' table
    try {
        // Each table is opened once and reused; deleted records are hidden, so finds and key
        // checks ignore them.
        const auto open = [&](const QString& file) -> TTable& {
            TTable& entry = tables[file.toUpper()];
            if (!entry.t) {
                entry.t = std::make_unique<TableDataSet>();
                entry.t->setDatabaseName(dataPath_);
                entry.t->setTableName(file);
                entry.t->setHideDeleted(true);
                // Every row written passes the rules of its table, as any
                // window's save does; the run checks the keys beforehand,
                // so a refusal here is a row another station wrote meanwhile.
                try {
                    entry.t->open();
                } catch (const std::exception& e) {
                    // The failure is traced and becomes a TStop, so a table that will not open
                    // stops the run before anything is locked.
                    TraceFailure(QStringLiteral("Endring av kode: ") + file, e);
                    throw TStop{QStringLiteral("Kunne ikke åpne ") + file
                                + QStringLiteral(". Du må rette feilen og kjøre konverteringen på nytt!")};
                }
            }
            return entry;
        };
        // Every record of `file` whose `field` holds `value`, through an
        // order on the field (the table's own, or a temporary one).
        const auto find = [&](TTable& entry, const QString& file, const QString& field, const QString& value,
                              const char* condition) {
            TableDataSet& t = *entry.t;
            std::vector<uint32_t> found;
            if (!t.findField(field)) return found;
            if (condition && !t.isValidExpression(QString::fromLatin1(condition))) return found;
            QString tag;
            // A tag is usable when its key, upper-cased and without blanks, is the field alone or
            // starts with it, e.g. "rekv + navn" for REKV.
            for (const QString& name : t.tagNames()) {
                const QString key = t.keyExpression(name).toUpper().remove(QLatin1Char(' '));
                if (key == field || key.startsWith(field + QLatin1Char('+'))) {
                    tag = name;
                    break;
                }
            }
            if (tag.isEmpty()) {
                try {
                    // Failing to lock for a temporary order stops the run with nothing changed.
                    tag = t.createTemporaryOrder(field);
                } catch (const zv::db::LockError&) {
                    throw TStop{QStringLiteral("Kunne ikke låse ") + file + QStringLiteral(" for indeksering på ")
                                + field + QStringLiteral("\rIngenting er endret. Du må kjøre endring av koder på nytt!")};
                }
            }
            t.setIndexName(tag);
            // Stored values are blank-padded to the field width, so the sought value is padded the
            // same way before it bounds the scope.
            const QString key = value.leftJustified(t.field(field).size(), QLatin1Char(' '));
            t.setScope(key, key);
            for (t.first(); !t.eof(); t.next())
                if (t.field(field).asString() == key && (!condition || t.test(QString::fromLatin1(condition))))
                    found.push_back(t.recNo());
            // Only the scope is cleared; the chosen order stays until the writes reset it.
            t.clearScope();
            return found;
        };
        // Queues a write of `to` for each record holding `from`, in every matching file that has
        // the field. The (file, field) pair is logged with its count even when nothing was found,
        // so the report lists it with zero.
        const auto plan = [&](const TRef& r, const QString& from, const QString& to) {
            for (const QString& file : filesOf(r.file)) {
                TTable& entry = open(file);
                const QString field = QString::fromLatin1(r.field);
                if (!entry.t->findField(field)) continue;
                const std::vector<uint32_t> found = find(entry, file, field, from, r.condition);
                for (uint32_t recno : found) entry.writes[recno].push_back({field, to});
                order.emplace_back(file.toUpper(), field);
                counts[{file.toUpper(), field}] += int(found.size());
            }
        };

        // The two addressees.
        if (filesOf("NMKADR.DBF").isEmpty()) throw TStop{QStringLiteral("Kunne ikke åpne NMKADR.DBF")};
        // When several names differ only in letter case, the first one listed is used.
        const QString adrFile = filesOf("NMKADR.DBF").first();
        TTable& adr = open(adrFile);
        adrName = adrFile.toUpper();
        const std::vector<uint32_t> olds = find(adr, adrFile, QStringLiteral("REKV"), oldCode, nullptr);
        const std::vector<uint32_t> news = find(adr, adrFile, QStringLiteral("REKV"), newCode, nullptr);
        if (olds.empty()) throw TStop{QStringLiteral("Du må velge en gyldig adressat å konvertere fra!")};
        // A plain change needs the new code to be free in the addressees' table.
        if (!merge && !news.empty()) throw TStop{TakenKeyText(newCode)};
        // VIRID must read as a number of at least 1; a blank, zero or non-numeric value stops the
        // run. The text is returned as stored and becomes the value sought in the id fields.
        const auto viridOf = [&](uint32_t recno, const QString& code) {
            adr.t->gotoRecNo(recno);
            const QString virid = Text(*adr.t, "VIRID");
            if (virid.trimmed().toLongLong() < 1) throw TStop{QStringLiteral("Det er ikke gyldig VIRID til ") + code.trimmed()};
            return virid;
        };
        // Only the first record holding the old code supplies the VIRID that a merge moves.
        const QString oldVirid = viridOf(olds.front(), oldCode);
        QString newVirid;
        if (merge) {
            if (news.empty()) throw TStop{QStringLiteral("Det er ikke gyldig REKV til ") + newCode.trimmed()};
            newVirid = viridOf(news.front(), newCode);
        }

        // A merge skips the changeOnly entry; its rows with the old code are deleted below instead
        // of rewritten.
        for (const TRef& r : kCodeRefs)
            if (!(merge && r.changeOnly)) plan(r, oldCode, newCode);
        if (merge) {
            // Every id reference moves from the old VIRID to the new one.
            for (const TRef& r : kIdRefs) plan(r, oldVirid, newVirid);
            // The old addressee and its water-works record go.
            for (const QString& file : filesOf("NMK56.DBF")) {
                TTable& entry = open(file);
                for (uint32_t recno : find(entry, file, QStringLiteral("REKV"), oldCode, nullptr)) entry.deletes.insert(recno);
            }
            // A merge deletes the old addressee's rows instead of renaming them, since the new
            // code already has a row of its own.
            for (uint32_t recno : olds) adr.deletes.insert(recno);
        } else {
            // kCodeRefs has no REKV entry for the addressees' table, so its rows are queued and
            // logged here.
            for (uint32_t recno : olds) adr.writes[recno].push_back({QStringLiteral("REKV"), newCode});
            order.emplace_back(adrFile.toUpper(), QStringLiteral("REKV"));
            counts[{adrFile.toUpper(), QStringLiteral("REKV")}] += int(olds.size());
        }

        // The rows as the run leaves them keep their tables' keys.
        QStringList faults;
        // Only tables with queued writes can gain a clash; `holding` is find without a condition.
        for (auto& [name, entry] : tables) {
            if (entry.writes.empty()) continue;
            const QString file = entry.t->tableName();
            CheckKeys(entry, file, [&](const QString& field, const QString& value) {
                return find(entry, file, field, value, nullptr);
            }, faults);
        }
        // Any clash stops the run before a single lock is taken.
        if (!faults.isEmpty())
            throw TStop{(merge ? QStringLiteral("Adressatene kan ikke slås sammen: ")
                               : QStringLiteral("Koden kan ikke endres: "))
                        + QStringLiteral("disse radene ville fått samme nøkkel:\r")
                        + faults.join(QLatin1Char('\r'))
                        + QStringLiteral("\rIngenting er endret. Rett eller slett en av radene, og prøv igjen.")};

        // Every record to be written or deleted is locked before the first write.
        for (auto& [name, entry] : tables) {
            // A record that is both written and deleted is locked once.
            std::set<uint32_t> all(entry.deletes);
            for (const auto& w : entry.writes) all.insert(w.first);
            for (uint32_t recno : all) {
                // On the first refusal, the TStop handler unlocks exactly the records already
                // recorded in `locked`.
                if (!entry.t->lockRecord(recno))
                    throw TStop{QStringLiteral("Post nr. ") + QString::number(recno) + QStringLiteral(" i ")
                                + entry.t->tableName() + QStringLiteral(" er låst av en annen bruker.\r"
                                                                         "Ingenting er endret. Prøv igjen når ingen "
                                                                         "andre arbeider med adressaten.")};
                entry.locked.insert(recno);
            }
        }
    } catch (const TStop& stop) {
        for (auto& [name, entry] : tables)
            for (uint32_t recno : entry.locked) entry.t->unlockRecord(recno);
        outcome.message = stop.message;
        return outcome;
    }

    // The writes, the addressees' own table first (its key is the one the
    // change is about), then the deletes; a failure, a refusal by the rules
    // of a table included, puts back what was written and deleted.
    struct TUndo {
        TableDataSet* t;
        uint32_t recno;
        QString field;
        QString value;
    };
    std::vector<TUndo> undo;
    std::vector<std::pair<TableDataSet*, uint32_t>> deleted;
    int done = 0;
    // Counts every opened table, including those with nothing to write, since Progress is reported
    // for each of them.
    const int total = int(tables.size());
    std::vector<TTable*> writeOrder;
    // The map gives the other tables in name order; only the addressees' table is moved to the
    // front.
    for (auto& [name, entry] : tables)
        if (name == adrName) writeOrder.insert(writeOrder.begin(), &entry);
        else writeOrder.push_back(&entry);
    try {
        for (TTable* table : writeOrder) {
            TTable& entry = *table;
            TableDataSet& t = *entry.t;
            // Drops the order chosen by find before writing; records are reached by number.
            t.setIndexName(QString());
            int written = 0;
            const int toWrite = int(entry.writes.size());
            for (const auto& [recno, writes] : entry.writes) {
                t.gotoRecNo(recno);
                t.edit();
                for (const TWrite& w : writes) {
                    // The old value is saved before setValue, so a field whose write fails is
                    // restored too.
                    undo.push_back({&t, recno, w.field, t.field(w.field).asString()});
                    t.field(w.field).setValue(w.value);
                }
                // post can throw, a refusal by the table's rules included; the catch below then
                // runs, possibly with this record still being edited.
                t.post();
                if (RecordProgress) RecordProgress(++written, toWrite);
            }
            if (Progress) Progress(++done, total);
        }
        // The old addressee last: the rows merged away named it until then.
        for (auto it = writeOrder.rbegin(); it != writeOrder.rend(); ++it)
            for (uint32_t recno : (*it)->deletes) {
                (*it)->t->gotoRecNo(recno);
                (*it)->t->deleteRecord();
                // Each deletion is recorded once it is done, so a failure recalls exactly these.
                deleted.emplace_back((*it)->t.get(), recno);
            }
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Endring av kode ") + oldCode.trimmed(), e);
        // Deletions are recalled first, newest first; a failing recall is traced and the others
        // still go on.
        for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) {
            try {
                it->first->recallRecord(it->second);
            } catch (const std::exception& again) {
                TraceFailure(QStringLiteral("Tilbakeføring av sletting ") + oldCode.trimmed(), again);
            }
        }
        // Undone newest first, so a field written twice ends with the value it had before the run.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            try {
                // A failed post can leave the dataset editing, so that edit is cancelled before
                // the record is restored.
                if (it->t->editing()) it->t->cancel();
                it->t->gotoRecNo(it->recno);
                it->t->edit();
                it->t->field(it->field).setValue(it->value);
                it->t->post();
            } catch (const std::exception& again) {
                TraceFailure(QStringLiteral("Tilbakeføring av kode ") + oldCode.trimmed(), again);
            }
        }
        // Locks are released only after every restore has been tried.
        for (auto& [name, entry] : tables)
            for (uint32_t recno : entry.locked) entry.t->unlockRecord(recno);
        // A table's rules that refused a row have said why.
        outcome.message = (dynamic_cast<const zv::db::Abort*>(&e) ? QStringLiteral("Endringen stoppet.")
                                                                  : QStringLiteral("Endringen stoppet: ") + QString::fromUtf8(e.what()))
                          + QStringLiteral("\rDet som var skrevet, er satt tilbake.");
        return outcome;
    }
    // On success, every lock taken is released.
    for (auto& [name, entry] : tables)
        for (uint32_t recno : entry.locked) entry.t->unlockRecord(recno);
    // A repeated (file, field) pair is reported once, at its first place, with the count summed
    // over every plan that reached it.
    std::set<std::pair<QString, QString>> shown;
    for (const auto& key : order)
        if (shown.insert(key).second) outcome.rows.push_back({key.first, key.second, counts[key]});
    // `done` is set only here; every earlier return leaves it false with a message.
    outcome.done = true;
    return outcome;
}
