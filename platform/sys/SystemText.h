// The reasons the operating system and the libraries give for a failed file
// or network operation, in Norwegian. Qt and the C library word them in
// English ("Permission denied", "Renaming temporary file failed: Operation
// not permitted"); messages to the user carry them through here.
#pragma once

#include <QString>

namespace zv::sys {

// The reason for a system error number; the system's own words for one
// without a Norwegian text.
QString systemReason(int err);

// `reason` with every system reason and known library phrase in it put in
// Norwegian; any other text is kept as it is.
QString norwegianReason(const QString& reason);

} // namespace zv::sys
