// TVlxCalendar: a month grid with week numbers (column 0) and day names
// (row 0), Monday first. Sundays and Norwegian public holidays are drawn in
// the special colour, today bold and underlined. The date rules (leap years,
// ISO 8601 week numbers, the holiday table) are plain functions so they can
// be used and tested without a window.
#pragma once

#include <QColor>
#include <QDate>
#include <QTableWidget>

#include <functional>

namespace VlxCalendar {

bool IsLeapYear(int year);
int DaysPerMonth(int year, int month);
// ISO 8601: weeks begin on Monday; week 1 holds the year's first Thursday.
int WeekNumber(const QDate& date);
// Sundays, 1 January, 1 May, 17 May, 25 and 26 December, and for the years
// 1950 to 2079 the movable feasts from Maundy Thursday to Whit Monday.
bool IsHoliday(int day, int month, int year);
// The day number shown in the first day cell (Monday of row 1): -5..1.
int FirstCellDay(int year, int month);
// One month on: the same day, or the target month's last day when it is shorter.
QDate ShiftMonth(const QDate& date, int months);
// One year on; 29 February becomes 28 February first.
QDate ShiftYear(const QDate& date, int years);
// "Ma", "Ti", ... "Sø" (1 = Monday .. 7 = Sunday).
QString ShortDayName(int dayOfWeek);

} // namespace VlxCalendar

class TVlxCalendar : public QTableWidget {
    Q_OBJECT
public:
    explicit TVlxCalendar(QWidget* parent = nullptr);

    QDate date() const { return date_; }
    void SetDate(const QDate& date);
    int Day() const { return date_.day(); }
    int Month() const { return date_.month(); }
    int Year() const { return date_.year(); }
    // Changes one part; values that give no date are ignored without a message.
    void SetDay(int day) { setPart(3, day); }
    void SetMonth(int month) { setPart(2, month); }
    void SetYear(int year) { setPart(1, year); }
    void PriorMonth() { SetDate(VlxCalendar::ShiftMonth(date_, -1)); }
    void NextMonth() { SetDate(VlxCalendar::ShiftMonth(date_, 1)); }
    void PriorYear();
    void NextYear();

    int FirstCellDay() const { return firstCellDay_; }
    // The text of a cell: day names, day numbers, week numbers.
    QString CellText(int col, int row) const;
    int WeekNumber() const { return VlxCalendar::WeekNumber(date_); }

    bool ShowWeekNr() const { return showWeekNr_; }
    void setShowWeekNr(bool on);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool UseCurrentDate() const { return useCurrentDate_; }
    QColor SpecialColor = QColor(255, 0, 0);
    QColor SpecialBColor = QColor(255, 255, 255);   // white: no special background
    QColor FixColor = QColor(0, 0, 128);

    // Called after every change of the date.
    std::function<void()> OnChange;

signals:
    void dateChanged(const QDate& date);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void setPart(int index, int value);
    void UpdateCalendar();
    void paintCells();
    void onCellClicked(int row, int col);
    void Change();

    QDate date_;
    int firstCellDay_ = 1;
    bool updating_ = false;
    bool showWeekNr_ = true;
    bool readOnly_ = false;
    bool useCurrentDate_ = true;
};
