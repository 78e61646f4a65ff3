// zv::office::XmlNode: a small XML tree that keeps a document as it was
// written, so a part of an office document can be read, changed and written
// back without losing anything a word processor put there: qualified names
// and namespace declarations stay as they stand (no namespace processing),
// attributes keep their order, and whitespace-only text (a blank between two
// spans is text in a paragraph) is kept as text. Comments and processing
// instructions carry nothing a document's reader needs and are not kept.
//
// parseXml() reads an element tree; serializeXml() writes it with an XML
// declaration in UTF-8. Text and attribute values are escaped on writing, so
// whatever a text node holds can never become markup. Characters XML cannot
// hold (control characters other than tab, line feed and carriage return)
// are left out on writing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zv::office {

class XmlNode {
public:
    enum class Kind { Element, Text };

    static std::unique_ptr<XmlNode> element(const QString& name);
    static std::unique_ptr<XmlNode> text(const QString& text);

    Kind kind() const { return kind_; }
    bool isElement() const { return kind_ == Kind::Element; }
    bool isText() const { return kind_ == Kind::Text; }
    bool is(const char* qualifiedName) const { return kind_ == Kind::Element && name_ == QLatin1String(qualifiedName); }

    // The qualified name of an element ("text:p").
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The characters of a text node.
    const QString& value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }

    // ---- attributes, by qualified name
    const QList<QPair<QString, QString>>& attributes() const { return attributes_; }
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name) const;
    // Replaces the value in place, or appends the attribute.
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);

    // ---- children
    XmlNode* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    XmlNode* child(int i) const { return children_[size_t(i)].get(); }
    int indexOf(const XmlNode* child) const;
    // The first element child of that name, or nullptr.
    XmlNode* firstChild(const char* qualifiedName) const;
    XmlNode* append(std::unique_ptr<XmlNode> child);
    XmlNode* insert(int index, std::unique_ptr<XmlNode> child);
    XmlNode* insertBefore(const XmlNode* sibling, std::unique_ptr<XmlNode> child);
    XmlNode* insertAfter(const XmlNode* sibling, std::unique_ptr<XmlNode> child);
    std::unique_ptr<XmlNode> take(const XmlNode* child);
    // Removes the node from its parent and destroys it.
    void remove() { parent_->take(this); }
    std::vector<std::unique_ptr<XmlNode>> takeChildren();

    // A deep copy, without a parent.
    std::unique_ptr<XmlNode> clone() const;
    // A copy of the element with its attributes and no children.
    std::unique_ptr<XmlNode> shallowClone() const;
    // The text of every text node below, in document order.
    QString textContent() const;

    // Visits this node and every node below in document order; the visitor
    // returns false to skip a node's children.
    void walk(const std::function<bool(XmlNode&)>& visit);
    // Every element below of that name, in document order.
    std::vector<XmlNode*> descendants(const char* qualifiedName);

private:
    explicit XmlNode(Kind kind) : kind_(kind) {}

    Kind kind_;
    QString name_;
    QString value_;
    QList<QPair<QString, QString>> attributes_;
    std::vector<std::unique_ptr<XmlNode>> children_;
    XmlNode* parent_ = nullptr;
};

// Throws OfficeError naming `part` when the bytes are no well-formed XML.
std::unique_ptr<XmlNode> parseXml(const QByteArray& bytes, const QString& part);
QByteArray serializeXml(const XmlNode& root);

// The text with the characters XML 1.0 cannot hold left out.
QString xmlSafeText(const QString& text);

} // namespace zv::office
