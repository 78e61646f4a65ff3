// TextDocument::insertDocument: one document's body put into another at a
// marker, with what it needs to look the same there (its automatic and
// named styles, fonts, pictures and embedded objects).
#include "TextDocument.h"

#include "DocumentNames.h"
#include "OdfManifest.h"

#include <QFileInfo>

#include <set>

namespace zv::office {

namespace {

// Attributes that name a style: text:style-name, style:parent-style-name,
// style:list-style-name, style:data-style-name, table:style-name, ...
bool namesAStyle(const QString& attribute)
{
    // Matches by suffix, so every prefix counts: text:style-name and style:parent-style-name
    // alike.
    return attribute.endsWith(QLatin1String("style-name"));
}

void renameStyleReferences(XmlNode& root, const std::map<QString, QString>& renamed)
{
    // Rewrites, on every node of the tree, each style-naming attribute whose value the map holds;
    // other values stay.
    root.walk([&](XmlNode& n) {
        for (const auto& a : n.attributes())
            if (namesAStyle(a.first))
                if (auto it = renamed.find(a.second); it != renamed.end())
                    n.setAttribute(a.first, it->second);
        return true;
    });
}

XmlNode* childNamed(XmlNode* parent, const QString& styleName)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->attribute(QStringLiteral("style:name")) == styleName)
            return parent->child(i);
    return nullptr;
}

XmlNode& childOrNew(XmlNode& parent, const char* name, int at)
{
    // An existing child is kept; otherwise a new one goes in at index `at`, where 0 puts it first.
    if (XmlNode* c = parent.firstChild(name))
        return *c;
    return *parent.insert(at, XmlNode::element(QString::fromLatin1(name)));
}

// A paragraph that shows nothing and holds no bookmark, frame or field.
bool isEmptyParagraph(XmlNode& paragraph)
{
    // Beyond visible text, only elements whose name starts with text:bookmark count, which covers
    // bookmark, start and end; the walk stops at the first one.
    if (!ParagraphText(paragraph).text().trimmed().isEmpty())
        return false;
    bool marked = false;
    paragraph.walk([&](XmlNode& n) {
        marked = marked || n.name().startsWith(QLatin1String("text:bookmark"));
        return !marked;
    });
    return !marked;
}

// Splits the paragraph at the marker: the paragraph keeps what comes before
// it, the returned copy holds what comes after. The marker goes.
std::unique_ptr<XmlNode> splitAt(XmlNode* marker, XmlNode* paragraph)
{
    // Climbs from the marker to the paragraph. At each level the parent's shallow copy, stripped
    // of xml:id and text:id so no id is doubled, takes the right piece from one level down and
    // then every sibling after the node. For <p><span>ab[M]cd</span>ef</p> the span copy takes cd,
    // the paragraph copy takes that span and ef, and the paragraph keeps <p><span>ab</span></p>.
    std::unique_ptr<XmlNode> right;
    XmlNode* n = marker;
    for (;;) {
        XmlNode* parent = n->parent();
        std::unique_ptr<XmlNode> part = parent->shallowClone();
        part->removeAttribute(QStringLiteral("xml:id"));
        part->removeAttribute(QStringLiteral("text:id"));
        if (right)
            part->append(std::move(right));
        while (parent->indexOf(n) + 1 < parent->childCount())
            part->append(parent->take(parent->child(parent->indexOf(n) + 1)));
        right = std::move(part);
        if (parent == paragraph)
            break;
        n = parent;
    }
    // The marker is removed only after the climb, which needed its parent chain.
    marker->remove();
    return right;
}

// Brings what the inserted body needs from `from` into `into`.
class DocumentImport {
public:
    // Holds references, so both documents must outlive the import.
    DocumentImport(TextDocument& into, const TextDocument& from) : into_(into), from_(from) {}

    std::vector<std::unique_ptr<XmlNode>> blocks()
    {
        // Styles come first so that renamed_ is complete before any block's references are
        // rewritten.
        importAutomaticStyles();
        importNamedStyles();
        importFonts();
        std::vector<std::unique_ptr<XmlNode>> blocks;
        const XmlNode& body = *from_.content().firstChild("office:body")->firstChild("office:text");
        // Built once from the target's content, so names stay unique across all blocks, not just
        // within one.
        UniqueNames names(into_.content());
        for (int i = 0; i < body.childCount(); ++i) {
            if (isBodyDeclaration(*body.child(i)))
                continue;
            std::unique_ptr<XmlNode> block = body.child(i)->clone();
            renameStyleReferences(*block, renamed_);
            names.apply(*block);
            importLinkedParts(*block);
            blocks.push_back(std::move(block));
        }
        // Written last, once every linked part has been copied.
        writeManifest();
        return blocks;
    }

private:
    // The automatic styles get names of their own; page styles stay behind.
    void importAutomaticStyles()
    {
        const XmlNode* theirs = from_.content().firstChild("office:automatic-styles");
        if (!theirs)
            return;
        XmlNode& ours = into_.automaticStyles();
        std::set<QString> used;
        for (int i = 0; i < ours.childCount(); ++i)
            used.insert(ours.child(i)->attribute(QStringLiteral("style:name")));
        for (int i = 0; i < theirs->childCount(); ++i) {
            const QString name = theirs->child(i)->attribute(QStringLiteral("style:name"));
            QString unique;
            // The loop always adds a suffix, even to names not in use: "P1" becomes "P1_i1", or
            // "P1_i2" when "P1_i1" is taken.
            for (int n = 1; unique.isEmpty() || used.count(unique); ++n)
                unique = QStringLiteral("%1_i%2").arg(name).arg(n);
            used.insert(unique);
            renamed_[name] = unique;
        }
        // A second pass, so a style that refers to one listed after it still finds its new name.
        for (int i = 0; i < theirs->childCount(); ++i) {
            std::unique_ptr<XmlNode> style = theirs->child(i)->clone();
            style->setAttribute(QStringLiteral("style:name"), renamed_[style->attribute(QStringLiteral("style:name"))]);
            // Dropped so that an inserted paragraph does not start a page with the source's page
            // style.
            style->removeAttribute(QStringLiteral("style:master-page-name"));
            renameStyleReferences(*style, renamed_);
            ours.append(std::move(style));
        }
    }

    // Named styles this document lacks come along under their own names.
    void importNamedStyles()
    {
        const XmlNode* theirs = from_.styles().firstChild("office:styles");
        if (!theirs)
            return;
        XmlNode& ours = childOrNew(into_.styles(), "office:styles", 0);
        for (int i = 0; i < theirs->childCount(); ++i) {
            const XmlNode& style = *theirs->child(i);
            const QString name = style.attribute(QStringLiteral("style:name"));
            // Unnamed styles and names the target already has are skipped. The target's own
            // definition wins and nothing is renamed.
            if (name.isEmpty() || childNamed(&ours, name))
                continue;
            ours.append(style.clone());
        }
    }

    void importFonts()
    {
        // Both parts of the target get every font the source declares in either part. Names a part
        // already declares are kept as they are.
        for (XmlNode* part : {&into_.content(), &into_.styles()}) {
            XmlNode& ours = childOrNew(*part, "office:font-face-decls", 0);
            for (const XmlNode* source : {&from_.content(), &from_.styles()}) {
                const XmlNode* theirs = source->firstChild("office:font-face-decls");
                for (int i = 0; theirs && i < theirs->childCount(); ++i) {
                    const QString name = theirs->child(i)->attribute(QStringLiteral("style:name"));
                    if (!name.isEmpty() && !childNamed(&ours, name))
                        ours.append(theirs->child(i)->clone());
                }
            }
        }
    }

    // Pictures and embedded objects the block links to are copied into
    // this package (under a new name when this one has another part of
    // that name) and listed in its manifest.
    void importLinkedParts(XmlNode& block)
    {
        block.walk([&](XmlNode& n) {
            // External links, in-document anchors and absolute paths are left as they are.
            const QString href = n.attribute(QStringLiteral("xlink:href"));
            if (href.isEmpty() || href.contains(QLatin1String("://")) || href.startsWith(QLatin1Char('#'))
                || href.startsWith(QLatin1Char('/')))
                return true;
            const bool dotted = href.startsWith(QLatin1String("./"));
            // "./Pictures/a.png" is looked up as "Pictures/a.png" and written back with its "./".
            const QString path = dotted ? href.mid(2) : href;
            const QString placed = copyPart(path);
            if (!placed.isEmpty())
                n.setAttribute(QStringLiteral("xlink:href"), dotted ? QStringLiteral("./") + placed : placed);
            return true;
        });
    }

    QString copyPart(const QString& path)
    {
        // A path linked from several places is copied once and gets the same target each time.
        if (auto it = copied_.find(path); it != copied_.end())
            return it->second;
        const ZipPackage& theirs = from_.package();
        ZipPackage& ours = into_.package();
        QStringList parts;
        // Collects the part itself or, for an embedded object stored as a folder, every entry
        // below it.
        for (const QString& name : theirs.names())
            if (name == path || name.startsWith(path + QLatin1Char('/')))
                parts << name;
        if (parts.isEmpty())
            return {};
        QString target = path;
        // A single entry already present with identical bytes is shared, not copied.
        const bool same = parts.size() == 1 && parts.first() == path && ours.contains(path)
                          && ours.entry(path) == theirs.entry(path);
        if (!same) {
            const QFileInfo info(path);
            const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
            // A path not yet taken keeps its name. Otherwise "Pictures/a.png" becomes
            // "Pictures/i1_a.png", then "i2_", and a folder "Object 1" becomes "i1_Object 1" with
            // its entries moved along below it.
            for (int n = 1; isTaken(target); ++n)
                target = folder + QStringLiteral("i%1_").arg(n) + info.fileName();
            for (const QString& part : parts) {
                const QString placed = target + part.mid(path.size());
                ours.setEntry(placed, theirs.entry(part));
                added_.push_back({placed, theirManifestType(part)});
            }
        }
        copied_[path] = target;
        return target;
    }

    // Taken either as an entry name or as a folder holding entries.
    bool isTaken(const QString& path) const
    {
        for (const QString& name : into_.package().names())
            if (name == path || name.startsWith(path + QLatin1Char('/')))
                return true;
        return false;
    }

    QString theirManifestType(const QString& part) const
    {
        // A source without a manifest gives an empty type.
        if (!from_.package().contains(QStringLiteral("META-INF/manifest.xml")))
            return {};
        // Parsed once, on first need; it is mutable so this const method can fill it.
        if (!theirManifest_)
            theirManifest_ = std::make_unique<OdfManifest>(from_.package().entry(QStringLiteral("META-INF/manifest.xml")));
        return theirManifest_->mediaType(part);
    }

    void writeManifest()
    {
        // Nothing is written when nothing was copied or the target has no manifest.
        if (added_.empty() || !into_.package().contains(QStringLiteral("META-INF/manifest.xml")))
            return;
        OdfManifest manifest(into_.package().entry(QStringLiteral("META-INF/manifest.xml")));
        for (const auto& [path, type] : added_)
            manifest.add(path, type);
        into_.package().setEntry(QStringLiteral("META-INF/manifest.xml"), manifest.bytes());
    }

    TextDocument& into_;
    const TextDocument& from_;
    // Maps each source automatic style name to its new name.
    std::map<QString, QString> renamed_;
    // Maps each source part path to where it was placed.
    std::map<QString, QString> copied_;
    // Path and media type of each copied entry, for the manifest.
    std::vector<std::pair<QString, QString>> added_;
    mutable std::unique_ptr<OdfManifest> theirManifest_;
};

} // namespace

// Only the first paragraph holding the marker is used. With none, false is returned before
// anything is imported, and the document is untouched.
bool TextDocument::insertDocument(const QString& marker, const TextDocument& other, const FindOptions& options)
{
    XmlNode* paragraph = nullptr;
    XmlNode* mark = nullptr;
    for (XmlNode* p : paragraphsIn(body())) {
        ParagraphText text(*p);
        const int at = text.find(marker, options);
        if (at < 0)
            continue;
        std::vector<std::unique_ptr<XmlNode>> nodes;
        nodes.push_back(positionMarker());
        mark = nodes.front().get();
        // The marker's text is replaced by a position marker node, which splitAt later cuts at.
        text.replace(at, at + int(marker.size()), std::move(nodes));
        paragraph = p;
        break;
    }
    if (!paragraph)
        return false;

    std::vector<std::unique_ptr<XmlNode>> blocks = DocumentImport(*this, other).blocks();

    // Inside a list the blocks go after the outermost list (a list item
    // cannot hold a table).
    XmlNode* listed = paragraph;
    // Climbs through list items, headers and lists, so with nested lists the blocks land after the
    // outermost one. The paragraph is not split, and its text after the marker stays in the list.
    while (listed->parent() && (listed->parent()->is("text:list-item") || listed->parent()->is("text:list")
                                || listed->parent()->is("text:list-header")))
        listed = listed->parent();
    if (listed != paragraph) {
        mark->remove();
        XmlNode* after = listed;
        for (auto& b : blocks)
            after = after->parent()->insertAfter(after, std::move(b));
        return true;
    }

    std::unique_ptr<XmlNode> rest = splitAt(mark, paragraph);
    std::map<QString, QString> made;
    const QString styleName = rest->attribute(QStringLiteral("text:style-name"));
    // A style with a master page would make the rest start a page again, so the rest gets the
    // style pageStyleFor returns instead.
    if (XmlNode* style = automaticStyle(styleName))
        if (!style->attribute(QStringLiteral("style:master-page-name")).isEmpty())
            rest->setAttribute(QStringLiteral("text:style-name"),
                               pageStyleFor(QStringLiteral("paragraph"), styleName, QString(), made));
    XmlNode* container = paragraph->parent();
    XmlNode* after = paragraph;
    // Blocks go in order after the paragraph, and the rest goes after the last block.
    for (auto& b : blocks)
        after = container->insertAfter(after, std::move(b));
    // A rest with no text and no bookmark is dropped.
    if (!isEmptyParagraph(*rest))
        container->insertAfter(after, std::move(rest));
    const XmlNode* first = nullptr;
    // Finds the first child that is not a declaration: the document's first paragraph or block.
    for (int i = 0; i < body().childCount() && !first; ++i)
        if (!isBodyDeclaration(*body().child(i)))
            first = body().child(i);
    // The paragraph that held nothing but the marker goes, unless it is the
    // one that starts the document (it carries the first page's style).
    if (paragraph != first && isEmptyParagraph(*paragraph))
        paragraph->remove();
    return true;
}

} // namespace zv::office
