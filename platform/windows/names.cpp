// Names: UTF-8 inside the program, UTF-16 at every Windows call, and the
// extended form of a long name's full path.
#include "windows_layer.h"

namespace windows_layer {

// A UTF-16 name as long as Windows's extended paths allow, with room for
// the "\\?\" in front.
enum { WIDE_NAME_SIZE = 32768 + 8 };
wchar_t wide_name[WIDE_NAME_SIZE];
wchar_t full_name[WIDE_NAME_SIZE];

// NAME as Windows takes it: UTF-16, and beyond MAX_PATH the extended form
// of its full path; null when it could not be converted, which each
// caller takes for a failure (never for a name that is not there).  The
// answer lives until the next call.
const wchar_t* windows_name_of(const char* name) {
    int wide_length =
        KERNEL32(MultiByteToWideChar)(CP_UTF8, 0, name, -1, wide_name, WIDE_NAME_SIZE - 1);
    if (wide_length <= 0) {
        return nullptr;
    }
    wide_length -= 1;   // without the zero it converted
    wide_name[wide_length] = L'\0';
    if (wide_length < MAX_PATH - 12) {
        return wide_name;
    }
    static const wchar_t extended[] = L"\\\\?\\";
    DWORD full = KERNEL32(GetFullPathNameW)(wide_name, WIDE_NAME_SIZE - 4, full_name + 4, nullptr);
    if (full == 0 || full >= WIDE_NAME_SIZE - 4) {
        return wide_name;   // Windows refuses it as it stands
    }
    if (memcmp(full_name + 4, extended, 4 * sizeof(wchar_t)) == 0) {
        return full_name + 4;
    }
    memcpy(full_name, extended, 4 * sizeof(wchar_t));
    return full_name;
}

// WIDE in UTF-8 in TEXT of SIZE bytes; false when it does not fit.
bool utf8_of(const wchar_t* wide, char* text, int size) {
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, size, nullptr, nullptr) > 0;
}

}  // namespace windows_layer
