// Memory: the C library's, for the growing lists of the searches and the
// kept families (growing_list.h).
#include <stdlib.h>

#include "posix_layer.h"

RESULT LAYER_RESIZE_MEMORY(void** block, size_t bytes) {
    void* resized = realloc(*block, bytes);
    if (resized == nullptr) {
        return OP_OUT_OF_MEMORY;   // realloc leaves the block as it was
    }
    *block = resized;
    return OP_OK;
}
