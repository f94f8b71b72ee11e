// The layer's start-up: the terminal's state, then the run.
#include "posix_layer.h"

using namespace posix_layer;

int main(int argc, char** argv) {
    start_console();
    MAIN(argc, argv);
}
