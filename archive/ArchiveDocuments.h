// TArchiveDocuments: the one way the archive reaches the office documents of
// its cards (the main document and its companions): open, print, make by
// merge, send as an attachment. The archive's windows call only this
// interface; tests install their own.
//
// The standard implementation opens a document in the desktop's word
// processor and prints it through LibreOffice (office/WordProcessor.h); a
// failure is told to the user and answered with false. Making the main
// document starts with the template chooser; the merge of the card with the
// chosen template is the document merge's (SetArchiveCardMerge). A PDF of a
// document is made by LibreOffice; scanned pages become one PDF (SANE, the
// scan dialog). Functions of later parts say they are not available yet and
// change nothing.
//
// What needs no office program stays in the archive itself: whether a
// document exists, its read-only mark, deleting it.
#pragma once

#include "sys/Service.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class TArchiveDocuments {
public:
    virtual ~TArchiveDocuments() = default;

    static TArchiveDocuments& current() { return zv::sys::ServiceSlot<TArchiveDocuments>::current(); }
    static TArchiveDocuments& standard();

    // What the user is told when no document folder is set.
    static QString DocumentFolderMissingText();

    // False while there is no document layer (the windows may say so at once).
    virtual bool Available() const;
    // The desktop's "open" and "print" of a document; false (the user told) when it failed.
    virtual bool Open(const QString& path);
    virtual bool Print(const QString& path);
    // Makes the card's main document at `path` from a letter template chosen
    // by the user in the template chooser (template kind 'A'); false when
    // nothing was made ("Kun arkivkort" and "Avbryt" make nothing).
    virtual bool MergeArchiveCard(QWidget* owner, uint32_t cardRecNo, const QString& path);
    // A new mail to `recipient` with the document attached, shown to the user
    // to change and send; true when it was sent.
    virtual bool SendAsAttachment(const QString& path, const QString& recipient, const QString& subject,
                                  const QString& body);
    // Whether a PDF can be made of a document (LibreOffice is there).
    virtual bool CanMakePdf() const;
    // Makes the PDF `pdf` of `document`; false, and the user told that no
    // PDF was made and why, when it failed.
    virtual bool MakePdf(const QString& document, const QString& pdf);
    // Pages the user scans, written as one PDF at `pdfPath`; false when
    // nothing was written (no scanner, nothing scanned, a failure told).
    virtual bool ScanToPdf(QWidget* owner, const QString& caption, const QString& pdfPath);
    // Pages scanned for the attachments of a card, as files in the local
    // work folder that the card takes into its attachment archive (and then
    // removes); empty when nothing was scanned.
    virtual QStringList ScanAttachments(QWidget* owner);

protected:
    // The answer of a function that is not there yet: "Ikke tilgjengelig
    // ennå", and false.
    bool NotAvailable();
};

using TScopedArchiveDocuments = zv::sys::ScopedService<TArchiveDocuments>;

// The merge of one card with a chosen template into its main document, as
// the document merge does it; true when the document was made. Until one is
// set, a chosen template gets "Ikke tilgjengelig ennå".
using TArchiveCardMerge = std::function<bool(QWidget* owner, uint32_t cardRecNo, const QString& templatePath,
                                             const QString& documentPath)>;
void SetArchiveCardMerge(TArchiveCardMerge merge);
const TArchiveCardMerge& ArchiveCardMerge();

// The file side of a card's documents, which needs no office program.
namespace ArchiveFiles {

// Whether `path` is an existing file.
bool Exists(const QString& path);
// Whether a word processor has the document open (on any station).
bool InUse(const QString& path);
// Sets or takes off the read-only mark of the file; false when it could not.
bool SetReadOnly(const QString& path, bool on);
// Deletes the main document and those of its companions (.PDF, .TIFF, .ZIP,
// .MSG) that exist; the files that could not be deleted come back.
QStringList DeleteWithCompanions(const QString& mainDocument);

} // namespace ArchiveFiles
