// Text output: the console in UTF-16, or a file or a pipe as it is.
#include "windows_layer.h"

using namespace windows_layer;

bool LAYER_OUTPUT_IS_CONSOLE() { return output_is_console; }

RESULT LAYER_WRITE_OUTPUT(const char* bytes, size_t count) {
    bool written = output_is_console ? write_to_console(bytes, count)
                                     : write_to_file(standard_output, bytes, count);
    return written ? OP_OK : OP_FAILED;
}

// The one line written there is ASCII, which WriteFile gives a console too.
void LAYER_WRITE_ERROR(const char* bytes, size_t count) {
    write_to_file(GetStdHandle(STD_ERROR_HANDLE), bytes, count);
}
