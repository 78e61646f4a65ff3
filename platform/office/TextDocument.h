// zv::office::TextDocument: one OpenDocument text (a letter, a letter
// template), read whole into memory, changed by this program's own code and
// written back. Documents and templates keep the names the program gives
// them (".DOC", ".DOT"); what a file holds decides, not its name.
//
// What a letter template holds for a merge:
// - merge fields: the word processor's mail-merge fields
//   (text:database-display), each naming a column of the merge data; a
//   field's name is compared trimmed and without regard to letter case;
// - bookmarks: a point (text:bookmark) or a range (text:bookmark-start and
//   -end) that a value is written into;
// - markers: plain words in the text ("*vedtak*", "*start*") where another
//   document is inserted or the text is cut.
// Values always go in as text: a value can never add markup, however it is
// written. Line breaks and tabs in a value become the document's own.
//
// Saving never replaces a document silently: a document open in a word
// processor (its lock file) is never written, a read-only one neither, and
// SaveMode says whether an existing file may be replaced at all. A save
// writes a new file beside the old one and puts it in place by one rename.
//
// Everything that fails throws OfficeError with a Norwegian text.
#pragma once

#include "ParagraphText.h"
#include "XmlTree.h"
#include "ZipPackage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zv::office {

class TextDocument {
public:
    // Reads a document. A missing file, a file that is no OpenDocument text
    // (an old Word file, a damaged zip) and unreadable XML each throw
    // OfficeError naming the file.
    static TextDocument open(const QString& path);
    // A new empty letter on A4 with the usual paragraph styles.
    static TextDocument blank();

    TextDocument(const TextDocument& other);
    TextDocument& operator=(const TextDocument& other);
    TextDocument(TextDocument&&) noexcept;
    TextDocument& operator=(TextDocument&&) noexcept;
    ~TextDocument();

    enum class SaveMode {
        NewFileOnly,   // an existing file of that name is refused ("finnes fra før")
        Replace,       // an existing file is replaced (unless open elsewhere or read-only)
    };
    // Writes the document; the folder must exist. Throws OfficeError.
    void save(const QString& path, SaveMode mode) const;
    // The file the document was read from or last saved as.
    const QString& path() const { return path_; }

    // ---- what it holds
    // The merge fields' names in document order (body first, then headers
    // and footers), each once as first written.
    QStringList fieldNames() const;
    QStringList bookmarkNames() const;
    // The text of the body: its paragraphs (tables and frames included) one
    // a line, fields as they show, hidden text included.
    QString text() const;

    // ---- merge fields and bookmarks
    // Replaces every merge field by its value. `valueOf` gets a field's name
    // and gives its value, or nothing when the data has no such column: such
    // a field is left out (empty) and its name is returned, each once.
    using FieldValues = std::function<std::optional<QString>(const QString& name)>;
    QStringList fillFields(const FieldValues& valueOf);
    // The same for the merge fields below `root` (part of a document).
    static QStringList fillFieldsIn(XmlNode& root, const FieldValues& valueOf);
    // Writes `text` at a point bookmark or in place of a range bookmark's
    // content (the bookmark stays); false when there is no such bookmark.
    bool setBookmarkText(const QString& name, const QString& text);

    // ---- text
    // Replaces the first occurrence in the body; false when there is none.
    bool replaceText(const QString& find, const QString& replacement, const FindOptions& options);
    // Puts a merge field named `field` in place of the first occurrence.
    bool replaceTextWithField(const QString& find, const QString& field, const FindOptions& options);
    // Puts the body of `other` in place of the first occurrence of `marker`:
    // a paragraph holding nothing but the marker gives way to the inserted
    // paragraphs and tables, otherwise the paragraph is split there. The
    // other document's styles, fonts and pictures come along (renamed where
    // this document uses the name already); its page styles do not. False,
    // and nothing changed, when the marker is not in the body.
    bool insertDocument(const QString& marker, const TextDocument& other, const FindOptions& options);
    // Removes every section break of the body (a paragraph or table that
    // starts a new page with a page style of its own), as merged copies are
    // separated; the first page keeps its style. Returns how many.
    int removeSectionBreaks();

    // The namespace declarations of the document's parts ("xmlns:text=..."):
    // XML written to be put into a document declares them.
    static const char* namespaceDeclarations();

    // A merge field element named `name`, showing «name» until it is filled.
    static std::unique_ptr<XmlNode> mergeField(const QString& name);

    // ---- the parts, for the office layer's own operations (merge, insert)
    XmlNode& content() { return *content_; }
    const XmlNode& content() const { return *content_; }
    XmlNode& styles() { return *styles_; }
    const XmlNode& styles() const { return *styles_; }
    ZipPackage& package() { return package_; }
    const ZipPackage& package() const { return package_; }
    // office:text of the body.
    XmlNode& body();
    // office:automatic-styles of the content (made when missing).
    XmlNode& automaticStyles();
    // The automatic style of that name, or nullptr.
    XmlNode* automaticStyle(const QString& name);
    // A name no automatic style of the content uses yet, from `base`.
    QString unusedAutomaticStyleName(const QString& base);
    // The name of an automatic style for a block (paragraph or table family)
    // now styled `styleName` that starts a page of `masterPage` (empty: that
    // starts no page of its own); made once per combination in `made`.
    QString pageStyleFor(const QString& family, const QString& styleName, const QString& masterPage,
                         std::map<QString, QString>& made);
    // The master page the document starts with.
    QString firstMasterPage() const;

private:
    TextDocument();
    void readParts();
    std::vector<XmlNode*> bookmarkNodes(const QString& name);

    QString path_;
    ZipPackage package_;
    std::unique_ptr<XmlNode> content_;
    std::unique_ptr<XmlNode> styles_;
};

// The style attribute of a block ("text:style-name" of a paragraph,
// "table:style-name" of a table); empty for other elements.
QString blockStyleAttribute(const XmlNode& block);
// Whether a body element is a declaration (sequence, variable and user-field
// declarations, forms, tracked changes) rather than content.
bool isBodyDeclaration(const XmlNode& node);

} // namespace zv::office
