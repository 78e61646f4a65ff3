#include "zvBrwSaksbeh.h"

#include "zvDmBrwSaksbeh.h"
#include "zvEdtSaksbeh.h"

#include "framework/uFormServices.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"

#include "db/TableDataSet.h"
#include "sys/Shell.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

namespace {

// The register gives rights; only who holds the system right may open it.
void RequireSystemRight(const TfrmBrowse& list)
{
    if (FormHasRight(akSystem, rtSystem)) return;
    FormTrace(FormUserCode() + QStringLiteral(" er nektet adgang til listen ") + list.windowTitle());
    throw TZvError(QStringLiteral("Du har ikke adgang til denne rutinen!"));
}

} // namespace

TfrmBrwSaksbeh::TfrmBrwSaksbeh(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwSaksbeh"));
    setWindowTitle(QStringLiteral("Saksbehandlere/Brukere"));
    HelpContext = kHelpContext;
    Kind = akSaksbeh;
    RequireSystemRight(*this);
    auto* dm = static_cast<TdmBrwSaksbeh*>(
        CreateDataModule([](QObject* o) { return new TdmBrwSaksbeh(o); }, QStringLiteral("dmBrwSaksbeh")));
    // The users' rows come with the open (one round trip with the server).
    dm->tNmk50->setListedOnOpen(true);
    dm->DoCreate();
    SetListDataSet(dm->tNmk50);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtSaksbeh(owner); };
    PrimaryKey = QStringLiteral("NMK50");

    SendEPost1 = new QAction(QStringLiteral("Send E-Post"), this);
    SendEPost1->setObjectName(QStringLiteral("SendEPost1"));
    popGrid->addSeparator();
    popGrid->addAction(SendEPost1);
    connect(popGrid, &QMenu::aboutToShow, this, [this] { UpdateSendEPost(); });
    connect(SendEPost1, &QAction::triggered, this, [this] { SendEPost(); });
}

TdmBrwSaksbeh* TfrmBrwSaksbeh::Module() const
{
    return static_cast<TdmBrwSaksbeh*>(DataModule);
}

void TfrmBrwSaksbeh::UpdateSendEPost()
{
    const zv::db::TableDataSet* t = ListTable();
    SendEPost1->setEnabled(t && ShownText(*t, "E_POST").contains(QLatin1Char('@')));
}

void TfrmBrwSaksbeh::SendEPost()
{
    const zv::db::TableDataSet* t = ListTable();
    const QString address = t ? ShownText(*t, "E_POST").trimmed() : QString();
    if (address.contains(QLatin1Char('@'))) zv::sys::Shell::current().open(QUrl(QStringLiteral("mailto:") + address));
}
