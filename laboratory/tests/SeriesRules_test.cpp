// The rules of laboratory series and their samples: the series numbers, the
// status change, when a series is answered, how an answer is typed under its
// number format, and the sample numbers, set-ups, analysis fields and times.
#include "laboratory/AnalysisPrices.h"
#include "laboratory/SeriesAnswerFormat.h"
#include "laboratory/SeriesCompleteness.h"
#include "laboratory/SeriesNumbering.h"
#include "laboratory/SeriesSampleRules.h"
#include "laboratory/SeriesStatus.h"

#include <gtest/gtest.h>

TEST(SeriesNumbering, TheNextNumberAfterTheLastSeriesOnFile)
{
    const struct {
        const char* paar;
        const char* jrnlnr;
        int year;
        const char* nextPaar;
        const char* nextJrnlnr;
        bool newYear;
    } cases[] = {
        {"", "", 2026, "26", "   1", true},           // an empty table
        {"26", "   9", 2026, "26", "  10", false},
        {"26", "  40", 2026, "26", "  41", false},
        {"26", "9999", 2026, "26", "A001", false},
        {"26", "A017", 2026, "26", "A018", false},
        {"26", "A999", 2026, "26", "B001", false},
        {"25", "  87", 2026, "26", "   1", true},      // last year's: the year starts over
        {"25", "C012", 2026, "26", "   1", true},      // ... also after a letter number
        {"27", "  12", 2026, "27", "  13", false},     // a later year on file is continued
        {"99", "  12", 2026, "26", "   1", true},      // 1999
        {"26", "    ", 2026, "26", "   1", true},      // a series without a number
        {"ab", "   4", 2026, "26", "   1", true},      // a year that is no number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.paar) + "/" + c.jrnlnr);
        const auto next = NextSeriesNumber(QString::fromLatin1(c.paar), QString::fromLatin1(c.jrnlnr), c.year);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->Paar, QString::fromLatin1(c.nextPaar));
        EXPECT_EQ(next->JrnlNr, QString::fromLatin1(c.nextJrnlnr));
        EXPECT_EQ(next->NewYear, c.newYear);
    }
}

TEST(SeriesNumbering, NoNumberThatWouldBreakTheOrder)
{
    for (const char* last : {"Z999", "A 12", " 1-2", "a017"}) {
        TSeriesNumberError error;
        EXPECT_FALSE(NextSeriesNumber(QStringLiteral("26"), QString::fromLatin1(last), 2026, &error)) << last;
        EXPECT_FALSE(error.Text.isEmpty()) << last;
    }
    TSeriesNumberError error;
    NextSeriesNumber(QStringLiteral("26"), QStringLiteral("Z999"), 2026, &error);
    EXPECT_EQ(error.Text, QStringLiteral("Alle serienumrene for 2026 er brukt (siste er Z999)."));
}

TEST(SeriesNumbering, YearsAndOrderKeys)
{
    EXPECT_EQ(SeriesFullYear(QStringLiteral("26")), 2026);
    EXPECT_EQ(SeriesFullYear(QStringLiteral("70")), 2070);
    EXPECT_EQ(SeriesFullYear(QStringLiteral("71")), 1971);
    EXPECT_EQ(SeriesFullYear(QStringLiteral("7")), 0);
    EXPECT_EQ(SeriesOrderKey(QStringLiteral("98"), QStringLiteral("  12")), QStringLiteral("1998  12"));
    EXPECT_EQ(SeriesOrderKey(QStringLiteral("26"), QStringLiteral("A001")), QStringLiteral("2026A001"));
    // Right-aligned numbers keep the order of the tag: 9 before 10, 9999 before A001.
    EXPECT_LT(SeriesOrderKey(QStringLiteral("26"), QStringLiteral("   9")),
              SeriesOrderKey(QStringLiteral("26"), QStringLiteral("  10")));
    EXPECT_LT(SeriesOrderKey(QStringLiteral("26"), QStringLiteral("9999")),
              SeriesOrderKey(QStringLiteral("26"), QStringLiteral("A001")));
    EXPECT_EQ(SeriesLabel(QStringLiteral("26"), QStringLiteral("  41")), QStringLiteral("26/41"));
}

TEST(SeriesStatus, EachStatusAndEachAnswerToTheStatusChange)
{
    const QString unanswered = QStringLiteral("Det finnes ubesvarte analyser på denne serien. Vil du ha midlertidig svar?");
    const QString backFromTemporary = QStringLiteral("Vil du endre status til Under arbeid?");
    const QString backFromAnswered =
        QStringLiteral("Denne serien har status BESVART. Vil du endre status til UBESVART?");
    const struct {
        const char* status;
        bool allAnswered;
        bool enabled;
        QString question;
        const char* target;
    } cases[] = {
        {"U", true, true, {}, "B"},
        {"U", false, true, unanswered, "M"},
        {"M", true, true, backFromTemporary, "U"},
        {"M", false, true, backFromTemporary, "U"},
        {"B", true, true, backFromAnswered, "U"},
        {"B", false, true, backFromAnswered, "U"},
        {"F", true, false, {}, ""},
        {"O", true, false, {}, ""},
        {"m", false, false, {}, ""},
        {"S", true, false, {}, ""},
        {"J", true, false, {}, ""},
        {" ", true, false, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.allAnswered ? " answered" : " unanswered"));
        const TStatusChange change = StatusChangeFor(QString::fromLatin1(c.status), c.allAnswered);
        EXPECT_EQ(change.Enabled, c.enabled);
        EXPECT_EQ(change.Question, c.question);
        EXPECT_EQ(change.Target, QString::fromLatin1(c.target));
    }
}

TEST(SeriesStatus, TheApprovalDatesAnAnswerAndClearsItForWork)
{
    const QDate today(2026, 5, 6);
    const std::array<QString, 3> officers{QStringLiteral("KBH"), QString(), QStringLiteral("ASL")};
    const struct {
        const char* target;
        QDate svardato;
    } cases[] = {{"B", today}, {"M", today}, {"U", QDate()}};
    for (const auto& c : cases) {
        const TSeriesApproval a = ApproveStatus(QString::fromLatin1(c.target), officers, today);
        EXPECT_EQ(a.Besvart, QString::fromLatin1(c.target));
        EXPECT_EQ(a.Saksbeh, officers);
        EXPECT_EQ(a.SvarDato, c.svardato) << c.target;
    }
}

TEST(SeriesStatus, TextsAndSampleTables)
{
    const struct {
        const char* status;
        const char* text;
        const char* table;
    } cases[] = {
        {"U", "Under arbeid", "NMK21.DBF"},        {"B", "Besvart", "NMK21.DBF"},
        {"F", "Ferdig overført", "NMK2026.DBF"},   {"O", "Overført sist", "NMK21.DBF"},
        {"m", "Midlertidig svar sendt", "NMK21.DBF"}, {"M", "Midlertidig svar", "NMK21.DBF"},
        {"S", "Skrevet svar", "NMK21.DBF"},        {"J", "", "NMK21.DBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SeriesStatusText(QString::fromLatin1(c.status)), QString::fromUtf8(c.text)) << c.status;
        EXPECT_EQ(SeriesSampleTable(QString::fromLatin1(c.status), QStringLiteral("26")), QString::fromLatin1(c.table));
    }
}

TEST(SeriesCompleteness, AnAnswerCountsUnlessBlankOrTheEmptyExponentMask)
{
    const struct {
        const char* answer;
        bool given;
    } cases[] = {
        {"", false},     {"     ", false}, {"+    ", true}, {"+", true},    {"  +  ", false},
        {" +", false},   {"   +", false},  {"-", true},     {"12+3", true}, {" 7.9", true},
        {"<1", true},    {"F", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnswerGiven(QString::fromLatin1(c.answer)), c.given) << '"' << c.answer << '"';
}

TEST(SeriesCompleteness, ASeriesIsAnsweredWhenEveryAnalysisOfEveryRowIs)
{
    auto row = [](std::initializer_list<std::pair<const char*, const char*>> analyses) {
        TSampleAnswers r;
        size_t i = 0;
        for (const auto& [code, answer] : analyses) {
            r.Codes[i] = QString::fromLatin1(code);
            r.Answers[i++] = QString::fromLatin1(answer);
        }
        return r;
    };
    const TSampleAnswers done = row({{"1101", "0"}, {"1104", "12+3"}, {"1402", "+"}});
    const TSampleAnswers open = row({{"1101", "0"}, {"1104", "  +"}});
    TSampleAnswers lastSlot = done;
    lastSlot.Codes[kAnalysisSlots - 1] = QStringLiteral("1203");   // the fifteenth analysis, unanswered
    TSampleAnswers answerWithoutCode;
    answerWithoutCode.Answers[0] = QStringLiteral("7");
    EXPECT_TRUE(SeriesAnswered({}));
    EXPECT_TRUE(SeriesAnswered({done, answerWithoutCode}));
    EXPECT_FALSE(SeriesAnswered({done, open}));
    EXPECT_FALSE(SeriesAnswered({lastSlot}));
    EXPECT_EQ(AnalysisFieldName(0), QStringLiteral("AN11"));
    EXPECT_EQ(AnswerFieldName(kAnalysisSlots - 1), QStringLiteral("SV25"));
}

// Typed key by key, a digit that finds the places before a fixed character
// full goes on after it, as in a mask.
TEST(SeriesAnswerFormat, ADigitPastTheFullPlacesGoesOnAfterTheFixedCharacter)
{
    const struct {
        const char* format;
        const char* typed;   // the text once the last key is in
        const char* fitted;  // nullptr: no fixed character makes it fit
    } cases[] = {
        {"99+9", "123", "12+3"}, {"99.9", "125", "12.5"}, {"999+9", "1234", "123+4"},
        {"99.9", "7.95", nullptr}, {"999", "1000", nullptr}, {"", "123456", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        const std::optional<QString> fitted =
            TSeriesAnswerFormat(QString::fromLatin1(c.format)).WithLiteralBefore(typed, int(typed.size()));
        if (!c.fitted)
            EXPECT_FALSE(fitted.has_value()) << fitted.value_or(QString()).toStdString();
        else
            EXPECT_EQ(fitted.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.fitted));
    }
    EXPECT_TRUE(TSeriesAnswerFormat(QStringLiteral("99.9")).BeginsBound(QStringLiteral("<")));
    EXPECT_FALSE(TSeriesAnswerFormat(QStringLiteral("!")).BeginsBound(QStringLiteral("<")));
}

TEST(SeriesSampleRules, AnAnswerWithoutItsAnalysisIsNamed)
{
    TSampleAnswers row;
    row.Codes[0] = QStringLiteral("1101");
    row.Answers[0] = QStringLiteral("0    ");
    row.Answers[2] = QStringLiteral("5    ");
    row.Answers[3] = QStringLiteral("     ");
    EXPECT_EQ(AnswersWithoutAnalysis(row), QStringList{QStringLiteral("SV13")});
    EXPECT_TRUE(AnswersWithoutAnalysis(TSampleAnswers()).isEmpty());
}

TEST(SeriesAnswerFormat, TypedAnswersUnderEachFormat)
{
    // nullptr: refused.
    const struct {
        const char* format;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"99.9", "7.9", "7.9"},   {"99.9", "7,9", "7.9"},  {"99.9", "12.5", "12.5"}, {"99.9", "12,5", "12.5"},
        {"99.9", "12", "12"},      {"99.9", "7", "7"},      {"99.9", ",5", ".5"},   {"99.9", "0.5", "0.5"},
        {"99.9", "125", nullptr},  {"99.9", "7.95", nullptr}, {"99.9", "<1", "<1"}, {"99.9", "7.9.", nullptr},
        {"99.9", "<0,5", "<0.5"},  {"99.9", ">12.5", ">12.5"}, {"99.9", "<", nullptr},  {"99.9", "<<1", nullptr},
        {"99.9", "1 2", nullptr},  {"99.9", "", ""},         {"99.9", "  ", ""},       {"99.9", " 7.9 ", "7.9"},
        {"99.99", "0,62", "0.62"},
        {"99+9", "12+3", "12+3"},  {"99+9", "5+3", "5+3"},  {"99+9", "5", "5"},      {"99+9", "+", ""},
        {"99+9", "+3", nullptr},    {"99+9", "123", nullptr}, {"99+9", "5+34", nullptr},
        {"99+99", "+", ""},        {"99+99", "12+10", "12+10"},
        {"999", "12", "12"},       {"999", "120", "120"},    {"999", "<1", "<1"},   {"999", "7.5", nullptr},
        {"999", "1000", nullptr},
        {"!", "+", "+"},           {"!", "-", "-"},          {"!", "F", "F"},          {"!", "<1", nullptr},
        {"9!9+9", "1<2+3", "1<2+3"}, {"9!9+9", "1+2+3", "1+2+3"},
        {"", "<0,5", "<0.5"},      {"", "Påvi", "Påvi"},     {"", "123456", nullptr},
        {"99.9 ", "7.9", "7.9"},  // blanks after the format only pad its field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("format \"") + c.format + "\" typed \"" + c.typed + "\"");
        const std::optional<QString> stored = TSeriesAnswerFormat(QString::fromLatin1(c.format)).Stored(QString::fromUtf8(c.typed));
        if (!c.stored) {
            EXPECT_FALSE(stored.has_value()) << stored.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, QString::fromUtf8(c.stored));
    }
}

TEST(SeriesAnswerFormat, AStoredAnswerIsEditedAsItIsRead)
{
    const TSeriesAnswerFormat format(QStringLiteral("99.9"));
    for (const char* stored : {"7.9", "12.5", ".5", ""})
        EXPECT_EQ(format.Stored(TSeriesAnswerFormat::Editable(QString::fromLatin1(stored))), QString::fromLatin1(stored))
            << stored;
    // An answer stored by the older program with a blank inside reads as typed.
    EXPECT_EQ(format.Stored(TSeriesAnswerFormat::Editable(QStringLiteral("7 .9"))), QStringLiteral("7.9"));
    EXPECT_EQ(format.Stored(TSeriesAnswerFormat::Editable(QStringLiteral(" 7.9"))), QStringLiteral("7.9"));
}

TEST(SeriesSampleRules, SampleNumbersAndTheirTexts)
{
    EXPECT_EQ(NextSampleNumber(QString()), QStringLiteral("  1"));
    EXPECT_EQ(NextSampleNumber(QStringLiteral("  9")), QStringLiteral(" 10"));
    EXPECT_EQ(NextSampleNumber(QStringLiteral("x")), QStringLiteral("  1"));
    // PRONR is the byte number + 47 in either code page, up to byte 255.
    const struct {
        const char* prvnr;
        int byte;   // -1: no byte
    } pronr[] = {
        {"  1", '0'}, {"  2", '1'}, {" 11", ':'}, {" 80", 127}, {" 81", 128}, {"200", 247},
        {"208", 255}, {"209", -1}, {"  0", -1}, {"   ", -1}, {"x", -1},
    };
    for (const auto& c : pronr) {
        for (const zv::db::CodePage cp : {zv::db::CodePage::Cp850, zv::db::CodePage::Win1252}) {
            const QString text = SampleCharacter(QString::fromLatin1(c.prvnr), cp);
            if (c.byte < 0) {
                EXPECT_TRUE(text.isEmpty()) << c.prvnr;
                continue;
            }
            EXPECT_EQ(zv::db::encodeText(text, cp), std::string(1, char(c.byte))) << c.prvnr;
        }
    }
    EXPECT_EQ(kMaxSeriesSamples, 208);
    EXPECT_EQ(SampleNumberText(QStringLiteral("  3"), QStringLiteral("1")), QStringLiteral("3 (1)"));
    EXPECT_EQ(SampleNumberText(QStringLiteral("  3"), QStringLiteral("0")), QStringLiteral("  3"));
    EXPECT_EQ(SampleInfoText(QStringLiteral("26"), QStringLiteral("  41"), QStringLiteral("  3"), QStringLiteral("0")),
              QStringLiteral("26/41-  3 (oppsett 0)"));
}

TEST(SeriesSampleRules, SetUpRecordsAreTriedFromTheMaterialToEveryMaterial)
{
    EXPECT_EQ(SetupRecordKeys(QStringLiteral("DVKOM"), QStringLiteral("A1")),
              (QStringList{QStringLiteral("GDVKOA1"), QStringLiteral("GDV  A1"), QStringLiteral("G    A1")}));
    EXPECT_EQ(SetupRecordKeys(QStringLiteral("BV"), QStringLiteral("B")),
              (QStringList{QStringLiteral("GBV  B "), QStringLiteral("GBV  B "), QStringLiteral("G    B ")}));
}

TEST(SeriesSampleRules, AnalysesFillTheFreeFieldsInOrderAndStayWithoutGaps)
{
    TSampleAnswers row;
    row.Codes[0] = QStringLiteral("1101");
    row.Answers[0] = QStringLiteral("0");
    const TAddedAnalyses added = AddAnalysisCodes(row, {QStringLiteral("1102"), QString(), QStringLiteral("1104")});
    EXPECT_TRUE(added.Changed);
    EXPECT_EQ(AnalysisCount(added.Row), 3);
    EXPECT_EQ(added.Row.Codes[2], QStringLiteral("1104"));
    EXPECT_TRUE(added.Refused.isEmpty());

    QStringList many;
    for (int i = 0; i < 16; ++i)
        many << QString::number(2000 + i);
    // Codes the row has already are kept where they are, not added twice.
    const TAddedAnalyses again =
        AddAnalysisCodes(added.Row, {QStringLiteral("1102"), QStringLiteral("1203"), QStringLiteral("1101")});
    EXPECT_EQ(AnalysisCount(again.Row), 4);
    EXPECT_EQ(again.Row.Codes[3], QStringLiteral("1203"));
    EXPECT_EQ(again.Row.Answers[0], QStringLiteral("0"));
    EXPECT_EQ(again.Present, (QStringList{QStringLiteral("1102"), QStringLiteral("1101")}));

    const TAddedAnalyses full = AddAnalysisCodes(added.Row, many);
    EXPECT_EQ(AnalysisCount(full.Row), kAnalysisSlots);
    EXPECT_EQ(full.Refused, (QStringList{QStringLiteral("2012"), QStringLiteral("2013"), QStringLiteral("2014"),
                                         QStringLiteral("2015")}));

    const TSampleAnswers removed = RemoveAnalysis(added.Row, 0);
    EXPECT_EQ(removed.Codes[0], QStringLiteral("1102"));
    EXPECT_EQ(removed.Answers[0], QString());
    EXPECT_EQ(AnalysisCount(removed), 2);

    const TSampleAnswers down = MoveAnalysis(added.Row, 0, +1);
    EXPECT_EQ(down.Codes[1], QStringLiteral("1101"));
    EXPECT_EQ(down.Answers[1], QStringLiteral("0"));
    EXPECT_EQ(MoveAnalysis(added.Row, 0, -1).Codes, added.Row.Codes);   // the top row stays
    EXPECT_EQ(MoveAnalysis(added.Row, 2, +1).Codes, added.Row.Codes);   // so does the last
}

TEST(SeriesSampleRules, TheTimeASampleWasTaken)
{
    const struct {
        const char* typed;
        const char* stored;
        const char* refusal;
    } cases[] = {
        {"08:30", "08:30", ""},
        {"8:30", "08:30", ""},
        {"830", "08:30", ""},
        {"8.30", "08:30", ""},
        {"", "", ""},
        {"  :  ", "", ""},
        {"8:3", "", "Klokkeslettet må skrives som tt:mm!\r8:3"},
        {"24:00", "", "Det er ikke mer enn 24 timer i døgnet!\r24:00"},
        {"12:60", "", "Det er ikke mer enn 60 minutter i timen!\r12:60"},
    };
    for (const auto& c : cases) {
        QString refusal;
        EXPECT_EQ(SampleTime(QString::fromLatin1(c.typed), &refusal), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal)) << c.typed;
    }
}

TEST(AnalysisPrices, TheRaiseIsRoundedToWholeKronerHalvesToEven)
{
    const struct {
        int price;
        int percent;
        std::optional<int> raised;
    } cases[] = {
        {9, 5, 9}, {10, 5, 10}, {30, 5, 32}, {50, 5, 52}, {70, 5, 74}, {100, 12, 112}, {155, 3, 160},
        {9999, 1, std::nullopt}, {9900, 1, 9999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaisedPrice(c.price, c.percent), c.raised) << c.price << " + " << c.percent << " %";
    EXPECT_EQ(PricePercentage(QStringLiteral(" 5 ")), 5);
    EXPECT_FALSE(PricePercentage(QStringLiteral("5,5")));
    EXPECT_FALSE(PricePercentage(QStringLiteral("fem")));
}
