#include "zvDmLabOppslag.h"

#include "LabTables.h"
#include "SeriesCodeTexts.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"

#include "db/SqlDataSet.h"
#include "labtext/LabCodeFields.h"

#include <functional>

using zv::db::DataSet;
using zv::db::FieldType;
using zv::db::MemDataSet;
using zv::db::MemIndexOptions;

TdmLabOppslag* dmLabOppslag = nullptr;

const char* const TdmLabOppslag::kNmk66Indexes = "NMK66,MATERIALE+ANALYSE+STR(99999999-VAL(DTOS(DATO)))";
const char* const TdmLabOppslag::kNmk60Indexes = "NMK60,REKV+STED,NMK602,REKV+TEKST,NMK603,PK_PUNKT";

// One dataset of the module: its query and how a row of the query becomes a
// row of the dataset.
struct TdmLabOppslag::Load {
    MemDataSet* target;
    const char* sql;
    std::function<void(const DataSet& row, DataSet& target)> fill;
};

namespace {

// The components of the module as the creation order counts them: the
// connection, the five queries, the five providers, then the five datasets.
constexpr int kFirstDataSetPosition = 11;

// Copies the named columns as they are (text padded to the dataset's width).
void CopyColumns(const DataSet& row, DataSet& target, std::initializer_list<const char*> fields)
{
    for (const char* name : fields) {
        zv::db::Field& to = target.field(QString::fromLatin1(name));
        const QVariant value = row.field(QString::fromLatin1(name)).value();
        if (to.type() == FieldType::String)
            to.setValue(value.toString().leftJustified(to.size(), QLatin1Char(' '), true));
        else
            to.setValue(value);
    }
}

void SetText(DataSet& target, const char* field, const QString& text)
{
    zv::db::Field& to = target.field(QString::fromLatin1(field));
    to.setValue(text.leftJustified(to.size(), QLatin1Char(' '), true));
}

MemDataSet* NewDataSet(QObject* owner, const char* name)
{
    auto* ds = new MemDataSet(owner);
    ds->setName(QString::fromLatin1(name));
    return ds;
}

void TextFields(MemDataSet& ds, std::initializer_list<std::pair<const char*, int>> fields)
{
    for (const auto& [name, width] : fields)
        ds.addField(QString::fromLatin1(name), FieldType::String, width);
}

// The orders of the code datasets: by code, and by text without regard to case.
void CodeOrders(MemDataSet& ds, const char* active)
{
    ds.addIndex(QStringLiteral("nmk50"), QStringLiteral("kode"));
    ds.addIndex(QStringLiteral("nmk502"), QStringLiteral("tekst"), MemIndexOptions{true, false});
    ds.setIndexName(QString::fromLatin1(active));
}

} // namespace

TdmLabOppslag::TdmLabOppslag(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmLabOppslag"));
    DeclareDataSets();
    dmLabOppslag = this;
    InstallSeriesAnswerRule();
}

TdmLabOppslag::~TdmLabOppslag()
{
    if (dmLabOppslag == this)
        dmLabOppslag = nullptr;
}

void TdmLabOppslag::DeclareDataSets()
{
    cdsAnalyser = NewDataSet(this, "cdsAnalyser");
    TextFields(*cdsAnalyser, {{"tabid", 7}, {"kode", 6}, {"tekst", 30}, {"benevning", 8}, {"format", 5},
                              {"deteksjon", 5}});
    CodeOrders(*cdsAnalyser, "nmk502");

    cdsMaterialer = NewDataSet(this, "cdsMaterialer");
    TextFields(*cdsMaterialer, {{"tabid", 7}, {"kode", 6}, {"tekst", 30}});
    CodeOrders(*cdsMaterialer, "nmk502");

    cdsGrenser = NewDataSet(this, "cdsGrenser");
    TextFields(*cdsGrenser, {{"materiale", 6}, {"analyse", 4}});
    cdsGrenser->addField(QStringLiteral("dato"), FieldType::Date);
    TextFields(*cdsGrenser, {{"normer", 25}, {"reftil", 1}});
    for (const char* bound : {"laksept", "lnormal", "hnormal", "haksept"})
        cdsGrenser->addField(QString::fromLatin1(bound), FieldType::Float, 13, 3);
    TextFields(*cdsGrenser, {{"veilnorm", 10}});
    cdsGrenser->addIndex(QStringLiteral("NMK66"), QStringLiteral("materiale;analyse;dato"));
    cdsGrenser->setIndexName(QStringLiteral("NMK66"));

    cdsProsjekter = NewDataSet(this, "cdsProsjekter");
    TextFields(*cdsProsjekter, {{"kode", 6}, {"tekst", 30}});
    CodeOrders(*cdsProsjekter, "nmk50");

    cdsOppsettNavn = NewDataSet(this, "cdsOppsettNavn");
    TextFields(*cdsOppsettNavn, {{"kode", 6}, {"tekst", 30}, {"norm", 25}, {"type", 1}});
    CodeOrders(*cdsOppsettNavn, "nmk50");
}

void TdmLabOppslag::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    PrepareLookups();
}

void TdmLabOppslag::PrepareLookups()
{
    EnsureLabTable(GetDataPath(), QStringLiteral("NMK66.DBF"), kNmk66Indexes);
    EnsureLabTable(GetDataPath(), QStringLiteral("NMK60.DBF"), kNmk60Indexes);

    const Load loads[] = {
        {cdsAnalyser, "select tabid,kode,tekst,plsu,diverse from nmk50 where t='E'",
         [](const DataSet& row, DataSet& ds) {
             CopyColumns(row, ds, {"tabid", "kode", "tekst"});
             const TAnalysisCode code(Text(row, "plsu"), Text(row, "diverse"));
             SetText(ds, "benevning", code.Unit());
             SetText(ds, "format", code.NumberFormat());
             SetText(ds, "deteksjon", code.DetectionLimit());
         }},
        {cdsMaterialer, "select tabid,kode,tekst from nmk50 where t='D'",
         [](const DataSet& row, DataSet& ds) { CopyColumns(row, ds, {"tabid", "kode", "tekst"}); }},
        {cdsGrenser, "select * from nmk66",
         [](const DataSet& row, DataSet& ds) {
             CopyColumns(row, ds, {"materiale", "analyse", "dato", "normer", "reftil", "laksept", "lnormal",
                                   "hnormal", "haksept", "veilnorm"});
         }},
        {cdsProsjekter, "select kode,tekst from nmk50 where t='L' order by 2",
         [](const DataSet& row, DataSet& ds) { CopyColumns(row, ds, {"kode", "tekst"}); }},
        {cdsOppsettNavn, "select kode,tekst,plsu from nmk50 where t='J' order by 2",
         [](const DataSet& row, DataSet& ds) {
             CopyColumns(row, ds, {"kode", "tekst"});
             const TSetupName name(Text(row, "plsu"));
             SetText(ds, "norm", name.Norm());
             SetText(ds, "type", name.Type());
         }},
    };
    int position = kFirstDataSetPosition;
    for (const Load& load : loads)
        LoadDataSet(load, position++);
    // The lookups are a snapshot: the connection is not kept for the run.
    connection_.reset();
}

std::shared_ptr<zv::sql::Connection> TdmLabOppslag::Connection()
{
    if (!connection_) {
        QString text;
        GetConnectionString(text);
        connection_ = zv::db::SqlDataSet::connect(text);
    }
    return connection_;
}

void TdmLabOppslag::LoadDataSet(const Load& load, int position)
{
    try {
        zv::db::SqlDataSet query;
        query.setConnection(Connection());
        query.setSql(QString::fromLatin1(load.sql));
        query.open();
        load.target->close();
        load.target->open();
        load.target->emptyDataSet();
        for (query.first(); !query.eof(); query.next()) {
            load.target->append();
            load.fill(query, *load.target);
            load.target->post();
        }
        load.target->first();
    } catch (const std::exception& e) {
        if (load.target->editing())
            load.target->cancel();
        QString connection;
        GetConnectionString(connection);
        connection_.reset();
        throw TZvError(QString::fromUtf8(e.what()) + QLatin1Char(' ') + load.target->name() + QStringLiteral(" (")
                       + QString::number(position) + QLatin1Char(')')
                       + (load.target->active() ? QStringLiteral(" (Åpnet)") : QStringLiteral(" (Ikke åpnet) "))
                       + connection);
    }
}
