// Qt's own texts (the buttons of standard dialogs, the file and folder
// pickers) in Norwegian, from the translations Qt installs with the system.
// Qt has no Bokmål catalogue of its own, so Bokmål is taken where one is
// installed and Nynorsk otherwise.
#pragma once

namespace zv::sys {

// Installs the catalogue on the application; false when none is installed.
// Repeated calls install nothing more.
bool installQtTranslations();

} // namespace zv::sys
