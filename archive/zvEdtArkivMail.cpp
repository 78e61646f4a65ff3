// The archive card window's mail: mails dropped onto its attachment page
// are stored in the card's attachment archive, each with an attachment row;
// "&Åpne epost" opens the message a card filed from the mail folders holds.
#include "zvEdtArkiv.h"

#include "ArchiveDocuments.h"
#include "CardAttachments.h"
#include "zvMailDrop.h"
#include "zvdmEdtArkiv.h"

#include "core/ArchiveDocumentPath.h"
#include "core/FieldText.h"
#include "core/uGlobals.h"

#include "db/TableDataSet.h"
#include "db/TextFit.h"
#include "office/OfficeError.h"
#include "office/ZipArchive.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::office::OfficeError;
using zv::office::ZipArchive;
using zv::sys::Dialogs;

namespace {

// Removes a file when the step that made it ends, however it ends.
struct RemovedAtEnd {
    QString path;
    ~RemovedAtEnd()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

// ---------------------------------------------------------------- "&Åpne epost"

void TfrmEdtArkiv::BuildMailActions()
{
    acOpenMail = mnuDokument->addAction(QStringLiteral("&Åpne epost"));
    acOpenMail->setObjectName(QStringLiteral("acOpenMail"));
    connect(acOpenMail, &QAction::triggered, this, [this] { OpenMail(); });
}

bool TfrmEdtArkiv::IsMailCard()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty() || t->state() == DataSetState::Insert)
        return false;
    const QString kind = Text("INNUT").trimmed();
    return (kind == QLatin1String("X") || kind == QLatin1String("Y"))
           && ArchiveFiles::Exists(ArchiveDocumentPath(DocPath, *t, ArchiveExt::Zip));
}

// A card filed from the mail folders opens its message; every other card
// merges its document.
void TfrmEdtArkiv::UpdateMailActions()
{
    const bool mail = IsMailCard();
    acOpenMail->setVisible(mail);
    acMerge->setVisible(!mail);
}

void TfrmEdtArkiv::OpenMail()
{
    if (!IsMailCard())
        return;
    QString file;
    try {
        const ZipArchive archive = ZipArchive::open(ArchiveDocumentPath(DocPath, *EditTable(), ArchiveExt::Zip));
        for (const zv::office::ZipEntry& entry : archive.entries())
            if (entry.fileName.toUpper().contains(QLatin1String(".EML"))) {
                file = archive.extract(entry.fileName, CardAttachments::ExtractionFolder());
                break;
            }
    } catch (const OfficeError& e) {
        Dialogs::current().message(e.message());
        return;
    }
    if (file.isEmpty()) {
        Dialogs::current().message(QStringLiteral("Arkivkortet har ingen epost."));
        return;
    }
    TArchiveDocuments::current().Open(file);
}

// ---------------------------------------------------------------- the drop

bool TfrmEdtArkiv::HandleDropEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData() && MailDropAccepts(*drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData() || !MailDropAccepts(*drop->mimeData()))
            return false;
        drop->acceptProposedAction();
        DropOnCard(*drop->mimeData());
        return true;
    }
    default: return false;
    }
}

void TfrmEdtArkiv::DropOnCard(const QMimeData& data)
{
    const TMailDrop drop = MailDropRead(data);
    if (!drop.HeldMail()) {
        for (const QString& file : drop.Files)
            if (!AddAttachmentFile(this, file))
                break;
        return;
    }
    if (!TakesAttachments())
        return;
    for (const TDroppedMail& mail : drop.Mails) {
        try {
            StoreDroppedMail(mail);
        } catch (const std::exception& e) {
            Dialogs::current().message(QStringLiteral("Feil i drop av fil til vedlegg: ") + QString::fromUtf8(e.what()));
        }
    }
    for (const QString& file : drop.Files)
        if (!AddAttachmentFile(this, file))
            break;
    if (!drop.Unreadable.isEmpty())
        Dialogs::current().warning(QStringLiteral("Disse meldingene kunne ikke leses og er ikke lagt til:\r")
                                   + drop.Unreadable.join(QLatin1Char('\r')));
    RefreshAttachments();
}

// The mail as one entry of the card's archive under a name no other entry
// has, then its row with the title the user gives (offered: the mail's
// subject).
void TfrmEdtArkiv::StoreDroppedMail(const TDroppedMail& mail)
{
    const QString document = DocumentPath();
    QString refused;
    if (!MakeDocumentFolder(DocPath, document, refused))
        throw OfficeError(refused);
    const QString zip = CardAttachments::ZipPath(document);
    QStringList taken = AttachmentRowNames();
    if (ArchiveFiles::Exists(zip)) {
        const ZipArchive archive = ZipArchive::open(zip);
        for (const zv::office::ZipEntry& entry : archive.entries())
            taken << entry.fileName;
    }
    const QString entry = DroppedMailEntryName(mail.MailKind, QFileInfo(document).fileName(),
                                               int(AttachmentRowNames().size()) + 1, taken);
    RemovedAtEnd written;
    QTemporaryDir copyFolder(zv::sys::Folders::privateTempFolder() + QStringLiteral("/mail-XXXXXX"));
    if (!copyFolder.isValid())
        throw OfficeError(QStringLiteral("Fant ingen privat mappe for midlertidige filer."));
    written.path = copyFolder.filePath(entry);
    if (mail.MailKind == TDroppedMail::Kind::Text) {
        if (!WriteBytes(written.path, mail.Text.toUtf8()))
            throw OfficeError(QStringLiteral("Kunne ikke skrive ") + written.path);
    } else if (mail.File.isEmpty()) {
        if (!WriteBytes(written.path, mail.Data))
            throw OfficeError(QStringLiteral("Kunne ikke skrive ") + written.path);
    } else if (!QFile::copy(mail.File, written.path)) {
        // The user's message file stays where it was; a copy under the
        // entry's name goes into the archive.
        throw OfficeError(QStringLiteral("Kunne ikke kopiere ") + mail.File);
    }
    AddToZip(written.path, false);
    QString title = zv::db::storableText(mail.Subject.simplified(), NameCodePage());
    if (!Dialogs::current().inputQuery(QStringLiteral("Vedlegg"),
                                       QStringLiteral("Skriv inn en enkel overskrift/tittel for vedlegget:"), title))
        title = QStringLiteral("Epost ") + mail.Sender;
    AppendRowOfNewEntry(entry, title);
}
