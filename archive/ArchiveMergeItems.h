// The merge values of the document merge, as pure functions of the records
// they are read from.
//
// An archive card's letter gets the 63 numbered archive items (the names
// "1" to "63" its template's merge fields refer to) from the card, its
// addressee and what the lookups give: names for address lines, post places,
// the case officer, the addressee's newest status, contact persons, the
// card's copy recipients. An inspection's letter takes the same items with
// five of them from the inspection; the decisions sub-document takes 14 items
// per order or decision.
//
// Each item is computed on its own: a lookup that fails gives an empty value
// and the item's warning number (0 when the card's addressee is not found,
// 192021 for the postal recipient, 5459 for the empty items 54 to 59), and
// the others are still made. A value that is missing (an addressee not
// found, a status never recorded) is empty, never another record's.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

namespace zv::db {
class DataSet;
}

// The archive items are numbered from 1 to this.
constexpr int kArchiveItemCount = 63;

// A record's fields by name (upper case) as text: dates as "dd.MM.yyyy",
// empty when blank.
using TRecordValues = QHash<QString, QString>;
TRecordValues RecordValues(const zv::db::DataSet& record);

// What the archive items read beyond the card and its addressee.
class TArchiveMergeLookups {
public:
    virtual ~TArchiveMergeLookups() = default;
    // The addressee of a code, or of an internal id; nothing when none.
    virtual std::optional<TRecordValues> Addressee(const QString& rekv) const = 0;
    virtual std::optional<TRecordValues> AddresseeByVirid(const QString& virid) const = 0;
    // The addressee's name for address lines (a second name line after CR LF).
    virtual QString LabelName(const QString& rekv) const = 0;
    // POSTSTED of the postcode; nothing when the postcode is not registered.
    virtual std::optional<QString> PostPlace(const QString& postnr) const = 0;
    // The user's name and title (PLSU) by user code.
    virtual QString OfficerName(const QString& code) const = 0;
    virtual QString OfficerTitle(const QString& code) const = 0;
    virtual QString MunicipalityName(const QString& kommunenr) const = 0;
    // The addressee's newest status record.
    virtual std::optional<TRecordValues> NewestStatus(const QString& rekv) const = 0;
    // The contact person of addressee `rekv` with these initials.
    virtual std::optional<TRecordValues> Contact(const QString& rekv, const QString& initials) const = 0;
    // The office's own addressee code (the setting KONTOR).
    virtual QString Office() const = 0;
    // The internal ids of the card's copy recipients, in their order.
    virtual QVector<QString> CopyRecipients(const QString& aar, const QString& jrnlnr) const = 0;
};

struct TMergeValues {
    QVector<std::pair<QString, QString>> Items;   // ("1", value), ... in order
    QVector<int> Warnings;                        // warning numbers, in order
    // The value of an item; empty when there is none.
    QString Value(const QString& name) const;
};

// The archive items of `card`. `addressee` is the card's addressee (nothing
// when it is not found: warning 0); `inspectionDate` gives item 36.
TMergeValues ArchiveMergeItems(const TRecordValues& card, const std::optional<TRecordValues>& addressee,
                               const TArchiveMergeLookups& lookups, const QDate& inspectionDate = {});

// The items of an inspection's letter that the inspection gives: "8" its
// remarks, "9" its case officer's name, "27" the representative, "28" the
// kind, "55" the area. Nothing for any other item.
std::optional<QString> InspectionItemValue(const QString& item, const TRecordValues& inspection,
                                           const QString& officerName);

// The 14 items of one order or decision (NMKMHP) of the decisions
// sub-document; `companyName` is the inspected addressee's name.
QVector<std::pair<QString, QString>> DecisionMergeItems(const TRecordValues& order, const QString& companyName);
