// TCardDocumentMove: the documents of an archive card (its main document
// and every companion beside it: PDF, attachment archive, Outlook message,
// scanned image, text document) follow the card when its registration date
// moves to another month, since the month names their folder. They move
// together or not at all: a move that cannot be made whole puts back what
// it moved, and a card whose save fails afterwards gets them back the same
// way (Undo), so no document is ever left where its card does not look.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TCardDocumentMove {
public:
    // Moves the documents of the card AAR/JRNLNR from their folder for the
    // registration date `from` to the folder for `to` (made when missing).
    // True when everything moved, or there was nothing to move; false, with
    // nothing moved and the reason in `refused`, when the document area
    // cannot be reached, the main document is open in a word processor, a
    // file of the same name is already in the new folder, or a move failed.
    bool Move(const QString& docPath, const QString& aar, const QString& jrnlnr, const QDate& from, const QDate& to,
              QString& refused);
    // Whether Move moved any file.
    bool Moved() const { return !moved_.empty(); }
    // Puts back what Move moved, last first; the files that could not be
    // put back (empty when all were).
    QStringList Undo();

private:
    std::vector<std::pair<QString, QString>> moved_;   // from, to
};
