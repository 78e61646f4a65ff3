// TfrmLogin: the generic login dialog ("Logg inn"): user code and password,
// OK enabled only while both are accepted. Subclasses decide what a valid user
// and password are (CheckUser, CheckPassword) and what a login does
// (ApplyLogin); here every user and password is accepted and nothing applied.
//
// Cancel at the first login ends the program; once a user has logged in
// during this run, Cancel (or closing the dialog) only closes it and the user
// stays logged in. The password field never shows what is typed.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    // The maker's addresses shown at the bottom of the dialog.
    static const char* const kWebAddress;
    static const char* const kMailAddress;

    virtual bool ApplyLogin();
    virtual bool CheckUser(const QString& userCode);
    virtual bool CheckPassword(const QString& password);

    // True once OK has logged a user in during this run.
    bool LoginDone() const { return loginDone_; }
    bool CancelMark() const { return cancelMark_; }

    // Handlers (tests call them as the buttons do).
    void eUserChange();
    void bOkClick();
    void btnCancelClick();

    QLabel* imgLogin = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* Version = nullptr;
    QLabel* lblBruker = nullptr;
    QLabel* lblPassord = nullptr;
    QLineEdit* eUser = nullptr;
    QLineEdit* ePassword = nullptr;
    QLabel* lblWeb = nullptr;
    QLabel* lblMail = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    // A user has logged in (after OK): the main window applies the rights.
    void LoginApplied();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The grid of labels and edits; subclasses add their parts to it.
    class QGridLayout* Grid() const { return grid_; }

private:
    void FormCreate();

    QGridLayout* grid_ = nullptr;
    bool cancelMark_ = false;
    bool loginDone_ = false;
};

// Makes a line edit turn what is typed into upper case.
void MakeUpperCase(QLineEdit* edit);
