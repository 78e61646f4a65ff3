// The contact log's numbers and reminder letters, the status mirrored on the
// addressee, and the texts the small registers' lists show.
#include "registers/AdrContactRules.h"
#include "registers/AdrStatusHistory.h"
#include "registers/ListCellColours.h"

#include <gtest/gtest.h>

namespace {

TEST(AdrContactRules, TheNextContactNumberFollowsTheLastOrStartsAtOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "0001"}, {"0007", "0008"}, {"0099", "0100"}, {"  12", "0013"}, {"AB", "0001"}};
    for (const auto& [last, next] : cases) EXPECT_EQ(NextContactNo(QString::fromLatin1(last)), QString::fromLatin1(next)) << last;
}

TEST(AdrContactRules, TickingAReminderAddsItsLetterOnceAndUntickingRemovesIt)
{
    const struct {
        const char* popup;
        char letter;
        bool on;
        const char* result;
    } cases[] = {{" B ", 'L', true, "BL"}, {"BL", 'B', false, "L"}, {"L", 'L', true, "L"},
                 {"LAL", 'L', false, "A"}, {"", 'A', true, "A"},   {"", 'B', false, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TogglePopupLetter(QString::fromLatin1(c.popup), QLatin1Char(c.letter), c.on),
                  QString::fromLatin1(c.result))
            << c.popup << c.letter << c.on;
}

TEST(AdrContactRules, ListsShowTheirCodesAsTexts)
{
    EXPECT_EQ(ContactTypeListText(QStringLiteral("E")), QStringLiteral("Epost"));
    EXPECT_EQ(YesNoText(QStringLiteral("J")), QStringLiteral("Ja"));
    EXPECT_EQ(YesNoText(QStringLiteral("N")), QStringLiteral("Nei"));
    EXPECT_EQ(YesNoText(QStringLiteral("X")), QString());
    EXPECT_EQ(InspectionClassItems(QStringLiteral("  6 12 24 36 48")).value(1),
              QStringLiteral("2 - Betydelig helserisiko (12 mnd)"));
    EXPECT_EQ(AdrStatusCodeText(QStringLiteral("M")), QStringLiteral("Meldt"));
}

TEST(AdrStatusHistory, TheAddresseeMirrorsTheNewestRecordOfTheBusinessItself)
{
    const QDate jan(2026, 1, 10), feb(2026, 2, 1), may(2025, 5, 1);
    const struct {
        std::vector<TStatusRecord> records;
        const char* status;   // "" none
    } cases[] = {
        {{}, ""},
        {{{may, "S", {}, ""}, {jan, "G", {}, ""}}, "G"},
        // A sub-unit's newer status is not the addressee's.
        {{{jan, "G", {}, ""}, {feb, "N", {}, "      3"}}, "G"},
        {{{feb, "N", {}, "      3"}}, ""},
        // The same day: the one written last.
        {{{jan, "G", {}, ""}, {jan, "O", {}, ""}}, "O"},
    };
    for (const auto& c : cases) {
        const auto m = MirroredStatus(c.records);
        EXPECT_EQ(m ? m->status : QString(), QString::fromLatin1(c.status));
    }
}

// The colours the status and appointment lists give single cells, from
// other columns of the row, at their edges; the logged-in user is "KBH".
TEST(AdrContactRules, ListCellsTakeTheirColoursFromTheirRow)
{
    const QDate today(2026, 3, 10);
    const struct {
        const char* list;
        const char* field;
        QDate date;          // DATO
        QDate until;         // GODKJTIL
        const char* from;
        const char* to;
        const char* officer; // SAKSBEH, as stored
        const char* look;    // "" the view's own
    } cases[] = {
        {"status", "DATO", QDate(2025, 1, 1), QDate(2026, 3, 11), "", "", "", "blue"},
        {"status", "DATO", QDate(2025, 1, 1), today, "", "", "", ""},
        {"status", "DATO", QDate(2025, 1, 1), QDate(), "", "", "", ""},
        {"status", "REKV", QDate(2025, 1, 1), QDate(2027, 1, 1), "", "", "", ""},
        {"appointment", "DATO", QDate(2026, 3, 9), QDate(), "09:00", "10:00", "", "blue"},
        {"appointment", "DATO", today, QDate(), "09:00", "10:00", "", ""},
        {"appointment", "FRAKL", today, QDate(), "10:00", "10:00", "", "red"},
        {"appointment", "TILKL", today, QDate(), "11:00", "09:30", "", "red"},
        {"appointment", "TILKL", today, QDate(), "09:00", "09:30", "", ""},
        {"appointment", "GJELDER", today, QDate(), "11:00", "09:30", "", ""},
        {"appointment", "SaksbehNavn", today, QDate(), "09:00", "10:00", "KBH", "bold maroon"},
        {"appointment", "SaksbehNavn", today, QDate(), "09:00", "10:00", "OL ", ""},
        {"appointment", "SaksbehNavn", today, QDate(), "09:00", "10:00", "   ", ""},
        {"appointment", "DATO", today, QDate(), "09:00", "10:00", "KBH", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.field + " " + c.from + " " + c.officer);
        const TCellColourDelegate::Value value = [&](const QString& field) -> QVariant {
            if (field == QLatin1String("DATO")) return c.date;
            if (field == QLatin1String("GODKJTIL")) return c.until;
            if (field == QLatin1String("FRAKL")) return QString::fromLatin1(c.from);
            if (field == QLatin1String("TILKL")) return QString::fromLatin1(c.to);
            if (field == QLatin1String("SAKSBEH")) return QString::fromLatin1(c.officer);
            return {};
        };
        const QString field = QString::fromLatin1(c.field);
        const TCellLook look = QByteArray(c.list) == "status"
                                   ? TCellLook{StatusCellColour(field, value, today)}
                                   : AppointmentCellLook(field, value, QStringLiteral("KBH"), today);
        QString name = !look.colour.isValid()          ? QString()
                       : look.colour == QColor(Qt::blue) ? QStringLiteral("blue")
                       : look.colour == QColor(Qt::red)  ? QStringLiteral("red")
                       : look.colour == QColor(0x80, 0, 0) ? QStringLiteral("maroon")
                                                           : look.colour.name();
        if (look.bold) name.prepend(QStringLiteral("bold "));
        EXPECT_EQ(name, QString::fromLatin1(c.look));
    }

    // The "AU" column shows a picture for "J" and another for "N", none otherwise.
    const struct {
        const char* stored;
        TCellPicture picture;
    } kinds[] = {{"J", TCellPicture::Yes}, {"N", TCellPicture::No}, {" ", TCellPicture::None}, {"X", TCellPicture::None}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.stored);
        const TCellColourDelegate::Value value = [&](const QString& field) -> QVariant {
            return field == QLatin1String("AUTOAVTALE") ? QVariant(QString::fromLatin1(k.stored)) : QVariant();
        };
        EXPECT_EQ(AppointmentCellLook(QStringLiteral("AUTOAVTALE"), value, QStringLiteral("KBH"), today).picture,
                  k.picture);
    }
}

} // namespace
