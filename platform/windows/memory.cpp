// Memory: the process heap's (the program has no C library), for the
// growing lists of the searches and the kept families (growing_list.h).
#include "windows_layer.h"

void* LAYER_RESIZE_MEMORY(void* block, size_t bytes) {
    HANDLE heap = GetProcessHeap();
    return block == nullptr ? KERNEL32(HeapAlloc)(heap, 0, bytes)
                            : KERNEL32(HeapReAlloc)(heap, 0, block, bytes);
}
