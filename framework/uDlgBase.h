// TfrmDlgBase: the dialog base: a client panel for the dialog's controls and a
// bottom panel with OK, "Avbryt" and "&Hjelp". "&Hjelp" and F1 open the help
// at the dialog's help context (SetHelpContext; a dialog that names a context
// per page sets it as the page changes).
#pragma once

#include <QDialog>

class QPushButton;

class TfrmDlgBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgBase(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
};
