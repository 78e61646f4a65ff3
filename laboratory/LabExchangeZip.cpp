/*
 * Unpacks a laboratory exchange zip with libzip. UnpackExchangeFile walks the entries in zip order
 * and skips duplicates and any entry ExchangeTableFileName does not map; UnpackEntry copies each
 * kept entry in 64 KiB chunks. The archive and each open entry are held by unique_ptr with
 * closers, so a throw from Refuse closes them on the way out. Skipped entries come back by name in
 * Left.
 */
#include "LabExchangeZip.h"

#include "LabImportRules.h"

#include "core/uGlobals.h"
#include "sys/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace {

struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Turns the code zip_open leaves in its last argument into the library's text.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The reason goes to the user: the library's and the system's words in Norwegian.
[[noreturn]] void Refuse(const QString& zipPath, const QString& reason)
{
    // The reason follows a carriage return, which TLabImportReport::OneLine turns into ": " when
    // the failure is reported.
    throw TZvError(QStringLiteral("Kunne ikke pakke ut importfiler ") + QDir::toNativeSeparators(zipPath)
                   + QStringLiteral("\r") + zv::sys::norwegianReason(reason));
}

// Writes one entry to `target`, never more bytes than it declared.
void UnpackEntry(zip_t* zip, zip_uint64_t index, const zip_stat_t& st, const QString& target,
                 const QString& zipPath, const QString& entryName)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip, index, 0));
    if (!in)
        Refuse(zipPath, QStringLiteral("%1: %2").arg(entryName, QString::fromUtf8(zip_strerror(zip))));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Refuse(zipPath, QStringLiteral("%1: %2").arg(target, out.errorString()));
    char buffer[64 * 1024];
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0)
            Refuse(zipPath, QStringLiteral("%1: %2").arg(entryName, QString::fromUtf8(zip_file_strerror(in.get()))));
        if (n == 0)
            break;
        written += zip_uint64_t(n);
        // The count is checked before each chunk is written, so a chunk that would carry the file
        // past st.size is never written. With 100 000 bytes declared and two full reads, the
        // second read brings the count to 131 072 and refuses.
        if (written > st.size)
            Refuse(zipPath, QStringLiteral("%1 er større enn oppgitt i zip-filen").arg(entryName));
        if (out.write(buffer, n) != n)
            Refuse(zipPath, QStringLiteral("%1: %2").arg(target, out.errorString()));
    }
    if (!out.flush())
        Refuse(zipPath, QStringLiteral("%1: %2").arg(target, out.errorString()));
}

} // namespace

TUnpackedExchange UnpackExchangeFile(const QString& zipPath, const QString& folder)
{
    if (!QFileInfo(zipPath).isFile())
        Refuse(zipPath, QStringLiteral("Filen finnes ikke."));
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code));
    if (!zip)
        Refuse(zipPath, ZipErrorText(code));
    TUnpackedExchange result;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE))
            Refuse(zipPath, QString::fromUtf8(zip_strerror(zip.get())));
        const QString entryName = QString::fromUtf8(st.name);
        // The mapped name is upper case, so entries that differ only in case count as one table,
        // and the first in zip order is the one written.
        const QString fileName = ExchangeTableFileName(entryName);
        // A second entry of the same table would make the first a guess.
        if (fileName.isEmpty() || result.Taken.contains(fileName)) {
            result.Left << entryName;
            continue;
        }
        // Checked before anything of the entry is written.
        if (st.size > zip_uint64_t(kExchangeEntryLimit))
            Refuse(zipPath, QStringLiteral("%1 er for stor").arg(entryName));
        // The target is the folder joined with the mapped name, which the name pattern keeps flat.
        UnpackEntry(zip.get(), zip_uint64_t(i), st, QDir(folder).filePath(fileName), zipPath, entryName);
        result.Taken << fileName;
    }
    return result;
}
