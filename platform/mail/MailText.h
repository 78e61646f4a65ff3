// Text in a mail message's own character set, as Unicode.
#pragma once

#include <QByteArray>
#include <QString>

namespace zv::mail {

// `bytes` in the named character set (a MIME charset name, any letter case);
// without a name, UTF-8 when the bytes are valid UTF-8, else windows-1252.
// A name the system does not know, or bytes that are not valid in it, fall
// back the same way, so no text is lost to a wrong label.
QString DecodeText(const QByteArray& bytes, const QByteArray& charset);

} // namespace zv::mail
