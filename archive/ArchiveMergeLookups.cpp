#include "ArchiveMergeLookups.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

using zv::db::TableDataSet;

TMergeLookups::TMergeLookups(TdmLookup& lookup, TableDataSet& contacts, TableDataSet& statuses, TableDataSet& copies)
    : lookup_(lookup), contacts_(contacts), statuses_(statuses), copies_(copies)
{
}

std::optional<TRecordValues> TMergeLookups::Addressee(const QString& rekv) const
{
    if (!lookup_.FindAdr(rekv.trimmed(), false))
        return std::nullopt;
    return RecordValues(lookup_.AdrTable(false));
}

std::optional<TRecordValues> TMergeLookups::AddresseeByVirid(const QString& virid) const
{
    if (!lookup_.FindAdr(virid, true))
        return std::nullopt;
    return RecordValues(lookup_.AdrTable(true));
}

QString TMergeLookups::LabelName(const QString& rekv) const
{
    QString name;
    lookup_.AdrLabelName(rekv, name);
    return name;
}

std::optional<QString> TMergeLookups::PostPlace(const QString& postnr) const
{
    if (postnr.trimmed().isEmpty() || !lookup_.tNMk52->findKey(PadRight(postnr.trimmed(), 4), true))
        return std::nullopt;
    return Text(*lookup_.tNMk52, "POSTSTED").trimmed();
}

QString TMergeLookups::OfficerName(const QString& code) const
{
    QString name;
    lookup_.GetSaksbehNavn(code, name);
    return name;
}

QString TMergeLookups::OfficerTitle(const QString& code) const
{
    if (code.trimmed().isEmpty())
        return {};
    TableDataSet& users = *lookup_.tSaksbeh;
    users.setQuery({});
    return users.findKey(QStringLiteral("I") + PadRight(code.trimmed(), 6), true) ? Text(users, "PLSU").trimmed() : QString();
}

QString TMergeLookups::MunicipalityName(const QString& kommunenr) const
{
    QString name;
    if (!kommunenr.trimmed().isEmpty())
        lookup_.GetKommune(kommunenr.trimmed(), name);
    return name;
}

std::optional<TRecordValues> TMergeLookups::NewestStatus(const QString& rekv) const
{
    const QString key = PadRight(rekv.trimmed(), 6);
    statuses_.refresh();
    statuses_.setScope(key, key);
    struct Unscope {
        TableDataSet& t;
        ~Unscope() { t.clearScope(); }
    } unscope{statuses_};
    statuses_.last();
    if (statuses_.isEmpty())
        return std::nullopt;
    return RecordValues(statuses_);
}

std::optional<TRecordValues> TMergeLookups::Contact(const QString& rekv, const QString& initials) const
{
    if (rekv.trimmed().isEmpty() || initials.trimmed().isEmpty())
        return std::nullopt;
    if (!contacts_.findKey(PadRight(rekv.trimmed(), 6) + PadRight(initials.trimmed(), 3), true))
        return std::nullopt;
    return RecordValues(contacts_);
}

QString TMergeLookups::Office() const
{
    QString office;
    lookup_.GetKontor(office);
    return office;
}

QVector<QString> TMergeLookups::CopyRecipients(const QString& aar, const QString& jrnlnr) const
{
    QVector<QString> virids;
    const QString key = aar + jrnlnr;
    if (key.trimmed().isEmpty())
        return virids;
    copies_.refresh();
    copies_.setScope(key, key);
    for (copies_.first(); !copies_.eof(); copies_.next())
        virids << Text(copies_, "VIRID");
    copies_.clearScope();
    return virids;
}
