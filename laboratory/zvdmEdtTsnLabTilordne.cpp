#include "zvdmEdtTsnLabTilordne.h"

#include "LabListFields.h"

#include "core/TableRules.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"

#include <functional>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

constexpr FieldType kStr = FieldType::String;

constexpr TLabListField kAddresseeTieFields[] = {
    {"LABID", "LabId"},
    {"REKV", "LabRekv"},
    {"NAVN", "Lab navn"},
    {"VarRekv", "Vår rekv", kStr, 6},
    {"VarNavn", "Vårt navn", kStr, 61},
};

constexpr TLabListField kCodeTieFields[] = {
    {"LABID", "LabId"},
    {"T", "Type"},
    {"KODE", "Lab kode"},
    {"TEKST", "Lab tekst"},
    {"VarKode", "Vår kode", kStr, 6},
    {"VarTekst", "Vår tekst", kStr, 30},
    {"VarBenevn", "Benevning", kStr, 8},
};

void Set(DataSet& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

// Changes one record under its lock; false when another workstation holds it.
bool ChangeLocked(TableDataSet& table, const std::function<void()>& change)
{
    try {
        table.edit();
    } catch (const zv::db::LockError&) {
        return false;
    }
    try {
        change();
        table.post();
    } catch (...) {
        if (table.editing())
            table.cancel();
        throw;
    }
    return true;
}

// The records of the samples of one laboratory.
std::vector<zv::db::Bookmark> SamplesOfLab(TableDataSet& samples, const QString& labId)
{
    const QString lab = PadRight(labId, 4);
    samples.setScope(lab, lab);
    std::vector<zv::db::Bookmark> recnos = samples.bookmarks();
    samples.clearScope();
    return recnos;
}

} // namespace

// ---------------------------------------------------------------- addressee ties

TdmEdtTsnLabTilordne::TdmEdtTsnLabTilordne(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtTsnLabTilordne"));
    tNmkk51 = AddTable(QStringLiteral("tNmkk51"), QStringLiteral("NMKK51.DBF"), QStringLiteral("NMKK510"));
    tAdr = AddTable(QStringLiteral("tAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("VIRID"));
    tNmk24 = AddTable(QStringLiteral("tNmk24"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK244"));
    DeclareLabListFields(*tNmkk51, kAddresseeTieFields);
    DeclareHiddenDictionaryFields(*tNmkk51, QStringLiteral("NMKK51.DBF"));
    tNmkk51->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ds) { CalcFields(ds); });
}

void TdmEdtTsnLabTilordne::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    // A tie whose addressee has samples stays: they were imported through it.
    Relations << ModuleReferences(QStringLiteral("TsnLabTilordne"));
}

void TdmEdtTsnLabTilordne::CalcFields(DataSet& tie)
{
    const QString tilid = FieldText(tie, "TILID");
    const bool found = !tilid.trimmed().isEmpty() && tAdr->active() && tAdr->findKey(RightPos(tilid, 7), true);
    Set(tie, "VarRekv", found ? FieldText(*tAdr, "REKV") : QString());
    Set(tie, "VarNavn", found ? (FieldText(*tAdr, "NAVN").trimmed() + QLatin1Char(' ') + FieldText(*tAdr, "NAVN2").trimmed()).trimmed()
                              : QString());
}

TTieCarryOver TdmEdtTsnLabTilordne::CarryOver(const QString& labId, const QString& fraid, const QString& tilid)
{
    TTieCarryOver result;
    const QString from = RightPos(fraid, 7);
    for (const zv::db::Bookmark b : SamplesOfLab(*tNmk24, labId)) {
        tNmk24->gotoBookmark(b);
        if (RightPos(FieldText(*tNmk24, "ORG_VIRID"), 7) != from)
            continue;
        if (ChangeLocked(*tNmk24, [&] { Set(*tNmk24, "VIRID", tilid); }))
            ++result.Changed;
        else
            ++result.Locked;
    }
    return result;
}

TdmBrwTsnLabTilordne::TdmBrwTsnLabTilordne(QObject* owner) : TdmEdtTsnLabTilordne(owner)
{
    setObjectName(QStringLiteral("dmBrwTsnLabTilordne"));
}

// ---------------------------------------------------------------- code ties

TdmEdtTsnLabTilordneTab::TdmEdtTsnLabTilordneTab(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtTsnLabTilordneTab"));
    tNmkk50 = AddTable(QStringLiteral("tNmkk50"), QStringLiteral("NMKK50.DBF"), QStringLiteral("NMKK50"));
    tKode = AddTable(QStringLiteral("tKode"), QStringLiteral("NMK50.DBF"), QStringLiteral("TABID"));
    tNmk24 = AddTable(QStringLiteral("tNmk24"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK244"));
    tNmk241 = AddTable(QStringLiteral("tNmk241"), QStringLiteral("NMK241.DBF"), QStringLiteral("NMK2411"));
    DeclareLabListFields(*tNmkk50, kCodeTieFields);
    DeclareHiddenDictionaryFields(*tNmkk50, QStringLiteral("NMKK50.DBF"));
    tNmkk50->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ds) { CalcFields(ds); });
}

void TdmEdtTsnLabTilordneTab::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
}

void TdmEdtTsnLabTilordneTab::CalcFields(DataSet& tie)
{
    const QString tilid = FieldText(tie, "TILID");
    const bool found = !tilid.trimmed().isEmpty() && tKode->active() && tKode->findKey(RightPos(tilid, 7), true);
    Set(tie, "VarKode", found ? FieldText(*tKode, "KODE") : QString());
    Set(tie, "VarTekst", found ? FieldText(*tKode, "TEKST") : QString());
    Set(tie, "VarBenevn", found ? TAnalysisCode(FieldText(*tKode, "PLSU"), QString()).Unit().trimmed() : QString());
}

TTieCarryOver TdmEdtTsnLabTilordneTab::CarryOver(const QString& labId, const QString& fraid, const QString& tilid)
{
    TTieCarryOver result;
    const QString from = RightPos(fraid, 7);
    const QString to = RightPos(tilid, 7);
    for (const zv::db::Bookmark b : SamplesOfLab(*tNmk24, labId)) {
        tNmk24->gotoBookmark(b);
        // The sample is held while its analyses change, so nobody changes it half-way.
        try {
            tNmk24->edit();
        } catch (const zv::db::LockError&) {
            ++result.Locked;
            continue;
        }
        try {
            const QString prvid = FieldText(*tNmk24, "PRVID");
            tNmk241->setScope(prvid, prvid);
            for (const zv::db::Bookmark a : tNmk241->bookmarks()) {
                tNmk241->gotoBookmark(a);
                if (RightPos(FieldText(*tNmk241, "ORG_ANID"), 7) != from)
                    continue;
                if (ChangeLocked(*tNmk241, [&] { Set(*tNmk241, "ANALYSE", to); }))
                    ++result.Changed;
                else
                    ++result.Locked;
            }
            tNmk241->clearScope();
            if (RightPos(FieldText(*tNmk24, "ORG_MATID"), 7) == from) {
                Set(*tNmk24, "MATERIALE", to);
                tNmk24->post();
                ++result.Changed;
            } else {
                tNmk24->cancel();
            }
        } catch (...) {
            tNmk241->clearScope();
            if (tNmk24->editing())
                tNmk24->cancel();
            throw;
        }
    }
    return result;
}

TdmBrwTsnLabTilordneTab::TdmBrwTsnLabTilordneTab(QObject* owner) : TdmEdtTsnLabTilordneTab(owner)
{
    setObjectName(QStringLiteral("dmBrwTsnLabTilordneTab"));
}
