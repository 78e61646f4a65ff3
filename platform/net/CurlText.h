// Why a transfer through libcurl failed, in Norwegian: the common failures in
// the program's own words, any other in curl's.
#pragma once

#include <QString>

namespace zv::net {

// `code` is the CURLcode of the transfer; `detail` curl's error buffer (may
// be empty).
QString curlReason(int code, const char* detail);

} // namespace zv::net
