/*
 * Lays out a six-page wizard as a tab widget with its tab bar hidden, so pages change only through
 * the buttons or SetActivePage. Pages are switched on or off with SetPageEnabled, and bNextClick
 * walks from the current page in the button's direction to the nearest enabled one. After each
 * move UpdateButtons sets the buttons from the pages: Back on every page but the first, Next while
 * an enabled page follows, and OK only when none does.
 */
#include "uWizz.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmWizz::TfrmWizz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWizz"));
    setWindowTitle(QStringLiteral("Veiviser for..."));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    // Page 0 is the welcome page with five labels; pages 1 to 5 each get one title label, so
    // lbTitle[i - 1] belongs to TabSheet[i].
    for (int i = 0; i < 6; ++i) {
        TabSheet[i] = new QWidget(PageControl1);
        TabSheet[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControl1->addTab(TabSheet[i], QString());
        auto* page = new QVBoxLayout(TabSheet[i]);
        if (i == 0) {
            auto label = [&](const char* name, const QString& text) {
                auto* l = new QLabel(text, TabSheet[0]);
                l->setObjectName(QString::fromLatin1(name));
                page->addWidget(l);
                return l;
            };
            lbVei1 = label("lbVei1", QStringLiteral("Veiviseren for"));
            lbVei2 = label("lbVei2", QStringLiteral("Emne...."));
            lbVei3 = label("lbVei3", QStringLiteral("Veiviseren hjelper deg med å"));
            lbVei4 = label("lbVei4", QStringLiteral("......."));
            lbVei5 = label("lbVei5", QStringLiteral("Klik Neste for å fortsette."));
        } else {
            lbTitle[i - 1] = new QLabel(QStringLiteral("Overskrift"), TabSheet[i]);
            lbTitle[i - 1]->setObjectName(QStringLiteral("lbTitle%1").arg(i));
            page->addWidget(lbTitle[i - 1]);
        }
        page->addStretch(1);
    }
    // The pages are chosen by the buttons only.
    PageControl1->tabBar()->hide();
    auto* panel = new QHBoxLayout;
    panel->addStretch(1);
    bBack = new QPushButton(QStringLiteral("< Tilbake"), this);
    bBack->setObjectName(QStringLiteral("bBack"));
    // bNextClick reads this Tag: 1 steps back, any other value steps forward.
    bBack->setProperty("Tag", 1);
    bNext = new QPushButton(QStringLiteral("Neste >"), this);
    bNext->setObjectName(QStringLiteral("bNext"));
    bNext->setProperty("Tag", 2);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    for (QPushButton* b : {bBack, bNext, bOK, bCancel}) panel->addWidget(b);
    layout->addLayout(panel);
    // At the start, on page 0, Back and OK are off and Next is on; Next stays on until
    // UpdateButtons first runs, even if no later page is enabled.
    bBack->setEnabled(false);
    bOK->setEnabled(false);
    connect(bBack, &QPushButton::clicked, this, [this] { bNextClick(bBack); });
    connect(bNext, &QPushButton::clicked, this, [this] { bNextClick(bNext); });
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    PageControl1->setCurrentIndex(0);
    resize(439, 315);
}

void TfrmWizz::SetPageEnabled(int page, bool on)
{
    // The buttons are not refreshed here; they change on the next SetActivePage or button move.
    PageControl1->setTabEnabled(page, on);
}

bool TfrmWizz::PageEnabled(int page) const
{
    return PageControl1->isTabEnabled(page);
}

int TfrmWizz::ActivePage() const
{
    return PageControl1->currentIndex();
}

void TfrmWizz::SetActivePage(int page)
{
    PageControl1->setCurrentIndex(page);
    UpdateButtons();
}

void TfrmWizz::bNextClick(QObject* sender)
{
    // A null sender also steps forward.
    const int step = sender && sender->property("Tag").toInt() == 1 ? -1 : 1;
    // When no enabled page lies that way, the page stays as it is. On page 1 with pages 2 and 3
    // disabled, Next goes to page 4.
    for (int p = ActivePage() + step; p >= 0 && p < PageControl1->count(); p += step) {
        if (PageEnabled(p)) {
            PageControl1->setCurrentIndex(p);
            break;
        }
    }
    UpdateButtons();
}

void TfrmWizz::UpdateButtons()
{
    const int current = ActivePage();
    bool follows = false;
    // True as soon as any later page is enabled.
    for (int p = current + 1; p < PageControl1->count(); ++p) follows = follows || PageEnabled(p);
    // Back is on for any page but 0, even when every earlier page is disabled; pressing it then
    // leaves the page unchanged.
    bBack->setEnabled(current != 0);
    bNext->setEnabled(follows);
    bOK->setEnabled(!follows);
}
