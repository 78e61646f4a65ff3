/*
 * Finds user records and shared settings in the code table for TCodeTableUsers. FindUser asks Find
 * for kind "I" and Setting asks it for kind "*". When the dataset is a TableDataSet carrying the
 * NMK50 tag, Find goes through Seek, which moves to that index, looks up the key and then puts the
 * order and position back. Otherwise Find visits every bookmark until a row matches. Both paths
 * build the result with Current from the row the dataset is on at that moment. SettingFlagOn turns
 * a setting's stored text into on or off.
 */
#include "UserDirectory.h"

#include "uGlobals.h"

#include "db/DataSet.h"
#include "db/TableDataSet.h"

#include <algorithm>
#include <iterator>

namespace {

// Used both as the tag that must exist on the table and as the index name Seek switches to.
const char* const kCodeTag = "NMK50";

// The flag settings that are on while an office has not stored them.
const char* const kFlagsOnWhenMissing[] = {"KKODER"};

} // namespace

bool SettingFlagOn(const QString& kode, const QString& text)
{
    const QString value = text.trimmed();
    // Blank text falls back to the list: " kkoder " with "" is on, "USELAB" with "" is off.
    if (value.isEmpty())
        return std::any_of(std::begin(kFlagsOnWhenMissing), std::end(kFlagsOnWhenMissing),
                           [&](const char* flag) { return kode.trimmed().compare(QLatin1String(flag), Qt::CaseInsensitive) == 0; });
    // Case-sensitive after trimming: "J " is on, "j" is off.
    return value == QLatin1String("J");
}

std::optional<TUserRecord> TCodeTableUsers::Find(const QString& t, const QString& kode) const
{
    const QString wanted = kode.trimmed();
    // A blank code or a closed dataset gives nothing, with no seek or scan.
    if (wanted.isEmpty() || !codes_.active())
        return std::nullopt;
    if (auto* table = dynamic_cast<zv::db::TableDataSet*>(&codes_);
        table && table->tagNames().contains(QLatin1String(kCodeTag), Qt::CaseInsensitive))
        return Seek(*table, t, wanted);
    zv::db::Field& fT = codes_.field(QStringLiteral("T"));
    zv::db::Field& fKode = codes_.field(QStringLiteral("KODE"));
    std::optional<TUserRecord> found;
    for (zv::db::Bookmark b : codes_.bookmarks()) {
        codes_.visitRow(b, [&] {
            // Only `wanted` is trimmed here. `t` is compared as given, against the trimmed T.
            if (fT.asString().trimmed() == t && fKode.asString().trimmed() == wanted)
                found = Current();
        });
        // Stops at the first match, so with duplicate codes the first row in bookmark order wins.
        if (found)
            break;
    }
    return found;
}

// The record under the code table's own key (kind + code padded to 6); the
// table's order and record are put back afterwards.
std::optional<TUserRecord> TCodeTableUsers::Seek(zv::db::TableDataSet& table, const QString& t,
                                                  const QString& kode) const
{
    const QString order = table.indexName();
    const zv::db::Bookmark at = table.bookmark();
    // The index is switched only when another one (compared case-insensitively) is active.
    const bool reorder = order.compare(QLatin1String(kCodeTag), Qt::CaseInsensitive) != 0;
    if (reorder)
        table.setIndexName(QLatin1String(kCodeTag));
    std::optional<TUserRecord> found;
    // For example, a user code "ABC" is sought as "I" followed by "ABC" padded to six characters.
    if (table.findKey(t + PadRight(kode, 6), true))
        found = Current();
    if (reorder)
        table.setIndexName(order);
    // The position is restored only when there was one and it is still valid. Otherwise the table
    // stays where the seek left it.
    if (at && table.bookmarkValid(at))
        table.gotoBookmark(at);
    return found;
}

TUserRecord TCodeTableUsers::Current() const
{
    // DIVERSE may be absent and then gives an empty text. KODE and TEKST are read through field().
    const zv::db::Field* diverse = codes_.findField(QStringLiteral("DIVERSE"));
    return TUserRecord{codes_.field(QStringLiteral("KODE")).asString(), codes_.field(QStringLiteral("TEKST")).asString(),
                       diverse ? diverse->asString() : QString()};
}

std::optional<TUserRecord> TCodeTableUsers::FindUser(const QString& userCode) const
{
    return Find(QStringLiteral("I"), userCode);
}

QString TCodeTableUsers::Setting(const QString& kode, const QString& defaultValue) const
{
    const auto record = Find(QStringLiteral("*"), kode);
    const QString text = record ? record->Tekst.trimmed() : QString();
    return text.isEmpty() ? defaultValue : text;
}
