// A layer of os.h for tests: a folder tree of named files in memory, a
// queue of keys, a transcript of the output and of every call, and a
// countdown that makes the Nth call that can fail fail.  It follows DOS's
// rules (names, separators and limits are the DOS layer's own), so the
// real core above it runs as it does on DOS.
#ifndef KORVAL_TESTS_MEMORY_LAYER_H
#define KORVAL_TESTS_MEMORY_LAYER_H

#include <map>
#include <string>
#include <vector>

#include "os.h"

struct MEMORY_FILE {
    std::vector<unsigned char> bytes;
    unsigned char attrib = FA_ARCH;
};

// What the program did to one file opened for update.
struct MEMORY_STAMP {
    bool written = false;
    bool committed = false;
    bool closed = false;
};

struct MEMORY_SYSTEM {
    // Files by their full DOS name in upper case ("CUST.F", "DATA\\CUST.F").
    std::map<std::string, MEMORY_FILE> files;
    std::string keys;
    bool keys_from_console = false;   // then a '\x03' in KEYS is Ctrl-C, KEY_BREAK

    // A Ctrl-C that arrives during the call numbered BREAK_AT (from 1, of
    // every call in the transcript); 0 for none.  Until HOLD_BREAKS it ends
    // the program at the next call, after that at TAKE_HELD_BREAK or
    // EXIT_PROGRAM.
    int break_at = 0;
    bool break_pending = false;
    bool holding_breaks = false;

    // The countdown: the call that can fail numbered FAIL_AT (from 1)
    // fails; 0 for none.  CALLS counts those calls.
    int fail_at = 0;
    int calls = 0;
    std::string failed_call;   // which one failed, for messages
    RESULT search_failure = OP_FAILED;   // what a failing FINDFIRST or FINDNEXT answers

    std::string output;
    std::string errors;                            // standard error
    std::vector<std::string> transcript;           // every call, in order
    std::vector<std::string> found;                // names the last search handed out
    // Every search made, in order: its pattern and the names it handed out.
    struct SEARCH_MADE {
        std::string pattern;
        std::vector<std::string> found;
    };
    std::vector<SEARCH_MADE> searches;
    std::string search_rule_broken;                // what broke os.h's rule of searches
    std::map<std::string, MEMORY_STAMP> stamps;    // by full name
    int open_files = 0;
    bool answered_yes = false;    // GETCH has given Y or y
    bool opened_before_yes = false;
    int status = -1;
};

// The system the layer works on; the test sets it up before each run.
extern MEMORY_SYSTEM MEMORY;

// The status of a program that STOP_AT_BREAK ended.
enum { STOPPED_AT_BREAK = 130 };

// EXIT_PROGRAM and STOP_AT_BREAK throw this, so that the test gets control
// back.
struct PROGRAM_EXITED {
    int status;
};

// Runs the real program (MAIN) with the words of ARGS, from a clean state
// of the core's shared data, on MEMORY; answers the exit status.
int RUN_PROGRAM(const std::vector<std::string>& args);

#endif
