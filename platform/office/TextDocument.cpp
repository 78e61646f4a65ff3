/*
 * Holds an OpenDocument text as a zip package plus two parsed XML trees, content.xml and
 * styles.xml, which the editing methods change in place. save writes the package again with those
 * two parts serialized from the trees and every other entry copied as read. open and blank both
 * end in readParts, which sets the rule the rest relies on: content_ has office:body/office:text
 * and styles_ is never null. A page break is an automatic style that names a master page;
 * pageStyleFor makes such styles, and removeSectionBreaks and the merge code use it. Merge fields
 * and bookmarks are found by walking the trees and replaced with nodes from inlineText.
 */
#include "TextDocument.h"

#include "DocumentLock.h"
#include "OfficeError.h"
#include "OdfManifest.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace zv::office {

namespace {

// open accepts a document or a template by this mimetype, but save always writes kTextMime, so a
// template that is opened and saved becomes a document.
const char* const kTextMime = "application/vnd.oasis.opendocument.text";
const char* const kTemplateMime = "application/vnd.oasis.opendocument.text-template";

// Shared by the blank parts and by namespaceDeclarations, so XML built elsewhere declares the same
// prefixes the parts use.
const char* const kNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "office:version=\"1.3\"";

// The content part of blank(): an empty body holding one empty paragraph in the Standard style
// that blankStyles defines.
QByteArray blankContent()
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + kNamespaces
           + "><office:font-face-decls><style:font-face style:name=\"Liberation Serif\" "
             "svg:font-family=\"'Liberation Serif'\" style:font-family-generic=\"roman\" "
             "style:font-pitch=\"variable\"/></office:font-face-decls><office:automatic-styles/>"
             "<office:body><office:text><text:sequence-decls/><text:p text:style-name=\"Standard\"/>"
             "</office:text></office:body></office:document-content>";
}

// The styles part of blank(), also used by readParts when a package has no styles.xml: a default
// paragraph font, the named paragraph styles, and one master page Standard on page layout pm1,
// which firstMasterPage falls back to.
QByteArray blankStyles()
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles ") + kNamespaces
           + "><office:font-face-decls><style:font-face style:name=\"Liberation Serif\" "
             "svg:font-family=\"'Liberation Serif'\" style:font-family-generic=\"roman\" "
             "style:font-pitch=\"variable\"/></office:font-face-decls><office:styles>"
             "<style:default-style style:family=\"paragraph\"><style:text-properties "
             "style:font-name=\"Liberation Serif\" fo:font-size=\"12pt\" fo:language=\"nb\" fo:country=\"NO\"/>"
             "</style:default-style>"
             "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
             "<style:style style:name=\"Text_20_body\" style:display-name=\"Text body\" style:family=\"paragraph\" "
             "style:parent-style-name=\"Standard\" style:class=\"text\"><style:paragraph-properties "
             "fo:margin-top=\"0cm\" fo:margin-bottom=\"0.247cm\"/></style:style>"
             "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\" "
             "style:parent-style-name=\"Standard\" style:next-style-name=\"Text_20_body\" "
             "style:default-outline-level=\"1\" style:class=\"text\"><style:paragraph-properties "
             "fo:margin-top=\"0.423cm\" fo:margin-bottom=\"0.212cm\" fo:keep-with-next=\"always\"/>"
             "<style:text-properties fo:font-size=\"14pt\" fo:font-weight=\"bold\"/></style:style>"
             "<style:style style:name=\"Header\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
             "style:class=\"extra\"/><style:style style:name=\"Footer\" style:family=\"paragraph\" "
             "style:parent-style-name=\"Standard\" style:class=\"extra\"/>"
             "</office:styles><office:automatic-styles><style:page-layout style:name=\"pm1\">"
             "<style:page-layout-properties fo:page-width=\"21.001cm\" fo:page-height=\"29.7cm\" "
             "style:print-orientation=\"portrait\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" "
             "fo:margin-left=\"2.5cm\" fo:margin-right=\"2cm\"/><style:header-style><style:header-footer-properties "
             "fo:min-height=\"0cm\" fo:margin-bottom=\"0.8cm\"/></style:header-style></style:page-layout>"
             "</office:automatic-styles>"
             "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
             "</office:master-styles></office:document-styles>";
}

// Lists the root, content.xml and styles.xml; save sets the root media type again anyway.
QByteArray blankManifest()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
           "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
           "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
           "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
           "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
           "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
           "</manifest:manifest>";
}

} // namespace

const char* TextDocument::namespaceDeclarations()
{
    return kNamespaces;
}

namespace {

// Only text:database-display counts as a merge field; other field elements are left as they are.
bool isMergeField(const XmlNode& n)
{
    return n.is("text:database-display");
}

// Trimmed, so a column-name of " A " is looked up and reported as "A".
QString fieldName(const XmlNode& field)
{
    return field.attribute(QStringLiteral("text:column-name")).trimmed();
}

// The text a paragraph shows: fields as they show, without the paragraphs of
// frames and notes anchored in it (they are paragraphs of their own).
void shownText(const XmlNode& node, QString& out)
{
    // Recurses into every child not skipped below, so text inside spans, links and fields counts;
    // any draw: element, notes and annotations are left out.
    for (int i = 0; i < node.childCount(); ++i) {
        const XmlNode& c = *node.child(i);
        // Each child adds what it shows: text nodes their value, text:s as many spaces as text:c
        // says (one when it is missing, zero or unreadable; text:c="3" gives three), tabs and line
        // breaks as single characters.
        if (c.isText())
            out += c.value();
        else if (c.is("text:s"))
            out += QString(qMax(1, c.attribute(QStringLiteral("text:c")).toInt()), QLatin1Char(' '));
        else if (c.is("text:tab"))
            out += QLatin1Char('\t');
        else if (c.is("text:line-break"))
            out += QLatin1Char('\n');
        else if (!c.name().startsWith(QLatin1String("draw:")) && !c.is("text:note") && !c.is("office:annotation"))
            shownText(c, out);
    }
}

// Every merge field of a part, in document order.
std::vector<XmlNode*> mergeFieldsIn(XmlNode& root)
{
    // Pointers are collected first and replaced afterwards, so fillFieldsIn never changes the tree
    // while it is being walked.
    std::vector<XmlNode*> fields;
    // The callback's result decides whether the walk goes below a node (removeSectionBreaks uses
    // the same rule), so a field's own children, such as its «name» text, are not searched.
    root.walk([&](XmlNode& n) {
        if (isMergeField(n)) {
            fields.push_back(&n);
            return false;
        }
        return true;
    });
    return fields;
}

void replaceNode(XmlNode* node, std::vector<std::unique_ptr<XmlNode>> with)
{
    // Each new node goes before the old one in turn, so they keep their order; with an empty list
    // the field simply disappears.
    XmlNode* parent = node->parent();
    for (auto& n : with)
        parent->insertBefore(node, std::move(n));
    node->remove();
}

} // namespace

QString blockStyleAttribute(const XmlNode& block)
{
    // Only paragraphs and tables carry a style that can start a page here; callers skip any block
    // for which this returns empty.
    if (isParagraph(block))
        return QStringLiteral("text:style-name");
    if (block.is("table:table"))
        return QStringLiteral("table:style-name");
    return {};
}

bool isBodyDeclaration(const XmlNode& node)
{
    // Any element whose name ends in -decls counts (text:sequence-decls, text:variable-decls and
    // the like), plus the listed body-level settings; merging and table writing keep these in the
    // body while replacing the content around them.
    const QString& name = node.name();
    return name.endsWith(QLatin1String("-decls")) || node.is("office:forms") || node.is("text:tracked-changes")
           || node.is("table:calculation-settings") || node.is("table:content-validations")
           || node.is("table:label-ranges") || node.is("text:alphabetical-index-auto-mark-file");
}

// ---------------------------------------------------------------- life

TextDocument::TextDocument() = default;
TextDocument::~TextDocument() = default;
TextDocument::TextDocument(TextDocument&&) noexcept = default;
TextDocument& TextDocument::operator=(TextDocument&&) noexcept = default;

// Clones both XML trees so the copy can be edited without touching other; path and package are
// copied as members.
TextDocument::TextDocument(const TextDocument& other)
    : path_(other.path_), package_(other.package_), content_(other.content_->clone()),
      styles_(other.styles_->clone())
{
}

TextDocument& TextDocument::operator=(const TextDocument& other)
{
    // Copy first, then move: if cloning throws, *this is left as it was; self-assignment does
    // nothing.
    if (this != &other) {
        TextDocument copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextDocument TextDocument::open(const QString& path)
{
    TextDocument doc;
    doc.path_ = path;
    doc.package_ = ZipPackage::read(path);
    // A package without a mimetype entry reads as an empty type and is refused like any other;
    // whitespace around the type is ignored.
    const QByteArray mime = doc.package_.contains(QStringLiteral("mimetype"))
                                ? doc.package_.entry(QStringLiteral("mimetype")).trimmed()
                                : QByteArray();
    if (mime != kTextMime && mime != kTemplateMime)
        throw OfficeError(QStringLiteral("%1 er ikke et OpenDocument-tekstdokument.").arg(path));
    // Parsed only after the type check, so a package of another kind never reaches the XML parser.
    doc.readParts();
    return doc;
}

TextDocument TextDocument::blank()
{
    TextDocument doc;
    // The parts are stored as package entries and then parsed like an opened file, so blank and
    // opened documents go through the same readParts.
    doc.package_.setEntry(QStringLiteral("mimetype"), kTextMime, true);
    doc.package_.setEntry(QStringLiteral("content.xml"), blankContent());
    doc.package_.setEntry(QStringLiteral("styles.xml"), blankStyles());
    doc.package_.setEntry(QStringLiteral("META-INF/manifest.xml"), blankManifest());
    doc.readParts();
    return doc;
}

void TextDocument::readParts()
{
    // Names the part in parse errors; a blank document has no path until its first save.
    const QString where = path_.isEmpty() ? QStringLiteral("dokumentet") : path_;
    content_ = parseXml(package_.entry(QStringLiteral("content.xml")), QStringLiteral("content.xml i ") + where);
    // A missing styles.xml is replaced by the blank styles, so styles_ is never null; save then
    // adds it to the package.
    if (package_.contains(QStringLiteral("styles.xml")))
        styles_ = parseXml(package_.entry(QStringLiteral("styles.xml")), QStringLiteral("styles.xml i ") + where);
    else
        styles_ = parseXml(blankStyles(), QStringLiteral("styles.xml"));
    // Checked once here so that body() can follow both steps without tests.
    if (!content_->firstChild("office:body") || !content_->firstChild("office:body")->firstChild("office:text"))
        throw OfficeError(QStringLiteral("%1 er ikke et OpenDocument-tekstdokument.").arg(where));
}

void TextDocument::save(const QString& path, SaveMode mode) const
{
    // Checked before anything else, so a refused save touches no file and leaves path_ as it was.
    refuseWhenOpenElsewhere(path);
    const QFileInfo target(path);
    if (target.exists()) {
        if (mode == SaveMode::NewFileOnly)
            throw OfficeError(QStringLiteral("Dokumentet %1 finnes fra før.").arg(path));
        // The read-only mark of a handled document: kept even for a user the
        // file system would let write.
        if (!(target.permissions() & QFileDevice::WriteOwner))
            throw OfficeError(QStringLiteral("Dokumentet %1 er skrivebeskyttet.").arg(path));
    }
    // The folder is not created; a missing one is an error.
    if (!target.absoluteDir().exists())
        throw OfficeError(QStringLiteral("Mappen %1 finnes ikke.").arg(target.absolutePath()));
    ZipPackage out;
    // The mimetype entry is set before the loop adds the others, and always as kTextMime, whatever
    // the package held.
    out.setEntry(QStringLiteral("mimetype"), kTextMime, true);
    for (const QString& name : package_.names()) {
        if (name == QLatin1String("mimetype") || name.startsWith(QLatin1String("Thumbnails/")))
            continue;   // a thumbnail would show the document as it was before
        // content.xml and styles.xml come from the trees, so edits made through content(),
        // styles() and the other methods are what gets written; every other entry, pictures
        // included, is copied as read.
        if (name == QLatin1String("content.xml"))
            out.setEntry(name, serializeXml(*content_));
        else if (name == QLatin1String("styles.xml"))
            out.setEntry(name, serializeXml(*styles_));
        else
            out.setEntry(name, package_.entry(name));
    }
    // Covers a package that had no styles.xml: readParts gave it the blank styles, which are now
    // written out.
    if (!out.contains(QStringLiteral("styles.xml")))
        out.setEntry(QStringLiteral("styles.xml"), serializeXml(*styles_));
    // The manifest is made to match: thumbnail entries go, as they did from the package, and the
    // root media type becomes kTextMime like the mimetype entry.
    if (out.contains(QStringLiteral("META-INF/manifest.xml"))) {
        OdfManifest manifest(out.entry(QStringLiteral("META-INF/manifest.xml")));
        manifest.removeUnder(QStringLiteral("Thumbnails/"));
        manifest.setRootMediaType(QString::fromLatin1(kTextMime));
        out.setEntry(QStringLiteral("META-INF/manifest.xml"), manifest.bytes());
    }
    out.write(path);
    // Set only after write returns, so a failed write leaves path() naming the previous file; the
    // const_cast lets a const document record where it now lives.
    const_cast<TextDocument*>(this)->path_ = path;
}

// ---------------------------------------------------------------- parts

XmlNode& TextDocument::body()
{
    // Relies on readParts having checked both elements; the first office:body and its first
    // office:text are used.
    return *content_->firstChild("office:body")->firstChild("office:text");
}

XmlNode& TextDocument::automaticStyles()
{
    // Created on demand and inserted right before office:body, keeping the automatic styles ahead
    // of the body as the ODF schema orders them.
    if (XmlNode* styles = content_->firstChild("office:automatic-styles"))
        return *styles;
    const int at = content_->indexOf(content_->firstChild("office:body"));
    return *content_->insert(at, XmlNode::element(QStringLiteral("office:automatic-styles")));
}

XmlNode* TextDocument::automaticStyle(const QString& name)
{
    XmlNode& styles = automaticStyles();
    // Looks only at direct children of the content's automatic styles and returns the first with
    // that style:name; styles.xml is not searched, and the call creates office:automatic-styles
    // when missing.
    for (int i = 0; i < styles.childCount(); ++i)
        if (styles.child(i)->attribute(QStringLiteral("style:name")) == name)
            return styles.child(i);
    return nullptr;
}

QString TextDocument::unusedAutomaticStyleName(const QString& base)
{
    std::set<QString> used;
    XmlNode& styles = automaticStyles();
    for (int i = 0; i < styles.childCount(); ++i)
        used.insert(styles.child(i)->attribute(QStringLiteral("style:name")));
    // Counts up from 1 until a name is free: with ZvSide1 and ZvSide2 taken, base ZvSide gives
    // ZvSide3. The name is not reserved, so a caller appends its style before asking again, as
    // pageStyleFor does.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!used.count(name))
            return name;
    }
}

QString TextDocument::pageStyleFor(const QString& family, const QString& styleName, const QString& masterPage,
                                   std::map<QString, QString>& made)
{
    // One style per family, style name and master page: made lives across calls, so ten breaks in
    // one style add one automatic style, not ten.
    const QString key = family + QLatin1Char('|') + styleName + QLatin1Char('|') + masterPage;
    if (auto it = made.find(key); it != made.end())
        return it->second;
    std::unique_ptr<XmlNode> style;
    // An automatic style is copied with its properties so the block looks as before; a named
    // style, or none, gets a new automatic style inheriting from it, with no parent when styleName
    // is empty.
    if (XmlNode* automatic = automaticStyle(styleName)) {
        style = automatic->clone();
    } else {
        style = XmlNode::element(QStringLiteral("style:style"));
        style->setAttribute(QStringLiteral("style:name"), QString());
        style->setAttribute(QStringLiteral("style:family"), family);
        if (!styleName.isEmpty())
            style->setAttribute(QStringLiteral("style:parent-style-name"), styleName);
    }
    // The base depends on the family, and the number makes the name unique among the content's
    // automatic styles.
    const QString name = unusedAutomaticStyleName(family == QLatin1String("table") ? QStringLiteral("ZvTabell")
                                                                                    : QStringLiteral("ZvSide"));
    style->setAttribute(QStringLiteral("style:name"), name);
    // An empty page style name stops a page style the parent style may start.
    style->setAttribute(QStringLiteral("style:master-page-name"), masterPage);
    // When the style starts no page, any style:page-number copied from the automatic style is also
    // taken off its paragraph and table properties.
    if (masterPage.isEmpty())
        for (const char* props : {"style:paragraph-properties", "style:table-properties"})
            if (XmlNode* p = style->firstChild(props))
                p->removeAttribute(QStringLiteral("style:page-number"));
    // Appended before the name is returned, so the next unusedAutomaticStyleName call sees it as
    // used.
    automaticStyles().append(std::move(style));
    made[key] = name;
    return name;
}

QString TextDocument::firstMasterPage() const
{
    // body() and automaticStyle() are non-const; automaticStyle may add an empty
    // office:automatic-styles to the content.
    auto* self = const_cast<TextDocument*>(this);
    // Only the first content block counts: declarations are skipped, and the loop breaks after the
    // first other element whether or not it names a master page.
    for (int i = 0; i < self->body().childCount(); ++i) {
        XmlNode& block = *self->body().child(i);
        if (isBodyDeclaration(block))
            continue;
        // Only the block's automatic style is asked; a named style with a master page is not
        // looked at here.
        const QString attr = blockStyleAttribute(block);
        if (!attr.isEmpty())
            if (XmlNode* style = self->automaticStyle(block.attribute(attr)))
                if (!style->attribute(QStringLiteral("style:master-page-name")).isEmpty())
                    return style->attribute(QStringLiteral("style:master-page-name"));
        break;
    }
    // Otherwise the master styles decide: Standard when present, else the first master page; pages
    // First and Other give First, and with no master pages at all Standard is returned.
    XmlNode* masters = styles_->firstChild("office:master-styles");
    QString first;
    for (int i = 0; masters && i < masters->childCount(); ++i) {
        const QString name = masters->child(i)->attribute(QStringLiteral("style:name"));
        if (name == QLatin1String("Standard"))
            return name;
        if (first.isEmpty())
            first = name;
    }
    return first.isEmpty() ? QStringLiteral("Standard") : first;
}

// ---------------------------------------------------------------- queries

QStringList TextDocument::fieldNames() const
{
    QStringList names;
    auto* self = const_cast<TextDocument*>(this);
    // Body first, then every master page (headers and footers); duplicates are dropped without
    // regard to case, keeping the first spelling, so "Ab" then "AB" gives only "Ab".
    std::vector<XmlNode*> fields = mergeFieldsIn(self->body());
    if (XmlNode* masters = styles_->firstChild("office:master-styles")) {
        std::vector<XmlNode*> more = mergeFieldsIn(*masters);
        fields.insert(fields.end(), more.begin(), more.end());
    }
    for (XmlNode* f : fields)
        if (!names.contains(fieldName(*f), Qt::CaseInsensitive))
            names << fieldName(*f);
    return names;
}

QStringList TextDocument::bookmarkNames() const
{
    QStringList names;
    // Walks all of content.xml, not just the body; a range bookmark is listed once by its start,
    // and a name used twice appears twice.
    const_cast<XmlNode&>(*content_).walk([&](XmlNode& n) {
        if (n.is("text:bookmark") || n.is("text:bookmark-start"))
            names << n.attribute(QStringLiteral("text:name"));
        return true;
    });
    return names;
}

QString TextDocument::text() const
{
    QStringList lines;
    // One line per paragraph that paragraphsIn finds in the body; an empty paragraph gives an
    // empty line, so the lines match the paragraphs one for one.
    for (XmlNode* p : paragraphsIn(const_cast<TextDocument*>(this)->body())) {
        QString line;
        shownText(*p, line);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- fields and bookmarks

QStringList TextDocument::fillFieldsIn(XmlNode& root, const FieldValues& valueOf)
{
    QStringList missing;
    // valueOf gets the trimmed name. An empty string counts as a value and is not reported; only a
    // field with no value at all is recorded, once, compared without case.
    for (XmlNode* field : mergeFieldsIn(root)) {
        const QString name = fieldName(*field);
        const std::optional<QString> value = valueOf(name);
        if (!value && !missing.contains(name, Qt::CaseInsensitive))
            missing << name;
        // A missing value replaces the field with nothing, so the field and its «name» text vanish
        // rather than staying visible.
        replaceNode(field, value ? inlineText(*value) : std::vector<std::unique_ptr<XmlNode>>{});
    }
    return missing;
}

QStringList TextDocument::fillFields(const FieldValues& valueOf)
{
    // All of content.xml is filled, then the master pages in styles.xml; a name missing in both is
    // reported once, in the order first found.
    QStringList missing = fillFieldsIn(*content_, valueOf);
    if (XmlNode* masters = styles_->firstChild("office:master-styles"))
        for (const QString& name : fillFieldsIn(*masters, valueOf))
            if (!missing.contains(name, Qt::CaseInsensitive))
                missing << name;
    return missing;
}

std::vector<XmlNode*> TextDocument::bookmarkNodes(const QString& name)
{
    std::vector<XmlNode*> found;
    // Exact, case-sensitive name match over point, start and end bookmarks, in document order.
    content_->walk([&](XmlNode& n) {
        if ((n.is("text:bookmark") || n.is("text:bookmark-start") || n.is("text:bookmark-end"))
            && n.attribute(QStringLiteral("text:name")) == name)
            found.push_back(&n);
        return true;
    });
    return found;
}

bool TextDocument::setBookmarkText(const QString& name, const QString& text)
{
    const std::vector<XmlNode*> nodes = bookmarkNodes(name);
    if (nodes.empty())
        return false;
    // The first node found anchors the text; end is the last matching bookmark-end.
    XmlNode* start = nodes.front();
    XmlNode* end = nullptr;
    for (XmlNode* n : nodes)
        if (n->is("text:bookmark-end"))
            end = n;
    // Only a range loses its old content; a point bookmark just gets the text after it.
    if (start->is("text:bookmark-start") && end)
        removeBetween(start, end);
    XmlNode* parent = start->parent();
    XmlNode* after = start;
    // after moves to each inserted node, so the pieces from inlineText stay in order right after
    // the start, inside the start's parent.
    for (auto& n : inlineText(text))
        after = parent->insertAfter(after, std::move(n));
    return true;
}

// ---------------------------------------------------------------- text

std::unique_ptr<XmlNode> TextDocument::mergeField(const QString& name)
{
    std::unique_ptr<XmlNode> field = XmlNode::element(QStringLiteral("text:database-display"));
    // Empty table-name and table-type table: only the column name identifies the field, which is
    // what fieldName reads.
    field->setAttribute(QStringLiteral("text:table-name"), QString());
    field->setAttribute(QStringLiteral("text:table-type"), QStringLiteral("table"));
    field->setAttribute(QStringLiteral("text:column-name"), name);
    // Shown until fillFields replaces the whole element with the value.
    field->append(XmlNode::text(QStringLiteral("«%1»").arg(name)));
    return field;
}

bool TextDocument::replaceText(const QString& find, const QString& replacement, const FindOptions& options)
{
    // Paragraphs are searched in body order and the first match wins; the end is at plus find's
    // length, so a match is taken to be exactly as long as find.
    for (XmlNode* p : paragraphsIn(body())) {
        ParagraphText text(*p);
        const int at = text.find(find, options);
        if (at >= 0) {
            text.replace(at, at + int(find.size()), inlineText(replacement));
            return true;
        }
    }
    return false;
}

bool TextDocument::replaceTextWithField(const QString& find, const QString& field, const FindOptions& options)
{
    // Same search as replaceText; the match gives way to a single merge field element.
    for (XmlNode* p : paragraphsIn(body())) {
        ParagraphText text(*p);
        const int at = text.find(find, options);
        if (at >= 0) {
            std::vector<std::unique_ptr<XmlNode>> nodes;
            nodes.push_back(mergeField(field));
            text.replace(at, at + int(find.size()), std::move(nodes));
            return true;
        }
    }
    return false;
}

int TextDocument::removeSectionBreaks()
{
    std::vector<XmlNode*> blocks;
    // Collects paragraphs and tables in document order; paragraphs are not descended into, tables
    // are, so a paragraph in a table cell is also a candidate.
    body().walk([&](XmlNode& n) {
        if (isParagraph(n) || n.is("table:table")) {
            blocks.push_back(&n);
            return n.is("table:table");   // paragraphs inside tables may break pages too
        }
        return true;
    });
    // Named styles live in office:styles of styles.xml and are searched only when no automatic
    // style has the name.
    auto namedStyle = [&](const QString& name) -> XmlNode* {
        XmlNode* named = styles_->firstChild("office:styles");
        for (int i = 0; named && i < named->childCount(); ++i)
            if (named->child(i)->attribute(QStringLiteral("style:name")) == name)
                return named->child(i);
        return nullptr;
    };
    std::map<QString, QString> made;
    int removed = 0;
    // Starts at 1: the first block keeps its page style, so the first page still has one.
    for (size_t i = 1; i < blocks.size(); ++i) {
        XmlNode& block = *blocks[i];
        const QString attr = blockStyleAttribute(block);
        const QString styleName = block.attribute(attr);
        XmlNode* style = automaticStyle(styleName);
        if (!style)
            style = namedStyle(styleName);
        // A block counts as a break only when its style names a master page; a paragraph in
        // automatic style P3 naming master Letter gets a ZvSide style copied from P3 with an empty
        // master page name.
        if (!style || style->attribute(QStringLiteral("style:master-page-name")).isEmpty())
            continue;
        const QString family = block.is("table:table") ? QStringLiteral("table") : QStringLiteral("paragraph");
        // The empty master page stops any page the parent style would start; made shares one new
        // style among all blocks of the same style.
        block.setAttribute(attr, pageStyleFor(family, styleName, QString(), made));
        ++removed;
    }
    return removed;
}

} // namespace zv::office
