/*
 * Builds the numbered merge items of a letter from a card, its addressee and lookups, plus the
 * smaller item sets for inspections and decisions. RecordValues flattens a dataset's current
 * record into upper-case field names, with dates as day.month.year text. ArchiveMergeItems passes
 * each item number through Builder. Builder appends items in call order and turns an exception in
 * one item into empty values plus a warning code, so one failing lookup does not stop the rest.
 * TMergeValues::Value then finds an item by its number text.
 */
#include "ArchiveMergeItems.h"

#include "core/MhvPairs.h"
#include "core/uGlobals.h"

#include "db/DataSet.h"
#include "db/Field.h"

#include <functional>

TRecordValues RecordValues(const zv::db::DataSet& record)
{
    TRecordValues values;
    if (!record.active() || record.isEmpty())
        return values;
    // Every field of the record is taken, so the map holds all columns of the table under their
    // upper-cased names.
    for (int i = 0; i < record.fieldCount(); ++i) {
        const zv::db::Field* f = record.fieldAt(i);
        // Names are upper-cased so that lookups with upper-case field names find them whatever the
        // table's casing.
        values.insert(f->name().toUpper(), f->type() == zv::db::FieldType::Date
                                               ? f->asDate().toString(QStringLiteral("dd.MM.yyyy"))
                                               : f->asString());
    }
    return values;
}

QString TMergeValues::Value(const QString& name) const
{
    // A linear search: with duplicate names the first item appended wins, and an absent name gives
    // empty text.
    for (const auto& [n, v] : Items)
        if (n == name)
            return v;
    return {};
}

namespace {

// A field's text of a record that may be missing.
QString Of(const std::optional<TRecordValues>& record, const char* field)
{
    // A missing record reads as empty for every field, so items built on a missing addressee come
    // out blank instead of failing.
    return record ? record->value(QString::fromLatin1(field)) : QString();
}

QString Of(const TRecordValues& record, const char* field)
{
    return record.value(QString::fromLatin1(field));
}

// Builds the items in order, each on its own: a failing item is empty and
// leaves its warning.
class Builder {
public:
    explicit Builder(TMergeValues& out) : out_(out) {}

    // A single item uses its own number as its warning code.
    void Item(int number, const std::function<QString()>& value) { Items({number}, number, [&] { return QStringList{value()}; }); }
    void Items(const QVector<int>& numbers, int warning, const std::function<QStringList()>& values)
    {
        QStringList v;
        try {
            v = values();
        } catch (const std::exception&) {
            out_.Warnings.append(warning);
            // On failure any partial values are dropped, so every number still gets an entry, and
            // it is empty.
            v.clear();
        }
        for (int i = 0; i < numbers.size(); ++i)
            out_.Items.append({QString::number(numbers[i]), v.value(i)});
    }
    void Fixed(int number, const QString& value) { out_.Items.append({QString::number(number), value}); }

private:
    TMergeValues& out_;
};

QString PostLine(const TArchiveMergeLookups& l, const QString& postnr)
{
    // An unknown post number gives the number followed by a single space and no place.
    return postnr + QLatin1Char(' ') + l.PostPlace(postnr).value_or(QString()).trimmed();
}

// Label name, address and post line of an addressee, as address lines.
QString AddressLines(const TArchiveMergeLookups& l, const QString& rekv, const TRecordValues& adr)
{
    return l.LabelName(rekv) + QStringLiteral(", ") + Of(adr, "ADRESSE").trimmed() + QStringLiteral(", ")
           + PostLine(l, Of(adr, "POSTNR").trimmed());
}

QString CopyLines(const TRecordValues& card, const TArchiveMergeLookups& l)
{
    // Copy recipients registered for the journal entry take precedence; the KOPIADR fields are
    // read only when there are none.
    const QVector<QString> copies = l.CopyRecipients(Of(card, "AAR"), Of(card, "JRNLNR"));
    if (!copies.isEmpty()) {
        QString text = QStringLiteral("Kopi til: \r");
        for (const QString& virid : copies) {
            const std::optional<TRecordValues> byVirid = l.AddresseeByVirid(virid);
            // A recipient id with no addressee, or an addressee code with no record, is left out
            // silently.
            if (!byVirid)
                continue;
            const QString rekv = Of(byVirid, "REKV");
            const std::optional<TRecordValues> adr = l.Addressee(rekv);
            if (adr)
                text += AddressLines(l, rekv, *adr) + QLatin1Char('\r');
        }
        return text;
    }
    QString text;
    // With both fields filled the text is "Kopi til: " plus the first address lines and a CR, then
    // a CR plus the second lines. With only KOPIADR2 filled, the text is a CR plus its lines,
    // without the heading.
    const QString kopi1 = Of(card, "KOPIADR1").trimmed();
    if (!kopi1.isEmpty())
        if (const std::optional<TRecordValues> adr = l.Addressee(kopi1))
            text = QStringLiteral("Kopi til: ") + AddressLines(l, kopi1, *adr) + QLatin1Char('\r');
    const QString kopi2 = Of(card, "KOPIADR2").trimmed();
    if (!kopi2.isEmpty())
        if (const std::optional<TRecordValues> adr = l.Addressee(kopi2))
            text += QLatin1Char('\r') + AddressLines(l, kopi2, *adr);
    return text;
}

QString CaseReference(const TRecordValues& card)
{
    const QString sakaar = Of(card, "SAKAAR").trimmed();
    const QString saknr = Of(card, "SAKNR").trimmed();
    if (sakaar.isEmpty() || saknr.isEmpty())
        return {};
    // A four-digit year keeps its last two digits, and the case number is zero-padded to five
    // digits. For example, SAKNR "12" and DOK "3" give "… / 00012-3" followed by two spaces.
    const QString year = sakaar.size() == 4 ? sakaar.right(2) : sakaar;
    return year + QStringLiteral(" / ") + saknr.rightJustified(5, QLatin1Char('0')) + QLatin1Char('-')
           + Of(card, "DOK").trimmed() + QStringLiteral("  ");
}

QString Capitalised(const QString& name)
{
    const QString lower = name.toLower();
    // "ABC" becomes "Abc"; an empty name stays empty.
    return lower.left(1).toUpper() + lower.mid(1);
}

} // namespace

TMergeValues ArchiveMergeItems(const TRecordValues& card, const std::optional<TRecordValues>& adr,
                               const TArchiveMergeLookups& l, const QDate& inspectionDate)
{
    TMergeValues out;
    // Warning 0 marks a missing addressee. Building still goes on, and the addressee items come
    // out blank.
    if (!adr)
        out.Warnings.append(0);
    Builder b(out);
    const QString rekv = Of(card, "REKV").trimmed();
    const QString saksbeh = Of(card, "SAKSBEH").trimmed();
    const QString arksted = Of(card, "ARKSTED").trimmed();
    const QString office = l.Office().trimmed();
    const QString divdata = Of(adr, "DIVDATA").trimmed();
    // Looks up a person under owner by the initials stored in the given addressee field; blank
    // initials mean no lookup and empty text.
    const auto contact = [&](const QString& owner, const char* initialsField, const char* field) {
        const QString initials = Of(adr, initialsField).trimmed();
        return initials.isEmpty() ? QString() : Of(l.Contact(owner, initials), field);
    };

    b.Item(1, [&] { return l.LabelName(rekv); });
    b.Item(2, [&] { return Of(adr, "ADRESSE"); });
    b.Item(3, [&] { return PostLine(l, Of(adr, "POSTNR").trimmed()); });
    // JRNLNR "12" and AAR "26" give three spaces, then "12 / 26".
    b.Item(4, [&] { return QStringLiteral("   ") + Of(card, "JRNLNR").trimmed() + QStringLiteral(" / ") + Of(card, "AAR").trimmed(); });
    b.Item(5, [&] { return Of(card, "ARKSAK"); });
    b.Item(6, [&] { return Of(card, "REGDATO"); });
    b.Item(7, [&] { return Of(card, "OVERSKRIFT"); });
    b.Item(8, [&] { return Of(card, "MERKNAD"); });
    b.Item(9, [&] { return l.OfficerName(saksbeh); });
    b.Item(10, [&] { return l.OfficerTitle(saksbeh); });
    b.Item(11, [&] { return Of(card, "REKV"); });
    b.Item(12, [&] { return Of(card, "KFELLES") + QLatin1Char(' ') + Of(card, "KFAG") + QLatin1Char(' ') + Of(card, "KTILLEGG"); });
    b.Item(13, [&] { return Of(adr, "GODKJTIL"); });
    b.Item(14, [&] { return Of(adr, "TELEFAX"); });
    // The archive place falls back to the addressee code when ARKSTED is blank.
    b.Item(15, [&] { return arksted.isEmpty() ? Of(card, "REKV") : Of(card, "ARKSTED"); });
    b.Item(16, [&] { return CopyLines(card, l); });
    b.Item(17, [&] {
        const QString unntatt = Of(card, "UNNTATT").trimmed();
        return unntatt.isEmpty() ? QString()
                                 : QStringLiteral("*** Unntatt offentlighet.Ref. ") + FormatLegalRef(unntatt, Of(card, "UNNTREF"))
                                       + QStringLiteral(" *** ");
    });
    b.Item(18, [&] { return Of(adr, "KONTAKT"); });
    // Items 19 to 21 are one unit. They hold the linked addressee's label, address and post line
    // when TILKNYTTET names one that exists, else the card's own addressee. A failure leaves all
    // three empty under warning 192021.
    b.Items({19, 20, 21}, 192021, [&] {
        const QString linked = Of(adr, "TILKNYTTET").trimmed();
        if (!linked.isEmpty())
            if (const std::optional<TRecordValues> t = l.Addressee(linked))
                return QStringList{l.LabelName(linked), Of(*t, "ADRESSE"), PostLine(l, Of(*t, "POSTNR").trimmed())};
        return QStringList{l.LabelName(rekv), Of(adr, "ADRESSE"), PostLine(l, Of(adr, "POSTNR").trimmed())};
    });
    b.Item(22, [&] { return Of(adr, "TELEFON"); });
    b.Item(23, [&] { return Of(card, "FRIST"); });
    b.Item(24, [&] { return Of(adr, "BRANSJE") + QLatin1Char(' ') + Of(adr, "KOMMUNENR"); });
    // The newest status is looked up once here and shared by items 25 and 30 to 32. A blank
    // addressee code skips the lookup, and those items come out empty.
    const std::optional<TRecordValues> status = rekv.isEmpty() ? std::nullopt : l.NewestStatus(rekv);
    b.Item(25, [&] { return Of(status, "GODKJTIL"); });
    b.Item(26, [&] { return Of(card, "DERESREF"); });
    b.Fixed(27, QStringLiteral("?"));
    b.Fixed(28, QStringLiteral("?"));
    b.Fixed(29, QStringLiteral("*forhåndsvarsel*"));
    b.Item(30, [&] { return Of(status, "MERKNAD"); });
    b.Item(31, [&] { return Of(status, "GODKJTIL"); });
    b.Item(32, [&] { return Of(status, "DATO"); });
    b.Fixed(33, QStringLiteral("?"));
    // DIVDATA is read by position: the first 8 characters, and the 20 after them. A text of 29
    // characters gives item 34 but an empty item 35.
    b.Item(34, [&] { return divdata.size() < 8 ? QString() : divdata.left(8).trimmed(); });
    b.Item(35, [&] { return divdata.size() < 30 ? QString() : divdata.mid(8, 20).trimmed(); });
    b.Item(36, [&] { return inspectionDate.isValid() ? inspectionDate.toString(QStringLiteral("dd.MM.yyyy")) : QString(); });
    b.Fixed(37, QString());
    b.Item(38, [&] { return Of(card, "SAKSBEH"); });
    // Item 39 is appended only when a municipality name is found, so it can be absent from the
    // list; Value then returns empty for "39".
    const QString municipality = Capitalised(l.MunicipalityName(Of(adr, "KOMMUNENR").trimmed()));
    if (!municipality.isEmpty())
        b.Fixed(39, municipality);
    b.Item(40, [&] { return CaseReference(card); });
    b.Item(41, [&] { return Of(card, "TIDLAAR") + QLatin1Char('/') + Of(card, "TIDLNR"); });
    b.Items({42, 43, 44}, 424344, [&] {
        // No archive place, or one that is not in the addressee table, gives an empty list, so 42
        // to 44 are empty without a warning.
        const std::optional<TRecordValues> site = arksted.isEmpty() ? std::nullopt : l.Addressee(arksted);
        if (!site)
            return QStringList{};
        const QString postnr = Of(*site, "POSTNR").trimmed();
        const std::optional<QString> place = l.PostPlace(postnr);
        return QStringList{l.LabelName(arksted), Of(*site, "ADRESSE"),
                           place ? postnr + QLatin1Char(' ') + place->trimmed() : postnr};
    });
    b.Item(45, [&] { return Of(card, "TIDLAAR") + QLatin1Char('/') + Of(card, "TIDLNR"); });
    b.Item(46, [&] { return saksbeh.isEmpty() ? QString() : Of(l.Contact(office, saksbeh), "TELEFON"); });
    b.Item(47, [&] { return contact(rekv, "STYRER", "NAVN"); });
    b.Item(48, [&] { return contact(rekv, "STEDFORT", "NAVN"); });
    b.Item(49, [&] { return Of(adr, "ADR2"); });
    b.Item(50, [&] {
        const QString nummer = Of(adr, "NUMMER").trimmed();
        // NUMMER is used only when it is filled and FORETAK is blank; otherwise FORETAK is used,
        // even when it is empty.
        return !nummer.isEmpty() && Of(adr, "FORETAK").trimmed().isEmpty() ? Of(adr, "NUMMER") : Of(adr, "FORETAK");
    });
    b.Item(51, [&] { return Of(adr, "EOS_NR"); });
    b.Item(52, [&] {
        const QString mail = saksbeh.isEmpty() ? QString() : Of(l.Contact(office, saksbeh), "EPOST").trimmed();
        return mail.isEmpty() ? QStringLiteral("Ingen epost tilgjenglig") : mail;
    });
    b.Item(53, [&] { return Of(card, "DOK"); });
    // Items 54 to 59 always come out as empty entries.
    b.Items({54, 55, 56, 57, 58, 59}, 5459, [] { return QStringList{}; });
    b.Fixed(60, QStringLiteral("*vedtak*"));
    b.Fixed(61, QStringLiteral("*kontrollpunkter*"));
    b.Fixed(62, QStringLiteral("*start*"));
    b.Item(63, [&] {
        const QString attn = Of(card, "ATTN").trimmed();
        // The prefix "Attn: " is always present, even when there is no contact.
        return QStringLiteral("Attn: ") + (attn.isEmpty() ? QString() : Of(l.Contact(rekv, attn), "NAVN").trimmed());
    });
    return out;
}

std::optional<QString> InspectionItemValue(const QString& item, const TRecordValues& inspection,
                                           const QString& officerName)
{
    // The item name is trimmed. A name not listed here gives nullopt, so the caller can fall back
    // to its own value.
    const QString name = item.trimmed();
    if (name == QLatin1String("8"))
        return Of(inspection, "MERKNAD");
    if (name == QLatin1String("9"))
        return officerName;
    if (name == QLatin1String("27"))
        return Of(inspection, "REPRESENT");
    if (name == QLatin1String("28"))
        return Of(inspection, "GJELDER");
    if (name == QLatin1String("55"))
        return Of(inspection, "OMRADE");
    return std::nullopt;
}

QVector<std::pair<QString, QString>> DecisionMergeItems(const TRecordValues& order, const QString& companyName)
{
    // Items 8 and 9 turn stored codes into text through the pair tables; items 4 and 11 are always
    // empty; the company name goes through SwapCommaName.
    return {{QStringLiteral("1"), Of(order, "PLGID")},
            {QStringLiteral("2"), Of(order, "TSNID")},
            {QStringLiteral("3"), Of(order, "KONKL")},
            {QStringLiteral("4"), QString()},
            {QStringLiteral("5"), Of(order, "FHVDATO")},
            {QStringLiteral("6"), Of(order, "FRISTFHV")},
            {QStringLiteral("7"), Of(order, "FRIST")},
            {QStringLiteral("8"), DecodePair(Of(order, "VEDTAK").trimmed(), MhvDecisionPairs())},
            {QStringLiteral("9"), DecodePair(Of(order, "RESULTAT").trimmed(), MhvResultPairs())},
            {QStringLiteral("10"), Of(order, "RESDATO")},
            {QStringLiteral("11"), QString()},
            {QStringLiteral("12"), Of(order, "MIDDEL")},
            {QStringLiteral("13"), Of(order, "GJELDER")},
            {QStringLiteral("14"), SwapCommaName(companyName)}};
}
