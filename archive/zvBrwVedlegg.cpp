#include "zvBrwVedlegg.h"

#include "ArchiveDocuments.h"
#include "ArchiveModules.h"
#include "CardAttachments.h"
#include "zvEdtArkiv.h"
#include "zvdmBrwVedlegg.h"

#include "core/ArchiveDocumentPath.h"
#include "core/FieldText.h"
#include "core/uGlobals.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/ListReadRight.h"
#include "office/OfficeError.h"
#include "office/ZipArchive.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QFile>
#include <QHash>
#include <QSet>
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
        file = archive.extract(name, CardAttachments::ExtractionFolder());
    } catch (const zv::office::OfficeError& e) {
        Dialogs::current().message(e.message());
        return;
    }
    TArchiveDocuments::current().Open(file);
}

void TfrmBrwVedlegg::DeleteRecords()
{
    TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) {
        TfrmBrowse::DeleteRecords();
        return;
    }
    // The rows the base deletes: every marked row when two or more are
    // marked, else the current one. Each deleted row takes its entry out of
    // the card's archive, all in one write, unless a row still kept names
    // the same entry.
    std::vector<zv::db::Bookmark> rows;
    if (Model()->markedCount() > 1)
        rows = Model()->markedBookmarks();
    else
        rows.push_back(t->recNo());
    QHash<zv::db::Bookmark, QString> names;
    for (zv::db::Bookmark b : rows)
        if (t->bookmarkValid(b))
            t->visitRow(b, [&] { names.insert(b, ShownText(*t, "FILNAVN").trimmed()); });
    const QString zip = ZipPath();
    TfrmBrowse::DeleteRecords();
    if (zip.isEmpty() || !ArchiveFiles::Exists(zip))
        return;
    QSet<QString> kept;
    for (zv::db::Bookmark b : t->bookmarks())
        t->visitRow(b, [&] { kept.insert(ShownText(*t, "FILNAVN").trimmed()); });
    QStringList gone;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (!t->shows(it.key()) && !it.value().isEmpty() && !kept.contains(it.value()) && !gone.contains(it.value()))
            gone << it.value();
    if (gone.isEmpty())
        return;
    try {
        zv::office::ZipArchive archive = zv::office::ZipArchive::open(zip);
        bool changed = false;
        for (const QString& name : gone)
            changed = archive.remove(name) || changed;
        if (changed)
            archive.commit();
    } catch (const zv::office::OfficeError& e) {
        Dialogs::current().message(QStringLiteral("Vedlegget er fjernet fra listen, men ikke fra arkivet:\r") + e.message());
    }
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
