// TDmEdtAdrMain: the data module of the addressee record window. It owns the
// addressee being edited (NMKADR) with its water-works data (NMK56), its
// status history (NMK12) and its inspection-site data (NMKMHV), and keeps the
// rules every saved addressee obeys:
//
//   - a new addressee is active and gets its categories from the user's rights;
//   - its internal id VIRID is taken once, at the first save, under the
//     semaphore record, so two workstations never take the same id;
//   - the name is never blank, and the "÷" mark and AKTIV agree (AdrActiveRule.h);
//   - an inspection site the user makes inactive may be marked "Opphørt" with
//     a status record of its own;
//   - an addressee is not deleted while an archive card, a case, an
//     inspection sample, inspection-site data or a laboratory series refers
//     to it.
//
// Messages go through the dialog service; the module builds no window.
#pragma once

#include "TurnMemo.h"

#include "core/uDataModuleSemaphor.h"

#include <optional>

class TDmEdtAdrMain : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TDmEdtAdrMain(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMkadr = nullptr;   // NMKADR by REKV
    zv::db::TableDataSet* tNMK56 = nullptr;    // water works of the addressee's VANNVERK
    zv::db::TableDataSet* tNmk12 = nullptr;    // status history by REKV+DTOS(DATO)
    zv::db::TableDataSet* tNmkMhv = nullptr;   // inspection-site data by VIRID

    // The record window says that the user is unticking "Aktiv" (true) or
    // not (false); after the next save an inspection site that was made
    // inactive is offered the status "Opphørt".
    void SetEndingActivity(bool on) { endingActivity_ = on; }
    bool EndingActivity() const { return endingActivity_; }

    // The highest addressee code in use that begins with `prefix`; nothing
    // when none does.
    std::optional<QString> LastCodeWithPrefix(const QString& prefix);
    // The REKV of another addressee (not `ownRekv`) with this name (compared
    // in upper case); nothing when there is none.
    std::optional<QString> OtherAddresseeNamed(const QString& navn, const QString& ownRekv);
    // True when an addressee with this code exists.
    bool RekvExists(const QString& rekv);
    // True when some addressee is attached to the addressee `rekv`.
    bool HasAttachedAddressees(const QString& rekv);
    // The inspection-site record of the current addressee: found, or a blank
    // one appended (its VIRID is stamped when it is posted).
    void FindOrAppendMhv();

protected:
    void DataModuleCreate() override;

private:
    void AdrAfterInsert();
    void AdrBeforePost();
    void AdrAfterPost();
    void AdrAfterScroll();
    void AssignVirid();
    void PostPendingWaterWorks();
    void OfferEndOfActivity();
    void WriteEndedStatus();

    // A second cursor on NMKADR for the look-ups, so the edited record never moves.
    zv::db::TableDataSet* tAdrSeek_ = nullptr;
    bool endingActivity_ = false;
    TTurnMemo attached_;
    // The water works scoped in this turn.
    TTurnMemo scopedWaterWorks_;
};
