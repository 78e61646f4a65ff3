/*
 * Maps an errno value to a Norwegian text for common file failures, with several codes sharing one
 * text; any other code gets strerror's wording.
 */
#include "SystemText.h"

#include <cerrno>
#include <cstring>

namespace xb {

std::string systemText(int err)
{
    switch (err) {
    case EROFS: return "filsystemet er skrivebeskyttet";
    case EACCES:
    case EPERM: return "ingen tilgang";
    case ENOENT: return "finnes ikke";
    case ENOSPC:
    case EDQUOT: return "disken er full";
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return "filen er i bruk";
    default: return std::strerror(err);
    }
}

} // namespace xb
