#include "zvBrwArkivMain.h"

#include "zvBrwPostListe.h"
#include "ArchiveDocuments.h"
#include "frmMalMaker.h"
#include "ArchiveListParts.h"
#include "ArchiveLookups.h"
#include "ArchiveModules.h"
#include "frmInfoArkivMain.h"
#include "zvEdtArkiv.h"
#include "zvdmBrwArkiv.h"

#include "core/RowSeeksAhead.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/FormClassRegistry.h"
#include "framework/VxLookUp.h"
#include "framework/uFormServices.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

TfrmBrwArkivMain::TfrmBrwArkivMain(QWidget* parent) : TfrmBrowsePanel(parent)
{
    ArchiveList::RequireReadRight();
    setObjectName(QStringLiteral("frmBrwArkivMain"));
    setWindowTitle(QStringLiteral("Arkiv"));
    HelpContext = kHelpContext;
    auto* dm = static_cast<TdmBrwArkiv*>(CreateDataModule(
        &NewCreatedModule<TdmBrwArkiv>, QStringLiteral("dmBrwArkivMain")));
    if (!dm)
        throw TZvError(QStringLiteral("Kunne ikke åpne arkivet."));
    SetListDataSet(dm->tNMk01);
    gridModel->setColumns(dm->Columns());
    dbgBrowse->setItemDelegateForColumn(
        0, new TArchiveKindDelegate({{'U', 22}, {'I', 23}, {'B', 24}, {'M', 27}, {'R', 25}}, this));
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtArkiv(owner); };
    PrimaryKey = QStringLiteral("NMK011");
    Kind = akArkiv;

    info_ = new TfrmInfoArkivMain(panelUnder);
    auto* under = new QVBoxLayout(panelUnder);
    under->setContentsMargins(4, 4, 4, 4);
    under->addWidget(info_);
    InfoWin = info_;
    CreateMenus();
    connect(dbgBrowse->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { AfterTitleClick(column); });
    // The details follow the list's card also while a card window is in front.
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (f)
            return;
        UpdateCommands();
        UpdateInfoWin();
    });
    // The module has put the list on its last card.
    UpdateInfoWin();
    UpdateCommands();
}

TdmBrwArkiv* TfrmBrwArkivMain::Module() const
{
    return static_cast<TdmBrwArkiv*>(DataModule);
}

void TfrmBrwArkivMain::CreateMenus()
{
    acBehandlet = new QAction(QStringLiteral("Status til Behandlet"), this);
    acBehandlet->setObjectName(QStringLiteral("acBehandlet"));
    acBehandlet->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    addAction(acBehandlet);
    connect(acBehandlet, &QAction::triggered, this, [this] { SetMarkedHandled(); });
    acOpenDoc = new QAction(QStringLiteral("Åpne dokumentet"), this);
    acOpenDoc->setObjectName(QStringLiteral("acOpenDoc"));
    connect(acOpenDoc, &QAction::triggered, this, [this] { OpenDocument(); });

    for (QAction* menuAction : MainMenu1->actions())
        if (menuAction->menu() && menuAction->text() == QLatin1String("&Rediger"))
            menuAction->menu()->addAction(acBehandlet);
    popGrid->addSeparator();
    popGrid->addActions({acBehandlet, acOpenDoc});

    QMenu* data = new QMenu(QStringLiteral("Data"), MainMenu1);
    data->setObjectName(QStringLiteral("mnuData"));
    data->menuAction()->setProperty("GroupIndex", 3);
    MainMenu1->insertMenu(mnuVindu->menuAction(), data);
    data->addAction(acOpenDoc);
    ArchiveList::AddCodeTables(data, Module()->KCodes(), true);
    acPostliste = data->addAction(QStringLiteral("Postliste"));
    acPostliste->setObjectName(QStringLiteral("acPostliste"));
    acPostliste->setVisible(FormHasRight(akSystem, rtSystem));
    connect(acPostliste, &QAction::triggered, this, [this] { RunPostList(this); });
    acMalmaker = data->addAction(QStringLiteral("&Malmaker"));
    acMalmaker->setObjectName(QStringLiteral("acMalmaker"));
    connect(acMalmaker, &QAction::triggered, this, [this] { RunTemplateEditor(window()); });
    // Whether the document exists is asked when the menus open.
    for (QMenu* menu : {data, popGrid})
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
}

void TfrmBrwArkivMain::UpdateCommands()
{
    zv::db::TableDataSet* cards = ListTable();
    const bool hasCard = cards && cards->active() && !cards->isEmpty();
    const bool handled = hasCard && cards->field(QStringLiteral("STATUS")).asString() == QLatin1String("B");
    acBehandlet->setEnabled(hasCard && !handled && FormHasRight(akArkiv, rtStatus));
    acOpenDoc->setEnabled(hasCard && QFileInfo(DocumentPath()).isFile());
}

QString TfrmBrwArkivMain::DocumentPath() const
{
    zv::db::TableDataSet* cards = ListTable();
    return cards ? ArchiveList::CurrentDocument(*cards) : QString();
}

void TfrmBrwArkivMain::OpenDocument()
{
    const QString path = DocumentPath();
    if (QFileInfo(path).isFile())
        TArchiveDocuments::current().Open(path);
}

void TfrmBrwArkivMain::SetMarkedHandled()
{
    zv::db::TableDataSet* cards = ListTable();
    if (!cards || !FormHasRight(akArkiv, rtStatus))
        return;
    const uint32_t at = cards->recNo();
    QStringList skipped;
    try {
        skipped = ArchiveList::SetHandled(*cards, gridModel->markedBookmarks(), zv::sys::Clock::current().now());
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().error(QString::fromUtf8(e.what()));
    }
    if (at != 0 && cards->bookmarkValid(at))
        cards->gotoBookmark(at);
    if (!skipped.isEmpty())
        zv::sys::Dialogs::current().warning(
            QStringLiteral("Disse kortene var låst av en annen bruker og ble ikke satt til Behandlet:\r")
            + skipped.join(QStringLiteral(", ")));
    UpdateInfoWin();
    UpdateCommands();
}

void TfrmBrwArkivMain::UpdateInfoWin()
{
    zv::db::TableDataSet* cards = ListTable();
    if (!cards || !info_)
        return;
    // With the server, the details' look-ups go in one round trip.
    if (dmLookup && cards->active() && !cards->isEmpty()) {
        const auto text = [cards](const char* f) { return cards->field(QString::fromLatin1(f)).asString(); };
        TRowSeeksAhead::TKeys keys{{&dmLookup->AdrTable(false), PadRight(text("REKV").trimmed(), 6)},
                                   {&dmLookup->AdrTable(false), PadRight(text("ARKSTED").trimmed(), 6)}};
        if (!text("SAKSBEH").trimmed().isEmpty())
            keys.emplace_back(dmLookup->tSaksbeh, TdmLookup::SaksbehKey(text("SAKSBEH").trimmed()));
        TRowSeeksAhead::Seek(keys);
    }
    info_->Show(ArkivInfoOf(*cards));
}

// The quick search of a sorted lookup column looks the key up where it lives.
void TfrmBrwArkivMain::PrepareSearchLookUp(TVxLookUp& edit)
{
    const QString label = lblSok->text().trimmed().toUpper();
    if (label.startsWith(QLatin1String("SAKSBEH")))
        ArchiveLookups::User(edit);
    else if (label.startsWith(QLatin1String("ARKIV")) || label.startsWith(QLatin1String("ARKSAK")))
        ArchiveLookups::Code(edit, QStringLiteral("M"), QStringLiteral("MKoder"));
    else if (label.startsWith(QLatin1String("REKV")) || label.startsWith(QLatin1String("BEDR")))
        ArchiveLookups::Addressee(edit);
}

// After a sort by journal number the list stands on the last card of the
// number it stood on (the number repeats across years).
void TfrmBrwArkivMain::AfterTitleClick(int column)
{
    zv::db::Field* f = gridModel->columnField(column);
    zv::db::TableDataSet* cards = ListTable();
    if (!f || !cards || f->name() != QLatin1String("JRNLNR") || cards->isEmpty())
        return;
    const QString number = cards->field(QStringLiteral("JRNLNR")).asString();
    while (!cards->eof()) {
        cards->next();
        if (cards->eof() || cards->field(QStringLiteral("JRNLNR")).asString() != number)
            break;
    }
    cards->prior();
    if (cards->field(QStringLiteral("JRNLNR")).asString() != number)
        cards->next();
}
