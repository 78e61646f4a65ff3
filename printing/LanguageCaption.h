// A caption the language table NMKLANG lacks, added so that translators find
// it there: by the reply letter's library for a station that reaches the
// folder itself, and by the program for a station in server mode (the
// library then has no table of its own to write to).
#pragma once

#include <QString>

#include <functional>

namespace zv::db {
class TableDataSet;
}

namespace zv::printing {

enum class CaptionAdded { Added, AlreadyThere, Busy };

// Adds LANG `lang`, FRATEXT = TILTEXT = `text` (trimmed) to NMKLANG, under
// the semaphore record of the code table NMK50 ("h" + "SEMAFO"): the lock
// every workstation takes before it adds keyed rows, so two letters printed
// at once add it once. `point` points a table (named, not yet open) at the
// folder or the server that holds it. Busy: the semaphore stayed locked by
// another workstation, nothing added. Throws what the tables throw.
CaptionAdded addLanguageCaption(const std::function<void(zv::db::TableDataSet&)>& point, const QString& lang,
                                const QString& text);

} // namespace zv::printing
