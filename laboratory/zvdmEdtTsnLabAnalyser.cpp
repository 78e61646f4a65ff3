#include "zvdmEdtTsnLabAnalyser.h"

#include "LabListFields.h"
#include "AnswerMask.h"
#include "LabCodeLookups.h"
#include "LabLimits.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"
#include "core/uTraceList.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"
#include "labtext/LabResult.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

std::optional<double> Bound(const TableDataSet& limits, const char* field)
{
    const QString name = QString::fromLatin1(field);
    if (limits.storedBlank(name))
        return std::nullopt;
    return limits.field(name).asFloat();
}

QString LimitKeyOf(const TableDataSet& limits)
{
    return PadRight(FieldText(limits, "MATERIALE"), 6) + PadRight(FieldText(limits, "ANALYSE"), 4);
}

TLimitRow LimitRowAt(const TableDataSet& limits)
{
    TLimitRow row;
    row.ValidFrom = limits.field(QStringLiteral("DATO")).asDate();
    row.Norm = FieldText(limits, "NORMER");
    row.GuideValue = FieldText(limits, "VEILNORM");
    row.LowAcceptable = Bound(limits, "LAKSEPT");
    row.LowNormal = Bound(limits, "LNORMAL");
    row.HighNormal = Bound(limits, "HNORMAL");
    row.HighAcceptable = Bound(limits, "HAKSEPT");
    return row;
}

// The rows of one key of NMK66, newest first (the order of its tag).
std::vector<TLimitRow> LimitRowsOf(TableDataSet& limits, const QString& key)
{
    std::vector<TLimitRow> rows;
    if (!limits.findKey(key, false))
        return rows;
    for (; !limits.eof(); limits.next()) {
        if (LimitKeyOf(limits) != key)
            break;
        rows.push_back(LimitRowAt(limits));
    }
    return rows;
}

} // namespace

TdmEdtTsnLabAnalyser::TdmEdtTsnLabAnalyser(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtTsnLabAnalyser"));
    tNmk241 = AddTable(QStringLiteral("tNmk241"), QStringLiteral("NMK241.DBF"), QStringLiteral("NMK2410"));
    tNmk24 = AddTable(QStringLiteral("tNmk24"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK24"));
    tNMk50 = AddTable(QStringLiteral("tNMk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("TABID"));
    tAnalyser = AddTable(QStringLiteral("tAnalyser"), QStringLiteral("NMK50.DBF"), QStringLiteral("TABID"));
    tKoder = AddTable(QStringLiteral("tKoder"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNMk66 = AddTable(QStringLiteral("tNMk66"), QStringLiteral("NMK66.DBF"), QStringLiteral("NMK66"));
    tNMkk50 = AddTable(QStringLiteral("tNMkk50"), QStringLiteral("NMKK50.DBF"), QStringLiteral("NMKK50"));
    // On the server the small limit table comes whole with the open: the
    // checks of a screen of analyses then ask nothing of it.
    tNMk66->setListedOnOpen(true);
    DeclareAnalysisTexts();
    tNmk241->setHandler(DataSetEvent::BeforePost, [this](DataSet& row) { tNmk241BeforePost(row); });
    // The answer as read, to know an answer emptied from one never given.
    tNmk241->setHandler(DataSetEvent::BeforeEdit, [this](DataSet& row) { answerAsRead_ = FieldText(row, "SVAR"); });
    tNmk241->setHandler(DataSetEvent::BeforeInsert, [this](DataSet&) { answerAsRead_.clear(); });
}

// The analysis code's unit and method, for the record window.
void TdmEdtTsnLabAnalyser::DeclareAnalysisTexts()
{
    tAnalyser->addCalculatedField(QStringLiteral("Benevning"), FieldType::String, 8);
    tAnalyser->addCalculatedField(QStringLiteral("Metode"), FieldType::String, 8);
    tAnalyser->setHandler(DataSetEvent::OnCalcFields, [](DataSet& code) {
        const TAnalysisCode analysis(FieldText(code, "PLSU"), FieldText(code, "DIVERSE"));
        code.field(QStringLiteral("Benevning")).setValue(analysis.Unit());
        code.field(QStringLiteral("Metode")).setValue(analysis.Method());
    });
}

void TdmEdtTsnLabAnalyser::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    LastNorm.clear();
    limitRows_.reset();
}

// ---------------------------------------------------------------- store

void TdmEdtTsnLabAnalyser::tNmk241BeforePost(DataSet& row)
{
    // An analysis belongs to a sample: one that names none is never stored.
    if (FieldText(row, "PRVID").trimmed().isEmpty()) {
        zv::sys::Dialogs::current().warning(QStringLiteral("Analysen er ikke knyttet til en prøve og kan ikke lagres."));
        throw zv::db::Abort();
    }
    if (row.state() == DataSetState::Insert)
        NumberNewRow(row);
    for (const char* field : {"SVAR", "RESULTAT"}) {
        const QString typed = FieldText(row, field);
        if (typed.contains(QLatin1Char(',')))
            row.field(QString::fromLatin1(field)).setValue(TypedLabDecimal(typed));
    }
    // An analysis chosen by hand shows the unit of its code.
    const QString analyse = FieldText(row, "ANALYSE");
    if (FieldText(row, "BENEVN").trimmed().isEmpty() && !analyse.trimmed().isEmpty()
        && tAnalyser->findKey(RightPos(analyse, 7), true))
        row.field(QStringLiteral("BENEVN"))
            .setValue(TAnalysisCode(FieldText(*tAnalyser, "PLSU"), FieldText(*tAnalyser, "DIVERSE")).Unit());
    const QString svar = FieldText(row, "SVAR");
    // The result is the answer in its shown form: an answer emptied takes
    // its result with it (a result typed where no answer was stays).
    if (svar.trimmed().isEmpty()) {
        if (row.state() == DataSetState::Edit && !answerAsRead_.trimmed().isEmpty())
            row.field(QStringLiteral("RESULTAT")).setValue(QString());
        return;
    }
    row.field(QStringLiteral("RESULTAT")).setValue(FormatLabResult(svar, false));
    row.field(QStringLiteral("ANDATO")).setValue(zv::sys::Clock::current().today());
    QString code;
    CurrentUserCode(code);
    const QString user = UserTabId(*tKoder, code);
    if (!user.isEmpty())
        row.field(QStringLiteral("UTFORTAV")).setValue(user);
}

void TdmEdtTsnLabAnalyser::NumberNewRow(DataSet& row)
{
    if (!LockSemaphore(true))
        throw zv::db::Abort();
    try {
        QString usid, plass;
        NextKey(*tNmk241, QStringLiteral("USID"), usid, true, QStringLiteral("NMK2410"));
        NextKeyInScope(*tNmk241, QStringLiteral("PLASS"), plass, true, QStringLiteral("NMK2412"),
                       RightPos(FieldText(row, "PRVID"), 7));
        row.field(QStringLiteral("USID")).setValue(usid);
        row.field(QStringLiteral("PLASS")).setValue(plass);
    } catch (...) {
        LockSemaphore(false);
        throw;
    }
    // The keys keep the semaphore until the row is written.
    LockSemaphore(false);
}

// ---------------------------------------------------------------- limits

QChar TdmEdtTsnLabAnalyser::CheckLimits(const QString& MaterialCode, const QString& AnalysisCode,
                                        const QDate& SampleDate, double Value)
{
    LastNorm.clear();
    const TLimitCheck check = CheckLimitRows(MaterialCode, AnalysisCode, SampleDate, Value, [this](const QString& key) {
        if (!tNMk66->onServer())
            return LimitRowsOf(*tNMk66, key);
        if (!limitRows_)
            ReadLimitRows();
        const auto rows = limitRows_->find(key);
        return rows == limitRows_->end() ? std::vector<TLimitRow>() : rows->second;
    });
    LastNorm = check.Norm;
    return check.Mark;
}

// The table is read in its order, so each key's rows stand newest first as
// a seek and the steps after it find them. The records came with the open
// or with the list read a moment ago: going to them asks nothing more.
void TdmEdtTsnLabAnalyser::ReadLimitRows()
{
    limitRows_.emplace();
    if (!tNMk66->active() || !tNMk66->onServer())
        return;
    const uint32_t at = tNMk66->recNo();
    for (const zv::db::Bookmark b : tNMk66->bookmarks()) {
        tNMk66->gotoRecNo(b);
        (*limitRows_)[LimitKeyOf(*tNMk66)].push_back(LimitRowAt(*tNMk66));
    }
    if (at != 0)
        tNMk66->gotoRecNo(at);
}

QChar TdmEdtTsnLabAnalyser::CheckRowLimits()
{
    LastNorm.clear();
    try {
        // "+" (Påvist) and ">10" are compared as the numbers they stand for.
        const std::optional<double> value =
            AnalysisNumber(FieldText(*tNmk241, "SVAR"), FieldText(*tNmk241, "RESULTAT"));
        if (!value || !tNMk66->active() || !tNmk24->active() || !tNmk24->findKey(RightPos(FieldText(*tNmk241, "PRVID"), 7), true))
            return QLatin1Char(' ');
        const QString material = CodeOfTabId(*tNMk50, FieldText(*tNmk24, "MATERIALE"));
        const QString analysis = CodeOfTabId(*tAnalyser, FieldText(*tNmk241, "ANALYSE"));
        if (analysis.isEmpty())
            return QLatin1Char(' ');
        return CheckLimits(material, analysis, tNmk24->field(QStringLiteral("TATTUT")).asDate(), *value);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TdmEdtTsnLabAnalyser.CheckLimits"), e);
        LastNorm.clear();
        return QLatin1Char(' ');
    }
}

// ---------------------------------------------------------------- texts

void TdmEdtTsnLabAnalyser::LabAnalysisText(QString& Text)
{
    Text.clear();
    const QString orgAnid = FieldText(*tNmk241, "ORG_ANID");
    if (orgAnid.trimmed().isEmpty() || !tNmk24->findKey(RightPos(FieldText(*tNmk241, "PRVID"), 7), true))
        return;
    if (FieldText(*tNmk24, "ORG_VIRID").trimmed().isEmpty())
        return;
    if (!tNMkk50->findKey(PadRight(FieldText(*tNmk24, "LABID"), 4) + PadRight(orgAnid, 7), true))
        return;
    const TAnalysisCode code(FieldText(*tNMkk50, "PLSU"), FieldText(*tNMkk50, "DIVERSE"));
    Text = QStringLiteral("Analyse på lab: \r") + PadRight(FieldText(*tNMkk50, "KODE"), 6) + QLatin1Char(' ')
           + FieldText(*tNMkk50, "TEKST").trimmed() + QLatin1Char(' ') + code.Unit();
}

QString TdmEdtTsnLabAnalyser::CurrentAnswerMask()
{
    return AnswerMask(CurrentAnswerFormat());
}

QString TdmEdtTsnLabAnalyser::CurrentAnswerFormat()
{
    if (FieldText(*tNmk241, "ANALYSE").trimmed().isEmpty() || !tAnalyser->findKey(RightPos(FieldText(*tNmk241, "ANALYSE"), 7), true))
        return {};
    return TAnalysisCode(FieldText(*tAnalyser, "PLSU"), FieldText(*tAnalyser, "DIVERSE")).NumberFormat();
}

// ---------------------------------------------------------------- set-ups

int TdmEdtTsnLabAnalyser::AddSetupAnalyses(const QString& prvid, const QStringList& analysisIds)
{
    const QString sample = RightPos(prvid, 7);
    const QString order = tNmk241->indexName();
    tNmk241->setIndexName(QStringLiteral("NMK2411"));
    int made = 0;
    try {
        for (const QString& entry : analysisIds) {
            if (entry.trimmed().isEmpty())
                continue;
            const QString id = RightPos(entry, 7);
            QString unit, name;
            try {
                tNmk241->refresh();
                if (tAnalyser->findKey(id, true)) {
                    unit = TAnalysisCode(FieldText(*tAnalyser, "PLSU"), FieldText(*tAnalyser, "DIVERSE")).Unit();
                    name = FieldText(*tAnalyser, "KODE") + QLatin1Char(' ') + FieldText(*tAnalyser, "TEKST");
                }
                if (tNmk241->findKey(sample + id, true)) {
                    zv::sys::Dialogs::current().message(QStringLiteral("Du kan bare ha ") + name
                                                        + QStringLiteral("\rregistrert én gang pr. prøve!")
                                                        + QStringLiteral("\rHopper over denne analysen!"));
                    continue;
                }
            } catch (const zv::db::Abort&) {
                throw;
            } catch (const std::exception& e) {
                throw TZvError(QStringLiteral("Kunne ikke hente oppsettet!\r") + QString::fromUtf8(e.what())
                               + QStringLiteral("\rAnalyseId :") + entry);
            }
            try {
                tNmk241->append();
                tNmk241->field(QStringLiteral("PRVID")).setValue(sample);
                tNmk241->field(QStringLiteral("ANALYSE")).setValue(id);
                tNmk241->field(QStringLiteral("BENEVN")).setValue(unit);
                tNmk241->post();
                ++made;
            } catch (const std::exception& e) {
                if (tNmk241->editing())
                    tNmk241->cancel();
                const auto* abort = dynamic_cast<const zv::db::Abort*>(&e);
                throw TZvError(QStringLiteral("Kunne ikke lagre oppsettet!\r")
                               + (abort ? QStringLiteral("Analysen ble ikke lagret.") : QString::fromUtf8(e.what()))
                               + QStringLiteral("\rTabId :") + entry);
            }
        }
    } catch (...) {
        tNmk241->setIndexName(order);
        throw;
    }
    tNmk241->setIndexName(order);
    return made;
}
