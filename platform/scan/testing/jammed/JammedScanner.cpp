// For tests: a SANE backend ("zvjam") with one scanner, "zvjam:jam", whose
// paper always jams. Starting a scan succeeds and every read answers
// SANE_STATUS_JAMMED. It runs no reader of its own, so a test of a scan
// that fails half-way does not depend on how fast another thread runs.
// SANE's "dll" backend loads it from a folder on LD_LIBRARY_PATH when the
// configuration folder's dll.conf names it.
#include <sane/sane.h>

#include <cstring>

extern "C" {
SANE_Status sane_zvjam_init(SANE_Int* version, SANE_Auth_Callback authorize);
void sane_zvjam_exit(void);
SANE_Status sane_zvjam_get_devices(const SANE_Device*** list, SANE_Bool localOnly);
SANE_Status sane_zvjam_open(SANE_String_Const name, SANE_Handle* handle);
void sane_zvjam_close(SANE_Handle handle);
const SANE_Option_Descriptor* sane_zvjam_get_option_descriptor(SANE_Handle handle, SANE_Int option);
SANE_Status sane_zvjam_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                      SANE_Int* info);
SANE_Status sane_zvjam_get_parameters(SANE_Handle handle, SANE_Parameters* params);
SANE_Status sane_zvjam_start(SANE_Handle handle);
SANE_Status sane_zvjam_read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length);
void sane_zvjam_cancel(SANE_Handle handle);
SANE_Status sane_zvjam_set_io_mode(SANE_Handle handle, SANE_Bool nonBlocking);
SANE_Status sane_zvjam_get_select_fd(SANE_Handle handle, SANE_Int* fd);
}

namespace {

const SANE_Device kDevice{"jam", "Zorvo", "paper jam", "virtual device"};
const SANE_Device* kDevices[] = {&kDevice, nullptr};
int gOpen = 0;   // the one handle's tag
bool gScanning = false;

const SANE_Option_Descriptor kCount{"", "Number of options", "", SANE_TYPE_INT, SANE_UNIT_NONE,
                                    SANE_Int(sizeof(SANE_Word)), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE,
                                    {nullptr}};

} // namespace

SANE_Status sane_zvjam_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 1);
    return SANE_STATUS_GOOD;
}

void sane_zvjam_exit(void) {}

SANE_Status sane_zvjam_get_devices(const SANE_Device*** list, SANE_Bool)
{
    *list = kDevices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_zvjam_open(SANE_String_Const name, SANE_Handle* handle)
{
    if (name && *name && std::strcmp(name, kDevice.name) != 0)
        return SANE_STATUS_INVAL;
    *handle = &gOpen;
    return SANE_STATUS_GOOD;
}

void sane_zvjam_close(SANE_Handle)
{
    gScanning = false;
}

const SANE_Option_Descriptor* sane_zvjam_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &kCount : nullptr;
}

SANE_Status sane_zvjam_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)
{
    if (info)
        *info = 0;
    if (option != 0 || action != SANE_ACTION_GET_VALUE || !value)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_zvjam_get_parameters(SANE_Handle, SANE_Parameters* params)
{
    if (params)
        *params = SANE_Parameters{SANE_FRAME_GRAY, SANE_TRUE, 100, 100, 100, 8};
    return SANE_STATUS_GOOD;
}

SANE_Status sane_zvjam_start(SANE_Handle)
{
    gScanning = true;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_zvjam_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int* length)
{
    if (length)
        *length = 0;
    return gScanning ? SANE_STATUS_JAMMED : SANE_STATUS_INVAL;
}

void sane_zvjam_cancel(SANE_Handle)
{
    gScanning = false;
}

SANE_Status sane_zvjam_set_io_mode(SANE_Handle, SANE_Bool nonBlocking)
{
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_zvjam_get_select_fd(SANE_Handle, SANE_Int*)
{
    return SANE_STATUS_UNSUPPORTED;
}
