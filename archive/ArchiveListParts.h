// What the two archive lists share: the read right they need, the icon of a
// card's kind in the grid, the code tables of the "Data" menu, the document
// of the current row, and "Status til Behandlet" over marked rows.
#pragma once

#include "db/DataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

class QMenu;
class QWidget;

namespace zv::db {
class TableDataSet;
}

namespace ArchiveList {

// Throws TZvError when the user may not read the archive: a list of cards
// or cases is never made for such a user.
void RequireReadRight();

// Adds "Tabeller" to `data`: the K-code tables ("K-Koder": "Tilleggskoder",
// "Fagkoder", "Felleskoder") when the office files by K-codes, else
// "Arkivkoder"; with `divTekster` also "Div tekster".
QMenu* AddCodeTables(QMenu* data, bool kcodes, bool divTekster);

// The main document of the current card of an NMK01 list ("" when the list
// has no card).
QString CurrentDocument(const zv::db::TableDataSet& cards);

// "Status til Behandlet" on the marked cards: each one not handled yet is
// locked, gets status "B" and the status date `now`, and is written. A card
// another workstation holds is skipped; the journal keys of the skipped
// cards come back ("26/00012").
QStringList SetHandled(zv::db::TableDataSet& cards, const std::vector<zv::db::Bookmark>& marked,
                       const QDateTime& now);

} // namespace ArchiveList

// Draws the kind column of an archive list: an image chosen by the first
// letter of the kind instead of the letter (a kind without an image keeps
// its letter).
class TArchiveKindDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Letter -> image number of the list's image list.
    TArchiveKindDelegate(QHash<QChar, int> images, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The image number the delegate draws for a kind; -1 for none.
    int ImageOf(const QString& innut) const;

private:
    QHash<QChar, int> images_;
};
