// Text in the terms of the data folder: the code pages its tables (and the
// files the peer programs write) hold text in, and xBase string literals.
// The layers above the datasets convert text here, never in the engine.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zv::db {

enum class CodePage {
    Cp850,     // DOS (OEM translation on): the tables' usual code page
    Win1252,   // Windows: tables written without OEM translation
};

// The text's bytes in the code page; a character the code page lacks becomes
// `replacement`.
std::string encodeText(const QString& text, CodePage cp, char replacement = '?');
// Bytes of the code page as text. Exact for every byte: encodeText gives the
// same bytes back.
QString decodeText(std::string_view bytes, CodePage cp);

// An xBase string literal that holds `text` as it stands and cannot be ended
// early by it (for filter text built from typed input).
QString quoteLiteral(const QString& text);

} // namespace zv::db
