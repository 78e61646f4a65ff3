#include "zvdmEdtLab.h"

#include "LabListFields.h"
#include "LabTables.h"
#include "SeriesNumbering.h"
#include "SeriesStatus.h"

#include "core/DivDataSlots.h"
#include "core/TableRules.h"
#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QHash>
#include <QTime>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

const QString kSamplesInWork = QStringLiteral("NMK21.DBF");
const QString kSampleOrder = QStringLiteral("PRVNR");
// More numbers in a row still in use means a damaged table.
constexpr int kMostSeriesPassedOver = 10000;

// The fields of a sample row that a copy never takes over. A copy is a new
// sample that nobody has analysed: it never takes the answers.
bool KeptOutOfCopy(const QString& name, bool asProject)
{
    static const QStringList always{QStringLiteral("PAAR"), QStringLiteral("JRNLNR"), QStringLiteral("MERKNAD"),
                                    QStringLiteral("PK_PROVE")};
    static const QStringList project{QStringLiteral("IDENT"), QStringLiteral("REFERANSE")};
    const QString upper = name.toUpper();
    return always.contains(upper) || upper.startsWith(QStringLiteral("SV")) || (asProject && project.contains(upper));
}

} // namespace

TdmEdtLab::TdmEdtLab(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtLab"));
    tNmkJr = AddTable(QStringLiteral("tNmkJr"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR1"));
    tFind = AddTable(QStringLiteral("tFind"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR1"));
    jrProsjekt = AddTable(QStringLiteral("jrProsjekt"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR4"));
    GenPfil = AddTable(QStringLiteral("GenPfil"), kSamplesInWork, kSampleOrder, kTagNotOpened);
    GenPFilSource = AddTable(QStringLiteral("GenPFilSource"), kSamplesInWork, kSampleOrder, kTagNotOpened);
    for (TableDataSet* t : {GenPfil, GenPFilSource})
        t->setOemTranslate(true);

    tNmkJr->setHandler(DataSetEvent::AfterInsert, [this](DataSet& ds) { tNmkJrAfterInsert(ds); });
    tNmkJr->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { tNmkJrBeforePost(ds); });
    tNmkJr->setHandler(DataSetEvent::AfterPost, [this](DataSet& ds) { tNmkJrAfterPost(ds); });
    tNmkJr->setHandler(DataSetEvent::BeforeDelete, [this](DataSet& ds) { tNmkJrBeforeDelete(ds); });
}

void TdmEdtLab::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    Relations << ReferencesTo(QStringLiteral("NMKJR"));
}

// ---------------------------------------------------------------- a new series

void TdmEdtLab::tNmkJrAfterInsert(DataSet& series)
{
    const QDate today = zv::sys::Clock::current().today();
    series.field(QStringLiteral("PDATO")).setValue(today);
    series.field(QStringLiteral("STARTDATO")).setValue(today);
}

void TdmEdtLab::tNmkJrBeforePost(DataSet& series)
{
    if (series.state() == DataSetState::Insert)
        NumberNewSeries(series);
}

// The number is read and written under the semaphore, which stays taken
// until the series is on file. When the numbering fails the semaphore is let
// go at once: the user reads the reason while other workstations go on.
void TdmEdtLab::NumberNewSeries(DataSet& series)
{
    pendingYear_.clear();
    HoldSemaphoreForPost(series);
    try {
        tFind->refresh();
        tFind->last();
        const bool empty = tFind->isEmpty();
        const QString lastPaar = empty ? QString() : FieldText(*tFind, "PAAR");
        const QString lastJrnlNr = empty ? QString() : FieldText(*tFind, "JRNLNR");
        const int year = zv::sys::Clock::current().today().year();
        TSeriesNumberError error;
        std::optional<TSeriesNumber> next = NextSeriesNumber(lastPaar, lastJrnlNr, year, &error);
        if (!next)
            throw TZvError(error.Text);
        const bool newYear = next->NewYear;
        auto* seriesTable = qobject_cast<TableDataSet*>(&series);
        TableDataSet& numbered = seriesTable ? *seriesTable : *tNmkJr;
        // A deleted series keeps its number: its record stays in the file
        // until the table is packed, and samples or the change log may still
        // name it. The next free number is taken instead.
        for (int passed = 0;; ++passed) {
            SetFieldValue(series, "PAAR", next->Paar);
            SetFieldValue(series, "JRNLNR", next->JrnlNr);
            if (!KeyTaken(numbered, QStringLiteral("NMKJR1"), true) && !KeyStillNamed(numbered, QStringLiteral("JRNLNR")))
                break;
            next = NextSeriesNumber(next->Paar, next->JrnlNr, year, &error);
            if (!next || passed == kMostSeriesPassedOver)
                throw TZvError(next ? QStringLiteral("Alle serienumre etter ") + lastJrnlNr.trimmed()
                                          + QStringLiteral(" er fortsatt i bruk.")
                                    : error.Text);
        }
        QString key;
        NextKey(*tNmkJr, QStringLiteral("PK_SERIE"), key, true, QStringLiteral("PK_SERIE"));
        SetFieldValue(series, "BESVART", QString::fromLatin1(SeriesStatus::Working));
        SetFieldValue(series, "PK_SERIE", key);
        if (newYear)
            pendingYear_ = next->Paar;
    } catch (...) {
        pendingYear_.clear();
        Semaphore().Release();
        throw;
    }
}

void TdmEdtLab::tNmkJrAfterPost(DataSet& series)
{
    LogChange(FieldText(series, "PK_SERIE"), QStringLiteral("E"));
    if (pendingYear_.isEmpty())
        return;
    const QString paar = pendingYear_;
    pendingYear_.clear();
    StartYear(paar);
}

// The tables a year's series need once they are transferred: its samples and
// its results. They are made after the series is on file, so nobody waits
// for them; a failure says so and leaves the series as it is.
void TdmEdtLab::StartYear(const QString& paar)
{
    const QString folder = GetDataPath();
    const QStringList files{QStringLiteral("NMK20") + paar + QStringLiteral(".DBF"),
                            QStringLiteral("NMK27") + paar + QStringLiteral(".DBF")};
    // On the server both are told of in one message: they are made there.
    const QString onServer = MissingOnServerText(files);
    QStringList missing;
    if (!ServerMode)
        for (const QString& file : files)
            if (!EnsureLabTable(folder, file))
                missing << file;
    if (OnNewYear)
        OnNewYear(paar);
    if (!onServer.isEmpty()) {
        zv::sys::Dialogs::current().message(onServer);
        return;
    }
    if (!missing.isEmpty()) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lage årets tabeller for laboratorieprøver: ")
                                          + missing.join(QStringLiteral(", ")));
        return;
    }
    zv::sys::DialogMessage greeting;
    greeting.text = QStringLiteral("Godt nytt år fra Vorlix!");
    greeting.systemModal = true;
    zv::sys::Dialogs::current().ask(greeting);
}

// ---------------------------------------------------------------- delete

void TdmEdtLab::tNmkJrBeforeDelete(DataSet& series)
{
    TableBeforeDelete(static_cast<TableDataSet&>(series));
    LogChange(FieldText(series, "PK_SERIE"), QStringLiteral("D"));
}

// A series goes only while no sample table holds its samples: those in work
// (the relation), and those of a transferred series in the year's table.
void TdmEdtLab::TableBeforeDelete(TableDataSet& table)
{
    TdmSemaphor::TableBeforeDelete(table);
    if (&table != tNmkJr && &table != tFind)
        return;
    const QString paar = FieldText(table, "PAAR");
    const QString yearTable = QStringLiteral("NMK20") + paar + QStringLiteral(".DBF");
    if (!HasSamples(yearTable, paar, FieldText(table, "JRNLNR")))
        return;
    zv::sys::Dialogs::current().message(RelatedDataText(yearTable));
    throw zv::db::Abort();
}

// ---------------------------------------------------------------- samples

bool TdmEdtLab::OpenSampleTable(TableDataSet& table, const QString& fileName)
{
    if (!HasTable(fileName))
        return false;
    if (table.active() && table.tableName().compare(fileName, Qt::CaseInsensitive) == 0) {
        table.clearScope();
        table.refresh();
        return true;
    }
    table.close();
    table.setTableName(fileName);
    table.setIndexName(kSampleOrder);
    table.open();
    return true;
}

bool TdmEdtLab::HasSamples(const QString& tableFile, const QString& paar, const QString& jrnlnr)
{
    if (!OpenSampleTable(*GenPFilSource, tableFile))
        return false;
    return GenPFilSource->findKey(PadRight(paar, 2) + PadRight(jrnlnr, 4), false);
}

std::vector<TSampleAnswers> TdmEdtLab::SeriesAnswers(const QString& paar, const QString& jrnlnr,
                                                     const QString& sampleTable)
{
    std::vector<TSampleAnswers> rows;
    if (!OpenSampleTable(*GenPFilSource, sampleTable))
        return rows;
    const QString series = PadRight(paar, 2) + PadRight(jrnlnr, 4);
    GenPFilSource->setScope(series, series);
    for (GenPFilSource->first(); !GenPFilSource->eof(); GenPFilSource->next()) {
        TSampleAnswers row;
        for (int i = 0; i < kAnalysisSlots; ++i) {
            row.Codes[size_t(i)] = GenPFilSource->field(AnalysisFieldName(i)).asString();
            row.Answers[size_t(i)] = GenPFilSource->field(AnswerFieldName(i)).asString();
        }
        rows.push_back(row);
    }
    GenPFilSource->clearScope();
    return rows;
}

bool TdmEdtLab::AllAnalysesAnswered(const QString& paar, const QString& jrnlnr)
{
    return SeriesAnswered(SeriesAnswers(paar, jrnlnr));
}

int TdmEdtLab::CopySamples(const TSampleCopy& copy)
{
    // The source rows are read first, so a copy into the same table never
    // meets its own new rows.
    QList<QHash<QString, QVariant>> rows;
    if (OpenSampleTable(*GenPFilSource, copy.SourceTable)) {
        const QString series = PadRight(copy.SourcePaar, 2) + PadRight(copy.SourceJrnlNr, 4);
        GenPFilSource->setScope(series, series);
        for (GenPFilSource->first(); !GenPFilSource->eof(); GenPFilSource->next()) {
            QHash<QString, QVariant> row;
            for (const zv::db::Field* f : GenPFilSource->dataFields())
                row.insert(f->name().toUpper(), f->value());
            rows << row;
        }
        GenPFilSource->clearScope();
    }
    if (rows.isEmpty())
        return 0;
    if (!OpenSampleTable(*GenPfil, kSamplesInWork))
        throw TZvError(QStringLiteral("Finner ikke ") + kSamplesInWork);
    int copied = 0;
    for (const QHash<QString, QVariant>& row : rows) {
        GenPfil->append();
        try {
            for (zv::db::Field* f : GenPfil->dataFields()) {
                const QString name = f->name().toUpper();
                if (KeptOutOfCopy(name, copy.AsProject) || !row.contains(name))
                    continue;
                f->setValue(f->type() == FieldType::Date ? QVariant(copy.Today) : row.value(name));
            }
            SetFieldValue(*GenPfil, "PAAR", copy.Paar);
            SetFieldValue(*GenPfil, "JRNLNR", copy.JrnlNr);
            if (copy.AsProject)
                SetFieldValue(*GenPfil, "TATTKL", copy.TakenTime);
            QString key;
            NextKey(*GenPfil, QStringLiteral("PK_PROVE"), key, true, QStringLiteral("PK_PROVE"));
            SetFieldValue(*GenPfil, "PK_PROVE", key);
            GenPfil->post();
        } catch (...) {
            GenPfil->cancel();
            throw;
        }
        ++copied;
    }
    return copied;
}

// ---------------------------------------------------------------- finding series

bool TdmEdtLab::FindSeries(const QString& paar, const QString& jrnlnr)
{
    tFind->refresh();
    return tFind->findKey(SeriesOrderKey(paar, PadRight(jrnlnr, 4)), true);
}

bool TdmEdtLab::LastSeriesOfProject(const QString& project)
{
    const QString key = PadRight(project, 4);
    if (key.trimmed().isEmpty())
        return false;
    jrProsjekt->refresh();
    jrProsjekt->setScope(key, key);
    jrProsjekt->last();
    const bool found = !jrProsjekt->isEmpty();
    const uint32_t recno = found ? jrProsjekt->recNo() : 0;
    jrProsjekt->clearScope();
    if (found)
        jrProsjekt->gotoRecNo(recno);
    return found;
}

TSeriesDefaults TdmEdtLab::DefaultsFor(const QString& rekv)
{
    TSeriesDefaults d;
    if (!dmLookup)
        return d;
    if (dmLookup->FindAdr(rekv, false)) {
        const DataSet& adr = dmLookup->AdrTable(false);
        d.AntSvar = adr.field(QStringLiteral("ANTSVAR")).asString();
        d.SvarBrev = FieldText(adr, "SVARBREV");
        const QString divdata = FieldText(adr, "DIVDATA");
        d.Sprache = DivDataPart(divdata, kDivLanguage).trimmed();
        d.Faktura = FieldText(adr, "FAKTURA");
        d.Rabatt = DivDataPart(divdata, kDivDiscount);
    }
    d.Gjelder = dmLookup->CodeText(QStringLiteral("*"), QStringLiteral("GJELDE")).trimmed();
    d.Prosedyre = dmLookup->CodeText(QStringLiteral("*"), QStringLiteral("PROSED")).trimmed();
    d.TattAv = dmLookup->CodeText(QStringLiteral("*"), QStringLiteral("PROVET")).trimmed();
    return d;
}
