// For tests: every filed attachment of a data folder is reachable by its
// name. For every card of the journal, each attachment row finds its entry
// in the card's archive and the entry unpacks; every entry of the archive
// has a row; and every attachment archive under the document folder is the
// archive of a card where the card looks for it (none left behind in a
// month the card has left). Tests that add, rename, move or delete a
// card's documents run it when they are done.
#pragma once

#include "archive/CardAttachments.h"
#include "core/ArchiveDocumentPath.h"
#include "db/TableDataSet.h"
#include "office/OfficeError.h"
#include "office/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::test {

inline void ExpectEveryAttachmentReachable(const QString& dataPath, const QString& docPath)
{
    SCOPED_TRACE("the sweep of every card's attachments");
    zv::db::TableDataSet rows;
    rows.setDatabaseName(dataPath);
    rows.setTableName(QStringLiteral("NMKVEDL.DBF"));
    rows.open();
    QHash<QString, QStringList> names;   // AAR+JRNLNR -> FILNAVN of its rows
    for (rows.first(); !rows.eof(); rows.next())
        names[rows.field(QStringLiteral("AAR")).asString() + rows.field(QStringLiteral("JRNLNR")).asString()]
            << rows.field(QStringLiteral("FILNAVN")).asString().trimmed();
    const zv::db::CodePage cp = rows.codePage();

    zv::db::TableDataSet cards;
    cards.setDatabaseName(dataPath);
    cards.setTableName(QStringLiteral("NMK01.DBF"));
    cards.open();
    QSet<QString> cardArchives;
    QTemporaryDir unpacked;
    ASSERT_TRUE(unpacked.isValid());
    for (cards.first(); !cards.eof(); cards.next()) {
        const QString key = cards.field(QStringLiteral("AAR")).asString() + cards.field(QStringLiteral("JRNLNR")).asString();
        const QString zip = ArchiveDocumentPath(docPath, cards, ArchiveExt::Zip);
        const QStringList rowNames = names.value(key);
        if (!zip.endsWith(QLatin1Char('/')))
            cardArchives.insert(QFileInfo(zip).absoluteFilePath());
        if (!QFileInfo(zip).isFile()) {
            EXPECT_TRUE(rowNames.isEmpty()) << key.toStdString() << ": rows without an archive: "
                                            << rowNames.join(QLatin1Char(',')).toStdString();
            continue;
        }
        try {
            const zv::office::ZipArchive archive = zv::office::ZipArchive::open(zip);
            QSet<int> found;
            for (const QString& name : rowNames) {
                const int entry = CardAttachments::FindEntry(archive, name, cp);
                EXPECT_GE(entry, 0) << key.toStdString() << ": no entry for the row " << name.toStdString();
                if (entry < 0)
                    continue;
                found.insert(entry);
                EXPECT_NO_THROW(archive.extract(archive.entries()[entry].fileName, unpacked.path()))
                    << key.toStdString() << ": " << name.toStdString();
            }
            for (int i = 0; i < archive.entries().size(); ++i)
                EXPECT_TRUE(found.contains(i)) << key.toStdString() << ": no row for the entry "
                                               << archive.entries()[i].fileName.toStdString();
        } catch (const zv::office::OfficeError& e) {
            ADD_FAILURE() << key.toStdString() << ": " << e.message().toStdString();
        }
    }
    QDirIterator it(docPath, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.suffix().compare(QStringLiteral("zip"), Qt::CaseInsensitive) == 0) {
            EXPECT_TRUE(cardArchives.contains(file.absoluteFilePath()))
                << "an archive no card looks for: " << file.absoluteFilePath().toStdString();
        }
    }
}

} // namespace zv::test
