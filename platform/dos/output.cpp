// Text output: DOS's handles 1 and 2.
#include "dos_layer.h"

using namespace dos_layer;

bool LAYER_OUTPUT_IS_CONSOLE() { return output_is_console; }

// DOS writes what fits on a full disk and answers the count: short is lost.
RESULT LAYER_WRITE_OUTPUT(const char* bytes, size_t count) {
    return dos_write(STDOUT_HANDLE, bytes, static_cast<uint16_t>(count)) == static_cast<int>(count)
               ? OP_OK
               : OP_FAILED;
}

void LAYER_WRITE_ERROR(const char* bytes, size_t count) {
    dos_write(STDERR_HANDLE, bytes, static_cast<uint16_t>(count));
}
