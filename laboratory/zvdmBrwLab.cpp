#include "zvdmBrwLab.h"

#include "AnalysisPrices.h"
#include "LabListFields.h"
#include "SeriesNumbering.h"
#include "zvLabSerieConst.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"
#include "sys/Clock.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

namespace {

// The list's columns in grid order.
constexpr TLabListField kColumns[] = {
    {"Labnr", "Labnr", FieldType::String, 9, 11},
    {"PAAR", ""},
    {"JRNLNR", ""},
    {"REKV", "Rekv", FieldType::String, 0, 8},
    {"Rekvirent", "Navn", FieldType::String, 61, 30},
    {"KUNDE", "Oppdrag for", FieldType::String, 0, 30},
    {"PDATO", "Prøvedato", FieldType::Date, 0, 11},
    {"SAKSBEH", "Saksbehandler"},
    {"SVARDATO", "Besvart", FieldType::Date, 0, 11},
    {"ORDRE", "Ordrenr", FieldType::String, 0, 14},
    {"TEKST", "", FieldType::Memo},
    {"BESVART", "Status"},
    {"GJELDER", ""},
    {"PK_SERIE", ""},
};

// Position of the user record's flag that shows series from outside.
constexpr int kExternalFlag = 28;

} // namespace

TdmBrwLab::TdmBrwLab(QObject* owner) : TdmEdtLab(owner)
{
    setObjectName(QStringLiteral("dmBrwLab"));
    tPriser = AddTable(QStringLiteral("tPriser"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    // The list's rows come with the open.
    tNmkJr->setListedOnOpen(true);
    DeclareFields();
}

void TdmBrwLab::DeclareFields()
{
    DeclareLabListFields(*tNmkJr, kColumns);
    tNmkJr->field(QStringLiteral("KUNDE")).setOnGetText([this](const zv::db::Field& f) {
        return AddresseeName(f.asString());
    });
    tNmkJr->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& series) {
        if (!ahead_.Collecting()) tNmkJrCalcFields(series);
    });
    // As AddresseeName() seeks them, for the requester's and the customer's columns.
    ahead_.Install(*tNmkJr, [](const DataSet& series, TRowSeeksAhead::TKeys& keys) {
        if (!dmLookup) return;
        for (const char* field : {"REKV", "KUNDE"})
            keys.emplace_back(dmLookup->tNMkadr, PadRight(FieldText(series, field), 6));
    });
}

void TdmBrwLab::DataModuleCreate()
{
    QString user;
    CurrentUserCode(user);
    QString diverse;
    if (dmLookup && !user.trimmed().isEmpty())
        dmLookup->GetCodeDiverse(QStringLiteral("I"), user, diverse);
    ShowExternalSeries = diverse.mid(kExternalFlag - 1, 1) == QLatin1String("J");
    if (!ShowExternalSeries)
        tNmkJr->setQuery(QStringLiteral("GJELDER<>\"") + QLatin1String(kExternalSeries) + QLatin1Char('"'));
    TdmEdtLab::DataModuleCreate();
}

void TdmBrwLab::tNmkJrCalcFields(DataSet& series)
{
    const QString paar = FieldText(series, "PAAR");
    series.field(QStringLiteral("Labnr"))
        .setValue(SeriesYearKey(paar) + QLatin1Char('-') + PadRight(FieldText(series, "JRNLNR"), 4));
    series.field(QStringLiteral("Rekvirent")).setValue(AddresseeName(FieldText(series, "REKV")));
}

QString TdmBrwLab::AddresseeName(const QString& rekv) const
{
    if (rekv.trimmed().isEmpty() || !dmLookup || !dmLookup->tNMkadr->active())
        return {};
    QString name;
    AdrName(rekv, false, name);
    return name.trimmed();
}

QStringList TdmBrwLab::UpdatePrices(int percent,
                                    const std::function<void(int done, int total, const QString& text)>& progress)
{
    const QString user = SecClass ? SecClass->UserName : QString();
    QStringList log;
    log << QStringLiteral("Rapport - prisjustering ") + QString::number(percent) + QStringLiteral("% ")
               + zv::sys::Clock::current().now().toString(QStringLiteral("dd.MM.yy hh:mm")) + QLatin1Char(' ') + user;
    zv::db::TableDataSet& t = *tPriser;
    t.refresh();
    t.setScope(QStringLiteral("E"), QStringLiteral("E"));
    QList<uint32_t> records;
    for (t.first(); !t.eof(); t.next())
        records << t.recNo();
    int done = 0;
    for (const uint32_t recno : records) {
        t.gotoRecNo(recno);
        const QString kode = FieldText(t, "KODE").trimmed();
        const QString tekst = FieldText(t, "TEKST").trimmed();
        TAnalysisCode code(FieldText(t, "PLSU"), FieldText(t, "DIVERSE"));
        const QString named = kode + QLatin1Char(' ') + tekst + QLatin1Char(' ') + code.Unit().trimmed();
        if (progress)
            progress(++done, int(records.size()), named);
        const std::optional<int> price = code.Price();
        if (!price || *price <= 0)
            continue;
        const std::optional<int> raised = RaisedPrice(*price, percent);
        if (!raised) {
            log << QStringLiteral("*** Feil: ") + named + QStringLiteral(":") + QStringLiteral("ny pris over 9999 kr");
            continue;
        }
        if (!t.lockRecord(recno)) {
            log << QStringLiteral("*** Feil: ") + named + QStringLiteral(":") + t.lockedRecordText(recno);
            continue;
        }
        try {
            t.edit();
            code.SetPrice(*raised);
            t.field(QStringLiteral("PLSU")).setValue(code.Plsu());
            t.post();
            log << QStringLiteral("Endret pris: ") + named + QStringLiteral(" fra ") + QString::number(*price)
                       + QStringLiteral(" til ") + QString::number(*raised);
        } catch (const std::exception& e) {
            if (t.editing())
                t.cancel();
            log << QStringLiteral("*** Feil: ") + named + QStringLiteral(":") + QString::fromUtf8(e.what());
        }
        t.unlockRecord(recno);
    }
    t.clearScope();
    return log;
}
