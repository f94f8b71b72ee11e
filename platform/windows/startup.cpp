// The layer's start-up, korval_start: the console's state, the words of
// the command line, then the run.
#include "cmdtail.h"
#include "windows_layer.h"

using namespace windows_layer;

namespace {

// Memory from the process heap that the run keeps to its end; when there is
// none the program says so on standard error and ends at once, with status
// 1 and nothing touched.
void* memory_for_the_run(size_t bytes) {
    static const char no_memory[] = "KORVAL: not enough memory to start\r\n";
    void* block = KERNEL32(HeapAlloc)(GetProcessHeap(), 0, bytes);
    if (block == nullptr) {
        LAYER_WRITE_ERROR(no_memory, sizeof no_memory - 1);
        KERNEL32(ExitProcess)(1);
    }
    return block;
}

}  // namespace

// The program's entry point: the words of the command line, in UTF-8,
// split by DOS's rules, then MAIN.
extern "C" __attribute__((force_align_arg_pointer)) void korval_start() {
    start_console();
    const wchar_t* command_line = GetCommandLineW();
    int length = WideCharToMultiByte(CP_UTF8, 0, command_line, -1, nullptr, 0, nullptr, nullptr);
    char* text = static_cast<char*>(memory_for_the_run(static_cast<size_t>(length > 0 ? length : 1)));
    text[0] = '\0';
    utf8_of(command_line, text, length);
    const char* tail = COMMAND_TAIL_OF(text);
    size_t tail_length = strlen(tail);
    char* storage = static_cast<char*>(memory_for_the_run(tail_length + 1));
    int most_words = static_cast<int>(tail_length / 2 + 1);
    char** argv = static_cast<char**>(
        memory_for_the_run((static_cast<size_t>(most_words) + 2) * sizeof(char*)));
    argv[0] = text;   // the whole command line: no part of the run reads it
    int words = SPLIT_COMMAND_TAIL(tail, tail_length, storage, argv + 1, most_words);
    argv[words + 1] = nullptr;
    MAIN(words + 1, argv);
}
