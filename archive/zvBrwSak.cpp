#include "zvBrwSak.h"

#include "zvBrwPostListe.h"
#include "ArchiveDocking.h"
#include "ArchiveListParts.h"
#include "ArchiveLookups.h"
#include "ArchiveModules.h"
#include "zvEdtSak.h"
#include "zvdmBrwSak.h"

#include "core/RowSeeksAhead.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/FormClassRegistry.h"
#include "framework/VxLookUp.h"
#include "sys/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

TSakInfo SakInfoOf(const zv::db::DataSet& sak)
{
    TSakInfo info;
    if (!sak.active() || sak.isEmpty())
        return info;
    auto text = [&sak](const char* f) {
        const zv::db::Field* field = sak.findField(QString::fromLatin1(f));
        return field ? field->asString().trimmed() : QString();
    };
    auto date = [&sak](const char* f) {
        const zv::db::Field* field = sak.findField(QString::fromLatin1(f));
        return field ? field->asDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    info.Saksnr = text("SAKAAR") + QLatin1Char('/') + text("SAKNR");
    info.RegDato = date("REGDATO");
    info.Overskrift = text("TITTEL");
    info.Koder[0] = text("KFELLES");
    info.Koder[1] = text("KFAG");
    info.Koder[2] = text("KTILLEGG");
    info.Avsluttet = date("STATUSDATO");
    if (dmLookup) {
        const QString virid = text("VIRID");
        if (!virid.isEmpty()) {
            dmLookup->ConvertAdrKey(virid, true, info.Rekv, false);
            AdrName(virid, true, info.Adr);
        }
        dmLookup->GetSaksbehNavn(text("SAKSBEH"), info.Saksbeh);
        AdrName(text("ARKANG"), false, info.BedrArkiv);
    }
    return info;
}

TfrmBrwSakInfoWin::TfrmBrwSakInfoWin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBrwSakInfoWin"));
    auto* grid = new QGridLayout(this);
    QLabel* nr = Add(grid, 0, 0, "Sak:", "lblSaksnr");
    QFont bold = nr->font();
    bold.setBold(true);
    nr->setFont(bold);
    Add(grid, 1, 0, "Registrert:", "lblRegDato");
    Add(grid, 2, 0, "Avsluttet:", "lblAvsluttet");
    Add(grid, 0, 2, "Adressat:", "lblRekv");
    Add(grid, 1, 2, "", "lblAdr");
    Add(grid, 2, 2, "Saksbehandler:", "lblSaksbeh");
    Add(grid, 3, 2, "Bedriftsarkiv:", "lblBedrArkiv");
    Add(grid, 4, 2, "Overskrift:", "lblOverskrift")->setFont(bold);
    grid->addWidget(new QLabel(QStringLiteral("K-Koder:"), this), 0, 4);
    Add(grid, 1, 4, "Felleskl.", "lblKoder1");
    Add(grid, 2, 4, "Fagkl.", "lblKoder2");
    Add(grid, 3, 4, "Tilleggskl.", "lblKoder3");
    grid->setColumnStretch(3, 1);
}

QLabel* TfrmBrwSakInfoWin::Add(QGridLayout* grid, int row, int column, const char* caption, const char* name)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column);
    auto* value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, column + 1);
    return value;
}

void TfrmBrwSakInfoWin::Show(const TSakInfo& info)
{
    const std::pair<const char*, QString> values[] = {
        {"lblSaksnr", info.Saksnr},       {"lblRegDato", info.RegDato},   {"lblAvsluttet", info.Avsluttet},
        {"lblRekv", info.Rekv},           {"lblAdr", info.Adr},           {"lblSaksbeh", info.Saksbeh},
        {"lblBedrArkiv", info.BedrArkiv}, {"lblOverskrift", info.Overskrift}, {"lblKoder1", info.Koder[0]},
        {"lblKoder2", info.Koder[1]},     {"lblKoder3", info.Koder[2]}};
    for (const auto& [name, value] : values)
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(value);
}

QString TfrmBrwSakInfoWin::Text(const QString& name) const
{
    const auto* l = findChild<QLabel*>(name);
    return l ? l->text() : QString();
}

TfrmBrwSak::TfrmBrwSak(QWidget* parent) : TfrmBrowsePanel(parent)
{
    ArchiveList::RequireReadRight();
    setObjectName(QStringLiteral("frmBrwSak"));
    setWindowTitle(QStringLiteral("Saksregister"));
    HelpContext = kHelpContext;
    auto* dm = static_cast<TdmBrwSak*>(CreateDataModule(
        &NewCreatedModule<TdmBrwSak>, QStringLiteral("dmBrwSak")));
    if (!dm)
        throw TZvError(QStringLiteral("Kunne ikke åpne saksregisteret."));
    SetListDataSet(dm->tNMksak);
    gridModel->setColumns(TdmBrwSak::Columns());
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtSak(owner); };
    PrimaryKey = QStringLiteral("NMKSAK");
    Kind = akArkiv;
    CreatePages();
    CreateMenus();
    // The details follow the list's case also while a case window is in front.
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            UpdateInfoWin();
    });
    // The module has put the list on its last case.
    UpdateInfoWin();
}

TdmBrwSak* TfrmBrwSak::Module() const
{
    return static_cast<TdmBrwSak*>(DataModule);
}

void TfrmBrwSak::CreatePages()
{
    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(panelUnder);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(pages_);
    info_ = new TfrmBrwSakInfoWin(pages_);
    pages_->addTab(info_, QStringLiteral("Detaljer"));
    InfoWin = info_;
    tsArkivkort = new QWidget(pages_);
    tsArkivkort->setObjectName(QStringLiteral("tsArkivkort"));
    new QVBoxLayout(tsArkivkort);
    pages_->addTab(tsArkivkort, QStringLiteral("Arkivkort"));
    pages_->setCurrentWidget(info_);
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        if (pages_->currentWidget() == tsArkivkort)
            ShowCards();
    });
}

void TfrmBrwSak::ShowCards()
{
    if (cards_)
        return;
    cards_ = DockCardList(this, tsArkivkort, QStringLiteral("frmBrwArkivS"),
                          [this](TfrmBrowse* list, const QString& key) { LinkChild(list, key); });
}

void TfrmBrwSak::CreateMenus()
{
    QMenu* data = new QMenu(QStringLiteral("Data"), MainMenu1);
    data->setObjectName(QStringLiteral("mnuData"));
    data->menuAction()->setProperty("GroupIndex", 3);
    MainMenu1->insertMenu(mnuVindu->menuAction(), data);
    QMenu* tables = data->addMenu(QStringLiteral("Tabeller"));
    const std::pair<const char*, const char*> codes[] = {
        {"Felleskoder", "aKoder"}, {"Fagkoder", "bKoder"}, {"Tilleggskoder", "cKoder"}};
    for (const auto& [text, name] : codes) {
        const QString lookupName = QString::fromLatin1(name);
        connect(tables->addAction(QString::fromUtf8(text)), &QAction::triggered, this, [lookupName] {
            QString chosen;
            if (dmLookup)
                dmLookup->LookupCode(lookupName, chosen);
        });
    }
    connect(data->addAction(QStringLiteral("Postliste")), &QAction::triggered, this, [this] { RunPostList(this); });
}

void TfrmBrwSak::UpdateInfoWin()
{
    zv::db::TableDataSet* sak = ListTable();
    if (!sak || !info_)
        return;
    // With the server, the details' look-ups go in one round trip.
    if (dmLookup && sak->active() && !sak->isEmpty()) {
        const auto text = [sak](const char* f) { return sak->field(QString::fromLatin1(f)).asString(); };
        TRowSeeksAhead::TKeys keys{{&dmLookup->AdrTable(true), RightPos(text("VIRID"), 7)},
                                   {&dmLookup->AdrTable(false), PadRight(text("ARKANG"), 6)}};
        if (!text("SAKSBEH").trimmed().isEmpty())
            keys.emplace_back(dmLookup->tSaksbeh, TdmLookup::SaksbehKey(text("SAKSBEH")));
        TRowSeeksAhead::Seek(keys);
    }
    info_->Show(SakInfoOf(*sak));
}

void TfrmBrwSak::PrepareSearchLookUp(TVxLookUp& edit)
{
    if (lblSok->text().trimmed().toUpper().startsWith(QLatin1String("VIRKSOMHET")))
        ArchiveLookups::AddresseeById(edit);
}
