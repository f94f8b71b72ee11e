// What the files of the Windows layer share, declared once: names in
// UTF-16 (names.cpp), the console's state and writes (console.cpp), the
// console's breaks taken (breaks.cpp) and the searches in progress
// (search.cpp), which the files' opens use.  Each of the layer's other
// files holds one section of os.h, named as in every layer; memory.cpp
// holds the memory of layer.h, and console_rules.cpp the console's rules
// that need no Windows.
//
// The program has no C or C++ runtime: its entry point is korval_start,
// it calls kernel32 alone, and only functions that Windows XP has; its
// buffers are static or come from the process heap.  Nothing outside
// platform/windows/ includes this header.
#ifndef KORVAL_PLATFORM_WINDOWS_LAYER_H
#define KORVAL_PLATFORM_WINDOWS_LAYER_H

#include <windows.h>

#include <string.h>

#include "dosname.h"
#include "searches.h"
#include "kept_families.h"
#include "kernel32_calls.h"
#include "layer.h"
#include "names.h"
#include "os.h"

namespace windows_layer {

// ---- names (names.cpp) ----------------------------------------------------

const wchar_t* windows_name_of(const char* name);
bool utf8_of(const wchar_t* wide, char* text, int size);

// ---- the console (console.cpp) --------------------------------------------

extern HANDLE console_output;
extern bool console_attributes_changed;
extern WORD text_attribute;
extern HANDLE standard_input;
extern HANDLE standard_output;
extern bool input_is_console;
extern bool output_is_console;

// The console's modes and colours change only between hold_console and
// release_console (a thread may hold it more than once).
void hold_console();
void release_console();
void leave_key_mode();
void enter_key_mode();
// The console as it was found (its input mode and colours); for good: the
// console stays held, for a thread that ends the process next.
void restore_console();
void give_console_back_for_good();
void start_console();
bool write_to_console(const char* bytes, size_t count);
bool write_to_file(HANDLE handle, const char* bytes, size_t count);

// ---- the breaks (breaks.cpp) ---------------------------------------------

void catch_console_breaks();

// ---- the search (search.cpp) ----------------------------------------------

// What the search never finds, as DOS's search for normal files does not.
constexpr DWORD NEVER_FOUND = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT |
                              FILE_ATTRIBUTE_DEVICE;

// What the search keeps of each match, to tell later that a file opened by
// its name is still the one the listing found: Windows XP's listing gives
// no file index, so its size and last write time stand in for it.
struct find_details {
    DWORD attributes;
    DWORD size_high;
    DWORD size_low;
    FILETIME written;
};

// The searches in progress, and one of them.
typedef SEARCHES<find_details> search_records;
typedef search_records::SEARCH record_search;

extern search_records searches;
const char* in_search_folder(const char* name);

}  // namespace windows_layer

#endif
