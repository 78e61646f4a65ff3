// TfrmBrwPostListe ("Postliste"): the journal of archive cards for a period
// or a range of journal numbers, one panel per card, as the main window's
// "Postliste" opens it after its settings dialog. In the office's own
// journal ("Dagens journal") every card shows its addressee; in the public
// list an exempted card shows its legal grounds instead. "Skriv ut" makes
// the journal an HTML page, "Offentlig postliste" the public post list;
// "Rediger", Enter or a double click opens the card.
#pragma once

#include <functional>

#include "PostListRules.h"

#include "framework/uFrmBrowse.h"

class QAction;
class QLabel;
class QWidget;
class TdmBrwPostListe;

class TfrmBrwPostListe : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwPostListe(QWidget* parent = nullptr);

    TdmBrwPostListe* Module() const;

    // Handed over by the main window on each run.
    bool PublicList = false;
    // 1: remarks are printed with each card.
    int SummaryFlag = 0;
    QString PublicListOptions = QStringLiteral("0000");
    void SetTitle(const QString& title);
    QString Title() const;

    // "Skriv ut": the journal as an HTML page; "Offentlig postliste": the
    // public post list. Both ask first above 500 cards.
    void PrintList() override;
    void PrintPublicList();
    // The height of one card's panel.
    int RowHeight = 70;

    // "Postliste" of the main window: the settings dialog, then the list
    // docked in the main window's list panel with the dialog's filter.
    static void Open(QWidget* mainWindow);

    // The texts a row's panel shows, in the panel's order (the list's mode
    // applied first).
    QStringList PanelTexts(int row) const;

protected:
    void BeforeFilter(const QString& expression) override;

private:
    // Every card of the list in its order with its texts, the current card
    // kept; `progress` hears of each hundred (done, total) and stops the
    // reading by answering false (the result is then empty).
    QVector<PostList::TCard> Cards(const std::function<bool(int done, int total)>& progress = {});
    // The page `make` makes of the cards, with the progress window
    // "Lager HTML..." and its percentage; empty when the user stopped it.
    QString MakePage(const std::function<QString(const QVector<PostList::TCard>&)>& make);
    bool AskForLongList(int count);
    void ShowPage(const QString& html);
    void PaintPanel(class QPainter& painter, const QRect& rect, int row, bool selected) const;
    friend class TPostPanelDelegate;

    QLabel* lblTitle = nullptr;
    QAction* acEditer = nullptr;
    QAction* acOffentlig = nullptr;
};

// The main window's "Postliste" through the registry of area actions, and
// the "Postliste" entries of the archive's lists.
void InstallPostList();
void RunPostList(QWidget* from);
