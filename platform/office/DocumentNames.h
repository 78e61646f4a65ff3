// zv::office::UniqueNames: keeps the names a word processor wants unique in
// a document (tables, sections, frames, bookmarks) unique when content is
// copied into it: a merged copy of a letter, an inserted document. A name
// the document uses already gets a number after it; a bookmark's start and
// end keep one name.
#pragma once

#include "XmlTree.h"

#include <QString>

#include <map>
#include <set>

namespace zv::office {

class UniqueNames {
public:
    // The names `document` (a content part) holds now.
    explicit UniqueNames(XmlNode& document);

    // Renames what collides in `added` (content not yet placed in the
    // document) and counts its names as used.
    void apply(XmlNode& added);

private:
    std::map<QString, std::set<QString>> used_;   // by kind of name
};

} // namespace zv::office
