/*
 * Holds a whole report in memory and answers queries on it. texts and findText read a page's text
 * items. pageNumberText and resolved turn a page-number item into its printed text for a given
 * page and count. resolvePageNumbers rewrites the stored pages in place, while pageAt returns a
 * resolved copy and leaves the stored page untouched. Page indices go through pages.at, so an
 * out-of-range index throws std::out_of_range.
 */
#include "Document.h"

#include "Fonts.h"

#include <algorithm>

namespace zv::report {

QStringList Document::texts(int page) const
{
    std::vector<const Item*> items;
    for (const Item& item : pages.at(size_t(page)).items)
        if (item.kind == Item::Kind::Text)
            items.push_back(&item);
    // Tops within 0.01 mm count as one line and are ordered by their left edge; stable_sort keeps
    // item order for exact ties.
    std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 0.01)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const Item* item : items)
        out.append(item->text);
    return out;
}

// Returns the first match in item order, not in reading order; the pointer is valid while the
// page's item vector is unchanged.
const Item* Document::findText(int page, const QString& needle) const
{
    for (const Item& item : pages.at(size_t(page)).items)
        if (item.kind == Item::Kind::Text && item.text.contains(needle))
            return &item;
    return nullptr;
}

QString pageNumberText(const Item& item, int page, int count)
{
    switch (item.pageNumber) {
    case Item::PageNumber::Page: return item.caption + QString::number(page);
    case Item::PageNumber::Pages: return item.caption + QString::number(count);
    // Example: caption "Side ", page 2 of 5 and no ofWord gives "Side 2 av 5".
    case Item::PageNumber::PageOfPages:
        return item.caption + QString::number(page) + QLatin1Char(' ') +
               (item.ofWord.isEmpty() ? QStringLiteral("av") : item.ofWord) + QLatin1Char(' ') + QString::number(count);
    case Item::PageNumber::None: break;
    }
    return item.text;
}

Item resolved(const Item& item, int page, int count)
{
    Item out = item;
    if (item.pageNumber == Item::PageNumber::None)
        return out;
    out.text = pageNumberText(item, page, count);
    // Only an item without a width gets the measured width of its new text, so a width set in the
    // layout is kept.
    if (out.rect.width() <= 0)
        out.rect.setWidth(textWidthMm(out.font, out.text));
    return out;
}

// The count is the current page total, so this belongs after the last page is added. Items keep
// their pageNumber kind, so a later pageAt computes the same text again.
void Document::resolvePageNumbers()
{
    const int count = int(pages.size());
    for (size_t p = 0; p < pages.size(); ++p)
        for (Item& item : pages[p].items)
            if (item.pageNumber != Item::PageNumber::None)
                item = resolved(item, int(p) + 1, count);
}

Page Document::pageAt(int index) const
{
    // Works on a copy, so it gives correct numbers whether or not resolvePageNumbers has run.
    Page out = pages.at(size_t(index));
    for (Item& item : out.items)
        if (item.pageNumber != Item::PageNumber::None)
            item = resolved(item, index + 1, int(pages.size()));
    return out;
}

} // namespace zv::report
