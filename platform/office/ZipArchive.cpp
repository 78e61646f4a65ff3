#include "ZipArchive.h"

#include "OfficeError.h"

#include "sys/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <iterator>

namespace zv::office {

namespace {

// libzip's reasons, in the words the user reads.
const char* const kZipReasons[] = {
    "ingen feil",                                   // ZIP_ER_OK
    "arkiv over flere disker støttes ikke",         // ZIP_ER_MULTIDISK
    "kunne ikke gi den midlertidige filen sitt navn",   // ZIP_ER_RENAME
    "kunne ikke lukke zip-filen",                   // ZIP_ER_CLOSE
    "feil ved søk i filen",                         // ZIP_ER_SEEK
    "lesefeil",                                     // ZIP_ER_READ
    "skrivefeil",                                   // ZIP_ER_WRITE
    "kontrollsummen stemmer ikke",                  // ZIP_ER_CRC
    "zip-filen er lukket",                          // ZIP_ER_ZIPCLOSED
    "filen finnes ikke",                            // ZIP_ER_NOENT
    "filen finnes fra før",                         // ZIP_ER_EXISTS
    "kan ikke åpne filen",                          // ZIP_ER_OPEN
    "kunne ikke lage en midlertidig fil",           // ZIP_ER_TMPOPEN
    "feil i komprimeringen",                        // ZIP_ER_ZLIB
    "ikke nok minne",                               // ZIP_ER_MEMORY
    "filen i arkivet er endret",                    // ZIP_ER_CHANGED
    "komprimeringsmåten støttes ikke",              // ZIP_ER_COMPNOTSUPP
    "filen slutter for tidlig",                     // ZIP_ER_EOF
    "ugyldig verdi",                                // ZIP_ER_INVAL
    "ikke en zip-fil",                              // ZIP_ER_NOZIP
    "intern feil i zip-biblioteket",                // ZIP_ER_INTERNAL
    "zip-filen er skadet",                          // ZIP_ER_INCONS
    "kan ikke slette filen",                        // ZIP_ER_REMOVE
    "filen i arkivet er slettet",                   // ZIP_ER_DELETED
    "krypteringen støttes ikke",                    // ZIP_ER_ENCRNOTSUPP
    "zip-filen kan bare leses",                     // ZIP_ER_RDONLY
    "zip-filen er kryptert, og passord mangler",    // ZIP_ER_NOPASSWD
    "feil passord til zip-filen",                   // ZIP_ER_WRONGPASSWD
    "operasjonen støttes ikke",                     // ZIP_ER_OPNOTSUPP
    "filen er i bruk",                              // ZIP_ER_INUSE
    "feil ved lesing av posisjonen i filen",        // ZIP_ER_TELL
    "de komprimerte dataene er ugyldige",           // ZIP_ER_COMPRESSED_DATA
    "avbrutt",                                      // ZIP_ER_CANCELLED
};

QString reasonOf(const zip_error_t* error)
{
    return zipReason(zip_error_code_zip(error),
                     zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0);
}

QString zipErrorText(int code)
{
    return zipReason(code, 0);
}

QString archiveErrorText(zip_t* z)
{
    return reasonOf(zip_get_error(z));
}

} // namespace

QString zipReason(int libzipCode, int systemError)
{
    QString text = libzipCode >= 0 && libzipCode < int(std::size(kZipReasons))
                       ? QString::fromUtf8(kZipReasons[libzipCode])
                       : QStringLiteral("ukjent feil i zip-biblioteket (%1)").arg(libzipCode);
    if (systemError != 0)
        text += QStringLiteral(": ") + zv::sys::systemReason(systemError);
    return text;
}

bool isSafeArchiveName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char(':')))
        return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : n.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

QString archiveFileName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.mid(n.lastIndexOf(QLatin1Char('/')) + 1);
}

void ZipArchive::Closer::operator()(zip* z) const
{
    zip_discard(z);
}

ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::open(const QString& path, bool create, qint64 entryLimit)
{
    const bool exists = QFileInfo(path).isFile();
    if (!exists && !create)
        throw OfficeError(QStringLiteral("Filen %1 finnes ikke.").arg(path));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), exists ? 0 : ZIP_CREATE, &code);
    if (!z)
        throw OfficeError(QStringLiteral("%1 er ikke et gyldig zip-arkiv (%2).").arg(path, zipErrorText(code)));
    ZipArchive archive;
    archive.zip_.reset(z);
    archive.path_ = path;
    archive.limit_ = entryLimit;
    archive.readDirectory();
    return archive;
}

void ZipArchive::readDirectory()
{
    entries_.clear();
    indices_.clear();
    const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_.get(), zip_uint64_t(i), 0, &st) != 0)
            throw OfficeError(QStringLiteral("Kan ikke lese innholdet i %1.").arg(path_));
        const QString name = QString::fromUtf8(st.name);
        if (!isSafeArchiveName(name))
            throw OfficeError(QStringLiteral("%1 inneholder et ugyldig filnavn (%2) og blir ikke brukt.").arg(path_, name));
        if (st.size > zip_uint64_t(limit_))
            throw OfficeError(QStringLiteral("%1 inneholder en for stor fil (%2) og blir ikke brukt.").arg(path_, name));
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            continue;   // a folder of its own holds nothing to show
        zip_uint32_t length = 0;
        const char* comment = zip_file_get_comment(zip_.get(), zip_uint64_t(i), &length, ZIP_FL_ENC_GUESS);
        entries_.append({name, archiveFileName(name), qint64(st.size),
                         comment ? QString::fromUtf8(comment, qsizetype(length)) : QString()});
        indices_.append(i);
    }
}

int ZipArchive::find(const QString& fileName) const
{
    const QString wanted = archiveFileName(fileName);
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].fileName.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ZipArchive::addFile(const QString& filePath, const QString& entryName, const QString& comment)
{
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable())
        throw OfficeError(QStringLiteral("Kan ikke lese %1.").arg(filePath));
    if (info.size() > limit_)
        throw OfficeError(QStringLiteral("%1 er for stor til å legges i arkivet.").arg(filePath));
    if (!isSafeArchiveName(entryName))
        throw OfficeError(QStringLiteral("Ugyldig filnavn i arkivet: %1").arg(entryName));
    zip_source_t* source = zip_source_file(zip_.get(), QFile::encodeName(filePath).constData(), 0, 0);
    if (!source)
        throw OfficeError(QStringLiteral("Kan ikke lese %1 (%2).").arg(filePath, archiveErrorText(zip_.get())));
    const int existing = find(entryName);
    zip_int64_t index = -1;
    if (existing >= 0) {
        index = indices_[existing];
        if (zip_file_replace(zip_.get(), zip_uint64_t(index), source, 0) != 0) {
            zip_source_free(source);
            throw OfficeError(QStringLiteral("Kan ikke erstatte %1 i %2 (%3).")
                                  .arg(entryName, path_, archiveErrorText(zip_.get())));
        }
        entries_[existing] = {entryName, archiveFileName(entryName), info.size(), comment};
    } else {
        index = zip_file_add(zip_.get(), entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw OfficeError(QStringLiteral("Kan ikke legge %1 i %2 (%3).")
                                  .arg(entryName, path_, archiveErrorText(zip_.get())));
        }
        entries_.append({entryName, archiveFileName(entryName), info.size(), comment});
        indices_.append(index);
    }
    zip_set_file_compression(zip_.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    const QByteArray text = comment.toUtf8();
    if (zip_file_set_comment(zip_.get(), zip_uint64_t(index), text.isEmpty() ? nullptr : text.constData(),
                             zip_uint16_t(std::min<qsizetype>(text.size(), 0xFFFF)), ZIP_FL_ENC_UTF_8) != 0)
        throw OfficeError(QStringLiteral("Kan ikke merke %1 i %2 (%3).").arg(entryName, path_, archiveErrorText(zip_.get())));
}

bool ZipArchive::remove(const QString& fileName)
{
    const int i = find(fileName);
    if (i < 0)
        return false;
    if (zip_delete(zip_.get(), zip_uint64_t(indices_[i])) != 0)
        throw OfficeError(QStringLiteral("Kan ikke slette %1 i %2 (%3).")
                              .arg(fileName, path_, archiveErrorText(zip_.get())));
    entries_.remove(i);
    indices_.remove(i);
    return true;
}

void ZipArchive::commit()
{
    zip_t* z = zip_.release();
    if (zip_close(z) != 0) {
        const QString reason = archiveErrorText(z);
        zip_discard(z);
        *this = open(path_, true, limit_);
        throw OfficeError(QStringLiteral("Kan ikke skrive %1 (%2).").arg(path_, reason));
    }
    *this = open(path_, true, limit_);
}

QString ZipArchive::extract(const QString& fileName, const QString& folder) const
{
    const int i = find(fileName);
    if (i < 0)
        throw OfficeError(QStringLiteral("%1 finnes ikke i %2.").arg(fileName, path_));
    const ZipEntry& entry = entries_[i];
    if (entry.fileName.isEmpty() || entry.fileName == QLatin1String(".") || entry.fileName == QLatin1String(".."))
        throw OfficeError(QStringLiteral("Ugyldig filnavn i arkivet: %1").arg(entry.name));
    if (!QDir().mkpath(folder))
        throw OfficeError(QStringLiteral("Kan ikke lage mappen %1.").arg(folder));
    const QString target = QDir(folder).filePath(entry.fileName);
    // A link of that name is removed, not followed.
    if (QFileInfo(target).isSymLink() || QFileInfo::exists(target))
        QFile::remove(target);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw OfficeError(QStringLiteral("Kan ikke skrive %1 (%2).").arg(target, out.errorString()));
    zip_file_t* in = zip_fopen_index(zip_.get(), zip_uint64_t(indices_[i]), 0);
    if (!in) {
        out.remove();
        throw OfficeError(QStringLiteral("Kan ikke lese %1 i %2 (%3).").arg(entry.name, path_, archiveErrorText(zip_.get())));
    }
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    QString failure;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            failure = QStringLiteral("%1 i %2 er skadet (%3).")
                          .arg(entry.name, path_, reasonOf(zip_file_get_error(in)));
            break;
        }
        if (n == 0)
            break;
        written += n;
        if (written > entry.size || written > limit_) {
            failure = QStringLiteral("%1 i %2 pakker seg ut til mer enn den oppgir og blir ikke brukt.").arg(entry.name, path_);
            break;
        }
        if (out.write(buffer.constData(), n) != n) {
            failure = QStringLiteral("Kan ikke skrive %1 (%2).").arg(target, out.errorString());
            break;
        }
    }
    zip_fclose(in);
    if (failure.isEmpty() && written != entry.size)
        failure = QStringLiteral("%1 i %2 er skadet.").arg(entry.name, path_);
    if (failure.isEmpty() && !out.flush())
        failure = QStringLiteral("Kan ikke skrive %1 (%2).").arg(target, out.errorString());
    out.close();
    if (!failure.isEmpty()) {
        out.remove();
        throw OfficeError(failure);
    }
    return target;
}

} // namespace zv::office
