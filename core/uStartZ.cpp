/*
 * Runs the compressed backup of the data folder at start-up, at most once a day and only from the
 * chosen workstation. RunBackup locks the "*INIT" record of the code table, reads the last backup
 * date from PLSU and the backup station letter from DIVERSE, and lets BackupStepFor choose to
 * skip, ask, halt or run. A run packs the data files into backup.zip in the local folder, copies
 * it to a rotating BACKUPn.ZIP and only then writes today's date and posts the record. Every step
 * is logged in log_, which the destructor writes to Startzip.txt; a failure throws and the lock
 * guard cancels the edit.
 */
#include "uStartZ.h"

#include "uGlobals.h"
#include "zvTableConst.h"

#include "db/TableDataSet.h"
#include "db/Errors.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Halt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// PLSU holds the last backup date in its first 10 characters in this form, so the date is read and
// written with it.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Already compressed: stored as they are.
const char* const kStoredExtensions[] = {"gif", "png", "z",   "zip", "zoo", "arc", "lzh", "arj", "taz",
                                         "tgz", "lha", "rar", "ace", "cab", "gz",  "gzip", "jar"};

// Compares only the part after the last dot, lower-cased: "Foto.PNG" gives "png" and is stored,
// "a.tar.gz" gives "gz".
bool StoredAsIs(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    for (const char* e : kStoredExtensions)
        if (ext == QLatin1String(e))
            return true;
    return false;
}

// Keeps at least one character, so a lone "/" survives; "C:\ZV\\" becomes "C:\ZV".
QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Every packing and copying failure leaves through here as std::runtime_error; the lock guard and
// the destructor still run while it unwinds.
[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The text of the last error recorded on the archive handle, so it is read right after the failing
// call.
QString ZipErrorText(zip_t* z)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(z)));
}

// The record "*INIT" held in edit (locked) for the life of the guard: its
// changes are posted by the caller, anything else is cancelled; the unlock
// is logged. The code table is left on the order it had.
class TInitRecordLock {
public:
    // findKey searches by the current index, so the guard switches to NMK50 and keeps the old
    // order to put back.
    TInitRecordLock(TableDataSet& t, QStringList& log) : t_(t), log_(log), order_(t.indexName())
    {
        if (order_.compare(QLatin1String("NMK50"), Qt::CaseInsensitive) != 0)
            t_.setIndexName(QStringLiteral("NMK50"));
    }
    // Still editing means post() was never reached (early return or exception), so the record is
    // released unchanged.
    ~TInitRecordLock()
    {
        if (t_.editing()) {
            t_.cancel();
            log_ << QStringLiteral("Låser opp NMK50");
        }
        if (t_.indexName() != order_)
            t_.setIndexName(order_);
    }
    // Finds the record (appending it with T and KODE when missing) and puts
    // it into edit; false when another workstation holds it.
    bool lock()
    {
        // T "*" followed by KODE "INIT" padded with blanks: the same fields the append below
        // writes, so the second search finds the new record.
        const QString key = QStringLiteral("*INIT  ");
        // Refreshes first so a record appended by another workstation is found rather than
        // appended twice.
        t_.refresh();
        if (!t_.findKey(key, true)) {
            t_.append();
            t_.field(QStringLiteral("T")).setValue(QStringLiteral("*"));
            t_.field(QStringLiteral("KODE")).setValue(QStringLiteral("INIT"));
            t_.post();
            if (!t_.findKey(key, true))
                return false;
        }
        // edit() takes the record lock; a LockError means another workstation is backing up now.
        try {
            t_.edit();
        } catch (const zv::db::LockError&) {
            return false;
        }
        return true;
    }
    // After post the record is no longer in edit, so the destructor neither cancels nor logs a
    // second unlock.
    void post()
    {
        t_.post();
        log_ << QStringLiteral("Låser opp NMK50");
    }

private:
    TableDataSet& t_;
    QStringList& log_;
    QString order_;
};

// Carries the progress pointer through libzip's void* state to the plain callback.
struct TZipProgress {
    TCheckProgress* progress;
};

// libzip reports done from 0.0 to 1.0; 0.37 shows as 37 percent.
void ZipProgress(zip_t*, double done, void* state)
{
    if (auto* p = static_cast<TZipProgress*>(state); p && p->progress)
        p->progress->percent(int(done * 100));
}

} // namespace

// Week of the month, wrapped to 0-3: day 15 gives 15/7 = 2, day 29 gives 4 & 3 = 0, so days 1-6
// and 28-31 share slot 0 and each copy lives about a month.
int BackupSlot(const QDate& day)
{
    return (day.day() / 7) & 3;
}

QString BackupCopyName(const QDate& day)
{
    return QStringLiteral("BACKUP") + QString::number(BackupSlot(day)) + QStringLiteral(".ZIP");
}

// A lower-case letter asks, an upper-case one runs without asking. Letter "B": mine "B" or "b"
// gives Run, mine "A" gives OtherStationFirst, mine empty gives Nothing. Letter "b": mine "a"
// gives AskStartWithout, mine "B" gives AskRun.
TBackupStep BackupStepFor(const QString& letter, const QString& mine)
{
    if (letter.isEmpty())
        return TBackupStep::Nothing;
    if (!letter.at(0).isUpper()) {
        if (letter.compare(mine, Qt::CaseInsensitive) != 0)
            return TBackupStep::AskStartWithout;
        return letter == mine.toLower() ? TBackupStep::AskRun : TBackupStep::Nothing;
    }
    if (letter == mine.toUpper())
        return TBackupStep::Run;
    return mine.isEmpty() ? TBackupStep::Nothing : TBackupStep::OtherStationFirst;
}

QStringList BackupPatterns()
{
    // The tables with their memos, pictures, pages, settings files, and the
    // database container with its memo and index.
    return {QStringLiteral("nmk*.dbf"), QStringLiteral("nmk*.dbv"), QStringLiteral("nmk*.dbt"),
            QStringLiteral("nmk*.fpt"), QStringLiteral("*.jpg"),    QStringLiteral("*.bmp"),
            QStringLiteral("*.htm"),    QStringLiteral("nmk*.mem"), QStringLiteral("*.ini"),
            QStringLiteral("*.dbc"),    QStringLiteral("*.dct"),    QStringLiteral("*.dcx")};
}

TStartZ::TStartZ(TableDataSet& codes, TCheckProgress* progress) : codes_(codes), progress_(progress) {}

// Runs after every outcome, including a thrown failure, so the log of an aborted backup is still
// written; a log file that cannot be opened is skipped without a message.
TStartZ::~TStartZ()
{
    if (progress_)
        progress_->visible(false);
    QSaveFile file(QDir(zv::sys::Folders::fromWindowsPath(LocalPath)).filePath(QStringLiteral("Startzip.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        file.write(log_.join(QLatin1Char('\n')).toUtf8() + '\n');
        file.commit();
    }
}

void TStartZ::RunBackup()
{
    log_ << QStringLiteral("Starter ZIP-backup");
    // Removes the trailing separator from the shared folder globals themselves, not from copies.
    LocalPath = WithoutTrailingSeparator(LocalPath);
    DataPath = WithoutTrailingSeparator(DataPath);
    log_ << QStringLiteral("Prøver å låse NMK50");
    // Only the backup record is held, not the whole code table: the other
    // workstations keep writing their settings, log-ins and record ids
    // while this one packs, and skip their own backup check meanwhile.
    TInitRecordLock lock(codes_, log_);
    if (!lock.lock()) {
        log_ << QStringLiteral("NMK50 er låst av en annen stasjon; ingen backup nå");
        return;
    }
    log_ << QStringLiteral("NMK50 låst under backup");

    log_ << QStringLiteral("Sjekker dato for siste backup");
    const QDate today = zv::sys::Clock::current().now().date();
    const QString plsu = codes_.field(QStringLiteral("PLSU")).asString();
    // The letter counts whatever the date holds: an office that has just
    // chosen its backup workstation has no date yet.
    const QString letter = codes_.field(QStringLiteral("DIVERSE")).asString().left(1).trimmed();
    // An unreadable date becomes tomorrow, which never equals today, so the backup check goes on.
    QDate last = QDate::fromString(plsu.left(10), kDateFormat);
    if (!last.isValid()) {
        last = today.addDays(1);
        log_ << QStringLiteral("Kunne ikke bruke ") + plsu.left(10) + QStringLiteral(" som gyldig dato")
             << QStringLiteral("Satt ") + last.toString(kDateFormat) + QStringLiteral(" som gyldig dato");
    }
    // Already backed up today: the guard cancels the edit when this returns.
    if (last == today)
        return;
    const QString mine = GetStation({}).trimmed();
    log_ << QStringLiteral("Starter backup fra stasjon ") + mine;

    const QString lastText = last.toString(kDateFormat);
    const QString caption = QStringLiteral("Sikkerhetskopiering");
    switch (BackupStepFor(letter, mine)) {
    case TBackupStep::Nothing:
        return;
    case TBackupStep::AskStartWithout:
        // Answering No ends the program through halt(0); Yes starts without a backup and without
        // touching the date.
        if (!Dialogs::current().yesNo(QStringLiteral("Sikkerhetskopi ble sist kjørt ") + lastText
                                          + QStringLiteral(".\rVil du kjøre starte opp uten at det er kjørt "
                                                           "sikkerhetskopiering fra stasjon ")
                                          + letter + QLatin1Char('?'),
                                      caption))
            zv::sys::halt(0);
        return;
    case TBackupStep::AskRun:
        if (!Dialogs::current().yesNo(QStringLiteral("Sikkerhetskopi ble sist kjørt ") + lastText
                                          + QStringLiteral(".\rVil du kjøre komprimert sikkerhetskopi nå?"),
                                      caption))
            return;
        break;
    case TBackupStep::OtherStationFirst:
        Dialogs::current().message(QStringLiteral("Stasjon ") + letter + QStringLiteral(" skal startes først. Dette er stasjon ")
                                   + mine + QStringLiteral("!\rLukk Pelnis/PC på alle maskiner, og start opp stasjon ")
                                   + letter + QStringLiteral(" på nytt!"));
        zv::sys::halt(0);
    case TBackupStep::Run:
        break;
    }

    if (progress_) {
        progress_->caption(QStringLiteral("Lager sikkerhetskopi av dataene..."));
        progress_->status(QStringLiteral("Filnavn:"));
        progress_->percent(0);
        progress_->visible(true);
    }
    const QDir local(zv::sys::Folders::fromWindowsPath(LocalPath));
    log_ << QStringLiteral("Beregner nytt filnavn");
    // The name depends on today's slot, so a copy from four weeks earlier is overwritten.
    const QString target = local.filePath(BackupCopyName(today));
    log_ << QStringLiteral("Bruker ") + target;
    const QString archive = local.filePath(QStringLiteral("backup.zip"));
    Pack(archive);
    log_ << QStringLiteral("Pakker");
    log_ << QStringLiteral("Kopierer til ") + target;
    CopyArchive(archive, target);

    // Only the 10 date characters are replaced; the rest of PLSU is kept as it was.
    codes_.field(QStringLiteral("PLSU")).setValue(today.toString(kDateFormat) + plsu.mid(10));
    log_ << QStringLiteral("Setter inn ny dato for siste backup");
    // Posted only after packing and copying succeeded, so a failed run leaves the old date and is
    // offered again at the next start.
    lock.post();
}

void TStartZ::Pack(const QString& archive)
{
    const QDir data(zv::sys::Folders::fromWindowsPath(DataPath));
    // Without QDir::CaseSensitive the patterns match whatever case the files have.
    const QStringList files = data.entryList(BackupPatterns(), QDir::Files | QDir::Readable, QDir::Name);
    int error = 0;
    // ZIP_CREATE opens an existing backup.zip too, so files found again replace their entry
    // instead of rebuilding the whole archive.
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        Fail(QStringLiteral("Kan ikke åpne ") + QDir::toNativeSeparators(archive) + QStringLiteral(" (") + reason
             + QLatin1Char(')'));
    }
    // Discards the half-built archive on any Fail below, leaving the file on disk as it was.
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(z, [](zip_t* a) { zip_discard(a); });
    for (const QString& name : files) {
        const QString path = data.filePath(name);
        if (progress_)
            progress_->status(QStringLiteral("Pakker: ") + name);
        // Reading happens at zip_close; until add or replace succeeds the source belongs to this
        // code, hence the zip_source_free on those failures.
        zip_source_t* source = zip_source_file(z, QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            Fail(QStringLiteral("Kan ikke lese ") + QDir::toNativeSeparators(path) + QStringLiteral(" (") + ZipErrorText(z)
                 + QLatin1Char(')'));
        const QByteArray entry = name.toUtf8();
        // Matched case-insensitively, so "NMK50.DBF" replaces an entry stored as "nmk50.dbf".
        zip_int64_t index = zip_name_locate(z, entry.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_UTF_8);
        if (index >= 0) {
            if (zip_file_replace(z, zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) != 0) {
                zip_source_free(source);
                Fail(QStringLiteral("Kan ikke erstatte ") + name + QStringLiteral(" i arkivet (") + ZipErrorText(z)
                     + QLatin1Char(')'));
            }
        } else {
            index = zip_file_add(z, entry.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                Fail(QStringLiteral("Kan ikke legge ") + name + QStringLiteral(" i arkivet (") + ZipErrorText(z)
                     + QLatin1Char(')'));
            }
        }
        // Already compressed formats are stored; everything else is deflated at the highest level,
        // 9.
        if (StoredAsIs(name))
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    TZipProgress state{progress_};
    // Registered just before zip_close because the writing happens there; 0.01 calls back at each
    // whole percent, and state stays on the stack until close returns.
    zip_register_progress_callback_with_state(z, 0.01, ZipProgress, nullptr, &state);
    // libzip writes the new archive beside the old one and renames it into
    // place: a failure leaves the old archive as it was.
    if (zip_close(z) != 0)
        Fail(QStringLiteral("Kan ikke skrive ") + QDir::toNativeSeparators(archive) + QStringLiteral(" (")
             + ZipErrorText(z) + QLatin1Char(')'));
    // A successful zip_close frees the handle, so the guard must not discard it; after a failed
    // close the handle is still open and the guard discards it.
    guard.release();
}

void TStartZ::CopyArchive(const QString& archive, const QString& target)
{
    QFile in(archive);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Kan ikke lese ") + QDir::toNativeSeparators(archive) + QStringLiteral(" (") + in.errorString()
             + QLatin1Char(')'));
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Kan ikke skrive ") + QDir::toNativeSeparators(target) + QStringLiteral(" (")
             + out.errorString() + QLatin1Char(')'));
    // Copies in 1 MiB blocks; a read of 0 bytes ends the loop.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // A negative read or a short write aborts; the uncommitted QSaveFile is then dropped and
        // the old BACKUPn.ZIP stays.
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n))
            Fail(QStringLiteral("Kan ikke kopiere til ") + QDir::toNativeSeparators(target));
        if (n == 0)
            break;
    }
    // The old copy is replaced in one rename, never left half-written.
    if (!out.commit())
        Fail(QStringLiteral("Kan ikke skrive ") + QDir::toNativeSeparators(target) + QStringLiteral(" (")
             + out.errorString() + QLatin1Char(')'));
}
