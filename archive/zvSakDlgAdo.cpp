#include "zvSakDlgAdo.h"

#include "CasePickerQuery.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString FieldText(const zv::db::DataSet& ds, const char* name)
{
    const zv::db::Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->asString().trimmed() : QString();
}

} // namespace

TfrmSakDlgAdo::TfrmSakDlgAdo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSakDlgAdo"));
    setWindowTitle(QStringLiteral("Søk i Saktabellen..."));
    AQ = new zv::db::SqlDataSet(this);
    AQ->setName(QStringLiteral("AQ"));
    dsAQ = new zv::db::DataSource(this);
    dsAQ->setDataSet(AQ);
    model_ = new zv::db::GridModel(dsAQ, this);
    sort_ = CasePicker::DefaultSort();
    BuildControls();
    resize(640, 420);
}

TfrmSakDlgAdo::~TfrmSakDlgAdo() = default;

void TfrmSakDlgAdo::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    cbYear->addItems(CasePicker::Years(zv::sys::Clock::current().today().year()));
    lblSearch = new QLabel(QStringLiteral("Søk i SAKNR:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    bClear = new QPushButton(QStringLiteral("X"), this);
    bClear->setObjectName(QStringLiteral("bClear"));
    bClear->setToolTip(QStringLiteral("Fjern tekst"));
    top->addWidget(new QLabel(QStringLiteral("År:"), this), 0, 0);
    top->addWidget(cbYear, 0, 1);
    top->addWidget(lblSearch, 0, 2);
    top->addWidget(Edit1, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Tittel inneholder:"), this), 1, 2);
    top->addWidget(Edit2, 1, 3);
    top->addWidget(bClear, 1, 4);
    top->setColumnStretch(3, 1);
    layout->addLayout(top);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zv::db::bindTableView(DBGrid1, model_);
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    bNySak = new QPushButton(QStringLiteral("Ny sak"), this);
    bNySak->setObjectName(QStringLiteral("bNySak"));
    bOppdater = new QPushButton(QStringLiteral("Oppdater"), this);
    bOppdater->setObjectName(QStringLiteral("bOppdater"));
    bCancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bOk = new QPushButton(QStringLiteral("&OK"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    buttons->addWidget(bNySak);
    buttons->addWidget(bOppdater);
    buttons->addStretch(1);
    buttons->addWidget(bCancel);
    buttons->addWidget(bOk);
    layout->addLayout(buttons);

    connect(cbYear, &QComboBox::activated, this, [this] { YearChange(); });
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) { LocateTyped(text); });
    connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = Edit2->cursorPosition();
            Edit2->setText(upper);
            Edit2->setCursorPosition(at);
        }
        RunQuery();
    });
    connect(bClear, &QPushButton::clicked, this, [this] {
        Edit1->clear();
        Edit2->clear();
        RunQuery();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClick(c); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (!AQ->isEmpty())
            accept();
    });
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bNySak, &QPushButton::clicked, this, [this] {
        if (dmLookup)
            EditLookupTable(dmLookup->tNMksak, QStringLiteral("SakNew"));
    });
    connect(bOppdater, &QPushButton::clicked, this, [this] {
        try {
            RunQuery();
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Søk i Saktabellen"), e);
        }
    });
}

void TfrmSakDlgAdo::OpenCases()
{
    AQ->setConnection(zv::db::SqlDataSet::connect(ConnectionString));
    sort_ = CasePicker::DefaultSort();
    cbYear->setCurrentIndex(cbYear->count() - 2);
    RunQuery();
}

void TfrmSakDlgAdo::RunQuery()
{
    if (!AQ->connection())
        return;
    AQ->close();
    CasePicker::Statement(cbYear->currentText(), Edit2->text(), sort_).ApplyTo(*AQ);
    try {
        AQ->open();
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke søke i saktabellen:\r") + QString::fromUtf8(e.what()));
        return;
    }
    const std::pair<const char*, int> widths[] = {{"SAKAAR", 6}, {"SAKNR", 8}, {"TITTEL", 50}, {"REGDATO", 12}};
    for (const auto& [column, width] : widths)
        if (zv::db::Field* f = AQ->findField(QString::fromLatin1(column)))
            f->setDisplayWidth(width);
    if (zv::db::Field* f = AQ->findField(QStringLiteral("SAKAAR")))
        f->setDisplayLabel(QStringLiteral("år"));
    model_->setColumns(CasePicker::Columns());
}

void TfrmSakDlgAdo::YearChange()
{
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
    RunQuery();
}

void TfrmSakDlgAdo::TitleClick(int column)
{
    const QStringList columns = CasePicker::Columns();
    if (column < 0 || column >= columns.size())
        return;
    sort_ = columns.at(column);
    lblSearch->setText(QStringLiteral("Søk i ") + sort_ + QStringLiteral(": "));
    Edit1->clear();
    const bool byDate = sort_ == QLatin1String("REGDATO");
    Edit1->setEnabled(!byDate);
    Edit1->setStyleSheet(byDate ? QStringLiteral("background: lightgray") : QString());
    if (!byDate)
        Edit1->setFocus();
    RunQuery();
}

QString TfrmSakDlgAdo::SearchField() const
{
    return CasePicker::Columns().contains(sort_) ? sort_ : QStringLiteral("SAKNR");
}

void TfrmSakDlgAdo::LocateTyped(const QString& text)
{
    if (text.isEmpty() || !AQ->active())
        return;
    zv::db::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    AQ->locate({SearchField()}, {text}, options);
}

TChosenCase TfrmSakDlgAdo::Chosen() const
{
    TChosenCase c;
    if (!AQ->active() || AQ->isEmpty())
        return c;
    c.SakAar = FieldText(*AQ, "SAKAAR");
    c.SakNr = FieldText(*AQ, "SAKNR");
    c.Tittel = FieldText(*AQ, "TITTEL");
    if (const zv::db::Field* f = AQ->findField(QStringLiteral("REGDATO")))
        c.RegDato = f->asDate();
    c.KFelles = FieldText(*AQ, "KFELLES");
    c.KFag = FieldText(*AQ, "KFAG");
    c.KTillegg = FieldText(*AQ, "KTILLEGG");
    return c;
}

int TfrmSakDlgAdo::RowCount() const
{
    return AQ->active() ? AQ->recordCount() : 0;
}

std::optional<TChosenCase> PickCase(QWidget* owner, const std::function<int(TfrmSakDlgAdo&)>& run)
{
    TfrmSakDlgAdo picker(owner);
    try {
        picker.OpenCases();
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke åpne saktabellen:\r") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    const int result = run ? run(picker) : picker.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    const TChosenCase chosen = picker.Chosen();
    if (chosen.SakNr.isEmpty())
        return std::nullopt;
    return chosen;
}
