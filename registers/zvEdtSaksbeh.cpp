#include "zvEdtSaksbeh.h"

#include "UserRights.h"
#include "uAdgangFrame.h"
#include "zvDmEdtSaksbeh.h"
#include "zvNewPass.h"

#include "framework/LookUpSettings.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VxLookUp.h"
#include "framework/VxWWW.h"
#include "framework/uFormServices.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::sys::Dialogs;

const char* const TfrmEdtSaksbeh::kPasswordPlaceholder = "******";

namespace {

QLineEdit* BoundEdit(zv::db::DataSource* source, const char* name, const QString& field, bool upperCase = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    new zv::db::LineEditBinder(e, source, field, zv::db::LineEditOptions{upperCase});
    return e;
}

} // namespace

TfrmEdtSaksbeh::TfrmEdtSaksbeh(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtSaksbeh"));
    setWindowTitle(QStringLiteral("Saksbehandler"));
    OrigCaption = windowTitle();
    CaptionField = QStringLiteral("TEKST");
    HelpContext = kHelpContext;
    Kind = akSaksbeh;
    PrimaryKey = QStringLiteral("NMK50");
    CreateModule();
    CreatePages();
    resize(760, 420);
}

// The tables go before the window's controls: their last signals find none.
TfrmEdtSaksbeh::~TfrmEdtSaksbeh()
{
    dsoEdit->disconnect(this);
}

void TfrmEdtSaksbeh::CreateModule()
{
    module_ = static_cast<TdmEdtSaksbeh*>(
        CreateDataModule([](QObject* o) { return new TdmEdtSaksbeh(o); }, QStringLiteral("dmEdtSaksbeh")));
    module_->DoCreate();
    if (!EditTable()) SetEditDataSet(module_->tNmk50);
    // The record of a deleted user goes into the change log without his password.
    if (const TAuditWriter write = AuditWriter) {
        AuditWriter = [write](const TEditAudit& audit) {
            TEditAudit kept = audit;
            kept.Delta = zv::users::WithoutSecretFields(audit.Delta);
            write(kept);
        };
    }
}

void TfrmEdtSaksbeh::CreatePages()
{
    auto* layout = new QVBoxLayout(pnlClient);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = CreateDataPage();
    TabSheet2 = CreateRightsPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Data"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Adgang"));
    PageControl1->setCurrentWidget(TabSheet1);
    layout->addWidget(PageControl1);

    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { DataChanged(); });
    connect(dsoEdit, &zv::db::DataSource::dataSetChanged, this, [this] { DataChanged(); });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { DataChanged(); });
    DataChanged();
}

QWidget* TfrmEdtSaksbeh::CreateDataPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* form = new QFormLayout(page);
    dbeKode = BoundEdit(dsoEdit, "dbeKode", QStringLiteral("KODE"), true);
    // The login knows a user by at most three letters.
    dbeKode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,3}")), dbeKode));
    dbeKode->setMaximumWidth(60);
    form->addRow(QStringLiteral("Initialer:"), dbeKode);
    dbeNavn = BoundEdit(dsoEdit, "dbeNavn", QStringLiteral("TEKST"));
    form->addRow(QStringLiteral("Navn:"), dbeNavn);
    dbeStilling = BoundEdit(dsoEdit, "dbeStilling", QStringLiteral("PLSU"));
    form->addRow(QStringLiteral("Stilling:"), dbeStilling);
    edTelefon = new QLineEdit;
    edTelefon->setObjectName(QStringLiteral("edTelefon"));
    edTelefon->setMaxLength(12);
    form->addRow(QStringLiteral("Telefon:"), edTelefon);
    edEMail = new QLineEdit;
    edEMail->setObjectName(QStringLiteral("edEMail"));
    edEMail->setMaxLength(40);
    lblEMail = new TVxWWW;
    lblEMail->setObjectName(QStringLiteral("lblEMail"));
    lblEMail->setText(QStringLiteral("E-m@il:"));
    form->addRow(lblEMail, edEMail);
    cbAktiv = new QCheckBox(QStringLiteral("Aktiv"));
    cbAktiv->setObjectName(QStringLiteral("cbAktiv"));
    form->addRow(QString(), cbAktiv);

    auto* password = new QWidget;
    auto* row = new QHBoxLayout(password);
    row->setContentsMargins(0, 0, 0, 0);
    ePassord = new QLineEdit;
    ePassord->setObjectName(QStringLiteral("ePassord"));
    ePassord->setEchoMode(QLineEdit::Password);
    ePassord->setReadOnly(true);
    ePassord->setMaximumWidth(90);
    bPassord = new QPushButton(QStringLiteral("..."));
    bPassord->setObjectName(QStringLiteral("bPassord"));
    bPassord->setToolTip(QStringLiteral("Nytt passord"));
    bPassord->setFixedWidth(30);
    row->addWidget(ePassord);
    row->addWidget(bPassord);
    row->addStretch();
    form->addRow(QStringLiteral("Passord:"), password);

    connect(edTelefon, &QLineEdit::textEdited, this, [this] { ContactTyped(); });
    connect(edEMail, &QLineEdit::textEdited, this, [this] { ContactTyped(); });
    connect(edEMail, &QLineEdit::textChanged, this, [this] { EMailChanged(); });
    connect(cbAktiv, &QCheckBox::clicked, this, [this] { ToggleActive(); });
    connect(bPassord, &QPushButton::clicked, this, [this] { ePassordCustomDlg(); });
    return page;
}

QWidget* TfrmEdtSaksbeh::CreateRightsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QHBoxLayout(page);
    frmAdgang1 = new TfrmAdgang;
    frmAdgang1->InitGrid(module_->LabActive, module_->MhvActive);
    layout->addWidget(frmAdgang1);
    auto* buttons = new QVBoxLayout;
    bCopy = new QPushButton(QStringLiteral("Kopier adgang fra......"));
    bCopy->setObjectName(QStringLiteral("bCopy"));
    bCopy->setToolTip(QStringLiteral("Hent adgangskode fra en annen bruker...."));
    bNil = new QPushButton(QStringLiteral("Nullstill"));
    bNil->setObjectName(QStringLiteral("bNil"));
    bNil->setToolTip(QStringLiteral("Endre alle rettighetene til 'ingen'"));
    buttons->addWidget(bCopy);
    buttons->addWidget(bNil);
    buttons->addStretch();
    layout->addLayout(buttons);
    mlCopyPerson = new TVxLookUp(page);
    mlCopyPerson->setObjectName(QStringLiteral("mlCopyPerson"));
    mlCopyPerson->setVisible(false);
    if (dmLookup) SetLookUp(*mlCopyPerson, {dmLookup->tSaksbeh, "KODE", "TEKST", "I", "T", "NMK502"});

    connect(frmAdgang1, &TfrmAdgang::rightsChanged, this, [this] { GridChanged(); });
    connect(bCopy, &QPushButton::clicked, this, [this] { bCopyClick(); });
    connect(bNil, &QPushButton::clicked, this, [this] { bNilClick(); });
    return page;
}

void TfrmEdtSaksbeh::showEvent(QShowEvent* event)
{
    TfrmEdit::showEvent(event);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), !ownOnly_ && FormHasRight(akSaksbeh, rtSystem));
}

void TfrmEdtSaksbeh::ShowOwnRecord(const QString& userCode)
{
    const QString code = userCode.trimmed().toUpper();
    auto* form = new TfrmEdtSaksbeh(nullptr);
    TEditFormWindow window(form);
    form->ownOnly_ = true;
    form->OneRecordOnly = true;
    form->UpdateActions();
    zv::db::TableDataSet* t = form->EditTable();
    const QString key = QStringLiteral("I") + PadRight(code, 6);
    bool found = false;
    try {
        if (t && t->active() && !code.isEmpty()) {
            t->setScope(key, key);
            t->first();
            found = !t->isEmpty();
        }
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Egen brukerpost"), e);
    }
    if (!found) {
        Dialogs::current().message(QStringLiteral("Fant ikke brukeren ") + code + QStringLiteral("!"));
        delete form;
        return;
    }
    window.ShowModal();
}

// Every record change: the grid, the password placeholder, the active mark
// and the contact-person fields as the record stands.
void TfrmEdtSaksbeh::DataChanged()
{
    zv::db::TableDataSet* t = EditTable();
    if (!t || showing_) return;
    showing_ = true;
    const bool editing = t->editing();
    // The record holds what the grid shows; the grid follows it without
    // losing the user's place while he works in it.
    const QString rights = module_->Rights();
    if (rights != frmAdgang1->Rights) {
        frmAdgang1->Rights = rights;
        frmAdgang1->ShowRights(!editing);
    }
    // The contact fields show the record on screen: a new user starts with
    // none of the last user's; what is typed into them stays while editing.
    const std::pair<uint32_t, bool> shown{t->state() == zv::db::DataSetState::Insert || t->isEmpty() ? 0 : t->recNo(),
                                          t->state() == zv::db::DataSetState::Insert};
    if (!editing || shown != contactRecord_) ShowContact();
    contactRecord_ = shown;
    ePassord->setText(module_->HasPassword() ? QString::fromLatin1(kPasswordPlaceholder) : QString());
    const QSignalBlocker block(cbAktiv);
    cbAktiv->setChecked(zv::users::IsActiveName(ShownText(*t, "TEKST")));
    showing_ = false;
}

void TfrmEdtSaksbeh::ShowContact()
{
    edTelefon->setText(module_->ContactField("TELEFON"));
    edEMail->setText(module_->ContactField("EPOST"));
}

bool TfrmEdtSaksbeh::BeginEdit()
{
    zv::db::TableDataSet* t = EditTable();
    if (!t || !t->active()) return false;
    if (t->editing()) return true;
    if (t->isEmpty()) return false;
    return dsoEdit->edit();
}

void TfrmEdtSaksbeh::ContactTyped()
{
    if (!BeginEdit()) {
        ShowContact();
        return;
    }
    module_->SetContact(edTelefon->text().trimmed(), edEMail->text().trimmed());
}

void TfrmEdtSaksbeh::EMailChanged()
{
    const QString address = edEMail->text().trimmed();
    const bool valid = TdmLookup::IsValidEmail(address);
    lblEMail->setEnabled(valid);
    lblEMail->setAdress(valid ? address : QString());
}

void TfrmEdtSaksbeh::GridChanged()
{
    const QString grid = frmAdgang1->Rights;
    if (!BeginEdit()) {
        frmAdgang1->Rights = module_->Rights();
        frmAdgang1->ShowRights(true);
        return;
    }
    module_->SetRights(grid);
}

void TfrmEdtSaksbeh::bNilClick()
{
    frmAdgang1->Rights = zv::users::NoRights();
    frmAdgang1->ShowRights(true);
    GridChanged();
}

void TfrmEdtSaksbeh::bCopyClick()
{
    mlCopyPerson->setText(QString());
    mlCopyPerson->OpenDialog();
    const QString picked = mlCopyPerson->DialogResult == 1 ? mlCopyPerson->ResultKey : QString();
    mlCopyPerson->setText(QString());
    if (picked.trimmed().isEmpty() || !module_->CheckTable) return;
    module_->CheckTable->refresh();
    if (!module_->CheckTable->findKey(QStringLiteral("I") + PadRight(picked.trimmed(), 6), true)) return;
    const QString rights = zv::users::DecodeRights(Text(*module_->CheckTable, "DIVERSE"), module_->LabActive,
                                                   module_->MhvActive);
    frmAdgang1->Rights = rights;
    frmAdgang1->ShowRights(true);
    GridChanged();
}

void TfrmEdtSaksbeh::ToggleActive()
{
    zv::db::TableDataSet* t = EditTable();
    if (!t || !BeginEdit()) {
        DataChanged();
        return;
    }
    t->field(QStringLiteral("TEKST")).setValue(zv::users::ToggleActiveName(Text(*t, "TEKST")));
}

void TfrmEdtSaksbeh::GeneratedCopy()
{
    module_->ForgetCopiedPassword();
    ePassord->clear();
}

void TfrmEdtSaksbeh::ePassordCustomDlg()
{
    zv::db::TableDataSet* t = EditTable();
    if (!t || !t->active()) return;
    const bool own = !FormUserCode().trimmed().isEmpty()
                     && FormUserCode().trimmed().compare(ShownText(*t, "KODE").trimmed(), Qt::CaseInsensitive) == 0;
    if (!own && !FormHasRight(akSaksbeh, rtSystem)) {
        Dialogs::current().information(QStringLiteral("Du har ikke nok rettigheter til å endre passordet\r"
                                                      "Du kan endre ditt eget passord.\r"
                                                      "Kun de som har systemrettigheter kan endre alle passordene."),
                                       QStringLiteral("Ikke lov...."));
        return;
    }
    const std::optional<QString> password = TfrmNewPass::Run(this);
    if (!password) return;
    // A user who may not change user records changes his own password alone:
    // nothing else he typed goes with it, and it is saved at once.
    const bool passwordOnly = own && !FormHasRight(Kind, rtChange);
    if (passwordOnly && t->editing()) t->cancel();
    if (!BeginEdit()) return;
    module_->SetNewPassword(*password);
    DataChanged();
    if (passwordOnly) Save();
}
