#include "zvFrmDlgEpost.h"

#include "ArchiveDocuments.h"
#include "ArchiveLookups.h"
#include "CardAttachments.h"
#include "zvEdtArkiv.h"

#include "core/ArchiveDocumentPath.h"
#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "db/TextFit.h"
#include "framework/VxLookUp.h"
#include "framework/uFormServices.h"
#include "mail/MailMessage.h"
#include "office/OfficeError.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

enum Column { ColKind, ColAttachment, ColFrom, ColSubject, ColDate };

// The row's index in rows_, kept on the list item.
constexpr int kRowRole = Qt::UserRole + 1;

QAction* ToolAction(QToolBar* bar, const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon)
{
    QAction* a = bar->addAction(bar->style()->standardIcon(icon), text);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint.isEmpty() ? text : hint);
    return a;
}

// A mail's subject as a card's title: what the tables cannot hold made
// storable (an emoji, a dash of a mislabelled mail), as every name and title
// the archive takes from outside, and cut to the field's width.
QString CardTitle(const TableDataSet& card, const QString& subject)
{
    const zv::db::Field& title = card.field(QStringLiteral("OVERSKRIFT"));
    const QString text = zv::db::storableText(subject.simplified(), card.codePage());
    return title.size() > 0 ? text.left(title.size()) : text;
}

} // namespace

TfrmDlgEpost::TfrmDlgEpost(QWidget* parent) : TfrmDlgBase(parent)
{
    setObjectName(QStringLiteral("frmDlgEpost"));
    setWindowTitle(QStringLiteral("Utilordnet epost"));
    resize(760, 420);
    Panel2->hide();
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    CreateToolBar();
    layout->addWidget(ToolBar1);
    CreateList();
    layout->addWidget(lv, 1);
    StatusBar1 = new QStatusBar(Panel1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    CreateLookup();
}

void TfrmDlgEpost::CreateToolBar()
{
    ToolBar1 = new QToolBar(Panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(32, 32));
    QAction* file = ToolAction(ToolBar1, "ToolButton1", QStringLiteral("&Arkiver"),
                               QStringLiteral("Lagrer valgt melding som akrivkort"), QStyle::SP_DialogSaveButton);
    QAction* refresh = ToolAction(ToolBar1, "ToolButton5", QStringLiteral("&Oppfrisk"), QString(), QStyle::SP_BrowserReload);
    ToolBar1->addSeparator();
    QAction* remove = ToolAction(ToolBar1, "ToolButton2", QStringLiteral("Slett fra listen"),
                                 QStringLiteral("Fjern eposten fra videre  behandling i Zorv"), QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    QAction* close = ToolAction(ToolBar1, "ToolButton3", QStringLiteral("&Lukk"), QStringLiteral("Lukk denne dialogen"),
                                QStyle::SP_DialogCloseButton);
    connect(file, &QAction::triggered, this, [this] { FileMessage(); });
    connect(refresh, &QAction::triggered, this, [this] { FillList(); });
    connect(remove, &QAction::triggered, this, [this] { RemoveMessage(); });
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

void TfrmDlgEpost::CreateList()
{
    lv = new QTreeWidget(Panel1);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setHeaderLabels({QStringLiteral("Inn/Ut"), QString(), QStringLiteral("Fra"), QStringLiteral("Emne"),
                         QStringLiteral("Mottatt")});
    lv->headerItem()->setIcon(ColAttachment, style()->standardIcon(QStyle::SP_FileIcon));
    lv->header()->resizeSection(ColKind, 60);
    lv->header()->resizeSection(ColAttachment, 30);
    lv->header()->resizeSection(ColFrom, 250);
    lv->header()->resizeSection(ColSubject, 250);
    lv->header()->resizeSection(ColDate, 100);
    lv->header()->setSectionsClickable(true);
    connect(lv->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { OpenMessage(); });
    popup = new QMenu(lv);
    popup->setObjectName(QStringLiteral("popup"));
    connect(popup, &QMenu::aboutToShow, this, [this] { FillPopup(); });
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->popup(lv->viewport()->mapToGlobal(at)); });
}

void TfrmDlgEpost::CreateLookup()
{
    lookAdr = new TVxLookUp(Panel1);
    lookAdr->setObjectName(QStringLiteral("lookAdr"));
    lookAdr->hide();
    ArchiveLookups::Addressee(*lookAdr, false);
}

void TfrmDlgEpost::showEvent(QShowEvent* event)
{
    TfrmDlgBase::showEvent(event);
    FillList();
    SortColumn = -1;
}

// ---------------------------------------------------------------- the list

void TfrmDlgEpost::FillList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rows_ = MailFolders::ReadFolders(DataPath);
    QApplication::restoreOverrideCursor();
    ShowRows();
}

void TfrmDlgEpost::ShowRows()
{
    lv->clear();
    const QIcon in = style()->standardIcon(QStyle::SP_ArrowDown);
    const QIcon out = style()->standardIcon(QStyle::SP_ArrowUp);
    const QIcon attachment = style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < rows_.size(); ++i) {
        const TMailFolderRow& row = rows_[i];
        auto* item = new QTreeWidgetItem(lv);
        item->setText(ColKind, row.Incoming ? QStringLiteral("Inn") : QStringLiteral("Ut"));
        item->setIcon(ColKind, row.Incoming ? in : out);
        if (row.HasAttachment)
            item->setIcon(ColAttachment, attachment);
        item->setData(ColKind, kRowRole, i);
        if (!row.Readable) {
            item->setText(ColFrom, QFileInfo(row.Path).fileName());
            item->setText(ColSubject, QStringLiteral("Kan ikke leses: ") + row.Problem);
            for (int c = 0; c < lv->columnCount(); ++c)
                item->setForeground(c, QColor(Qt::red));
            continue;
        }
        item->setText(ColFrom, row.From);
        item->setText(ColSubject, row.Subject);
        item->setText(ColDate, row.DateText());
    }
    StatusBar1->showMessage(QStringLiteral("%1 meldinger").arg(rows_.size()));
}

void TfrmDlgEpost::SortByColumn(int column)
{
    SortColumn = column;
    const TMailFolderRow* selected = SelectedRow();
    const QString path = selected ? selected->Path : QString();
    MailFolders::SortRows(rows_, column);
    ShowRows();
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (rows_[lv->topLevelItem(i)->data(ColKind, kRowRole).toInt()].Path == path && !path.isEmpty())
            lv->setCurrentItem(lv->topLevelItem(i));
}

const TMailFolderRow* TfrmDlgEpost::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = lv->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int index = items.first()->data(ColKind, kRowRole).toInt();
    return index >= 0 && index < rows_.size() ? &rows_[index] : nullptr;
}

// ---------------------------------------------------------------- reading and removing

void TfrmDlgEpost::OpenMessage()
{
    if (const TMailFolderRow* row = SelectedRow())
        TArchiveDocuments::current().Open(row->Path);
}

void TfrmDlgEpost::RemoveMessage()
{
    const TMailFolderRow* row = SelectedRow();
    if (!row)
        return;
    // The message by its subject; one that cannot be read, or has none, by its file.
    const QString subject = row->Readable ? row->Subject.simplified() : QString();
    const QString name = subject.isEmpty() ? QFileInfo(row->Path).fileName() : subject;
    if (!Dialogs::current().yesNo(QStringLiteral("Slette e-posten «") + name + QStringLiteral("»?"),
                                  QStringLiteral("Slette mail")))
        return;
    if (!QFile::remove(row->Path) && QFileInfo::exists(row->Path))
        Dialogs::current().error(QStringLiteral("Kunne ikke slette ") + row->Path, QStringLiteral("Slette mail"));
    FillList();
}

// ---------------------------------------------------------------- attachments

void TfrmDlgEpost::FillPopup()
{
    popup->clear();
    const TMailFolderRow* row = SelectedRow();
    if (!row || !row->Readable || !row->HasAttachment)
        return;
    try {
        const zv::mail::MailMessage m = zv::mail::ReadMessageFile(row->Path, zv::mail::AttachmentContent::NamesOnly);
        for (int i = 0; i < m.attachments.size(); ++i) {
            const QString name = m.attachments[i].fileName;
            QAction* item = popup->addAction(name);
            item->setToolTip(name);
            item->setData(i);
            connect(item, &QAction::triggered, this, [this, name] { OpenAttachment(name); });
        }
    } catch (const zv::mail::MailError& e) {
        Dialogs::current().message(e.message());
    }
}

void TfrmDlgEpost::OpenAttachment(const QString& name)
{
    const TMailFolderRow* row = SelectedRow();
    if (!row || !row->HasAttachment)
        return;
    zv::mail::MailMessage m;
    try {
        m = zv::mail::ReadMessageFile(row->Path);
    } catch (const zv::mail::MailError& e) {
        Dialogs::current().message(e.message());
        return;
    }
    for (const zv::mail::MailAttachment& attachment : m.attachments) {
        if (attachment.fileName.trimmed().toUpper() != name.trimmed().toUpper())
            continue;
        const QString file = MailFolders::SaveAttachment(attachment, CardAttachments::ExtractionFolder());
        if (file.isEmpty()) {
            Dialogs::current().message(QStringLiteral("Kunne ikke lagre vedlegget ") + zv::mail::SafeAttachmentName(name));
            return;
        }
        if (MailFolders::IsProgramFile(file)) {
            Dialogs::current().warning(QStringLiteral("Vedlegget ") + QFileInfo(file).fileName()
                                           + QStringLiteral(" er et program og åpnes ikke.\rDet er lagret i ")
                                           + QFileInfo(file).absolutePath(),
                                       QStringLiteral("Vedlegg"));
            return;
        }
        TArchiveDocuments::current().Open(file);
        return;
    }
}

// ---------------------------------------------------------------- filing

void TfrmDlgEpost::FileMessage()
{
    const TMailFolderRow* selected = SelectedRow();
    if (!selected) {
        Dialogs::current().error(QStringLiteral("Du må velge en epost først!"), QStringLiteral("Feil"));
        return;
    }
    const TMailFolderRow row = *selected;
    if (!row.Readable) {
        Dialogs::current().error(QStringLiteral("Meldingen kan ikke leses og kan ikke arkiveres."), QStringLiteral("Feil"));
        return;
    }
    if (!FormHasRight(akArkiv, rtCreate)) {
        Dialogs::current().error(QStringLiteral("Du har ikke rettigheter til å opprette arkivkort."), QStringLiteral("Feil"));
        return;
    }
    // The message goes into the card's archive in the document area: with
    // the area out of reach no card is made for it.
    if (!DocumentAreaReachable(DocPath)) {
        Dialogs::current().error(DocumentAreaSet(DocPath) ? DocumentAreaUnreachableText(DocPath) : DocumentAreaMissingText(),
                                 QStringLiteral("Feil"));
        return;
    }
    // Each search starts afresh: an addressee picked for an earlier message
    // files nothing when this search is cancelled.
    lookAdr->DialogResult = 0;
    lookAdr->ResultKey.clear();
    lookAdr->RunDialog = RunAddresseeSearch;
    lookAdr->OpenDialog();
    if (lookAdr->DialogResult != 1 || lookAdr->ResultKey.trimmed().isEmpty())
        return;
    const QString rekv = lookAdr->ResultKey;

    QString key;
    {
        TfrmEdtArkiv card(this);
        card.setWindowFlag(Qt::Window, true);
        TableDataSet* t = card.EditTable();
        try {
            t->append();
            t->field(QStringLiteral("REKV")).setValue(rekv);
            t->field(QStringLiteral("INNUT")).setValue(row.Incoming ? QStringLiteral("X") : QStringLiteral("Y"));
            t->field(QStringLiteral("REGDATO")).setValue(zv::sys::Clock::current().today());
            t->field(QStringLiteral("OVERSKRIFT")).setValue(CardTitle(*t, row.Subject));
            t->field(QStringLiteral("SAKSBEH")).setValue(SecClass ? SecClass->UserCode : QString());
            t->field(QStringLiteral("STATUS")).setValue(QStringLiteral("U"));
            if (!card.Save()) {
                if (t->editing())
                    t->cancel();
                return;
            }
            const QString aar = Text(*t, "AAR");
            key = (aar > QLatin1String("70") ? QStringLiteral("19") : QStringLiteral("20")) + aar + Text(*t, "JRNLNR");
            // The message is the card's attachment, listed with its subject.
            card.AttachFile(row.Path, Text(*t, "OVERSKRIFT").trimmed());
        } catch (const std::exception& e) {
            if (t->editing())
                t->cancel();
            Dialogs::current().error(QStringLiteral("Eposten ble ikke arkivert:\r") + QString::fromUtf8(e.what()),
                                     QStringLiteral("Feil"));
            return;
        }
    }
    if (!QFile::remove(row.Path) && QFileInfo::exists(row.Path))
        Dialogs::current().warning(QStringLiteral("Eposten er arkivert, men kunne ikke fjernes fra mappen:\r") + row.Path);
    FillList();
    ShowRecord(QStringLiteral("Arkiv"), key, QStringLiteral("NMK011"));
}
