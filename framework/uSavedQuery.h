// Saved queries: plain text files (extension "tvr") holding one xBase filter
// expression on one line, in the Windows code page the older program reads
// and writes them in.
#pragma once

#include <QString>

#include <optional>

// The file dialogs' filter and default extension.
QString SavedQueryFilter();     // "Tibro-spørringer (*.tvr)"
QString SavedQuerySuffix();     // "tvr"

// Writes `expression` as the file's only line; false (with the reason in
// `error`) when the file cannot be written. A character the code page lacks
// is refused rather than changed.
bool WriteSavedQuery(const QString& path, const QString& expression, QString* error = nullptr);

// The expression of a query file: its whole text, line breaks read as
// blanks, trimmed. Nothing when the file cannot be read.
std::optional<QString> ReadSavedQuery(const QString& path);
