/*
 * Builds a month grid on a QTableWidget from plain date rules. The VlxCalendar functions work out
 * leap years, month lengths, holidays, the day number of the first grid cell, and month or year
 * shifts; TVlxCalendar uses them to fill a 7-row by 8-column table. date_ holds the chosen date.
 * SetDate and setPart both run UpdateCalendar, which repaints every cell through CellText and
 * moves the current cell onto the date, and then Change, which notifies OnChange and dateChanged.
 * Clicks and keyboard moves come back through onCellClicked, and updating_ stops the table's own
 * cell moves from feeding back in.
 */
#include "VlxCalendar.h"

#include "sys/Clock.h"

#include <QHeaderView>
#include <QResizeEvent>

namespace VlxCalendar {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysPerMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Any month outside 1..12 gives 0, and callers building a QDate from that day get an invalid
    // date.
    if (month < 1 || month > 12) return 0;
    return days[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

// An invalid date gives week 0 rather than Qt's own result.
int WeekNumber(const QDate& date) { return date.isValid() ? date.weekNumber() : 0; }

namespace {

// The paschal full moon by the year's place in the 19-year cycle, and whether
// it falls in March (else April).
struct FullMoon {
    int day;
    bool march;
};
const FullMoon kPaschalFullMoon[19] = {
    {14, false}, {3, false}, {23, true}, {11, false}, {31, true}, {18, false}, {8, false},
    {28, true}, {16, false}, {5, false}, {25, true}, {13, false}, {2, false}, {22, true},
    {10, false}, {30, true}, {17, false}, {7, true}, {27, false},
};

// Day offsets from the Sunday before Easter Sunday.
const int kMovableFeasts[] = {4, 5, 8, 46, 57};

} // namespace

bool IsHoliday(int day, int month, int year)
{
    const QDate d(year, month, day);
    if (!d.isValid()) return false;
    // Qt counts Monday as 1, so 7 is Sunday; every Sunday is a holiday, which also covers Easter
    // Sunday and Whit Sunday.
    if (d.dayOfWeek() == 7) return true;
    if ((month == 1 && day == 1) || (month == 5 && (day == 1 || day == 17))
        || (month == 12 && (day == 25 || day == 26)))
        return true;
    // Every movable feast falls between March and June, and the moon table is only used for 1950
    // to 2079, so other months and years stop here.
    if (year < 1950 || year > 2079 || month < 3 || month > 6) return false;
    const FullMoon& moon = kPaschalFullMoon[year % 19];
    const QDate full(year, moon.march ? 3 : 4, moon.day);
    // dayOfWeek() % 7 is 0 on a Sunday, so a full moon on a Sunday gives that same Sunday; Easter
    // Sunday is then p + 7, and offset 8 is the Monday after it.
    const QDate p = full.addDays(-(full.dayOfWeek() % 7));   // the Sunday on or before
    for (int offset : kMovableFeasts)
        if (p.addDays(offset) == d) return true;
    return false;
}

int FirstCellDay(int year, int month)
{
    // Monday gives 1, Sunday 0 (a month that starts on Sunday).
    const int w = QDate(year, month, 1).dayOfWeek() % 7;
    // Returns 1 when the month starts on Monday and 2 - w otherwise; a Wednesday start (w = 3)
    // gives -1, so the Monday and Tuesday cells hold -1 and 0 and show blank. A Sunday start gives
    // -5, so the 1st lands in the seventh column of the first week row.
    return w == 0 ? -5 : 2 - w;
}

QDate ShiftMonth(const QDate& date, int months)
{
    // Stepping from the 1st avoids addMonths clamping the day on its own; the day is clamped on
    // the next line.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(months);
    // For example, 31 January plus one month gives first = 1 February and day = min(31, 28), which
    // is 28 February (29 in a leap year).
    const int day = std::min(date.day(), DaysPerMonth(first.year(), first.month()));
    return QDate(first.year(), first.month(), day);
}

QDate ShiftYear(const QDate& date, int years)
{
    // Without this, 29 February moved into a non-leap year would be an invalid QDate, which
    // SetDate would silently ignore.
    const int day = (date.month() == 2 && date.day() == 29) ? 28 : date.day();
    return QDate(date.year() + years, date.month(), day);
}

QString ShortDayName(int dayOfWeek)
{
    static const char* const names[7] = {"Ma", "Ti", "On", "To", "Fr", "Lø", "Sø"};
    // Any number outside 1..7 gives an empty string.
    return (dayOfWeek >= 1 && dayOfWeek <= 7) ? QString::fromUtf8(names[dayOfWeek - 1]) : QString();
}

} // namespace VlxCalendar

TVlxCalendar::TVlxCalendar(QWidget* parent) : QTableWidget(7, 8, parent)
{
    date_ = zv::sys::Clock::current().today();
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Every cell gets an item up front, so paintCells can call item(r, c) without checking for
    // null.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            setItem(r, c, item);
        }
    connect(this, &QTableWidget::cellClicked, this, &TVlxCalendar::onCellClicked);
    // Keyboard moves change the current cell without a click, so they take the same path as a
    // click.
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { onCellClicked(row, col); });
    // Fills the grid for today without calling Change, so nothing is notified during construction.
    UpdateCalendar();
}

void TVlxCalendar::SetDate(const QDate& date)
{
    // An invalid date leaves both the grid and the listeners untouched.
    if (!date.isValid()) return;
    date_ = date;
    UpdateCalendar();
    Change();
}

void TVlxCalendar::PriorYear() { SetDate(VlxCalendar::ShiftYear(date_, -1)); }
void TVlxCalendar::NextYear() { SetDate(VlxCalendar::ShiftYear(date_, 1)); }

void TVlxCalendar::setPart(int index, int value)
{
    if (value <= 0) return;
    int y = date_.year(), m = date_.month(), d = date_.day();
    // index 1 picks the year, 2 the month and anything else the day, so part aliases one of the
    // three locals.
    int& part = index == 1 ? y : index == 2 ? m : d;
    if (part == value) return;
    if (index == 2 && value > 12) return;
    if (index == 3 && value > VlxCalendar::DaysPerMonth(y, m)) return;
    part = value;
    const QDate nd(y, m, d);
    // A change that gives no real date is dropped: 31 January with the month set to 4, or 29
    // February with the year set to 2023.
    if (!nd.isValid()) return;
    date_ = nd;
    useCurrentDate_ = false;
    UpdateCalendar();
    Change();
}

void TVlxCalendar::setShowWeekNr(bool on)
{
    showWeekNr_ = on;
    UpdateCalendar();
}

QString TVlxCalendar::CellText(int col, int row) const
{
    // Row 0 is the header: "Uk" over the week column, then the day names by column.
    if (row == 0) return col == 0 ? QStringLiteral("Uk") : VlxCalendar::ShortDayName(col);
    const int days = VlxCalendar::DaysPerMonth(date_.year(), date_.month());
    if (col >= 1) {
        // The day in column col of row row: with firstCellDay_ = -1, row 1 column 3 gives 3 - 1 +
        // 7 - 8 = 1.
        const int day = col + firstCellDay_ + 7 * row - 8;
        return (day < 1 || day > days) ? QString() : QString::number(day);
    }
    // Week numbers are read from a day of the row that lies in the month.
    const int ref = row <= 3 ? firstCellDay_ + 7 * row - 1 : firstCellDay_ + 7 * row - 7;
    if (ref < 1 || ref > days) return QString();
    return QString::number(VlxCalendar::WeekNumber(QDate(date_.year(), date_.month(), ref)));
}

void TVlxCalendar::UpdateCalendar()
{
    // setCurrentCell below emits currentCellChanged; while updating_ is set, onCellClicked ignores
    // it.
    updating_ = true;
    // With the week column hidden, resizeEvent shares the width among the 7 day columns.
    setColumnHidden(0, !showWeekNr_);
    firstCellDay_ = VlxCalendar::FirstCellDay(date_.year(), date_.month());
    paintCells();
    const int d = date_.day() - firstCellDay_;
    // Inverts the CellText formula: with firstCellDay_ = -1, day 1 gives d = 2, which is row 1,
    // column 3.
    setCurrentCell(d / 7 + 1, d % 7 + 1);
    updating_ = false;
}

void TVlxCalendar::paintCells()
{
    const QDate today = zv::sys::Clock::current().today();
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = item(r, c);
            const QString text = CellText(c, r);
            it->setText(text);
            QFont f = font();
            QColor fg = palette().color(QPalette::Text);
            // A default QBrush has no style, so normal cells keep the table's own background.
            QBrush bg;
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (r == 0 || c == 0) {
                bg = QColor(0xC0, 0xC0, 0xC0);
                // Among the header names only "Sø" begins with 'S', so only the Sunday heading
                // gets SpecialColor; the week column uses FixColor.
                fg = (r == 0 && text.startsWith(QLatin1Char('S'))) ? SpecialColor : FixColor;
            } else if (!text.isEmpty()) {
                // Only cells that show a day number can be selected; blank cells and the headers
                // stay enabled but cannot be selected.
                flags |= Qt::ItemIsSelectable;
                const int day = text.toInt();
                if (VlxCalendar::IsHoliday(day, date_.month(), date_.year())) {
                    fg = SpecialColor;
                    // White means no special background, so a holiday then keeps the default
                    // background.
                    if (SpecialBColor != QColor(255, 255, 255)) bg = SpecialBColor;
                } else if (QDate(date_.year(), date_.month(), day) == today) {
                    f.setBold(true);
                    f.setUnderline(true);
                }
            }
            it->setFont(f);
            it->setForeground(fg);
            it->setBackground(bg);
            it->setFlags(flags);
        }
}

void TVlxCalendar::onCellClicked(int row, int col)
{
    // Headers, the week column, and moves made by UpdateCalendar itself are ignored.
    if (updating_ || row < 1 || col < 1) return;
    const QString text = CellText(col, row);
    if (readOnly_ || text.isEmpty()) {
        // On a read-only grid or a blank cell, redrawing puts the current cell back on date_.
        UpdateCalendar();   // the current cell stays on the date
        return;
    }
    setPart(3, text.toInt());
}

void TVlxCalendar::Change()
{
    // OnChange runs before the Qt signal, and both see the new date_.
    if (OnChange) OnChange();
    emit dateChanged(date_);
}

void TVlxCalendar::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    // All 8 columns get the same width, but a hidden week column takes no room, so with it off the
    // 7 day columns fill the width.
    const int cols = showWeekNr_ ? 8 : 7;
    const int w = e->size().width() - 2 * frameWidth();
    const int h = e->size().height() - 2 * frameWidth();
    // For example, a width of 280 with a frame of 1 gives w = 278 and columns of 278 / 8 = 34
    // pixels.
    for (int c = 0; c < 8; ++c) setColumnWidth(c, w / cols);
    for (int r = 0; r < 7; ++r) setRowHeight(r, h / 7);
}
