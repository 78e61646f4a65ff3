#include "UserDirectory.h"

#include "db/DataSet.h"

std::optional<TUserRecord> TCodeTableUsers::Find(const QString& t, const QString& kode) const
{
    const QString wanted = kode.trimmed();
    if (wanted.isEmpty() || !codes_.active())
        return std::nullopt;
    zv::db::Field& fT = codes_.field(QStringLiteral("T"));
    zv::db::Field& fKode = codes_.field(QStringLiteral("KODE"));
    zv::db::Field& fTekst = codes_.field(QStringLiteral("TEKST"));
    zv::db::Field* fDiverse = codes_.findField(QStringLiteral("DIVERSE"));
    std::optional<TUserRecord> found;
    for (zv::db::Bookmark b : codes_.bookmarks()) {
        codes_.visitRow(b, [&] {
            if (fT.asString().trimmed() == t && fKode.asString().trimmed() == wanted)
                found = TUserRecord{fKode.asString(), fTekst.asString(), fDiverse ? fDiverse->asString() : QString()};
        });
        if (found)
            break;
    }
    return found;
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
