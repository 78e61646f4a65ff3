// Text in a mail message's own character set, as Unicode.
#pragma once

#include <QByteArray>
#include <QString>

namespace zv::mail {

// `bytes` in the named character set (a MIME charset name, any letter case);
// without a name, UTF-8 when the bytes are valid UTF-8, else windows-1252.
// A name the system does not know, or bytes that are not valid in it, fall
// back the same way, so no text is lost to a wrong label.
// Text labelled ISO-8859-1 (Latin-1) is read as windows-1252, as mail
// programs on Windows write it under that label: a dash or curly quote they
// send is the character meant, never a control character.
QString DecodeText(const QByteArray& bytes, const QByteArray& charset);

// Text decoded as ISO-8859-1 by someone else (a header's encoded words) as
// windows-1252 would have given it: the C1 control characters that
// windows-1252 uses for printable ones become those.
QString LatinAsWindows1252(const QString& text);

} // namespace zv::mail
