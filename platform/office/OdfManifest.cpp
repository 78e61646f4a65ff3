/*
 * Wraps a parsed manifest tree. The constructor parses and checks the root. entry() scans the
 * root's direct children for a file-entry whose full-path matches. The query and edit methods go
 * through that lookup, and bytes() serializes the tree back.
 */
#include "OdfManifest.h"

#include "OfficeError.h"

namespace zv::office {

namespace {

const QString kPath = QStringLiteral("manifest:full-path");
const QString kType = QStringLiteral("manifest:media-type");

} // namespace

OdfManifest::OdfManifest(const QByteArray& xml) : root_(parseXml(xml, QStringLiteral("META-INF/manifest.xml")))
{
    // Only the root element's name is checked; the entries themselves are not validated here.
    if (!root_->is("manifest:manifest"))
        throw OfficeError(QStringLiteral("META-INF/manifest.xml er ikke en gyldig innholdsliste."));
}

XmlNode* OdfManifest::entry(const QString& path) const
{
    // This is a linear scan over direct children only, and the first matching entry wins.
    for (int i = 0; i < root_->childCount(); ++i)
        if (root_->child(i)->is("manifest:file-entry") && root_->child(i)->attribute(kPath) == path)
            return root_->child(i);
    return nullptr;
}

QString OdfManifest::mediaType(const QString& path) const
{
    const XmlNode* e = entry(path);
    return e ? e->attribute(kType) : QString();
}

void OdfManifest::add(const QString& path, const QString& mediaType)
{
    // Updating an existing entry in place keeps one entry per path instead of appending a second.
    XmlNode* e = entry(path);
    if (!e) {
        e = root_->append(XmlNode::element(QStringLiteral("manifest:file-entry")));
        e->setAttribute(kPath, path);
    }
    e->setAttribute(kType, mediaType);
}

void OdfManifest::removeUnder(const QString& prefix)
{
    // Walks backwards so that taking a child does not shift indices still to visit. An empty
    // prefix matches every child.
    for (int i = root_->childCount() - 1; i >= 0; --i)
        if (root_->child(i)->attribute(kPath).startsWith(prefix))
            root_->take(root_->child(i));
}

void OdfManifest::setRootMediaType(const QString& mediaType)
{
    add(QStringLiteral("/"), mediaType);
}

QByteArray OdfManifest::bytes() const
{
    return serializeXml(*root_);
}

} // namespace zv::office
