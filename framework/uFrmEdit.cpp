#include "uFrmEdit.h"

#include "LookUpsTogether.h"
#include "VxDbLookUp.h"
#include "uFrmBrowse.h"
#include "FormClassRegistry.h"
#include "uGridManager.h"
#include "uHelp.h"
#include "uLabelDlg.h"
#include "WindowTeardown.h"
#include "zvHistor.h"
#include "PrintLibraries.h"
#include "RowName.h"

#include "core/NmkAudit.h"
#include "core/uDataModule.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "db/TextFit.h"
#include "sys/ApplicationTitle.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QScopedValueRollback>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <utility>

using zv::db::DataSet;
using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::Dialogs;

namespace {

QString BaseName(const QString& table)
{
    return QFileInfo(table).completeBaseName().toUpper();
}

} // namespace

bool CloseQueryRecordWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TfrmEdit*>(w);
        if (!form || !form->isVisible()) continue;
        form->CheckSave();
        if (!form->CanClose) {
            form->CanClose = true;
            if (form->isMinimized()) form->showNormal();
            form->raise();
            form->activateWindow();
            return false;
        }
    }
    return true;
}

TfrmEdit::TfrmEdit(QWidget* owner) : QMainWindow(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmEdit"));
    if (auto* list = qobject_cast<TfrmBrowse*>(owner)) {
        Browse = list;
        PrimaryKey = list->PrimaryKey;
        Kind = list->Kind;
    }
    dsoEdit = new zv::db::DataSource(this);
    dsoEdit->setObjectName(QStringLiteral("dsoEdit"));
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    setCentralWidget(pnlClient);
    BuildActions();
    pnlAuditText = new QLabel(this);
    pnlAuditText->setObjectName(QStringLiteral("pnlAuditText"));
    pnlAuditText->setToolTip(QStringLiteral("Dobbeltklikk for å se  endringshistorikk"));
    pnlAuditText->setVisible(false);
    pnlAuditText->installEventFilter(this);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addPermanentWidget(pnlAuditText);
    timerEdit = new QTimer(this);
    timerEdit->setObjectName(QStringLiteral("timerEdit"));
    timerEdit->setInterval(500);
    timerEdit->setSingleShot(true);
    connect(timerEdit, &QTimer::timeout, this, [this] { OnTimer(); });
    // The record the window is made on names its look-ups' rows as it
    // shows, all asked together.
    builtLookUps_ = std::make_unique<TLookUpsTogether>();
    QTimer::singleShot(0, this, [this] {
        if (builtLookUps_) FinishLookUps(*std::exchange(builtLookUps_, nullptr));
    });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { OnStateChange(); });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { OnDataChange(); });
    focusConnection_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { GiveKeysToDockedList(now); });
    UpdateActions();
}

TfrmEdit::~TfrmEdit()
{
    // The widgets going with this window move the focus while it is half gone.
    disconnect(focusConnection_);
    // Nothing is looked up for a window that goes (other windows' edits
    // held with its look-ups are).
    if (builtLookUps_) {
        try {
            builtLookUps_->FinishWithout(this);
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Oppslag i ") + windowTitle(), e);
        }
    }
    // Its parts go after this body: no handler of the window, whichever
    // register's it is, may run on them then (the tables of its data module
    // tell their data sources they changed state as they go).
    DisconnectPartsFrom(this, this);
}

void TfrmEdit::GiveKeysToDockedList(QWidget* focus)
{
    static const char* const kStepsBack = "zvStepsBack";
    QList<QKeySequence> listKeys;
    if (focus && isAncestorOf(focus))
        for (QWidget* w = focus; w && w != this; w = w->parentWidget())
            if (auto* list = qobject_cast<TfrmBrowse*>(w))
                for (const QAction* a : list->actions())
                    if (!a->shortcut().isEmpty()) listKeys << a->shortcut();
    for (QAction* a : actions()) {
        if (a->shortcut().isEmpty()) continue;
        const bool stepsBack = a->property(kStepsBack).toBool();
        if (!stepsBack && a->shortcutContext() != Qt::WindowShortcut) continue;
        const bool theLists = listKeys.contains(a->shortcut());
        if (theLists == stepsBack) continue;
        a->setShortcutContext(theLists ? Qt::WidgetShortcut : Qt::WindowShortcut);
        a->setProperty(kStepsBack, theLists);
    }
}

void TfrmEdit::BuildActions()
{
    auto make = [this](const char* name, const QString& text, const QString& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(QKeySequence(key));
        addAction(a);
        return a;
    };
    DataSetInsert1 = make("DataSetInsert1", QStringLiteral("&Opprett"), QStringLiteral("Ctrl+N"));
    DataSetPost1 = make("DataSetPost1", QStringLiteral("&Lagre"), QStringLiteral("Ctrl+S"));
    DataSetCancel1 = make("DataSetCancel1", QStringLiteral("&Avbryt"), QStringLiteral("Ctrl+U"));
    DataSetFirst1 = make("DataSetFirst1", QStringLiteral("&Første"), QStringLiteral("Ctrl+Alt+F"));
    DataSetPrior1 = make("DataSetPrior1", QStringLiteral("&Tilbake"), QStringLiteral("Ctrl+Alt+T"));
    DataSetNext1 = make("DataSetNext1", QStringLiteral("&Neste"), QStringLiteral("Ctrl+Alt+N"));
    DataSetLast1 = make("DataSetLast1", QStringLiteral("&Siste"), QStringLiteral("Ctrl+Alt+S"));
    DataSetDelete1 = make("DataSetDelete1", QStringLiteral("Slett"));
    acGenerate = make("acGenerate", QStringLiteral("&Generere"), QStringLiteral("Ctrl+G"));
    acPrint = make("acPrint", QStringLiteral("&Skriv ut"), QStringLiteral("Ctrl+P"));
    acAudit = make("acAudit", QStringLiteral("&Sporing/Audit"));
    acAudit->setToolTip(QStringLiteral("Viser endringer for denne modulen"));
    bClose = make("bClose", QStringLiteral("&Lukk"));
    bClose->setToolTip(QStringLiteral("Lukk vinduet"));
    HelpContents1 = make("HelpContents1", QStringLiteral("Hjelp"), QStringLiteral("F1"));
    acHistorikk = make("acHistorikk", QStringLiteral("Historikk"));
    acLabelprint = make("acLabelprint", QStringLiteral("Etiketter: Skriv ut"));
    acLabelprint->setData(1);
    acLabelDlg = make("acLabelDlg", QStringLiteral("Etiketter: Oppsett"));
    acLabelDlg->setData(2);
    acMakro = make("acMakro", QStringLiteral("Makrotekst"), QStringLiteral("Ctrl+Alt+M"));
    for (QAction* a : {acHistorikk, acLabelprint, acLabelDlg}) a->setVisible(false);
    connect(acHistorikk, &QAction::triggered, this, [this] { ShowRecordHistory(); });
    connect(acMakro, &QAction::triggered, this, [this] { InsertMacroText(); });
    for (QAction* a : {acLabelprint, acLabelDlg})
        connect(a, &QAction::triggered, this, [this, a] { LabelAction(a->data().toInt()); });

    connect(DataSetInsert1, &QAction::triggered, this, [this] { InsertRecord(); });
    connect(DataSetPost1, &QAction::triggered, this, [this] { PostRecord(); });
    connect(DataSetCancel1, &QAction::triggered, this, [this] {
        if (DataSet* ds = dsoEdit->dataSet(); ds && ds->editing()) ds->cancel();
    });
    connect(DataSetFirst1, &QAction::triggered, this, [this] { Navigate([](DataSet& d) { d.first(); }); });
    connect(DataSetPrior1, &QAction::triggered, this, [this] { Navigate([](DataSet& d) { d.prior(); }); });
    connect(DataSetNext1, &QAction::triggered, this, [this] { Navigate([](DataSet& d) { d.next(); }); });
    connect(DataSetLast1, &QAction::triggered, this, [this] { Navigate([](DataSet& d) { d.last(); }); });
    connect(DataSetDelete1, &QAction::triggered, this, [this] { DeleteRecord(); });
    connect(acGenerate, &QAction::triggered, this, [this] { Generate(); });
    connect(acPrint, &QAction::triggered, this, [this] { PrintRecord(); });
    connect(acAudit, &QAction::triggered, this, [this] { ShowAuditLog(); });
    connect(bClose, &QAction::triggered, this, [this] { close(); });
    connect(HelpContents1, &QAction::triggered, this, [this] {
        QWidget* focus = focusWidget();
        ShowHelp(focus ? HelpContextOf(focus) : HelpContext);
    });

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Fil"));
    file->addActions({acPrint, acLabelprint, acLabelDlg, bClose});
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Rediger"));
    edit->addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1});
    edit->addSeparator();
    edit->addActions({DataSetInsert1, acGenerate, DataSetDelete1, DataSetCancel1, DataSetPost1});
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hjelp"));
    help->addActions({acMakro, acAudit, HelpContents1});

    tbEdit = addToolBar(QStringLiteral("tbEdit"));
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbEdit->setMovable(false);
    tbEdit->addActions({DataSetInsert1, DataSetPost1, DataSetCancel1, DataSetFirst1, DataSetPrior1, DataSetNext1,
                        DataSetLast1, DataSetDelete1, acGenerate, acPrint, bClose, HelpContents1});
    if (QWidget* b = tbEdit->widgetForAction(HelpContents1)) b->setObjectName(QStringLiteral("bHelp"));
}

QString TfrmEdit::ModuleName() const
{
    return QString::fromLatin1(metaObject()->className());
}

// ---------------------------------------------------------------- building

QObject* TfrmEdit::CreateDataModule(const std::function<QObject*(QObject*)>& moduleClass, const QString& name)
{
    DataModule = moduleClass(this);
    if (DataModule) DataModule->setObjectName(name + objectName());
    // A standard data module keeps the audit table and counts its ids.
    if (auto* dm = qobject_cast<TdmStandard*>(DataModule)) {
        AuditTable = dm->tNmkAudit;
        AuditWriter = [dm](const TEditAudit& a) {
            AppendAuditRecord(*dm, TAuditEntry{a.Action, a.Module, a.KeyValue, a.User, a.Delta});
        };
        // A new record's key must not be one the change log already names.
        dm->AuditKeyOf = [this](const TableDataSet& table) -> std::pair<QString, QString> {
            if (&table != EditTable()) return {};
            return {ModuleName(), GetKeyExpression()};
        };
    }
    return DataModule;
}

void TfrmEdit::SetEditDataSet(TableDataSet* table)
{
    // The record is locked only while Save writes it, and a save that meets
    // another station's change asks, whatever the user began the edit with.
    if (table) {
        table->setLockOnEdit(false);
        table->setChangesSinceShown(true);
    }
    // A window a list opens starts on the list's record, in the list's order:
    // its controls, look-ups and its data module's record rules run for
    // that record, not first for the table's first record and again for the
    // list's (each a round trip on the database server).
    placedRecNo_ = 0;
    TableDataSet* list = Browse ? Browse->ListTable() : nullptr;
    if (table && list && table != list && table->active() && table->state() == DataSetState::Browse && list->active()
        && !list->isEmpty() && BaseName(table->tableName()) == BaseName(list->tableName())) {
        const uint32_t recno = list->recNo();
        try {
            if (recno != 0 && !TakeListRecord(*table, recno) && !table->isEmpty() && table->recNo() == recno)
                placedRecNo_ = recno;
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Listens post i ") + windowTitle(), e);
        }
    }
    dsoEdit->setDataSet(table);
    UpdateActions();
}

TableDataSet* TfrmEdit::EditTable() const
{
    return qobject_cast<TableDataSet*>(dsoEdit->dataSet());
}

DataSet* TfrmEdit::RelationDataSet() const
{
    return dsoEdit->dataSet();
}

void TfrmEdit::LinkChild(TfrmBrowse* childForm, const QString& key)
{
    LinkChildGrid(this, this, childForm, key, ChildTableName());
}

// ---------------------------------------------------------------- position

void TfrmEdit::GotoRecord(uint32_t recno)
{
    TableDataSet* t = EditTable();
    if (!t) return;
    ShowTogether([&] { GotoRecordNow(*t, recno); });
}

void TfrmEdit::GotoRecordNow(TableDataSet& table, uint32_t recno)
{
    TableDataSet* t = &table;
    // Put on the list's record as the window was made: nothing to take again.
    const uint32_t placed = std::exchange(placedRecNo_, 0);
    if (placed != 0 && recno == placed && t->active() && t->state() == DataSetState::Browse && !t->isEmpty()
        && t->recNo() == placed) {
        // The window, shown now, shows the record in its caption and marks.
        OnDataChange();
        return;
    }
    if (TakeListRecord(*t, recno)) InsertRecord();
}

bool TfrmEdit::TakeListRecord(TableDataSet& table, uint32_t recno)
{
    TableDataSet* t = &table;
    TableDataSet* list = Browse ? Browse->ListTable() : nullptr;
    if (!list) {
        if (recno != 0) t->gotoRecNo(recno);
        return false;
    }
    if (BaseName(t->tableName()) != BaseName(list->tableName())) {
        const int tag = t->tag();
        t->close();
        t->setTag(-1);
        t->setTableName(list->tableName());
        t->disableControls();
        try {
            t->open();
        } catch (...) {
            t->setTag(tag);
            t->enableControls();
            throw;
        }
        t->setTag(tag);
        t->enableControls();
    }
    // The list's extra index files (orders it was sorted by) are opened here
    // too; temporary orders of the list are shared with this table already.
    for (const QString& file : list->indexFiles()) {
        if (t->indexFiles().contains(file, Qt::CaseInsensitive) || !QFileInfo::exists(file)) continue;
        try {
            t->addIndexFile(file);
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Listens indeksfil ") + file + QStringLiteral(" i ") + windowTitle(), e);
        }
    }
    const QString order = list->indexName();
    const bool hasOrder = !order.isEmpty() && t->tagNames().contains(order.left(10), Qt::CaseInsensitive);
    // The list's order, direction and scope; on failure the record order.
    auto takeListView = [&](bool withScope) {
        try {
            t->setIndexName(hasOrder ? order : QString());
            t->setDescending(hasOrder && list->descending());
            if (withScope && list->hasScope()) t->setScope(list->scopeTop(), list->scopeBottom());
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Listens rekkefølge i ") + windowTitle(), e);
            try {
                t->clearScope();
                t->setDescending(false);
                t->setIndexName(QString());
            } catch (const std::exception& again) {
                TraceFailure(QStringLiteral("Postrekkefølge i ") + windowTitle(), again);
            }
        }
    };
    if (t->state() != DataSetState::Browse) return false;
    const bool scoped = Browse->IsChildGrid() || list->hasScope();
    const bool empty = list->isEmpty();
    {
        // The order, direction, scope and record are taken as one change:
        // the window and its data module hear of the record once, not once
        // for each step on the way to it.
        t->disableControls();
        try {
            if (!Browse->IsChildGrid()) takeListView(false);
            if (scoped) takeListView(true);
            if (!empty && recno != 0) t->gotoRecNo(recno);
        } catch (...) {
            t->enableControls();
            throw;
        }
        t->enableControls();
    }
    return empty;
}

void TfrmEdit::SyncBrowse()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!Browse || !ds || ds->editing()) return;
    Browse->RefreshAt(ds->isEmpty() ? 0 : ds->recNo());
}

QString TfrmEdit::GetKeyExpression()
{
    TableDataSet* t = EditTable();
    if (!t || t->tagNames().isEmpty()) return {};
    if (!PrimaryKey.isEmpty()) {
        for (const QString& tag : t->tagNames())
            if (tag.toUpper() == PrimaryKey.toUpper().left(10)) return t->keyExpression(tag);
        return {};
    }
    return t->indexName().isEmpty() ? QString() : t->keyExpression(t->indexName());
}

QString TfrmEdit::GetKeyValue()
{
    TableDataSet* t = EditTable();
    if (KeyExpression.isEmpty()) KeyExpression = GetKeyExpression();
    if (!t || KeyExpression.isEmpty() || !t->active() || t->isEmpty()) return {};
    return t->evaluate(KeyExpression).toString();
}

// ---------------------------------------------------------------- audit

QString TfrmEdit::RecordDelta(const DataSet& dataSet)
{
    QString delta;
    for (zv::db::Field* f : dataSet.dataFields())
        delta += f->name() + QStringLiteral(": ") + f->displayText() + QStringLiteral("\r");
    return delta;
}

void TfrmEdit::WriteAudit(const QString& action, const QString& delta)
{
    QString key;
    try {
        key = GetKeyValue();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Nøkkelverdi for endringslogg i ") + windowTitle(), e);
    }
    if (key.trimmed().isEmpty()) {
        pnlAuditText->setVisible(false);
        return;
    }
    if (!AuditWriter) return;
    TEditAudit audit{action, ModuleName(), key, FormUserCode(), action == QLatin1String("D") ? delta : QString()};
    try {
        AuditWriter(audit);
    } catch (const std::exception& e) {
        FormTrace(QStringLiteral("Kunne ikke skrive endringslogg: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmEdit::UpdateAuditIndicator()
{
    auditPending_ = false;
    // A record being edited is shown as changed until it is saved or its
    // changes undone; the change log is shown for a stored record only.
    if (DataSet* ds = dsoEdit->dataSet(); ds && ds->editing()) {
        pnlAuditText->setVisible(true);
        pnlAuditText->setText(QStringLiteral("Endret"));
        pnlAuditText->setStyleSheet(QStringLiteral("background: #e0a020; color: black; padding: 0 6px"));
        return;
    }
    try {
        const QString value = GetKeyValue();
        const QString key = value.trimmed();
        pnlAuditText->setVisible(!key.isEmpty());
        bool found = false;
        if (!key.isEmpty() && AuditTable) found = AuditMarkOf(value);
        acAudit->setEnabled(found);
        pnlAuditText->setText(found ? QStringLiteral("Endret!") : QStringLiteral("Uendret"));
        pnlAuditText->setStyleSheet(found ? QStringLiteral("background: #e04040; color: white; padding: 0 6px")
                                          : QStringLiteral("background: #40a040; color: white; padding: 0 6px"));
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Endringsmerke i ") + windowTitle(), e);
    }
}

bool TfrmEdit::AuditMarkOf(const QString& value)
{
    TableDataSet& audit = *AuditTable;
    const bool served = audit.active() && audit.heldByServer();
    const quint64 writes = TableDataSet::writesTo(audit.tableName());
    if (served && AuditMarkKnown(value)) return auditMark_->found;
    // Asked ahead with the look-ups a moment ago: the log was re-read then.
    const bool asked = served && auditAsked_ && auditAsked_->key == value && zv::db::serverAnswerFresh(auditAsked_->at);
    auditAsked_.reset();
    const bool found = AuditNames(audit, ModuleName(), value, !asked);
    if (served) auditMark_ = TAuditMark{value, found, writes, std::chrono::steady_clock::now()};
    else auditMark_.reset();
    return found;
}

bool TfrmEdit::AuditMarkKnown(const QString& value) const
{
    return auditMark_ && auditMark_->key == value && auditMark_->writes == TableDataSet::writesTo(AuditTable->tableName())
           && zv::db::serverAnswerFresh(auditMark_->at);
}

void TfrmEdit::AskAuditMarkAhead()
{
    auditAsked_.reset();
    if (!AuditTable || !AuditTable->active() || !AuditTable->heldByServer()) return;
    if (DataSet* ds = dsoEdit->dataSet(); ds && ds->editing()) return;
    try {
        const QString value = GetKeyValue();
        if (value.trimmed().isEmpty()) return;
        if (AuditMarkKnown(value)) return;
        AskAuditAhead(*AuditTable, ModuleName(), value);
        auditAsked_ = TAuditAsked{value, std::chrono::steady_clock::now()};
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Endringsmerke i ") + windowTitle(), e);
    }
}

QString TfrmEdit::AuditLog()
{
    QString text = QStringLiteral("Endringslogg:\r");
    const QString value = GetKeyValue();
    const QString key = value.trimmed();
    if (key.isEmpty() || !AuditTable || !AuditTable->active()) return text;
    AuditTable->refresh();
    if (!AuditTable->findKey(AuditSeekKey(ModuleName(), value))) return text;
    for (; !AuditTable->eof(); AuditTable->next()) {
        auto s = [&](const char* f) { return AuditTable->field(QString::fromLatin1(f)).displayText().trimmed(); };
        if (s("MODULE") != ModuleName() || s("KEYVAL") != key) break;
        text += (s("ACTION") == QLatin1String("E") ? QStringLiteral("Endret: ") : QStringLiteral("Slettet: ")) +
                s("KEYVAL") + QStringLiteral(" ") + s("DATO") + QStringLiteral(" ") + s("KL") +
                QStringLiteral(" av: ") + s("SAKSBEH") + QStringLiteral(". Årsak: ") + s("DELTA") +
                QStringLiteral("\r");
    }
    return text;
}

void TfrmEdit::ShowAuditLog()
{
    Dialogs::current().message(AuditLog());
}

// ---------------------------------------------------------------- actions

void TfrmEdit::UpdateActions()
{
    DataSet* ds = dsoEdit->dataSet();
    const bool active = ds && ds->active();
    const bool browsing = active && ds->state() == DataSetState::Browse;
    const bool editing = active && ds->editing();
    DataSetInsert1->setEnabled(browsing && !OneRecordOnly && FormHasRight(Kind, rtCreate));
    DataSetPost1->setEnabled(editing && FormHasRight(Kind, rtChange));
    DataSetCancel1->setEnabled(editing);
    DataSetDelete1->setEnabled(browsing && !OneRecordOnly && FormHasRight(Kind, rtDelete) && !ds->isEmpty());
    acPrint->setEnabled(browsing);
    acGenerate->setEnabled(browsing && Browse && !PrimaryKey.isEmpty() &&
                           FormHasRight(akAdressat, rtCreate));
    for (QAction* a : {DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1})
        a->setEnabled(active && !ds->isEmpty());
    const bool labels = ds && HasLabelKey(*ds);
    for (QAction* a : {acLabelprint, acLabelDlg}) a->setVisible(labels);
    acHistorikk->setVisible(ds && HasHistoryKey(*ds) && acHistorikk->isEnabled());
}

void TfrmEdit::Navigate(const std::function<void(DataSet&)>& move)
{
    CheckSave();
    DataSet* ds = dsoEdit->dataSet();
    if (!CanClose || !ds || !ds->active()) {
        CanClose = true;
        return;
    }
    ShowTogether([&] { move(*ds); });
}

void TfrmEdit::ShowTogether(const std::function<void()>& show)
{
    // A window still being made holds its look-ups until it shows.
    if (builtLookUps_ || showingTogether_) {
        show();
        return;
    }
    TLookUpsTogether together;
    {
        const QScopedValueRollback<bool> showing(showingTogether_, true);
        show();
    }
    FinishLookUps(together);
}

void TfrmEdit::FinishLookUps(TLookUpsTogether& together)
{
    together.Finish([this] { AskAuditMarkAhead(); });
    if (auditPending_ && isVisible()) UpdateAuditIndicator();
}

void TfrmEdit::InsertRecord()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->active() || OneRecordOnly) return;
    try {
        ds->insert();
    } catch (const zv::db::Abort&) {
        // The silent stop: the handler that refused the new record has told the user why.
    }
    // The new record as the window set it up, defaults and links included:
    // what differs from it later is the user's.
    newRecordImage_ = ds->state() == DataSetState::Insert ? RecordImage(*ds) : QStringList();
}

QStringList TfrmEdit::RecordImage(const DataSet& ds)
{
    QStringList image;
    for (zv::db::Field* f : ds.dataFields()) image << f->asString();
    return image;
}

bool TfrmEdit::NewRecordUntouched() const
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || ds->state() != DataSetState::Insert) return false;
    if (newRecordImage_.isEmpty()) return !ds->modified();
    return RecordImage(*ds) == newRecordImage_;
}

bool TfrmEdit::CommitControls()
{
    // Whatever has the keyboard (this window, a closed dialog, no window at
    // all), every control of the record hands over what it holds; the first
    // one that refuses keeps the focus and stops the save.
    for (zv::db::FieldBinder* binder : findChildren<zv::db::FieldBinder*>()) {
        const DataSet* ds = binder->source() ? binder->source()->dataSet() : nullptr;
        if (ds && ds->editing() && !binder->commit()) return false;
    }
    return true;
}

void TfrmEdit::PostRecord()
{
    if (!CommitControls()) {
        CanClose = false;
        return;
    }
    // The focused control hands its pending entry to the field first; a date
    // it refused ("Ugyldig dato") stops the save, so nothing is saved without it.
    if (QWidget* w = focusWidget(); w && w->isVisible()) {
        focusNextChild();
        if (auto* date = qobject_cast<TDBVlxKalDLG*>(w); date && date->Pending()) {
            CanClose = false;
            return;
        }
    }
    Save();
}

bool TfrmEdit::LockForSave(TableDataSet& table, uint32_t recno)
{
    while (!table.lockRecord(recno)) {
        const QString text = table.lockedRecordText(recno) + QStringLiteral("\r") + QStringLiteral("Vil du forsøke igjen?");
        if (!Dialogs::current().yesNo(text, QStringLiteral("Lagre"))) return false;
    }
    return true;
}

namespace {

// Text the tables' code page cannot hold: replaced by the nearest
// characters it has (the user is told once, in one message), or, where
// there is none, the save is refused with a message naming them.
bool FitTextToCodePage(TableDataSet& table)
{
    QStringList replaced;
    QStringList lost;
    const auto addOnce = [](QStringList& to, const QString& chars) {
        for (const uint point : chars.toUcs4()) {
            const char32_t c = point;
            const QString one = QString::fromUcs4(&c, 1);
            if (!to.contains(one)) to << one;
        }
    };
    std::vector<std::pair<zv::db::Field*, QString>> fitted;
    for (zv::db::Field* f : table.dataFields()) {
        if (f->type() != zv::db::FieldType::String && f->type() != zv::db::FieldType::Memo) continue;
        const zv::db::TextFit fit = zv::db::fitText(f->asString(), table.codePage());
        addOnce(lost, fit.Lost);
        if (!fit.Changed()) continue;
        addOnce(replaced, fit.Replaced);
        fitted.emplace_back(f, fit.Text);
    }
    if (!lost.isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Disse tegnene kan ikke lagres i tabellene: ") + lost.join(QLatin1Char(' ')) +
                                       QStringLiteral("\rFjern dem eller skriv noe annet i stedet, og lagre igjen."),
                                   QStringLiteral("Lagre data"));
        return false;
    }
    if (fitted.empty()) return true;
    for (const auto& [field, text] : fitted) field->setValue(text);
    QStringList pairs;
    for (const QString& c : replaced) {
        const QString nearest = zv::db::fitText(c, table.codePage()).Text;
        pairs << c + QStringLiteral(" → ") +
                     (nearest.isEmpty() ? QStringLiteral("(ingenting)") : QStringLiteral("\"") + nearest + QStringLiteral("\""));
    }
    Dialogs::current().information(QStringLiteral("Noen tegn finnes ikke i tabellenes tegnsett og er byttet ut med de "
                                                  "nærmeste: ") + pairs.join(QStringLiteral(", ")),
                                   QStringLiteral("Lagre data"));
    return true;
}

} // namespace

bool TfrmEdit::Save()
{
    // A new record the server stored before the connection broke during its
    // save passed these checks then; made again they would find its own key.
    const bool storedBefore = EditTable() && EditTable()->insertStoredBefore();
    if (!storedBefore && !Validate()) {
        Dialogs::current().warning(ErrorText, QStringLiteral("Lagre data"));
        CanClose = false;
        return false;
    }
    ErrorText.clear();
    TableDataSet* t = EditTable();
    if (!t || !t->editing()) return true;
    if (!FitTextToCodePage(*t)) {
        CanClose = false;
        return false;
    }
    if (t->state() == DataSetState::Insert && !linkWritten_) {
        Dialogs::current().warning(QStringLiteral("Posten er ikke knyttet til ") +
                                       (RelationField.isEmpty() ? QStringLiteral("hovedposten") : RelationField) +
                                       QStringLiteral(" og kan ikke lagres."),
                                   QStringLiteral("Lagre data"));
        CanClose = false;
        return false;
    }
    for (;;) {
        const bool inserting = t->state() == DataSetState::Insert;
        const uint32_t recno = inserting ? 0 : t->recNo();
        bool locked = false;
        try {
            if (!inserting) {
                if (!LockForSave(*t, recno)) {
                    t->cancel();
                    return false;
                }
                locked = true;
                if (t->changedSinceRead()) {
                    const QString text = t->changedRecordText(recno) + QStringLiteral("\r") +
                                         QStringLiteral("Vil du likevel lagre dine endringer over de andre?");
                    if (!Dialogs::current().yesNo(text, QStringLiteral("Lagre"), DialogButton::No)) {
                        t->unlockRecord(recno);
                        CanClose = false;
                        return false;
                    }
                    t->allowOverwrite();
                }
            }
            t->post();
            if (!inserting) {
                WriteAudit(QStringLiteral("E"));
                UpdateAuditIndicator();
            }
            if (locked) t->unlockRecord(recno);
            break;
        } catch (const zv::db::Abort&) {
            if (locked) t->unlockRecord(recno);
            CanClose = false;
            return false;
        } catch (const zv::db::ValueError& e) {
            // A value the table does not take: the user corrects it.
            if (locked) t->unlockRecord(recno);
            Dialogs::current().warning(e.message(), QStringLiteral("Lagre data"));
            CanClose = false;
            return false;
        } catch (const std::exception& e) {
            if (locked) t->unlockRecord(recno);
            const QString text = QStringLiteral("Post nr. ") + QString::number(recno) + QStringLiteral(" i ") +
                                 t->tableName() + QStringLiteral(" kunne ikke lagres p.g.a. en ukjent feil:") +
                                 QStringLiteral("\r") + QString::fromUtf8(e.what()) + QStringLiteral("\r") +
                                 QStringLiteral("Vil du forsøke igjen?");
            if (!Dialogs::current().yesNo(text, QStringLiteral("Lagre"))) {
                CanClose = false;
                return false;
            }
        }
    }
    SyncBrowse();
    UpdateRelations();
    return true;
}

QString TfrmEdit::RecordName()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty()) return RowNameFromText({});
    // Opened from its list: by the columns that list shows, so the list and
    // the window call a record alike. On its own: by its controls, in order.
    QList<const zv::db::Field*> fields;
    TableDataSet* list = Browse ? Browse->ListTable() : nullptr;
    if (list && BaseName(list->tableName()) == BaseName(t->tableName())) {
        for (const QString& name : Browse->ShownColumnFields())
            if (const zv::db::Field* f = t->findField(name)) fields << f;
    }
    if (ShownFieldsText(fields).isEmpty()) {
        fields.clear();
        for (zv::db::FieldBinder* binder : findChildren<zv::db::FieldBinder*>()) {
            const auto* control = qobject_cast<const QWidget*>(binder->parent());
            if (binder->source() != dsoEdit || (control && control->isHidden())) continue;
            fields << binder->field();
        }
    }
    return RowNameFromText(ShownFieldsText(fields));
}

bool TfrmEdit::StillAsAsked(TableDataSet& t, uint32_t recno, const QStringList& image)
{
    if (!t.active() || t.editing() || t.isEmpty() || t.recNo() != recno) return false;
    t.refresh();
    return t.recNo() == recno && t.shows(recno) && RecordImage(t) == image;
}

void TfrmEdit::DeleteRecord()
{
    TableDataSet* t = EditTable();
    if (OneRecordOnly || !CanDelete() || !t || !t->active() || t->isEmpty() || t->editing()) return;
    const uint32_t recno = t->recNo();
    const QStringList image = RecordImage(*t);
    const QString name = RecordName();
    if (!Dialogs::current().yesNo(QStringLiteral("Slette ") + name + QStringLiteral("?"), zv::sys::applicationTitle(),
                                  DialogButton::No))
        return;
    // The record asked about, as it was shown, or nothing: under its lock it
    // is read again, and one another station changed or deleted while the
    // question stood stays (the window shows it as it is now).
    const QString gone = name.left(1).toUpper() + name.mid(1) +
                         QStringLiteral(" er ikke slettet: en annen bruker har endret eller slettet den i mellomtiden.");
    if (!t->active() || t->editing() || t->recNo() != recno) {
        Dialogs::current().message(gone);
        return;
    }
    if (!t->lockRecord(recno)) {
        Dialogs::current().message(t->lockedRecordText(recno));
        return;
    }
    struct Unlock {
        TableDataSet* t;
        uint32_t recno;
        ~Unlock()
        {
            try {
                if (t->active()) t->unlockRecord(recno);
            } catch (...) {
            }
        }
    } unlock{t, recno};
    bool same = false;
    try {
        same = StillAsAsked(*t, recno, image);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Lese posten igjen i ") + windowTitle(), e);
    }
    if (!same) {
        Dialogs::current().message(gone);
        SyncBrowse();
        return;
    }
    // What the audit record keeps is read while the record is current; it is
    // written only once the delete went through.
    QString key;
    try {
        key = GetKeyValue();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Nøkkelverdi for endringslogg i ") + windowTitle(), e);
    }
    const QString delta = RecordDelta(*t);
    try {
        t->deleteRecord();
    } catch (const zv::db::Abort&) {
        return;
    } catch (const zv::db::DataError& e) {
        Dialogs::current().message(e.message());
        return;
    }
    if (!key.trimmed().isEmpty() && AuditWriter) {
        try {
            AuditWriter(TEditAudit{QStringLiteral("D"), ModuleName(), key, FormUserCode(), delta});
        } catch (const std::exception& e) {
            FormTrace(QStringLiteral("Kunne ikke skrive endringslogg: ") + QString::fromUtf8(e.what()));
        }
    }
    SyncBrowse();
}

uint32_t TfrmEdit::Generate()
{
    TableDataSet* t = EditTable();
    if (!t || !Browse) return 0;
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du generere denne posten"), QStringLiteral("Nyregistrering")))
        return 0;
    const QString keyExpr = Browse->GetPrimaryKeyExpr().toUpper();
    QList<QPair<zv::db::Field*, QString>> copied;
    for (zv::db::Field* f : t->dataFields()) {
        if (!TagKeyField(keyExpr, {f->name()}).isEmpty()) continue;
        const QString text = f->asString();
        if (text.trimmed().isEmpty()) continue;
        copied.append({f, text});
    }
    QString fieldName;
    bool savedAtOnce = false;
    try {
        t->append();
        // A data module that saves a new record at once (an invoice, so it has
        // its number before its first line) has given the copy its own keys:
        // the copy keeps what that save wrote and is edited from there.
        if (!t->editing()) {
            savedAtOnce = true;
            t->edit();
        }
        for (const auto& [f, text] : copied) {
            fieldName = f->name();
            if (savedAtOnce && !f->asString().trimmed().isEmpty()) continue;
            if (f->isNumeric()) f->setValue(0);
            else if (f->type() != zv::db::FieldType::Date) f->setValue(text);
            if (!RelationField.isEmpty() && !RelationValue.isEmpty())
                WriteRelationValue(t->field(RelationField), RelationValue);
        }
    } catch (const zv::db::Abort&) {
        // The silent stop: the handler that refused has told the user why.
        DropGeneratedRecord(*t, savedAtOnce);
        return 0;
    } catch (const std::exception& e) {
        // No half copy stays behind: the new record is dropped, also when its
        // data module had saved it already.
        TraceFailure(QStringLiteral("Generere i ") + windowTitle(), e);
        DropGeneratedRecord(*t, savedAtOnce);
        Dialogs::current().error(QStringLiteral("Kunne ikke generere ") + t->tableName() +
                                 (fieldName.isEmpty() ? QString() : QStringLiteral(" felt ") + fieldName));
        return 0;
    }
    GeneratedCopy();
    return t->recNo();
}

void TfrmEdit::DropGeneratedRecord(TableDataSet& t, bool saved)
{
    try {
        if (t.editing()) t.cancel();
        if (saved && !t.isEmpty()) t.deleteRecord();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Generert post i ") + windowTitle(), e);
    }
    SyncBrowse();
}

void TfrmEdit::GeneratedCopy() {}

void TfrmEdit::AddWindowMenuItem()
{
    if (!Browse || windowMenuItem_) return;
    auto* item = new QAction(this);
    item->setObjectName(QStringLiteral("tWinMenuItem"));
    const int n = Browse->AddWindowMenuItem(item);
    if (n == 0) {
        delete item;
        return;
    }
    item->setText(QStringLiteral("&") + QString::number(n) + QStringLiteral(" ") + windowTitle());
    connect(item, &QAction::triggered, this, [this] {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    });
    windowMenuItem_ = item;
}

void TfrmEdit::RemoveWindowMenuItem()
{
    if (windowMenuItem_ && Browse) Browse->RemoveWindowMenuItem(windowMenuItem_);
    delete windowMenuItem_;
}

// ---------------------------------------------------------------- virtuals

QString TfrmEdit::ChildTableName()
{
    return {};
}

void TfrmEdit::UpdateCaption()
{
    DataSet* ds = dsoEdit->dataSet();
    const QString own = CaptionText();
    // A window that shows a record in its caption keeps showing the record
    // being edited, also a new one that has no caption text yet.
    const bool showsRecord = !OrigCaption.isEmpty() && windowTitle().startsWith(OrigCaption + QStringLiteral(" - ["));
    if (CaptionField.isEmpty() && own.isEmpty() && !showsRecord) return;
    if (OrigCaption.isEmpty()) OrigCaption = windowTitle();
    if (ds && ds->editing()) {
        setWindowTitle(OrigCaption + QStringLiteral(" - [Under redigering]"));
        return;
    }
    QString text = own;
    if (text.isEmpty() && ds && ds->active() && ds->findField(CaptionField))
        text = ds->field(CaptionField).asString().trimmed();
    setWindowTitle(OrigCaption + QStringLiteral(" - [") + text + QStringLiteral("]"));
}

void TfrmEdit::CheckSave()
{
    CanClose = true;
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->editing()) return;
    // A new record the user has not filled in has nothing to save: it goes
    // without a question.
    if (NewRecordUntouched()) {
        ds->cancel();
        return;
    }
    try {
        if (FormHasRight(Kind, rtChange)) {
            const DialogButton answer = Dialogs::current().yesNoCancel(
                QStringLiteral("Vil du lagre endringene i ") + windowTitle() + QStringLiteral("?"),
                zv::sys::applicationTitle());
            if (answer == DialogButton::Yes) PostRecord();
            else if (answer == DialogButton::No) ds->cancel();
            else CanClose = false;
        } else {
            Dialogs::current().message(QStringLiteral("Du har ikke tilgang til å lagre endrede data!"));
            ds->cancel();
        }
    } catch (const zv::db::Abort&) {
        // A refusal that has told the user why: the entries stay.
        CanClose = false;
    } catch (const std::exception& e) {
        // A save that failed keeps the window and its entries, with the reason.
        CanClose = false;
        TraceFailure(QStringLiteral("Lagring i ") + windowTitle(), e);
        Dialogs::current().message(QStringLiteral("Endringene i ") + windowTitle() +
                                   QStringLiteral(" ble ikke lagret:\r") + QString::fromUtf8(e.what()));
    }
}

void TfrmEdit::SaveBeforeGoing()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->editing()) return;
    const QString caption = windowTitle();
    try {
        if (!FormHasRight(Kind, rtChange)) {
            Dialogs::current().message(QStringLiteral("Du har ikke tilgang til å lagre endrede data!"));
        } else if (Dialogs::current().yesNo(QStringLiteral("Vil du lagre endringene i ") + caption + QStringLiteral("?"),
                                            zv::sys::applicationTitle())) {
            PostRecord();
            if (ds->editing())
                Dialogs::current().message(QStringLiteral("Endringene i ") + caption + QStringLiteral(" ble ikke lagret."));
        }
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Lagring i ") + caption, e);
        Dialogs::current().message(QStringLiteral("Endringene i ") + caption + QStringLiteral(" ble ikke lagret:\r") +
                                   QString::fromUtf8(e.what()));
    }
    if (ds->editing()) {
        TraceFailure(QStringLiteral("Lukking av ") + caption, QStringLiteral("endringene ble forkastet"));
        // The window goes whatever the cancel meets (a connection to the
        // database server that broke): it runs while windows are destroyed.
        try {
            ds->cancel();
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Lukking av ") + caption, e);
        }
    }
}

bool TfrmEdit::CanDelete()
{
    return true;
}

void TfrmEdit::UpdateKeyControls()
{
    if (KeyExpression.isEmpty()) return;
    DataSet* ds = dsoEdit->dataSet();
    const bool inserting = ds && ds->state() == DataSetState::Insert;
    const QString expr = KeyExpression.toUpper();
    for (zv::db::FieldBinder* b : findChildren<zv::db::FieldBinder*>()) {
        if (TagKeyField(expr, {b->fieldName()}).isEmpty()) continue;
        if (auto* w = qobject_cast<QWidget*>(b->parent())) w->setEnabled(inserting);
    }
}

// Code-table records are printed by the print pages, which this program does
// not have yet: nothing to print in the base.
void TfrmEdit::PrintRecord()
{
    // A code-table record (NMK50) prints the list of its kind.
    DataSet* ds = dsoEdit->dataSet();
    const zv::db::Field* kind = ds && ds->active() && !ds->isEmpty() ? ds->findField(QStringLiteral("T")) : nullptr;
    const QString letter = kind ? kind->asString().left(1) : QString();
    if (letter.isEmpty() || letter == QLatin1String(" ")) return;
    QString caption = windowTitle();
    CodeKindCaption(letter.at(0), caption);
    PrintReport(DataPath, QStringLiteral("NMK50"), letter, false, 2, caption);
}

void TfrmEdit::ShowRecordHistory()
{
    ShowHistory(dsoEdit);
}

void TfrmEdit::LabelAction(int tag)
{
    if (tag == 2) LabelDialog(dsoEdit);
    else Labelprint(dsoEdit);
}

void TfrmEdit::InsertMacroText()
{
    auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    if (memo && isAncestorOf(memo) && memo->findChild<zv::db::PlainTextBinder*>()) {
        MacroTarget = memo;
    } else {
        MacroTarget = nullptr;
        Dialogs::current().message(QStringLiteral("Du må stå i et fritekstfelt for å sette inn tekst!"));
    }
    const TFormClass macros = FormClassOf(QStringLiteral("TfrmBrwMakro"));
    if (!macros) {
        ShowNotYetAvailable();
        return;
    }
    if (GridManager) GridManager->ShowForm(this, macros, true, nullptr, QStringLiteral("frmBrwMakro"));
}

void TfrmEdit::InsertIntoMacroTarget(const QString& text)
{
    if (!MacroTarget) return;
    MacroTarget->setFocus();
    MacroTarget->textCursor().insertText(text);
}

bool TfrmEdit::Validate()
{
    ErrorText.clear();
    return true;
}

QString TfrmEdit::CaptionText()
{
    return {};
}

void TfrmEdit::InitNewRecord()
{
    UpdateKeyControls();
    TableDataSet* t = EditTable();
    if (!t || !DefaultField.isEmpty()) return;
    const QString filter = t->filterExpression();
    if (filter.isEmpty()) return;
    const QString upper = filter.toUpper();
    bool names = false;
    for (const QString& f : t->fieldNames()) names = names || upper.contains(f.toUpper());
    const int eq = filter.indexOf(QLatin1Char('='));
    if (!names || eq < 0) return;
    DefaultField = filter.left(eq).trimmed().left(255);
    DefaultValue = filter.mid(eq + 2, filter.size() - eq - 3).left(255);
}

void TfrmEdit::UpdateRelations()
{
    DataSet* ds = dsoEdit->dataSet();
    if ((ds && ds->editing()) || !isVisible()) return;
    const auto relations = findChildren<TChildGrid*>(Qt::FindDirectChildrenOnly);
    for (auto it = relations.crbegin(); it != relations.crend(); ++it) {
        FormTrace((*it)->objectName());
        (*it)->UpdateRelation(ChildTableName());
    }
}

// ---------------------------------------------------------------- events

// A relation over two fields gives the key of both joined ("26 105" for
// PAAR+JRNLNR): the first field takes its own places of it, the second gets
// its value apart. A value of one field is written whole or refused.
void TfrmEdit::WriteRelationValue(zv::db::Field& field, const QString& value) const
{
    const bool joined = Browse && !Browse->RelationField2.isEmpty();
    field.setValue(joined ? field.fitted(value) : value);
}

bool TfrmEdit::WriteRelationValues()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return true;
    const bool linked = Browse && (Browse->IsChildGrid() || !Browse->RelationValue.isEmpty());
    try {
        if (linked) {
            RelationField = Browse->RelationField;
            RelationValue = Browse->RelationValue;
            if (!RelationField.isEmpty()) {
                // A sub-list whose host has no key gives its new records nothing to link to.
                if (RelationValue.trimmed().isEmpty())
                    throw TZvError(QStringLiteral("ingen verdi å knytte posten til"));
                WriteRelationValue(ds->field(RelationField), Browse->RelationValue);
            }
            if (!Browse->RelationField2.isEmpty())
                ds->field(Browse->RelationField2).setValue(Browse->RelationValue2);
        } else if (!Browse && !DefaultField.isEmpty()) {
            if (auto* t = EditTable(); t && !t->filterExpression().isEmpty())
                ds->field(DefaultField).setValue(DefaultValue);
        }
        return true;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Kobling i ny post i ") + windowTitle(), e);
        return !linked;
    }
}

void TfrmEdit::SetChildrenState()
{
    DataSet* ds = dsoEdit->dataSet();
    const DataSetState state = ds ? ds->state() : DataSetState::Inactive;
    for (TChildGrid* rel : findChildren<TChildGrid*>(Qt::FindDirectChildrenOnly)) {
        TfrmBrowse* child = rel->ChildGrid();
        if (!child) continue;
        child->FollowHostState(state);
        // A record being inserted has no sub-records yet.
        if (state == DataSetState::Insert) rel->ClearRelation();
    }
}

void TfrmEdit::OnStateChange()
{
    DataSet* ds = dsoEdit->dataSet();
    const int state = ds ? int(ds->state()) : 0;
    const bool enteredInsert = state == int(DataSetState::Insert) && previousState_ != state;
    previousState_ = state;
    if (state != int(DataSetState::Insert)) newRecordImage_.clear();
    if (enteredInsert) {
        InitNewRecord();
        linkWritten_ = WriteRelationValues();
    }
    SetChildrenState();
    LockRelationLookUp();
    if (ds && ds->editing()) {
        UpdateCaption();
        UpdateAuditIndicator();
    }
    UpdateActions();
}

void TfrmEdit::LockRelationLookUp()
{
    // A sub-record keeps the parent the sub-list gave it: the lookup edit of
    // the link field takes no other value, neither while the record is
    // edited nor while it is only shown (a key typed there would start an
    // edit that moves the record to another parent).
    if (relationLookUp_) relationLookUp_->setEnabled(true);
    relationLookUp_ = nullptr;
    // The field is the one a new record got, or the sub-list's link field
    // for a record that was there before.
    QString field = RelationField.trimmed().toUpper();
    if (field.isEmpty() && Browse && Browse->IsChildGrid()) field = Browse->RelationField.trimmed().toUpper();
    if (field.isEmpty()) return;
    for (TVxDbLookUp* edit : findChildren<TVxDbLookUp*>()) {
        if (!edit->Binder() || edit->Binder()->fieldName().trimmed().toUpper() != field) continue;
        if (!edit->isEnabled()) return;   // disabled by the register for its own reasons
        edit->setEnabled(false);
        relationLookUp_ = edit;
        return;
    }
}

void TfrmEdit::OnDataChange()
{
    DataSet* ds = dsoEdit->dataSet();
    if (ds && ds->editing()) return;
    timerEdit->start();
    UpdateCaption();
    // The mark of a record shown with its look-ups is asked with them.
    if (isVisible() && !showingTogether_) UpdateAuditIndicator();
    else auditPending_ = true;
    UpdateActions();
}

void TfrmEdit::OnTimer()
{
    if (!isVisible()) return;
    timerEdit->stop();
    UpdateKeyControls();
    UpdateRelations();
    SyncBrowse();
}

void TfrmEdit::showEvent(QShowEvent* event)
{
    if (OrigCaption.isEmpty()) OrigCaption = windowTitle();
    FormTrace(QStringLiteral("Viser EditForm ") + windowTitle());
    try {
        KeyExpression = GetKeyExpression();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Nøkkeluttrykk i ") + windowTitle(), e);
        KeyExpression.clear();
    }
    UpdateKeyControls();
    LockRelationLookUp();
    if (builtLookUps_) std::exchange(builtLookUps_, nullptr)->Finish([this] { AskAuditMarkAhead(); });
    // Shown, the window is usually put on the list's record at once: the
    // mark waits for that, and is read for the record shown then.
    if (auditPending_)
        QTimer::singleShot(0, this, [this] {
            if (auditPending_) UpdateAuditIndicator();
        });
    QMainWindow::showEvent(event);
}

void TfrmEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Browse) {
        Kind = Browse->Kind;
        Browse->SetCurrentEditForm(this);
    }
    QMainWindow::changeEvent(event);
}

void TfrmEdit::closeEvent(QCloseEvent* event)
{
    CheckSave();
    if (!CanClose) {
        CanClose = true;
        event->ignore();
        return;
    }
    ErrorText.clear();
    if (Browse) Browse->ForgetEditForm(this);
    SyncBrowse();
    RemoveWindowMenuItem();
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}
