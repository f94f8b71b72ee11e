// Memory: the C library's, for the growing lists of the searches and the
// kept families (growing_list.h).
#include <stdlib.h>

#include "posix_layer.h"

void* LAYER_RESIZE_MEMORY(void* block, size_t bytes) { return realloc(block, bytes); }
