// TfrmDlgBase: the dialog base: a client panel for the dialog's controls and a
// bottom panel with OK, "Avbryt" and "&Hjelp".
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
