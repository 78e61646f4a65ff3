// TfrmUsers ("Påloggede brukere"): who is logged in on which workstation and
// since when, from the log-in records of the code table. Each time the
// dialog is activated it reads them again, and removes the log-ins of
// earlier days that were never logged out (a workstation that stopped
// without its log-out). The main window opens it from "&Brukere innlogget nå".
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

class TfrmUsers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUsers(QWidget* parent = nullptr);

    // Rebuilds the list from the table.
    void FormActivate();
    QTreeWidget* List() const { return ListView1; }

protected:
    bool event(QEvent* e) override;

private:
    QTreeWidget* ListView1 = nullptr;
    QPushButton* bOK = nullptr;
};
