/*
 * Analysis list for one sample. Each row read computes whether its analysis is accredited and,
 * while UseLimits is set, its limit mark and norm. Before the rows are drawn, ahead_ gathers the
 * analysis codes and, with limits on, the samples, then in a second round their materials, and
 * rereads the limit rows. MoveAnalysis reorders a sample's rows by rewriting PLASS through tTemp,
 * a second view of NMK241 in index NMK2412 scoped to the sample, and then refreshes and
 * repositions the list.
 */
#include "zvdmBrwTsnLabAnalyser.h"

#include "LabCodeLookups.h"
#include "LabListFields.h"
#include "zvDmLabOppslag.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"

#include <algorithm>
#include <vector>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

constexpr TLabListField kBeforeName[] = {
    {"USID", ""}, {"PRVID", ""}, {"ANALYSE", ""},
};
constexpr TLabListField kAfterName[] = {
    {"ANDATO", "", FieldType::Date},
    {"UTFORTAV", ""},
    {"Akkr", "Akkr", FieldType::String, 3},
    {"BENEVN", "Benevn"},
    {"SVAR", "Svar"},
    {"RESULTAT", "Resultat"},
    {"Merk", "!", FieldType::String, 4},
    {"Grense", "Grense", FieldType::String, 30},
    {"USIKK", "Usikk"},
    {"DETGRENSE", "Det.grense"},
    {"GrenseMerk", "", FieldType::String, 1},
    {"PLASS", ""},
    {"ORG_ANID", ""},
};

} // namespace

TdmBrwTsnLabAnalyser::TdmBrwTsnLabAnalyser(QObject* owner) : TdmEdtTsnLabAnalyser(owner)
{
    setObjectName(QStringLiteral("dmBrwTsnLabAnalyser"));
    tTemp = AddTable(QStringLiteral("tTemp"), QStringLiteral("NMK241.DBF"), QStringLiteral("NMK2412"));
    DeclareFields();
}

void TdmBrwTsnLabAnalyser::DeclareFields()
{
    DeclareLabListFields(*tNmk241, kBeforeName);
    zv::db::LookupDefinition name;
    name.dataSet = dmLabOppslag ? dmLabOppslag->cdsAnalyser : nullptr;
    name.keyFields = {QStringLiteral("ANALYSE")};
    name.lookupKeyFields = {QStringLiteral("tabid")};
    name.resultField = QStringLiteral("tekst");
    // The analysis name is a lookup field on dmLabOppslag's cdsAnalyser, matching ANALYSE to
    // tabid. It is declared between the two arrays, so it falls after ANALYSE and before ANDATO in
    // field order.
    tNmk241->addLookupField(QStringLiteral("AnText"), FieldType::String, 30, name)
        .setDisplayLabel(QStringLiteral("Analyse"));
    DeclareLabListFields(*tNmk241, kAfterName);
    tNmk241->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& row) {
        if (ahead_.Collecting()) return;
        // A row read apart from a screen's rows (the current one after a
        // move) seeks its look-ups together too.
        ahead_.SeekRow(row);
        tNmk241CalcFields(row);
    });
    ahead_.Install(
        *tNmk241, [this](const DataSet& row, TRowSeeksAhead::TKeys& keys) { RowLookupKeys(row, keys); },
        [this](const TRowSeeksAhead::TKeys& found) {
            SeekMaterials(found);
            // The rows' limits are checked against the limit rows as they
            // stand now.
            if (UseLimits && tNMk66->onServer() && !ahead_.OneRow())
                ReadLimitRows();
        });
}

// As tNmk241CalcFields() and CheckRowLimits() seek them.
void TdmBrwTsnLabAnalyser::RowLookupKeys(const DataSet& row, TRowSeeksAhead::TKeys& keys) const
{
    keys.emplace_back(tAnalyser, RightPos(FieldText(row, "ANALYSE"), 7));
    // The sample is sought only when limits are checked, since only CheckRowLimits needs it.
    if (UseLimits) keys.emplace_back(tNmk24, RightPos(FieldText(row, "PRVID"), 7));
}

// The materials of the samples found: a second round trip.
void TdmBrwTsnLabAnalyser::SeekMaterials(const TRowSeeksAhead::TKeys& found)
{
    TRowSeeksAhead::TKeys materials;
    // Only the tNmk24 keys that are actually found yield a material key. An open table that is not
    // on the server adds nothing.
    for (const auto& [table, key] : found)
        if (table == tNmk24 && tNmk24->active() && tNmk24->onServer() && tNmk24->findKey(key, true))
            materials.emplace_back(tNMk50, RightPos(FieldText(*tNmk24, "MATERIALE"), 7));
    TRowSeeksAhead::Seek(materials);
}

void TdmBrwTsnLabAnalyser::DataModuleCreate()
{
    TdmEdtTsnLabAnalyser::DataModuleCreate();
    // The marks and norms are there only where the office uses limit values.
    tNmk241->field(QStringLiteral("Merk")).setVisible(UseLimits);
    tNmk241->field(QStringLiteral("Grense")).setVisible(UseLimits);
}

void TdmBrwTsnLabAnalyser::tNmk241CalcFields(DataSet& row)
{
    QString akkr;
    const QString analyse = FieldText(row, "ANALYSE");
    // A failure while decoding the analysis code is traced, and the row shows an empty Akkr
    // instead of stopping the list.
    try {
        if (!analyse.trimmed().isEmpty() && tAnalyser->active() && tAnalyser->findKey(RightPos(analyse, 7), true))
            akkr = TAnalysisCode(FieldText(*tAnalyser, "PLSU"), FieldText(*tAnalyser, "DIVERSE")).Accredited()
                       ? QStringLiteral("Ja")
                       : QStringLiteral("Nei");
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TdmBrwTsnLabAnalyser.Akkr"), e);
        akkr.clear();
    }
    row.field(QStringLiteral("Akkr")).setValue(akkr);

    QString mark, norm;
    if (UseLimits) {
        const QChar m = CheckRowLimits();
        // A blank mark with an empty LastNorm, both read after CheckRowLimits, gives an empty
        // mark. Any other result keeps the one character.
        mark = m == QLatin1Char(' ') && LastNorm.isEmpty() ? QString() : QString(m);
        norm = LastNorm;
    }
    row.field(QStringLiteral("GrenseMerk")).setValue(mark);
    // GrenseMerk keeps the character as it is, while the visible Merk column gets it trimmed.
    row.field(QStringLiteral("Merk")).setValue(mark.trimmed());
    row.field(QStringLiteral("Grense")).setValue(norm);
}

// ---------------------------------------------------------------- places

bool TdmBrwTsnLabAnalyser::MoveAnalysis(int direction)
{
    if (direction == 0 || !tNmk241->active() || tNmk241->isEmpty())
        return false;
    const uint32_t current = tNmk241->recNo();
    const QString prvid = RightPos(FieldText(*tNmk241, "PRVID"), 7);
    // tTemp is refreshed and scoped to the current row's PRVID, so the loop sees only this
    // sample's rows in tTemp's order.
    tTemp->refresh();
    tTemp->setScope(prvid, prvid);
    std::vector<uint32_t> rows;
    bool numbered = true;
    int p = 0;
    for (tTemp->first(); !tTemp->eof(); tTemp->next()) {
        rows.push_back(tTemp->recNo());
        bool ok = false;
        const int place = FieldText(*tTemp, "PLASS").trimmed().toInt(&ok);
        numbered = numbered && ok;
        if (tTemp->recNo() == current)
            p = ok ? place : int(rows.size());
    }
    auto setPlace = [this](uint32_t recno, int place) {
        tTemp->gotoRecNo(recno);
        tTemp->edit();
        tTemp->field(QStringLiteral("PLASS")).setValue(RightPos(QString::number(place), 3));
        tTemp->post();
    };
    const auto at = std::find(rows.begin(), rows.end(), current);
    bool moved = false;
    if (at != rows.end()) {
        if (!numbered) {
            // For example, places "", "x", "3" become 1, 2, 3 in row order before any swap.
            for (size_t i = 0; i < rows.size(); ++i)
                setPlace(rows[i], int(i) + 1);
            p = int(at - rows.begin()) + 1;
        }
        const size_t i = size_t(at - rows.begin());
        // Moving up needs a place above 1 and a row before it. Moving down needs a place below the
        // row count and a row after it. For example, rows 1, 2, 3 with the current at 2 and
        // direction -1 give the current 1 and its predecessor 2.
        const bool up = direction < 0 && p > 1 && i > 0;
        const bool down = direction > 0 && p < int(rows.size()) && i + 1 < rows.size();
        if (up || down) {
            setPlace(current, p + (up ? -1 : 1));
            try {
                setPlace(rows[up ? i - 1 : i + 1], p);
            } catch (...) {
                // The neighbour is held by another workstation: the row
                // keeps its place, so no two rows share one.
                setPlace(current, p);
                throw;
            }
            moved = true;
        }
    }
    // Whether or not anything moved, the scope is cleared and the list is refreshed and put back
    // on the moved row.
    tTemp->clearScope();
    tNmk241->refresh();
    tNmk241->gotoRecNo(current);
    return moved;
}
