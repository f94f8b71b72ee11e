// Memory: the process heap's (the program has no C library), for the
// growing lists of the searches and the kept families (growing_list.h).
#include "windows_layer.h"

RESULT LAYER_RESIZE_MEMORY(void** block, size_t bytes) {
    HANDLE heap = GetProcessHeap();
    void* resized = *block == nullptr ? KERNEL32(HeapAlloc)(heap, 0, bytes)
                                      : KERNEL32(HeapReAlloc)(heap, 0, *block, bytes);
    if (resized == nullptr) {
        return OP_OUT_OF_MEMORY;   // HeapReAlloc leaves the block as it was
    }
    *block = resized;
    return OP_OK;
}
