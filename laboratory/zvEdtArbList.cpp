#include "zvEdtArbList.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "frmLabTrend.h"
#include "zvdmEdtArbList.h"

#include "framework/PrintLibraries.h"
#include "framework/VxDbLookUp.h"
#include "framework/uGauge.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "labtext/LabResult.h"
#include "sys/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// The cell editor of the result grid: at most an answer's five characters,
// a decimal comma stored as a point; Return and Down are the window's.
class TResultDelegate : public QStyledItemDelegate {
public:
    TResultDelegate(QObject* filter, QObject* parent) : QStyledItemDelegate(parent), filter_(filter) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("sg1Editor"));
        edit->setMaxLength(5);
        StoreDecimalCommaAsPoint(edit);
        edit->installEventFilter(filter_);
        return edit;
    }

    // The typed text goes into the cell and the editor closes.
    void finish(QWidget* editor)
    {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

private:
    QObject* filter_;
};

const QString kSampleColumnTitle = QStringLiteral("Labnr & referanse");
const QString kSkippedRowText =
    QStringLiteral("Prøven er slettet eller overført etter at arbeidslisten ble laget. Raden hoppes over til listen lages på nytt.");

// The title of the samples' column stands in the grid's top-left corner,
// over the row titles, drawn on the corner as it paints itself.
class TCornerTitle : public QObject {
public:
    TCornerTitle(QTableView* grid, const QString& text) : QObject(grid), text_(text)
    {
        if ((corner_ = grid->findChild<QAbstractButton*>()))
            corner_->installEventFilter(this);
        // Wide enough for the title while the list is empty too.
        grid->verticalHeader()->setMinimumWidth(grid->fontMetrics().horizontalAdvance(text) + 12);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != corner_ || event->type() != QEvent::Paint)
            return false;
        static_cast<QObject*>(corner_)->event(event);
        QPainter p(corner_);
        p.setPen(corner_->palette().color(QPalette::ButtonText));
        const QRect r = corner_->rect().adjusted(4, 0, -2, 0);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text_, Qt::ElideRight, r.width()));
        return true;
    }

private:
    QString text_;
    QAbstractButton* corner_ = nullptr;
};

QLabel* LegendLabel(const QString& text, const QColor& background, const QColor& foreground)
{
    auto* label = new QLabel(text);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, foreground);
    label->setPalette(p);
    label->setMargin(3);
    return label;
}

} // namespace

TfrmEdtArbList::TfrmEdtArbList(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtArbList"));
    setWindowTitle(QStringLiteral("Arbeidsliste"));
    OrigCaption = windowTitle();
    Kind = akLab;
    CreateModule();
    CreatePages();
    CreateActions();
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { dsoEditStateChange(); });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            dsoEditDataChange();
    });
    dsoEditStateChange();
    dsoEditDataChange();
    resize(900, 640);
}

TfrmEdtArbList::~TfrmEdtArbList()
{
    FreeValidation();
}

void TfrmEdtArbList::CreateModule()
{
    module_ = static_cast<TdmEdtArbList*>(
        CreateDataModule([](QObject* o) { return new TdmEdtArbList(o); }, QStringLiteral("dmEdtArbList")));
    module_->DoCreate();
    SetEditDataSet(module_->tNmkADef);
}

// ---------------------------------------------------------------- building

void TfrmEdtArbList::CreatePages()
{
    auto* layout = new QVBoxLayout(pnlClient);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(CreateDetailPage(), QStringLiteral("Detaljer"));
    TabSheet2 = CreateResultPage();
    PageControl1->addTab(TabSheet2, QStringLiteral("Resultatbehandling"));
    layout->addWidget(PageControl1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2)
            TabSheet2Show();
    });
}

QWidget* TfrmEdtArbList::CreateDetailPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    dbeKode = BoundEdit(dsoEdit, "dbeKode", QStringLiteral("KODE"));
    dbeKode->setMaxLength(2);
    form->addRow(QStringLiteral("Kode:"), FixedWidthRow(dbeKode, 50));
    dbeTekst = BoundEdit(dsoEdit, "dbeTekst", QStringLiteral("TEKST"));
    form->addRow(QStringLiteral("Beskrivelse:"), FixedWidthRow(dbeTekst, 300));
    auto* row = new QWidget;
    row->setMinimumSize(420, 28);
    edMateriale = CodeTableLookUp(row, dsoEdit, "edMateriale", QStringLiteral("MATERIALE"), QStringLiteral("D"),
                                  QStringLiteral("TsnMateriale"));
    form->addRow(QStringLiteral("Prøvemateriale:"), row);
    layout->addLayout(form);

    auto* analyses = new QGroupBox(QStringLiteral(" Analyser "));
    analyses->setObjectName(QStringLiteral("gbAnalyser"));
    auto* list = new QFormLayout(analyses);
    for (int n = 0; n < kWorkListColumns; ++n) {
        auto* holder = new QWidget;
        holder->setMinimumSize(420, 28);
        const QByteArray name = "edAnalyse" + QByteArray::number(n + 1);
        edAnalyse[n] = CodeTableLookUp(holder, dsoEdit, name.constData(), QStringLiteral("ARB%1").arg(11 + n),
                                       QStringLiteral("E"), QStringLiteral("TsnAnalyse"));
        list->addRow(QStringLiteral("%1.").arg(n + 1), holder);
    }
    layout->addWidget(analyses);
    auto* typeListe = new QCheckBox(QStringLiteral("Materiale på lista"));
    typeListe->setObjectName(QStringLiteral("cbTypeListe"));
    new zv::db::CheckBoxBinder(typeListe, dsoEdit, QStringLiteral("TYPELISTE"));
    layout->addWidget(typeListe);
    layout->addStretch();
    return page;
}

QWidget* TfrmEdtArbList::CreateResultPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);

    auto* last = new QGroupBox(QStringLiteral("Arbeidsliste sist kjørt"));
    last->setObjectName(QStringLiteral("pnlSist"));
    auto* lastLayout = new QHBoxLayout(last);
    lblSistTekst = new QLabel;
    lblSistTekst->setObjectName(QStringLiteral("lblSistTekst"));
    new zv::db::LabelBinder(lblSistTekst, dsoEdit, QStringLiteral("TEKST"));
    lblSistDato = new QLabel;
    lblSistDato->setObjectName(QStringLiteral("lblSistDato"));
    new zv::db::LabelBinder(lblSistDato, dsoEdit, QStringLiteral("DATO"));
    auto* lblSistKl = new QLabel;
    lblSistKl->setObjectName(QStringLiteral("lblSistKl"));
    new zv::db::LabelBinder(lblSistKl, dsoEdit, QStringLiteral("KL"));
    lastLayout->addWidget(lblSistTekst, 1);
    lastLayout->addWidget(lblSistDato);
    lastLayout->addWidget(lblSistKl);
    layout->addWidget(last);

    auto* tools = new QToolBar;
    tools->setObjectName(QStringLiteral("tbResultat"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1 = tools->addAction(QStringLiteral("&Lag ny liste"));
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton6 = tools->addAction(QStringLiteral("&Valider resultater"));
    ToolButton6->setObjectName(QStringLiteral("ToolButton6"));
    connect(ToolButton1, &QAction::triggered, this, [this] { NewList(); });
    connect(ToolButton6, &QAction::triggered, this, [this] { ValidateResults(); });
    layout->addWidget(tools);

    pnlValidate = new QWidget;
    pnlValidate->setObjectName(QStringLiteral("pnlValidate"));
    auto* legend = new QHBoxLayout(pnlValidate);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->addWidget(LegendLabel(QStringLiteral("Under 10% variasjon fra snittet"), kMoneyGreen, Qt::black));
    legend->addWidget(LegendLabel(QStringLiteral("10-50% variasjon av snittet"), Qt::yellow, Qt::red));
    legend->addWidget(LegendLabel(QStringLiteral("Mer enn 50% variasjon fra snittet"), Qt::red, Qt::yellow));
    legend->addStretch();
    pnlValidate->hide();
    layout->addWidget(pnlValidate);

    lblStale = new QLabel;
    lblStale->setObjectName(QStringLiteral("lblStale"));
    lblStale->setWordWrap(true);
    lblStale->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    lblStale->hide();
    layout->addWidget(lblStale);

    sg1 = new QTableWidget;
    sg1->setObjectName(QStringLiteral("sg1"));
    sg1->setColumnCount(kWorkListColumns);
    sg1->setSelectionMode(QAbstractItemView::SingleSelection);
    sg1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                         | QAbstractItemView::EditKeyPressed);
    sg1->setItemDelegate(new TResultDelegate(this, sg1));
    sg1->horizontalHeader()->setDefaultSectionSize(140);
    sg1->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    sg1->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    new TCornerTitle(sg1, kSampleColumnTitle);
    sg1->installEventFilter(this);
    sg1->viewport()->installEventFilter(this);
    connect(sg1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The cell editor is still at work here: a refusal is told after it.
        const zv::sys::HeldDialogs held;
        if (!loading_)
            sg1SetEditText(item->column() + 1, item->row() + 1, item->text());
    });
    connect(sg1, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { sg1SelectCell(column + 1, row + 1); });
    layout->addWidget(sg1, 1);
    return page;
}

void TfrmEdtArbList::CreateActions()
{
    disconnect(acPrint, &QAction::triggered, nullptr, nullptr);
    connect(acPrint, &QAction::triggered, this, [this] { PrintList(); });
    acGenerate->setVisible(false);
}

// ---------------------------------------------------------------- the record

QString TfrmEdtArbList::CaptionText()
{
    const TableDataSet* t = EditTable();
    const QString code = RecordText(t, "KODE").trimmed();
    return code.isEmpty() ? QString() : code + QLatin1Char(' ') + RecordText(t, "TEKST").trimmed();
}

bool TfrmEdtArbList::Validate()
{
    TableDataSet* t = EditTable();
    const QString code = RecordText(t, "KODE");
    if (WorkListTableName(code).isEmpty()) {
        ErrorText = QStringLiteral("Koden må fylles ut med bokstaver eller sifre: den gir navnet til arbeidslistens "
                                   "tabell i dataområdet.");
        return false;
    }
    const uint32_t own = t && t->state() == DataSetState::Edit ? t->recNo() : 0;
    if (module_->CodeInUse(code, own)) {
        ErrorText = QStringLiteral("Det finnes allerede en arbeidsliste med koden ") + code.trimmed() + QLatin1Char('.');
        return false;
    }
    return TfrmEdit::Validate();
}

void TfrmEdtArbList::PrintRecord()
{
    PrintList();
}

void TfrmEdtArbList::dsoEditStateChange()
{
    const TableDataSet* t = EditTable();
    dbeKode->setEnabled(t && t->state() == DataSetState::Insert);
}

void TfrmEdtArbList::dsoEditDataChange()
{
    const TableDataSet* t = EditTable();
    if (!t || t->editing())
        return;
    FreeValidation();
    try {
        LoadGrid();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtArbList.LoadGrid"), e);
    }
}

void TfrmEdtArbList::TabSheet2Show()
{
    try {
        LoadGrid();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtArbList.LoadGrid"), e);
        Dialogs::current().error(QStringLiteral("Arbeidslisten kunne ikke leses:\r") + QString::fromUtf8(e.what()));
        return;
    }
    // A list made for other analyses is made again, or stays without rows.
    if (staleText_.isEmpty())
        return;
    zv::sys::DialogMessage m;
    m.text = staleText_ + QStringLiteral("\r\rLage listen på nytt nå?");
    m.caption = QStringLiteral("Arbeidsliste");
    m.icon = zv::sys::DialogIcon::Warning;
    m.buttons = zv::sys::DialogButtons::YesNo;
    if (Dialogs::current().ask(m) == zv::sys::DialogButton::Yes)
        BuildList();
}

// ---------------------------------------------------------------- the grid

void TfrmEdtArbList::LoadGrid()
{
    loading_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{loading_};
    sg1->clearContents();
    sg1->setRowCount(0);
    rows_.clear();
    vanished_.clear();
    staleText_.clear();
    lblStale->hide();
    const TableDataSet* t = EditTable();
    const bool listed = t && t->active() && !t->isEmpty() && !t->editing() && module_->OpenList();
    const std::array<QString, kWorkListColumns> titles =
        t && t->active() && !t->isEmpty() ? module_->ColumnTitles() : std::array<QString, kWorkListColumns>{};
    QStringList headers;
    for (const QString& title : titles)
        headers << title;
    sg1->setHorizontalHeaderLabels(headers);
    if (!listed) {
        acPrint->setEnabled(false);
        return;
    }
    rows_ = module_->ListRows();
    // The titles are the definition's analyses: a list made for others
    // would show and write one analysis under another's title.
    staleText_ = module_->StaleText(rows_);
    lblStale->setText(staleText_);
    lblStale->setVisible(!staleText_.isEmpty());
    if (!staleText_.isEmpty()) {
        rows_.clear();
        acPrint->setEnabled(false);
        return;
    }
    sg1->setRowCount(int(rows_.size()));
    QStringList rowTitles;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const TWorkListRow& row = rows_[r];
        rowTitles << WorkListRowTitle(row.JrnlNr, row.PrvNr, row.Referanse);
        for (int n = 0; n < kWorkListColumns; ++n) {
            const bool blocked = row.Arb[size_t(n)].trimmed().isEmpty();
            auto* item = new QTableWidgetItem(blocked ? QString::fromLatin1(kBlockedCell) : row.Srv[size_t(n)]);
            item->setFlags(blocked ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            sg1->setItem(int(r), n, item);
        }
    }
    sg1->setVerticalHeaderLabels(rowTitles);
    sg1->resizeColumnsToContents();
    // A validation stays with its cells until the record changes.
    for (auto it = valid_.cbegin(); it != valid_.cend(); ++it)
        PaintCell(it.key().first, it.key().second);
    acPrint->setEnabled(!rows_.empty());
    if (!rows_.empty()) {
        lastColumn_ = 1;
        lastRow_ = 1;
        sg1->setCurrentCell(0, 0);
    }
}

int TfrmEdtArbList::ResultRows() const
{
    return int(rows_.size());
}

QString TfrmEdtArbList::CellText(int column, int row) const
{
    const QTableWidgetItem* item = sg1->item(row - 1, column - 1);
    return item ? item->text() : QString();
}

QString TfrmEdtArbList::ColumnTitle(int column) const
{
    if (column == 0)
        return kSampleColumnTitle;
    const QTableWidgetItem* item = sg1->horizontalHeaderItem(column - 1);
    return item ? item->text() : QString();
}

QString TfrmEdtArbList::RowTitle(int row) const
{
    const QTableWidgetItem* item = sg1->verticalHeaderItem(row - 1);
    return item ? item->text() : QString();
}

bool TfrmEdtArbList::CellEditable(int column, int row) const
{
    const QTableWidgetItem* item = sg1->item(row - 1, column - 1);
    return item && item->flags().testFlag(Qt::ItemIsEditable);
}

std::pair<int, int> TfrmEdtArbList::CurrentCell() const
{
    return {sg1->currentColumn() + 1, sg1->currentRow() + 1};
}

void TfrmEdtArbList::SetCurrentCell(int column, int row)
{
    sg1->setCurrentCell(row - 1, column - 1);
}

bool TfrmEdtArbList::RowVanished(int row) const
{
    return vanished_.contains(row);
}

// A blocked cell, or one of a sample that has left the samples in work,
// cannot be chosen: the cursor stays where it was.
void TfrmEdtArbList::sg1SelectCell(int column, int row)
{
    if (loading_ || row < 1 || column < 1)
        return;
    if (CellText(column, row) == QLatin1String(kBlockedCell) || RowVanished(row)) {
        QSignalBlocker block(sg1);
        sg1->setCurrentCell(lastRow_ - 1, lastColumn_ - 1);
        return;
    }
    lastColumn_ = column;
    lastRow_ = row;
}

void TfrmEdtArbList::MoveToNextCell()
{
    std::vector<QStringList> cells(kWorkListColumns);
    for (int c = 1; c <= kWorkListColumns; ++c)
        for (int r = 1; r <= ResultRows(); ++r)
            cells[size_t(c - 1)] << (RowVanished(r) ? QString::fromLatin1(kBlockedCell) : CellText(c, r));
    const auto [column, row] = CurrentCell();
    const auto [nextColumn, nextRow] = NextResultCell(cells, column, row);
    SetCurrentCell(nextColumn, nextRow);
}

// The typed result goes into the list row and the sample's answer; a result
// that cannot be written is refused and the cell shows what is stored.
void TfrmEdtArbList::sg1SetEditText(int column, int row, const QString& value)
{
    if (row < 1 || row > ResultRows() || column < 1 || column > kWorkListColumns)
        return;
    TWorkListRow& listRow = rows_[size_t(row - 1)];
    const QString typed = TypedLabDecimal(value).left(5);
    const QString key = listRow.SampleKey();
    statusBar()->showMessage(key);
    QString error;
    bool written = false;
    try {
        written = module_->SetResult(listRow, column, typed, error);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtArbList.sg1SetEditText ") + key, e);
        error = QString::fromUtf8(e.what());
    }
    // A sample deleted or transferred since the list was made: its row is
    // told once and skipped from then on; the list keeps what it showed.
    bool gone = false;
    if (!written) {
        try {
            gone = !module_->HasSample(key);
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("TfrmEdtArbList.sg1SetEditText ") + key, e);
        }
    }
    loading_ = true;
    if (written) {
        listRow.Srv[size_t(column - 1)] = typed;
        sg1->item(row - 1, column - 1)->setText(typed);
    } else {
        sg1->item(row - 1, column - 1)->setText(listRow.Srv[size_t(column - 1)]);
    }
    if (gone)
        SkipVanishedRow(row);
    loading_ = false;
    if (gone)
        error += QStringLiteral("\rPrøve ") + listRow.Paar + QLatin1Char('/') + listRow.JrnlNr.trimmed()
                 + QLatin1Char('-') + listRow.PrvNr.trimmed()
                 + QStringLiteral(" er slettet eller overført etter at arbeidslisten ble laget. Raden hoppes over "
                                  "til listen lages på nytt.");
    if (!written)
        Dialogs::current().error(error);
}

void TfrmEdtArbList::SkipVanishedRow(int row)
{
    vanished_.insert(row);
    for (int column = 1; column <= kWorkListColumns; ++column) {
        QTableWidgetItem* item = sg1->item(row - 1, column - 1);
        if (!item)
            continue;
        item->setFlags(Qt::NoItemFlags);
        item->setForeground(Qt::gray);
        item->setBackground(QColor(0xE8, 0xE8, 0xE8));
        item->setToolTip(kSkippedRowText);
    }
}

bool TfrmEdtArbList::OpenCell(int column, int row) const
{
    return column >= 1 && row >= 1 && !RowVanished(row) && CellEditable(column, row);
}

bool TfrmEdtArbList::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a cell that takes no result (a skipped row, a blocked
    // cell) leaves no cell current: what is typed next goes nowhere, never
    // into the cell of another sample that was current before.
    if (sg1 && watched == sg1->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex at = sg1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (at.isValid() && !OpenCell(at.column() + 1, at.row() + 1)) {
            {
                QSignalBlocker block(sg1);
                sg1->setCurrentIndex(QModelIndex());
                sg1->clearSelection();
            }
            sg1->setFocus();
            statusBar()->showMessage(RowVanished(at.row() + 1) ? kSkippedRowText : QStringLiteral("Ingen analyse i denne ruten."));
            return true;
        }
    }
    // Without a cell that takes a result, a typed key does not look for
    // one either.
    if (sg1 && watched == sg1 && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const auto [column, row] = CurrentCell();
        if (!OpenCell(column, row) && !keyEvent->text().isEmpty() && keyEvent->text().at(0).isPrint()
            && !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool next = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
        if (next && watched == sg1) {
            MoveToNextCell();
            return true;
        }
        if (next && watched->objectName() == QLatin1String("sg1Editor")) {
            static_cast<TResultDelegate*>(sg1->itemDelegate())->finish(static_cast<QWidget*>(watched));
            MoveToNextCell();
            sg1->setFocus();
            return true;
        }
    }
    return TfrmEdit::eventFilter(watched, event);
}

// ---------------------------------------------------------------- building and printing

void TfrmEdtArbList::NewList()
{
    zv::sys::DialogMessage m;
    m.text = QStringLiteral("Er du sikker?");
    m.caption = QStringLiteral("Lagre");
    m.icon = zv::sys::DialogIcon::Question;
    m.buttons = zv::sys::DialogButtons::YesNo;
    if (Dialogs::current().ask(m) != zv::sys::DialogButton::Yes)
        return;
    if (BuildList() && ResultRows() > 0)
        PrintList();
}

bool TfrmEdtArbList::BuildList()
{
    const TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty() || t->editing())
        return false;
    FreeValidation();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool built = true;
    QString error;
    try {
        module_->BuildList();
    } catch (const TZvError& e) {
        built = false;
        error = e.text();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtArbList.BuildList"), e);
        built = false;
        error = QStringLiteral("Arbeidslisten ble ikke laget:\r") + QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    try {
        LoadGrid();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtArbList.LoadGrid"), e);
    }
    if (!built)
        Dialogs::current().error(error);
    return built;
}

void TfrmEdtArbList::PrintList()
{
    const QString file = module_->ListFile();
    if (file.isEmpty() || ResultRows() == 0)
        return;
    PrintReport(DataPath, QStringLiteral("Arbeidsliste"), file.left(file.size() - 4), false, 2,
                QStringLiteral("Arbeidsliste"));
}

// ---------------------------------------------------------------- validation

void TfrmEdtArbList::ValidateResults()
{
    FreeValidation();
    if (rows_.empty())
        return;
    TfrmGauge gauge(this);
    gauge.setObjectName(objectName() + QStringLiteral("_Gauge"));
    gauge.setWindowTitle(QStringLiteral("Validerer resultater"));
    gauge.Label1->setText(QStringLiteral("Sammenligner med historikken"));
    gauge.show();
    TfrmLabTrend trend;
    const int total = ResultRows() * kWorkListColumns;
    int done = 0;
    for (int column = 1; column <= kWorkListColumns && !gauge.Cancelled; ++column) {
        for (int row = 1; row <= ResultRows() && !gauge.Cancelled; ++row) {
            gauge.SetPercent(++done * 100 / total);
            const QString text = CellText(column, row);
            const TWorkListRow& listRow = rows_[size_t(row - 1)];
            const QString key = listRow.SampleKey();
            if (text == QLatin1String(kBlockedCell) || text.trimmed().isEmpty() || key.trimmed().isEmpty())
                continue;
            statusBar()->showMessage(key);
            if (!module_->HasSample(key))
                continue;
            gauge.Label2->setText(QStringLiteral("Sjekker ") + listRow.Paar + QLatin1Char('/') + listRow.JrnlNr
                                  + QLatin1Char('-') + listRow.PrvNr);
            TValidObj obj;
            obj.Col = column;
            obj.Row = row;
            obj.Deviation = trend.Deviation(key.left(9), ColumnTitle(column).left(4), obj.Average, text);
            valid_.insert({column, row}, obj);
            PaintCell(column, row);
            QApplication::processEvents();
        }
    }
    gauge.close();
    pnlValidate->show();
}

void TfrmEdtArbList::PaintCell(int column, int row)
{
    QTableWidgetItem* item = sg1->item(row - 1, column - 1);
    if (!item)
        return;
    const auto found = valid_.constFind({column, row});
    QSignalBlocker block(sg1);
    if (found == valid_.constEnd()) {
        item->setData(Qt::BackgroundRole, QVariant());
        item->setData(Qt::ForegroundRole, QVariant());
        item->setToolTip(QString());
        return;
    }
    switch (DeviationColour(found->Deviation)) {
    case TDeviationColour::Green:
        item->setBackground(kMoneyGreen);
        item->setForeground(Qt::black);
        break;
    case TDeviationColour::Yellow:
        item->setBackground(Qt::yellow);
        item->setForeground(Qt::red);
        break;
    case TDeviationColour::Red:
        item->setBackground(Qt::red);
        item->setForeground(Qt::yellow);
        break;
    case TDeviationColour::None:
        item->setBackground(Qt::white);
        item->setForeground(Qt::black);
        break;
    }
    item->setToolTip(found->Average == -1 ? QString()
                                          : QStringLiteral("Beregnet snitt: ") + QString::number(found->Average, 'f', 3));
}

TDeviationColour TfrmEdtArbList::CellColour(int column, int row) const
{
    const auto found = valid_.constFind({column, row});
    return found == valid_.constEnd() ? TDeviationColour::None : DeviationColour(found->Deviation);
}

QString TfrmEdtArbList::CellHint(int column, int row) const
{
    const QTableWidgetItem* item = sg1->item(row - 1, column - 1);
    return item ? item->toolTip() : QString();
}

bool TfrmEdtArbList::LegendShown() const
{
    return !pnlValidate->isHidden();
}

void TfrmEdtArbList::FreeValidation()
{
    if (!pnlValidate)
        return;
    pnlValidate->hide();
    const auto cells = valid_.keys();
    valid_.clear();
    for (const auto& [column, row] : cells)
        PaintCell(column, row);
}
