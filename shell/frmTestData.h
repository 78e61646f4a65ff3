// TfrmTestData: the data-folder test dialog. The user points at the folder
// that holds NMK50.DBF, tests it and stores it in ekovdata.ini; a changed
// folder ends the program, which must start again on it.
#pragma once

#include "core/StartupPlatform.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TfrmTestData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTestData(TStartupPlatform& platform, QWidget* parent = nullptr);

    // Asks for a .DBF file; empty when the user cancels. Replaceable in tests.
    std::function<QString(const QString& startFolder)> ChooseDbfFile;

    void SpeedButton1Click();
    void Button3Click();
    void Button1Click();

    // The folder as the dialog keeps it: without trailing separators.
    static QString NormalisePath(const QString& text);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Hint = nullptr;
    QPushButton* Button3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* bCancel = nullptr;

private:
    void FormCreate();
    QString IniPath() const;
    bool HoldsNmk50(const QString& folder) const;

    TStartupPlatform& platform_;
    QString startPath_;
};
