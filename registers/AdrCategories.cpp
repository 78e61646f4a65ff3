/*
 * Reads and writes the four KATEGORIER flags and derives INSPSTED from them. ReadCategories turns
 * the text into an array through CategoryFlagOn, and the other functions work on that array, so a
 * short text or a "J"/"N" text reads the same as a full "1"/"0" one.
 */
#include "AdrCategories.h"

bool CategoryFlagOn(const QString& kategorier, int position)
{
    // Positions past the end of the text count as no, so an empty KATEGORIER reads as all four
    // unset.
    if (position < 1 || position > kategorier.size()) return false;
    const QChar c = kategorier.at(position - 1);
    return c == QLatin1Char('1') || c == QLatin1Char('J');
}

TAdrCategories ReadCategories(const QString& kategorier)
{
    TAdrCategories c{};
    for (int i = 0; i < kAdrCategoryCount; ++i) c[size_t(i)] = CategoryFlagOn(kategorier, i + 1);
    return c;
}

QString CategoriesText(const TAdrCategories& categories)
{
    QString text;
    // Always written as "1"/"0", so a "J"/"N" text that is read and written back becomes "1"/"0".
    for (bool on : categories) text += on ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

bool HasInspectionCategory(const TAdrCategories& categories)
{
    return categories[acMiljoHelse] || categories[acSmittevern] || categories[acErnaering];
}

bool HasInspectionCategory(const QString& kategorier)
{
    return HasInspectionCategory(ReadCategories(kategorier));
}

QString InspStedFor(const TAdrCategories& categories)
{
    return HasInspectionCategory(categories) ? QStringLiteral("H") : QStringLiteral("A");
}

QString InspStedCaption(const TAdrCategories& categories)
{
    return HasInspectionCategory(categories) ? QStringLiteral("Tilsyn") : QStringLiteral("Annen Adressat");
}

QString NewAddresseeCategories(bool mayCreateInspections)
{
    TAdrCategories c{};
    c[acMiljoHelse] = mayCreateInspections;
    return CategoriesText(c);
}

QString CategoryFlagExpression(int position)
{
    return QStringLiteral("(SUBSTR(KATEGORIER,%1,1) $ \"1J\")").arg(position);
}
