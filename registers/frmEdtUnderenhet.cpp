/*
 * Builds and runs the record window of a sub-unit together with its status history. Fields bind to
 * dsoEdit; the status page has its own dsoStatus and grid model over the module's tNmk12, edited
 * with its own buttons. The officer edit is unbound: OfficerExit and Validate write the typed code
 * to SAKSBEH only when it fits kOfficerWidth, and ShowOfficer reloads it from the record on
 * dsoEdit's signals. The trade lookup is enabled only while inserting, and Validate refuses a
 * trade the module reports as taken. Status editing is kept apart from sub-unit editing: the
 * Status page cannot be entered while the sub-unit is edited, and CheckSave asks separately about
 * an unsaved status.
 */
#include "frmEdtUnderenhet.h"

#include "AdrStatusHistory.h"
#include "AdrWindowParts.h"
#include "MhvWindowParts.h"
#include "zvdmEdtUnderenhet.h"

#include "framework/VlxEdit.h"
#include "framework/uFormServices.h"
#include "framework/LookUpSettings.h"
#include "framework/VxDbLookUp.h"

#include "core/FieldText.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "framework/RowName.h"
#include "db/TableDataSet.h"
#include "sys/ApplicationTitle.h"
#include "sys/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::sys::Dialogs;

TfrmEdtUnderenhet::TfrmEdtUnderenhet(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtUnderenhet"));
    setWindowTitle(QStringLiteral("Underenheter"));
    HelpContext = kHelpContext;
    Kind = akAdressat;
    PrimaryKey = QStringLiteral("NMKUEH");
    CreateModule();
    CreateControls();
    resize(720, 520);
}

// The tables go before the window's controls: their last signals find none.
TfrmEdtUnderenhet::~TfrmEdtUnderenhet()
{
    // Only connections whose receiver is this window are cut. dsoStatus is checked first, since it
    // exists only once CreateStatusPage has run.
    dsoEdit->disconnect(this);
    if (dsoStatus) dsoStatus->disconnect(this);
}

void TfrmEdtUnderenhet::CreateModule()
{
    module_ = static_cast<TdmEdtUnderenhet*>(
        CreateDataModule([](QObject* o) { return new TdmEdtUnderenhet(o); }, QStringLiteral("dmEdtUnderenhet")));
    module_->DoCreate();
    if (!EditTable()) SetEditDataSet(module_->tNmkUeh);
}

void TfrmEdtUnderenhet::CreateControls()
{
    auto* layout = new QVBoxLayout(pnlClient);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    vxVirid = new TVxDbLookUp;
    vxVirid->setObjectName(QStringLiteral("vxVirid"));
    // Without the lookup module the find table stays unset. The lookup is disabled either way, so
    // VIRID cannot be changed in this window.
    if (dmLookup) vxVirid->FindTable = dmLookup->tNMKAdrVirid;
    vxVirid->FindResultKey = QStringLiteral("VIRID");
    vxVirid->FindEvalString = QStringLiteral("NAVN+NAVN2");
    vxVirid->ExtraBtnShow = false;
    vxVirid->Bind(dsoEdit, QStringLiteral("VIRID"));
    vxVirid->setEnabled(false);
    form->addRow(QStringLiteral("Adressat:"), NarrowRow(vxVirid, 90));

    dbeNavn = new QLineEdit;
    dbeNavn->setObjectName(QStringLiteral("dbeNavn"));
    new zv::db::LineEditBinder(dbeNavn, dsoEdit, QStringLiteral("NAVN"));
    form->addRow(QStringLiteral("Underenhet:"), dbeNavn);

    vxBransje = CodeLookUp(dsoEdit, "vxBransje", QStringLiteral("BRANSJE"), QStringLiteral("B"));
    // Leaving the trade may fill in the trade's standard officer (see BransjeExit).
    connect(vxBransje, &QLineEdit::editingFinished, this, [this] { BransjeExit(); });
    form->addRow(QStringLiteral("Bransje:"), NarrowRow(vxBransje, 90));
    lblHovedbransje = new QLabel;
    lblHovedbransje->setTextFormat(Qt::PlainText);
    lblHovedbransje->setObjectName(QStringLiteral("lblHovedbransje"));
    form->addRow(QString(), lblHovedbransje);

    // The officer is typed in full into an edit of its own and written to the
    // two-character field only when it fits.
    vxSaksbeh = new TVxLookUp;
    vxSaksbeh->setObjectName(QStringLiteral("vxSaksbeh"));
    // Without the lookup module, the officer edit has no table to look up in.
    if (dmLookup) SetLookUp(*vxSaksbeh, {dmLookup->tSaksbeh, "KODE", "TEKST", "I", "T", "NMK502"});
    vxSaksbeh->ExtraBtnShow = false;
    // Up to 8 characters can be typed, more than kOfficerWidth. A code that is too long therefore
    // reaches Validate and is refused with a message instead of being cut by the edit.
    vxSaksbeh->setMaxLength(8);
    connect(vxSaksbeh, &QLineEdit::editingFinished, this, [this] { OfficerExit(); });
    // Typing the officer edits the sub-unit, as typing into any bound field does.
    connect(vxSaksbeh, &QLineEdit::textEdited, this, [this] {
        // vxSaksbeh is unbound, so this puts a stored, non-empty record into edit state itself,
        // letting the change be saved or cancelled. A record already inserting or editing is left
        // as it is.
        if (zv::db::TableDataSet* t = EditTable(); t && t->active() && !t->editing() && !t->isEmpty()) dsoEdit->edit();
    });
    form->addRow(QStringLiteral("Ansvarlig saksbehandler:"), NarrowRow(vxSaksbeh, 90));

    pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pcUnderenhet"));
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    pages->addTab(mmMerknad, QStringLiteral("Merknader"));
    pages->addTab(CreateStatusPage(), QStringLiteral("Status"));
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) { PageChanging(index); });
    layout->addWidget(pages, 1);

    // On each state change, the trade lookup is enabled only while inserting, and the main-trade
    // label, the officer edit and the status buttons are refreshed.
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] {
        zv::db::TableDataSet* t = EditTable();
        vxBransje->setEnabled(t && t->state() == DataSetState::Insert);
        ShowMainTrade();
        ShowOfficer();
        UpdateStatusButtons();
    });
    // When data changes, the main-trade label and the officer edit follow the record.
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] {
        ShowMainTrade();
        ShowOfficer();
    });
    connect(dsoEdit, &zv::db::DataSource::dataSetChanged, this, [this] { ShowOfficer(); });
}

void TfrmEdtUnderenhet::ShowOfficer()
{
    zv::db::TableDataSet* t = EditTable();
    if (!vxSaksbeh) return;
    // What the user is typing stays while the sub-unit is edited; a record
    // saved, undone or left shows its stored officer, also after a refusal.
    if (t && t->editing() && (vxSaksbeh->hasFocus() || OfficerTooLong())) return;
    // Without an edited table the edit is cleared; otherwise it shows SAKSBEH as displayed,
    // trimmed.
    vxSaksbeh->setText(t ? ShownText(*t, "SAKSBEH").trimmed() : QString());
}

bool TfrmEdtUnderenhet::OfficerTooLong() const
{
    // Counts the trimmed text. For example, "AB " has 2 characters and fits kOfficerWidth 2, while
    // "ABC" has 3 and does not.
    return vxSaksbeh && vxSaksbeh->text().trimmed().size() > kOfficerWidth;
}

void TfrmEdtUnderenhet::OfficerExit()
{
    zv::db::TableDataSet* t = EditTable();
    // Upper-cased, so a typed "ab" equals a stored "AB" and writes nothing.
    const QString typed = vxSaksbeh->text().trimmed().toUpper();
    // A code that is too long is left for Validate to refuse. An unchanged code writes nothing, so
    // merely leaving the edit does not start editing the record.
    if (!t || OfficerTooLong() || typed == Text(*t, "SAKSBEH").trimmed()) return;
    // If the record cannot enter edit state, SAKSBEH is not written and the typed text stays only
    // in the edit.
    if (!dsoEdit->edit()) return;
    dsoEdit->write(t->field(QStringLiteral("SAKSBEH")), typed);
}

QWidget* TfrmEdtUnderenhet::CreateStatusPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsStatus"));
    auto* layout = new QVBoxLayout(page);
    // The grid and the status edits share this one DataSource over tNmk12, separate from dsoEdit,
    // so a status record is posted or cancelled on its own.
    dsoStatus = new zv::db::DataSource(module_->tNmk12, this);
    statusModel_ = new zv::db::GridModel(dsoStatus, this);
    // The column order fixes the header indexes 0 to 2 used below.
    statusModel_->setColumns({QStringLiteral("DATO"), QStringLiteral("GODKJTIL"), QStringLiteral("STATUS")});
    statusModel_->setHeaderText(0, QStringLiteral("Dato"));
    statusModel_->setHeaderText(1, QStringLiteral("Til dato"));
    statusModel_->setHeaderText(2, QStringLiteral("Status"));
    grdStatus = new QTableView;
    grdStatus->setObjectName(QStringLiteral("grdStatus"));
    grdStatus->setModel(statusModel_);
    grdStatus->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdStatus->horizontalHeader()->setStretchLastSection(true);
    connect(grdStatus->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                // Selecting a grid row moves tNmk12 to that row's bookmark, except while a status
                // record is being edited.
                if (index.isValid() && !module_->tNmk12->editing())
                    module_->tNmk12->gotoBookmark(statusModel_->data(index, zv::db::GridModel::BookmarkRole).toUInt());
            });
    layout->addWidget(grdStatus, 1);

    auto* form = new QFormLayout;
    cboStatus = CodeCombo(dsoStatus, "cboStatus", QStringLiteral("STATUS"), AdrStatusPairs());
    form->addRow(QStringLiteral("Status:"), NarrowRow(cboStatus, 200));
    dbkDato = new TDBVlxKalDLG;
    dbkDato->setObjectName(QStringLiteral("dbkStatusDato"));
    dbkDato->Bind(dsoStatus, QStringLiteral("DATO"));
    form->addRow(QStringLiteral("Dato:"), NarrowRow(dbkDato, 110));
    dbkGodkjTil = new TDBVlxKalDLG;
    dbkGodkjTil->setObjectName(QStringLiteral("dbkStatusTil"));
    dbkGodkjTil->Bind(dsoStatus, QStringLiteral("GODKJTIL"));
    form->addRow(QStringLiteral("Til dato:"), NarrowRow(dbkGodkjTil, 110));
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    // Creates, names and connects each button, adds it to the row, and stores it in the member
    // passed in, so UpdateStatusButtons can reach it.
    const auto button = [&](QPushButton*& b, const char* name, const char* text, void (TfrmEdtUnderenhet::*slot)()) {
        b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(btnNy, "btnNyStatus", "Ny", &TfrmEdtUnderenhet::NewStatus);
    button(btnLagre, "btnLagreStatus", "Lagre", &TfrmEdtUnderenhet::SaveStatus);
    button(btnAvbryt, "btnAvbrytStatus", "Avbryt", &TfrmEdtUnderenhet::CancelStatus);
    button(btnSlett, "btnSlettStatus", "Slett", &TfrmEdtUnderenhet::DeleteStatus);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The status buttons also follow the status table's own state changes.
    connect(dsoStatus, &zv::db::DataSource::stateChange, this, [this] { UpdateStatusButtons(); });
    return page;
}

void TfrmEdtUnderenhet::showEvent(QShowEvent* event)
{
    TfrmEdit::showEvent(event);
    zv::db::TableDataSet* t = EditTable();
    vxBransje->setEnabled(t && t->state() == DataSetState::Insert);
    // The module's statuses are scoped again on every show, before the buttons are set from
    // tNmk12.
    module_->ScopeStatuses();
    ShowMainTrade();
    UpdateStatusButtons();
}

void TfrmEdtUnderenhet::ShowMainTrade()
{
    zv::db::TableDataSet* t = EditTable();
    QString text;
    if (t && dmLookup) {
        const QString virid = ShownText(*t, "VIRID");
        // The trade is read from AdrTable(true) only when VIRID is not blank and FindAdr reports
        // the addressee as found.
        if (!virid.trimmed().isEmpty() && dmLookup->FindAdr(virid, true)) {
            const QString trade = Text(dmLookup->AdrTable(true), "BRANSJE").trimmed();
            const QString tradeText = trade.isEmpty() ? QString() : dmLookup->CodeText(QStringLiteral("B"), trade);
            // For example, trade 12 with code text T gives "Registrert på hovedbransje 12 T". A
            // trade without a text clears the label.
            if (!tradeText.isEmpty())
                text = QStringLiteral("Registrert på hovedbransje ") + trade + QLatin1Char(' ') + tradeText;
        }
    }
    lblHovedbransje->setText(text);
}

void TfrmEdtUnderenhet::BransjeExit()
{
    zv::db::TableDataSet* t = EditTable();
    // Acts only while the sub-unit is edited and has no officer yet, so an officer already chosen
    // is never replaced.
    if (!t || !t->editing() || !Text(*t, "SAKSBEH").trimmed().isEmpty() || !dmLookup) return;
    const QString trade = Text(*t, "BRANSJE").trimmed();
    if (trade.isEmpty()) return;
    // The code table is refreshed first, so an officer set on the trade since it was loaded is
    // found.
    dmLookup->tKoder->refresh();
    // The key is "B" followed by the trade padded to six characters. For example, trade "12" gives
    // "B12" followed by four spaces.
    if (!dmLookup->tKoder->findKey(QStringLiteral("B") + trade.leftJustified(6, QLatin1Char(' ')), true)) return;
    // A code table without a SAKSBEH field gives an empty officer, so nothing is filled in.
    const zv::db::Field* f = dmLookup->tKoder->findField(QStringLiteral("SAKSBEH"));
    const QString officer = f ? f->asString().trimmed() : QString();
    // A standard officer whose code does not fit stays for the user to choose.
    if (!officer.isEmpty() && officer.size() <= kOfficerWidth) {
        // Both the field and the edit are set, because the edit is not bound to the field.
        t->field(QStringLiteral("SAKSBEH")).setValue(officer);
        vxSaksbeh->setText(officer);
    }
}

bool TfrmEdtUnderenhet::Validate()
{
    // Cleared first, so a refusal shows only this call's reason.
    ErrorText.clear();
    zv::db::TableDataSet* t = EditTable();
    if (!t) return true;
    const QString officer = vxSaksbeh->text().trimmed().toUpper();
    // For example, "ABC" has 3 characters against kOfficerWidth 2, so it is refused and both
    // counts appear in the message.
    if (officer.size() > kOfficerWidth) {
        ErrorText = QStringLiteral("Saksbehandlerkoden ") + officer + QStringLiteral(" har ")
                    + QString::number(officer.size()) + QStringLiteral(" tegn, men underenheten har bare plass til ")
                    + QString::number(kOfficerWidth) + QStringLiteral(".\rVelg en saksbehandler med kortere kode.");
        return false;
    }
    // The officer typed is the one saved, however the window lost the keyboard.
    if (!officer.isEmpty() && dmLookup) {
        QString name;
        // An unknown code leaves name empty and is refused. Without the lookup module this check
        // is skipped.
        dmLookup->GetSaksbehNavn(officer, name);
        if (name.isEmpty()) {
            ErrorText = QStringLiteral("Saksbehandleren ") + officer + QStringLiteral(" finnes ikke.");
            return false;
        }
    }
    // The typed code is written only while the record is being edited.
    if (officer != Text(*t, "SAKSBEH").trimmed() && t->editing())
        t->field(QStringLiteral("SAKSBEH")).setValue(officer);
    // The trade check applies only to new sub-units, since the trade lookup is disabled outside
    // insert.
    if (t->state() != DataSetState::Insert) return true;
    const QString trade = Text(*t, "BRANSJE").trimmed();
    // TradeTaken is asked with the addressee's VIRID and the new trade; a taken trade refuses the
    // save.
    if (module_->TradeTaken(Text(*t, "VIRID"), trade)) {
        ErrorText = QStringLiteral("Bransje ") + trade + QStringLiteral(" er allerede registrert!\rForsøk igjen!");
        return false;
    }
    return true;
}

void TfrmEdtUnderenhet::PageChanging(int index)
{
    zv::db::TableDataSet* t = EditTable();
    // Leaving the first page while the sub-unit is edited is refused. Signals are blocked while
    // the tab is set back to currentPage_, so this slot does not run again.
    if (index != 0 && t && t->editing()) {
        Dialogs::current().information(QStringLiteral("Du må lagre før du kan endre status."), QStringLiteral("Melding"));
        const QSignalBlocker block(pages);
        pages->setCurrentIndex(currentPage_);
        return;
    }
    // currentPage_ keeps the last accepted page, for the step back above.
    currentPage_ = index;
    // Index 1 is the Status page, added second.
    if (index == 1) {
        module_->ScopeStatuses();
        UpdateStatusButtons();
    }
}

void TfrmEdtUnderenhet::UpdateStatusButtons()
{
    // Signals can arrive before the status page exists. Once btnNy is set, all four buttons are,
    // since they are created together.
    if (!btnNy) return;
    zv::db::TableDataSet* s = module_->tNmk12;
    zv::db::TableDataSet* t = EditTable();
    // saved: there is a current sub-unit record and it is not being inserted.
    const bool saved = t && t->active() && !t->isEmpty() && t->state() != DataSetState::Insert;
    const bool editing = s->editing();
    const bool change = FormHasRight(akAdressat, rtChange);
    // New needs change rights and neither table editing. Save and Cancel need a status record
    // being edited. Delete needs status rights and at least one status row.
    btnNy->setEnabled(saved && !editing && change && !t->editing());
    btnLagre->setEnabled(editing);
    btnAvbryt->setEnabled(editing);
    btnSlett->setEnabled(saved && !editing && s->active() && !s->isEmpty()
                         && FormHasRight(akAdressat, rtStatus));
}

void TfrmEdtUnderenhet::NewStatus()
{
    // Appending changes dsoStatus's state, which updates the buttons through its stateChange
    // connection.
    module_->tNmk12->append();
    cboStatus->setFocus();
}

void TfrmEdtUnderenhet::SaveStatus()
{
    try {
        // A failed post is traced and reported to the user. The buttons are updated either way.
        module_->tNmk12->post();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Status på underenhet"), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke lagre status:\r") + QString::fromUtf8(e.what()));
    }
    UpdateStatusButtons();
}

void TfrmEdtUnderenhet::CancelStatus()
{
    // cancel is called only in edit state.
    if (module_->tNmk12->editing()) module_->tNmk12->cancel();
    UpdateStatusButtons();
}

void TfrmEdtUnderenhet::DeleteStatus()
{
    if (module_->tNmk12->isEmpty()) return;
    // GridRowName names the selected row in the question. Answering No leaves the row.
    if (!Dialogs::current().yesNo(QStringLiteral("Er du sikker på at du vil slette ") + GridRowName(*statusModel_) +
                                      QStringLiteral(" i status-historikken?"),
                                  QStringLiteral("Slette")))
        return;
    try {
        module_->tNmk12->deleteRecord();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Sletting av status på underenhet"), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke slette status:\r") + QString::fromUtf8(e.what()));
    }
    UpdateStatusButtons();
}

void TfrmEdtUnderenhet::CheckSave()
{
    // The base check runs first and may clear CanClose. An unsaved status is handled only if
    // closing is still allowed.
    TfrmEdit::CheckSave();
    zv::db::TableDataSet* s = module_->tNmk12;
    if (!s->editing()) return;
    if (!CanClose) return;
    // Without change rights, the status edit is dropped after a message.
    if (!FormHasRight(Kind, rtChange)) {
        Dialogs::current().message(QStringLiteral("Du har ikke tilgang til å lagre endrede data!"));
        s->cancel();
        return;
    }
    // Yes saves the status, No drops it, and Cancel keeps the window open by clearing CanClose.
    const zv::sys::DialogButton answer = Dialogs::current().yesNoCancel(
        QStringLiteral("Vil du lagre endringene i Status?"), zv::sys::applicationTitle());
    if (answer == zv::sys::DialogButton::Yes) SaveStatus();
    else if (answer == zv::sys::DialogButton::No) s->cancel();
    else CanClose = false;
}
