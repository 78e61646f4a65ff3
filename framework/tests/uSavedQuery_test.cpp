// Query files: one expression per file, in the Windows code page.
#include "framework/uSavedQuery.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A missing file reads as empty bytes, so the comparison with the expected contents fails
    // plainly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SavedQuery, WritesOneLineInTheWindowsCodePageAndReadsItBack)
{
    QTemporaryDir dir;
    const struct {
        const char* expression;
        QByteArray bytes;
        const char* readBack;
    } cases[] = {
        {"T=\"B\" .AND. NAVN='Ødegård'", QByteArray("T=\"B\" .AND. NAVN='\xD8" "deg\xE5" "rd'\r\n"),
         "T=\"B\" .AND. NAVN='Ødegård'"},
        {"  BELOP > 5\n.AND. T=\"A\"  ", QByteArray("  BELOP > 5 .AND. T=\"A\"  \r\n"), "BELOP > 5 .AND. T=\"A\""},
        {"", QByteArray("\r\n"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const QString path = dir.filePath(QStringLiteral("SPORRING.TVR"));
        QString error;
        ASSERT_TRUE(WriteSavedQuery(path, QString::fromUtf8(c.expression), &error)) << error.toStdString();
        EXPECT_EQ(bytesOf(path), c.bytes);
        const auto read = ReadSavedQuery(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->toStdString(), c.readBack);
    }
}

TEST(SavedQuery, ReadsFilesOfSeveralLinesAndRefusesWhatItCannotStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GAMMEL.TVR"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two stored lines read back as one expression, with the line break between them turned
        // into two spaces.
        f.write("KODE=\"A\"\r\n.OR. KODE=\"\xC6\"\r\n");
    }
    EXPECT_EQ(ReadSavedQuery(path), std::optional<QString>(QStringLiteral("KODE=\"A\"  .OR. KODE=\"Æ\"")));
    // A missing file gives no value.
    EXPECT_FALSE(ReadSavedQuery(dir.filePath(QStringLiteral("FINNES.TVR"))).has_value());

    QString error;
    // A character the code page cannot hold makes the write fail with an error text, and the
    // existing file is left as it was.
    EXPECT_FALSE(WriteSavedQuery(path, QStringLiteral("NAVN=\"Ĉ\""), &error));
    EXPECT_FALSE(error.isEmpty());
    // The file that was there is untouched.
    EXPECT_EQ(bytesOf(path), QByteArray("KODE=\"A\"\r\n.OR. KODE=\"\xC6\"\r\n"));
    // A folder that does not exist also makes the write fail.
    EXPECT_FALSE(WriteSavedQuery(dir.filePath(QStringLiteral("mangler/X.TVR")), QStringLiteral("X"), &error));
    EXPECT_EQ(SavedQuerySuffix(), QStringLiteral("tvr"));
}

} // namespace
