/*
 * Builds the history of one analysis of one sample: earlier answers to the same analysis code at
 * the same place and material, taken from the series of the same requester. BuildHistory opens the
 * year's sample table, the work table NMK21 and, when SearchesYearBefore agrees, the year before.
 * It finds the sample's place and material and filters those tables by them. It then walks the
 * requester's series in the NMKJR2 order, stopping once the sample's own series is read. Filters
 * and scopes are cleared on every exit, and History keeps the rows found.
 */
#include "zvdmLabTrend.h"

#include "LabListFields.h"
#include "LabTrendRules.h"
#include "SeriesCompleteness.h"
#include "SeriesNumbering.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"

#include "db/TableDataSet.h"
#include "db/TableText.h"

#include <set>
#include <tuple>

using zv::db::TableDataSet;

namespace {

const QString kSampleOrder = QStringLiteral("PRVNR");

QString YearTable(const QString& paar)
{
    // Paar "24" gives "NMK2024.DBF".
    return QStringLiteral("NMK20") + paar + QStringLiteral(".DBF");
}

// Texts compare as the tables' character fields do: without trailing blanks.
QString Stored(const TableDataSet& t, const QString& field)
{
    // Only trailing blanks are removed; leading blanks stay part of the text.
    QString text = t.field(field).asString();
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

QString Stored(const TableDataSet& t, const char* field)
{
    return Stored(t, QString::fromLatin1(field));
}

// The rows of a history: the place, the material and one of the analysis
// slots holding the code, compared at the fields' full width (the values
// padded as stored, so "=" is exact).
QString HistoryFilter(const QString& sted, const QString& materiale, const QString& code)
{
    QStringList parts;
    // One test per analysis slot, joined by .OR., so a row matches when any slot holds the code,
    // padded to four.
    for (int slot = 0; slot < kAnalysisSlots; ++slot)
        parts << AnalysisFieldName(slot) + QStringLiteral(" = ") + zv::db::quoteLiteral(PadRight(code, 4));
    return QStringLiteral("STED = ") + zv::db::quoteLiteral(PadRight(sted, 2)) + QStringLiteral(" .AND. MATERIALE = ")
           + zv::db::quoteLiteral(PadRight(materiale, 6)) + QStringLiteral(" .AND. (") + parts.join(QStringLiteral(" .OR. "))
           + QLatin1Char(')');
}

} // namespace

TdmLabTrend::TdmLabTrend(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmLabTrend"));
    tNmkJr = AddTable(QStringLiteral("tNmkJr"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR1"));
    tNmkJrRekv = AddTable(QStringLiteral("tNmkJrRekv"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR2"));
    // These sample tables get their file names later, in OpenSampleTable.
    tYearBefore = AddTable(QStringLiteral("tYearBefore"), QString(), kSampleOrder, kTagNotOpened);
    tYear = AddTable(QStringLiteral("tYear"), QString(), kSampleOrder, kTagNotOpened);
    tWork = AddTable(QStringLiteral("tWork"), QStringLiteral("NMK21.DBF"), kSampleOrder, kTagNotOpened);
    for (TableDataSet* t : {tYearBefore, tYear, tWork})
        t->setOemTranslate(true);
}

bool TdmLabTrend::NewestSeriesYear(QString& paar)
{
    tNmkJr->refresh();
    // Reads from the last journal row backwards and returns the first non-blank PAAR; an empty
    // journal returns false.
    for (tNmkJr->last(); !tNmkJr->bof() && !tNmkJr->isEmpty(); tNmkJr->prior()) {
        const QString year = FieldText(*tNmkJr, "PAAR");
        if (!year.trimmed().isEmpty()) {
            paar = year;
            return true;
        }
    }
    return false;
}

bool TdmLabTrend::OpenSampleTable(TableDataSet& table, const QString& file)
{
    // A year with no table leaves the table closed, so later active() checks skip it.
    if (!HasTable(file)) {
        table.close();
        return false;
    }
    // The same file already open is only unscoped and refreshed, not reopened.
    if (table.active() && table.tableName().compare(file, Qt::CaseInsensitive) == 0) {
        table.clearScope();
        table.refresh();
        return true;
    }
    table.close();
    table.setTableName(file);
    table.setIndexName(kSampleOrder);
    table.open();
    return true;
}

bool TdmLabTrend::FindSample(const QString& paar, const QString& jrnlnr, const QString& prvnr, QString& sted,
                             QString& materiale, QString& rekv)
{
    tNmkJr->refresh();
    // The series must be in the journal; its REKV becomes the requester whose series are searched.
    if (!tNmkJr->findKey(SeriesOrderKey(paar, jrnlnr), true))
        return false;
    rekv = FieldText(*tNmkJr, "REKV");
    // The sample key is the year, number and sample number at widths 2, 4 and 3.
    const QString key = PadRight(paar, 2) + PadRight(jrnlnr, 4) + PadRight(prvnr, 3);
    // The year's table is searched before NMK21, and the first table holding the sample gives its
    // place and material.
    for (TableDataSet* t : {tYear, tWork}) {
        if (!t->active() || !t->findKey(key, false))
            continue;
        sted = Stored(*t, "STED");
        materiale = Stored(*t, "MATERIALE");
        return true;
    }
    return false;
}

void TdmLabTrend::BuildHistory(const QString& paar, const QString& jrnlnr, const QString& analysisCode,
                               const QString& prvnr)
{
    History.clear();
    // Any blank argument leaves History empty.
    if (paar.trimmed().isEmpty() || jrnlnr.trimmed().isEmpty() || prvnr.trimmed().isEmpty()
        || analysisCode.trimmed().isEmpty())
        return;
    OpenSampleTable(*tYear, YearTable(paar));
    OpenSampleTable(*tWork, QStringLiteral("NMK21.DBF"));
    QString sted, materiale, rekv;
    if (!FindSample(paar, jrnlnr, prvnr, sted, materiale, rekv))
        return;

    std::vector<TableDataSet*> tables;
    QString newest;
    if (NewestSeriesYear(newest) && SearchesYearBefore(SeriesFullYear(paar), SeriesFullYear(newest))) {
        // The year before is the full year minus one, cut to two digits: a full year of 2024 gives
        // "23".
        const QString before = QString::number(SeriesFullYear(paar) - 1).right(2);
        if (OpenSampleTable(*tYearBefore, YearTable(before)))
            tables.push_back(tYearBefore);
    }
    for (TableDataSet* t : {tYear, tWork})
        if (t->active())
            tables.push_back(t);

    const QString series = PadRight(paar, 2) + PadRight(jrnlnr, 4);
    const QString sample = series + PadRight(prvnr, 3);
    QString code = analysisCode;
    // Trailing blanks are dropped so the code compares as Stored() reads the slots.
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    // Only the rows of the place and material that hold the analysis are
    // read: the engine tests them before a row is decoded.
    const QString filter = HistoryFilter(sted, materiale, code);
    for (TableDataSet* t : tables)
        t->setFilterExpression(filter);
    // The destructor clears the scopes and filters on every way out, including the return after
    // the own series and any exception.
    struct ClearFilters {
        std::vector<TableDataSet*>& tables;
        TableDataSet& series;
        ~ClearFilters()
        {
            for (TableDataSet* t : tables) {
                t->clearScope();
                t->setFilterExpression(QString());
            }
            series.clearScope();
        }
    } clear{tables, *tNmkJrRekv};

    // Identical rows are one row, as in a union of the slots' selects.
    std::set<std::tuple<QString, QString, QString, QString, QString>> seen;
    tNmkJrRekv->refresh();
    // The requester padded to six scopes the journal to that requester's series.
    const QString owner = PadRight(rekv, 6);
    tNmkJrRekv->setScope(owner, owner);
    for (tNmkJrRekv->first(); !tNmkJrRekv->eof(); tNmkJrRekv->next()) {
        const QString current = PadRight(FieldText(*tNmkJrRekv, "PAAR"), 2) + PadRight(FieldText(*tNmkJrRekv, "JRNLNR"), 4);
        const bool own = current == series;
        for (TableDataSet* t : tables) {
            t->setScope(current, current);
            for (t->first(); !t->eof(); t->next()) {
                const QString rowPaar = PadRight(FieldText(*t, "PAAR"), 2);
                const QString rowJrnlnr = PadRight(FieldText(*t, "JRNLNR"), 4);
                const QString rowPrvnr = PadRight(FieldText(*t, "PRVNR"), 3);
                // The sample itself and what follows it in its series are not its history.
                if (own && rowPaar + rowJrnlnr + rowPrvnr >= sample)
                    break;
                for (int slot = 0; slot < kAnalysisSlots; ++slot) {
                    // The filter only says some slot holds the code; each slot is checked, and
                    // every slot that holds it gives a row with that slot's answer.
                    if (Stored(*t, AnalysisFieldName(slot)) != code)
                        continue;
                    THistoryRow row{rowPaar, rowJrnlnr, rowPrvnr, FieldText(*t, "PARNR"), Stored(*t, "STED"),
                                    rekv, code, t->field(AnswerFieldName(slot)).asString()};
                    // Rows alike in sample, PARNR, place, analysis and answer count once.
                    if (seen.insert({row.Paar + row.JrnlNr + row.PrvNr, row.ParNr, row.Sted, row.Analyse, row.Svar}).second)
                        History.push_back(row);
                }
            }
        }
        // Series after the sample's own in this order are not read.
        if (own)
            return;
    }
}
