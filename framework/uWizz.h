// TfrmWizz: the wizard base. Pages without tabs, a welcome page first, and
// "< Tilbake" / "Neste >" that skip disabled pages; "OK" is offered on the
// last enabled page.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

class TfrmWizz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWizz(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet[6] = {};
    QLabel* lbVei1 = nullptr;
    QLabel* lbVei2 = nullptr;
    QLabel* lbVei3 = nullptr;
    QLabel* lbVei4 = nullptr;
    QLabel* lbVei5 = nullptr;
    QLabel* lbTitle[5] = {};
    QPushButton* bBack = nullptr;
    QPushButton* bNext = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;

    // Moves towards the sender's Tag (1 back, 2 forward) to the nearest
    // enabled page, then sets the buttons.
    virtual void bNextClick(QObject* sender);
    // Enables or disables a page (0-based).
    void SetPageEnabled(int page, bool on);
    bool PageEnabled(int page) const;
    int ActivePage() const;
    void SetActivePage(int page);

private:
    void UpdateButtons();
};
