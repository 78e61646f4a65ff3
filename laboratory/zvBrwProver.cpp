/*
 * The sample list, standing alone or docked in a series window or list. Before the module is
 * created it is given a callback that reads the host's REKV, and its table is switched to the
 * host's sample table when the module has that table. Every data change re-emits as sampleChanged,
 * which the series list uses to follow the current sample. PrintList prints labels for the current
 * series, taken from the current sample or, when there is none, from the host.
 */
#include "zvBrwProver.h"

#include "LabListFields.h"
#include "LabRowNames.h"
#include "zvEdtProver.h"
#include "zvdmBrwProver.h"

#include "framework/ListReadRight.h"
#include "framework/PrintLibraries.h"
#include "framework/uFrmEdit.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/TableDataSet.h"

TfrmBrwProver::TfrmBrwProver(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwProver"));
    setWindowTitle(QStringLiteral("Prøver"));
    Kind = akLab;
    RequireReadRight(*this);
    CreateModule();
}

TdmBrwProver* TfrmBrwProver::Module() const
{
    return static_cast<TdmBrwProver*>(DataModule);
}

void TfrmBrwProver::CreateModule()
{
    auto* dm = static_cast<TdmBrwProver*>(
        CreateDataModule([](QObject* owner) { return new TdmBrwProver(owner); }, QStringLiteral("dmBrwProver")));
    // The module asks for the host's REKV through this callback whenever it needs it.
    dm->HostRekv = [this] { return HostRekv(); };
    // Docked in a series window, the samples open in the table that
    // window's series keeps them in, not first in those in work.
    if (const QString table = HostSampleTable();
        !table.isEmpty() && table.compare(dm->tNmkAar->tableName(), Qt::CaseInsensitive) != 0 && dm->HasTable(table))
        dm->tNmkAar->setTableName(table);
    dm->DoCreate();
    SetListDataSet(dm->tNmkAar);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtProver(owner); };
    PrimaryKey = QStringLiteral("PRVNR");
    // Any change, including a single field, emits sampleChanged.
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this] { emit sampleChanged(); });
}

// The sample table of the series window the list is docked in; empty when
// it stands alone.
QString TfrmBrwProver::HostSampleTable() const
{
    // Walks outward through the parents. The first record window or list found decides, with the
    // record window tested first at each level, even when the name it gives is empty.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* record = qobject_cast<TfrmEdit*>(w))
            return record->ChildTableName();
        if (auto* list = qobject_cast<TfrmBrowse*>(w))
            return list->ChildTableName();
    }
    return {};
}

QString TfrmBrwProver::HostRekv() const
{
    const zv::db::DataSet* host = ParentDataSet;
    // Empty when there is no host, the host is inactive or empty, or it has no REKV field.
    if (!host || !host->active() || host->isEmpty() || !host->findField(QStringLiteral("REKV")))
        return {};
    return FieldText(*host, "REKV");
}

QString TfrmBrwProver::HostSeriesKey() const
{
    const zv::db::DataSet* host = ParentDataSet;
    if (!host || !host->active() || host->isEmpty() || !host->findField(QStringLiteral("PAAR")))
        return {};
    // PAAR is padded to width 2 and JRNLNR to width 4, then the two are joined.
    return PadRight(FieldText(*host, "PAAR"), 2) + PadRight(FieldText(*host, "JRNLNR"), 4);
}

QString TfrmBrwProver::CurrentSampleCaption() const
{
    const zv::db::TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty())
        return {};
    // The caption is the Nr and Material fields separated by a space; it is empty when there is no
    // current sample.
    return FieldText(*t, "Nr") + QLatin1Char(' ') + FieldText(*t, "Material");
}

QString TfrmBrwProver::CurrentRowName()
{
    const zv::db::TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty())
        return TfrmBrowse::CurrentRowName();
    return SampleRowName(*t);
}

void TfrmBrwProver::PrintList()
{
    const zv::db::TableDataSet* t = ListTable();
    // The series as PAAR + JRNLNR: the labels read the table its samples are in.
    const QString series = t && t->active() && !t->isEmpty()
                               ? PadRight(FieldText(*t, "PAAR"), 2) + PadRight(FieldText(*t, "JRNLNR"), 4)
                               : HostSeriesKey();
    // The BARCOD setting picks the barcode report; otherwise the plain labels are printed.
    const bool barcode = dmLookup && dmLookup->SettingFlag(QStringLiteral("BARCOD"));
    PrintReport(DataPath, barcode ? QStringLiteral("LabBarcode") : QStringLiteral("LabEtiketter"), series, false, 4,
                QStringLiteral("Lab-etiketter"));
}
