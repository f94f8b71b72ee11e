// Fuzzes the argument split on the DOS and POSIX rules against a plain
// model of it, with buffers exactly as large as the limits allow, so an
// overrun shows under AddressSanitizer.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "layer_definitions.h"

namespace {

struct RULE {
    const char* separators;
    size_t path_max;
    size_t table_name_max;
};

const RULE RULES[] = {
    {dos_layer::TARGET_PREFIX_SEPARATORS, dos_layer::TARGET_PATH_MAX, dos_layer::TARGET_TABLE_NAME_MAX},
    {TARGET_PREFIX_SEPARATORS, TARGET_PATH_MAX, TARGET_TABLE_NAME_MAX},
    {"/", 5, 12},         // small limits, to reach them often
};

// The split as its rule says, written plainly with std::string.
RESULT model(const std::string& argument, const RULE& rule, std::string* path,
             std::string* family) {
    size_t start = 0;
    for (const char* s = rule.separators; *s != '\0'; ++s) {
        size_t last = argument.rfind(*s);
        if (last != std::string::npos) {
            start = last + 1;
            break;
        }
    }
    size_t period = argument.find('.', start);
    if (period == std::string::npos) {
        return OP_NO_EXTENSION;
    }
    *path = argument.substr(0, start);
    *family = argument.substr(start, period - start);
    if (family->empty() || family->size() > FAMILY_NAME_MAX || path->size() > rule.path_max ||
        path->size() + family->size() + 3 > rule.table_name_max) {
        return OP_IMPROPER_NAME;
    }
    return OP_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string argument(reinterpret_cast<const char*>(data), size);
    argument = argument.c_str();   // as a C string, up to its first zero
    for (const RULE& rule : RULES) {
        std::unique_ptr<char[]> path(new char[rule.path_max + 1]);
        std::unique_ptr<char[]> family_name(new char[FAMILY_NAME_SIZE]);
        RESULT result = SPLIT_ARGUMENT(argument.c_str(), rule.separators, rule.path_max,
                                       rule.table_name_max, path.get(), family_name.get());
        std::string want_path;
        std::string want_family;
        RESULT want = model(argument, rule, &want_path, &want_family);
        if (result != want) {
            abort();
        }
        if (result == OP_OK && (want_path != path.get() || want_family != family_name.get())) {
            abort();
        }
    }
    return 0;
}
