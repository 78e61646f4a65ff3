// The data modules of the two map registers of the laboratory import, where
// a tie of a laboratory's addressee (NMKK51) or code (NMKK50) to one of ours
// can be changed after the import made it:
//
//   TdmEdtTsnLabTilordne / TdmBrwTsnLabTilordne: the addressee ties, with our
//   addressee's code and name beside the laboratory's; a tie is not deleted
//   while samples of its addressee exist;
//   TdmEdtTsnLabTilordneTab / TdmBrwTsnLabTilordneTab: the code ties, with
//   our code and text beside the laboratory's.
//
// Ties are made only by the import, so the modules make none. A changed tie
// is carried over to the samples already imported (CarryOver): the samples
// keep the laboratory's own ids (ORG_VIRID, ORG_MATID, ORG_ANID), so every
// sample of that laboratory that came with the tie's laboratory id gets the
// new target. Each sample and analysis is locked while it is changed; one
// another workstation holds is left and counted apart.
#pragma once

#include "core/uDataModule.h"

// What carrying a tie over did.
struct TTieCarryOver {
    int Changed = 0;   // records changed
    int Locked = 0;    // records another workstation held, left as they were
};

class TdmEdtTsnLabTilordne : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtTsnLabTilordne(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkk51 = nullptr;   // the addressee ties, by LABID+FRAID
    zv::db::TableDataSet* tAdr = nullptr;      // our addressees, by VIRID
    zv::db::TableDataSet* tNmk24 = nullptr;    // the samples, by LABID+AAR+JRNLNR+PRONR

    // The samples of laboratory `labId` that came with the laboratory's
    // addressee `fraid` get our addressee `tilid`.
    TTieCarryOver CarryOver(const QString& labId, const QString& fraid, const QString& tilid);

protected:
    void DataModuleCreate() override;

private:
    void CalcFields(zv::db::DataSet& tie);
};

class TdmBrwTsnLabTilordne : public TdmEdtTsnLabTilordne {
    Q_OBJECT
public:
    explicit TdmBrwTsnLabTilordne(QObject* owner = nullptr);
};

class TdmEdtTsnLabTilordneTab : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtTsnLabTilordneTab(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkk50 = nullptr;   // the code ties, by LABID+FRAID
    zv::db::TableDataSet* tKode = nullptr;     // our codes, by TABID
    zv::db::TableDataSet* tNmk24 = nullptr;    // the samples, by LABID+AAR+JRNLNR+PRONR
    zv::db::TableDataSet* tNmk241 = nullptr;   // the analyses, by PRVID+ANALYSE

    // The samples of laboratory `labId` whose material, and the analyses
    // whose analysis, came with the laboratory's code `fraid` get our code
    // `tilid`.
    TTieCarryOver CarryOver(const QString& labId, const QString& fraid, const QString& tilid);

protected:
    void DataModuleCreate() override;

private:
    void CalcFields(zv::db::DataSet& tie);
};

class TdmBrwTsnLabTilordneTab : public TdmEdtTsnLabTilordneTab {
    Q_OBJECT
public:
    explicit TdmBrwTsnLabTilordneTab(QObject* owner = nullptr);
};
