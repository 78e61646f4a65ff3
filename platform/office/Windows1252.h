// Text in the Windows code page 1252, which the merge's HTML data file is
// declared in. A character the code page lacks is written as a numeric
// character reference ("&#8364;" style), so nothing is lost on the way.
#pragma once

#include <QByteArray>
#include <QString>

namespace zv::office {

// The bytes of `text` in code page 1252; a character outside it becomes
// "&#<number>;" (the text must already be escaped for HTML).
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

} // namespace zv::office
