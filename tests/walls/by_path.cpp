// A core source that reaches a layer's own header by a relative path: it
// builds, and the wall's test must find the header in what it read.
#include "korval.h"
#include "../../platform/common/layer.h"

bool WALL_PROBE() { return LAYER_OUTPUT_IS_CONSOLE(); }
