// The rule that divides an argument into its directory prefix and table
// name, for any target's separators and limits.
#include <string.h>

#include "korval.h"

RESULT SPLIT_ARGUMENT(const char* full_path, const char* separators, size_t path_max,
                      size_t table_name_max, char* path, char* family_name) {
    // The table name starts after the last separator of the most significant
    // kind present (DOS: backslash before colon).
    const char* family = LAST_COMPONENT_OF(full_path, separators);
    // Only a period of the last component opens the extension, so a period
    // in a directory name never cuts the table name short.
    const char* period = strchr(family, '.');
    if (period == nullptr) {
        return OP_NO_EXTENSION;
    }
    size_t family_length = static_cast<size_t>(period - family);
    size_t prefix_length = static_cast<size_t>(family - full_path);
    if (family_length == 0 || family_length > FAMILY_NAME_MAX || prefix_length > path_max ||
        prefix_length + family_length + strlen(".DB") > table_name_max) {
        return OP_IMPROPER_NAME;
    }
    memcpy(family_name, family, family_length);
    family_name[family_length] = '\0';
    memcpy(path, full_path, prefix_length);
    path[prefix_length] = '\0';
    return OP_OK;
}
