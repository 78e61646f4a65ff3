// Qt's own texts (the buttons of message boxes and dialogs, the file, print
// and page dialogs, the edit menus of text fields) in Bokmål. The program
// carries its own Bokmål catalogue of those texts; Qt's installed Nynorsk
// catalogue, when present, only answers for texts the program's catalogue
// does not hold.
#pragma once

namespace zv::sys {

// Installs the catalogues on the application; false when even the program's
// own could not be read. Repeated calls install nothing more.
bool installQtTranslations();

} // namespace zv::sys
