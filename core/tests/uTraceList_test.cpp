/*
 * TTraceList keeps timestamped trace lines in memory and clears itself when a hundred are held.
 * SaveToFile writes them as UTF-8 lines, replacing any earlier file. MainTrace forwards a message
 * to the one sink installed with SetMainTraceSink, which hands back the sink it replaces so tests
 * can put it back. TraceFailure sends "where: what" through the same path.
 */
#include "core/uTraceList.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

const QDateTime kWhen(QDate(2026, 3, 5), QTime(8, 7, 6));

TEST(TTraceList, WritesDateTimeAndMessage)
{
    TTraceList list;
    EXPECT_TRUE(list.IsEmpty());
    list.Add(QStringLiteral("GridManager lager frmMain1frmBrwSak"), kWhen);
    EXPECT_EQ(list.Lines(), QStringList{QStringLiteral("05.03.2026 08:07:06 GridManager lager frmMain1frmBrwSak")});
}

struct CountCase {
    int added;
    int kept;
    int firstNumber;  // number of the first line kept
};

TEST(TTraceList, KeepsAtMostOneHundredLines)
{
    const CountCase cases[] = {
        {1, 1, 1}, {99, 99, 1}, {100, 100, 1},
        {101, 1, 101},   // the 101st line empties the list first
        {150, 50, 101}, {200, 100, 101}, {201, 1, 201},
    };
    for (const auto& c : cases) {
        TTraceList list;
        for (int i = 1; i <= c.added; ++i)
            list.Add(QString::number(i), kWhen);
        ASSERT_EQ(list.Lines().size(), c.kept) << c.added << " lines added";
        // The leading blank keeps a first number such as 1 from matching the end of a line ending
        // in 101.
        EXPECT_TRUE(list.Lines().first().endsWith(QLatin1Char(' ') + QString::number(c.firstNumber))) << c.added;
    }
}

TEST(TTraceList, SavesOneLineEachAndReplacesAnOlderLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TraceLst.log"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // A longer earlier file shows that SaveToFile truncates rather than writing over the
        // start.
        old.write(QByteArray(5000, 'x'));
    }
    TTraceList list;
    list.Add(QStringLiteral("én"), kWhen);
    list.Add(QStringLiteral("to"), kWhen);
    ASSERT_TRUE(list.SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("05.03.2026 08:07:06 én\n05.03.2026 08:07:06 to\n"));
    // A folder that does not exist makes SaveToFile return false.
    EXPECT_FALSE(list.SaveToFile(dir.filePath(QStringLiteral("mangler/TraceLst.log"))));
}

struct Capture : TTraceSink {
    QStringList lines;
    void Trace(const QString& msg) override { lines << msg; }
};

TEST(MainTrace, GoesToTheInstalledSinkAndNowhereWithoutOne)
{
    // No sink is installed at this point, so the message goes nowhere.
    MainTrace(QStringLiteral("ingen mottaker"));  // must not fail
    Capture capture;
    TTraceSink* previous = SetMainTraceSink(&capture);
    MainTrace(QStringLiteral("linje"));
    EXPECT_EQ(SetMainTraceSink(previous), &capture);
    MainTrace(QStringLiteral("etterpå"));
    EXPECT_EQ(capture.lines, QStringList{QStringLiteral("linje")});
}

TEST(TraceFailure, NamesWhereAndWhatFailed)
{
    Capture capture;
    TTraceSink* previous = SetMainTraceSink(&capture);
    TraceFailure(QStringLiteral("Filter NAVN = 1 på post 3"), std::runtime_error("Feil type"));
    TraceFailure(QStringLiteral("Lukking av tKunde"), QStringLiteral("ukjent feil"));
    SetMainTraceSink(previous);
    EXPECT_EQ(capture.lines, (QStringList{QStringLiteral("Filter NAVN = 1 på post 3: Feil type"),
                                          QStringLiteral("Lukking av tKunde: ukjent feil")}));
}

} // namespace
