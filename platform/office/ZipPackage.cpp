#include "ZipPackage.h"

#include "OfficeError.h"

#include "sys/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace zv::office {

namespace {

struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

QString zipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zv::sys::norwegianReason(QString::fromUtf8(zip_error_strerror(&error)));
    zip_error_fini(&error);
    return text;
}

} // namespace

bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

ZipPackage ZipPackage::read(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw OfficeError(QStringLiteral("Filen %1 finnes ikke.").arg(path));
    int code = 0;
    ZipHandle zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!zip)
        throw OfficeError(QStringLiteral("%1 er ikke et OpenDocument-dokument (%2).").arg(path, zipError(code)));
    ZipPackage package;
    package.source_ = path;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0)
            throw OfficeError(QStringLiteral("Kan ikke lese innholdet i %1.").arg(path));
        const QString name = QString::fromUtf8(st.name);
        if (!isSafeEntryName(name))
            throw OfficeError(QStringLiteral("%1 inneholder et ugyldig filnavn (%2).").arg(path, name));
        if (st.size > zip_uint64_t(kEntryLimit))
            throw OfficeError(QStringLiteral("%1 inneholder en for stor del (%2).").arg(path, name));
        Entry entry;
        entry.name = name;
        entry.stored = st.comp_method == ZIP_CM_STORE;
        if (!name.endsWith(QLatin1Char('/'))) {
            zip_file_t* file = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
            if (!file)
                throw OfficeError(QStringLiteral("Kan ikke lese %1 i %2.").arg(name, path));
            entry.data.resize(qsizetype(st.size));
            const zip_int64_t n = zip_fread(file, entry.data.data(), st.size);
            zip_fclose(file);
            if (n != zip_int64_t(st.size))
                throw OfficeError(QStringLiteral("Kan ikke lese %1 i %2.").arg(name, path));
        }
        package.entries_.push_back(std::move(entry));
    }
    return package;
}

QStringList ZipPackage::names() const
{
    QStringList names;
    for (const Entry& e : entries_)
        names << e.name;
    return names;
}

const ZipPackage::Entry* ZipPackage::find(const QString& name) const
{
    for (const Entry& e : entries_)
        if (e.name == name)
            return &e;
    return nullptr;
}

bool ZipPackage::contains(const QString& name) const
{
    return find(name) != nullptr;
}

QByteArray ZipPackage::entry(const QString& name) const
{
    const Entry* e = find(name);
    if (!e)
        throw OfficeError(QStringLiteral("%1 mangler i %2.").arg(name, source_));
    return e->data;
}

void ZipPackage::setEntry(const QString& name, const QByteArray& data, bool stored)
{
    for (Entry& e : entries_)
        if (e.name == name) {
            e.data = data;
            e.stored = stored;
            return;
        }
    entries_.push_back({name, data, stored});
}

void ZipPackage::removeEntry(const QString& name)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.name == name; });
}

void ZipPackage::write(const QString& path) const
{
    const QFileInfo target(path);
    const QString temporary = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(target.fileName()).arg(::getpid()));
    QFile::remove(temporary);
    int code = 0;
    ZipHandle zip(zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!zip)
        throw OfficeError(QStringLiteral("Kan ikke lagre %1 (%2).").arg(path, zipError(code)));
    auto failed = [&](const QString& what) {
        const QString text = zv::sys::norwegianReason(QString::fromUtf8(zip_strerror(zip.get())));
        zip.reset();
        QFile::remove(temporary);
        return OfficeError(QStringLiteral("Kan ikke lagre %1: %2 (%3).").arg(path, what, text));
    };
    for (const Entry& e : entries_) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index = -1;
        if (e.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(zip.get(), name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(zip.get(), e.data.constData(), zip_uint64_t(e.data.size()), 0);
            if (source) {
                index = zip_file_add(zip.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
                if (index < 0)
                    zip_source_free(source);
            }
        }
        if (index < 0)
            throw failed(e.name);
        if (zip_set_file_compression(zip.get(), zip_uint64_t(index), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
            throw failed(e.name);
    }
    zip_t* raw = zip.release();
    if (zip_close(raw) != 0) {
        const QString text = zv::sys::norwegianReason(QString::fromUtf8(zip_strerror(raw)));
        zip_discard(raw);
        QFile::remove(temporary);
        throw OfficeError(QStringLiteral("Kan ikke lagre %1 (%2).").arg(path, text));
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        throw OfficeError(QStringLiteral("Kan ikke lagre %1 (%2).").arg(path, zv::sys::systemReason(errno)));
    }
}

} // namespace zv::office
