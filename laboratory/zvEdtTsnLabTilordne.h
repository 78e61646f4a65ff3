// The record windows of the import's map registers: an addressee tie
// (TfrmEdtTsnLabTilordne, "Tilordnet adressat") and a code tie
// (TfrmEdtTsnLabTilordneTab, "Tabelltilordning"). Each shows what the
// laboratory sent ("Adressat registrert på lab", "Posten registrert på lab")
// and the record of ours it is tied to ("Skal automatisk konverteres til").
// After a change is saved the user may carry it over at once: every sample
// already imported from that laboratory with the laboratory's id of the
// tie then gets the new target, and the user is told how many records
// changed (and how many another workstation held).
#pragma once

#include "framework/uFrmEdit.h"

#include <functional>

class QLineEdit;
class TVxDbLookUp;
class TdmEdtTsnLabTilordne;
class TdmEdtTsnLabTilordneTab;
struct TTieCarryOver;

// What the two windows share: the tie's module and table, no new ties, and
// the offer to carry a saved change over.
class TfrmEdtTsnLabTie : public TfrmEdit {
    Q_OBJECT
public:
    bool Save() override;

protected:
    TfrmEdtTsnLabTie(QWidget* owner, const QString& name, const QString& caption, const QString& primaryKey);
    // The tie's module, made and opened, and the table of its ties.
    void UseModule(QObject* module, zv::db::TableDataSet* ties);
    // Carries the saved tie of laboratory `labId` and its id `fraid` over to `tilid`.
    virtual TTieCarryOver CarryOver(const QString& labId, const QString& fraid, const QString& tilid) = 0;
    // A group "Skal automatisk konverteres til" with the lookup of TILID in
    // a row of `rowHeight`; the lookup is made but not yet bound.
    QWidget* TargetGroup(int rowHeight, const QString& caption, TVxDbLookUp*& lookup);
};

class TfrmEdtTsnLabTilordne : public TfrmEdtTsnLabTie {
    Q_OBJECT
public:
    explicit TfrmEdtTsnLabTilordne(QWidget* owner = nullptr);

    TdmEdtTsnLabTilordne* Module() const { return module_; }

protected:
    TTieCarryOver CarryOver(const QString& labId, const QString& fraid, const QString& tilid) override;

private:
    TdmEdtTsnLabTilordne* module_ = nullptr;
    TVxDbLookUp* edTilId = nullptr;
    QLineEdit* dbeNavn = nullptr;
    QLineEdit* dbeAdresse = nullptr;
    TVxDbLookUp* edPostnr = nullptr;
};

class TfrmEdtTsnLabTilordneTab : public TfrmEdtTsnLabTie {
    Q_OBJECT
public:
    explicit TfrmEdtTsnLabTilordneTab(QWidget* owner = nullptr);

    TdmEdtTsnLabTilordneTab* Module() const { return module_; }

protected:
    TTieCarryOver CarryOver(const QString& labId, const QString& fraid, const QString& tilid) override;

private:
    void FollowKind();

    TdmEdtTsnLabTilordneTab* module_ = nullptr;
    TVxDbLookUp* edTilId = nullptr;
    QLineEdit* dbeKode = nullptr;
    QLineEdit* dbeTekst = nullptr;
    QLineEdit* dbePlsu = nullptr;
};

// Asks whether a saved tie is carried over to the samples already imported
// ("Vil du oppdatere alle prøveregistreringene nå?") and, on Yes, runs
// `carry` and tells the user what it changed.
void OfferCarryOver(const std::function<TTieCarryOver()>& carry);
