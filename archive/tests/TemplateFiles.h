// For tests: a letter template written as lines of text, one paragraph a
// line, where «n» stands for the merge field n.
#pragma once

#include "office/TextDocument.h"

#include <QStringList>

namespace archivetest {

inline QString WriteTemplate(const QString& path, const QStringList& lines)
{
    using zv::office::TextDocument;
    using zv::office::XmlNode;
    TextDocument doc = TextDocument::blank();
    XmlNode& body = doc.body();
    body.take(zv::office::paragraphsIn(body).front());
    for (const QString& line : lines) {
        XmlNode* p = body.append(XmlNode::element(QStringLiteral("text:p")));
        const QStringList parts = line.split(QChar(0x00AB));
        p->append(XmlNode::text(parts.first()));
        for (int i = 1; i < parts.size(); ++i) {
            p->append(TextDocument::mergeField(parts[i].section(QChar(0x00BB), 0, 0)));
            p->append(XmlNode::text(parts[i].section(QChar(0x00BB), 1)));
        }
    }
    doc.save(path, TextDocument::SaveMode::NewFileOnly);
    return path;
}

} // namespace archivetest
