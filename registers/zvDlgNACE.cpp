#include "zvDlgNACE.h"

#include "core/uGlobals.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "sys/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QStringList& Columns()
{
    static const QStringList columns{QStringLiteral("KODE"), QStringLiteral("TEKST")};
    return columns;
}

} // namespace

TSqlStatement NaceStatement(const QString& text, const QString& sort)
{
    TSqlStatement s;
    s.Lines << QStringLiteral("SELECT KODE, TEKST FROM NMKNACE ");
    if (!text.trimmed().isEmpty()) {
        s.Lines << QStringLiteral(" WHERE UPPER(TEKST) LIKE :tekst ");
        s.Parameters.push_back({QStringLiteral("tekst"), QStringLiteral("%") + text.trimmed().toUpper() + QStringLiteral("%")});
    }
    s.Lines << QStringLiteral(" ORDER BY ") + (Columns().contains(sort) ? sort : Columns().first()) + QLatin1Char(' ');
    return s;
}

TfrmDlgNACE::TfrmDlgNACE(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDlgNACE"));
    setWindowTitle(QStringLiteral("NACE-koder"));
    AQ = new zv::db::SqlDataSet(this);
    AQ->setName(QStringLiteral("AQ"));
    dsAQ = new zv::db::DataSource(AQ, this);
    model_ = new zv::db::GridModel(dsAQ, this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    lblSok = new QLabel(QStringLiteral("Søk i KODE:"), this);
    edSok = new QLineEdit(this);
    edSok->setObjectName(QStringLiteral("edSok"));
    edTekst = new QLineEdit(this);
    edTekst->setObjectName(QStringLiteral("edTekst"));
    bFjern = new QPushButton(QStringLiteral("Fjern tekst"), this);
    bFjern->setObjectName(QStringLiteral("bFjern"));
    top->addWidget(lblSok, 0, 0);
    top->addWidget(edSok, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Tekst inneholder:"), this), 1, 0);
    top->addWidget(edTekst, 1, 1);
    top->addWidget(bFjern, 1, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zv::db::bindTableView(DBGrid1, model_);
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bCancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bOk = new QPushButton(QStringLiteral("&OK"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    buttons->addWidget(bCancel);
    buttons->addWidget(bOk);
    layout->addLayout(buttons);

    connect(edTekst, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = edTekst->cursorPosition();
            edTekst->setText(upper);
            edTekst->setCursorPosition(at);
        }
        RunQuery();
    });
    connect(edSok, &QLineEdit::textEdited, this, [this](const QString& text) { LocateTyped(text); });
    connect(bFjern, &QPushButton::clicked, this, [this] {
        edSok->clear();
        edTekst->clear();
        RunQuery();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClick(c); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (!AQ->isEmpty()) accept();
    });
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 460);
}

TfrmDlgNACE::~TfrmDlgNACE() = default;

void TfrmDlgNACE::RunQuery()
{
    AQ->close();
    try {
        if (!AQ->connection()) AQ->setConnection(zv::db::SqlDataSet::connect(ConnectionString));
        NaceStatement(edTekst->text(), sort_).ApplyTo(*AQ);
        AQ->open();
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().error(QString::fromUtf8(e.what()));
        return;
    }
    if (zv::db::Field* f = AQ->findField(QStringLiteral("KODE"))) {
        f->setDisplayLabel(QStringLiteral("kode"));
        f->setDisplayWidth(8);
    }
    if (zv::db::Field* f = AQ->findField(QStringLiteral("TEKST"))) {
        f->setDisplayLabel(QStringLiteral("tekst"));
        f->setDisplayWidth(60);
    }
    model_->setColumns(Columns());
}

void TfrmDlgNACE::TitleClick(int column)
{
    if (column < 0 || column >= Columns().size()) return;
    sort_ = Columns().at(column);
    lblSok->setText(QStringLiteral("Søk i ") + sort_ + QStringLiteral(": "));
    edSok->clear();
    edSok->setFocus();
    RunQuery();
}

void TfrmDlgNACE::LocateTyped(const QString& text)
{
    if (text.isEmpty() || !AQ->active()) return;
    zv::db::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    AQ->locate({sort_}, {text}, options);
}

QString TfrmDlgNACE::ChosenCode() const
{
    if (!AQ->active() || AQ->isEmpty()) return {};
    return AQ->field(QStringLiteral("KODE")).asString().trimmed();
}

int TfrmDlgNACE::RowCount() const
{
    return AQ->active() ? AQ->recordCount() : 0;
}

std::optional<QString> ChooseNaceCode(QWidget* owner)
{
    TfrmDlgNACE dialog(owner);
    dialog.RunQuery();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QString code = dialog.ChosenCode();
    if (code.isEmpty()) return std::nullopt;
    return code;
}
