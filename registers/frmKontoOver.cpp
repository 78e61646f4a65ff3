#include "frmKontoOver.h"

#include "zvdmKontoOver.h"
#include "KontoOverRules.h"

#include "framework/GridExcel.h"
#include "framework/RowName.h"

#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/Field.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using zv::sys::Dialogs;

namespace {

const QStringList& ShownColumns()
{
    static const QStringList columns{QStringLiteral("DATO"),     QStringLiteral("INN"), QStringLiteral("UT"),
                                     QStringLiteral("BESKR"),    QStringLiteral("ADRESSAT"),
                                     QStringLiteral("AAR"),      QStringLiteral("KONTO")};
    return columns;
}

// The year and the account are the window's to give: typed into a row they
// would move the entry out of its account, or under "<ALLE>".
bool Typed(const QString& field)
{
    static const QStringList typed{QStringLiteral("DATO"), QStringLiteral("INN"), QStringLiteral("UT"),
                                   QStringLiteral("BESKR"), QStringLiteral("ADRESSAT")};
    return typed.contains(field, Qt::CaseInsensitive);
}

QDate TypedDate(const QString& text)
{
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "ddMMyyyy", "dd.MM.yy", "d.M.yy"}) {
        QDate d = QDate::fromString(text.trimmed(), QString::fromLatin1(format));
        if (d.isValid() && d.year() < 1950) d = d.addYears(100);
        if (d.isValid()) return d;
    }
    return {};
}

// The entry a row stands for: its record, or the new entry being typed
// (each new one counted). A cell editor remembers the entry it was opened
// on and writes into that entry only.
constexpr int kEntryRole = Qt::UserRole + 10;
const char* const kEditedEntry = "zvEntry";

// The text a typed cell holds goes into its entry when the cell is left;
// Angre and leaving the view drop it instead.
class TEntryGrid : public QTableView {
public:
    using QTableView::QTableView;

    bool CellBeingTyped() const { return state() == QAbstractItemView::EditingState && OpenEditor(); }
    void CommitCell()
    {
        if (QWidget* editor = OpenEditor()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    void DropCell()
    {
        if (QWidget* editor = OpenEditor()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

private:
    QWidget* OpenEditor() const
    {
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && w->property(kEditedEntry).isValid()) return w;
        return nullptr;
    }
};

// The addressee's name, picked from a drop-down over the addressees in name
// order (the names are read as the list scrolls) or typed.
class TAdresseDelegate : public QStyledItemDelegate {
public:
    TAdresseDelegate(QObject* parent, zv::db::DataSet* addressees) : QStyledItemDelegate(parent), adr_(addressees) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = CreateCellEditor(parent, option, index);
        if (editor) editor->setProperty(kEditedEntry, index.data(kEntryRole));
        return editor;
    }

    QWidget* CreateCellEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const QString field = index.model()->headerData(index.column(), Qt::Horizontal, Qt::UserRole).toString();
        if (field != QLatin1String("ADRESSAT") || !adr_ || !adr_->active())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cbAdressat"));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        // A register of a million names is not measured item by item.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
        if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
        auto* source = new zv::db::DataSource(adr_, combo);
        auto* names = new zv::db::GridModel(source, combo);
        names->setColumns({QStringLiteral("NAVN")});
        combo->setModel(names);
        combo->lineEdit()->setMaxLength(36);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(-1);
            combo->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // What the entry refuses is told once the grid is done with the editor.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The entry the cell was opened on is gone from this row (cancelled,
        // saved out of the view): the text is not written to another.
        if (!index.isValid() || index.data(kEntryRole) != editor->property(kEditedEntry)) return;
        const zv::sys::HeldDialogs held;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, combo->currentText().trimmed(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    zv::db::DataSet* adr_;
};

} // namespace

// The grid's rows: the entries of the view, and while a new entry is typed
// one more row at the end for it. A typed cell goes into the entry's field
// (beginning its edit); leaving the row saves it.
class TKontoOverModel : public QAbstractTableModel {
public:
    TKontoOverModel(zv::db::GridModel* grid, zv::db::DataSet* entries, QObject* parent)
        : QAbstractTableModel(parent), grid_(grid), ds_(entries)
    {
        connect(grid_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(grid_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(grid_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
            emit dataChanged(index(a.row(), a.column()), index(b.row(), b.column()));
        });
        connect(ds_, &zv::db::DataSet::stateChanged, this, [this] {
            const bool inserting = ds_->state() == zv::db::DataSetState::Insert;
            if (inserting == phantom_) return;
            const int row = grid_->rowCount();
            if (inserting) {
                beginInsertRows({}, row, row);
                ++newEntries_;
                phantom_ = true;
                endInsertRows();
            } else {
                beginRemoveRows({}, row, row);
                phantom_ = false;
                endRemoveRows();
            }
        });
        connect(ds_, &zv::db::DataSet::dataChanged, this, [this] {
            if (phantom_) emit dataChanged(index(grid_->rowCount(), 0), index(grid_->rowCount(), columnCount() - 1));
        });
    }

    bool IsNewRow(int row) const { return phantom_ && row == grid_->rowCount(); }
    int NewRow() const { return phantom_ ? grid_->rowCount() : -1; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->rowCount() + (phantom_ ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_->columnCount(); }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::UserRole) {
            const zv::db::Field* f = grid_->columnField(section);
            return f ? f->name().toUpper() : QString();
        }
        return grid_->headerData(section, o, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        if (role == kEntryRole)
            return IsNewRow(index.row()) ? QStringLiteral("ny %1").arg(newEntries_)
                                         : QStringLiteral("post %1").arg(grid_->bookmarkAt(index.row()));
        const zv::db::Field* f = grid_->columnField(index.column());
        if (!f) return {};
        const QString name = f->name().toUpper();
        if (role == Qt::BackgroundRole) {
            if (name == QLatin1String("INN")) return QColor(217, 255, 179);
            if (name == QLatin1String("UT")) return QColor(255, 255, 176);
            return {};
        }
        if (IsNewRow(index.row())) {
            if (role == Qt::DisplayRole || role == Qt::EditRole) return f->displayText();
            if (role == Qt::TextAlignmentRole && (name == QLatin1String("INN") || name == QLatin1String("UT")))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        }
        if (role == Qt::TextAlignmentRole && (name == QLatin1String("INN") || name == QLatin1String("UT")))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return grid_->data(grid_->index(index.row(), index.column()), role == Qt::EditRole ? int(Qt::DisplayRole) : role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const zv::db::Field* f = grid_->columnField(index.column());
        if (f && Typed(f->name())) flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid()) return false;
        zv::db::Field* f = grid_->columnField(index.column());
        if (!f || !Typed(f->name())) return false;
        const QString text = value.toString();
        if (f->displayText() == text && !IsNewRow(index.row()) && index.row() == grid_->currentRow()) return true;
        try {
            if (!IsNewRow(index.row()) && index.row() != grid_->currentRow()) grid_->setCurrentRow(index.row());
            if (f->type() == zv::db::FieldType::Date) {
                const QDate d = text.trimmed().isEmpty() ? QDate() : TypedDate(text);
                if (!text.trimmed().isEmpty() && !d.isValid()) {
                    Dialogs::current().warning(QStringLiteral("Ugyldig dato: ") + text);
                    return false;
                }
                if (!ds_->editing()) ds_->edit();
                f->setValue(d.isValid() ? QVariant(d) : QVariant());
            } else {
                if (!ds_->editing()) ds_->edit();
                f->setAsString(text);
            }
        } catch (const zv::db::Abort&) {
            return false;
        } catch (const std::exception& e) {
            Dialogs::current().warning(QString::fromUtf8(e.what()));
            return false;
        }
        emit dataChanged(index, index);
        return true;
    }

private:
    zv::db::GridModel* grid_;
    zv::db::DataSet* ds_;
    bool phantom_ = false;
    int newEntries_ = 0;
};

TfrmKontoOver::TfrmKontoOver(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKontoOver"));
    setWindowTitle(QStringLiteral("KontoOversikt"));
    dm_ = new TdmKontoOver(this);
    dsKonOver = new zv::db::DataSource(dm_->tKonOver, this);
    grid_ = new zv::db::GridModel(dsKonOver, this);
    model_ = new TKontoOverModel(grid_, dm_->tKonOver, this);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    auto* lYear = new QLabel(QStringLiteral("Aar:"), this);
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    lYear->setBuddy(cbYear);
    auto* lKonto = new QLabel(QStringLiteral("Konto:"), this);
    cbKonto = new QComboBox(this);
    cbKonto->setObjectName(QStringLiteral("cbKonto"));
    cbKonto->setMinimumWidth(120);
    lKonto->setBuddy(cbKonto);
    boxes->addWidget(lYear);
    boxes->addWidget(cbYear);
    boxes->addSpacing(12);
    boxes->addWidget(lKonto);
    boxes->addWidget(cbKonto);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto make = [this](QAction*& a, const char* name, const QString& text) {
        a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
    };
    make(DataSetInsert1, "DataSetInsert1", QStringLiteral("Ny"));
    make(DataSetPost1, "DataSetPost1", QStringLiteral("Lagre"));
    DataSetPost1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    DataSetPost1->setShortcutContext(Qt::WindowShortcut);
    make(DataSetCancel1, "DataSetCancel1", QStringLiteral("Angre"));
    make(DataSetDelete1, "DataSetDelete1", QStringLiteral("Slett"));
    ToolBar1->addSeparator();
    make(acExcel, "acExcel", QStringLiteral("Excel"));
    acExcel->setToolTip(QStringLiteral("Til Excel"));
    boxes->addSpacing(12);
    boxes->addWidget(ToolBar1, 1);
    layout->addLayout(boxes);

    wwDBGrid1 = new TEntryGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setModel(model_);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    wwDBGrid1->setWordWrap(true);
    wwDBGrid1->setItemDelegate(new TAdresseDelegate(wwDBGrid1, dm_->tAdresser));
    layout->addWidget(wwDBGrid1, 1);
    dbMerknad = new QPlainTextEdit(this);
    dbMerknad->setObjectName(QStringLiteral("dbMerknad"));
    dbMerknad->setMaximumHeight(70);
    new zv::db::PlainTextBinder(dbMerknad, dsKonOver, QStringLiteral("MERKNAD"));
    layout->addWidget(dbMerknad);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    auto* bottom = new QGridLayout;
    auto total = [this, bottom](QLabel*& value, const char* name, const QString& caption, int column) {
        bottom->addWidget(new QLabel(caption, this), 0, column);
        value = new QLabel(QStringLiteral("00000"), this);
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        bottom->addWidget(value, 0, column + 1);
    };
    total(lblInn, "lblInn", QStringLiteral("Total Inn:"), 0);
    total(lblUt, "lblUt", QStringLiteral("Total Ut:"), 2);
    total(lblDiff, "lblDiff", QStringLiteral("Differanse"), 4);
    bottom->setColumnStretch(6, 1);
    layout->addLayout(bottom);

    connect(DataSetInsert1, &QAction::triggered, this, [this] { NewEntry(); });
    connect(DataSetPost1, &QAction::triggered, this, [this] {
        wwDBGrid1->setFocus();   // a cell being typed gives its text first
        try {
            if (dm_->tKonOver->editing()) dm_->tKonOver->post();
        } catch (const zv::db::Abort&) {
        } catch (const std::exception& e) {
            Dialogs::current().warning(QString::fromUtf8(e.what()));
        }
    });
    connect(DataSetCancel1, &QAction::triggered, this, [this] { CancelEntry(); });
    connect(DataSetDelete1, &QAction::triggered, this, [this] { DeleteEntry(); });
    connect(acExcel, &QAction::triggered, this, [this] { ToExcel(); });
    connect(dm_, &TdmKontoOver::EntriesChanged, this, [this] { UpdateTotals(); });
    connect(cbYear, &QComboBox::currentIndexChanged, this, [this] { BoxChanged(); });
    connect(cbKonto, &QComboBox::currentIndexChanged, this, [this] { BoxChanged(); });
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (following_ || !now.isValid() || model_->IsNewRow(now.row())) return;
                try {
                    grid_->setCurrentRow(now.row());
                } catch (const std::exception& e) {
                    Dialogs::current().warning(QString::fromUtf8(e.what()));
                }
                FollowDataSet();
            });
    connect(grid_, &zv::db::GridModel::currentRowChanged, this, [this] { FollowDataSet(); });
    resize(900, 520);
    FormCreate();
}

TfrmKontoOver::~TfrmKontoOver()
{
    dsKonOver->disconnect(this);
}

void TfrmKontoOver::FormCreate()
{
    QSignalBlocker year(cbYear), konto(cbKonto);
    cbYear->addItems(KontoOverYears(zv::sys::Clock::current().today()));
    cbYear->setCurrentIndex(kKontoOverCurrentYearIndex);
    try {
        dm_->DoCreate();
        cbKonto->addItems(dm_->Accounts());
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
    }
    cbKonto->addItem(AllAccountsItem());
    cbKonto->setCurrentIndex(0);
    grid_->setColumns(ShownColumns());
    const struct {
        const char* field;
        int width;
    } widths[] = {{"DATO", 12}, {"INN", 12}, {"UT", 12}, {"BESKR", 60}, {"ADRESSAT", 36}, {"AAR", 2}, {"KONTO", 8}};
    if (dm_->tKonOver->active())
        for (const auto& w : widths)
            if (zv::db::Field* f = dm_->tKonOver->findField(QString::fromLatin1(w.field))) f->setDisplayWidth(w.width);
    zv::db::defaultColumnWidths(wwDBGrid1, grid_);
    ApplyFilter();
}

void TfrmKontoOver::CancelEntry()
{
    static_cast<TEntryGrid*>(wwDBGrid1)->DropCell();
    if (dm_->tKonOver->editing()) dm_->tKonOver->cancel();
}

bool TfrmKontoOver::EntryBeingTyped() const
{
    return dm_->tKonOver->editing() || static_cast<TEntryGrid*>(wwDBGrid1)->CellBeingTyped();
}

// An entry being typed is saved, dropped or kept (the box goes back) as the
// user answers, before the view leaves it.
bool TfrmKontoOver::LeaveEntry()
{
    if (!EntryBeingTyped()) return true;
    const zv::sys::DialogButton answer = Dialogs::current().yesNoCancel(
        QStringLiteral("Posten du skriver på er ikke lagret. Lagre den før visningen byttes?"),
        QStringLiteral("Kontooversikt"));
    if (answer == zv::sys::DialogButton::Cancel || answer == zv::sys::DialogButton::None) return false;
    if (answer == zv::sys::DialogButton::No) {
        CancelEntry();
        return true;
    }
    static_cast<TEntryGrid*>(wwDBGrid1)->CommitCell();
    try {
        if (dm_->tKonOver->editing()) dm_->tKonOver->post();
    } catch (const zv::db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        Dialogs::current().warning(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TfrmKontoOver::BoxChanged()
{
    if (!LeaveEntry()) {
        QSignalBlocker year(cbYear), konto(cbKonto);
        cbYear->setCurrentIndex(shownYear_);
        cbKonto->setCurrentIndex(shownKonto_);
        return;
    }
    ApplyFilter();
}

void TfrmKontoOver::ApplyFilter()
{
    shownYear_ = cbYear->currentIndex();
    shownKonto_ = cbKonto->currentIndex();
    if (!dm_->tKonOver->active()) return;
    try {
        dm_->ApplyFilter(cbYear->currentText(), cbKonto->currentText());
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
    }
    UpdateTotals();
}

void TfrmKontoOver::UpdateTotals()
{
    const TKontoTotals totals = dm_->Totals();
    lblInn->setText(KontoTotalText(totals.In));
    lblUt->setText(KontoTotalText(totals.Out));
    lblDiff->setText(KontoTotalText(totals.Difference()));
}

QString TfrmKontoOver::TotalIn() const
{
    return lblInn->text();
}

QString TfrmKontoOver::TotalOut() const
{
    return lblUt->text();
}

QString TfrmKontoOver::Difference() const
{
    return lblDiff->text();
}

int TfrmKontoOver::Column(const QString& field) const
{
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == field.toUpper()) return c;
    return -1;
}

void TfrmKontoOver::FollowDataSet()
{
    const int row = dm_->tKonOver->state() == zv::db::DataSetState::Insert ? model_->NewRow() : grid_->currentRow();
    if (row < 0) return;
    const QModelIndex current = wwDBGrid1->currentIndex();
    if (current.isValid() && current.row() == row) return;
    following_ = true;
    wwDBGrid1->setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
    following_ = false;
}

void TfrmKontoOver::NewEntry()
{
    try {
        dm_->tKonOver->append();
    } catch (const zv::db::Abort&) {
        return;
    } catch (const std::exception& e) {
        Dialogs::current().warning(QString::fromUtf8(e.what()));
        return;
    }
    FollowDataSet();
    wwDBGrid1->setFocus();
}

void TfrmKontoOver::DeleteEntry()
{
    zv::db::TableDataSet* t = dm_->tKonOver;
    if (!t->active() || t->isEmpty()) return;
    if (t->state() == zv::db::DataSetState::Insert) {
        t->cancel();
        return;
    }
    if (!Dialogs::current().yesNo(QStringLiteral("Slette ") + GridRowName(*grid_) + QStringLiteral("?"),
                                  QStringLiteral("Kontooversikt")))
        return;
    try {
        t->deleteRecord();
    } catch (const zv::db::Abort&) {
    } catch (const std::exception& e) {
        Dialogs::current().warning(QString::fromUtf8(e.what()));
    }
}

void TfrmKontoOver::ToExcel()
{
    zv::db::TableDataSet* t = dm_->tKonOver;
    if (!t->active() || t->isEmpty()) {
        Dialogs::current().information(QStringLiteral("Ingen poster!"), QStringLiteral("Kan ikke eksportere..."));
        return;
    }
    if (t->editing()) return;
    // The export reads the entries' own grid model, in the columns and
    // widths the user sees.
    QTableView view;
    view.setModel(grid_);
    for (int c = 0; c < grid_->columnCount(); ++c) view.setColumnWidth(c, wwDBGrid1->columnWidth(c));
    ProgressBar1->show();
    GridToExcelSheet(QStringLiteral("MHV_Konto"),
                     QStringLiteral("Konto: ") + cbKonto->currentText() + QStringLiteral(" Aar: ") + cbYear->currentText(),
                     QStringLiteral("Oversikt: ")
                         + zv::sys::Clock::current().today().toString(QStringLiteral("dd.MM.yyyy")),
                     ProgressBar1, &view);
    ProgressBar1->hide();
}

void TfrmKontoOver::closeEvent(QCloseEvent* e)
{
    // An entry being typed is saved, as leaving its row would; one that
    // cannot be saved keeps the window open.
    if (dm_->tKonOver->editing()) {
        try {
            dm_->tKonOver->post();
        } catch (const zv::db::Abort&) {
            e->ignore();
            return;
        } catch (const std::exception& ex) {
            Dialogs::current().warning(QString::fromUtf8(ex.what()));
            e->ignore();
            return;
        }
    }
    QWidget::closeEvent(e);
}
