/*
 * Shows a string of level digits, one per rights area, as a grid in which each row's level cell is
 * coloured and named. Rights is the single state: InitGrid resets it, PadRights brings it to one
 * digit per row, and ShowRights repaints every cell from it. Clicks on cells or headers, and
 * Enter, Return or Space on the current cell, go through SetRow or SetAll, which change Rights,
 * repaint and emit rightsChanged. Grid columns count from 0 while levels count from 1, so every
 * call between them adds or subtracts one.
 */
#include "uAdgangFrame.h"

#include "UserRights.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Delphi colour value 12694525 ($00C1B3FD): the pink of "Ingen".
const QColor kNoneColour(0xFD, 0xB3, 0xC1);
// Background of every marked level except the first.
const QColor kLevelColour(0x00, 0x80, 0x00);
// Wide enough for " Forbruk/Inventar" in the desktop's font.
constexpr int kCaptionWidth = 124;

} // namespace

TfrmAdgang::TfrmAdgang(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAdgang1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sgAdgang = new QTableWidget(zv::users::kGridRows, zv::users::kLevelColumns, this);
    sgAdgang->setObjectName(QStringLiteral("sgAdgang"));
    sgAdgang->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgAdgang->setSelectionMode(QAbstractItemView::SingleSelection);
    sgAdgang->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgAdgang->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgAdgang->horizontalHeader()->setDefaultSectionSize(78);
    sgAdgang->horizontalHeader()->setFixedHeight(33);
    sgAdgang->horizontalHeader()->setSectionsClickable(true);
    sgAdgang->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgAdgang->verticalHeader()->setDefaultSectionSize(20);
    sgAdgang->verticalHeader()->setFixedWidth(kCaptionWidth);
    sgAdgang->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sgAdgang->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgAdgang->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Caption width or header height, plus every fixed section, plus the frame on both sides, so
    // the whole grid shows with both scroll bars off.
    sgAdgang->setFixedSize(kCaptionWidth + 78 * zv::users::kLevelColumns + 2 * sgAdgang->frameWidth(),
                           33 + 20 * zv::users::kGridRows + 2 * sgAdgang->frameWidth());
    layout->addWidget(sgAdgang);
    layout->addStretch();
    sgAdgang->installEventFilter(this);
    // Section 0 is level 1, so a click on the first header sets every row to level 1.
    connect(sgAdgang->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        SetAll(section + 1);
    });
    connect(sgAdgang, &QTableWidget::cellClicked, this, [this](int row, int column) { SetRow(row, column + 1); });
    InitGrid(false, false);
}

void TfrmAdgang::InitGrid(bool labActive, bool mhvActive)
{
    LabActive = labActive;
    MhvActive = mhvActive;
    // Rights is reset here, so a caller that has rights to show sets them after InitGrid and calls
    // ShowRights again.
    Rights = zv::users::NoRights();
    QStringList levels, rows;
    for (int c = 1; c <= zv::users::kLevelColumns; ++c) levels << zv::users::LevelName(c);
    for (int r = 0; r < zv::users::kGridRows; ++r) rows << zv::users::GridCaption(r, LabActive, MhvActive);
    sgAdgang->setHorizontalHeaderLabels(levels);
    sgAdgang->setVerticalHeaderLabels(rows);
    ShowRights(true);
}

void TfrmAdgang::PadRights()
{
    // An empty string becomes NoRights(). Any other string is filled with '1' or cut to one digit
    // per row, e.g. "23" over ten rows becomes "2311111111".
    if (Rights.isEmpty()) Rights = zv::users::NoRights();
    Rights = Rights.leftJustified(zv::users::kGridRows, QLatin1Char('1'), true);
}

void TfrmAdgang::ShowRights(bool hideSelection)
{
    PadRights();
    // Indexes 3 and 9 are the laboratory and MHV rows. Writing '0' into Rights itself, not only
    // into the grid, keeps a switched-off part from holding a level.
    if (!LabActive) Rights[3] = QLatin1Char('0');
    if (!MhvActive) Rights[9] = QLatin1Char('0');
    for (int r = 0; r < zv::users::kGridRows; ++r) {
        const int marked = zv::users::LevelColumn(Rights.at(r), zv::users::GridArea(r));
        for (int c = 1; c <= zv::users::kLevelColumns; ++c) {
            auto* item = sgAdgang->item(r, c - 1);
            // Each cell is created on the first paint and reused afterwards.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                sgAdgang->setItem(r, c - 1, item);
            }
            const bool on = c == marked;
            item->setText(on ? zv::users::LevelName(c) : QString());
            // MarkedColumn reads this "*" marker, whatever text the cell shows.
            item->setData(Qt::UserRole, on ? QStringLiteral("*") : QString());
            // Level 1 is painted pink and every other marked level green, with white text on both.
            item->setBackground(on ? QBrush(c == 1 ? kNoneColour : kLevelColour) : QBrush());
            item->setForeground(on ? QBrush(Qt::white) : QBrush());
        }
    }
    if (hideSelection) HideSelection();
}

void TfrmAdgang::HideSelection()
{
    sgAdgang->clearSelection();
    sgAdgang->setCurrentItem(nullptr);
}

int TfrmAdgang::MarkedColumn(int row) const
{
    for (int c = 1; c <= zv::users::kLevelColumns; ++c)
        if (const auto* item = sgAdgang->item(row, c - 1); item && item->data(Qt::UserRole).toString() == QLatin1String("*"))
            return c;
    return 0;
}

void TfrmAdgang::SetRow(int row, int column)
{
    // currentRow() is -1 once HideSelection has cleared the current item, so a key pressed with no
    // current cell changes nothing.
    if (row < 0 || row >= zv::users::kGridRows) return;
    PadRights();
    Rights[row] = zv::users::LevelDigit(column);
    // Unlike SetAll, this keeps the selection in place.
    ShowRights(false);
    emit rightsChanged();
}

void TfrmAdgang::SetAll(int column)
{
    // Every row gets the same digit; ShowRights then puts the switched-off rows back to '0'.
    Rights = QString(zv::users::kGridRows, zv::users::LevelDigit(column));
    ShowRights(true);
    emit rightsChanged();
}

bool TfrmAdgang::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sgAdgang && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            SetRow(sgAdgang->currentRow(), sgAdgang->currentColumn() + 1);
            // Returning true keeps the grid from also acting on the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
