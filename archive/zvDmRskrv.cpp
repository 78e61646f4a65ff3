/*
 * Drives one circular letter built from an archive card's document. WP1 opens the document.
 * PrepareMainDocument saves a copy, turns the card addressee's name, address, post line and code
 * into merge fields and saves the result as a template. RunMerge merges that template over the
 * recipients' tRsk table into flettet.doc and then logs the recipients. SendCircularMail stands
 * apart: it checks settings, then sends one mail per recipient with an address and logs each one
 * reached. The constructor points the merge object at dmRundskriv's tRsk and routes its progress
 * through Progress to OnProgress. All three work files lie in the local work folder.
 */
#include "zvDmRskrv.h"

#include "CircularLetters.h"
#include "uWordProcessor.h"
#include "zvDmRundskrv.h"

#include "core/uGlobals.h"

#include "db/TableDataSet.h"
#include "net/SmtpMail.h"
#include "office/OfficeError.h"
#include "office/TextDocument.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using zv::office::FindOptions;
using zv::office::OfficeError;
using zv::office::TextDocument;
using zv::sys::Dialogs;

namespace {

QString InLocalFolder(const char* name)
{
    // A blank LocalPath falls back to the system temp folder, so every work file has a folder to
    // go in.
    const QString base = LocalPath.trimmed().isEmpty() ? zv::sys::Folders::tempFolder() : LocalPath;
    return QDir(base).filePath(QString::fromLatin1(name));
}

} // namespace

TdmRskrv::TdmRskrv(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmRskrv"));
    WP1 = new TWordProcessor(this);
    WP1->setObjectName(QStringLiteral("WP1"));
    MergeClass1 = new TMergeClass(this);
    MergeClass1->setObjectName(QStringLiteral("MergeClass1"));
    MergeClass1->OnProgress = [this](int percent, const QString& message) { Progress(percent, message); };
    dmRundskriv = new TdmRundskriv(this);
    // The recipients module is created before its tRsk is handed to the merge object, so the merge
    // reads the same recipient table that Recipients and the logs use.
    dmRundskriv->DoCreate();
    MergeClass1->DataSet = dmRundskriv->tRsk;
}

TdmRskrv::~TdmRskrv() = default;

QString TdmRskrv::TempDocPath()
{
    return InLocalFolder("tempfil.doc");
}

QString TdmRskrv::TempDotPath()
{
    return InLocalFolder("tempfil.dot");
}

QString TdmRskrv::MergedDocPath()
{
    return InLocalFolder("flettet.doc");
}

void TdmRskrv::Progress(int percent, const QString& message)
{
    if (OnProgress)
        OnProgress(percent, message);
}

void TdmRskrv::OpenDocument(const QString& path)
{
    WP1->OpenDocument(path, 0);
    // OpenDocument reports nothing itself; the lack of an active document is the only sign of
    // failure. The driver is then marked as holding no document, so PrepareMainDocument will find
    // none.
    if (!WP1->ActiveDocument()) {
        Dialogs::current().message(QStringLiteral("Kunne ikke åpne ") + path);
        WP1->SetDocOpen(false);
    }
}

void TdmRskrv::PrepareMainDocument(const QString& code, const QString& name, const QString& postLine,
                                   const QString& address)
{
    TextDocument* doc = WP1->ActiveDocument();
    // Without an open document nothing is prepared and no error is raised.
    if (!doc)
        return;
    // The guard disconnects the word processor on every exit, including each throw below.
    struct Release {
        TWordProcessor* wp;
        ~Release() { wp->Disconnect(); }
    } release{WP1};
    const QString asTemplate = QStringLiteral("Kunne ikke lagre ") + DocumentPath + QStringLiteral(" som mal!");
    try {
        // The untouched copy is saved before the name checks, so tempfil.doc is written even when
        // the letter is then refused.
        doc->save(TempDocPath(), TextDocument::SaveMode::Replace);
    } catch (const OfficeError&) {
        throw TZvError(asTemplate);
    }
    if (name.trimmed().isEmpty() || address.trimmed().isEmpty() || postLine.trimmed().isEmpty())
        throw TZvError(QStringLiteral("Kan ikke flette et hoveddokument uten navn og adresse!"));
    // Only the first line of the split name becomes field F01. A second line is removed from the
    // text, so each merged letter does not keep the card addressee's own second line beneath the
    // recipient's name.
    const auto [firstLine, secondLine] = CircularLetters::SplitName(name);
    FindOptions exact;
    // Matching is case-sensitive and whole-word, so a fragment inside another word is never turned
    // into a field.
    exact.matchCase = true;
    exact.wholeWord = true;
    // Every copy would carry the card addressee's own lines where one of
    // them is not found: such a letter is no circular.
    QStringList missing;
    if (!doc->replaceTextWithField(firstLine.trimmed(), QStringLiteral("F01"), exact))
        missing << QStringLiteral("navnet");
    if (!secondLine.isEmpty())
        doc->replaceText(secondLine, QString(), exact);
    if (!doc->replaceTextWithField(address.trimmed(), QStringLiteral("F02"), exact))
        missing << QStringLiteral("adressen");
    if (!doc->replaceTextWithField(postLine.trimmed(), QStringLiteral("F03"), exact))
        missing << QStringLiteral("poststedet");
    // The code is optional: when it is given but not found, that is not reported.
    if (!code.trimmed().isEmpty())
        doc->replaceTextWithField(code.trimmed(), QStringLiteral("F04"), exact);
    // Every missing part is reported at once. For example, with the name and the post line both
    // missing, the message is "Fant ikke navnet, poststedet i brevet.", and no template is saved.
    if (!missing.isEmpty())
        throw TZvError(QStringLiteral("Fant ikke ") + missing.join(QStringLiteral(", ")) + QStringLiteral(" i brevet."));
    try {
        // The template is saved only after all three required fields were placed; a save error is
        // raised with the same message as for the first copy.
        doc->save(TempDotPath(), TextDocument::SaveMode::Replace);
    } catch (const OfficeError&) {
        throw TZvError(asTemplate);
    }
}

bool TdmRskrv::RunMerge()
{
    // The merge writes flettet.doc and replaces any earlier one, so each circular overwrites the
    // previous result.
    MergeClass1->NewDoc = MergedDocPath();
    MergeClass1->ReplaceNewDoc = true;
    MergeClass1->OpenDocument(TempDotPath(), 0);
    // Both failures return false before logging, so recipients are logged only for a merge that
    // produced its letters.
    if (!MergeClass1->ActiveDocument())
        return false;
    if (!MergeClass1->Merge())
        return false;
    // A failed log does not undo the merge. The letters exist, so the user is warned and the
    // result stays true.
    try {
        dmRundskriv->LogRecipients(DocumentPath);
    } catch (const std::exception& e) {
        Dialogs::current().warning(QStringLiteral("Rundskrivet er flettet, men mottakerne ble ikke registrert på arkivkortet:\r")
                                   + QString::fromUtf8(e.what()));
    }
    return true;
}

bool TdmRskrv::ConfirmMissingEmails()
{
    QStringList lacking;
    for (const TdmRundskriv::Recipient& r : dmRundskriv->Recipients())
        if (r.Email.trimmed().isEmpty())
            lacking << r.Name;
    // An empty question means every recipient has an address, and the check passes without asking.
    const QString question = CircularLetters::MissingEmailsQuestion(lacking);
    return question.isEmpty() || Dialogs::current().yesNo(question, QStringLiteral("E-post adresser..."));
}

int TdmRskrv::SendCircularMail(const QString& attachment, const QString& subject, const QString& body)
{
    // The checks run in order: the question about missing addresses, then the server, then the
    // sender. Any refusal returns 0 before a mail is built.
    if (!ConfirmMissingEmails())
        return 0;
    if (SmtpServer.trimmed().isEmpty()) {
        Dialogs::current().error(QStringLiteral("Det er ikke satt noen SMTP-server i innstillingene."));
        return 0;
    }
    if (MyAddr.trimmed().isEmpty()) {
        Dialogs::current().error(QStringLiteral("Din e-postadresse er ikke satt i innstillingene."));
        return 0;
    }
    zv::net::MailMessage mail;
    mail.server = SmtpServer;
    mail.from = MyAddr.trimmed();
    mail.subject = subject.trimmed();
    mail.body = body;
    // An attachment that cannot be opened is left out, and the mail goes with its text alone.
    if (QFile file(attachment); file.open(QIODevice::ReadOnly))
        mail.attachments.append({CircularLetters::AttachmentName(attachment), file.readAll(),
                                 QStringLiteral("application/vnd.oasis.opendocument.text")});
    // The list is read once. The same message is reused with only its To changed, so each
    // recipient gets a mail of their own and sees no other address.
    const QVector<TdmRundskriv::Recipient> recipients = dmRundskriv->Recipients();
    int sent = 0;
    int done = 0;
    QStringList failed;
    for (const TdmRundskriv::Recipient& r : recipients) {
        // done counts every recipient, skipped ones included, so the percentage follows the list.
        // With four recipients the third gives 3*100/4 = 75. qMax keeps the divisor at least 1.
        ++done;
        if (r.Email.trimmed().isEmpty())
            continue;
        Progress(done * 100 / qMax(1, int(recipients.size())), QStringLiteral("Sender til ") + r.Email.trimmed());
        // Events are processed before each blocking send, so the progress text is shown while the
        // mailing runs.
        QCoreApplication::processEvents();
        mail.to = r.Email.trimmed();
        const zv::net::MailResult result = zv::net::sendMail(mail);
        // A refused send is recorded with name, address and reason, and the loop goes on to the
        // next recipient.
        if (!result.ok) {
            failed << r.Name.trimmed() + QStringLiteral(" <") + mail.to + QStringLiteral(">: ") + result.error;
            continue;
        }
        ++sent;
        try {
            // Only a mail the server took is logged. A failed log still counts as sent but is
            // listed among the failures.
            dmRundskriv->LogMailRecipient(DocumentPath, r.Code);
        } catch (const std::exception& e) {
            failed << r.Name.trimmed() + QStringLiteral(": sendt, men ikke registrert (") + QString::fromUtf8(e.what())
                          + QLatin1Char(')');
        }
    }
    // The warning names every failure, separated by carriage returns; when there are none, only
    // the count is shown.
    if (!failed.isEmpty())
        Dialogs::current().warning(QStringLiteral("Rundskrivet ble sendt til ") + QString::number(sent)
                                   + QStringLiteral(" mottakere, men ikke til:\r") + failed.join(QLatin1Char('\r')));
    else
        Dialogs::current().information(QStringLiteral("Rundskrivet er sendt til ") + QString::number(sent)
                                       + QStringLiteral(" mottakere."));
    return sent;
}
