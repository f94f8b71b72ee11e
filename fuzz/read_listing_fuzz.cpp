// Fuzzes the reading of a saved listing on the DOS and POSIX rules, with
// each line in a buffer exactly its own size, so that a read beyond a line
// shows under AddressSanitizer; and checks what the rule gives against
// what the restore relies on: every part inside its line, a prefix within
// the limit, a heading with no zero byte, a member's name its heading's
// table name, a period and a member's extension with no separator or
// control character.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "layer_definitions.h"

namespace {

const LISTING_RULES RULES[] = {
    {dos_layer::TARGET_PREFIX_SEPARATORS, dos_layer::TARGET_PATH_MAX,
     dos_layer::TARGET_LISTING_LINE_MAX},
    {TARGET_PREFIX_SEPARATORS, TARGET_PATH_MAX, TARGET_LISTING_LINE_MAX},
    {"/", 5, 40},   // small limits, to reach them often
};

void require(bool condition) {
    if (!condition) {
        abort();
    }
}

bool inside(const char* part, size_t length, const char* line, size_t line_length) {
    return part >= line && part + length <= line + line_length;
}

void read_all(const std::string& text, const LISTING_RULES& rules) {
    LISTING_STATE state = {};
    std::string family;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        size_t length = end - start;
        std::unique_ptr<char[]> line(new char[length == 0 ? 1 : length]);
        memcpy(line.get(), text.data() + start, length);
        LISTING_ITEM item;
        LISTING_LINE read = READ_LISTING_LINE(&state, line.get(), length, rules, &item);
        if (read >= LISTING_ERRORS) {
            require(read <= LISTING_CHANGED);
            return;
        }
        // The line's end: its LF taken off, the CR of a CR LF end not counted.
        require(length - (length > 0 && line[length - 1] == '\r') <= rules.line_max);
        if (read == LISTING_HEADING) {
            require(inside(item.prefix, item.prefix_length, line.get(), length));
            require(inside(item.name, item.name_length, line.get(), length));
            require(item.prefix_length <= rules.path_max);
            require(item.name_length >= 1 && item.name_length <= FAMILY_NAME_MAX);
            // No zero byte to cut the prefix or the name short as C strings.
            require(memchr(line.get(), '\0', length) == nullptr);
            family.assign(item.name, item.name_length);
            require(family == state.family);
        } else if (read == LISTING_FOLDER) {
            require(inside(item.prefix, item.prefix_length, line.get(), length));
            require(item.prefix_length > 0);
        } else if (read == LISTING_MEMBER) {
            require(inside(item.name, item.name_length, line.get(), length));
            std::string name(item.name, item.name_length);
            require(name.compare(0, family.size() + 1, family + ".") == 0);
            std::string extension = name.substr(family.size() + 1);
            require(!extension.empty() && extension.size() <= 3);
            require(extension.find_first_of("?*. /") == std::string::npos);
            require(extension.find_first_of(rules.separators) == std::string::npos);
            for (char c : extension) {
                require(static_cast<unsigned char>(c) >= ' ');   // no control character
            }
            require(KIND_OF_EXTENSION(extension.c_str()) == FAMILY_MEMBER);
        }
        start = end + 1;
    }
    LISTING_LINE end = END_OF_LISTING(state);
    require(end == LISTING_OTHER || end == LISTING_CUT_SHORT || end == LISTING_NO_CHECK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const LISTING_RULES& rules : RULES) {
        read_all(text, rules);
    }
    return 0;
}
