// zvUp: the upper-case folding of search texts. Search keys for tags built
// with the index function UP are folded here with the same function the
// engine calls (MyUpper of the textfold library), so a typed text and the
// stored text meet on one key.
#pragma once

#include <QString>

#include <string>

// Loads textfold from the program folder (or from `file` when given) unless it
// is loaded, and binds MyUpper. A library that cannot be loaded shows
// "Kunne ikke laste TEXTFOLD.DLL" and is not used.
bool LoadTextfold(const QString& file = {});
// Frees the library when it was loaded.
void FreeTextfold();
bool TextfoldLoaded();

// The key of `text` (its first 255 characters, in code page 850) as UP gives
// it for the same text stored in a table. Without the library: "".
std::string UpperOem(const QString& text);
