// Small letter templates made in the tests: a body written as OpenDocument
// XML, put into a new empty document.
#pragma once

#include "office/TextDocument.h"
#include "office/ZipPackage.h"

#include "testsupport/QtPrint.h"

#include <QFile>
#include <QString>

namespace officetest {

// A merge field as the word processor writes it.
inline QString F(const char* name)
{
    return QStringLiteral("<text:database-display text:table-name=\"\" text:table-type=\"table\" "
                          "text:column-name=\"%1\">«%1»</text:database-display>")
        .arg(QString::fromUtf8(name));
}

inline std::vector<std::unique_ptr<zv::office::XmlNode>> nodesOf(const QString& xml)
{
    auto wrapper = zv::office::parseXml(QStringLiteral("<w %1>%2</w>").arg(QString::fromLatin1(zv::office::TextDocument::namespaceDeclarations()), xml).toUtf8(),
                                        QStringLiteral("test"));
    return wrapper->takeChildren();
}

// A document whose body is `bodyXml`, with `automaticStyles` (style
// elements) among its automatic styles.
inline zv::office::TextDocument documentWith(const QString& bodyXml, const QString& automaticStyles = {})
{
    zv::office::TextDocument doc = zv::office::TextDocument::blank();
    zv::office::XmlNode& body = doc.body();
    for (int i = body.childCount() - 1; i >= 0; --i)
        if (!zv::office::isBodyDeclaration(*body.child(i)))
            body.take(body.child(i));
    for (auto& n : nodesOf(bodyXml))
        body.append(std::move(n));
    for (auto& n : nodesOf(automaticStyles))
        doc.automaticStyles().append(std::move(n));
    return doc;
}

// content.xml of a saved document, as it stands in the file.
inline QString contentXmlOf(const QString& path)
{
    return QString::fromUtf8(zv::office::ZipPackage::read(path).entry(QStringLiteral("content.xml")));
}

} // namespace officetest
