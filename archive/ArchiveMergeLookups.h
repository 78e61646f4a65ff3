// TMergeLookups: what the archive merge items read, from the lookup module
// (addressees, names for address lines, post places, users, municipalities)
// and from tables of the merge module's own (contact persons, statuses, the
// card's copy recipients), so the lookup module's shared tables keep their
// orders and scopes.
#pragma once

#include "ArchiveMergeItems.h"

class TdmLookup;

namespace zv::db {
class TableDataSet;
}

class TMergeLookups : public TArchiveMergeLookups {
public:
    // `contacts` NMK54 by REKV+INITIAL, `statuses` NMK12 by REKV+DTOS(DATO),
    // `copies` NMKKOPI by AAR+JRNLNR.
    TMergeLookups(TdmLookup& lookup, zv::db::TableDataSet& contacts, zv::db::TableDataSet& statuses,
                  zv::db::TableDataSet& copies);

    std::optional<TRecordValues> Addressee(const QString& rekv) const override;
    std::optional<TRecordValues> AddresseeByVirid(const QString& virid) const override;
    QString LabelName(const QString& rekv) const override;
    std::optional<QString> PostPlace(const QString& postnr) const override;
    QString OfficerName(const QString& code) const override;
    QString OfficerTitle(const QString& code) const override;
    QString MunicipalityName(const QString& kommunenr) const override;
    std::optional<TRecordValues> NewestStatus(const QString& rekv) const override;
    std::optional<TRecordValues> Contact(const QString& rekv, const QString& initials) const override;
    QString Office() const override;
    QVector<QString> CopyRecipients(const QString& aar, const QString& jrnlnr) const override;

private:
    TdmLookup& lookup_;
    zv::db::TableDataSet& contacts_;
    zv::db::TableDataSet& statuses_;
    zv::db::TableDataSet& copies_;
};
