// TfrmNewPass ("Nytt passord...."): the new password, typed twice, masked and
// in upper case, at most 6 characters. The confirmation is open once the
// first entry holds something; OK once both entries are the same.
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmNewPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewPass(QWidget* parent = nullptr);

    // Runs the dialog; the password on OK, nothing on "&Avbryt".
    static std::optional<QString> Run(QWidget* owner);

    QString Password() const;

private:
    void Edit1Change();

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
};
