// DOS services: handles, opens with devices refused, the search record,
// the end.
#include "dos_layer.h"

namespace dos_layer {

unsigned dos_version;

bool is_console(uint16_t handle, uint32_t console_bit) {
    REGISTERS r = {0x4400, handle, 0, 0};
    return dos(r) && (r.dx & DEVICE_BIT) != 0 && (r.dx & console_bit) != 0;
}

// Reads up to COUNT bytes; answers the number read, or -1 on an error.
int dos_read(uint16_t handle, void* buffer, uint16_t count) {
    REGISTERS r = {0x3F00, handle, count, near(buffer)};
    return dos(r) ? static_cast<int>(r.ax) : -1;
}

int dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    REGISTERS r = {0x4000, handle, count, near(buffer)};
    return dos(r) ? static_cast<int>(r.ax) : -1;
}

bool dos_close(uint16_t handle) {
    REGISTERS r = {0x3E00, handle, 0, 0};
    return dos(r);
}

// Opens NAME with MODE; a device (NUL, CON, ...) is no file of this
// program's, whatever its name.
uint16_t dos_open_error;

RESULT dos_open(const char* name, uint8_t mode, FILE_HANDLE* file) {
    dos_open_error = 0;
    if (IS_REFUSED_NAME(name)) {
        return OP_FAILED;
    }
    REGISTERS r = {static_cast<uint16_t>(0x3D00 | mode), 0, 0, near(name)};
    if (!dos(r)) {
        dos_open_error = r.ax;
        return OP_FAILED;
    }
    uint16_t handle = r.ax;
    REGISTERS information = {0x4400, handle, 0, 0};
    if (!dos(information) || (information.dx & DEVICE_BIT) != 0) {
        dos_close(handle);
        return OP_FAILED;
    }
    *file = handle;
    return OP_OK;
}

// True when DOS says NAME has the read-only attribute (or cannot say).
bool is_read_only(const char* name) {
    REGISTERS r = {0x4300, 0, 0, near(name)};
    return !dos(r) || (r.cx & FA_RDONLY) != 0;
}

void set_dta(FFBLK* ffblk) {
    REGISTERS r = {0x1A00, 0, 0, near(ffblk)};
    dos(r);
}

[[noreturn]] void dos_exit(int status) {
    REGISTERS r = {static_cast<uint16_t>(0x4C00 | (status & 0xFF)), 0, 0, 0};
    dos(r);
    for (;;) {
    }
}

bool input_is_console;
bool output_is_console;

}  // namespace dos_layer
