#include "VlxClDlg.h"

#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const kMonths[12] = {"Januar", "Februar", "Mars", "April", "Mai", "Juni",
                                 "Juli", "August", "September", "Oktober", "November", "Desember"};

} // namespace

TFVlxCalDlg::TFVlxCalDlg(QWidget* parent) : QDialog(parent)
{
    // Keeps the dialog above other windows while it is open.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* top = new QHBoxLayout;
    MndPrior = stepButton(QStringLiteral("<"), QStringLiteral("Forrige måned"), 1);
    MndNext = stepButton(QStringLiteral(">"), QStringLiteral("Neste måned"), 2);
    YearPrior = stepButton(QStringLiteral("<<"), QStringLiteral("Forrige år"), 3);
    YearNext = stepButton(QStringLiteral(">>"), QStringLiteral("Neste år"), 4);
    MndCombo = new QComboBox(this);
    for (const char* m : kMonths) MndCombo->addItem(QString::fromUtf8(m));
    YearCombo = new QComboBox(this);
    // The year combo is editable, so any four-digit year can be typed, not only the listed ones.
    YearCombo->setEditable(true);
    YearCombo->lineEdit()->setMaxLength(4);
    YearEdit = new QLineEdit(this);
    YearEdit->setMaxLength(4);
    // YearEdit stands in for the combo when the date's year is missing from its list; see
    // KalChange.
    YearEdit->hide();
    top->addWidget(YearPrior);
    top->addWidget(MndPrior);
    top->addWidget(MndCombo, 1);
    top->addWidget(YearCombo);
    top->addWidget(YearEdit);
    top->addWidget(MndNext);
    top->addWidget(YearNext);

    Kal = new TVlxCalendar(this);
    Kal->setStyleSheet(QStringLiteral("QTableWidget { background: #FFFFE1; }"));
    // This gives about 34 by 24 pixels per cell for the 8 columns and 7 rows.
    Kal->setMinimumSize(8 * 34, 7 * 24);

    btnToday = new QPushButton(QStringLiteral("I dag"), this);
    btnToday->setToolTip(QStringLiteral("Til i dag"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnToday);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Kal, 1);
    layout->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Today goes through SetDate, so OnChange refreshes the title and the choosers.
    connect(btnToday, &QPushButton::clicked, this, [this] { Kal->SetDate(zv::sys::Clock::current().today()); });
    connect(Kal, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        // The first click of the double click has already set the date through cellClicked, so OK
        // takes the day that was clicked.
        if (row > 0 && col > 0 && !Kal->CellText(col, row).isEmpty()) btnOK->click();
    });
    // activated fires only on a user choice; the item index is 0-based and the month is 1-based.
    connect(MndCombo, &QComboBox::activated, this, [this](int index) { SetYearMonth(Kal->Year(), index + 1); });
    connect(YearCombo, &QComboBox::currentTextChanged, this, &TFVlxCalDlg::YearTextChanged);
    connect(YearEdit, &QLineEdit::textEdited, this, &TFVlxCalDlg::YearTextChanged);
    // Set before KalChange is first called, so each later date change updates the choosers.
    Kal->OnChange = [this] { KalChange(); };
    FillYears();
    KalChange();
}

QToolButton* TFVlxCalDlg::stepButton(const QString& text, const QString& hint, int tag)
{
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Held down, the step repeats every 300 ms until the button is released.
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(300);
    b->setAutoRepeatInterval(300);
    // Each tag maps to one calendar move in Step.
    connect(b, &QToolButton::clicked, this, [this, tag] { Step(tag); });
    return b;
}

void TFVlxCalDlg::Step(int tag)
{
    // Tags 1 to 4 match the buttons made in the constructor; any other tag does nothing.
    switch (tag) {
    case 1: Kal->PriorMonth(); break;
    case 2: Kal->NextMonth(); break;
    case 3: Kal->PriorYear(); break;
    case 4: Kal->NextYear(); break;
    default: break;
    }
}

void TFVlxCalDlg::FillYears()
{
    syncing_ = true;
    YearCombo->clear();
    const int y = Kal->Year();
    // Lists the 201 years from 100 before to 100 after the current year, so index 100 is the
    // current year.
    for (int i = y - 100; i <= y + 100; ++i) YearCombo->addItem(QString::number(i));
    YearCombo->setCurrentIndex(100);
    syncing_ = false;
}

void TFVlxCalDlg::KalChange()
{
    const QLocale no(QLocale::NorwegianBokmal, QLocale::Norway);
    setWindowTitle(QStringLiteral("  ") + no.toString(Kal->date(), QStringLiteral("yyyy, dddd d MMMM")));
    syncing_ = true;
    // A year stepped past the listed range is not found, so it is shown in YearEdit until it is
    // back in range.
    const int index = YearCombo->findText(QString::number(Kal->Year()));
    if (index < 0) {
        YearCombo->hide();
        YearEdit->show();
        YearEdit->setText(QString::number(Kal->Year()));
    } else {
        YearCombo->setCurrentIndex(index);
        YearEdit->hide();
        YearCombo->show();
    }
    // The month chooser is 0-based.
    MndCombo->setCurrentIndex(Kal->Month() - 1);
    syncing_ = false;
}

void TFVlxCalDlg::YearTextChanged(const QString& text)
{
    // Ignores updates made while syncing_ is set and any partial entry, so a year is only taken
    // once four characters are typed.
    if (syncing_ || text.size() != 4) return;
    bool ok = false;
    const int year = text.toInt(&ok);
    // Text such as "20x5" fails toInt and "0000" gives 0; both fall through to the message.
    if (ok && year > 0) {
        SetYearMonth(year, Kal->Month());
        return;
    }
    zv::sys::Dialogs::current().ask({QStringLiteral("Feil årstall !"), QStringLiteral("Feil...")});
    syncing_ = true;
    // Restores the shown year under syncing_, so putting the text back does not re-enter this
    // handler.
    YearCombo->setEditText(QString::number(Kal->Year()));
    syncing_ = false;
    KalChange();
}

void TFVlxCalDlg::SetYearMonth(int year, int month)
{
    // An invalid month gives 0 days and an invalid QDate, which SetDate ignores.
    const int days = VlxCalendar::DaysPerMonth(year, month);
    const QDate d = Kal->date();
    // For example, 31 March moved to February 2023 becomes 28 February.
    Kal->SetDate(QDate(year, month, std::min(d.day(), days)));
}
