// The data modules of the laboratory's code windows: the analysis codes
// (kind "E") and the material codes (kind "D") of the code table NMK50.
// Samples and analyses refer to these records by their record id (TABID),
// never by their code, so a new code record gets its id under the semaphore
// record, held until the record is written; a refused semaphore aborts the
// post and the record is not stored. A stored record keeps its id.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEdtNMk24Tab : public TdmSemaphor {
    Q_OBJECT
public:
    zv::db::TableDataSet* tNmk24Tab = nullptr;   // NMK50 by T+KODE, the records of the module's kind

    // The kind letter of the module's records ("E" or "D").
    const QString& KindLetter() const { return kind_; }

protected:
    TdmEdtNMk24Tab(QObject* owner, const QString& kind);
    void DataModuleCreate() override;

private:
    void tNmk24TabBeforePost(zv::db::DataSet& code);

    QString kind_;
};

// The analysis codes ("Analyser").
class TdmEdtNMk24TabAnalyse : public TdmEdtNMk24Tab {
    Q_OBJECT
public:
    explicit TdmEdtNMk24TabAnalyse(QObject* owner = nullptr);
};

// The material codes ("Prøvematerialer").
class TdmEdtNMk24TabMateriale : public TdmEdtNMk24Tab {
    Q_OBJECT
public:
    explicit TdmEdtNMk24TabMateriale(QObject* owner = nullptr);
};
