// TStartZ: the daily backup of the data folder.
//
// Once a day, at the first start on the chosen backup workstation, the data
// folder's tables, its pictures, pages and settings files and the database
// container are packed into "backup.zip" in this workstation's local work
// folder (updated in place: files added or replaced, the others kept), and
// the archive is copied to one of four rotating copies "BACKUPn.ZIP".
//
// The shared record "*INIT" of the code table names the backup workstation by
// its station letter (DIVERSE, first character) and keeps the date of the
// last backup (PLSU, first 10 characters, "dd.mm.yyyy"). An upper-case letter
// makes the backup mandatory: that workstation makes it without asking, and
// no other workstation may start on a day it has not been made. A lower-case
// letter makes it optional: that workstation is asked, the others are asked
// whether to start without it. A blank letter switches it off.
//
// The record is held locked while it is checked and the backup runs, so
// workstations that start meanwhile skip the check (a lock that cannot be had
// skips it); the rest of the code table stays free for them. Every step goes to a run log, written to
// "Startzip.txt" in the local work folder when the module goes.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TCheckProgress;

namespace zv::db {
class TableDataSet;
}

// n of "BACKUPn.ZIP" for a day: (day of month div 7) and 3, so days 1-6 and
// 28-31 give 0, 7-13 give 1, 14-20 give 2 and 21-27 give 3.
int BackupSlot(const QDate& day);
QString BackupCopyName(const QDate& day);

// What a start does with the backup, from the letter of the record and this
// workstation's letter (both trimmed).
enum class TBackupStep {
    Nothing,            // switched off, or no letter of this workstation
    Run,                // this workstation's mandatory backup
    AskRun,             // this workstation's optional backup: ask
    AskStartWithout,    // another workstation's optional backup: ask to start without it
    OtherStationFirst,  // another workstation's mandatory backup is not made yet
};
TBackupStep BackupStepFor(const QString& letter, const QString& mine);

// The file patterns of the data folder that go into the archive.
QStringList BackupPatterns();

class TStartZ {
public:
    // `codes`: the code table (NMK50), open. `progress`: the progress window
    // (may be null).
    TStartZ(zv::db::TableDataSet& codes, TCheckProgress* progress);
    ~TStartZ();
    TStartZ(const TStartZ&) = delete;
    TStartZ& operator=(const TStartZ&) = delete;

    // The day's check and, when it is due, the backup. Ends the process when
    // the user will not start without the backup, or when another
    // workstation must make the mandatory backup first. Throws
    // std::exception when packing or copying fails (the lock is released).
    void RunBackup();

    const QStringList& Log() const { return log_; }

private:
    void Pack(const QString& archive);
    void CopyArchive(const QString& archive, const QString& target);

    zv::db::TableDataSet& codes_;
    TCheckProgress* progress_;
    QStringList log_;
};
