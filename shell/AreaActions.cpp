#include "AreaActions.h"

#include "zvmain.h"

#include "laboratory/LabDataImport.h"
#include "registers/AdrListFilters.h"
#include "registers/frmBrowseStatus.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEdtSaksbeh.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"
#include "framework/FormClassRegistry.h"
#include "framework/PrintLibraries.h"
#include "framework/uGridManager.h"
#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>
#include <iterator>

using zv::sys::Dialogs;
using zv::sys::Folders;

namespace {

// The actions in the order of their pages; "" as page: a menu entry only.
struct TAreaActionDef {
    const char* name;
    const char* caption;
    const char* page;
    int tag;
    const char* hint;
    TAreaVisibility visible;
};

// A list that shows an area's records needs that area's read right (the case
// archive, the post journal and the deadlines included); the user register
// needs the system right: without it "Brukerbehandling" shows the user's own
// record, for his own password.
const TAreaActionDef kActions[] = {
    {"acAdr", "Adressater", "vsgMain", 0, "", {akAdressat, rtRead}},
    {"acAdrBransje", "Adressat bransjer", "vsgMain", kAdrTradeFilterTag, "Lister adressater med gitt bransje",
     {akAdressat, rtRead}},
    {"acStatus", "Status", "vsgMain", 0, "", {akMhv, rtRead}},
    {"acMhvAdr", "MHV adressat", "vsgMain", 8, "AdrTilsyn", {akMhv, rtRead}},
    {"acRapport", "Rapporter", "vsgMain", 0, "", {akMhv, rtRead, TAreaVisibility::ReportTable}},
    {"acBefaring", "Befaring", "vsgTilsyn", 0, "", {akMhv, rtRead}},
    {"acMhvProver", "MHV prøver", "vsgTilsyn", 3, "", {akMhv, rtRead}},
    {"acListOrdre", "Vis ordrer", "vsgTilsyn", 0, "", {akAdressat, rtRead}},
    {"acFakt", "Faktura", "vsgTilsyn", 0, "", {akMhv, rtRead}},
    {"acKontover", "Kontooversikt", "vsgTilsyn", 0, "", {akMhv, rtRead}},
    {"acZorRapp", "Tilsynsplan", "vsgTilsyn", 0, "Lager en rapport over planlagte tilsyn", {akMhv, rtRead}},
    {"acEkovRapp", "eKovRapp", "vsgTilsyn", 0, "Rapporter", {akMhv, rtRead, TAreaVisibility::ReportProgram}},
    {"acFrister", "Frister", "vsgTilsyn", 0, "Ikke etterkommede frister", {akMhv, rtRead}},
    {"acArkiv", "Arkiv", "vsgArkiv", 0, "", {akArkiv, rtRead}},
    {"acSak", "Saksarkiv", "vsgArkiv", 0, "", {akArkiv, rtRead}},
    {"acPostliste", "Postliste", "vsgArkiv", 0, "", {akArkiv, rtRead}},
    {"acMelding", "Epost", "vsgArkiv", 0, "", {akSystem, 0, TAreaVisibility::MailServer}},
    {"acSeries", "Labserier", "vsLab", 0, "", {akLab, rtRead}},
    {"acSvarbrev", "Overføring av besvarte", "vsLab", 0, "Generer svarbrev", {akLab, rtSystem}},
    {"abArbList", "Arbeidslister", "vsLab", 0, "", {akLab, rtRead}},
    {"acOnline", "Oppdrag online", "vsLab", 0, "", {akLab, rtRead}},
    {"Brukerbehandling1", "&Brukerbehandling", "", 0, "", {akSystem, 0, TAreaVisibility::Always}},
    {"acLabImport", "&Les inn labdata", "", 0, "", {akMhv, rtStatus, TAreaVisibility::LabData}},
    {"acUsers", "&Brukere innlogget nå", "", 0, "", {akSystem, rtSystem}},
};

// The list windows of later parts that an action opens docked: the class,
// the window's name, and whether the application (else the main window) is
// the sender whose name the window carries.
struct TAreaList {
    const char* action;
    const char* className;
    const char* windowName;
    bool senderApplication;
};
const TAreaList kLists[] = {
    {"acBefaring", "TfrmBrwMhvMain", "frmBrwMhvMain", false},
    {"acListOrdre", "TfrmBrwOrdreList", "frmBrwOrdreList", false},
    {"acFakt", "TfrmBrwFaktMain", "frmBrwFaktMain", false},
    {"acArkiv", "TfrmBrwArkivMain", "frmBrwArkivMain", true},
    {"acSak", "TfrmBrwSak", "frmBrwSak", true},
    {"acSeries", "TfrmBrwLab", "frmBrwLab", false},
    {"abArbList", "TfrmBrwArbList", "frmBrwArbList", false},
    {"acOnline", "TfrmBrwOnline", "frmBrwOnline", false},
    {"Brukerbehandling1", "TfrmBrwSaksbeh", "frmBrwSaksbeh", true},
};

// The dialogs an action runs modally.
struct TAreaDialog {
    const char* action;
    const char* className;
};
const TAreaDialog kDialogs[] = {
    {"acFrister", "TfrmBrwFrist"},
    {"acMelding", "TfrmDlgEpost"},
    {"acSvarbrev", "TfrmDlgOverforing"},
    {"acUsers", "TfrmUsers"},
};

// Whether the action opens a list docked in the main window (or on top of
// it): those read their tables at once. Besides the lists by class name:
// the addressee list with its filters, the status list and the MHV samples.
bool OpensList(const QString& name)
{
    static const char* const kOwnLists[] = {"acAdr", "acMhvAdr", "acAdrBransje", "acStatus", "acMhvProver"};
    return std::any_of(std::begin(kLists), std::end(kLists),
                       [&](const TAreaList& l) { return name == QLatin1String(l.action); })
        || std::any_of(std::begin(kOwnLists), std::end(kOwnLists),
                       [&](const char* a) { return name == QLatin1String(a); });
}

const char* const kReportProgram = "EkovRapp";
const char* const kMailServer = "ZorvMailServer";

// A program next to ours, with or without the ".exe" the office's copies carry.
QString ProgramBeside(const char* name)
{
    const QString folder = Folders::programFolder();
    const QString plain = Folders::findFile(folder, QString::fromLatin1(name));
    return plain.isEmpty() ? Folders::findFile(folder, QString::fromLatin1(name) + QStringLiteral(".exe")) : plain;
}

// The picture of an outlook item: a coloured tile with the caption's first letter.
QIcon ItemIcon(const QString& caption, const QColor& colour)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, caption.left(1).toUpper());
    return QIcon(pm);
}

QColor PageColour(const QString& page)
{
    if (page == QLatin1String("vsgTilsyn")) return QColor(0x2e, 0x7d, 0x32);
    if (page == QLatin1String("vsgArkiv")) return QColor(0x8d, 0x6e, 0x3f);
    if (page == QLatin1String("vsLab")) return QColor(0x6a, 0x3d, 0x9a);
    return QColor(0x1f, 0x4e, 0x79);
}

// The main window draws nothing while a step runs; it paints again at the
// end of the step, also after an error.
class TPaintLock {
public:
    explicit TPaintLock(QWidget& w) : w_(w) { w_.setUpdatesEnabled(false); }
    ~TPaintLock() { w_.setUpdatesEnabled(true); }

private:
    QWidget& w_;
};

} // namespace

QStringList AreaListActions()
{
    QStringList out;
    for (const TAreaActionDef& def : kActions)
        if (OpensList(QString::fromLatin1(def.name))) out << QString::fromLatin1(def.name);
    return out;
}

// ---------------------------------------------------------------- visibility

namespace {

// In server mode the table lies with the server, whatever the station's own
// folder holds: asked there, the answer kept for a second (the menus ask on
// each opening).
bool ReportTableThere()
{
    if (!ServerMode)
        return !DataPath.isEmpty() && !Folders::findFile(DataPath, QStringLiteral("nmksql.dbf")).isEmpty();
    struct Answer {
        QString database;
        bool there = false;
        QElapsedTimer age;
    };
    static Answer kept;
    if (kept.database != ServerDataPath || !kept.age.isValid() || kept.age.elapsed() >= 1000) {
        kept.there = ServerHasTable(QStringLiteral("NMKSQL.DBF"));
        kept.database = ServerDataPath;
        kept.age.start();
    }
    return kept.there;
}

} // namespace

TAreaEnvironment TAreaEnvironment::Current(bool quiet)
{
    TAreaEnvironment env;
    env.mailServer = !ProgramBeside(kMailServer).isEmpty();
    env.reportProgram = !ProgramBeside(kReportProgram).isEmpty();
    try {
        env.reportTable = ReportTableThere();
        env.labData = LabDataWaiting();
    } catch (const std::exception& e) {
        if (!quiet || !zv::db::isBrokenConnection(e)) throw;
    }
    return env;
}

TAreaEnvironment TAreaEnvironment::For(const TAreaVisibility& rule)
{
    TAreaEnvironment env;
    switch (rule.need) {
    case TAreaVisibility::ReportTable: env.reportTable = ReportTableThere(); break;
    case TAreaVisibility::MailServer: env.mailServer = !ProgramBeside(kMailServer).isEmpty(); break;
    case TAreaVisibility::ReportProgram: env.reportProgram = !ProgramBeside(kReportProgram).isEmpty(); break;
    case TAreaVisibility::LabData: env.labData = LabDataWaiting(); break;
    case TAreaVisibility::Rights:
    case TAreaVisibility::Always:
    case TAreaVisibility::Never: break;
    }
    return env;
}

TAreaVisibility AreaVisibility(const QString& name)
{
    for (const TAreaActionDef& a : kActions)
        if (name == QLatin1String(a.name)) return a.visible;
    return {akSystem, rtSystem, TAreaVisibility::Never};
}

bool AreaActionVisible(const TAreaVisibility& rule, const TSecClass& user, const TAreaEnvironment& env)
{
    switch (rule.need) {
    case TAreaVisibility::Always: return true;
    case TAreaVisibility::Never: return false;
    case TAreaVisibility::ReportTable:
        if (!env.reportTable) return false;
        break;
    case TAreaVisibility::MailServer:
        if (!env.mailServer) return false;
        break;
    case TAreaVisibility::ReportProgram:
        if (!env.reportProgram) return false;
        break;
    case TAreaVisibility::LabData:
        if (!env.labData) return false;
        break;
    case TAreaVisibility::Rights: break;
    }
    return user.Has(rule.area, rule.bits);
}

// ---------------------------------------------------------------- building

TAreaActions::TAreaActions(TfrmMain1& main) : QObject(&main), main_(main)
{
    setObjectName(QStringLiteral("alOutlook"));
    CreateActions();
    CreateOutlookItems();
    CreateMenuEntries();
    connect(main_.vsOutlookMain, &QToolBox::currentChanged, this, [this] { UpdateVisibility(); });
    UpdateVisibility();
}

void TAreaActions::CreateActions()
{
    for (const TAreaActionDef& def : kActions) {
        const QString name = QString::fromLatin1(def.name);
        QAction* a = name == QLatin1String("Brukerbehandling1") ? main_.Brukerbehandling1 : new QAction(&main_);
        a->setObjectName(name);
        a->setText(QString::fromUtf8(def.caption));
        a->setData(def.tag);
        if (*def.hint) a->setToolTip(QString::fromUtf8(def.hint));
        if (*def.page) a->setIcon(ItemIcon(a->text(), PageColour(QString::fromLatin1(def.page))));
        if (name == QLatin1String("abArbList")) a->setShortcut(QKeySequence(Qt::Key_F4));
        main_.addAction(a);
        connect(a, &QAction::triggered, this, [this, name] { Execute(name); });
        actions_.insert(name, a);
    }
}

void TAreaActions::CreateOutlookItems()
{
    for (const TAreaActionDef& def : kActions) {
        auto* page = main_.vsOutlookMain->findChild<QWidget*>(QString::fromLatin1(def.page));
        if (!*def.page || !page) continue;
        QAction* a = actions_.value(QString::fromLatin1(def.name));
        auto* item = new QToolButton(page);
        item->setObjectName(QStringLiteral("item") + a->objectName());
        item->setDefaultAction(a);
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setAutoRaise(true);
        item->setIconSize(QSize(32, 32));
        item->setFixedSize(128, 62);
        item->move(8, 32 + 70 * int(page->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly).size() - 1));
        items_.append(item);
    }
}

void TAreaActions::CreateMenuEntries()
{
    QMenu* reports = new QMenu(QStringLiteral("Rapporter"), main_.Fil1);
    reports->setObjectName(QStringLiteral("Rapporter1"));
    reports->addAction(actions_.value(QStringLiteral("acRapport")));
    reports->addAction(actions_.value(QStringLiteral("acEkovRapp")));
    // After "&Skriv ut", which the docked list's print takes over.
    main_.Fil1->insertMenu(main_.Skriveroppsett1, reports);
    const QList<QAction*> tools = main_.Verkty1->actions();
    main_.Verkty1->insertAction(tools.value(tools.indexOf(main_.Brukerbehandling1) + 1), Action(QStringLiteral("acLabImport")));
    main_.Verkty1->insertAction(tools.value(tools.indexOf(main_.Brukerbehandling1) + 1), Action(QStringLiteral("acUsers")));
    connect(main_.Fil1, &QMenu::aboutToShow, this, [this] { UpdateVisibility(); });
    connect(main_.Verkty1, &QMenu::aboutToShow, this, [this] { UpdateVisibility(); });
}

QAction* TAreaActions::Action(const QString& name) const
{
    return actions_.value(name);
}

void TAreaActions::UpdateVisibility()
{
    const TSecClass& user = *main_.Sec();
    const TAreaEnvironment env = TAreaEnvironment::Current(true);
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        it.value()->setVisible(AreaActionVisible(AreaVisibility(it.key()), user, env));
    for (QToolButton* item : items_) item->setVisible(item->defaultAction()->isVisible());
    if (auto* reports = main_.Fil1->findChild<QMenu*>(QStringLiteral("Rapporter1")))
        reports->menuAction()->setVisible(Action(QStringLiteral("acRapport"))->isVisible() ||
                                          Action(QStringLiteral("acEkovRapp"))->isVisible());
    main_.ArrangeOutlookButtons();
}

// ---------------------------------------------------------------- execution

bool TAreaActions::Allowed(const QString& name) const
{
    // A list reads its tables as it opens: only what the action's own rule
    // needs is looked at first. Other actions ask a question or show a
    // dialog before they read theirs, where a broken connection to the
    // server would leave the user over nothing: the shared settings are
    // read first, so a broken connection ends the action before it begins.
    const TAreaVisibility rule = AreaVisibility(name);
    return AreaActionVisible(rule, *main_.Sec(),
                             OpensList(name) ? TAreaEnvironment::For(rule) : TAreaEnvironment::Current());
}

void TAreaActions::Execute(const QString& name)
{
    // Every area opens tables, and whether it is open to the user reads
    // them too: in server mode a broken connection ends the action with its
    // message, and the next one connects again. A hidden action's shortcut
    // opens nothing either.
    RunUserAction([&] {
        if (Allowed(name)) Run(name);
    });
}

void TAreaActions::Run(const QString& name)
{
    if (const TAreaActionHandler handler = AreaActionOf(name)) {
        handler(&main_);
        return;
    }
    try {
        if (name == QLatin1String("acAdr")) OpenAddresseeList(QCoreApplication::instance(), 0);
        else if (name == QLatin1String("acMhvAdr")) OpenAddresseeList(QCoreApplication::instance(), 8);
        else if (name == QLatin1String("acAdrBransje")) {
            TPaintLock lock(main_);
            OpenAddresseeList(&main_, kAdrTradeFilterTag);
        } else if (name == QLatin1String("acStatus")) OpenStatusList();
        else if (name == QLatin1String("acRapport")) OpenReports();
        else if (name == QLatin1String("acMhvProver")) OpenMhvSamples();
        else if (name == QLatin1String("acKontover")) ShowWindowClass(QStringLiteral("TfrmKontoOver"), nullptr);
        else if (name == QLatin1String("acZorRapp")) PrintInspectionPlan();
        else if (name == QLatin1String("acEkovRapp")) StartReportProgram();
        else if (name == QLatin1String("acPostliste")) ShowNotYetAvailable();
        else if (name == QLatin1String("Brukerbehandling1") && !main_.Sec()->Has(akSystem, rtSystem))
            TfrmEdtSaksbeh::ShowOwnRecord(main_.Sec()->UserCode);
        else {
            for (const TAreaList& l : kLists)
                if (name == QLatin1String(l.action))
                    return OpenAreaList(QString::fromLatin1(l.className),
                                        l.senderApplication ? static_cast<QObject*>(QCoreApplication::instance())
                                                            : static_cast<QObject*>(&main_),
                                        QString::fromLatin1(l.windowName));
            for (const TAreaDialog& d : kDialogs)
                if (name == QLatin1String(d.action)) RunDialogClass(QString::fromLatin1(d.className), &main_);
        }
    } catch (const EGridManager& e) {
        Dialogs::current().message(e.text());
    }
}

void TAreaActions::OpenAreaList(const QString& className, QObject* sender, const QString& windowName)
{
    if (!IsFormClassRegistered(className)) {
        ShowNotYetAvailable();
        return;
    }
    if (main_.Grids())
        main_.Grids()->ShowForm(sender, FormClassOf(className), false, main_.pnlBrowseMain, windowName);
}

void TAreaActions::OpenAddresseeList(QObject* sender, int tag)
{
    if (!main_.Grids()) return;
    if (!main_.Grids()->ShowForm<TfrmBrowseAdrMain>(sender, false, main_.pnlBrowseMain,
                                                    QStringLiteral("frmAdrBrowseMain")))
        return;
    OpenAdrBrowse(tag);
}

void TAreaActions::OpenStatusList()
{
    const QString className = QStringLiteral("TfrmBrowseStatus");
    if (!IsFormClassRegistered(className) || !main_.Grids()) {
        ShowNotYetAvailable();
        return;
    }
    // A new list opens ordered by the approval's end on the newest one; a
    // list shown again is put back there.
    bool made = false;
    const TFormClass byApprovalEnd = [&made](QWidget* parent) -> QWidget* {
        made = true;
        return TfrmBrowseStatus::ByApprovalEnd(parent);
    };
    auto* list = qobject_cast<TfrmBrowse*>(
        main_.Grids()->ShowForm(&main_, byApprovalEnd, false, main_.pnlBrowseMain, QStringLiteral("frmBrowseStatusM")));
    zv::db::TableDataSet* t = list ? list->ListTable() : nullptr;
    if (t && !made) {
        t->setIndexName(QStringLiteral("NMK122"));
        t->last();
    }
}

void TAreaActions::OpenMhvSamples()
{
    // The sample list takes its record kind from its owner's Tag: 3, "MHV".
    const QVariant tag = main_.property("Tag");
    main_.setProperty("Tag", 3);
    struct Restore {
        TfrmMain1& m;
        QVariant t;
        ~Restore() { m.setProperty("Tag", t); }
    } restore{main_, tag};
    OpenAreaList(QStringLiteral("TfrmBrwTsnLab"), &main_, QStringLiteral("frmBrwTsnLabMhv"));
}

void TAreaActions::OpenReports()
{
    const QString className = QStringLiteral("TfrmRapporter");
    if (!IsFormClassRegistered(className)) {
        ShowNotYetAvailable();
        return;
    }
    QWidget* reports = main_.pnlBrowseMain->findChild<QWidget*>(QStringLiteral("FrmRapport"));
    if (!reports) {
        reports = FormClassOf(className)(main_.pnlBrowseMain);
        reports->setObjectName(QStringLiteral("FrmRapport"));
    }
    TGridManager::ShowOnPanel(reports, main_.pnlBrowseMain);
    main_.sbHeader->setText(QStringLiteral("Rapporter"));
    main_.sbHeader->setFixedWidth(150);
}

void TAreaActions::PrintInspectionPlan()
{
    const bool everyone = Dialogs::current().yesNo(QStringLiteral("Vil du ha liste for alle saksbehandlere?"),
                                                   QStringLiteral("Tilsynsplan"));
    const QString param = everyone ? QStringLiteral("%") : main_.Sec()->UserCode;
    PrintReport(DataPath, QStringLiteral("NesteTilsyn"), param, false, 2, QStringLiteral("Tilsynsplan"));
}

// The report program runs on its own; whether it starts is its own business.
void TAreaActions::StartReportProgram()
{
    const QString program = ProgramBeside(kReportProgram);
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        FormTrace(QStringLiteral("Kunne ikke starte ") + QString::fromLatin1(kReportProgram));
}

// ---------------------------------------------------------------- the addressee filters

// The filter an area action put on the addressee list; the list window
// carries it, so "Adressater" knows there is one to take away.
static const char* const kAreaFilter = "zvAreaFilter";

void TAreaActions::OpenAdrBrowse(int tag)
{
    TGridManager* grids = main_.Grids();
    if (!grids) return;
    QString filter = AdrBrowseFilter(tag);
    if (filter.isEmpty()) {
        // "Adressater": every addressee again, whatever an earlier action
        // left on the list.
        auto* list = qobject_cast<TfrmBrowseAdrMain*>(grids->ActiveForm());
        if (list && !list->property(kAreaFilter).toString().isEmpty()) {
            list->TradeFilter.clear();
            list->setProperty(kAreaFilter, QString());
            list->ApplyFilter(QString());
        }
        main_.pnlHeaderMain->setText(QString());
        return;
    }
    if (tag == kAdrTradeFilterTag) {
        auto* list = qobject_cast<TfrmBrowseAdrMain*>(grids->ActiveForm());
        if (!list) {
            const QWidget* active = grids->ActiveForm();
            Dialogs::current().message(
                QStringLiteral("Feil, dette filtertet kan ikke kjøres på andre browser enn adressat, ikke: ") +
                (active ? QString::fromLatin1(active->metaObject()->className()) : QString()));
            return;
        }
        list->TradeFilter.clear();
        const std::optional<QString> trade = list->PickTrade();
        if (!trade) {
            // A cancelled pick closes the list and puts no filter anywhere.
            list->close();
            return;
        }
        list->TradeFilter = *trade;
        // The trade's text as the pick found it: not sought again.
        const QString text = list->PickedTradeText();
        main_.pnlHeaderMain->setText(QStringLiteral("Bransje ") + trade->trimmed() + QLatin1Char(' ') + text.trimmed());
    } else if (const QAction* action = ActionOfTag(tag)) {
        // The header says which addressees the list shows.
        main_.pnlHeaderMain->setText(action->text());
    }
    if (auto* list = qobject_cast<TfrmBrowse*>(grids->ActiveForm())) {
        list->setProperty(kAreaFilter, filter);
        list->ApplyFilter(filter);
    }
}

QAction* TAreaActions::ActionOfTag(int tag) const
{
    for (const TAreaActionDef& def : kActions)
        if (def.tag == tag && QString::fromLatin1(def.page) == QLatin1String("vsgMain"))
            return actions_.value(QString::fromLatin1(def.name));
    return nullptr;
}
