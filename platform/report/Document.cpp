#include "Document.h"

#include <algorithm>

namespace zv::report {

QStringList Document::texts(int page) const
{
    std::vector<const Item*> items;
    for (const Item& item : pages.at(size_t(page)).items)
        if (item.kind == Item::Kind::Text)
            items.push_back(&item);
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

const Item* Document::findText(int page, const QString& needle) const
{
    for (const Item& item : pages.at(size_t(page)).items)
        if (item.kind == Item::Kind::Text && item.text.contains(needle))
            return &item;
    return nullptr;
}

} // namespace zv::report
