// Text output: standard output and standard error, written whole.
#include "posix_layer.h"

using namespace posix_layer;

bool LAYER_OUTPUT_IS_CONSOLE() { return output_is_terminal; }

RESULT LAYER_WRITE_OUTPUT(const char* bytes, size_t count) {
    return write_all(STDOUT_FILENO, bytes, count) ? OP_OK : OP_FAILED;
}

void LAYER_WRITE_ERROR(const char* bytes, size_t count) { write_all(STDERR_FILENO, bytes, count); }
