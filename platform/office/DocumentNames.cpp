/*
 * Keeps table, section, frame and bookmark names unique when content is added to a document. The
 * constructor collects each group's names from the whole document. apply renames the added
 * content's clashes and records its names as used, so pieces applied one after another also stay
 * apart. The three bookmark elements share one group.
 */
#include "DocumentNames.h"

namespace zv::office {

namespace {

struct NamedKind {
    const char* element;
    const char* attribute;
    const char* group;
};

const NamedKind kNamed[] = {
    {"table:table", "table:name", "table"},
    {"text:section", "text:name", "section"},
    {"draw:frame", "draw:name", "frame"},
    {"text:bookmark", "text:name", "bookmark"},
    {"text:bookmark-start", "text:name", "bookmark"},
    {"text:bookmark-end", "text:name", "bookmark"},
};

const NamedKind* kindOf(const XmlNode& n)
{
    for (const NamedKind& k : kNamed)
        if (n.is(k.element))
            return &k;
    return nullptr;
}

} // namespace

UniqueNames::UniqueNames(XmlNode& document)
{
    document.walk([&](XmlNode& n) {
        if (const NamedKind* k = kindOf(n))
            used_[QString::fromLatin1(k->group)].insert(n.attribute(QString::fromLatin1(k->attribute)));
        return true;
    });
}

void UniqueNames::apply(XmlNode& added)
{
    // Kept per call, so a bookmark-start and its bookmark-end get the same new name. A second
    // element with the same name in the same call also takes the first one's new name.
    std::map<QString, std::map<QString, QString>> renamed;   // group -> old -> new
    added.walk([&](XmlNode& n) {
        const NamedKind* k = kindOf(n);
        if (!k)
            return true;
        const QString group = QString::fromLatin1(k->group);
        const QString attribute = QString::fromLatin1(k->attribute);
        const QString name = n.attribute(attribute);
        if (name.isEmpty())
            return true;
        auto& names = renamed[group];
        if (auto it = names.find(name); it != names.end()) {
            n.setAttribute(attribute, it->second);
            return true;
        }
        std::set<QString>& used = used_[group];
        QString unique = name;
        // "Table1" taken gives "Table1_2", then "Table1_3".
        for (int i = 2; used.count(unique); ++i)
            unique = name + QLatin1Char('_') + QString::number(i);
        used.insert(unique);
        names[name] = unique;
        n.setAttribute(attribute, unique);
        return true;
    });
}

} // namespace zv::office
