/*
 * Copies the four laboratory tables and their memo files to "&"-prefixed copies in the data
 * folder, and puts those copies back. Both directions work in phases. Every table is first proven
 * free with an exclusive open. Every new file is then copied under a temporary name beside its
 * target, and only after all copies succeed are the temporaries renamed into place. Restoring also
 * renames the current files aside first so that a failed rename can be undone, then reindexes each
 * table.
 */
#include "LabTablesBackup.h"

#include "zvTableConst.h"

#include "db/TableDataSet.h"
#include "sys/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// Every failure leaves through here as std::runtime_error carrying the user's message, converted
// by toStdString to UTF-8.
[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// A temporary name beside `path`, unique to this workstation and process.
QString TemporaryName(const QString& path, const char* purpose)
{
    // For example, the target "/data/&NMK24.DBF" with purpose "kopi" becomes
    // "/data/&NMK24.DBF.kopi.<host>.<pid>.tmp". Host and pid keep two workstations, or two
    // processes sharing one folder, from writing the same temporary.
    return path + QLatin1Char('.') + QLatin1String(purpose) + QLatin1Char('.') + QSysInfo::machineHostName()
           + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".tmp");
}

// Replaces `to` by `from` in one rename.
bool RenameOver(const QString& from, const QString& to)
{
    // QFile::rename refuses an existing target. std::rename leaves that case to the platform,
    // which on POSIX replaces the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}


// One file to write: its temporary name and the place it takes.
struct TPending {
    QString temporary;
    QString target;
};

// Removes only temporaries. One that has already been renamed into place no longer exists, so its
// remove simply fails and its target stays.
void Discard(const std::vector<TPending>& pending)
{
    for (const TPending& p : pending)
        QFile::remove(p.temporary);
}

// A table of the data folder with its memo file, found without regard to case.
struct TTableFiles {
    QString name;   // "NMK24"
    QString dbf;    // empty when missing
    QString fpt;    // empty when there is none
};

// With prefix "&" this finds a table's copies instead of the table itself.
TTableFiles FindTable(const QDir& data, const QString& name, const QString& prefix = {})
{
    TTableFiles t;
    t.name = name;
    t.dbf = zv::sys::Folders::findFile(data.path(), prefix + name + QStringLiteral(".DBF"));
    t.fpt = zv::sys::Folders::findFile(data.path(), prefix + name + QStringLiteral(".FPT"));
    return t;
}

// A null progress is allowed and shows nothing.
void Show(TCheckProgress* progress, const QString& caption, const QString& status)
{
    if (!progress)
        return;
    progress->caption(caption);
    progress->status(status);
    progress->visible(true);
}

// Hides the progress window when the function ends, whether it returns or throws.
struct THideProgress {
    TCheckProgress* progress;
    ~THideProgress()
    {
        if (progress)
            progress->visible(false);
    }
};

} // namespace

bool TableFree(const QString& path)
{
    // A missing file counts as free, so a restore may recreate a table that is not there now.
    if (!QFileInfo::exists(path))
        return true;
    // Opened exclusively for a moment: refused while any other user, this
    // program's own windows included, has it open.
    zv::db::TableDataSet t;
    t.setDatabaseName(QFileInfo(path).absolutePath());
    t.setTableName(QFileInfo(path).fileName());
    t.setExclusive(true);
    try {
        t.open();
        t.close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QStringList LabTableNames()
{
    return {QStringLiteral("NMK24"), QStringLiteral("NMK241"), QStringLiteral("NMKK50"), QStringLiteral("NMKK51")};
}

QString LabBackupName(const QString& fileName)
{
    return QLatin1Char('&') + fileName;
}

bool LabBackupExists(const QString& dataPath)
{
    // An empty path answers false without searching.
    return !dataPath.isEmpty() && !zv::sys::Folders::findFile(dataPath, QStringLiteral("&NMK24.DBF")).isEmpty();
}

QString BackupLabTables(const QString& dataPath, TCheckProgress* progress)
{
    const QDir data(dataPath);
    THideProgress hide{progress};
    QString missing;
    std::vector<TTableFiles> tables;
    // All tables are checked before anything is written, so a table in use fails the backup with
    // no file touched. Missing tables collect with a leading blank, for example " NMK241 NMKK51".
    for (const QString& name : LabTableNames()) {
        TTableFiles t = FindTable(data, name);
        if (t.dbf.isEmpty()) {
            missing += QLatin1Char(' ') + name;
            continue;
        }
        if (!TableFree(t.dbf))
            Fail(QStringLiteral("Kunne ikke ta sikkerhetskopi av ") + name + QStringLiteral(".DBF\rTabellen er i bruk. "
                                                                                         "Sørg for at ingen bruker denne modulen nå!"));
        tables.push_back(t);
    }
    std::vector<TPending> pending;
    // Such old memo copies are removed only after every rename has succeeded.
    std::vector<QString> stale;   // copies of memo files a table no longer has
    for (const TTableFiles& t : tables) {
        const QString file = t.name + QStringLiteral(".DBF");
        Show(progress, QStringLiteral("Sikkerhetskopierer..."), QStringLiteral("Pakker og tar sikkerhetskopi av ") + file);
        // The memo comes first, so each table's .DBF copy is renamed into place after its memo
        // copy.
        const QStringList sources = t.fpt.isEmpty() ? QStringList{t.dbf} : QStringList{t.fpt, t.dbf};
        for (const QString& source : sources) {
            // The copy's name is upper-cased: "nmk24.dbf" becomes "&NMK24.DBF".
            const QString target = data.filePath(LabBackupName(QFileInfo(source).fileName().toUpper()));
            const QString temporary = TemporaryName(target, "kopi");
            // QFile::copy refuses an existing destination, so a leftover temporary of an earlier
            // run with the same pid is removed first.
            QFile::remove(temporary);
            QFile in(source);
            if (!in.copy(temporary)) {
                Discard(pending);
                Fail(QStringLiteral("Kunne ikke ta sikkerhetskopi av ") + file + QLatin1Char('\r') + in.errorString());
            }
            pending.push_back({temporary, target});
        }
        if (t.fpt.isEmpty()) {
            const QString oldMemo = zv::sys::Folders::findFile(data.path(), LabBackupName(t.name + QStringLiteral(".FPT")));
            if (!oldMemo.isEmpty())
                stale.push_back(oldMemo);
        }
    }
    for (const TPending& p : pending) {
        // Earlier copies in other letter cases go first, so one copy remains.
        const QString existing = zv::sys::Folders::findFile(data.path(), QFileInfo(p.target).fileName());
        // findFile ignores case, so it may return "&nmk24.dbf" while the target is "&NMK24.DBF".
        // On a case-sensitive file system both would otherwise remain.
        if (!existing.isEmpty() && existing != p.target)
            QFile::remove(existing);
        if (!RenameOver(p.temporary, p.target)) {
            Discard(pending);
            // mid(1) drops the "&", so "&NMK24.DBF" is reported as "NMK24.DBF".
            Fail(QStringLiteral("Kunne ikke behandle sikkerhetskopi av ") + QFileInfo(p.target).fileName().mid(1));
        }
    }
    for (const QString& s : stale)
        QFile::remove(s);
    return missing;
}

void RestoreLabTables(const QString& dataPath, TCheckProgress* progress)
{
    const QDir data(dataPath);
    THideProgress hide{progress};
    struct TRestore {
        TTableFiles table;
        TTableFiles copy;
    };
    std::vector<TRestore> restores;
    for (const QString& name : LabTableNames()) {
        // Tables without a copy are skipped and left as they are.
        TTableFiles copy = FindTable(data, name, QStringLiteral("&"));
        if (copy.dbf.isEmpty())
            continue;
        TTableFiles table = FindTable(data, name);
        if (table.dbf.isEmpty())
            table.dbf = data.filePath(name + QStringLiteral(".DBF"));
        if (!TableFree(table.dbf))
            Fail(QStringLiteral("Kunne ikke gjenopprette ") + name + QStringLiteral(".DBF\rTabellen er i bruk. "
                                                                                 "Sørg for at ingen bruker denne modulen nå!"));
        restores.push_back({table, copy});
    }
    // Only when no table has a copy at all does the restore fail, before any file is written.
    if (restores.empty())
        Fail(QStringLiteral("Finner ingen sikkerhetskopi av labdata i ") + QDir::toNativeSeparators(dataPath));

    // The copies are written beside the tables under temporary names first.
    std::vector<TPending> pending;
    for (const TRestore& r : restores) {
        const QString file = r.table.name + QStringLiteral(".DBF");
        Show(progress, QStringLiteral("Gjenoppretter ") + file, QStringLiteral("Gjenoppretter ") + file);
        // A memo file of the table that has no memo copy is not touched.
        std::vector<std::pair<QString, QString>> files{{r.copy.dbf, r.table.dbf}};
        if (!r.copy.fpt.isEmpty())
            files.push_back({r.copy.fpt, r.table.fpt.isEmpty() ? data.filePath(r.table.name + QStringLiteral(".FPT"))
                                                               : r.table.fpt});
        for (const auto& [from, to] : files) {
            const QString temporary = TemporaryName(to, "tilbake");
            QFile::remove(temporary);
            QFile in(from);
            if (!in.copy(temporary)) {
                Discard(pending);
                Fail(QStringLiteral("Kunne ikke gjenopprette ") + file + QLatin1Char('\r') + in.errorString());
            }
            pending.push_back({temporary, to});
        }
    }
    // Then the tables as they are are put aside, and the copies take their
    // places; a rename that fails puts everything back.
    std::vector<TPending> aside;   // temporary: the table put aside; target: its place
    // A pending entry whose temporary is gone has been renamed in, so its target now holds the
    // copy and is removed; that frees the place for the aside file renamed back next. For example,
    // if the .FPT was put aside and its rename in failed, the temporary still exists, the target
    // is absent, and only the aside file returns.
    auto rollBack = [&] {
        for (const TPending& p : pending)
            if (!QFile::exists(p.temporary))
                QFile::remove(p.target);
        for (const TPending& a : aside)
            RenameOver(a.temporary, a.target);
        Discard(pending);
    };
    for (const TPending& p : pending) {
        if (QFile::exists(p.target)) {
            const QString keep = TemporaryName(p.target, "gammel");
            if (!RenameOver(p.target, keep)) {
                rollBack();
                Fail(QStringLiteral("Kunne ikke gjenopprette ") + QFileInfo(p.target).fileName());
            }
            aside.push_back({keep, p.target});
        }
        if (!RenameOver(p.temporary, p.target)) {
            rollBack();
            Fail(QStringLiteral("Kunne ikke gjenopprette ") + QFileInfo(p.target).fileName());
        }
    }
    // Files put aside are deleted only after every copy is in place.
    for (const TPending& a : aside)
        QFile::remove(a.temporary);

    // The indexes follow the data put back; the copies go once that is done.
    QStringList failed;
    for (const TRestore& r : restores) {
        const QByteArray path = QFile::encodeName(r.table.dbf);
        TCheckDll& dll = CheckDll();
        // A missing TabReindex entry counts as a failed reindex, with result -1.
        const int result = dll.TabReindex ? dll.TabReindex(path.constData(), TableIndexes(path.toStdString())) : -1;
        if (result < 0) {
            failed << r.table.name + QStringLiteral(".DBF");
            continue;
        }
        // Copies are removed only for tables whose reindex succeeded. A failed table keeps its
        // copy, so for NMK24 LabBackupExists stays true.
        QFile::remove(r.copy.dbf);
        if (!r.copy.fpt.isEmpty())
            QFile::remove(r.copy.fpt);
    }
    // All tables are reindexed first; the failures are then reported together, for example
    // "NMK24.DBF, NMKK50.DBF".
    if (!failed.isEmpty())
        Fail(QStringLiteral("Kunne ikke behandle sikkerhetskopi av ") + failed.join(QStringLiteral(", ")));
}
