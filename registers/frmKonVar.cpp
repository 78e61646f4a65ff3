#include "frmKonVar.h"

#include "InvoiceSettingsPage.h"
#include "KontoOverRules.h"

#include "core/FieldText.h"
#include "framework/LookUpDeclaration.h"
#include "framework/RowName.h"

#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::TableDataSet;

// ---------------------------------------------------------------- module

TdmKonVar::TdmKonVar(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmKonVar"));
    TKonto = AddTable(QStringLiteral("TKonto"), QStringLiteral("NMKKONTO.DBF"), QStringLiteral("KONTO"));
    TVarl = AddTable(QStringLiteral("TVarl"), QStringLiteral("NMKVARL.DBF"), QStringLiteral("VARE"));
    TKonto->setHandler(DataSetEvent::BeforePost, [this](DataSet&) { AssignNumber(*TKonto, QStringLiteral("KNR")); });
    TVarl->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        StoreArticleAsAmounts(*TVarl);
        AssignNumber(*TVarl, QStringLiteral("VLNR"));
    });
}

// A price is stored as the tables store every amount, with a decimal comma
// and two decimals; an article nobody marked for VAT is stored without it.
void TdmKonVar::StoreArticleAsAmounts(TableDataSet& article)
{
    zv::db::Field& price = article.field(QStringLiteral("PRIS"));
    const std::optional<QString> stored = KontoAmountText(price.asString());
    if (!stored || (price.size() > 0 && stored->size() > price.size())) {
        zv::sys::Dialogs::current().warning(QStringLiteral("Ugyldig pris: ") + price.asString().trimmed()
                                                + QStringLiteral("\rSkriv prisen som et beløp med høyst ")
                                                + QString::number(price.size() - 3)
                                                + QStringLiteral(" sifre før komma, for eksempel 99,95."),
                                            QStringLiteral("Varer"));
        throw zv::db::Abort();
    }
    price.setValue(*stored);
    zv::db::Field& vat = article.field(QStringLiteral("BMVA"));
    if (vat.asString().trimmed().isEmpty())
        vat.setValue(QStringLiteral("N"));
}

void TdmKonVar::AssignNumber(TableDataSet& table, const QString& field)
{
    if (table.state() != zv::db::DataSetState::Insert) return;
    // Held until the record is written or its insert cancelled.
    HoldSemaphoreForPost(table);
    TableDataSet stored;
    stored.setDatabaseName(table.databaseName());
    stored.setTableName(table.tableName());
    stored.setReadOnly(true);
    stored.open();
    qlonglong highest = 0;
    for (stored.first(); !stored.eof(); stored.next()) {
        bool ok = false;
        const qlonglong n = stored.field(field).asString().trimmed().toLongLong(&ok);
        if (ok && n > highest) highest = n;
    }
    table.field(field).setValue(QString::number(highest + 1));
}

// ---------------------------------------------------------------- window

namespace {

QLineEdit* Edit(zv::db::DataSource* source, const char* name, const char* field)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    new zv::db::LineEditBinder(e, source, QString::fromLatin1(field));
    return e;
}

} // namespace

TfrmKonVar::TfrmKonVar(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmKonVar"));
    setWindowTitle(QStringLiteral("Faktura: Kontoer, Varer og Faste opplysninger"));
    module_ = new TdmKonVar(this);
    module_->DoCreate();
    auto* layout = new QVBoxLayout(this);
    pgcMain = new QTabWidget;
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    layout->addWidget(pgcMain);
    pgcMain->addTab(CreateSheet(accounts_, module_->TKonto, "Konto", {QStringLiteral("KONTO"), QStringLiteral("BESKR")},
                                {QStringLiteral("Konto"), QStringLiteral("Beskrivelse")}, CreateAccountFields()),
                    QStringLiteral("Kontoer"));
    pgcMain->addTab(CreateSheet(articles_, module_->TVarl, "Varer",
                                {QStringLiteral("KONTO"), QStringLiteral("PRIS"), QStringLiteral("BMVA"), QStringLiteral("VARE")},
                                {QStringLiteral("KONTO"), QStringLiteral("PRIS"), QStringLiteral("MVA?"), QStringLiteral("VARE")},
                                CreateArticleFields()),
                    QStringLiteral("Varer"));
    tsFaste = new TInvoiceSettingsPage;
    pgcMain->addTab(tsFaste, QStringLiteral("Faste oppl."));
    resize(640, 480);
    FillAccountChoices();
    // The chart's accounts are the articles' choices.
    connect(accounts_.source, &zv::db::DataSource::stateChange, this, [this] { FillAccountChoices(); });
}

TfrmKonVar::~TfrmKonVar()
{
    for (Sheet* s : {&accounts_, &articles_}) s->source->disconnect(this);
}

void TfrmKonVar::OpenTables(const QString& folder)
{
    for (TableDataSet* t : {module_->TKonto, module_->TVarl}) {
        if (t->databaseName() == folder && t->active()) continue;
        t->close();
        t->setDatabaseName(folder);
        t->open();
    }
    FillAccountChoices();
}

QWidget* TfrmKonVar::CreateSheet(Sheet& sheet, TableDataSet* table, const char* name, const QStringList& columns,
                                 const QStringList& titles, QWidget* fields)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ts") + QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tb") + QString::fromLatin1(name));
    layout->addWidget(bar);
    if (!sheet.source) sheet.source = new zv::db::DataSource(table, this);
    sheet.model = new zv::db::GridModel(sheet.source, this);
    sheet.model->setColumns(columns);
    for (int i = 0; i < titles.size(); ++i) sheet.model->setHeaderText(i, titles[i]);
    sheet.grid = new QTableView;
    sheet.grid->setObjectName(QStringLiteral("grd") + QString::fromLatin1(name));
    sheet.grid->setModel(sheet.model);
    sheet.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sheet.grid->horizontalHeader()->setStretchLastSection(true);
    zv::db::GridModel* model = sheet.model;
    connect(sheet.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [table, model](const QModelIndex& index) {
                if (index.isValid() && !table->editing())
                    table->gotoBookmark(model->data(index, zv::db::GridModel::BookmarkRole).toUInt());
            });
    layout->addWidget(sheet.grid, 1);
    layout->addWidget(fields);

    const struct {
        const char* action;
        const char* caption;
        std::function<void()> run;
    } actions[] = {
        {"Insert", "Ny", [table] { table->append(); }},
        {"Post", "Lagre", [table] { table->post(); }},
        {"Cancel", "Angre", [table] { table->cancel(); }},
        {"Delete", "Slett", [table, model] {
             if (table->isEmpty()) return;
             if (zv::sys::Dialogs::current().yesNo(QStringLiteral("Slette ") + GridRowName(*model) + QStringLiteral("?"),
                                                   QStringLiteral("Slett")))
                 table->deleteRecord();
         }},
    };
    for (const auto& a : actions) {
        QAction* act = bar->addAction(QString::fromUtf8(a.caption));
        act->setObjectName(QStringLiteral("ac") + QString::fromLatin1(name) + QString::fromLatin1(a.action));
        const std::function<void()> run = a.run;
        connect(act, &QAction::triggered, this, [run] {
            try {
                run();
            } catch (const zv::db::Abort&) {
                // refused by a handler that has told the user
            } catch (const std::exception& e) {
                zv::sys::Dialogs::current().error(QString::fromUtf8(e.what()));
            }
        });
    }
    return page;
}

QWidget* TfrmKonVar::CreateAccountFields()
{
    accounts_.source = new zv::db::DataSource(module_->TKonto, this);
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    form->addRow(QStringLiteral("Konto:"), Edit(accounts_.source, "dbeKonto", "KONTO"));
    form->addRow(QStringLiteral("Beskrivelse:"), Edit(accounts_.source, "dbeKontoBeskr", "BESKR"));
    return fields;
}

QWidget* TfrmKonVar::CreateArticleFields()
{
    articles_.source = new zv::db::DataSource(module_->TVarl, this);
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    form->addRow(QStringLiteral("Vare:"), Edit(articles_.source, "dbeVare", "VARE"));
    form->addRow(QStringLiteral("Pris:"), Edit(articles_.source, "dbePris", "PRIS"));
    auto* mva = new QCheckBox;
    mva->setObjectName(QStringLiteral("cbVareMva"));
    new zv::db::CheckBoxBinder(mva, articles_.source, QStringLiteral("BMVA"));
    form->addRow(QStringLiteral("MVA?"), mva);
    cbVareKonto = new QComboBox;
    cbVareKonto->setObjectName(QStringLiteral("cbVareKonto"));
    new zv::db::ComboBoxBinder(cbVareKonto, articles_.source, QStringLiteral("KONTO"));
    DeclareLookUp(*cbVareKonto, QStringLiteral("NMKKONTO.DBF"));
    form->addRow(QStringLiteral("Konto:"), cbVareKonto);
    return fields;
}

void TfrmKonVar::FillAccountChoices()
{
    if (!cbVareKonto) return;
    TableDataSet& accounts = *module_->TKonto;
    if (!accounts.active() || accounts.editing()) return;
    const QSignalBlocker block(cbVareKonto);
    cbVareKonto->clear();
    // Read through a copy, so the accounts' grid keeps its row.
    TableDataSet chart;
    chart.setDatabaseName(accounts.databaseName());
    chart.setTableName(accounts.tableName());
    chart.setIndexName(QStringLiteral("KONTO"));
    chart.setReadOnly(true);
    try {
        chart.open();
        for (chart.first(); !chart.eof(); chart.next())
            cbVareKonto->addItem(Text(chart, "KONTO").trimmed() + QStringLiteral("  ") + Text(chart, "BESKR").trimmed(),
                                 Text(chart, "KONTO"));
    } catch (const std::exception&) {
    }
    if (articles_.source) {
        if (TableDataSet* a = module_->TVarl; a->active() && !a->isEmpty()) {
            const int i = cbVareKonto->findData(Text(*a, "KONTO"));
            cbVareKonto->setCurrentIndex(i);
        }
    }
}

void TfrmKonVar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tsFaste->Load();
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TfrmKonVar::closeEvent(QCloseEvent* event)
{
    // Unsaved rows are saved on leaving, as the grid would on losing its row.
    for (TableDataSet* t : {module_->TKonto, module_->TVarl}) {
        if (!t->editing()) continue;
        try {
            t->post();
        } catch (const zv::db::Abort&) {
            event->ignore();
            return;
        } catch (const std::exception& e) {
            zv::sys::Dialogs::current().error(QString::fromUtf8(e.what()));
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}
