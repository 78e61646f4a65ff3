#include "frmEditStatus.h"

#include "AdrStatusHistory.h"
#include "AdrWindowParts.h"
#include "MhvWindowParts.h"
#include "zvdmEditStatus.h"

#include "framework/LookUpDeclaration.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/zvPrintWin.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

TfrmEditStatus::TfrmEditStatus(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEditStatus"));
    setWindowTitle(QStringLiteral("Rediger status"));
    HelpContext = kHelpContext;
    Kind = akBedrift;
    PrimaryKey = QStringLiteral("NMK12");
    CreateModule();
    CreateControls();
    resize(720, 460);
}

void TfrmEditStatus::CreateModule()
{
    module_ = static_cast<TdmEditStatus*>(
        CreateDataModule([](QObject* o) { return new TdmEditStatus(o); }, QStringLiteral("dmEditStatus")));
    module_->DoCreate();
    if (!EditTable()) SetEditDataSet(module_->tNmk12);
}

void TfrmEditStatus::CreateControls()
{
    auto* form = new QFormLayout(pnlClient);
    form_ = form;
    vxRekv = AddresseeLookUp(dsoEdit, "vxRekv", QStringLiteral("REKV"));
    connect(vxRekv, &QLineEdit::editingFinished, this, [this] { FillSubUnits(); });
    form->addRow(QStringLiteral("Bedrift:"), NarrowRow(vxRekv, 90));

    cboUehid = new TDBVlxComboBox;
    cboUehid->setObjectName(QStringLiteral("cboUehid"));
    cboUehid->Bind(dsoEdit, QStringLiteral("UEHID"));
    DeclareLookUp(*cboUehid, QStringLiteral("NMKUEH.DBF"));
    form->addRow(QStringLiteral("Evt.underenhet:"), cboUehid);
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { FollowRecord(); });
    connect(dsoEdit, &zv::db::DataSource::dataSetChanged, this, [this] { FollowRecord(); });

    dbkDato = new TDBVlxKalDLG;
    dbkDato->setObjectName(QStringLiteral("dbkDato"));
    dbkDato->Bind(dsoEdit, QStringLiteral("DATO"));
    form->addRow(QStringLiteral("Fra dato:"), NarrowRow(dbkDato, 110));
    dbkGodkjTil = new TDBVlxKalDLG;
    dbkGodkjTil->setObjectName(QStringLiteral("dbkGodkjTil"));
    dbkGodkjTil->Bind(dsoEdit, QStringLiteral("GODKJTIL"));
    form->addRow(QStringLiteral("Begrenset til:"), NarrowRow(dbkGodkjTil, 110));

    cboStatus = CodeCombo(dsoEdit, "cboStatus", QStringLiteral("STATUS"), AdrStatusPairs());
    form->addRow(QStringLiteral("Ny status:"), NarrowRow(cboStatus, 200));

    vxSaksbeh = CodeLookUp(dsoEdit, "vxSaksbeh", QStringLiteral("SAKSBEH"), QStringLiteral("I"));
    vxSaksbeh->ExtraBtnShow = true;
    vxSaksbeh->OnExtraBtnClick = [] {
        if (dmLookup) EditLookupTable(dmLookup->tSaksbeh, QStringLiteral("Saksbeh"));
    };
    // The officer's name mails the officer; the business's name opens it.
    vxSaksbeh->LabelLink = true;
    vxSaksbeh->OnLabelClick = [this] {
        if (zv::db::TableDataSet* t = EditTable()) MailToSaksbeh(ShownText(*t, "SAKSBEH").trimmed());
    };
    vxRekv->LabelLink = true;
    vxRekv->OnLabelClick = [this] {
        zv::db::TableDataSet* t = EditTable();
        const QString rekv = t ? ShownText(*t, "REKV").trimmed() : QString();
        if (!rekv.isEmpty()) ShowRecord(QStringLiteral("Adressat"), rekv, QStringLiteral("NMKADR"));
    };
    form->addRow(QStringLiteral("Saksbehandler:"), NarrowRow(vxSaksbeh, 90));

    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Grunnlag:"), mmMerknad);
}

void TfrmEditStatus::showEvent(QShowEvent* event)
{
    TfrmEdit::showEvent(event);
    FillSubUnits();
    ShowSubUnitLine();
}

void TfrmEditStatus::FillSubUnits()
{
    zv::db::TableDataSet* t = EditTable();
    if (!t || !t->active()) return;
    const QString rekv = ShownText(*t, "REKV");
    unitsOf_ = rekv;
    QStringList items{QString()}, values{QStringLiteral("       ")};
    for (const auto& [uehid, text] : module_->SubUnits(rekv)) {
        values << uehid;
        items << text;
    }
    cboUehid->SetItems(items);
    cboUehid->SetValues(values);
    cboUehid->ShowValue(ShownText(*t, "UEHID"));
}

void TfrmEditStatus::FollowRecord()
{
    const zv::db::TableDataSet* t = EditTable();
    if (t && t->active()) {
        if (ShownText(*t, "REKV") != unitsOf_) FillSubUnits();
        cboUehid->ShowValue(ShownText(*t, "UEHID"));
    }
    ShowSubUnitLine();
}

void TfrmEditStatus::ShowSubUnitLine()
{
    const zv::db::TableDataSet* t = EditTable();
    const bool subUnit = t && t->active() && (!t->isEmpty() || t->editing()) && !Text(*t, "UEHID").trimmed().isEmpty();
    form_->setRowVisible(cboUehid, subUnit);
}

bool TfrmEditStatus::Validate()
{
    ErrorText.clear();
    zv::db::TableDataSet* t = EditTable();
    if (!t) return true;
    for (const char* f : {"REKV", "STATUS", "SAKSBEH"})
        if (Text(*t, f).trimmed().isEmpty()) ErrorText = QStringLiteral("x");
    if (!t->field(QStringLiteral("DATO")).asDate().isValid()) ErrorText = QStringLiteral("x");
    if (ErrorText.isEmpty()) return true;
    ErrorText = QStringLiteral("Du må minst fylle ut:\rBedrift\rFra dato\rNy status\rSaksbehander");
    return false;
}

void TfrmEditStatus::PrintRecord()
{
    TfrmEdit::PrintRecord();
    zv::db::TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty()) return;
    const auto date = [t](const char* field) {
        const QDate d = t->field(QString::fromLatin1(field)).asDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    const QString rekv = ShownText(*t, "REKV");
    QString name, officer;
    AdrName(rekv, false, name);
    if (dmLookup) dmLookup->GetSaksbehNavn(ShownText(*t, "SAKSBEH"), officer);
    PrintWinLine(QStringLiteral("%"), windowTitle());
    PrintWinLine(QStringLiteral("Bedrift:"), rekv.trimmed() + QLatin1Char(' ') + name);
    PrintWinLine(QStringLiteral("Fra dato:"), date("DATO"));
    PrintWinLine(QStringLiteral("Ny status:"), DecodePair(ShownText(*t, "STATUS").trimmed(), AdrStatusPairs()));
    PrintWinLine(QStringLiteral("Saksbehandler:"), officer);
    PrintWinLine(QStringLiteral("Godkjent til:"), date("GODKJTIL"));
    PrintRemarks(QStringLiteral("Merknader:"), ShownText(*t, "MERKNAD"));
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}
