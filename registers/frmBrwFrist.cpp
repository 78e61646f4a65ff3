/*
 * Shows the deadlines held by the module's ClientDataSet1 in a modal dialog. The constructor
 * builds the toolbar, the hidden search line and the grid, wires their actions, and calls
 * FormCreate last. FormCreate opens the data and sets loaded_, which exec checks before showing
 * anything. Sorting and searching share sortField_: a title click stores the column, sorts by it
 * and shows the search line, and each edit then looks for the nearest row in that sort order.
 * Refresh reopens the data and applies the stored sort again.
 */
#include "frmBrwFrist.h"

#include "zvdmBrwFrister.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"
#include "framework/PrintLibraries.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using zv::sys::Dialogs;

namespace {

// Returns a static default user when SecClass is null, so Open always receives a valid reference.
const TSecClass& User()
{
    static const TSecClass nobody;
    return SecClass ? *SecClass : nobody;
}

} // namespace

TfrmBrwFrist::TfrmBrwFrist(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBrwFrist"));
    setWindowTitle(QStringLiteral("Frister - ikke etterkommet"));
    // The module, data source and model are children of the dialog, which deletes them with it.
    dm_ = new TdmBrwFrister(this);
    DataSource1 = new zv::db::DataSource(dm_->ClientDataSet1, this);
    model_ = new zv::db::GridModel(DataSource1, this);

    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto make = [this](QAction*& a, const char* name, const QString& text) {
        a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
    };
    make(acRefresh, "acRefresh", QStringLiteral("&Oppfrisk"));
    make(acPrint, "acPrint", QStringLiteral("&Skriv ut"));
    make(acOpen, "acOpen", QStringLiteral("Å&pne"));
    make(acClose, "acClose", QStringLiteral("&Lukk"));
    layout->addWidget(ToolBar1);

    pnlSok = new QWidget(this);
    pnlSok->setObjectName(QStringLiteral("pnlSok"));
    auto* search = new QHBoxLayout(pnlSok);
    search->setContentsMargins(0, 0, 0, 0);
    lblSok = new QLabel(QStringLiteral("  Søk etter:"), pnlSok);
    edSok = new QLineEdit(pnlSok);
    edSok->setObjectName(QStringLiteral("edSok"));
    lblSok->setBuddy(edSok);
    search->addWidget(lblSok);
    search->addWidget(edSok, 1);
    // The search line stays hidden until a column title is clicked, because a search needs a sort
    // field.
    pnlSok->hide();
    layout->addWidget(pnlSok);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zv::db::bindTableView(DBGrid1, model_);
    layout->addWidget(DBGrid1, 1);

    connect(acRefresh, &QAction::triggered, this, [this] { Refresh(); });
    connect(acPrint, &QAction::triggered, this, [this] { PrintDeadlines(); });
    connect(acOpen, &QAction::triggered, this, [this] { OpenRow(); });
    connect(acClose, &QAction::triggered, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { OpenRow(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClick(c); });
    // textEdited fires only on user typing, so the setText in TitleClick does not start a search.
    connect(edSok, &QLineEdit::textEdited, this, [this](const QString& text) { edSokChange(text); });
    resize(1180, 580);
    // Runs after every widget exists, since ShowColumns needs the model that the grid is already
    // bound to.
    FormCreate();
}

TfrmBrwFrist::~TfrmBrwFrist()
{
    // Cuts DataSource1's connections to this dialog, so nothing it emits while the children are
    // being destroyed reaches this dialog's handlers.
    DataSource1->disconnect(this);
}

void TfrmBrwFrist::FormCreate()
{
    try {
        dm_->Open(User());
        ShowColumns();
        loaded_ = true;
    } catch (const std::exception& e) {
        // On failure loaded_ stays false and the message has been shown, so exec later returns
        // Rejected without opening the dialog.
        Dialogs::current().error(QString::fromUtf8(e.what()));
    }
}

int TfrmBrwFrist::exec()
{
    if (!loaded_) return QDialog::Rejected;
    // Centred on the desktop.
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    return QDialog::exec();
}

void TfrmBrwFrist::Refresh()
{
    try {
        dm_->Open(User());
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
        // After a failed reopen the columns and sort are left as they were.
        return;
    }
    ShowColumns();
    // The column chosen by the last title click is applied again, so the user's order holds across
    // a refresh.
    if (!sortField_.isEmpty()) SortBy(sortField_);
}

// The key and the result date are read, not shown.
void TfrmBrwFrist::ShowColumns()
{
    if (!dm_->ClientDataSet1->active()) return;
    model_->setColumns({QStringLiteral("type"), QStringLiteral("dato"), QStringLiteral("saksbeh"), QStringLiteral("rekv"),
                        QStringLiteral("navn"), QStringLiteral("gjelder"), QStringLiteral("frister")});
}

// Names sort and are found without regard to letter case.
void TfrmBrwFrist::SortBy(const QString& field)
{
    // Every column uses the same index name "sort", and that index is then made the current one.
    dm_->ClientDataSet1->addIndex(QStringLiteral("sort"), field, {true, false});
    dm_->ClientDataSet1->setIndexName(QStringLiteral("sort"));
}

int TfrmBrwFrist::RowCount() const
{
    return dm_->ClientDataSet1->active() ? dm_->ClientDataSet1->recordCount() : 0;
}

QString TfrmBrwFrist::CurrentValue(const QString& field) const
{
    const zv::db::SqlDataSet* ds = dm_->ClientDataSet1;
    // An inactive or empty data set gives an empty string, as does an unknown field name.
    if (!ds->active() || ds->isEmpty()) return {};
    const zv::db::Field* f = ds->findField(field);
    return f ? f->displayText() : QString();
}

void TfrmBrwFrist::OpenRow()
{
    zv::db::SqlDataSet* ds = dm_->ClientDataSet1;
    if (!ds->active() || ds->isEmpty()) return;
    // The row's trimmed type and its key choose the record that ShowRecord opens; the third
    // argument is passed empty.
    ShowRecord(ds->field(QStringLiteral("type")).asString().trimmed(), ds->field(QStringLiteral("key")).asString(),
               QString());
}

void TfrmBrwFrist::TitleClick(int column)
{
    zv::db::SqlDataSet* ds = dm_->ClientDataSet1;
    const zv::db::Field* f = model_->columnField(column);
    // A click on a column with no field behind it, or before the data is open, changes nothing.
    if (!ds->active() || !f) return;
    sortField_ = f->name();
    SortBy(sortField_);
    pnlSok->show();
    // Fills the search line with the current row's value in the new sort column and selects it, so
    // typing replaces it.
    edSok->setText(CurrentValue(sortField_).trimmed());
    edSok->setFocus();
    edSok->selectAll();
}

void TfrmBrwFrist::edSokChange(const QString& text)
{
    zv::db::SqlDataSet* ds = dm_->ClientDataSet1;
    const zv::db::Field* f = sortField_.isEmpty() ? nullptr : ds->findField(sortField_);
    // With no sort field, an unknown field or empty text, the current row stays where it is.
    if (!ds->active() || !f || text.isEmpty()) return;
    QVariant key = text;
    if (f->type() == zv::db::FieldType::Date) {
        const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        // Date columns take dd.MM.yyyy; until the text forms a full valid date (day, month and
        // four-digit year) nothing moves.
        if (!d.isValid()) return;
        key = d;
    }
    // Goes to the nearest row in the current "sort" index, which is ordered on the field being
    // searched.
    ds->findNearest({key});
}

void TfrmBrwFrist::PrintDeadlines()
{
    // Prints the "Frister" report from DataPath under the title "Åpne frister".
    PrintReport(DataPath, QStringLiteral("Frister"), QString(), false, 2, QStringLiteral("Åpne frister"));
}
