// Moving one field's value from an old record into a renewed table's field,
// without loss: a value that the new field cannot hold as it is is refused.
#pragma once

#include "xbase/Table.h"

#include <string>

namespace zvcheck {

// The value `from` (of an old field) as the field `to` stores it. False, with
// the reason in `why`, when it would be cut, rounded or is no value of that type.
// A Null result means the new field stays blank.
bool convertForField(const xb::Value& from, const xb::Field& to, xb::Value& out, std::string& why);

// True when the value read back from the new field is the one that was written.
bool sameStored(const xb::Value& written, const xb::Value& readBack, const xb::Field& field);

} // namespace zvcheck
