#include "frmBrwMhvMhr.h"

#include "MhvDocumentRules.h"
#include "zvdmBrwMhvMhr.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/ListReadRight.h"
#include "office/DocumentLock.h"
#include "office/WordProcessor.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>

using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// Whether this station may delete the file now: no word processor has it
// open, and neither it nor its folder is write-protected.
bool MayDelete(const QString& file)
{
    const QFileInfo info(file);
    return !zv::office::documentLock(file).has_value() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

} // namespace

TfrmBrwMhvMhr::TfrmBrwMhvMhr(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwMhvMhr"));
    setWindowTitle(QStringLiteral("Dokumenter"));
    Kind = akBedrift;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwMhvMhr*>(CreateDataModule([](QObject* o) { return new TdmBrwMhvMhr(o); },
                                                           QStringLiteral("dmBrwMhvMhr")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkRap);
    gridModel->setColumns(TdmBrowseNmkRap::Columns());
    PrimaryKey = QStringLiteral("NMKMHR");
    DataSetInsert1->setVisible(false);

    acOpen = new QAction(QStringLiteral("Open dokument"), this);
    acOpen->setObjectName(QStringLiteral("acOpen"));
    connect(acOpen, &QAction::triggered, this, [this] { OpenDocument(); });
    acArkiv = new QAction(QStringLiteral("Åpne arkivkort"), this);
    acArkiv->setObjectName(QStringLiteral("acArkiv"));
    connect(acArkiv, &QAction::triggered, this, [this] { OpenCard(); });
    acNyRapport = new QAction(QStringLiteral("Ny Rapport"), this);
    acNyRapport->setObjectName(QStringLiteral("acNyRapport"));
    acNyRapport->setVisible(false);
    tbBrowse->addAction(acOpen);
    tbBrowse->addAction(acArkiv);
    popGrid->insertAction(popGrid->actions().value(0), acNyRapport);
    popGrid->addActions({acOpen, acArkiv});
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this] { UpdateRowActions(); });
    UpdateRowActions();
}

TdmBrwMhvMhr* TfrmBrwMhvMhr::Module() const
{
    return static_cast<TdmBrwMhvMhr*>(DataModule);
}

void TfrmBrwMhvMhr::SetNewDocumentAction(QAction* merge)
{
    if (newDocument_ == merge)
        return;
    newDocument_ = merge;
    tbBrowse->insertAction(acOpen, merge);
    acNyRapport->setVisible(true);
    connect(acNyRapport, &QAction::triggered, merge, &QAction::trigger);
}

void TfrmBrwMhvMhr::UpdateRowActions()
{
    TableDataSet* t = ListTable();
    const bool row = t && t->active() && !t->isEmpty();
    bool document = false;
    if (row && !Text(*t, "TSNID").trimmed().isEmpty() && FormHasRight(akBedrift, rtRead)) {
        const QString file = Module()->DocumentFile();
        document = !file.isEmpty() && QFileInfo(file).isFile();
    }
    acOpen->setEnabled(document);
    acArkiv->setEnabled(row && !Text(*t, "JRNLNR").trimmed().isEmpty());
}

void TfrmBrwMhvMhr::OpenRow()
{
    if (!HostRecordShown()) {
        CatchUpWithHost();
        return;
    }
    TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) {
        if (newDocument_ && newDocument_->isEnabled())
            newDocument_->trigger();
        return;
    }
    UpdateRowActions();
    if (acOpen->isEnabled())
        OpenDocument();
}

void TfrmBrwMhvMhr::OpenDocument()
{
    const QString file = Module()->DocumentFile();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    zv::office::doOrTell([&] { zv::office::WordProcessor::current().edit(file); });
}

void TfrmBrwMhvMhr::OpenCard()
{
    TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty() || Text(*t, "JRNLNR").trimmed().isEmpty())
        return;
    ShowRecord(QStringLiteral("Arkiv"), MhvDocumentCardKey(Text(*t, "AAR"), Text(*t, "JRNLNR")), QStringLiteral("NMK011"));
}

void TfrmBrwMhvMhr::DeleteRecords()
{
    // Only a document of the inspection the user sees.
    if (!HostRecordShown()) {
        CatchUpWithHost();
        return;
    }
    TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) {
        Dialogs::current().message(QStringLiteral("Du må velge hvilken post du vil slette!"));
        return;
    }
    if (!FormHasRight(Kind, rtDelete))
        return;
    if (DeleteCurrentDocument())
        t->refresh();
    UpdateActions();
    UpdateRowActions();
}

bool TfrmBrwMhvMhr::DeleteCurrentDocument()
{
    TdmBrwMhvMhr& dm = *Module();
    TableDataSet& row = *dm.tNmkRap;
    TableDataSet& card = *dm.tNmk01;
    Dialogs& dialogs = Dialogs::current();
    const QString caption = dm.Caption;
    const uint32_t asked = row.recNo();
    const QString shown = ShownRowText();
    if (!dialogs.yesNo(shown.isEmpty() ? QStringLiteral("Skal dokumentet slettes?")
                                       : QStringLiteral("Skal dokumentet «") + shown + QStringLiteral("» slettes?"),
                       caption))
        return false;
    const QString key = MhvDocumentCardKey(Text(row, "AAR"), Text(row, "JRNLNR"));
    const QString file = dm.DocumentFile();
    const bool hasFile = !file.isEmpty() && QFileInfo(file).isFile();
    if (hasFile && !MayDelete(file)) {
        if (dialogs.yesNo(QStringLiteral("Dokumentet er ferdig behandlet. Vil du gå til Arkivdelen for å endre status, "
                                         "og slette dokumentet?"),
                          caption))
            ShowRecord(QStringLiteral("Arkiv"), key, QStringLiteral("NMK011"));
        return false;
    }

    // Every answer is given before anything is changed.
    const bool found = dm.FindCard();
    TMhvCardAction action = MhvCardOffer(found, found && dm.CardIsLast(), found && dm.CardIsReferenced());
    if (!found) {
        dialogs.message(QStringLiteral("Fant ikke tilhørende arkivkort: ") + key);
    } else if (action == TMhvCardAction::Delete) {
        if (!dialogs.yesNo(QStringLiteral("Vil du slette arkivkortet også?"), caption))
            action = TMhvCardAction::None;
    } else if (!dialogs.yesNo(QStringLiteral("Kan bare slette det siste arkivkortet. Vil du merke kortet som Makulert?!"),
                              caption)) {
        return false;
    }

    // The document asked about, or nothing: the list may have moved while
    // the questions stood.
    if (!HostRecordShown() || !row.active() || row.isEmpty() || row.recNo() != asked || ShownRowText() != shown)
        return false;

    // The card first, then the file, then the row: a step that fails stops
    // the steps after it.
    if (action != TMhvCardAction::None) {
        const uint32_t recno = card.recNo();
        if (!card.lockRecord(recno)) {
            dialogs.message(card.lockedRecordText(recno));
            return false;
        }
        try {
            if (action == TMhvCardAction::Delete) {
                card.deleteRecord();
            } else {
                const QString title = Text(card, "OVERSKRIFT").trimmed();
                card.edit();
                card.field(QStringLiteral("MERKNAD")).setValue(MhvVoidedRemarks(Text(card, "MERKNAD"), title));
                card.field(QStringLiteral("OVERSKRIFT"))
                    .setValue(MhvVoidedTitle(zv::sys::Clock::current().today(), FormUserCode()));
                card.post();
            }
        } catch (const std::exception& e) {
            if (card.editing())
                card.cancel();
            card.unlockRecord(recno);
            dialogs.message(QStringLiteral("Arkivkortet ble ikke endret:\r") + QString::fromUtf8(e.what()));
            return false;
        }
        card.unlockRecord(recno);
    }
    if (hasFile && !QFile::remove(file)) {
        dialogs.message(QStringLiteral("Kunne ikke slette dokumentet ") + file);
        return false;
    }
    try {
        row.deleteRecord();
    } catch (const zv::db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        dialogs.message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
