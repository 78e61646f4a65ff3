/*
 * Flattens a paragraph's inline XML into one string plus a list of pieces, each recording which
 * node produced which character range, so searches run on plain text and edits map back to nodes.
 * The constructor fills the text and pieces through collect(), and find() works on the string
 * alone. markAt() uses the pieces to drop a marker element at a character position, splitting a
 * text node or a space run. replace() marks both ends, deletes what lies between with
 * removeBetween(), inserts the new nodes, then clears the object's state. inlineText() builds such
 * replacement nodes from plain text.
 */
#include "ParagraphText.h"

#include <algorithm>

namespace zv::office {

namespace {

// One object replacement character per unlisted element keeps piece offsets aligned with the text.
const QChar kObject(0xFFFC);
// The marker's name is also listed among the zero-width marks, so a marker left in a paragraph
// adds no character when that paragraph is read again.
const char* const kMarker = "zorvo:position";

// Elements a reader looks through: their text is the paragraph's text.
bool isInlineContainer(const XmlNode& n)
{
    return n.is("text:span") || n.is("text:a") || n.is("text:meta") || n.is("text:ruby")
           || n.is("text:ruby-base");
}

// Marks that take no room in the text.
bool isZeroWidth(const XmlNode& n)
{
    static const char* const names[] = {
        "text:bookmark", "text:bookmark-start", "text:bookmark-end", "text:reference-mark",
        "text:reference-mark-start", "text:reference-mark-end", "text:soft-page-break", "text:change",
        "text:change-start", "text:change-end", "text:toc-mark", "text:toc-mark-start", "text:toc-mark-end",
        "text:alphabetical-index-mark", "text:alphabetical-index-mark-start", "text:alphabetical-index-mark-end",
        "text:user-index-mark", "text:user-index-mark-start", "text:user-index-mark-end", "office:annotation-end",
        kMarker};
    return std::any_of(std::begin(names), std::end(names), [&](const char* name) { return n.is(name); });
}

int spaceCount(const XmlNode& n)
{
    const QString c = n.attribute(QStringLiteral("text:c"));
    // A missing count means one blank, and a zero, negative or unparsable count also gives 1. For
    // example, text:c="3" gives 3.
    return c.isEmpty() ? 1 : std::max(1, c.toInt());
}

std::unique_ptr<XmlNode> spaces(int count)
{
    std::unique_ptr<XmlNode> s = XmlNode::element(QStringLiteral("text:s"));
    // A single blank is written without text:c, which spaceCount reads back as 1.
    if (count > 1)
        s->setAttribute(QStringLiteral("text:c"), QString::number(count));
    return s;
}

bool edgeIsFree(const QString& text, int at, QChar inner)
{
    // Non-word characters at a match's edge need no boundary check. For example, "cat" in "cats"
    // fails the right edge because 's' continues the word, but "cat." passes there since '.' is
    // not a letter or number.
    if (!inner.isLetterOrNumber())
        return true;
    return at < 0 || at >= text.size() || !text.at(at).isLetterOrNumber();
}

} // namespace

bool isParagraph(const XmlNode& node)
{
    return node.is("text:p") || node.is("text:h");
}

std::vector<XmlNode*> paragraphsIn(XmlNode& root)
{
    std::vector<XmlNode*> found;
    root.walk([&](XmlNode& n) {
        if (isParagraph(n))
            found.push_back(&n);
        return true;
    });
    return found;
}

std::unique_ptr<XmlNode> positionMarker()
{
    return XmlNode::element(QString::fromLatin1(kMarker));
}

bool isPositionMarker(const XmlNode& node)
{
    return node.is(kMarker);
}

ParagraphText::ParagraphText(XmlNode& paragraph) : paragraph_(&paragraph)
{
    for (int i = 0; i < paragraph.childCount(); ++i)
        collect(*paragraph.child(i));
}

void ParagraphText::add(XmlNode* node, int length, Piece::Kind kind, const QString& chars)
{
    // Each piece starts where the text built so far ends, so piece ranges are contiguous and in
    // document order.
    pieces_.push_back({node, int(text_.size()), length, kind});
    text_ += chars;
}

void ParagraphText::collect(XmlNode& node)
{
    if (node.isText()) {
        // Empty text nodes add no piece, so no piece has length zero.
        if (!node.value().isEmpty())
            add(&node, int(node.value().size()), Piece::Text, node.value());
    } else if (isInlineContainer(node)) {
        for (int i = 0; i < node.childCount(); ++i)
            collect(*node.child(i));
    } else if (node.is("text:s")) {
        const int n = spaceCount(node);
        add(&node, n, Piece::Spaces, QString(n, QLatin1Char(' ')));
    } else if (node.is("text:tab")) {
        add(&node, 1, Piece::Char, QStringLiteral("\t"));
    } else if (node.is("text:line-break")) {
        add(&node, 1, Piece::Char, QStringLiteral("\n"));
    } else if (!isZeroWidth(node)) {
        add(&node, 1, Piece::Object, QString(kObject));
    }
}

int ParagraphText::find(const QString& what, const FindOptions& options, int from) const
{
    if (what.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Without wholeWord the first hit is returned. With it, a rejected hit is followed by a search
    // starting one character past its start, so overlapping candidates are still tried.
    for (qsizetype at = text_.indexOf(what, from, cs); at >= 0; at = text_.indexOf(what, at + 1, cs)) {
        if (!options.wholeWord)
            return int(at);
        const qsizetype end = at + what.size();
        if (edgeIsFree(text_, int(at) - 1, what.front()) && edgeIsFree(text_, int(end), what.back()))
            return int(at);
    }
    return -1;
}

XmlNode* ParagraphText::markAt(int at)
{
    std::unique_ptr<XmlNode> marker = positionMarker();
    // With no pieces the paragraph has no text, so any position puts the marker last in the
    // paragraph.
    if (pieces_.empty())
        return paragraph_->append(std::move(marker));
    const Piece* piece = nullptr;
    for (const Piece& p : pieces_)
        if (at >= p.start && at < p.start + p.length) {
            piece = &p;
            break;
        }
    // When no piece contains the position, it is taken as the end of the text. The marker goes
    // right after the last piece's node, inside that node's parent, which may be a span.
    if (!piece) {   // at the end of the text
        XmlNode* last = pieces_.back().node;
        return last->parent()->insertAfter(last, std::move(marker));
    }
    XmlNode* node = piece->node;
    const int offset = at - piece->start;
    // Char and Object pieces have length 1, so they always arrive here with offset 0 and are never
    // split.
    if (offset == 0)
        return node->parent()->insertBefore(node, std::move(marker));
    XmlNode* parent = node->parent();
    if (piece->kind == Piece::Text) {
        const QString value = node->value();
        // This guards against an offset past the node's current value.
        if (offset >= value.size())
            return parent->insertAfter(node, std::move(marker));
        // For example, value "hello" at offset 2 becomes "he", then the marker, then "llo".
        node->setValue(value.left(offset));
        XmlNode* placed = parent->insertAfter(node, std::move(marker));
        parent->insertAfter(placed, XmlNode::text(value.mid(offset)));
        return placed;
    }
    // A run of spaces split in two runs.
    const int count = spaceCount(*node);
    if (offset >= count)
        return parent->insertAfter(node, std::move(marker));
    // For example, a run of 5 split at offset 2 keeps text:c="2" and is followed by the marker and
    // a run of 3. At offset 1 the first node keeps no count, which means one blank.
    node->removeAttribute(QStringLiteral("text:c"));
    if (offset > 1)
        node->setAttribute(QStringLiteral("text:c"), QString::number(offset));
    XmlNode* placed = parent->insertAfter(node, std::move(marker));
    parent->insertAfter(placed, spaces(count - offset));
    return placed;
}

void ParagraphText::replace(int from, int to, std::vector<std::unique_ptr<XmlNode>> nodes)
{
    // The end is marked before the start, so splitting at the later position does not move the
    // nodes the earlier position's piece refers to.
    XmlNode* end = markAt(to);
    // An empty range needs only one marker, which serves as both start and end.
    XmlNode* start = from == to ? end : markAt(from);
    if (start != end)
        removeBetween(start, end);
    // New nodes go into the start marker's parent, before the marker, so they land in the span
    // where the matched text began.
    XmlNode* parent = start->parent();
    for (auto& n : nodes)
        parent->insertBefore(start, std::move(n));
    if (end != start)
        end->remove();
    start->remove();
    // The pieces point at nodes that were split or removed, so the object is emptied.
    pieces_.clear();
    text_.clear();
}

std::vector<std::unique_ptr<XmlNode>> inlineText(const QString& raw)
{
    std::vector<std::unique_ptr<XmlNode>> nodes;
    // Characters XML cannot hold are dropped first. Line endings are then normalised so that CR LF
    // counts as one break.
    QString text = xmlSafeText(raw);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            nodes.push_back(XmlNode::text(run));
        run.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            flush();
            nodes.push_back(XmlNode::element(c == QLatin1Char('\n') ? QStringLiteral("text:line-break")
                                                                    : QStringLiteral("text:tab")));
            ++i;
            continue;
        }
        if (c != QLatin1Char(' ')) {
            run += c;
            ++i;
            continue;
        }
        qsizetype n = 0;
        while (i + n < text.size() && text.at(i + n) == QLatin1Char(' '))
            ++n;
        // A single blank inside the text stays text; a blank at the start
        // and every further blank of a run would be collapsed by a reader,
        // so they are written as a run of spaces.
        if (n == 1 && i > 0) {
            run += c;
            ++i;
            continue;
        }
        // For example, "a   b" gives text "a ", a text:s with c=2, then "b". A leading "  x" gives
        // a text:s with c=2, then "x".
        qsizetype extra = n;
        if (i > 0) {
            run += c;
            --extra;
        }
        flush();
        nodes.push_back(spaces(int(extra)));
        i += n;
    }
    flush();
    return nodes;
}

void removeBetween(XmlNode* first, XmlNode* last)
{
    std::vector<XmlNode*> firstPath;
    // Records first and all its ancestors, so the nearest ancestor of last that is shared with
    // this chain can be found.
    for (XmlNode* n = first; n; n = n->parent())
        firstPath.push_back(n);
    XmlNode* common = nullptr;
    XmlNode* lastBranch = last;
    for (XmlNode* n = last; n; n = n->parent()) {
        // lastBranch becomes the child of the common ancestor that holds last. If the two share no
        // ancestor, nothing is removed.
        if (std::find(firstPath.begin(), firstPath.end(), n->parent()) != firstPath.end()) {
            common = n->parent();
            lastBranch = n;
            break;
        }
    }
    if (!common)
        return;
    XmlNode* firstBranch = first;
    // Climbing from first, every later sibling at each level is taken, leaving firstBranch as the
    // child of common that holds first.
    while (firstBranch->parent() != common) {
        XmlNode* parent = firstBranch->parent();
        while (parent->indexOf(firstBranch) + 1 < parent->childCount())
            parent->take(parent->child(parent->indexOf(firstBranch) + 1));
        firstBranch = parent;
    }
    // In the same way, every earlier sibling of last, and of each of its ancestors below
    // lastBranch, is taken.
    for (XmlNode* n = last; n != lastBranch;) {
        XmlNode* parent = n->parent();
        while (parent->indexOf(n) > 0)
            parent->take(parent->child(0));
        n = parent;
    }
    // Finally, the children of common that lie strictly between the two branches go.
    while (common->indexOf(firstBranch) + 1 < common->indexOf(lastBranch))
        common->take(common->child(common->indexOf(firstBranch) + 1));
}

} // namespace zv::office
