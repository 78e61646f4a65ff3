/*
 * Edits one invoice line. CreateModule must run before CreateControls, because the article and
 * account boxes are filled from module_'s tables. Each change to quantity, price, discount or tax
 * flag runs ComputeLine, which writes net, tax and gross through ComputeLineAmounts. Validate runs
 * the same computation again before a save. The module's LineChanged callback passes the line's
 * FID to RecountInvoiceAfterLineChange, which totals the owning invoice either in its open windows
 * or as stored.
 */
#include "frmEditVarer.h"

#include "framework/LookUpDeclaration.h"

#include "InvoiceRules.h"
#include "InvoiceSettings.h"
#include "MhvWindowParts.h"
#include "frmEdtFakt.h"
#include "zvdmEdtVarer.h"

#include "core/FieldText.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include <functional>

using zv::db::TableDataSet;

namespace {

// Column positions in the article model that FillArticles builds. ArticleChosen reads its cells by
// these positions, and colCount sizes the model.
enum ArticleColumn { colVare, colPris, colMva, colKonto, colCount };

// Makes a line edit bound to `field` of `source`. With `readOnly` the binder refuses input and the
// text is right-aligned, as for the computed amounts.
QLineEdit* Edit(zv::db::DataSource* source, const char* name, const char* field, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    auto* binder = new zv::db::LineEditBinder(e, source, QString::fromLatin1(field));
    if (readOnly) {
        binder->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    return e;
}

// Each record the table shows, in its order, read without moving the table
// (with the server, from the records its open listed).
void EachRecord(const TableDataSet& table, const std::function<void()>& fn)
{
    // `fn` takes no argument; it reads the visited row through the table itself, as FillArticles
    // and FillAccounts do with Text(table, ...).
    for (const zv::db::Bookmark b : table.bookmarks()) table.visitRow(b, fn);
}

} // namespace

// The module must exist before the controls, since CreateControls binds to dsoEdit and fills its
// boxes from the module's tables.
TfrmEditVarer::TfrmEditVarer(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEditVarer"));
    setWindowTitle(QStringLiteral("Varer"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    PrimaryKey = QStringLiteral("VNR");
    CreateModule();
    CreateControls();
    resize(700, 440);
}

// Cuts every connection from dsoEdit to this window, so the dataChange handler that calls
// ComputeLine cannot reach a window being destroyed.
TfrmEditVarer::~TfrmEditVarer() { dsoEdit->disconnect(this); }

void TfrmEditVarer::CreateModule()
{
    module_ = static_cast<TdmEdtVarer*>(
        CreateDataModule([](QObject* o) { return new TdmEdtVarer(o); }, QStringLiteral("dmEdtVarer")));
    module_->DoCreate();
    // An edit table that is already set is kept; only when there is none does the line table
    // tNmkVarer become it.
    if (!EditTable()) SetEditDataSet(module_->tNmkVarer);
    // Each time the module reports a line's FID, that invoice is totalled again with the module's
    // data path.
    module_->LineChanged = [this](const QString& fid) { RecountInvoiceAfterLineChange(module_->GetDataPath(), fid); };
}

void TfrmEditVarer::CreateControls()
{
    auto* form = new QFormLayout(pnlClient);
    lblFakNr = new QLabel;
    lblFakNr->setObjectName(QStringLiteral("lblFakNr"));
    new zv::db::LabelBinder(lblFakNr, dsoEdit, QStringLiteral("FakNr"));
    form->addRow(QStringLiteral("FakturaNr:"), lblFakNr);

    cbVare = new QComboBox;
    cbVare->setObjectName(QStringLiteral("cbVare"));
    // The text stays editable, but NoInsert keeps typed text out of the list. Typed text only
    // reaches BESKR through the binder.
    cbVare->setEditable(true);
    cbVare->setInsertPolicy(QComboBox::NoInsert);
    FillArticles();
    new zv::db::ComboBoxBinder(cbVare, dsoEdit, QStringLiteral("BESKR"));
    // QComboBox emits activated only for a choice the user makes, so typing free text never copies
    // an article's fields into the line.
    connect(cbVare, &QComboBox::activated, this, [this](int row) { ArticleChosen(row); });
    form->addRow(QStringLiteral("Vare:"), cbVare);

    edAntall = Edit(dsoEdit, "edAntall", "ANTALL");
    // Accepts whole quantities from -99999 to 999999.
    edAntall->setValidator(new QIntValidator(-99999, 999999, edAntall));
    form->addRow(QStringLiteral("Antall"), NarrowRow(edAntall, 70));
    edBelop = Edit(dsoEdit, "edBelop", "BELOP");
    form->addRow(QStringLiteral("Per stk:"), NarrowRow(edBelop, 110));
    edRabatt = Edit(dsoEdit, "edRabatt", "RABATT");
    // The discount is a whole percentage from 0 to 100.
    edRabatt->setValidator(new QIntValidator(0, 100, edRabatt));
    form->addRow(QStringLiteral("Rabatt i %"), NarrowRow(edRabatt, 50));
    cbMva = new QCheckBox;
    cbMva->setObjectName(QStringLiteral("cbMva"));
    new zv::db::CheckBoxBinder(cbMva, dsoEdit, QStringLiteral("BMVA"));
    form->addRow(QStringLiteral("MVA?"), cbMva);
    // MVA, SUM and ENDSUM are written only by ComputeLine, so they are read-only here.
    dbeMva = Edit(dsoEdit, "dbeMva", "MVA", true);
    form->addRow(QStringLiteral("MVA:"), NarrowRow(dbeMva, 110));
    dbeSum = Edit(dsoEdit, "dbeSum", "SUM", true);
    form->addRow(QStringLiteral("Netto:"), NarrowRow(dbeSum, 110));
    dbeEndsum = Edit(dsoEdit, "dbeEndsum", "ENDSUM", true);
    form->addRow(QStringLiteral("Bruto:"), NarrowRow(dbeEndsum, 110));
    cbKonto = new QComboBox;
    cbKonto->setObjectName(QStringLiteral("cbKonto"));
    FillAccounts();
    new zv::db::ComboBoxBinder(cbKonto, dsoEdit, QStringLiteral("KONTO"));
    DeclareLookUp(*cbKonto, QStringLiteral("NMKKONTO.DBF"));
    form->addRow(QStringLiteral("Konto:"), NarrowRow(cbKonto, 300));

    // A null field is ignored. The check by name, ignoring case, means ComputeLine's own writes to
    // SUM, MVA and ENDSUM do not start it again.
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f) return;
        static const QStringList kInputs{QStringLiteral("ANTALL"), QStringLiteral("BELOP"), QStringLiteral("RABATT"),
                                         QStringLiteral("BMVA")};
        if (kInputs.contains(f->name(), Qt::CaseInsensitive)) ComputeLine();
    });
}

// The article box: name, price, tax flag and account of each article.
void TfrmEditVarer::FillArticles()
{
    auto* model = new QStandardItemModel(0, colCount, cbVare);
    model->setHorizontalHeaderLabels({QStringLiteral("VARE"), QStringLiteral("PRIS"), QStringLiteral("MVA?"), QStringLiteral("KONTO")});
    TableDataSet& articles = *module_->tNMKVARL;
    // With the article table closed the model stays empty, but the box still gets its table view.
    if (articles.active())
        EachRecord(articles, [&] {
            QList<QStandardItem*> row;
            auto* name = new QStandardItem(Text(articles, "VARE").trimmed());
            // The article name is stored trimmed, both as display text and as UserRole data.
            name->setData(Text(articles, "VARE").trimmed(), Qt::UserRole);
            row << name << new QStandardItem(Text(articles, "PRIS").trimmed())
                << new QStandardItem(Text(articles, "BMVA").trimmed()) << new QStandardItem(Text(articles, "KONTO"));
            model->appendRow(row);
        });
    auto* view = new QTableView(cbVare);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    cbVare->setModel(model);
    cbVare->setView(view);
    // The popup shows all four columns, but the box's own text is the name column.
    cbVare->setModelColumn(colVare);
    view->setColumnWidth(colVare, 220);
    view->setMinimumWidth(420);
}

void TfrmEditVarer::FillAccounts()
{
    // Clearing first means a second fill does not duplicate the accounts.
    cbKonto->clear();
    TableDataSet& accounts = *module_->TKonto;
    if (!accounts.active()) return;
    EachRecord(accounts, [&] {
        const QString konto = Text(accounts, "KONTO");
        // Shows "konto  text" (two spaces) and keeps the untrimmed account code as item data.
        cbKonto->addItem(konto.trimmed() + QStringLiteral("  ") + Text(accounts, "BESKR").trimmed(), konto);
    });
}

void TfrmEditVarer::ArticleChosen(int row)
{
    TableDataSet* t = EditTable();
    const auto* model = qobject_cast<const QStandardItemModel*>(cbVare->model());
    // Nothing is copied when there is no edit table, the model is of another kind, the row is out
    // of range, or dsoEdit->edit() returns false.
    if (!t || !model || row < 0 || row >= model->rowCount() || !dsoEdit->edit()) return;
    // The tax flag first: the price computes the line at once.
    t->field(QStringLiteral("BMVA")).setValue(model->item(row, colMva)->text() == QLatin1String("J") ? QStringLiteral("J")
                                                                                                    : QStringLiteral("N"));
    t->field(QStringLiteral("BESKR")).setValue(model->item(row, colVare)->text());
    t->field(QStringLiteral("KONTO")).setValue(model->item(row, colKonto)->text());
    // The price goes last: each write raises dataChange, and this last one computes with the name,
    // account and flag already in place.
    t->field(QStringLiteral("BELOP")).setValue(model->item(row, colPris)->text());
}

void TfrmEditVarer::ComputeLine()
{
    TableDataSet* t = EditTable();
    // Runs only while the line is being edited, so browsing records never writes amounts.
    if (!t || !t->editing()) return;
    const std::optional<int> rate = TInvoiceSettings::VatRate();
    const TLineInput in{Text(*t, "ANTALL"), Text(*t, "BELOP"), Text(*t, "RABATT"),
                        Text(*t, "BMVA").trimmed().toUpper() == QLatin1String("J"), rate};
    const TLineResult r = ComputeLineAmounts(in);
    // The missing-rate warning appears at most once in this window's life, since vatRateTold_ is
    // never reset here. Later attempts only clear the amounts.
    if (r.Error == TLineError::NoVatRate && !vatRateTold_) {
        vatRateTold_ = true;
        zv::sys::Dialogs::current().warning(MissingVatRateText(TInvoiceSettings::StoredVatRate()),
                                            QStringLiteral("MVA-sats mangler"));
    }
    if (r.Error == TLineError::NoVatRate) {
        // No amounts rather than amounts that look computed at 0 %.
        for (const char* field : {"SUM", "MVA", "ENDSUM"})
            if (!Text(*t, field).trimmed().isEmpty()) t->field(QString::fromLatin1(field)).setValue(QString());
    }
    // A bad number leaves the amounts as they were.
    if (r.Error != TLineError::None) return;
    const std::pair<const char*, zv::Money> amounts[] = {
        {"SUM", r.Amounts.Net}, {"MVA", r.Amounts.Tax}, {"ENDSUM", r.Amounts.Gross}};
    for (const auto& [field, amount] : amounts) {
        const QString text = QString::fromStdString(amount.Text());
        zv::db::Field& f = t->field(QString::fromLatin1(field));
        // Stops at the first amount wider than its field. For example, if SUM fits but MVA does
        // not, SUM is written and MVA and ENDSUM keep their old text.
        if (f.size() > 0 && text.size() > f.size()) return;   // too wide: Validate says so
        // Writes only text that differs, which avoids needless dataChange signals.
        if (f.asString() != text) f.setValue(text);
    }
}

bool TfrmEditVarer::Validate()
{
    // Cleared first, so a line that passes leaves no old message behind.
    ErrorText.clear();
    const TableDataSet* t = EditTable();
    if (!t) return true;
    // Same inputs as ComputeLine, but read whether or not the line is being edited.
    const TLineInput in{Text(*t, "ANTALL"), Text(*t, "BELOP"), Text(*t, "RABATT"),
                        Text(*t, "BMVA").trimmed().toUpper() == QLatin1String("J"), TInvoiceSettings::VatRate()};
    const TLineResult r = ComputeLineAmounts(in);
    if (r.Error == TLineError::NoVatRate) {
        ErrorText = MissingVatRateText(TInvoiceSettings::StoredVatRate());
        return false;
    }
    if (r.Error == TLineError::BadNumber) {
        ErrorText = QStringLiteral("Antall, pris og rabatt må være tall (antall og rabatt hele tall, rabatt 0 til 100).");
        return false;
    }
    const zv::db::Field& sum = t->field(QStringLiteral("ENDSUM"));
    // A field size of 0 means no width limit. For example, with ENDSUM 10 wide, a gross of
    // "12345678.90" (11 characters) is refused.
    if (sum.size() > 0 && int(r.Amounts.Gross.Text().size()) > sum.size()) {
        ErrorText = QStringLiteral("Beløpet er for stort for en varelinje.");
        return false;
    }
    return true;
}
