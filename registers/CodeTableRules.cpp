/*
 * Pure rule functions for the small code-table windows. Each takes field texts and returns
 * captions, lists, checks or derived values without touching data. The zone item and value lists
 * run in parallel, and the packed analysis fields are read from a fixed table of 1-based
 * positions.
 */
#include "CodeTableRules.h"

QStringList GeoZoneItems()
{
    return {QString(),
            QStringLiteral("1-Lite forurenset"),
            QStringLiteral("2-Moderat forurenset"),
            QStringLiteral("3-Markert forurenset"),
            QStringLiteral("4-Sterkt forurenset"),
            QStringLiteral("5-Meget sterkt forurenset"),
            QStringLiteral("6-Frisone"),
            QStringLiteral("7-Tiltakssone"),
            QStringLiteral("8-Stikkprøve fra butikk")};
}

QStringList GeoZoneValues()
{
    QStringList values{QString()};
    // Value i pairs with item i: "3-Markert forurenset" stores "3", and the empty first item
    // stores an empty value.
    for (char c = '1'; c <= '8'; ++c) values << QString(QLatin1Char(c));
    return values;
}

bool IsFourDigits(const QString& text)
{
    if (text.size() != 4) return false;
    // Only ASCII 0-9 count, so other Unicode digits fail.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool PostcodeComplete(const QString& postnr, const QString& kommunenr, const QString& poststed)
{
    // Only lengths are checked here, so a four-character municipality number that is not all
    // digits passes, unlike in MunicipalityComplete.
    return postnr.trimmed().size() == 4 && kommunenr.trimmed().size() == 4 && !poststed.trimmed().isEmpty();
}

bool MunicipalityComplete(const QString& kommunenr, const QString& kommune)
{
    return IsFourDigits(kommunenr.trimmed()) && !kommune.trimmed().isEmpty();
}

QString NextMacroCode(const QString& lastMacroCode)
{
    if (lastMacroCode.size() < 2) return QStringLiteral("M0");
    // Only the second character is read and raised by one code point, so "M3" gives "M4". Any
    // characters after it are ignored.
    return QStringLiteral("M") + QChar(lastMacroCode.at(1).unicode() + 1);
}

QString ClassCodeCaption(const QString& kind)
{
    // The kind is matched case-sensitively, and any other letter gets the generic caption.
    if (kind == QLatin1String("a")) return QStringLiteral("Koder  fellesklasse:");
    if (kind == QLatin1String("b")) return QStringLiteral("Koder  fagklasse:");
    if (kind == QLatin1String("c")) return QStringLiteral("Koder  tilleggsklasse:");
    if (kind == QLatin1String("M")) return QStringLiteral("Koder  arkiv:");
    return QStringLiteral("Koder....");
}

int ClassCodeWidth(const QString& kind)
{
    return kind == QLatin1String("M") ? 6 : 3;
}

std::optional<QString> CategoriesForInspSted(const QString& inspsted)
{
    const QString t = inspsted.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Only the first character of the trimmed INSPSTED decides. For example "H" gives "NNNJ", and
    // an unlisted letter gives "NNNN".
    switch (t.at(0).unicode()) {
    case 'G': case 'L': return QStringLiteral("NJNN");
    case 'H': return QStringLiteral("NNNJ");
    case 'J': case 'M': case 'T': case 'V': return QStringLiteral("JJNN");
    default: return QStringLiteral("NNNN");
    }
}

namespace {

struct TPackedField {
    const char* caption;
    bool inPlsu;
    // Position 1 is the string's first character, so from 9 with width 5 reads indices 8 to 12.
    int from;   // 1-based
    int width;
};

constexpr TPackedField kPacked[] = {
    {"Benevning:", true, 1, 8},      {"Format:", true, 9, 5},           {"Behandlingsregel:", true, 14, 1},
    {"Ant. deimaler:", true, 15, 1}, {"Arbeidpunkt:", true, 19, 3},     {"Pelnis kode", true, 22, 4},
    {"Pris (kr.)", true, 27, 3},     {"Etikettkode:", true, 30, 2},     {"Metode:", true, 32, 8},
    {"Akkreditert:", true, 40, 1},   {"Deteksjonsgrense:", false, 1, 5}, {"Lav:", false, 6, 5},
    {"Høy:", false, 11, 5},          {"Lav/Høy:", false, 16, 5},        {"Kontonr:", false, 21, 8},
    {"Fotnote (f.eks. utført av)", false, 30, 1},
};

} // namespace

QList<TPackedValue> AnalysisPackedValues(const QString& plsu, const QString& diverse)
{
    QList<TPackedValue> values;
    for (const TPackedField& f : kPacked) {
        const QString& source = f.inPlsu ? plsu : diverse;
        // mid shortens or empties a value whose positions run past the end of the text.
        QString value = source.mid(f.from - 1, f.width);
        // The price is an amount, and the footnote a mark: both shown without blanks.
        if (QLatin1String(f.caption) == QLatin1String("Pris (kr.)") ||
            QLatin1String(f.caption) == QLatin1String("Fotnote (f.eks. utført av)"))
            value = value.trimmed();
        values.append({QString::fromUtf8(f.caption), value});
    }
    return values;
}
