// zv::office::ParagraphText: the text of one paragraph of an OpenDocument
// text, as a reader sees it, mapped back onto the XML that holds it, so a
// piece of text can be found and replaced however the word processor split
// it into spans.
//
// Text nodes give their characters, a run of spaces (text:s) its blanks, a
// tab and a line break one character each ("\t", "\n"); the spans and links
// around them are looked through. Anything else inside the paragraph (a
// field, a frame, a note) counts as one object character (U+FFFC), so a
// search never matches across it; bookmarks and other zero-width marks count
// as nothing. Paragraphs inside frames and notes are paragraphs of their own.
#pragma once

#include "XmlTree.h"

#include <QString>

#include <vector>

namespace zv::office {

struct FindOptions {
    bool matchCase = true;
    // Letters and digits at the edges of the text found must not continue
    // into the text around it.
    bool wholeWord = false;
};

class ParagraphText {
public:
    explicit ParagraphText(XmlNode& paragraph);

    XmlNode& paragraph() const { return *paragraph_; }
    const QString& text() const { return text_; }
    // The first match at or after `from`; -1 when there is none.
    int find(const QString& what, const FindOptions& options, int from = 0) const;

    // Puts an empty marker element at character `at` (0 to text().size()),
    // splitting the text node or space run it falls in. Marks made on one
    // ParagraphText must go from the last position to the first.
    XmlNode* markAt(int at);

    // Replaces characters [from, to) with `nodes` (inline nodes: text, tabs,
    // line breaks, spaces, fields); they take the place of the text found,
    // inside the span the text began in. The object is used up by this call.
    void replace(int from, int to, std::vector<std::unique_ptr<XmlNode>> nodes);

private:
    struct Piece {
        XmlNode* node;
        int start;
        int length;
        enum Kind { Text, Spaces, Char, Object } kind;
    };
    void collect(XmlNode& node);
    void add(XmlNode* node, int length, Piece::Kind kind, const QString& chars);

    XmlNode* paragraph_;
    QString text_;
    std::vector<Piece> pieces_;
};

// Whether a node is a paragraph (text:p) or a heading (text:h).
bool isParagraph(const XmlNode& node);
// Every paragraph and heading below `root`, in document order.
std::vector<XmlNode*> paragraphsIn(XmlNode& root);

// The inline nodes that show `text` in a paragraph: runs of blanks become
// text:s, tabs text:tab, line breaks (CR LF, LF, CR) text:line-break; the
// characters XML cannot hold are left out. Text is always text, never markup.
std::vector<std::unique_ptr<XmlNode>> inlineText(const QString& text);

// Removes every node that lies after `first` and before `last` in document
// order (both are kept); `first` must come before `last`.
void removeBetween(XmlNode* first, XmlNode* last);

// The marker element ParagraphText puts in; callers remove it when done.
std::unique_ptr<XmlNode> positionMarker();
bool isPositionMarker(const XmlNode& node);

} // namespace zv::office
