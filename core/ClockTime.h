// A time of day as the tables keep it: "hh:mm" in a five-character field.
#pragma once

#include <QString>

#include <optional>

// The stored form of a typed time of day: "" for a blank field; "08:30" for
// "08:30", "8:30", "0830", "830" or "08.30"; no value for anything that is
// not a time of day (hours above 23, minutes above 59, other characters).
std::optional<QString> StoredClockTime(const QString& typed);
