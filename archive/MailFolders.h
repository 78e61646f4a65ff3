// The mail folders of the data folder: a mail-server program outside this
// system writes every received message into "mail/in" and every sent one
// into "mail/out", one Internet message file (".eml") each. These rules
// read the folders for the mail-folder dialog (TfrmDlgEpost) and save a
// message's attachment for viewing; they never change a message file.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv::mail {
struct MailAttachment;
}

// One message of the folders as the dialog lists it.
struct TMailFolderRow {
    bool Incoming = true;
    QString Path;               // the message file
    bool Readable = true;       // false: the file could not be read as a message
    QString Problem;            // why, when not readable
    QString From;
    QString Subject;
    QDateTime Date;             // invalid when the message has none
    bool HasAttachment = false;
    QString FirstAttachment;    // the first attachment's name as the message gives it
    // The date as the list shows it: "dd.MM.yy hh:mm".
    QString DateText() const;
};

namespace MailFolders {

// The message files of one folder ("mail/in" or "mail/out" below the data
// folder, found without regard to letter case): regular files named *.eml
// in any letter case, links and other kinds of entry left out, in name
// order. Empty when the folder is missing.
QStringList MessageFiles(const QString& dataPath, bool incoming);
// One message file read for its row; a file that cannot be read gives a row
// marked unreadable, never an error.
TMailFolderRow ReadRow(const QString& path, bool incoming);
// The rows of both folders: received messages first.
QList<TMailFolderRow> ReadFolders(const QString& dataPath);

// The rows in the order of a list column: 2 the sender, 3 the subject
// (text without regard to letter case), 4 the date; any other column keeps
// the order as it is.
void SortRows(QList<TMailFolderRow>& rows, int column);

// Writes an attachment into `folder` under its safe name (the base name
// only, separators and control characters removed), readable and writable
// by the owner only and never executable; an earlier file of that name is
// replaced. The file's path; empty when it could not be written.
QString SaveAttachment(const zv::mail::MailAttachment& attachment, const QString& folder);
// Whether a file is a program or a launcher by its content or name (an
// executable, a script, a desktop launcher, a Windows program or installer,
// a Java archive): the desktop would run it rather than show it.
bool IsProgramFile(const QString& path);

} // namespace MailFolders
