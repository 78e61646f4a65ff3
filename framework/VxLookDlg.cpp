/*
 * Runs the find dialog: a search text, a combo of the table's orders and a read-only grid over the
 * find table through its own data source. Typing in the search box, or typing characters while the
 * grid has the focus, seeks by prefix in the order in force. Picking an order in the combo or
 * clicking a column title changes the table's index, applies the queries again and keeps the
 * current row by bookmark. The grid's popup menu moves to the first or last row, exports the grid,
 * prints labels and, for the users of the code table, limits the list to active users.
 */
#include "VxLookDlg.h"

#include "GridExcel.h"
#include "GridHTML.h"
#include "uLabelDlgBase.h"

#include "core/uGlobals.h"
#include "core/zvTableConst.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VxLookUp;

namespace {

// Users of the code table whose text ends with "#" are no longer active.
const QString kUsers = QStringLiteral("T=\"I\"");
// Begins with " and ", so it only makes sense after kUsers, as ApplyQueries joins them.
const QString kActiveOnly = QStringLiteral(" and (RIGHT(TRIM(Tekst),1)<>\"#\")");

// Column titles: the one last clicked (the order in force) in blue, the others black.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { setSectionsClickable(true); }
    // -1 paints no title blue; TitleClick sets it to the clicked column.
    int blueColumn = -1;
    // Builds the same style option the header paints with, so the colour returned is the one
    // actually drawn; TitleColor reads it here.
    QColor colorOf(int logicalIndex) const
    {
        QStyleOptionHeader opt;
        initStyleOptionForIndex(&opt, logicalIndex);
        return opt.palette.color(QPalette::ButtonText);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Columns other than the blue one are set to black, so the style's own title colour never
        // shows.
        option->palette.setColor(QPalette::ButtonText, logicalIndex == blueColumn ? QColor(Qt::blue) : QColor(Qt::black));
    }
};

} // namespace

TfrmLookDlg::TfrmLookDlg(zv::db::TableDataSet* table, const QVector<LookupTag>& tags, QWidget* parent)
    : QDialog(parent), table_(table)
{
    setObjectName(QStringLiteral("frmLookDlg"));
    Label1 = new QLabel(QStringLiteral("Søktekst:"), this);
    edSok = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("Sorter etter:"), this);
    cbOrder = new TVlxComboBox(this);
    // The fields get their titles before the orders and the columns are named.
    ApplyFieldTitles(*table);
    // Item i of the combo, Values()[i] and shownNames_[i] describe the same order; SelectOrder,
    // TitleClick and paintTitles all rely on that shared index.
    QStringList shown, values;
    for (const LookupTag& t : tags) {
        shown << OrderTitle(*table, t.shownName);
        shownNames_ << t.shownName;
        values << t.tagName;
    }
    cbOrder->addItems(shown);
    cbOrder->SetValues(values);

    dsoSearch = new zv::db::DataSource(table, this);
    dsoSearch->setAutoEdit(false);
    model = new zv::db::GridModel(dsoSearch, this);
    // The users' passwords (DIVERSE of the code table) are never listed.
    QStringList columns;
    for (int i = 0; i < table->fieldCount(); ++i) {
        const zv::db::Field* f = table->fieldAt(i);
        if (f->visible() && f->name().compare(QLatin1String("DIVERSE"), Qt::CaseInsensitive) != 0) columns << f->name();
    }
    model->setColumns(columns);
    dgSearch = new QTableView(this);
    dgSearch->setHorizontalHeader(new TitleHeader(dgSearch));
    dgSearch->setModel(model);
    zv::db::bindTableView(dgSearch, model);
    dgSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgSearch->setSelectionMode(QAbstractItemView::SingleSelection);
    dgSearch->setStyleSheet(QStringLiteral("QTableView { background: #FFFFE1; }"));
    dgSearch->setContextMenuPolicy(Qt::CustomContextMenu);

    btnExtra = new QPushButton(QStringLiteral("Rediger"), this);
    btnExtra->setToolTip(QStringLiteral("Rediger"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setToolTip(QStringLiteral("Bekreft"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Avbryt"), this);

    PopupMenu1 = new QMenu(this);
    // Runs whatever is connected to the button, so the menu entry and the button always do the
    // same thing.
    Rediger1 = PopupMenu1->addAction(QStringLiteral("Rediger"), btnExtra, &QPushButton::click);
    Frste1 = PopupMenu1->addAction(QStringLiteral("Første"), this, [this] { table_->first(); });
    Siste1 = PopupMenu1->addAction(QStringLiteral("Siste"), this, [this] { table_->last(); });
    Etikett1 = PopupMenu1->addAction(QStringLiteral("Etikett"), this, &TfrmLookDlg::PrintLabelLines);
    Etikett1->setVisible(false);
    KopiertilExcel1 = PopupMenu1->addAction(QStringLiteral("Kopier til Excel"), this, [this] {
        GridToExcel(QStringLiteral("Liste"), QStringLiteral("Vorlix"), QString(), dgSearch);
    });
    LagHTMLdok1 = PopupMenu1->addAction(QStringLiteral("Lag HTML-dok."), this, [this] {
        GridToHTML(QStringLiteral("Liste"), QStringLiteral("Vorlix"), QString(), dgSearch);
    });
    ViskunAktive1 = PopupMenu1->addAction(QStringLiteral("Vis kun Aktive"));
    ViskunAktive1->setCheckable(true);
    ViskunAktive1->setVisible(false);
    connect(ViskunAktive1, &QAction::toggled, this, &TfrmLookDlg::SetActiveOnly);
    connect(dgSearch, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(dgSearch->viewport()->mapToGlobal(p)); });

    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(edSok, 0, 1);
    top->addWidget(Label2, 1, 0);
    top->addWidget(cbOrder, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnExtra);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dgSearch, 1);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row accepts the dialog as the OK button does.
    connect(dgSearch, &QTableView::doubleClicked, btnOK, &QPushButton::click);
    // Keys pressed in the grid are sent on to the search by eventFilter.
    dgSearch->installEventFilter(this);
    // textEdited, unlike textChanged, is not emitted by setText, so Search setting the box does
    // not run Search again.
    connect(edSok, &QLineEdit::textEdited, this, [this](const QString& t) { Search(t); });
    connect(cbOrder, &QComboBox::activated, this, &TfrmLookDlg::orderChanged);
    connect(dgSearch->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmLookDlg::TitleClick);

    // The users of the code table can be limited to the active ones.
    showsUsers_ = UsersKind(*table, FieldText(*table, QStringLiteral("T")));
    if (showsUsers_) {
        ViskunAktive1->setVisible(true);
        activeOnly_ = true;
        // The blocker keeps setChecked from running SetActiveOnly, so activeOnly_ is set directly
        // on the line above.
        const QSignalBlocker block(ViskunAktive1);
        ViskunAktive1->setChecked(true);
    }
    SetSought(QString());
    edSok->setFocus();
}

TfrmLookDlg::~TfrmLookDlg() = default;

// The file's base name is compared without case: "nmk50.dbf" with kind "I" gives true, kind "C" or
// any other table gives false.
bool TfrmLookDlg::UsersKind(const zv::db::TableDataSet& table, const QString& kind)
{
    return kind == QLatin1String("I")
           && QFileInfo(table.tableName()).baseName().compare(QLatin1String("NMK50"), Qt::CaseInsensitive) == 0;
}

// Example with visible fields NAVN and NAVN2 and shownName "NAVN2+NAVN": NAVN2 is tried first,
// found at 0 and blanked, leaving "     +NAVN"; NAVN is then found at 6, giving "title of NAVN2 +
// title of NAVN". Names of one character are skipped, and when no field is found the expression
// itself is returned.
QString TfrmLookDlg::OrderTitle(const zv::db::DataSet& table, const QString& shownName)
{
    // The fields the expression names, in the order they stand in it; a
    // longer name is taken before a shorter one it contains (NAVN2, NAVN).
    QVector<std::pair<qsizetype, const zv::db::Field*>> named;
    QString rest = shownName.toUpper();
    QVector<const zv::db::Field*> fields;
    for (int i = 0; i < table.fieldCount(); ++i)
        if (table.fieldAt(i)->visible() && table.fieldAt(i)->name().size() > 1) fields << table.fieldAt(i);
    std::sort(fields.begin(), fields.end(),
              [](const zv::db::Field* a, const zv::db::Field* b) { return a->name().size() > b->name().size(); });
    for (const zv::db::Field* f : fields) {
        const QString name = f->name().toUpper();
        // Each match is blanked so a shorter name cannot match inside it; a field named twice is
        // listed once, at its first place.
        for (qsizetype at = rest.indexOf(name); at >= 0; at = rest.indexOf(name, at + 1)) {
            if (std::none_of(named.cbegin(), named.cend(), [f](const auto& n) { return n.second == f; }))
                named.push_back({at, f});
            rest.replace(at, name.size(), QString(name.size(), QLatin1Char(' ')));
        }
    }
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList titles;
    for (const auto& n : named) titles << n.second->displayLabel();
    return titles.isEmpty() ? shownName : titles.join(QStringLiteral(" + "));
}

// A given caption wins; for the code table a kind's first letter goes with "Koder" to
// CodeKindCaption; otherwise the title comes from the table's file and its current index.
void TfrmLookDlg::SetSought(const QString& kind, const QString& caption)
{
    QString sought;
    const QString file = table_->tableName();
    if (!caption.isEmpty()) {
        sought = caption;
    } else if (!kind.isEmpty() && TableBaseName(file.toStdString()) == "NMK50") {
        sought = QStringLiteral("Koder");
        CodeKindCaption(kind.at(0), sought);
    } else {
        sought = TableTitle(file.toStdString(), table_->indexName());
    }
    setWindowTitle(sought.isEmpty() ? QStringLiteral("Søk") : QStringLiteral("Søk – ") + sought);
}

// 40 for the frame, at least 250, at most the screen less 100: widths 600 on a 1920 screen give
// 640, widths 100 give 250, widths 2000 on a 1280 screen give 1180.
int TfrmLookDlg::ClientWidth(int columnWidths, int screenWidth)
{
    return std::min(std::max(40 + columnWidths, 250), screenWidth - 100);
}

// The tag is looked up upper-cased, so it matches only upper-case values. setCurrentIndex does not
// emit activated, so unlike orderChanged this neither applies the queries again nor clears the
// search text.
bool TfrmLookDlg::SelectOrder(const QString& tag)
{
    const int i = int(cbOrder->Values().indexOf(tag.toUpper()));
    if (i < 0) return false;
    cbOrder->setCurrentIndex(i);
    if (table_->indexName().compare(tag, Qt::CaseInsensitive) != 0) table_->setIndexName(cbOrder->Values()[i]);
    paintTitles();
    return true;
}

// The bookmark is taken before the index changes and restored only while still valid, so the user
// stays on the same row; the new order is always ascending, and the search text is cleared since
// its prefix belonged to the old order.
void TfrmLookDlg::orderChanged(int index)
{
    if (index < 0 || index >= cbOrder->Values().size()) return;
    const zv::db::Bookmark at = table_->bookmark();
    table_->setIndexName(cbOrder->Values()[index]);
    table_->setDescending(false);
    ApplyQueries();
    if (at && table_->bookmarkValid(at)) table_->gotoBookmark(at);
    edSok->clear();
    paintTitles();
}

// BaseQueries {"A=1","B=2"} give "(A=1) and (B=2)". For the users of the code table the whole
// query is replaced by the users' condition, without BaseQueries.
void TfrmLookDlg::ApplyQueries()
{
    QStringList q = BaseQueries;
    QString query;
    for (const QString& part : q) query += (query.isEmpty() ? QString() : QStringLiteral(" and ")) + QLatin1Char('(') + part + QLatin1Char(')');
    if (showsUsers_) query = kUsers + (activeOnly_ ? kActiveOnly : QStringLiteral(" "));
    table_->setQuery(query);
}

void TfrmLookDlg::SetActiveOnly(bool on)
{
    // Checking the action has no effect on a table that does not list users.
    activeOnly_ = on && showsUsers_;
    const zv::db::Bookmark at = table_->bookmark();
    ApplyQueries();
    if (at && table_->bookmarkValid(at)) table_->gotoBookmark(at);
}

void TfrmLookDlg::Search(const QString& text)
{
    if (edSok->text() != text) edSok->setText(text);
    // An empty text leaves the current row where it is.
    if (!text.isEmpty()) SeekPrefix(*table_, SearchPrefix + text.toUpper());
}

// A second click on the title of the order in force only flips its direction. A column whose field
// is no order's shown name does nothing, and the upper-case field name must equal the shown name
// exactly.
void TfrmLookDlg::TitleClick(int column)
{
    zv::db::Field* f = model->columnField(column);
    if (!f) return;
    const int i = int(shownNames_.indexOf(f->name().toUpper()));
    if (i < 0) return;
    if (i == cbOrder->currentIndex() && titleColumn_ == column) {
        table_->setDescending(!table_->descending());
        return;
    }
    cbOrder->setCurrentIndex(i);
    titleColumn_ = column;
    orderChanged(i);
    // Set again after orderChanged, because paintTitles there picks the last column showing the
    // order's field, which may differ from the one clicked.
    titleColumn_ = column;
    static_cast<TitleHeader*>(dgSearch->horizontalHeader())->blueColumn = column;
    dgSearch->horizontalHeader()->viewport()->update();
}

QColor TfrmLookDlg::TitleColor(int column) const
{
    return static_cast<const TitleHeader*>(dgSearch->horizontalHeader())->colorOf(column);
}

void TfrmLookDlg::paintTitles()
{
    // With several columns of the same field, the last one wins; no match leaves titleColumn_ as
    // it was.
    const QString shown = shownNames_.value(cbOrder->currentIndex());
    for (int c = 0; c < model->columnCount(); ++c) {
        zv::db::Field* f = model->columnField(c);
        if (f && f->name().toUpper() == shown) titleColumn_ = c;
    }
    dgSearch->horizontalHeader()->setStyleSheet(QString());
}

bool TfrmLookDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == dgSearch && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Only printable characters typed without Ctrl or Alt count; arrows and other keys stay
        // with the grid for moving between rows.
        const bool character = !key->text().isEmpty() && key->text()[0].isPrint()
                               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            keyPressEvent(key);
            return true;
        default:
            if (character) {
                keyPressEvent(key);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmLookDlg::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: btnCancel->click(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: btnOK->click(); return;
    case Qt::Key_Delete: Search(QString()); return;
    // With the search box focused, Backspace and characters are left to the box itself; elsewhere
    // they edit the search text here: "AB" becomes "A".
    case Qt::Key_Backspace:
        if (!edSok->hasFocus()) {
            // chopped(1) on an empty string would be undefined, hence 0 then.
            Search(edSok->text().chopped(edSok->text().isEmpty() ? 0 : 1));
            return;
        }
        break;
    default:
        if (!edSok->hasFocus() && !e->text().isEmpty() && e->text()[0].isPrint()) {
            Search(edSok->text() + e->text());
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void TfrmLookDlg::PrintLabelLines()
{
    // Does nothing without label lines or on a closed table; the yes/no question chooses between
    // every row and PrintLabels.
    if (LabelLines.isEmpty() || !table_->active()) return;
    if (zv::sys::Dialogs::current().yesNo(QStringLiteral("Vil du skrive ut etiketter for hele listen?"))) {
        // Every row from the first, in the list's order; the row stays current.
        PrintLabelsForRows(dsoSearch, LabelLines, table_->bookmarks());
    } else {
        PrintLabels(dsoSearch, LabelLines, true);
    }
}
