/*
 * Helpers shared by the archive lists, and the delegate that draws a card's kind as an icon.
 * RequireReadRight guards the making of a list by throwing. The menu actions of AddCodeTables
 * reach the global dmLookup only when clicked. SetHandled walks marked bookmarks and moves the
 * card dataset's current record as it goes. The delegate maps the first letter of the kind to an
 * image number, and that number to a standard style icon.
 */
#include "ArchiveListParts.h"

#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "framework/uFormServices.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyle>

namespace ArchiveList {

void RequireReadRight()
{
    if (!FormHasRight(akArkiv, rtRead))
        throw TZvError(QStringLiteral("Du har ikke adgang til arkivet."));
}

QMenu* AddCodeTables(QMenu* data, bool kcodes, bool divTekster)
{
    QMenu* tables = data->addMenu(QStringLiteral("Tabeller"));
    tables->setObjectName(QStringLiteral("Tabeller1"));
    auto code = [](QMenu* menu, const QString& text, const QString& hint) {
        QAction* a = menu->addAction(text);
        a->setToolTip(hint);
        // The hint is captured by value and dmLookup is tested only when the action fires. The
        // chosen code is not used afterwards. For example, hint "c" looks up "cKoder".
        QObject::connect(a, &QAction::triggered, menu, [hint] {
            QString chosen;
            if (dmLookup)
                dmLookup->LookupCode(hint + QStringLiteral("Koder"), chosen);
        });
        return a;
    };
    if (kcodes) {
        QMenu* k = tables->addMenu(QStringLiteral("K-Koder"));
        k->setObjectName(QStringLiteral("KKoder1"));
        code(k, QStringLiteral("Tilleggskoder"), QStringLiteral("c"));
        code(k, QStringLiteral("Fagkoder"), QStringLiteral("b"));
        code(k, QStringLiteral("Felleskoder"), QStringLiteral("a"));
    } else {
        code(tables, QStringLiteral("Arkivkoder"), QStringLiteral("M"));
    }
    if (divTekster) {
        QAction* div = tables->addAction(QStringLiteral("Div tekster"));
        QObject::connect(div, &QAction::triggered, tables, [] {
            QString chosen;
            if (dmLookup)
                dmLookup->LookupCode(QStringLiteral("Divtekster"), chosen);
        });
    }
    return tables;
}

QString CurrentDocument(const zv::db::TableDataSet& cards)
{
    // An inactive or empty dataset gives an empty path, so no fields are read without a current
    // record.
    if (!cards.active() || cards.isEmpty())
        return {};
    return ArchiveDocumentPath(DocPath, cards);
}

QStringList SetHandled(zv::db::TableDataSet& cards, const std::vector<zv::db::Bookmark>& marked, const QDateTime& now)
{
    QStringList skipped;
    // Invalid bookmarks are passed over silently. The dataset is left on the last card it visited.
    for (zv::db::Bookmark b : marked) {
        if (!cards.bookmarkValid(b))
            continue;
        cards.gotoBookmark(b);
        // Cards that are already handled are skipped without being added to the returned list.
        if (cards.field(QStringLiteral("STATUS")).asString() == QLatin1String("B"))
            continue;
        // The key is built before the edit so that it is ready if the card turns out to be locked.
        // For example, AAR "26" and JRNLNR "00012" give "26/00012".
        const QString key = cards.field(QStringLiteral("AAR")).asString() + QLatin1Char('/')
                            + cards.field(QStringLiteral("JRNLNR")).asString();
        try {
            cards.edit();
            cards.field(QStringLiteral("STATUS")).setValue(QStringLiteral("B"));
            cards.field(QStringLiteral("FRIST")).setValue(now.date());
            cards.post();
        } catch (const zv::db::DataError& e) {
            // Cancelling takes the dataset out of edit state before the next bookmark is visited
            // or the error is rethrown.
            if (cards.editing())
                cards.cancel();
            // Only a lock error is tolerated. Any other data error stops the loop and is rethrown
            // as TZvError, and the cards already posted stay written.
            if (e.kind() != xb::Error::Kind::Locked)
                throw TZvError(QStringLiteral("Feil ved setting av status i Arkiv-browse: ") + QString::fromUtf8(e.what()));
            skipped << key;
        }
    }
    return skipped;
}

} // namespace ArchiveList

TArchiveKindDelegate::TArchiveKindDelegate(QHash<QChar, int> images, QObject* parent)
    : QStyledItemDelegate(parent), images_(std::move(images))
{
}

int TArchiveKindDelegate::ImageOf(const QString& innut) const
{
    const QString kind = innut.trimmed();
    // A blank or all-space kind gives -1 without a hash lookup. Only the first character after
    // trimming is used, and a letter that is not in the map also gives -1.
    return kind.isEmpty() ? -1 : images_.value(kind.at(0), -1);
}

void TArchiveKindDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int image = ImageOf(index.data().toString());
    if (image < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell background and selection state are drawn with the text cleared, and the icon is
    // painted on top.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyle* style = plain.widget ? plain.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    // Image numbers 22 to 25 each get their own standard icon; any other number found in the map
    // gets the file icon.
    switch (image) {
    case 22: pixmap = QStyle::SP_ArrowUp; break;
    case 23: pixmap = QStyle::SP_ArrowDown; break;
    case 24: pixmap = QStyle::SP_DialogApplyButton; break;
    case 25: pixmap = QStyle::SP_FileDialogListView; break;
    default: pixmap = QStyle::SP_FileIcon; break;
    }
    // The icon side is two pixels less than the row height, capped at 16, and the icon is centred
    // in the cell. A 20-pixel row gives 16; a 12-pixel row gives 10.
    const int size = std::min(option.rect.height() - 2, 16);
    const QRect target(option.rect.x() + (option.rect.width() - size) / 2, option.rect.y() + (option.rect.height() - size) / 2,
                       size, size);
    style->standardIcon(pixmap, nullptr, plain.widget).paint(painter, target);
}
