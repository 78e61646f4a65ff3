// zv::office::OdfManifest: the list of parts an OpenDocument package holds
// (META-INF/manifest.xml). A word processor refuses a package whose parts
// and list disagree, so every part added to or taken from a document is
// added to or taken from its manifest too.
#pragma once

#include "XmlTree.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zv::office {

class OdfManifest {
public:
    // Throws OfficeError when the bytes are no manifest.
    explicit OdfManifest(const QByteArray& xml);

    // The media type listed for a part; empty when the part is not listed.
    QString mediaType(const QString& path) const;
    // Lists a part (replacing an entry of that path).
    void add(const QString& path, const QString& mediaType);
    // Takes out every entry whose path begins with `prefix`.
    void removeUnder(const QString& prefix);
    // The media type of the package itself (path "/").
    void setRootMediaType(const QString& mediaType);
    QByteArray bytes() const;

private:
    XmlNode* entry(const QString& path) const;

    std::unique_ptr<XmlNode> root_;
};

} // namespace zv::office
