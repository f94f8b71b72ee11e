// A core source that asks for a layer's own header by its name: the core's
// include path does not hold it, so this must not build.
#include "korval.h"
#include "layer.h"

bool WALL_PROBE() { return LAYER_OUTPUT_IS_CONSOLE(); }
