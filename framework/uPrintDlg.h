// TfrmPrintDlg: the print dialog "Utskrift" that asks where a named report or
// a reply letter goes: a PDF file, the screen, or one of the three printers
// the settings name (common, local, label). Each choice carries the output
// code the printing libraries take:
//
//   item  caption              code
//   0     "F&il"               -2   (a PDF handed back in memory)
//   1     "&Skjerm"            -1   (the preview)
//   2     "&Felles skriver"     0   (Settings\Printers "Common")
//   3     "&Lokal skriver"      1   (Settings\Printers "Local")
//   4     "&Etikettskriver"     2   (Settings\Printers "Label")
//
// The printer items show the printer's name from the settings, or "Må
// defineres i oppsett" when none is stored. "&Skjerm" is chosen at first.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TfrmPrintDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintDlg(QWidget* parent = nullptr);

    static constexpr int ItemCount = 5;

    int ItemIndex() const;
    // Selects an item; an index out of range leaves the choice as it is.
    void SetItemIndex(int index);
    // The output code of the chosen item.
    int OutputCode() const;
    static int OutputCodeOf(int index);
    QString ItemCaption(int index) const;

    // The printer stored for a printer item's code (0, 1, 2); empty when none.
    static QString ConfiguredPrinter(int code);

private:
    void FormCreate();

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* items_ = nullptr;
    std::array<QRadioButton*, ItemCount> buttons_{};
    QPushButton* BitBtn1 = nullptr;   // OK
    QPushButton* BitBtn2 = nullptr;   // Avbryt
};
