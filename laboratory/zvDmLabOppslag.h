// TdmLabOppslag: the laboratory's shared, read-only lookups of the run. The
// program block creates the one instance (the global `dmLabOppslag`) after
// the start-up module and before the main window; it lives until the program
// ends. Its creation makes sure the limit table NMK66 and the sampling-place
// table NMK60 exist with sound indexes, then loads, through one SQL
// connection, the analysis codes, material codes, limit rows, projects and
// names of analysis set-ups into memory datasets that the sample, analysis
// and series windows read without opening a table.
//
// The datasets are a snapshot of the start: later changes of NMK50 or NMK66
// are seen at the next start. Packed values (unit, number format, detection
// limit, norm, set-up type) are read through the code-record classes of
// labtext/LabCodeFields.h, never at positions of their own.
#pragma once

#include "core/uDataModule.h"

#include "db/MemDataSet.h"

#include <QString>

#include <memory>

namespace zv::sql {
class Connection;
}

class TdmLabOppslag;

// The laboratory lookups of the run (null before the program block made them).
extern TdmLabOppslag* dmLabOppslag;

class TdmLabOppslag : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmLabOppslag(QObject* owner = nullptr);
    ~TdmLabOppslag() override;

    // Analysis codes (kind "E"): tabid, kode, tekst, benevning (unit),
    // format (number format of answers), deteksjon (detection limit); by tekst.
    zv::db::MemDataSet* cdsAnalyser = nullptr;
    // Material codes (kind "D"): tabid, kode, tekst; by tekst.
    zv::db::MemDataSet* cdsMaterialer = nullptr;
    // Every limit row of NMK66; by materiale, analyse and dato.
    zv::db::MemDataSet* cdsGrenser = nullptr;
    // Projects (kind "L"): kode, tekst; by kode.
    zv::db::MemDataSet* cdsProsjekter = nullptr;
    // Names of analysis set-ups (kind "J"): kode, tekst, norm, type; by kode.
    zv::db::MemDataSet* cdsOppsettNavn = nullptr;

    // Creates NMK66 and NMK60 when missing, rebuilds their indexes when no
    // other workstation has them open, then loads every dataset. A dataset
    // that cannot be loaded stops the loading with TZvError: the error met,
    // the dataset's name and position among the module's components, whether
    // it is open, and the connection string.
    void PrepareLookups();

    // The index definitions the two guarded tables are checked against.
    static const char* const kNmk66Indexes;
    static const char* const kNmk60Indexes;

protected:
    void DataModuleCreate() override;

private:
    struct Load;
    void DeclareDataSets();
    void LoadDataSet(const Load& load, int position);
    std::shared_ptr<zv::sql::Connection> Connection();

    std::shared_ptr<zv::sql::Connection> connection_;
};
