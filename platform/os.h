// The one interface between KORVAL's own logic and the system it runs on.
//
// Everything above platform/ reaches the console, the keyboard, the speaker,
// the directory search and the files through these operations only.  Each
// target (posix, dos, windows) implements them in a folder of its own,
// platform/<target>/, one file for each section below, of the same name in
// every port (startup.cpp, screen.cpp, output.cpp, keys.cpp, tone.cpp,
// search.cpp, files.cpp, breaks.cpp; the hosted ports' memory.cpp for
// layer.h's memory), beside a few files for what only that port has.  The
// results' convention comes first.  What is the same on every target is
// written once, over each layer's own steps (platform/common/layer.h): the
// text output (PRINT, PRINT_NAME, SHOWN_AS_IT_IS, REPORT_IN_BLOCKS) in
// textout.cpp, the program's end (EXIT_PROGRAM, STOP_AT_BREAK,
// TAKE_HELD_BREAK) in ending.cpp.  doc/DEVELOPING.md maps each operation
// to its file.  A target's limits, spellings and help words (TARGET_...)
// come from its os_limits.h.  Names: OP_ for a result, TARGET_ for a
// target's constant, LAYER_ for what a layer gives the parts of platform/
// it shares (platform/common/layer.h).
#ifndef KORVAL_PLATFORM_OS_H
#define KORVAL_PLATFORM_OS_H

#include <stddef.h>
#include <stdint.h>

// The command-line switches as a target spells them: each has one or two
// spellings (the second may be null); ANY_CASE when their letters may be
// typed in either case.
struct SWITCH_SPELLINGS {
    const char* check[2];
    const char* restore[2];
    const char* help[2];
    const char* version[2];
    bool any_case;
};

// How a target's shell takes a pasted command's argument: POSIX's shells
// in single quotes (an apostrophe as '\''), Windows's CMD in double quotes
// when the argument holds a blank or one of &^()!%, DOS's COMMAND.COM as it
// stands.
enum SHELL_QUOTING { QUOTE_IN_SINGLE_QUOTES, QUOTE_SPECIALS_IN_DOUBLE_QUOTES, QUOTE_NOTHING };

#include "os_limits.h"

// ---- results ---------------------------------------------------------------

// One convention for every operation here and in platform/common/layer.h,
// and for every routine of the program's own headers that can fail: it
// answers a RESULT.  OP_OK, and only OP_OK, says that it did what it is
// for: a search found a file and the record describes it, a byte was read,
// a file opened, a block of memory resized.  Every other value says what
// happened instead, and no two that mean different things share a value.
// A RESULT is a scoped enum, so it turns into no number and no truth value
// by mistake: `if (READ_BYTE(...))` does not compile, and OP_OK is never
// taken for false.  It is one byte, which keeps DOS's compares short.
// Answers that are no results: a question answers bool, true for yes
// (SHOWN_AS_IT_IS, FOUND_HAS_TWIN, GO_AHEAD); a routine that gives a thing
// answers it (GETCH a key code, FOUND_SPELLING a name, FOUND_FILE_TROUBLE a
// reason, FINISH_OUTPUT an exit status); one that names which of several
// things it found answers an enum of them (CHECK_OBJECT, READ_LISTING_LINE).
// One whose failure the program can do nothing about answers nothing: a
// colour, a beep, a clear, the key mode's end or standard error's line not
// given is no error, and text that PRINT could not write out is told once,
// at the end, by FINISH_OUTPUT's status.
enum class RESULT : unsigned char {
    OK,
    NO_MORE_NAMES,
    OUT_OF_MEMORY,
    END_OF_FILE,
    NO_EXTENSION,
    IMPROPER_NAME,
    FAILED,
};
// The results by the names the code uses.
constexpr RESULT OP_OK = RESULT::OK;
constexpr RESULT OP_NO_MORE_NAMES = RESULT::NO_MORE_NAMES;   // FINDFIRST, FINDNEXT: no (more) file
constexpr RESULT OP_OUT_OF_MEMORY = RESULT::OUT_OF_MEMORY;   // the matches, or a list, did not fit
constexpr RESULT OP_END_OF_FILE = RESULT::END_OF_FILE;       // READ_BYTE: no byte is left
// SPLIT_ARGUMENT: the name has no period; a part is empty or too long.
constexpr RESULT OP_NO_EXTENSION = RESULT::NO_EXTENSION;
constexpr RESULT OP_IMPROPER_NAME = RESULT::IMPROPER_NAME;
// The system could not do it (FOUND_FILE_TROUBLE says why an open of a
// found file failed).
constexpr RESULT OP_FAILED = RESULT::FAILED;

// GETCH's two answers that are no key: standard input holds no more data
// or cannot be read; Ctrl-C or Ctrl-Break was typed at the console (the
// byte 03h read from redirected input is an ordinary key).  Every key code
// is 0 or more.
enum { KEY_END_OF_INPUT = -1, KEY_BREAK = -2 };

// ---- start-up --------------------------------------------------------------

// The program's own entry, called by the layer's start-up with the words of
// the command line.  It never returns.
[[noreturn]] void MAIN(int ARGC, char** ARGV);

// ---- screen ----------------------------------------------------------------

// Screen.  TEXTATTR sets the attribute of later clears; CLRSCR clears the
// whole screen to it and homes the cursor, on the display itself, never
// through standard output.
void TEXTATTR(int attribute);
void CLRSCR();

// ---- text output -----------------------------------------------------------

// Text output on standard output: "\n" goes out as CR LF, and in
// PRINT_NAME the one "%s" is replaced by the name.
void PRINT(const char* text);
void PRINT_NAME(const char* text, const char* name);
// True when PRINT_NAME shows NAME as it is, with no character shown as "?".
bool SHOWN_AS_IT_IS(const char* name);

// Output that does not go to the console is held in blocks of 512 bytes;
// from REPORT_IN_BLOCKS on (the check's report), in blocks of the target's
// TARGET_REPORT_BLOCK_SIZE.
void REPORT_IN_BLOCKS();

// ---- keys ------------------------------------------------------------------

// One key from standard input, without echo; 0 for an extended key (DOS
// keeps its second code for a next call, which the program never makes;
// the hosted layers take the whole key); KEY_END_OF_INPUT when there is
// nothing more to read.  Every text printed
// so far is written out first, wherever the output goes, so that a prompt
// is seen before its answer is read.
int GETCH();

// Ends a wait for keys: the console gets back the modes it had before
// GETCH.  ANSWER_PROMPT calls it once it has its answer; a refusal beep
// between two keys leaves the keyboard as GETCH set it.
void END_KEY_WAIT();

// ---- tone ------------------------------------------------------------------

// Tone on the speaker (or the nearest thing the system has).
void SOUND(unsigned hertz);
void DELAY(unsigned milliseconds);
void NOSOUND();

// ---- directory search ------------------------------------------------------

// The directory-search record, laid out byte for byte as DOS's find record
// (43 bytes), so the DOS layer can hand it to INT 21h as the DTA.
struct __attribute__((packed)) FFBLK {
    char FF_RESERVED[21];   // search state kept between calls
    unsigned char FF_ATTRIB;
    uint16_t FF_FTIME;
    uint16_t FF_FDATE;
    int32_t FF_FSIZE;
    char FF_NAME[13];       // found name, 8.3 form, upper case, zero-terminated
};

// Attribute bits of FF_ATTRIB, as DOS defines them.
enum { FA_RDONLY = 0x01, FA_HIDDEN = 0x02, FA_SYSTEM = 0x04, FA_ARCH = 0x20 };

// The search attribute that selects normal files: read-only and archive
// files match; hidden and system files, directories and labels do not.
enum { NORMAL_FILES = 0 };

// Directory search over normal files, with DOS wildcards.  Each record
// holds a search of its own: FINDFIRST starts one in FFBLK, ending the one
// that FFBLK held, and FINDNEXT goes on with the one FFBLK holds, whatever
// other records do.  Up to SEARCH_RECORDS_MAX records hold searches at a
// time, all of them in one folder (a hosted layer keeps each one's
// matches, fails a third record's FINDFIRST as OP_FAILED, and may end
// the others for a search in another folder).  ATTRIB is DOS's search
// attribute, which DOS passes on; the hosted layers serve NORMAL_FILES
// alone.  Both answer OP_OK when a file was found and the record
// describes it; OP_NO_MORE_NAMES when there is no (more) name to give;
// OP_OUT_OF_MEMORY when the matches did not fit in memory (a hosted
// layer lists a folder's matches before it hands out the first);
// OP_FAILED when the system could not read the folder (an I/O error).
enum { SEARCH_RECORDS_MAX = 2 };
RESULT FINDFIRST(const char* pattern, FFBLK* ffblk, int attrib);
RESULT FINDNEXT(FFBLK* ffblk);
// The name of the file that FOUND's search just reported, as the system
// spells it (DOS: FF_NAME itself), so that two files that DOS would take
// for one name can be told apart.
const char* FOUND_SPELLING(const FFBLK* found);
// True when another match of FOUND's search has the DOS name of the one it
// just reported (POSIX: CUST.F beside cust.f); such matches come one after
// the other.  Never on DOS, which keeps one file to a name.
bool FOUND_HAS_TWIN(const FFBLK* found);
// The files that FOUND's search passed over, in name order: those whose
// names match its pattern in any letter case but are no 8.3 names, which
// DOS's rule cannot find (POSIX and Windows; never on DOS).  The Nth, from
// 0, or null after the last.
const char* PASSED_OVER(const FFBLK* found, unsigned long n);

// ---- files -----------------------------------------------------------------

// An open file; what the number means belongs to the layer.
typedef intptr_t FILE_HANDLE;

// The file operations answer OP_OK or OP_FAILED; READ_BYTE also
// OP_END_OF_FILE.

// The table read: open an existing file for reading, in binary mode.
RESULT OPEN_FOR_READING(const char* name, FILE_HANDLE* file);
// Reads the next byte: OP_OK with the byte, OP_END_OF_FILE when none is
// left, OP_FAILED on an error.
RESULT READ_BYTE(FILE_HANDLE file, unsigned char* byte);

// The member stamp: opens for update (no creation, no truncation) the very
// file that FOUND's search just reported in it, whose DOS name is NAME (the
// directory prefix followed by FF_NAME).  Fails on a read-only file, a file
// in use elsewhere, one that is no longer the file the search found, and
// one that shares its file with another name (a hard link, the table
// opened by OPEN_FOR_READING among them), whose other name the byte would
// change too; and on one whose DOS name another file that the search
// found has too.
RESULT OPEN_FOUND_FOR_UPDATE(const char* name, const FFBLK* found, FILE_HANDLE* file);
// The check: opens the very file that the search just reported for reading
// only, as OPEN_FOUND_FOR_UPDATE does but without its read-only refusal and
// without taking a lock or denying others any access.
RESULT OPEN_FOUND_FOR_READING(const char* name, const FFBLK* found, FILE_HANDLE* file);
// The check's reason for a member, in its own words (the same on every
// target): after OPEN_FOUND_FOR_READING failed, why the file could not be
// read; after it opened the file, the property of the file for which
// OPEN_FOUND_FOR_UPDATE would refuse it, or TROUBLE_NONE.
// TROUBLE_TWO_FILES: another file that the search found has the same DOS
// name, so either could be the member, and both are refused.  The reasons
// for a file opened come first, then those for one that was not.
enum FILE_TROUBLE {
    TROUBLE_NONE,
    TROUBLE_READ_ONLY,      // the repair's own read-only test
    TROUBLE_SECOND_NAME,    // more than one link
    TROUBLE_THE_TABLE,      // the table's own file under a member's name
    TROUBLE_TWO_FILES,
    TROUBLE_NO_PERMISSION,
    TROUBLE_IN_USE,
    TROUBLE_GONE,           // gone since the search listed it, or replaced
    TROUBLE_NOT_PLAIN_FILE,
    TROUBLE_READ_ERROR,     // any other error, and a failed read
};
FILE_TROUBLE FOUND_FILE_TROUBLE();
// Writes one byte at the current position (offset 0 after the open).
RESULT WRITE_BYTE(FILE_HANDLE file, unsigned char byte);
// The restore's two steps on a member opened for update whose bytes it has
// read: REWIND_FILE goes back to offset 0, so that the next write or cut
// starts there; TRUNCATE_FILE cuts the file at the current position (after
// REWIND_FILE, to nothing), for a member that was empty before the repair.
RESULT REWIND_FILE(FILE_HANDLE file);
RESULT TRUNCATE_FILE(FILE_HANDLE file);
// The folder that PREFIX (an argument's directory prefix; empty for the
// current folder) reaches now, named in full as the system names it, in
// FULL of SIZE bytes; OP_FAILED when it is not there or the name does not
// fit.
RESULT FOLDER_IN_FULL(const char* prefix, char* full, size_t size);
// Makes what was written durable before the member is reported as changed.
RESULT COMMIT_FILE(FILE_HANDLE file);
RESULT CLOSE_FILE(FILE_HANDLE file);

// ---- breaks and exit -------------------------------------------------------

// Ctrl-C and Ctrl-Break, and the system's other requests to stop (POSIX's
// SIGTERM, SIGHUP and SIGQUIT; a Windows console closed, a logoff or a
// shutdown).  STOP_AT_BREAK ends the program the way the system ends one on
// such a request, after all output has been written out and the console
// left as it was found, so that what runs the program (a shell loop, make,
// a batch file) stops too.  Until HOLD_BREAKS, a break typed while the
// program runs ends it so, at once or (where the system tells of it only at
// its own calls) at the layer's next call.  From HOLD_BREAKS on, a break is
// held: TAKE_HELD_BREAK, and EXIT_PROGRAM, end the program so when one came.
[[noreturn]] void STOP_AT_BREAK();
void HOLD_BREAKS();
void TAKE_HELD_BREAK();

// Ends the program with STATUS after all output has been written out and
// the console has been left as it was found.
[[noreturn]] void EXIT_PROGRAM(int status);

#endif
