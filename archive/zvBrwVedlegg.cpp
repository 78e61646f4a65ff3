#include "zvBrwVedlegg.h"

#include "ArchiveDocuments.h"
#include "ArchiveModules.h"
#include "CardAttachments.h"
#include "zvEdtArkiv.h"
#include "zvdmBrwVedlegg.h"

#include "core/ArchiveDocumentPath.h"
#include "core/WriteUndo.h"
#include "core/FieldText.h"
#include "core/uGlobals.h"

#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/ListReadRight.h"
#include "office/OfficeError.h"
#include "office/ZipArchive.h"
#include "sys/ApplicationTitle.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QFile>
#include <QHash>
#include <QSet>

#include <optional>
#include <set>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using zv::db::TableDataSet;
using zv::sys::Dialogs;

TfrmBrwVedlegg::TfrmBrwVedlegg(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwVedlegg"));
    setWindowTitle(QStringLiteral("Vedlegg"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwVedlegg*>(
        CreateDataModule(&NewCreatedModule<TdmBrwVedlegg>, QStringLiteral("dmBrwVedlegg")));
    SetListDataSet(dm->tNMkVedl);
    gridModel->setColumns(TdmBrwVedlegg::Columns());
    PrimaryKey = QStringLiteral("NMKVEDL");
    // Attachments are made by adding files to the card, never here.
    DataSetInsert1->setVisible(false);

    acScan = new QAction(QStringLiteral("Skann dokument"), this);
    acScan->setObjectName(QStringLiteral("acScan"));
    acScan->setToolTip(QStringLiteral("Skann inn et dokument"));
    acScan->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    connect(acScan, &QAction::triggered, this, [this] { ScanDocument(); });
    tbBrowse->addAction(acScan);
    Data1->addAction(acScan);

    acEndreMerknad = new QAction(QStringLiteral("Endre merknad"), this);
    acEndreMerknad->setObjectName(QStringLiteral("acEndreMerknad"));
    acEndreMerknad->setShortcut(QKeySequence(QStringLiteral("Ctrl+F5")));
    connect(acEndreMerknad, &QAction::triggered, this, [this] { EditRemark(); });
    addAction(acEndreMerknad);
    popGrid->clear();
    popGrid->addAction(acEndreMerknad);
    connect(popGrid, &QMenu::aboutToShow, this, [this] { UpdateRowActions(); });
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this] { UpdateRowActions(); });
    UpdateRowActions();
}

bool TfrmBrwVedlegg::IsScanKey(const QKeyEvent* event) const
{
    return acScan->isEnabled() && event->keyCombination() == acScan->shortcut()[0];
}

bool TfrmBrwVedlegg::event(QEvent* event)
{
    // Claimed before any shortcut sees it, the key comes back as a key press.
    if (event->type() == QEvent::ShortcutOverride && IsScanKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return TfrmBrowse::event(event);
}

void TfrmBrwVedlegg::keyPressEvent(QKeyEvent* event)
{
    if (IsScanKey(event)) {
        event->accept();
        acScan->trigger();
        return;
    }
    TfrmBrowse::keyPressEvent(event);
}

TdmBrwVedlegg* TfrmBrwVedlegg::Module() const
{
    return static_cast<TdmBrwVedlegg*>(DataModule);
}

void TfrmBrwVedlegg::UpdateRowActions()
{
    const TableDataSet* t = ListTable();
    acEndreMerknad->setEnabled(t && t->active() && !t->isEmpty() && FormHasRight(Kind, rtChange));
}

QString TfrmBrwVedlegg::ZipPath() const
{
    if (!ParentDataSet || !ParentDataSet->active())
        return {};
    const QString doc = ArchiveDocumentPath(DocPath, *ParentDataSet);
    return doc.endsWith(QLatin1Char('/')) ? QString() : CardAttachments::ZipPath(doc);
}

void TfrmBrwVedlegg::OpenRow()
{
    TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty())
        return;
    const QString name = ShownText(*t, "FILNAVN").trimmed();
    const QString zip = ZipPath();
    if (name.isEmpty() || zip.isEmpty())
        return;
    QString file;
    try {
        const zv::office::ZipArchive archive = zv::office::ZipArchive::open(zip);
        const int entry = CardAttachments::FindEntry(archive, name, t->codePage());
        file = archive.extract(entry >= 0 ? archive.entries()[entry].fileName : name, CardAttachments::ExtractionFolder());
    } catch (const zv::office::OfficeError& e) {
        Dialogs::current().message(e.message());
        return;
    }
    TArchiveDocuments::current().Open(file);
}

void TfrmBrwVedlegg::DeleteRecords()
{
    TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty() || !CanDelete()) {
        TfrmBrowse::DeleteRecords();
        return;
    }
    // The rows the base deletes: every marked row when two or more are
    // marked, else the current one.
    std::vector<zv::db::Bookmark> rows;
    if (Model()->markedCount() > 1)
        rows = Model()->markedBookmarks();
    else
        rows.push_back(t->recNo());
    std::erase_if(rows, [t](zv::db::Bookmark b) { return !t->bookmarkValid(b); });
    if (rows.empty())
        return;
    const QString question = rows.size() > 1
                                 ? QStringLiteral("Slette disse ") + QString::number(rows.size()) + QStringLiteral(" postene?")
                                 : QStringLiteral("Slette ") + CurrentRowName() + QStringLiteral("?");
    if (!Dialogs::current().yesNo(question, zv::sys::applicationTitle(), zv::sys::DialogButton::No))
        return;
    QString refused;
    if (!DeleteAttachments(*t, rows, refused))
        Dialogs::current().message(refused);
    Model()->clearMarks();
    t->refresh();
    UpdateActions();
}

// Each row goes with its entry in the card's archive, all or nothing: the
// document area must be there, every row locked and the archive readable
// before anything is deleted; the rows are deleted, then the archive is
// written in one go, and when that fails the rows come back.
bool TfrmBrwVedlegg::DeleteAttachments(TableDataSet& t, const std::vector<zv::db::Bookmark>& rows, QString& refused)
{
    if (!DocumentAreaSet(DocPath)) {
        refused = DocumentAreaMissingText();
        return false;
    }
    if (!DocumentAreaReachable(DocPath)) {
        refused = DocumentAreaUnreachableText(DocPath, true);
        return false;
    }
    std::vector<zv::db::Bookmark> locked;
    struct Unlock {
        TableDataSet& t;
        std::vector<zv::db::Bookmark>& rows;
        ~Unlock()
        {
            for (zv::db::Bookmark b : rows)
                t.unlockRecord(b);
        }
    } unlock{t, locked};
    for (zv::db::Bookmark b : rows) {
        if (!t.lockRecord(b)) {
            refused = t.lockedRecordText(b);
            return false;
        }
        locked.push_back(b);
    }

    // An entry goes when no row left names it.
    const std::set<zv::db::Bookmark> going(rows.begin(), rows.end());
    QSet<QString> kept;
    QStringList gone;
    for (zv::db::Bookmark b : t.bookmarks())
        t.visitRow(b, [&] {
            const QString name = ShownText(t, "FILNAVN").trimmed();
            if (!going.count(b))
                kept.insert(name);
            else if (!name.isEmpty() && !gone.contains(name))
                gone << name;
        });
    gone.removeIf([&](const QString& name) { return kept.contains(name); });

    const QString notDeleted = rows.size() > 1 ? QStringLiteral("Vedleggene er ikke slettet:\r")
                                               : QStringLiteral("Vedlegget er ikke slettet:\r");
    const QString zip = ZipPath();
    std::optional<zv::office::ZipArchive> archive;
    bool changed = false;
    try {
        if (!gone.isEmpty() && !zip.isEmpty() && ArchiveFiles::Exists(zip)) {
            archive.emplace(zv::office::ZipArchive::open(zip));
            for (const QString& name : gone) {
                const int entry = CardAttachments::FindEntry(*archive, name, t.codePage());
                changed = (entry >= 0 && archive->remove(archive->entries()[entry].fileName)) || changed;
            }
        }
    } catch (const zv::office::OfficeError& e) {
        refused = notDeleted + e.message();
        return false;
    }

    TWriteUndo undo;
    const auto takeBack = [&](const QString& why) {
        const QStringList left = undo.Undo();
        refused = notDeleted + why;
        if (!left.isEmpty())
            refused += QStringLiteral("\rKunne ikke gjenopprette: ") + left.join(QStringLiteral("; "));
        return false;
    };
    try {
        for (zv::db::Bookmark b : rows) {
            t.gotoBookmark(b);
            undo.Deleting(t);
            t.deleteRecord();
        }
        if (changed)
            archive->commit();
    } catch (const zv::office::OfficeError& e) {
        return takeBack(e.message());
    } catch (const zv::db::DataError& e) {
        return takeBack(e.message());
    } catch (const std::exception& e) {
        return takeBack(QString::fromUtf8(e.what()));
    }
    return true;
}

void TfrmBrwVedlegg::EditRemark()
{
    TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty() || !FormHasRight(Kind, rtChange))
        return;
    QString remark = t->field(QStringLiteral("MERKNAD")).asString();
    if (!Dialogs::current().inputQuery(QStringLiteral("Merknad"), QStringLiteral("Skri inn en merknad:"), remark))
        return;
    const uint32_t recno = t->recNo();
    if (!t->lockRecord(recno)) {
        Dialogs::current().message(t->lockedRecordText(recno));
        return;
    }
    try {
        t->edit();
        t->field(QStringLiteral("MERKNAD")).setValue(remark);
        t->post();
    } catch (const std::exception& e) {
        if (t->editing())
            t->cancel();
        Dialogs::current().message(QStringLiteral("Merknaden ble ikke lagret:\r") + QString::fromUtf8(e.what()));
    }
    t->unlockRecord(recno);
}

void TfrmBrwVedlegg::ScanDocument()
{
    auto* card = qobject_cast<TfrmEdtArkiv*>(ParentForm.data());
    if (!card)
        return;
    // A scan the card's archive took lives on there only: a copy of a
    // letter left in the work folder would outlive the card's rights. One
    // the archive did not take stays, and the user learns where.
    for (const QString& file : TArchiveDocuments::current().ScanAttachments(this)) {
        if (card->AddAttachmentFile(this, file))
            QFile::remove(file);
        else if (QFile::exists(file))
            Dialogs::current().message(QStringLiteral("Det skannede dokumentet er lagret som ") + file);
    }
}
