// The engine settings every table dataset of the process works under, set by
// the start-up module and changed by windows around single operations (exact
// seeks). A change reaches datasets that are already open at their next seek,
// filter or expression.
#pragma once

#include <QString>

#include <functional>

namespace zv::db {

struct EngineSettings {
    // SET EXACT: a seek finds only the whole key, and "=" on text compares
    // both sides whole. Off: a key or text that begins with the value matches.
    bool exact = false;
    int errorLevel = 0;
    int lockTimeOut = 0;        // every lock attempt answers at once
    bool deleted = true;        // deleted records hidden in newly made datasets
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    // Two-digit years in dates typed or given as text fall in the hundred
    // years that begin this many years before the current year.
    int centuryWindow = 10;
};

// The settings of the process.
EngineSettings& engineSettings();

// Where datasets write a trace line about a table that opened otherwise than
// asked (the program's trace list); nowhere until the program sets it.
void setEngineTrace(std::function<void(const QString& line)> trace);
void engineTrace(const QString& line);

// Switches exact seeks and comparisons on for its lifetime and restores the
// previous setting afterwards.
class ExactScope {
public:
    ExactScope() : previous_(engineSettings().exact) { engineSettings().exact = true; }
    ~ExactScope() { engineSettings().exact = previous_; }
    ExactScope(const ExactScope&) = delete;
    ExactScope& operator=(const ExactScope&) = delete;

private:
    bool previous_;
};

} // namespace zv::db
