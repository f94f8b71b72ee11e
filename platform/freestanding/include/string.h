// <string.h> for the programs without a C library: the routines of
// platform/freestanding/strings.cpp.
#include "../strings.h"
