// The operating system's reason for a failed file operation, as the engine's
// messages give it to the user: the common reasons in Norwegian, any other
// in the system's own words.
#pragma once

#include <string>

namespace xb {

std::string systemText(int err);

} // namespace xb
