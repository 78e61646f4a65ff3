// Where a card's documents lie: the journal year by the pivot rule, the month
// of registration, and the name made of the journal key.
#include "core/ArchiveDocumentPath.h"
#include "core/JournalNumberRule.h"

#include "db/MemDataSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One expected path: two-digit year, journal number, registration date, extension and the result
// below the folder.
struct PathCase {
    const char* aar;
    const char* jrnlnr;
    QDate regDato;
    QString extension;
    const char* expected;   // below the document folder
};

TEST(ArchiveDocumentPath, IsTheJournalYearTheMonthAndTheJournalKey)
{
    // For example, "26" and "00012" with a date of 14 May 2026 give year folder 2026, month folder
    // 05 and name A2600012 with the extension. A blank number or a null date leaves only the
    // folder and "/".
    const std::vector<PathCase> cases = {
        {"26", "00012", QDate(2026, 5, 14), ArchiveExt::Doc, "/2026/05/A2600012.DOC"},
        {"99", "00007", QDate(1999, 3, 3), ArchiveExt::Doc, "/1999/03/A9900007.DOC"},
        {"05", "00130", QDate(2005, 11, 30), ArchiveExt::Pdf, "/2005/11/A0500130.PDF"},
        {"70", "00001", QDate(2070, 1, 2), ArchiveExt::Zip, "/2070/01/A7000001.ZIP"},
        {"71", "00001", QDate(1971, 1, 2), ArchiveExt::Msg, "/1971/01/A7100001.MSG"},
        // A card not numbered yet, or without a date, has no document.
        {"26", "     ", QDate(2026, 5, 14), ArchiveExt::Doc, "/"},
        {"26", "00012", QDate(), ArchiveExt::Doc, "/"},
    };
    // Failures are labelled with the expected path of their case.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ArchiveDocumentPath(QStringLiteral("/srv/dok"), QString::fromLatin1(c.aar),
                                      QString::fromLatin1(c.jrnlnr), c.regDato, c.extension),
                  QStringLiteral("/srv/dok") + QString::fromLatin1(c.expected));
    }
}

// An office without a document folder has no document paths at all: none
// of them points under the file system's root.
TEST(ArchiveDocumentPath, WithoutADocumentFolderThereIsNoPath)
{
    // A null folder and a blank-only folder both count as no folder, and both give an empty text,
    // not "/". This holds even for an unnumbered card.
    for (const QString& none : {QString(), QStringLiteral("  ")}) {
        EXPECT_FALSE(DocumentAreaSet(none));
        EXPECT_EQ(ArchiveDocumentPath(none, QStringLiteral("26"), QStringLiteral("00012"), QDate(2026, 5, 14)),
                  QString());
        EXPECT_EQ(ArchiveDocumentPath(none, QStringLiteral("26"), QStringLiteral("     "), QDate(2026, 5, 14)),
                  QString());
    }
    EXPECT_TRUE(DocumentAreaSet(QStringLiteral("/srv/dok")));
}

TEST(ArchiveDocumentPath, FindsADocumentWrittenInOtherLetterCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("2026/05")));
    // Opening the file for writing creates it in lower case, so the lookup has a file to find.
    QFile doc(dir.filePath(QStringLiteral("2026/05/a2600012.doc")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    // The path returned is the file's real name, so the match ignores letter case.
    EXPECT_EQ(ArchiveDocumentPath(dir.path(), QStringLiteral("26"), QStringLiteral("00012"), QDate(2026, 5, 1)),
              doc.fileName());
    // Only the extension changes. The base name keeps its lower case.
    EXPECT_EQ(WithExtension(doc.fileName(), ArchiveExt::Pdf), dir.filePath(QStringLiteral("2026/05/a2600012.PDF")));
}

TEST(ArchiveDocumentPath, ACardBeingInsertedHasNoDocument)
{
    zv::db::MemDataSet card;
    for (const char* f : {"AAR", "JRNLNR"})
        card.addField(QString::fromLatin1(f), zv::db::FieldType::String, 5);
    card.addField(QStringLiteral("REGDATO"), zv::db::FieldType::Date);
    // A closed dataset yields only the folder and "/".
    EXPECT_EQ(ArchiveDocumentPath(QStringLiteral("/dok"), card), QStringLiteral("/dok/"));   // closed
    card.open();
    card.append();
    card.field(QStringLiteral("AAR")).setValue(QStringLiteral("26"));
    card.field(QStringLiteral("JRNLNR")).setValue(QStringLiteral("00003"));
    card.field(QStringLiteral("REGDATO")).setValue(QDate(2026, 2, 1));
    // A card appended but not yet posted has no document, even with every field filled.
    EXPECT_EQ(ArchiveDocumentPath(QStringLiteral("/dok"), card), QStringLiteral("/dok/"));
    card.post();
    // Once posted, the card has a path, here with the four-letter extension.
    EXPECT_EQ(ArchiveDocumentPath(QStringLiteral("/dok"), card, ArchiveExt::Tiff),
              QStringLiteral("/dok/2026/02/A2600003.TIFF"));
}

// "00", "26" and "70" fall in the 2000s and "71" in the 1900s, so the pivot lies between 70 and
// 71.
TEST(JournalNumberRule, TheJournalYearFollowsThePivot)
{
    EXPECT_EQ(JournalYear(QStringLiteral("26")), QStringLiteral("2026"));
    EXPECT_EQ(JournalYear(QStringLiteral("70")), QStringLiteral("2070"));
    EXPECT_EQ(JournalYear(QStringLiteral("71")), QStringLiteral("1971"));
    EXPECT_EQ(JournalYear(QStringLiteral("00")), QStringLiteral("2000"));
    // The other direction takes the last two digits of the date's year.
    EXPECT_EQ(JournalAar(QDate(2005, 1, 1)), QStringLiteral("05"));
}

} // namespace
