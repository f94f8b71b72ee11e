// Each layer's own limits and spellings, for the tests and fuzz targets of
// the rules that take them: the POSIX layer's as the program's own (through
// korval.h), the DOS and Windows layers' in namespaces of their own.
#ifndef KORVAL_TESTS_LAYER_DEFINITIONS_H
#define KORVAL_TESTS_LAYER_DEFINITIONS_H

#include "korval.h"

namespace dos_layer {
#include "../platform/dos/os_limits.h"
}
namespace windows_layer {
#include "../platform/windows/os_limits.h"
}

#endif
