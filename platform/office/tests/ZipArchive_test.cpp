// The archive of a card's attachments: files added, replaced and removed
// entry by entry, unpacked into a folder of the caller's; archives made by
// others with hostile names or sizes are refused whole.
#include "office/OfficeError.h"
#include "office/ZipArchive.h"

#include "testsupport/QtPrint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <zip.h>

#include <gtest/gtest.h>

using namespace zv::office;

namespace {

class Archive : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& data) const
    {
        QDir().mkpath(QFileInfo(file(name)).absolutePath());
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return file(name);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file below the temporary folder, relative to it.
    QStringList filesOnDisk() const
    {
        QStringList out;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // A zip made by another program: entries of these names and contents,
    // stored as given.
    QString foreignZip(const QString& name, const std::vector<std::pair<QByteArray, QByteArray>>& entries) const
    {
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(file(name)).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(z, nullptr);
        for (const auto& [entry, data] : entries) {
            zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
            EXPECT_GE(zip_file_add(z, entry.constData(), s, 0), 0) << entry.constData();
        }
        EXPECT_EQ(zip_close(z), 0);
        return file(name);
    }
    // Writes `size` as the unpacked size of every entry, in the local
    // headers and the central directory.
    static void declareSize(const QString& path, quint32 size)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        auto put = [&](qsizetype at) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char((size >> (8 * i)) & 0xFF);
        };
        for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4))
            put(at + 22);
        for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
            put(at + 24);
        f.seek(0);
        f.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(Archive, FilesAreAddedReplacedByFileNameRemovedAndUnpacked)
{
    const QString zipPath = file(QStringLiteral("2026/05/A2600012.ZIP"));
    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    {
        ZipArchive archive = ZipArchive::open(zipPath, true);
        EXPECT_TRUE(archive.entries().isEmpty());
        archive.addFile(write(QStringLiteral("inn/Søknad.pdf"), "første"), QStringLiteral("Søknad.pdf"));
        archive.addFile(write(QStringLiteral("inn/kart.png"), QByteArray(5000, 'k')), QStringLiteral("kart.png"));
        archive.commit();
    }
    ZipArchive archive = ZipArchive::open(zipPath);
    ASSERT_EQ(archive.entries().size(), 2);
    EXPECT_EQ(archive.entries()[0].fileName, QStringLiteral("Søknad.pdf"));
    EXPECT_EQ(archive.entries()[1].size, 5000);

    // The same file name from another folder, in other letters, replaces the entry.
    EXPECT_EQ(archive.find(QStringLiteral("c:/annen/SØKNAD.PDF")), 0);
    archive.addFile(write(QStringLiteral("annen/Søknad.pdf"), "andre utgave"), QStringLiteral("Søknad.pdf"));
    archive.commit();
    ASSERT_EQ(ZipArchive::open(zipPath).entries().size(), 2);

    const QString unpacked = archive.extract(QStringLiteral("søknad.PDF"), file(QStringLiteral("zip")));
    EXPECT_EQ(unpacked, file(QStringLiteral("zip/Søknad.pdf")));
    EXPECT_EQ(read(unpacked), QByteArray("andre utgave"));
    // Unpacking again replaces the earlier copy.
    EXPECT_EQ(archive.extract(QStringLiteral("Søknad.pdf"), file(QStringLiteral("zip"))), unpacked);

    EXPECT_TRUE(archive.remove(QStringLiteral("kart.png")));
    EXPECT_FALSE(archive.remove(QStringLiteral("kart.png")));
    archive.commit();
    EXPECT_EQ(ZipArchive::open(zipPath).entries().size(), 1);
    EXPECT_THROW(archive.extract(QStringLiteral("kart.png"), file(QStringLiteral("zip"))), OfficeError);

    // The last entry removed: no archive is left.
    archive.remove(QStringLiteral("Søknad.pdf"));
    archive.commit();
    EXPECT_FALSE(QFile::exists(zipPath));
}

TEST_F(Archive, EntriesInFoldersAreKnownByTheirFileName)
{
    const QString zipPath = foreignZip(QStringLiteral("gammel.zip"), {{"skann\\side1.tif", "side"}, {"brev/notat.txt", "notat"}});
    ZipArchive archive = ZipArchive::open(zipPath);
    ASSERT_EQ(archive.entries().size(), 2);
    EXPECT_EQ(archive.entries()[0].fileName, QStringLiteral("side1.tif"));
    EXPECT_EQ(read(archive.extract(QStringLiteral("notat.txt"), file(QStringLiteral("ut")))), QByteArray("notat"));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("ut/notat.txt"))));
}

// An archive from outside whose names climb out, name a root or a drive, or
// whose entry would unpack to more than any attachment may be, is refused
// with a message before anything of it is read; nothing is written.
TEST_F(Archive, HostileArchivesAreRefusedWhole)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        quint32 declaredSize;   // 0: as written
        const char* message;
    };
    const Case cases[] = {
        {"climbs with ..", {{"ok.txt", "ok"}, {"../../utenfor.txt", "ut"}}, 0, "ugyldig filnavn (../../utenfor.txt)"},
        {"climbs in the middle", {{"a/../../utenfor.txt", "ut"}}, 0, "ugyldig filnavn"},
        {"absolute path", {{"/tmp/utenfor.txt", "ut"}}, 0, "ugyldig filnavn (/tmp/utenfor.txt)"},
        {"drive letter", {{"C:\\Windows\\utenfor.txt", "ut"}}, 0, "ugyldig filnavn"},
        {"root backslash", {{"\\utenfor.txt", "ut"}}, 0, "ugyldig filnavn"},
        {"huge entry", {{"stor.bin", QByteArray(1000, 'x')}}, 0xFFFFFF00u, "for stor fil (stor.bin)"},
    };
    for (const Case& c : cases) {
        const QString zipPath = foreignZip(QStringLiteral("fiendtlig.zip"), c.entries);
        if (c.declaredSize)
            declareSize(zipPath, c.declaredSize);
        const QStringList before = filesOnDisk();
        try {
            ZipArchive archive = ZipArchive::open(zipPath);
            archive.extract(QStringLiteral("utenfor.txt"), file(QStringLiteral("privat")));
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const OfficeError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_EQ(filesOnDisk(), before) << c.what;
        QFile::remove(zipPath);
    }
}

// An entry that unpacks to more than it declared is not kept.
TEST_F(Archive, AnEntryLargerThanItDeclaresIsNotKept)
{
    const QString zipPath = foreignZip(QStringLiteral("lyver.zip"), {{"bombe.txt", QByteArray(200000, 'b')}});
    declareSize(zipPath, 100);
    ZipArchive archive = ZipArchive::open(zipPath);
    EXPECT_THROW(archive.extract(QStringLiteral("bombe.txt"), file(QStringLiteral("privat"))), OfficeError);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("privat/bombe.txt"))));
}

TEST_F(Archive, AFileThatIsNoZipIsRefused)
{
    const QString path = write(QStringLiteral("A2600001.ZIP"), "dette er tekst");
    try {
        ZipArchive::open(path);
        ADD_FAILURE() << "opened";
    } catch (const OfficeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("er ikke et gyldig zip-arkiv (ikke en zip-fil)")))
            << e.message().toStdString();
    }
    EXPECT_THROW(ZipArchive::open(file(QStringLiteral("mangler.zip"))), OfficeError);
}

// libzip's reasons reach the user in Norwegian, with the system's reason
// where there is one.
TEST_F(Archive, ZipReasonsAreNorwegian)
{
    const struct {
        int code;
        int system;
        const char* said;
    } cases[] = {
        {ZIP_ER_NOZIP, 0, "ikke en zip-fil"},
        {ZIP_ER_INCONS, 0, "zip-filen er skadet"},
        {ZIP_ER_CRC, 0, "kontrollsummen stemmer ikke"},
        {ZIP_ER_WRITE, ENOSPC, "skrivefeil: disken er full"},
        {ZIP_ER_TMPOPEN, EACCES, "kunne ikke lage en midlertidig fil: ingen tilgang"},
        {999, 0, "ukjent feil i zip-biblioteket (999)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zipReason(c.code, c.system), QString::fromUtf8(c.said)) << c.code;
}

// An entry keeps the comment it was added with, through a replace and the
// next open; another entry keeps none.
TEST_F(Archive, AnEntryKeepsItsComment)
{
    const QString zipPath = file(QStringLiteral("A2600002.ZIP"));
    {
        ZipArchive archive = ZipArchive::open(zipPath, true);
        archive.addFile(write(QStringLiteral("a.txt"), "a"), QStringLiteral("Kort navn.txt"),
                        QString::fromUtf8("Et mye lengre navn på filen, januar 2026.txt"));
        archive.addFile(write(QStringLiteral("b.txt"), "b"), QStringLiteral("b.txt"));
        archive.commit();
    }
    ZipArchive archive = ZipArchive::open(zipPath);
    ASSERT_EQ(archive.entries().size(), 2);
    EXPECT_EQ(archive.entries()[archive.find(QStringLiteral("Kort navn.txt"))].comment,
              QString::fromUtf8("Et mye lengre navn på filen, januar 2026.txt"));
    EXPECT_TRUE(archive.entries()[archive.find(QStringLiteral("b.txt"))].comment.isEmpty());
    archive.addFile(write(QStringLiteral("c.txt"), "c"), QStringLiteral("Kort navn.txt"), QStringLiteral("nytt"));
    archive.commit();
    EXPECT_EQ(ZipArchive::open(zipPath).entries()[0].comment, QStringLiteral("nytt"));
}

// Unpacking replaces a link of the entry's name instead of writing through it.
TEST_F(Archive, UnpackingNeverWritesThroughALink)
{
    const QString zipPath = foreignZip(QStringLiteral("a.zip"), {{"brev.txt", "innhold"}});
    const QString outside = write(QStringLiteral("annet/viktig.txt"), "uendret");
    QDir().mkpath(file(QStringLiteral("privat")));
    ASSERT_TRUE(QFile::link(outside, file(QStringLiteral("privat/brev.txt"))));
    ZipArchive archive = ZipArchive::open(zipPath);
    archive.extract(QStringLiteral("brev.txt"), file(QStringLiteral("privat")));
    EXPECT_EQ(read(outside), QByteArray("uendret"));
    EXPECT_FALSE(QFileInfo(file(QStringLiteral("privat/brev.txt"))).isSymLink());
    EXPECT_EQ(read(file(QStringLiteral("privat/brev.txt"))), QByteArray("innhold"));
}

} // namespace
