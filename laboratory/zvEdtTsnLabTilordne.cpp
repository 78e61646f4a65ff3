/*
 * Implements the two tie windows on a shared base. Each subclass makes its own data module, passes
 * it and its tie table to UseModule, and builds its fields around the lookup from TargetGroup.
 * Saving goes through the base: it notes whether an existing tie was being changed, along with the
 * tie's LABID and FRAID, and after a successful save it offers to carry the new TILID over through
 * the subclass's CarryOver, which hands the work to its module. The code tie also rereads field T
 * on each record change, so its lookup offers only codes of the tie's kind.
 */
#include "zvEdtTsnLabTilordne.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "zvdmEdtTsnLabTilordne.h"

#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"

#include "core/uGlobals.h"
#include "core/uDataModule.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

using zv::db::TableDataSet;

// Answering No returns before anything is carried over. On Yes, carry runs once and its counts are
// shown, e.g. Changed 12 and Locked 0 give "12 poster er oppdatert!", while Locked 3 adds a second
// line about the locked records.
void OfferCarryOver(const std::function<TTieCarryOver()>& carry)
{
    if (!zv::sys::Dialogs::current().yesNo(QStringLiteral("Vil du oppdatere alle prøveregistreringene nå?"),
                                           QStringLiteral("Endret adressat")))
        return;
    const TTieCarryOver done = carry();
    QString text = QString::number(done.Changed) + QStringLiteral(" poster er oppdatert!");
    if (done.Locked > 0)
        text += QStringLiteral("\r") + QString::number(done.Locked)
                + QStringLiteral(" poster var låst av en annen bruker og ble ikke endret.");
    zv::sys::Dialogs::current().message(text);
}

// ---------------------------------------------------------------- both ties

TfrmEdtTsnLabTie::TfrmEdtTsnLabTie(QWidget* owner, const QString& name, const QString& caption,
                                   const QString& primaryKey)
    : TfrmEdit(owner)
{
    setObjectName(name);
    setWindowTitle(caption);
    if (!Browse)
        Kind = akBedrift;
    PrimaryKey = primaryKey;
}

void TfrmEdtTsnLabTie::UseModule(QObject* module, TableDataSet* ties)
{
    // The module's DoCreate runs before its tie table becomes the edit data set.
    static_cast<TdmStandard*>(module)->DoCreate();
    SetEditDataSet(ties);
    // Ties are made only by the import.
    DataSetInsert1->setVisible(false);
    acGenerate->setVisible(false);
}

QWidget* TfrmEdtTsnLabTie::TargetGroup(int rowHeight, const QString& caption, TVxDbLookUp*& lookup)
{
    auto* target = new QGroupBox(QStringLiteral("Skal automatisk konverteres til"));
    auto* form = new QFormLayout(target);
    // The edit stands in a row of its own, whose room to the right holds what it names.
    auto* row = new QWidget(target);
    row->setMinimumHeight(rowHeight);
    // The lookup is placed at a fixed position in the row, not in a layout, so rowHeight must
    // leave room for it.
    lookup = new TVxDbLookUp(row);
    lookup->setObjectName(QStringLiteral("edTilId"));
    lookup->setGeometry(0, 2, 90, lookup->sizeHint().height());
    lookup->ExtraBtnShow = false;
    form->addRow(caption, row);
    return target;
}

bool TfrmEdtTsnLabTie::Save()
{
    TableDataSet* t = EditTable();
    // Only a change to an existing tie (Edit state, not Insert) leads to the offer. The state and
    // the keys LABID and FRAID are read before the base save, while the record still holds them.
    const bool stored = t && t->state() == zv::db::DataSetState::Edit;
    const QString labId = t ? FieldText(*t, "LABID") : QString();
    const QString fraid = t ? FieldText(*t, "FRAID") : QString();
    // A failed save returns false with no offer.
    if (!TfrmEdit::Save())
        return false;
    if (stored) {
        // TILID is read after the save, so the value carried over is the stored target.
        const QString tilid = FieldText(*EditTable(), "TILID");
        // The lambda captures locals by reference. OfferCarryOver calls it before returning, so
        // they are still alive.
        OfferCarryOver([&] { return CarryOver(labId, fraid, tilid); });
    }
    return true;
}

// ---------------------------------------------------------------- addressee tie

TfrmEdtTsnLabTilordne::TfrmEdtTsnLabTilordne(QWidget* owner)
    : TfrmEdtTsnLabTie(owner, QStringLiteral("frmEdtTsnLabTilordne"), QStringLiteral("Tilordnet adressat"),
                       QStringLiteral("NMKK510"))
{
    module_ = static_cast<TdmEdtTsnLabTilordne*>(CreateDataModule(
        [](QObject* o) { return new TdmEdtTsnLabTilordne(o); }, QStringLiteral("dmEdtTsnLabTilordne")));
    UseModule(module_, module_->tNmkk51);

    auto* layout = new QVBoxLayout(pnlClient);
    layout->addWidget(TargetGroup(64, QStringLiteral("Adressat:"), edTilId));
    // Without dmLookup the lookup has no find table but is still bound and configured.
    if (dmLookup)
        edTilId->FindTable = dmLookup->tNMKAdrVirid;
    edTilId->FindResultKey = QStringLiteral("VIRID");
    edTilId->FindEvalString = QStringLiteral("NAVN#NAVN2#ADRESSE#POSTNR+STED");
    edTilId->FindStartIndex = QStringLiteral("NMKADR2");
    edTilId->Bind(dsoEdit, QStringLiteral("TILID"));
    // REKV of the found addressee is shown in place beside the id.
    edTilId->InplaceField = QStringLiteral("REKV");
    edTilId->SetInplaceShow(true);

    auto* lab = new QGroupBox(QStringLiteral("Adressat registrert på lab"));
    auto* labForm = new QFormLayout(lab);
    dbeNavn = BoundEdit(dsoEdit, "dbeNavn", QStringLiteral("NAVN"));
    labForm->addRow(QStringLiteral("Navn:"), dbeNavn);
    dbeAdresse = BoundEdit(dsoEdit, "dbeAdresse", QStringLiteral("ADRESSE"));
    labForm->addRow(QStringLiteral("Adresse:"), dbeAdresse);
    auto* postRow = new QWidget(lab);
    postRow->setMinimumHeight(28);
    edPostnr = new TVxDbLookUp(postRow);
    edPostnr->setObjectName(QStringLiteral("edPostnr"));
    edPostnr->setGeometry(0, 2, 70, edPostnr->sizeHint().height());
    edPostnr->ExtraBtnShow = false;
    // The postal-code lookup finds in tbPost by POSTNR and shows POSTSTED, as the target lookup
    // does for its own table.
    if (dmLookup)
        edPostnr->FindTable = dmLookup->tbPost;
    edPostnr->FindResultKey = QStringLiteral("POSTNR");
    edPostnr->FindEvalString = QStringLiteral("POSTSTED");
    edPostnr->Bind(dsoEdit, QStringLiteral("POSTNR"));
    labForm->addRow(QStringLiteral("Postnr:"), postRow);
    layout->addWidget(lab);
    layout->addStretch();
    resize(560, 360);
}

TTieCarryOver TfrmEdtTsnLabTilordne::CarryOver(const QString& labId, const QString& fraid, const QString& tilid)
{
    // The module does the update and counts the changed and locked records.
    return module_->CarryOver(labId, fraid, tilid);
}

// ---------------------------------------------------------------- code tie

TfrmEdtTsnLabTilordneTab::TfrmEdtTsnLabTilordneTab(QWidget* owner)
    : TfrmEdtTsnLabTie(owner, QStringLiteral("frmEdtTsnLabTilordneTab"), QStringLiteral("Tabelltilordning"),
                       QStringLiteral("NMKK50"))
{
    module_ = static_cast<TdmEdtTsnLabTilordneTab*>(CreateDataModule(
        [](QObject* o) { return new TdmEdtTsnLabTilordneTab(o); }, QStringLiteral("dmEdtTsnLabTilordneTab")));
    UseModule(module_, module_->tNmkk50);

    auto* layout = new QVBoxLayout(pnlClient);
    auto* lab = new QGroupBox(QStringLiteral("Posten registrert på lab"));
    auto* labForm = new QFormLayout(lab);
    dbeKode = BoundEdit(dsoEdit, "dbeKode", QStringLiteral("KODE"));
    labForm->addRow(QStringLiteral("Kode:"), dbeKode);
    dbeTekst = BoundEdit(dsoEdit, "dbeTekst", QStringLiteral("TEKST"));
    labForm->addRow(QStringLiteral("Tekst:"), dbeTekst);
    dbePlsu = BoundEdit(dsoEdit, "dbePlsu", QStringLiteral("PLSU"));
    labForm->addRow(QStringLiteral("PLSU:"), dbePlsu);
    layout->addWidget(lab);

    // In the code tie the laboratory's group comes first and the target group second, the opposite
    // of the addressee tie.
    layout->addWidget(TargetGroup(40, QStringLiteral("Kode:"), edTilId));
    if (dmLookup)
        edTilId->FindTable = dmLookup->tNMK50TabId;
    edTilId->FindResultKey = QStringLiteral("TABID");
    edTilId->FindEvalString = QStringLiteral("TEKST");
    edTilId->FindStartIndex = QStringLiteral("NMK502");
    // Record ids are right-aligned numbers; the user sees and types the code.
    edTilId->OnSearch = [](QString& key) { key = RightPos(key, 7); };
    edTilId->Bind(dsoEdit, QStringLiteral("TILID"));
    edTilId->InplaceField = QStringLiteral("KODE");
    edTilId->SetInplaceShow(true);
    layout->addStretch();
    // Only a whole-record change (null field) can bring a new kind, so only then are the lookup's
    // limits set again.
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            FollowKind();
    });
    FollowKind();
    resize(560, 360);
}

// The codes offered are those of the tie's kind.
void TfrmEdtTsnLabTilordneTab::FollowKind()
{
    const TableDataSet* t = EditTable();
    // The kind is empty for a closed or empty table.
    const QString kind = t && t->active() && !t->isEmpty() ? FieldText(*t, "T").trimmed() : QString();
    // Only the first letter of T is used. For example, T "A" gives the query T="A" and the
    // in-place prefix "A", while an empty kind clears both the query and the prefix.
    edTilId->LookupQuery = kind.isEmpty() ? QString() : QStringLiteral("T=\"%1\"").arg(kind.left(1));
    edTilId->InplacePrefix = kind.left(1);
    // The prefix field and index are set on every call, whatever the kind.
    edTilId->InplacePrefixField = QStringLiteral("T");
    edTilId->InplacePrefixIndex = QStringLiteral("NMK50");
}

TTieCarryOver TfrmEdtTsnLabTilordneTab::CarryOver(const QString& labId, const QString& fraid, const QString& tilid)
{
    return module_->CarryOver(labId, fraid, tilid);
}
