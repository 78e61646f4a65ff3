/*
 * Builds and runs the invoice window. The constructor creates the module, the top pages, the lower
 * tabs and the actions, then calls ShowNumber, which runs again on every data or data set change.
 * showEvent does the first-show setup that ShowNumber relies on before it can relink the lines
 * list. Count, LineChanged and the free function RecountInvoiceAfterLineChange route a saved
 * line's FID either to the matching windows or to the stored invoice. WriteDocuments gathers
 * bookmark texts and line rows and hands them to WriteInvoiceDocuments.
 */
#include "frmEdtFakt.h"

#include "InvoiceDocument.h"
#include "InvoiceRules.h"
#include "InvoiceSettings.h"
#include "InvoiceSettingsPage.h"
#include "MhvWindowParts.h"
#include "zvdmEdtFakt.h"

#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "office/OfficeError.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSet;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// kVarer has to match the literal "Varer" given to AddList, because showEvent selects the lines
// tab by this name.
const QString kVarer = QStringLiteral("Varer");
const QString kMerknader = QStringLiteral("Merknader");
const QString kFasteOppl = QStringLiteral("Faste oppl.");

// A read-only, right-aligned amount edit at most 110 pixels wide.
QLineEdit* AmountEdit(zv::db::DataSource* source, const char* name, const char* field)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    (new zv::db::LineEditBinder(e, source, QString::fromLatin1(field)))->setReadOnly(true);
    return e;
}

// Lays the widgets out side by side with no margins; the trailing stretch keeps them at the left.
QWidget* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) layout->addWidget(w);
    layout->addStretch();
    return row;
}

QString Trimmed(const DataSet& ds, const char* field) { return ShownText(ds, field).trimmed(); }

} // namespace

// lblFakturaNr is created before the dataChange and dataSetChanged connections, because ShowNumber
// writes to it whenever they fire.
TfrmEdtFakt::TfrmEdtFakt(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtFakt"));
    setWindowTitle(QStringLiteral("Faktura"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    PrimaryKey = QStringLiteral("FID");
    CreateModule();
    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(6, 6, 6, 6);
    lblFakturaNr = new QLabel;
    lblFakturaNr->setObjectName(QStringLiteral("lblFakturaNr"));
    lblFakturaNr->setStyleSheet(QStringLiteral("font-weight: bold; color: maroon;"));
    layout->addWidget(Row({new QLabel(QStringLiteral("FakturaNr:")), lblFakturaNr}));
    pgcMain = new QTabWidget;
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(CreateInvoicePage(), QStringLiteral("Faktura"));
    tsFaste = new TInvoiceSettingsPage;
    pgcMain->addTab(tsFaste, kFasteOppl);
    layout->addWidget(pgcMain);
    CreatePages();
    layout->addWidget(pgcLower, 1);
    CreateActions();
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { ShowNumber(); });
    connect(dsoEdit, &zv::db::DataSource::dataSetChanged, this, [this] { ShowNumber(); });
    resize(760, 680);
    ShowNumber();
}

TfrmEdtFakt::~TfrmEdtFakt() = default;

// Empty when there is no table, it is closed, or it is empty and not being edited. A record being
// inserted into an empty table still reports its FID.
QString TfrmEdtFakt::Fid() const
{
    const TableDataSet* t = EditTable();
    return t && t->active() && (!t->isEmpty() || t->editing()) ? t->field(QStringLiteral("FID")).asString() : QString();
}

void TfrmEdtFakt::GeneratedCopy()
{
    module_->Recount();
}

// ---------------------------------------------------------------- building

void TfrmEdtFakt::CreateModule()
{
    module_ = static_cast<TdmEdtFakt*>(
        CreateDataModule([](QObject* o) { return new TdmEdtFakt(o); }, QStringLiteral("dmEdtFakt")));
    module_->DoCreate();
    if (!EditTable()) SetEditDataSet(module_->tNmkFakt);
}

QWidget* TfrmEdtFakt::CreateInvoicePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsFaktura"));
    auto* form = new QFormLayout(page);

    edVirid = new TVxDbLookUp;
    edVirid->setObjectName(QStringLiteral("edVirid"));
    // Without dmLookup the lookup gets no find table.
    if (dmLookup) edVirid->FindTable = dmLookup->tNMKAdrVirid;
    edVirid->FindResultKey = QStringLiteral("VIRID");
    edVirid->FindEvalString = QStringLiteral("NAVN+NAVN2");
    edVirid->FindStartIndex = QStringLiteral("NMKADR2");
    edVirid->InplaceField = QStringLiteral("REKV");
    edVirid->InplaceColor = QColor(Qt::lightGray);
    edVirid->SetInplaceShow(true);
    edVirid->Bind(dsoEdit, QStringLiteral("VIRID"));
    edVirid->ExtraBtnShow = true;
    // The extra button opens the address table for editing.
    edVirid->OnExtraBtnClick = [] {
        if (dmLookup) EditLookupTable(dmLookup->tNMKAdrVirid, QStringLiteral("Adressat"));
    };
    edVirid->LabelLink = true;
    // Clicking the label opens the addressee record with the invoice's VIRID.
    edVirid->OnLabelClick = [this] {
        if (const TableDataSet* t = EditTable())
            ShowRecord(QStringLiteral("Adressat"), t->field(QStringLiteral("VIRID")).asString(), QStringLiteral("VIRID"));
    };
    form->addRow(QStringLiteral("Adressat/Virksomh."), NarrowRow(edVirid, 90));

    // Each entry holds the member to fill, the object name, the bound field and the caption; the
    // loop creates each date edit and stores it in its member.
    const std::tuple<TDBVlxKalDLG**, const char*, const char*, const char*> dates[] = {
        {&dbkDato, "dbkDato", "DATO", "Dato"}, {&dbkFrist, "dbkFrist", "FRIST", "Frist"}, {&dbkBetalt, "dbkBetalt", "BETALT", "Betalt"}};
    for (const auto& [edit, name, field, label] : dates) {
        *edit = new TDBVlxKalDLG;
        (*edit)->setObjectName(QString::fromLatin1(name));
        (*edit)->Bind(dsoEdit, QString::fromLatin1(field));
        form->addRow(QString::fromLatin1(label), NarrowRow(*edit, 110));
    }
    dbeSum = AmountEdit(dsoEdit, "dbeSum", "SUM");
    dbeMva = AmountEdit(dsoEdit, "dbeMva", "MVA");
    dbeEndsum = AmountEdit(dsoEdit, "dbeEndsum", "ENDSUM");
    form->addRow(QStringLiteral("Netto"), Row({dbeSum, new QLabel(QStringLiteral("Kr."))}));
    form->addRow(QStringLiteral("MVA"), Row({dbeMva, new QLabel(QStringLiteral("Kr."))}));
    form->addRow(QStringLiteral("Bruto"), Row({dbeEndsum, new QLabel(QStringLiteral("Kr."))}));

    cbFaktura = new QCheckBox(QStringLiteral("Faktura"));
    cbFaktura->setObjectName(QStringLiteral("cbFaktura"));
    // The invoice itself is written by default; the copy and the follow-up are not.
    cbFaktura->setChecked(true);
    cbKopi = new QCheckBox(QStringLiteral("Kopi"));
    cbKopi->setObjectName(QStringLiteral("cbKopi"));
    cbOppfolging = new QCheckBox(QStringLiteral("Oppfølging"));
    cbOppfolging->setObjectName(QStringLiteral("cbOppfolging"));
    btnWord = new QPushButton(QStringLiteral("Til Word"));
    btnWord->setObjectName(QStringLiteral("btnWord"));
    connect(btnWord, &QPushButton::clicked, this, [this] { WriteDocuments(); });
    form->addRow(QStringLiteral("Skriv ut:"), Row({cbFaktura, cbKopi, cbOppfolging, btnWord}));

    dbeEkstra = new QLineEdit;
    dbeEkstra->setObjectName(QStringLiteral("dbeEkstra"));
    new zv::db::LineEditBinder(dbeEkstra, dsoEdit, QStringLiteral("EKSTRA"));
    form->addRow(QStringLiteral("Ekstra tekst:"), dbeEkstra);
    return page;
}

void TfrmEdtFakt::CreatePages()
{
    pgcLower = new QTabWidget;
    pgcLower->setObjectName(QStringLiteral("pgcLower"));
    // Each list the tabs create is linked to this invoice through LinkChild with its key field.
    tabs_ = new TListTabs(pgcLower, this, [this](TfrmBrowse* child, const QString& key) { LinkChild(child, key); });
    tabs_->AddList(ListTab("Varer", "TfrmBrwVarer", "frmBrwVarert", "FID"));
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    tabs_->AddPage(kMerknader, mmMerknad);
}

void TfrmEdtFakt::CreateActions()
{
    acCount = new QAction(QStringLiteral("Beregn"), this);
    acCount->setObjectName(QStringLiteral("acCount"));
    // Adding the action to the window lets F9 work anywhere in the window, not only from the menu
    // or tool bar.
    acCount->setShortcut(QKeySequence(Qt::Key_F9));
    acCount->setToolTip(QStringLiteral("Beregn"));
    addAction(acCount);
    connect(acCount, &QAction::triggered, this, [this] { Count(); });
    acOversikt = new QAction(QStringLiteral("Til KontoOversikt"), this);
    acOversikt->setObjectName(QStringLiteral("acOversikt"));
    acOversikt->setToolTip(QStringLiteral("Til KontoOversikt"));
    connect(acOversikt, &QAction::triggered, this, [this] { TransferToAccounts(); });
    // "Data" stands before the help menu.
    auto* data = new QMenu(QStringLiteral("Data"), menuBar());
    data->setObjectName(QStringLiteral("mnuData"));
    const QList<QAction*> menus = menuBar()->actions();
    // Inserts "Data" before the last menu; with no menus yet, a null position appends it.
    menuBar()->insertMenu(menus.isEmpty() ? nullptr : menus.last(), data);
    data->addAction(acCount);
    data->addAction(acOversikt);
    tbEdit->addSeparator();
    tbEdit->addAction(acCount);
    tbEdit->addAction(acOversikt);
}

void TfrmEdtFakt::showEvent(QShowEvent* event)
{
    // Everything after this runs on the first showing only.
    TfrmEdit::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    tsFaste->Load();
    // The lines show with the invoice.
    tabs_->Arm();
    tabs_->ShowTab(kVarer);
    // Records the FID the lines were linked to, so that ShowNumber relinks only when it changes.
    linkedFid_ = Fid();
    UpdateRelations();
}

// ---------------------------------------------------------------- behaviour

void TfrmEdtFakt::ShowNumber()
{
    const TableDataSet* t = EditTable();
    const bool shown = t && t->active() && (!t->isEmpty() || t->editing());
    // The number is formed from AAR and FNR; with no record on screen the label and title suffix
    // are empty.
    const QString number = shown ? InvoiceNumberText(Text(*t, "AAR"), Text(*t, "FNR")) : QString();
    lblFakturaNr->setText(number);
    setWindowTitle(QStringLiteral("Faktura: ") + number);
    // The lines follow the invoice on screen, also when the window moved to
    // its record after the lines' tab was made.
    const QString fid = Fid();
    // Relinks only after the first showing has armed the tabs, and never while a record is being
    // edited; the first change after the edit ends catches up.
    if (shownOnce_ && fid != linkedFid_ && t && !t->editing()) {
        linkedFid_ = fid;
        UpdateRelations();
    }
}

void TfrmEdtFakt::Count()
{
    // Failures are traced and shown here, so no exception leaves Count.
    try {
        module_->Recount();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Beregn faktura"), e);
        Dialogs::current().error(QStringLiteral("Kunne ikke beregne fakturaen: ") + QString::fromUtf8(e.what()));
    }
}

bool TfrmEdtFakt::LineChanged(const QString& fid)
{
    // An empty FID, or one that is not this window's invoice, changes nothing and returns false.
    if (fid.trimmed().isEmpty() || Fid() != fid) return false;
    Count();
    return true;
}

void TfrmEdtFakt::TransferToAccounts()
{
    TableDataSet* t = EditTable();
    // Only a saved invoice can be transferred: the table must be open, non-empty and not being
    // edited.
    if (!t || !t->active() || t->isEmpty() || t->editing()) {
        Dialogs::current().information(QStringLiteral("Lagre fakturaen før den overføres."), QStringLiteral("Kan ikke overføre."));
        return;
    }
    QString rekv;
    // Without dmLookup, the requisition text stays empty.
    if (dmLookup) dmLookup->ConvertAdrKey(t->field(QStringLiteral("VIRID")).asString(), true, rekv, false);
    module_->TransferToAccounts(dbkBetalt->text(), rekv.trimmed());
}

void TfrmEdtFakt::WriteDocuments()
{
    Dialogs& dialogs = Dialogs::current();
    const QString templatePath = TInvoiceSettings::TemplatePath();
    if (!QFile::exists(templatePath)) {
        dialogs.ask({QStringLiteral("Kan ikke flette, malen \"Faktura1.doc finnes ikke!"), QStringLiteral("Malen mangler..."),
                     zv::sys::DialogIcon::None, zv::sys::DialogButtons::Ok});
        return;
    }
    // Switches to the sender page so the user sees which data is missing.
    if (!tsFaste->SenderComplete()) {
        dialogs.ask({QStringLiteral("Kan ikke flette før alle faste opplysninger er fyllt ut!"),
                     QStringLiteral("Opplysninger mangler..."), zv::sys::DialogIcon::None, zv::sys::DialogButtons::Ok});
        pgcMain->setCurrentWidget(tsFaste);
        return;
    }
    TableDataSet* t = EditTable();
    // With no invoice on screen, nothing is written and nothing is said.
    if (!t || !t->active() || t->isEmpty()) return;

    TInvoiceDocument doc;
    doc.Aar = Trimmed(*t, "AAR");
    doc.Fnr = Trimmed(*t, "FNR");
    QString name, place, address, code;
    // If there is no lookup or the address is not found, the addressee texts stay empty.
    if (dmLookup && dmLookup->FindAdr(t->field(QStringLiteral("VIRID")).asString(), true)) {
        const DataSet& adr = dmLookup->AdrTable(true);
        // The outer trim removes the joining space when one name part is blank; for example, "Ola"
        // and "" give "Ola".
        name = (Text(adr, "NAVN").trimmed() + QLatin1Char(' ') + Text(adr, "NAVN2").trimmed()).trimmed();
        QString poststed;
        dmLookup->GetPoststed(Text(adr, "POSTNR"), poststed);
        place = Text(adr, "POSTNR").trimmed() + QLatin1Char(' ') + poststed.trimmed();
        address = Text(adr, "ADRESSE").trimmed();
        code = Text(adr, "REKV").trimmed();
    }
    const TInvoiceSettings sender = tsFaste->Shown();
    const QString number = InvoiceNumberText(doc.Aar, doc.Fnr);
    // Kroner and øre are split from the gross text shown on screen.
    const TKronerOre kr = SplitKronerOre(dbeEndsum->text().trimmed());
    // Several values fill two bookmarks (the ones ending in 1 and 2, or in 2 and none);
    // SenderTelOrg, Netto, MVA, SUM and Memo fill one each.
    const std::pair<const char*, QString> pairs[] = {
        {"SenderNavn", sender.Navn},        {"SenderNavn2", sender.Navn},
        {"SenderAdresse", sender.Postadresse}, {"SenderAdresse2", sender.Postadresse},
        {"SenderPostnr", sender.Postnr},    {"SenderPostnr2", sender.Postnr},
        {"SenderTelOrg", sender.Telefon},   {"Konto1", sender.Konto},
        {"Konto2", sender.Konto},           {"Navn1", name},
        {"Navn2", name},                    {"Sted1", place},
        {"Sted2", place},                   {"Adr1_1", address},
        {"Adr1_2", address},                {"Rekv1", code},
        {"Rekv2", code},                    {"Dato1", dbkDato->text()},
        {"Dato2", dbkDato->text()},         {"FaktNr1", number},
        {"FaktNr2", number},                {"Forfall1", dbkFrist->text()},
        {"Forfall2", dbkFrist->text()},     {"Netto", dbeSum->text().trimmed()},
        {"MVA", dbeMva->text().trimmed()},  {"SUM", dbeEndsum->text().trimmed()},
        {"Kroner1", kr.Kroner},             {"Ore1", kr.Ore},
        {"Kroner2", kr.Kroner},             {"Ore2", kr.Ore},
        {"Memo", dbeEkstra->text()},
    };
    for (const auto& [bookmark, text] : pairs) doc.Bookmarks.append({QString::fromLatin1(bookmark), text});

    // A separate read-only data set on the same line table, so the module's own line table is not
    // moved by the scope or the reading.
    TableDataSet lines;
    lines.setDatabaseName(module_->tNmkVarer->databaseName());
    lines.setTableName(module_->tNmkVarer->tableName());
    lines.setIndexName(QStringLiteral("FID"));
    lines.setReadOnly(true);
    try {
        lines.open();
        const QString fid = t->field(QStringLiteral("FID")).asString();
        // A scope from fid to fid on the FID index limits reading to this invoice's lines.
        lines.setScope(fid, fid);
        for (lines.first(); !lines.eof(); lines.next())
            doc.Lines.push_back({Text(lines, "ANTALL"), Text(lines, "BESKR"), Text(lines, "RABATT"), Text(lines, "SUM"),
                                 Text(lines, "MVA"), Text(lines, "ENDSUM")});
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Kunne ikke lese varelinjene: ") + QString::fromUtf8(e.what()));
        return;
    }
    // Too many lines only produce a message; the document is still written.
    if (int(doc.Lines.size()) > kInvoiceDocumentLines)
        dialogs.message(QStringLiteral("Ikke mulig å skrive ut mer enn 10 varer, vi jobber med saken..."));
    const TInvoiceCopies copies{cbFaktura->isChecked(), cbKopi->isChecked(), cbOppfolging->isChecked()};
    try {
        WriteInvoiceDocuments(templatePath, LocalPath, doc, copies);
    } catch (const zv::office::OfficeError& e) {
        dialogs.error(e.message(), QStringLiteral("Til Word"));
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Fakturaen ble ikke skrevet: ") + QString::fromUtf8(e.what()), QStringLiteral("Til Word"));
    }
}

// ---------------------------------------------------------------- recount from a line

void RecountInvoiceAfterLineChange(const QString& dataPath, const QString& fid)
{
    // A blank FID recounts nothing.
    if (fid.trimmed().isEmpty()) return;
    bool shown = false;
    // The windows from the last opened to the first, as the user stacked them.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (auto* invoice = qobject_cast<TfrmEdtFakt*>(*it)) shown = invoice->LineChanged(fid) || shown;
    if (shown) return;
    try {
        // When no window shows the invoice, the stored invoice is totalled in `dataPath`; a
        // failure is traced and shown, not thrown.
        RecountStoredInvoice(dataPath, fid);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Beregn faktura"), e);
        Dialogs::current().error(QStringLiteral("Kunne ikke beregne fakturaen: ") + QString::fromUtf8(e.what()));
    }
}
