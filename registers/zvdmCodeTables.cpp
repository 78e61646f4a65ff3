#include "zvdmCodeTables.h"

#include "CodeTableRules.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

// ---------------------------------------------------------------- one kind of NMK50

TdmEdtCodeKind::TdmEdtCodeKind(QObject* owner, const TRules& rules) : TdmSemaphor(owner), rules_(rules), kind_(rules.Kind)
{
    tNmk50 = AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmk50->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { BeforePost(ds); });
    // The table opens already scoped to its kind (on the database server in
    // the open's round trip), on the kind's first record.
    if (!kind_.isEmpty()) tNmk50->setScopeOnOpen(kind_, kind_);
}

void TdmEdtCodeKind::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    Scope();
}

void TdmEdtCodeKind::SetKind(const QString& kind)
{
    kind_ = kind;
    if (!kind_.isEmpty()) tNmk50->setScopeOnOpen(kind_, kind_);
    Scope();
}

bool TdmEdtCodeKind::ScopedWithinKind() const
{
    if (!tNmk50->hasScope()) return false;
    const QString top = tNmk50->scopeTop().toString(), bottom = tNmk50->scopeBottom().toString();
    return top.startsWith(kind_) && bottom.startsWith(kind_);
}

void TdmEdtCodeKind::Scope()
{
    if (kind_.isEmpty() || !tNmk50->active()) return;
    // Opened in its kind's scope, or a narrower one of a descendant: the
    // records shown are the kind's already.
    if (ScopedWithinKind()) return;
    // The record the window was opened on stays when it is of the kind.
    const uint32_t at = tNmk50->isEmpty() ? 0 : tNmk50->recNo();
    tNmk50->setScope(kind_, kind_);
    if (at != 0 && tNmk50->recNo() != at && tNmk50->shows(at)) tNmk50->gotoRecNo(at);
}

// The code is tested before a descendant writes anything that goes with it;
// the table's rules hold the semaphore until the record is written.
void TdmEdtCodeKind::BeforePost(DataSet& code)
{
    const bool inserting = code.state() == DataSetState::Insert;
    code.field(QStringLiteral("T")).setValue(kind_);
    ApplyKeyRules(*tNmk50);
    if (!inserting && !rules_.LockEveryPost) return;
    const TSemaphoreHold hold(*this);
    if (!hold.Taken()) throw zv::db::Abort();
    if (inserting && rules_.TabId) AssignTabId(code);
}

std::pair<QString, QString> TdmEdtCodeKind::TakenKeyMessage(const TableDataSet&, const QString&)
{
    return {rules_.DuplicateText, rules_.DuplicateCaption};
}

namespace {

TdmEdtCodeKind::TRules Unique(const char* kind)
{
    TdmEdtCodeKind::TRules r;
    r.Kind = QString::fromLatin1(kind);
    return r;
}

} // namespace

TdmEdtGeo::TdmEdtGeo(QObject* owner) : TdmEdtCodeKind(owner, Unique("F"))
{
    setObjectName(QStringLiteral("dmEdtGeo"));
}

TdmEdtKjede::TdmEdtKjede(QObject* owner) : TdmEdtCodeKind(owner, Unique("w"))
{
    setObjectName(QStringLiteral("dmEdtKjede"));
}

TdmEdtDivTekster::TdmEdtDivTekster(QObject* owner) : TdmEdtCodeKind(owner, Unique("N"))
{
    setObjectName(QStringLiteral("dmEdtDivTekster"));
}

TdmEdtOneTwo::TdmEdtOneTwo(QObject* owner)
    : TdmEdtCodeKind(owner, [] {
          TRules r = Unique("A");
          r.DuplicateText = QStringLiteral("Koden som du vil bruke finnes allerede i databasen.");
          r.DuplicateCaption = QStringLiteral("Kode finnes...");
          return r;
      }())
{
    setObjectName(QStringLiteral("dmEdtOneTwo"));
}

TdmEdtProsjekt::TdmEdtProsjekt(QObject* owner)
    : TdmEdtCodeKind(owner, [] {
          TRules r;
          r.Kind = QStringLiteral("L");
          r.LockEveryPost = true;
          return r;
      }())
{
    setObjectName(QStringLiteral("dmEdtProsjekt"));
}

TdmEdtMhvTabMhd::TdmEdtMhvTabMhd(QObject* owner)
    : TdmEdtCodeKind(owner, [] {
          TRules r;
          r.Kind = QStringLiteral("H");
          r.TabId = false;
          return r;
      }())
{
    setObjectName(QStringLiteral("dmEdtMhvTabMhd"));
}

TdmEdtKoder::TdmEdtKoder(QObject* owner) : TdmEdtCodeKind(owner, TRules{})
{
    setObjectName(QStringLiteral("dmEdtKoder"));
    // The kind of a new or changed code is that of the record the table
    // stands on; a window opened on an empty kind has it from its scope.
    const auto takeKind = [this](DataSet& ds) {
        if (ds.active() && !ds.isEmpty() && !Text(ds, "T").trimmed().isEmpty()) SetKind(Text(ds, "T"));
    };
    tNmk50->setHandler(DataSetEvent::BeforeInsert, takeKind);
    tNmk50->setHandler(DataSetEvent::BeforeEdit, takeKind);
}

TdmEdtAnalyse::TdmEdtAnalyse(QObject* owner)
    : TdmEdtCodeKind(owner, [] {
          TRules r = Unique("E");
          r.DuplicateCaption = QStringLiteral("Kode finnes...");
          return r;
      }())
{
    setObjectName(QStringLiteral("dmEdtAnalyse"));
}

// ---------------------------------------------------------------- text macros

namespace {

// The macros' records: kind N, codes "M" + one character.
const QString kMacros = QStringLiteral("NM");

} // namespace

TdmEdtMakro::TdmEdtMakro(QObject* owner)
    : TdmEdtCodeKind(owner, [] {
          TRules r;
          r.Kind = QStringLiteral("N");
          r.LockEveryPost = true;
          return r;
      }())
{
    setObjectName(QStringLiteral("dmEdtMakro"));
    CheckTable = AddTable(QStringLiteral("CheckTable"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmk50->setScopeOnOpen(kMacros, kMacros);
}

void TdmEdtMakro::DataModuleCreate()
{
    TdmEdtCodeKind::DataModuleCreate();
    if (!tNmk50->hasScope(kMacros, kMacros)) tNmk50->setScope(kMacros, kMacros);
}

QString TdmEdtMakro::LastMacroCode()
{
    CheckTable->refresh();
    CheckTable->setScope(kMacros, kMacros);
    if (CheckTable->isEmpty()) return {};
    CheckTable->last();
    return Text(*CheckTable, "KODE").trimmed();
}

void TdmEdtMakro::BeforePost(DataSet& macro)
{
    const TSemaphoreHold hold(*this);
    if (!hold.Taken()) throw zv::db::Abort();
    macro.field(QStringLiteral("KODE")).setValue(NextMacroCode(LastMacroCode()));
    macro.field(QStringLiteral("T")).setValue(QStringLiteral("N"));
    if (macro.state() == DataSetState::Insert) AssignTabId(macro);
}

// ---------------------------------------------------------------- countries

TdmEdtLand::TdmEdtLand(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtLand"));
    tNmkLand = AddTable(QStringLiteral("tNmkLand"), QStringLiteral("NMKLAND.DBF"), QStringLiteral("NMKLAND"));
    tNmkLand->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { BeforePost(ds); });
}

void TdmEdtLand::BeforePost(DataSet& land)
{
    // Held until the new country is written.
    if (land.state() == DataSetState::Insert) HoldSemaphoreForPost(land);
}

// ---------------------------------------------------------------- postcodes

TdmEdtPostnr::TdmEdtPostnr(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtPostnr"));
    tNmk52 = AddTable(QStringLiteral("tNmk52"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK52"));
    tNmk52->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { BeforePost(ds); });
}

bool TdmEdtPostnr::FieldsValid()
{
    return IsFourDigits(Text(*tNmk52, "POSTNR").leftJustified(4)) && IsFourDigits(Text(*tNmk52, "KOMMUNENR").leftJustified(4));
}

std::pair<QString, QString> TdmEdtPostnr::TakenKeyMessage(const TableDataSet&, const QString&)
{
    return {QStringLiteral("Postnummeret som du vil bruke finnes allerede."), QStringLiteral("Postnr...")};
}

void TdmEdtPostnr::BeforePost(DataSet&)
{
    ApplyKeyRules(*tNmk52);
    if (!FieldsValid()) {
        Dialogs::current().warning(QStringLiteral("En av de feltene er ugyldig."), QStringLiteral("Postnr..."));
        throw zv::db::Abort();
    }
}

// ---------------------------------------------------------------- municipalities

TdmEdtKommune::TdmEdtKommune(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtKommune"));
    tNmk52 = AddTable(QStringLiteral("tNmk52"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK53"));
    SyncTable = AddTable(QStringLiteral("SyncTable"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK52"));
    tNmk52->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { BeforePost(ds); });
    tNmk52->setHandler(DataSetEvent::AfterPost, [this](DataSet&) { AfterPost(); });
    // A municipality is never deleted, whatever rows name it: stricter than
    // the table's reference rules, which it takes the place of.
    tNmk52->setGuard(DataSetEvent::BeforeDelete, [this](DataSet&) { BeforeDelete(); });
}

void TdmEdtKommune::BeforePost(DataSet& kommune)
{
    saving_ = Text(kommune, "KOMMUNENR");
    if (kommune.state() != DataSetState::Insert) return;
    // Every live postcode row counts: the municipality order keeps one row a
    // number, and that row may be a deleted one.
    if (KeyTaken(*tNmk52, QStringLiteral("NMK53"))) {
        Dialogs::current().warning(QStringLiteral("KommuneNr. som du vil bruke finnes allerede."), QStringLiteral("KommuneNr..."));
        kommune.field(QStringLiteral("KOMMUNENR")).setValue(QString());
        throw zv::db::Abort();
    }
}

// Every postcode of the municipality gets the saved name. The count is that
// of the postcode rows that now carry it, the saved row among them.
void TdmEdtKommune::AfterPost()
{
    Dialogs::current().information(QStringLiteral("Oppdaterer alle kommune-poster"), QStringLiteral("Oppdaterer..."));
    const QString nr = Text(*tNmk52, "KOMMUNENR");
    const QString name = Text(*tNmk52, "KOMMUNE");
    const uint32_t saved = tNmk52->recNo();
    int count = 0;
    try {
        SyncTable->setIndexName(QStringLiteral("NMK52"));
        SyncTable->refresh();
        for (SyncTable->first(); !SyncTable->eof(); SyncTable->next()) {
            if (Text(*SyncTable, "KOMMUNENR") != nr) continue;
            ++count;
            if (SyncTable->recNo() == saved || Text(*SyncTable, "KOMMUNE") == name) continue;
            SyncTable->edit();
            SyncTable->field(QStringLiteral("KOMMUNE")).setValue(name);
            SyncTable->post();
        }
    } catch (const std::exception& e) {
        if (SyncTable->editing()) SyncTable->cancel();
        TraceFailure(QStringLiteral("Oppdatering av kommuneposter"), e);
        Dialogs::current().error(QStringLiteral("Feil i oppdatering av kommuneposter"), QStringLiteral("Feil"));
        return;
    }
    Dialogs::current().information(QString::number(count) + QStringLiteral(" poster har blitt oppdatert."), QStringLiteral("Oppdatert"));
}

void TdmEdtKommune::BeforeDelete()
{
    Dialogs::current().warning(QStringLiteral("Kommuner kan ikke slettes !"), QStringLiteral("Kan ikke slette..."));
    throw zv::db::Abort();
}
