/*
 * Builds the print dialog's radio buttons from one table of items, so a button's id in the button
 * group, its caption and its output code all come from the same row of kItems. The constructor
 * lays out the buttons, then FormCreate adds each printer item's configured name from the
 * settings, and only after that the screen item is checked. OutputCode and OutputCodeOf map the
 * checked index back to a code through the same table, while ConfiguredPrinter finds the settings
 * value by code rather than by index.
 */
#include "uPrintDlg.h"

#include "sys/Registry.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One row per choice; the array order is the button order, and a row's index is the id its button
// gets in the group.
struct PrintItem {
    const char* caption;
    int code;
    const char* printerValue;   // the value under Settings\Printers; null for file and screen
};

// Sized by ItemCount, so a row beyond that count does not compile.
constexpr PrintItem kItems[TfrmPrintDlg::ItemCount] = {
    {"F&il", -2, nullptr},
    {"&Skjerm", -1, nullptr},
    {"&Felles skriver", 0, "Common"},
    {"&Lokal skriver", 1, "Local"},
    {"&Etikettskriver", 2, "Label"},
};

const QString kPrinters = QStringLiteral("Settings\\Printers");

} // namespace

TfrmPrintDlg::TfrmPrintDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintDlg"));
    setWindowTitle(QStringLiteral("Utskrift"));
    GroupBox1 = new QGroupBox(QStringLiteral(" Velg alternativer "), this);
    RadioGroup1 = new QGroupBox(QStringLiteral(" U&tskriften skal sendes til "), GroupBox1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    items_ = new QButtonGroup(this);
    auto* radios = new QVBoxLayout(RadioGroup1);
    for (int i = 0; i < ItemCount; ++i) {
        buttons_[i] = new QRadioButton(RadioGroup1);
        buttons_[i]->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        // The id equals the index i, which is what lets ItemIndex return checkedId directly as an
        // index into kItems.
        items_->addButton(buttons_[i], i);
        radios->addWidget(buttons_[i]);
    }
    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(RadioGroup1);

    auto* box = new QDialogButtonBox(this);
    BitBtn1 = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BitBtn1->setDefault(true);
    BitBtn2 = box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(box);
    FormCreate();
    // Item 1 is the screen, code -1; before this line checkedId is -1, which OutputCodeOf also
    // turns into the screen.
    buttons_[1]->setChecked(true);
}

void TfrmPrintDlg::FormCreate()
{
    for (int i = 0; i < ItemCount; ++i) {
        QString caption = QString::fromUtf8(kItems[i].caption);
        // Only printer rows have a settings value; their caption gets the stored name in
        // parentheses, or the "must be defined" note when the trimmed value is empty.
        if (kItems[i].printerValue) {
            const QString printer = ConfiguredPrinter(kItems[i].code);
            caption += QStringLiteral(" (")
                + (printer.isEmpty() ? QStringLiteral("Må defineres i oppsett") : printer) + QLatin1Char(')');
        }
        buttons_[i]->setText(caption);
    }
}

// -1 when no button is checked.
int TfrmPrintDlg::ItemIndex() const { return items_->checkedId(); }

void TfrmPrintDlg::SetItemIndex(int index)
{
    if (index >= 0 && index < ItemCount) buttons_[index]->setChecked(true);
}

int TfrmPrintDlg::OutputCode() const { return OutputCodeOf(ItemIndex()); }

int TfrmPrintDlg::OutputCodeOf(int index)
{
    // No choice at all prints on the screen, where nothing is lost.
    return index >= 0 && index < ItemCount ? kItems[index].code : -1;
}

QString TfrmPrintDlg::ItemCaption(int index) const
{
    return index >= 0 && index < ItemCount ? buttons_[index]->text() : QString();
}

// Looks up by output code, not by index: code 0 matches the "Common" row. Codes -2 and -1 have no
// settings value and give an empty string, as does any unknown code.
QString TfrmPrintDlg::ConfiguredPrinter(int code)
{
    for (const PrintItem& item : kItems)
        if (item.code == code && item.printerValue)
            return zv::sys::Registry::application().readString(kPrinters, QString::fromLatin1(item.printerValue)).trimmed();
    return {};
}
