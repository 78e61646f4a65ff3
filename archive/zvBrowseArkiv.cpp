#include "zvBrowseArkiv.h"

#include "zvBrwPostListe.h"
#include "ArchiveDocuments.h"
#include "ArchiveListParts.h"
#include "ArchiveModules.h"
#include "zvEdtArkiv.h"
#include "zvdmBrwArkiv.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/FormClassRegistry.h"
#include "framework/Wait.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

TfrmBrwArkiv::TfrmBrwArkiv(QWidget* parent) : TfrmBrowse(parent)
{
    ArchiveList::RequireReadRight();
    setObjectName(QStringLiteral("frmBrwArkiv"));
    setWindowTitle(QStringLiteral("Arkiv/brevjournal"));
    auto* dm = static_cast<TdmBrwArkiv*>(CreateDataModule(
        &NewCreatedModule<TdmBrwArkiv>, QStringLiteral("dmBrwArkiv")));
    if (!dm)
        throw TZvError(QStringLiteral("Kunne ikke åpne arkivet."));
    SetListDataSet(dm->tNMk01);
    gridModel->setColumns(dm->Columns());
    dbgBrowse->setItemDelegateForColumn(
        0, new TArchiveKindDelegate({{'M', 22}, {'I', 23}, {'P', 24}, {'H', 27}, {'R', 25}}, this));
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtArkiv(owner); };
    PrimaryKey = QStringLiteral("NMK012");
    Kind = akArkiv;
    // Cards are deleted in the card window only.
    DataSetDelete1->setEnabled(false);
    DataSetDelete1->setVisible(false);
    CreateMenus();
    dm->tNMk01->last();
}

TdmBrwArkiv* TfrmBrwArkiv::Module() const
{
    return static_cast<TdmBrwArkiv*>(DataModule);
}

void TfrmBrwArkiv::CreateMenus()
{
    acOpenDoc = new QAction(QStringLiteral("Åpne dokument"), this);
    acOpenDoc->setObjectName(QStringLiteral("acOpenDoc"));
    connect(acOpenDoc, &QAction::triggered, this, [this] { OpenDocument(); });
    acAttachment = new QAction(QStringLiteral("Send dokument som vedlegg / e-post"), this);
    acAttachment->setObjectName(QStringLiteral("acAttachment"));
    connect(acAttachment, &QAction::triggered, this, [this] { SendAsAttachment(); });
    popGrid->removeAction(DataSetDelete1);
    popGrid->addSeparator();
    popGrid->addActions({acOpenDoc, acAttachment});
    connect(popGrid, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });

    QMenu* vis = new QMenu(QStringLiteral("Vis"), MainMenu1);
    vis->menuAction()->setProperty("GroupIndex", 3);
    MainMenu1->insertMenu(mnuVindu->menuAction(), vis);
    QAction* postliste = vis->addAction(QStringLiteral("Postliste"));
    connect(postliste, &QAction::triggered, this, [this] { RunPostList(this); });
    QMenu* data = new QMenu(QStringLiteral("Data"), MainMenu1);
    data->menuAction()->setProperty("GroupIndex", 3);
    MainMenu1->insertMenu(mnuVindu->menuAction(), data);
    ArchiveList::AddCodeTables(data, true, false);
    UpdateCommands();
}

void TfrmBrwArkiv::UpdateCommands()
{
    const bool exists = QFileInfo(DocumentPath()).isFile();
    acOpenDoc->setEnabled(exists);
    acAttachment->setEnabled(exists);
}

QString TfrmBrwArkiv::DocumentPath() const
{
    zv::db::TableDataSet* cards = ListTable();
    return cards ? ArchiveList::CurrentDocument(*cards) : QString();
}

void TfrmBrwArkiv::OpenDocument()
{
    const QString path = DocumentPath();
    if (QFileInfo(path).isFile())
        TArchiveDocuments::current().Open(path);
}

void TfrmBrwArkiv::SendAsAttachment()
{
    zv::db::TableDataSet* cards = ListTable();
    const QString path = DocumentPath();
    if (!cards || !QFileInfo(path).isFile())
        return;
    QString recipient, firstLine, officer, office;
    // The hour-glass while the addressee and the office are looked up; the
    // mail window that follows takes the user's typing.
    if (TBusyCursor busy; dmLookup) {
        const QString rekv = cards->field(QStringLiteral("REKV")).asString().trimmed();
        if (!rekv.isEmpty() && dmLookup->FindAdr(rekv, false)) {
            zv::db::TableDataSet& adr = dmLookup->AdrTable(false);
            recipient = adr.field(QStringLiteral("EPOST")).asString().trimmed();
            firstLine = QStringLiteral("Til ") + adr.field(QStringLiteral("NAVN")).asString().trimmed()
                        + QLatin1Char(' ') + adr.field(QStringLiteral("NAVN2")).asString().trimmed();
        }
        dmLookup->GetSaksbehNavn(cards->field(QStringLiteral("SAKSBEH")).asString().trimmed(), officer);
        QString kontor;
        dmLookup->GetKontor(kontor);
        AdrName(kontor, false, office);
    }
    const QString body = firstLine + QStringLiteral("\n\n\n") + officer + QStringLiteral("\n") + office;
    TArchiveDocuments::current().SendAsAttachment(path, recipient, QStringLiteral("Brev "), body);
}
