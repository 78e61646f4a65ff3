#include "XmlTree.h"

#include "OfficeError.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace zv::office {

std::unique_ptr<XmlNode> XmlNode::element(const QString& name)
{
    std::unique_ptr<XmlNode> node(new XmlNode(Kind::Element));
    node->name_ = name;
    return node;
}

std::unique_ptr<XmlNode> XmlNode::text(const QString& text)
{
    std::unique_ptr<XmlNode> node(new XmlNode(Kind::Text));
    node->value_ = text;
    return node;
}

bool XmlNode::hasAttribute(const QString& name) const
{
    for (const auto& a : attributes_)
        if (a.first == name)
            return true;
    return false;
}

QString XmlNode::attribute(const QString& name) const
{
    for (const auto& a : attributes_)
        if (a.first == name)
            return a.second;
    return {};
}

void XmlNode::setAttribute(const QString& name, const QString& value)
{
    for (auto& a : attributes_)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes_.append({name, value});
}

void XmlNode::removeAttribute(const QString& name)
{
    attributes_.removeIf([&](const QPair<QString, QString>& a) { return a.first == name; });
}

int XmlNode::indexOf(const XmlNode* child) const
{
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return int(i);
    return -1;
}

XmlNode* XmlNode::firstChild(const char* qualifiedName) const
{
    for (const auto& c : children_)
        if (c->is(qualifiedName))
            return c.get();
    return nullptr;
}

XmlNode* XmlNode::append(std::unique_ptr<XmlNode> child)
{
    return insert(childCount(), std::move(child));
}

XmlNode* XmlNode::insert(int index, std::unique_ptr<XmlNode> child)
{
    child->parent_ = this;
    XmlNode* raw = child.get();
    children_.insert(children_.begin() + index, std::move(child));
    return raw;
}

XmlNode* XmlNode::insertBefore(const XmlNode* sibling, std::unique_ptr<XmlNode> child)
{
    return insert(indexOf(sibling), std::move(child));
}

XmlNode* XmlNode::insertAfter(const XmlNode* sibling, std::unique_ptr<XmlNode> child)
{
    return insert(indexOf(sibling) + 1, std::move(child));
}

std::unique_ptr<XmlNode> XmlNode::take(const XmlNode* child)
{
    const int i = indexOf(child);
    if (i < 0)
        return nullptr;
    std::unique_ptr<XmlNode> taken = std::move(children_[size_t(i)]);
    children_.erase(children_.begin() + i);
    taken->parent_ = nullptr;
    return taken;
}

std::vector<std::unique_ptr<XmlNode>> XmlNode::takeChildren()
{
    std::vector<std::unique_ptr<XmlNode>> taken = std::move(children_);
    children_.clear();
    for (auto& c : taken)
        c->parent_ = nullptr;
    return taken;
}

std::unique_ptr<XmlNode> XmlNode::shallowClone() const
{
    std::unique_ptr<XmlNode> copy(new XmlNode(kind_));
    copy->name_ = name_;
    copy->value_ = value_;
    copy->attributes_ = attributes_;
    return copy;
}

std::unique_ptr<XmlNode> XmlNode::clone() const
{
    std::unique_ptr<XmlNode> copy = shallowClone();
    copy->children_.reserve(children_.size());
    for (const auto& c : children_)
        copy->append(c->clone());
    return copy;
}

QString XmlNode::textContent() const
{
    if (kind_ == Kind::Text)
        return value_;
    QString text;
    for (const auto& c : children_)
        text += c->textContent();
    return text;
}

void XmlNode::walk(const std::function<bool(XmlNode&)>& visit)
{
    if (!visit(*this))
        return;
    // Index-based: the visitor may add nodes after the one it visits.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->walk(visit);
}

std::vector<XmlNode*> XmlNode::descendants(const char* qualifiedName)
{
    std::vector<XmlNode*> found;
    walk([&](XmlNode& n) {
        if (&n != this && n.is(qualifiedName))
            found.push_back(&n);
        return true;
    });
    return found;
}

// ---- reading and writing

std::unique_ptr<XmlNode> parseXml(const QByteArray& bytes, const QString& part)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    std::unique_ptr<XmlNode> root;
    XmlNode* current = nullptr;
    auto appendText = [&](const QString& value) {
        if (current->childCount() > 0) {
            XmlNode* last = current->child(current->childCount() - 1);
            if (last->isText()) {
                last->setValue(last->value() + value);
                return;
            }
        }
        current->append(XmlNode::text(value));
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            std::unique_ptr<XmlNode> node = XmlNode::element(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : reader.attributes())
                node->setAttribute(a.qualifiedName().toString(), a.value().toString());
            if (current) {
                current = current->append(std::move(node));
            } else {
                root = std::move(node);
                current = root.get();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current->parent();
            break;
        case QXmlStreamReader::Characters:
            if (current)
                appendText(reader.text().toString());
            break;
        default:
            // Comments and processing instructions carry nothing a merge reads
            // or writes; office programs do not need them back.
            break;
        }
    }
    if (reader.hasError() || !root)
        throw OfficeError(QStringLiteral("%1 er ikke gyldig XML (linje %2: %3)")
                              .arg(part)
                              .arg(reader.lineNumber())
                              .arg(reader.errorString()));
    return root;
}

QString xmlSafeText(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        safe += c;
    }
    return safe;
}

namespace {

void writeNode(QXmlStreamWriter& writer, const XmlNode& node)
{
    if (node.isText()) {
        writer.writeCharacters(xmlSafeText(node.value()));
        return;
    }
    if (node.childCount() == 0)
        writer.writeEmptyElement(node.name());
    else
        writer.writeStartElement(node.name());
    for (const auto& a : node.attributes())
        writer.writeAttribute(a.first, xmlSafeText(a.second));
    if (node.childCount() == 0)
        return;
    for (int i = 0; i < node.childCount(); ++i)
        writeNode(writer, *node.child(i));
    writer.writeEndElement();
}

} // namespace

QByteArray serializeXml(const XmlNode& root)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(false);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writeNode(writer, root);
    writer.writeEndDocument();
    return bytes;
}

} // namespace zv::office
