#include "zvBrwPostListe.h"

#include "framework/PrintProgress.h"

#include "ArchiveListParts.h"
#include "ArchiveModules.h"
#include "zvEdtArkiv.h"
#include "zvPostDialog.h"
#include "zvdmBrwPostListe.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/FormClassRegistry.h"
#include "framework/Wait.h"
#include "framework/uHTML.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using zv::sys::Dialogs;

namespace {

// The fields a card's panel shows, in the grid model's column order.
enum TPanelField {
    pfFullJrnlnr, pfFullSak, pfKoder, pfRekv2, pfAdressat, pfOverskrift, pfInnut, pfRegdato, pfSaksbeh,
    pfStatusT, pfBransje, pfFrist, pfKopiadr1, pfArksted, pfOffentlig, pfCount
};
// The title, company archive and copy recipient are the module's texts of
// them, which follow the list's mode as the printed pages do.
const char* const kPanelFields[pfCount] = {"FullJrnlnr", "FullSak", "KODER",   "Rekv2",   "ADRESSAT",
                                           "Gjelder",    "INNUT",   "REGDATO", "SAKSBEH", "StatusT",
                                           "Bransje",    "FRIST",   "KopiTil", "BedrArkiv", "OFFENTLIG"};

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);

} // namespace

// Draws one card's panel in the grid's single shown column.
class TPostPanelDelegate : public QStyledItemDelegate {
public:
    TPostPanelDelegate(const TfrmBrwPostListe& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        list_.PaintPanel(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {600, list_.RowHeight}; }

private:
    const TfrmBrwPostListe& list_;
};

TfrmBrwPostListe::TfrmBrwPostListe(QWidget* parent) : TfrmBrowse(parent)
{
    ArchiveList::RequireReadRight();
    setObjectName(QStringLiteral("frmBrwPostListe"));
    setWindowTitle(QStringLiteral("Postliste"));
    HelpContext = 5020;
    auto* dm = static_cast<TdmBrwPostListe*>(
        CreateDataModule(&NewCreatedModule<TdmBrwPostListe>, QStringLiteral("dmBrwPostListe")));
    if (!dm)
        throw TZvError(QStringLiteral("Kunne ikke åpne postlisten."));
    SetListDataSet(dm->tNmk01);
    QStringList columns;
    for (const char* f : kPanelFields)
        columns << QString::fromLatin1(f);
    gridModel->setColumns(columns);
    // One column holds the panel; a layout the base restores may bring the
    // others back, so they are hidden again whenever the model is rebuilt.
    auto hideOthers = [this] {
        for (int c = 1; c < gridModel->columnCount(); ++c)
            dbgBrowse->setColumnHidden(c, true);
    };
    hideOthers();
    connect(gridModel, &QAbstractItemModel::modelReset, this, hideOthers);
    connect(gridModel, &QAbstractItemModel::layoutChanged, this, hideOthers);
    connect(gridModel, &QAbstractItemModel::columnsInserted, this, hideOthers);
    dbgBrowse->setObjectName(QStringLiteral("dbgCBrowse"));
    dbgBrowse->horizontalHeader()->setStretchLastSection(true);
    dbgBrowse->horizontalHeader()->hide();
    dbgBrowse->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgBrowse->verticalHeader()->setDefaultSectionSize(RowHeight);
    dbgBrowse->setShowGrid(false);
    dbgBrowse->setItemDelegateForColumn(0, new TPostPanelDelegate(*this, this));
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtArkiv(owner); };
    PrimaryKey = QStringLiteral("NMK011");
    Kind = akArkiv;

    lblTitle = new QLabel(this);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    layoutMain->insertWidget(layoutMain->indexOf(dbgBrowse), lblTitle);

    // A journal is read, not changed, here.
    for (QAction* a : {DataSetInsert1, DataSetDelete1, acFind, acExcel, Mappeliste1, acSpeedEdit}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    acEditer = new QAction(QStringLiteral("Rediger"), this);
    acEditer->setObjectName(QStringLiteral("acEditer"));
    connect(acEditer, &QAction::triggered, this, [this] { OpenRow(); });
    acOffentlig = new QAction(QStringLiteral("Offentlig postliste"), this);
    acOffentlig->setObjectName(QStringLiteral("acOffentlig"));
    connect(acOffentlig, &QAction::triggered, this, [this] { PrintPublicList(); });
    tbBrowse->addAction(acOffentlig);
    popGrid->clear();
    popGrid->addActions({acPrint, acEditer, acOffentlig});
    Data1->addAction(acEditer);
    Data1->addAction(acOffentlig);
}

TdmBrwPostListe* TfrmBrwPostListe::Module() const
{
    return static_cast<TdmBrwPostListe*>(DataModule);
}

void TfrmBrwPostListe::SetTitle(const QString& title)
{
    lblTitle->setText(title);
}

QString TfrmBrwPostListe::Title() const
{
    return lblTitle->text();
}

QStringList TfrmBrwPostListe::PanelTexts(int row) const
{
    // The panel follows the list's mode.
    Module()->PublicList = PublicList;
    const QStringList columns = gridModel->columns();
    QStringList texts;
    for (const char* f : kPanelFields) {
        const int column = columns.indexOf(QString::fromLatin1(f));
        texts << (column < 0 ? QString() : gridModel->data(gridModel->index(row, column)).toString().trimmed());
    }
    return texts;
}

void TfrmBrwPostListe::PaintPanel(QPainter& p, const QRect& rect, int row, bool selected) const
{
    const QStringList texts = PanelTexts(row);
    auto text = [&texts](TPanelField f) { return texts.value(f); };
    p.save();
    p.fillRect(rect.adjusted(1, 1, -1, -1), selected ? QColor(0xE8, 0xFF, 0xE8) : QColor(0xC0, 0xC0, 0xC0));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect.adjusted(1, 1, -2, -2));
    const QFont plain = dbgBrowse->font();
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetrics fm(plain);
    const int line = qMax(fm.height(), (rect.height() - 6) / 4);
    int x = rect.left() + 6;
    int y = rect.top() + 3;
    auto put = [&](const QString& s, const QFont& font, const QColor& colour, int gap = 10) {
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRect(x, y, rect.right() - x, line), Qt::AlignLeft | Qt::AlignVCenter, s);
        x += QFontMetrics(font).horizontalAdvance(s) + gap;
    };
    auto newLine = [&] {
        x = rect.left() + 6;
        y += line;
    };
    put(QStringLiteral("Jnr:"), plain, Qt::black, 4);
    put(text(pfFullJrnlnr), bold, Qt::black);
    put(QStringLiteral("Sak    :"), plain, Qt::black, 4);
    put(text(pfFullSak), bold, Qt::black);
    put(text(pfRegdato), plain, Qt::black);
    put(text(pfSaksbeh), plain, Qt::black);
    put(text(pfStatusT), plain, Qt::black);
    put(text(pfFrist), plain, Qt::black);
    newLine();
    put(text(pfKoder), bold, Qt::black);
    put(text(pfRekv2), plain, kNavy);
    put(text(pfInnut), bold, kMaroon);
    put(text(pfAdressat), bold, kNavy);
    put(text(pfBransje), plain, kNavy);
    newLine();
    put(QStringLiteral("Gjelder:"), plain, Qt::black, 4);
    put(text(pfOverskrift), bold, kBlue);
    newLine();
    put(QStringLiteral("Kopi til:"), plain, Qt::black, 4);
    put(text(pfKopiadr1), plain, Qt::black);
    put(text(pfArksted), plain, Qt::black);
    put(text(pfOffentlig), plain, kMaroon);
    p.restore();
}

void TfrmBrwPostListe::BeforeFilter(const QString& expression)
{
    // A period's filter starts the list in the year of its first date (the
    // journal order begins with the four-digit year).
    const int at = expression.indexOf(QStringLiteral("CTOD"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    const QString date = expression.mid(at + 6, 10);
    const QString year = date.mid(6, 4);
    if (zv::db::TableDataSet* cards = ListTable(); cards && year.size() == 4)
        cards->findKey(year, false);
}

bool TfrmBrwPostListe::AskForLongList(int count)
{
    if (count == 0) {
        Dialogs::current().warning(QStringLiteral("Det finnes ikke noe data som kan skrives ut!"),
                                   QStringLiteral("Kan ikke skrive ut..."));
        return false;
    }
    if (count <= PostList::kAskAbove)
        return true;
    zv::sys::DialogMessage q;
    q.text = QStringLiteral("Det finnes %1 poster som skal kopieres.\rDet skal ta noe minuter.\r"
                            "Vil du likevel kopiere til HTML?")
                 .arg(count);
    q.caption = QStringLiteral("Kopier til HTML...");
    q.icon = zv::sys::DialogIcon::Question;
    q.buttons = zv::sys::DialogButtons::YesNo;
    return Dialogs::current().ask(q) == zv::sys::DialogButton::Yes;
}

QVector<PostList::TCard> TfrmBrwPostListe::Cards(const std::function<bool(int done, int total)>& progress)
{
    QVector<PostList::TCard> cards;
    zv::db::TableDataSet* table = ListTable();
    if (!table)
        return cards;
    TdmBrwPostListe* dm = Module();
    dm->PublicList = PublicList;
    const auto here = table->bookmark();
    const int total = std::max(1, gridModel->rowCount());
    table->disableControls();
    try {
        for (table->first(); !table->eof(); table->next()) {
            cards << dm->Card();
            if (progress && cards.size() % 100 == 0 && !progress(int(cards.size()), total)) {
                cards.clear();
                break;
            }
        }
    } catch (...) {
        table->enableControls();
        throw;
    }
    if (here)
        table->gotoBookmark(here);
    table->enableControls();
    return cards;
}

void TfrmBrwPostListe::ShowPage(const QString& html)
{
    const QString file = LocalPath + QStringLiteral("/TempX.HTML");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html.toUtf8()) < 0 || !out.flush()) {
        Dialogs::current().warning(QStringLiteral("Kunne ikke skrive ") + file + QStringLiteral(": ") +
                                   out.errorString());
        return;
    }
    out.close();
    ShowHTML(QStringLiteral("Postliste"), file, true, false);
}

namespace {

QString OfficeName()
{
    QString kontor, name;
    if (dmLookup) {
        dmLookup->GetKontor(kontor);
        AdrName(kontor, false, name);
    }
    return name;
}

} // namespace

QString TfrmBrwPostListe::MakePage(const std::function<QString(const QVector<PostList::TCard>&)>& make)
{
    const QString text = QStringLiteral("Lager HTML...");
    TPrintProgress progress(text);
    progress.Report(0, text);
    const QVector<PostList::TCard> cards =
        Cards([&](int done, int total) { return progress.Report(std::min(99, done * 100 / total), text); });
    if (progress.Cancelled())
        return QString();
    const QString html = make(cards);
    progress.Report(100, text);
    return html;
}

void TfrmBrwPostListe::PrintList()
{
    if (!AskForLongList(gridModel->rowCount()))
        return;
    const QString html = MakePage([this](const QVector<PostList::TCard>& cards) {
        return PostList::JournalHtml(cards, windowTitle(), QDate::currentDate(), SummaryFlag == 1, OfficeName());
    });
    if (!html.isEmpty())
        ShowPage(html);
}

void TfrmBrwPostListe::PrintPublicList()
{
    if (!AskForLongList(gridModel->rowCount()))
        return;
    const QString html = MakePage([this](const QVector<PostList::TCard>& cards) {
        return PostList::PublicHtml(cards, windowTitle(), OfficeName(), Title(),
                                    PostList::TPublicOptions::FromFlags(PublicListOptions));
    });
    if (!html.isEmpty())
        ShowPage(html);
}

void TfrmBrwPostListe::Open(QWidget* mainWindow)
{
    QString filter, title;
    bool publicList = false, officeJournal = false, summary = false;
    QString options;
    {
        TfrmPostDialog dialog(mainWindow);
        if (dialog.exec() != QDialog::Accepted)
            return;
        filter = dialog.Filter;
        title = dialog.Title;
        publicList = dialog.PublicList;
        officeJournal = dialog.OfficeJournal();
        summary = dialog.WithSummary();
        options = dialog.PublicListOptions();
    }
    QWidget* panel = mainWindow ? mainWindow->findChild<QWidget*>(QStringLiteral("pnlBrowseMain")) : nullptr;
    auto* list = qobject_cast<TfrmBrwPostListe*>(
        ShowListClass(mainWindow, QStringLiteral("TfrmBrwPostListe"), panel, QStringLiteral("frmBrwPostListe")));
    if (!list)
        return;
    list->PublicList = publicList;
    list->Module()->PublicList = publicList;
    list->ApplyFilter(QString());
    list->ApplyFilter(filter);
    list->setWindowTitle(officeJournal ? QStringLiteral("Dagens journal") : QStringLiteral("Offentlig postliste"));
    list->SummaryFlag = summary ? 1 : 0;
    list->SetTitle(title);
    list->PublicListOptions = options;
    list->FormActivate();
}

void RunPostList(QWidget* from)
{
    // Through the main window's own action, with its rights and its list panel.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain1"))
            if (QAction* action = w->findChild<QAction*>(QStringLiteral("acPostliste"))) {
                action->trigger();
                return;
            }
    TfrmBrwPostListe::Open(from ? from->window() : nullptr);
}

void InstallPostList()
{
    RegisterFormClass(QStringLiteral("TfrmBrwPostListe"), FormClass<TfrmBrwPostListe>());
    RegisterAreaAction(QStringLiteral("acPostliste"), [](QWidget* main) { TfrmBrwPostListe::Open(main); });
}
