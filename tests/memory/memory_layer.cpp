// The in-memory layer of os.h; see memory_layer.h.
#include "memory_layer.h"

#include <string.h>

#include <algorithm>

#include "dosname.h"
#include "searches.h"
#include "korval.h"
#include "layer.h"

// RUN_PROGRAM leaves this as it stands, so the transcript, counters, stamps and break flags of one
// run carry into the next unless the test replaces them.
MEMORY_SYSTEM MEMORY;

namespace {

struct OPEN_FILE {
    std::string name;
    size_t position = 0;
    bool update = false;
};

// Keyed by a number that open_handle counts upwards and never reuses, so using a handle after
// CLOSE_FILE makes handles.at throw instead of reaching another file.
std::map<FILE_HANDLE, OPEN_FILE> handles;
FILE_HANDLE next_handle = 5;

// The searches in progress, one for each record that holds one, as DOS
// keeps them (in the record itself): a record's FINDFIRST ends only the
// search that record held.  Each has its matches, and its number (so a
// record of an earlier search finds nothing); the layer holds no more
// than SEARCH_RECORDS_MAX of them, all in one folder, as os.h allows.
struct SEARCH_HELD {
    const FFBLK* record;
    uint32_t number;
    std::string folder;
    std::vector<std::string> matches;   // full names
    size_t made;                        // its entry in MEMORY.searches
};
std::vector<SEARCH_HELD> searches_held;
uint32_t search_number = 0;

// Both the address and the number must agree: a FINDFIRST that matches nothing leaves the record's
// old number in place while its entry here gets a new one, so a FINDNEXT after it gets null.
SEARCH_HELD* search_of(const FFBLK* ffblk) {
    uint32_t number = POSITION_IN_RECORD(ffblk).number;
    for (SEARCH_HELD& search : searches_held) {
        if (search.record == ffblk && search.number == number) {
            return &search;
        }
    }
    return nullptr;
}

// The search that FFBLK's FINDFIRST starts in FOLDER; a third record, or
// a second folder, breaks os.h's rule and is noted.
SEARCH_HELD& start_search(const FFBLK* ffblk, const std::string& folder) {
    auto held = std::find_if(searches_held.begin(), searches_held.end(),
                             [&](const SEARCH_HELD& search) { return search.record == ffblk; });
    if (held == searches_held.end()) {
        // A third record is noted but still gets its entry, so the run goes on and the test reads
        // search_rule_broken afterwards.
        if (searches_held.size() == SEARCH_RECORDS_MAX) {
            MEMORY.search_rule_broken = "a third search record";
        }
        searches_held.push_back({ffblk, 0, folder, {}, 0});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        held = searches_held.end() - 1;
    }
    for (const SEARCH_HELD& other : searches_held) {
        if (&other != &*held && other.number != 0 && other.folder != folder) {
            MEMORY.search_rule_broken = "searches in two folders";
        }
    }
    held->number = ++search_number;
    held->folder = folder;
    held->matches.clear();
    // The index that FINDFIRST's own entry will get, so this must run before FINDFIRST pushes to
    // MEMORY.searches.
    held->made = MEMORY.searches.size();
    return *held;
}

// Records CALL; a break that came before it and is not held ends the
// program here.
void record(const std::string& call) {
    // Tested before CALL is noted: with break_at 3 the third call completes and sets
    // break_pending, and the fourth ends here without entering the transcript.
    if (MEMORY.break_pending && !MEMORY.holding_breaks) {
        STOP_AT_BREAK();
    }
    MEMORY.transcript.push_back(call);
    if (static_cast<int>(MEMORY.transcript.size()) == MEMORY.break_at) {
        MEMORY.break_pending = true;
    }
}

// Counts a call that can fail; true when this is the one to fail.
bool fails(const std::string& call) {
    record(call);
    // Calls that go straight to record, such as SOUND, do not advance this count, so fail_at and
    // break_at number different sequences.
    if (++MEMORY.calls == MEMORY.fail_at) {
        MEMORY.failed_call = call;
        return true;
    }
    return false;
}

std::string upper(const std::string& name) {
    std::string u = name;
    for (char& c : u) {
        c = DOS_UPPER(c);
    }
    return u;
}

// Looks up the upper-case name, so a key put into MEMORY.files in lower case would never be found.
MEMORY_FILE* file_named(const std::string& name) {
    auto it = MEMORY.files.find(upper(name));
    return it == MEMORY.files.end() ? nullptr : &it->second;
}

RESULT open_handle(const std::string& name, bool update, FILE_HANDLE* file) {
    FILE_HANDLE handle = next_handle++;
    handles[handle] = {upper(name), 0, update};
    ++MEMORY.open_files;
    if (update) {
        MEMORY.stamps[upper(name)] = MEMORY_STAMP();
    }
    *file = handle;
    return OP_OK;
}

RESULT describe(const SEARCH_HELD& search, FFBLK* ffblk, uint32_t index) {
    if (index >= search.matches.size()) {
        return OP_NO_MORE_NAMES;
    }
    const std::string& full = search.matches[index];
    memset(ffblk, 0, sizeof *ffblk);
    NOTE_POSITION_IN_RECORD(ffblk, {search.number, index});
    const char* name = LAST_COMPONENT_OF(full.c_str(), TARGET_PREFIX_SEPARATORS);
    strcpy(ffblk->FF_NAME, name);
    const MEMORY_FILE& file = MEMORY.files[full];
    ffblk->FF_ATTRIB = file.attrib;
    ffblk->FF_FSIZE = static_cast<int32_t>(file.bytes.size());
    MEMORY.searches[search.made].found.push_back(name);
    if (search.made + 1 == MEMORY.searches.size()) {
        MEMORY.found.push_back(name);
    }
    return OP_OK;
}

// Every open is a file touched; a run may touch none before its Y.
void note_open() {
    if (!MEMORY.answered_yes) {
        MEMORY.opened_before_yes = true;
    }
}

}  // namespace

int RUN_PROGRAM(const std::vector<std::string>& args) {
    memset(PATH, 0, sizeof PATH);
    memset(FAMILY_NAME, 0, sizeof FAMILY_NAME);
    MATCH_BYTE = 0;
    memset(&F_INFO, 0, sizeof F_INFO);
    CURRENT_FILE = 0;
    CHECK_MODE = false;
    handles.clear();
    searches_held.clear();
    std::vector<std::string> words = {"KORVAL.COM"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    // argv points into the strings of words, which must not change size from here until MAIN ends.
    // The closing null is what C programs expect after the last argument.
    argv.push_back(nullptr);
    try {
        MAIN(static_cast<int>(words.size()), argv.data());
    } catch (const PROGRAM_EXITED& exited) {
        // Set only when the program ends by the exception; if MAIN returns normally, the status
        // already in MEMORY is answered.
        MEMORY.status = exited.status;
    }
    return MEMORY.status;
}

void TEXTATTR(int) { record("TEXTATTR"); }

void CLRSCR() {
    FLUSH_OUTPUT();
    record("CLRSCR");
}

bool LAYER_OUTPUT_IS_CONSOLE() { return false; }

RESULT LAYER_WRITE_OUTPUT(const char* bytes, size_t count) {
    MEMORY.output.append(bytes, count);
    return OP_OK;
}

void LAYER_WRITE_ERROR(const char* bytes, size_t count) { MEMORY.errors.append(bytes, count); }

int GETCH() {
    FLUSH_OUTPUT();
    // fails comes first so that the call is recorded and counted even when the queue is empty. A
    // forced failure takes no key from the queue.
    if (fails("GETCH") || MEMORY.keys.empty()) {
        return KEY_END_OF_INPUT;
    }
    char key = MEMORY.keys[0];
    MEMORY.keys.erase(0, 1);
    if (key == 'Y' || key == 'y') {
        MEMORY.answered_yes = true;
    }
    if (key == '\x03' && MEMORY.keys_from_console) {
        return KEY_BREAK;
    }
    // The cast keeps bytes from 80h up positive: E9h answers 233, not -23 where char is signed.
    return static_cast<unsigned char>(key);
}

void END_KEY_WAIT() { record("END_KEY_WAIT"); }

void SOUND(unsigned) { record("SOUND"); }
void DELAY(unsigned) { record("DELAY"); }
void NOSOUND() { record("NOSOUND"); }

RESULT FINDFIRST(const char* pattern, FFBLK* ffblk, int attrib) {
    const char* last = LAST_COMPONENT_OF(pattern, TARGET_PREFIX_SEPARATORS);
    std::string folder = upper(std::string(pattern, last));
    SEARCH_HELD& search = start_search(ffblk, folder);
    MEMORY.searches.push_back({pattern, {}});
    MEMORY.found.clear();
    if (fails(std::string("FINDFIRST ") + pattern)) {
        return MEMORY.search_failure;
    }
    char search_template[DOS_TEMPLATE_SIZE];
    if (IS_REFUSED_NAME(pattern) || !MAKE_SEARCH_TEMPLATE(last, search_template)) {
        return OP_NO_MORE_NAMES;
    }
    for (const auto& entry : MEMORY.files) {   // a map: in name order
        const std::string& full = entry.first;
        const char* name = LAST_COMPONENT_OF(full.c_str(), TARGET_PREFIX_SEPARATORS);
        bool hidden = (entry.second.attrib & (FA_HIDDEN | FA_SYSTEM)) & ~attrib;
        if (std::string(full.c_str(), name) == folder && !hidden &&
            MATCHES_TEMPLATE(search_template, name)) {
            search.matches.push_back(full);
        }
    }
    return describe(search, ffblk, 0);
}

RESULT FINDNEXT(FFBLK* ffblk) {
    if (fails("FINDNEXT")) {
        return MEMORY.search_failure;
    }
    const SEARCH_HELD* search = search_of(ffblk);
    return search != nullptr ? describe(*search, ffblk, POSITION_IN_RECORD(ffblk).index + 1)
                             : OP_NO_MORE_NAMES;
}

const char* FOUND_SPELLING(const FFBLK* found) { return found->FF_NAME; }

bool FOUND_HAS_TWIN(const FFBLK* /* found */) { return false; }

// Every DOS name is an 8.3 name: none is passed over.
const char* PASSED_OVER(const FFBLK* /* found */, unsigned long /* n */) { return nullptr; }

FILE_TROUBLE FOUND_FILE_TROUBLE() { return TROUBLE_NONE; }

RESULT OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
    note_open();
    if (fails(std::string("OPEN_FOR_READING ") + name) || !NAMES_ONE_FILE(name) ||
        file_named(name) == nullptr) {
        return OP_FAILED;
    }
    return open_handle(name, false, file);
}

RESULT READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    if (fails("READ_BYTE")) {
        return OP_FAILED;
    }
    OPEN_FILE& open = handles.at(file);
    const MEMORY_FILE* memory_file = file_named(open.name);
    if (memory_file == nullptr || open.position >= memory_file->bytes.size()) {
        return OP_END_OF_FILE;
    }
    *byte = memory_file->bytes[open.position++];
    return OP_OK;
}

RESULT OPEN_FOUND_FOR_UPDATE(const char* name, const FFBLK*, FILE_HANDLE* file) {
    note_open();
    const MEMORY_FILE* memory_file = file_named(name);
    if (fails(std::string("OPEN_FOUND_FOR_UPDATE ") + name) || memory_file == nullptr ||
        (memory_file->attrib & FA_RDONLY) != 0) {
        return OP_FAILED;
    }
    return open_handle(name, true, file);
}

RESULT OPEN_FOUND_FOR_READING(const char* name, const FFBLK*, FILE_HANDLE* file) {
    note_open();
    if (fails(std::string("OPEN_FOUND_FOR_READING ") + name) || file_named(name) == nullptr) {
        return OP_FAILED;
    }
    return open_handle(name, false, file);
}

namespace {

// The file that OPEN is on, for an update; null when OPEN is no update
// or the file is gone since.
MEMORY_FILE* file_updated(const OPEN_FILE& open) {
    return open.update ? file_named(open.name) : nullptr;
}

}  // namespace

RESULT WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    if (fails("WRITE_BYTE")) {
        return OP_FAILED;
    }
    OPEN_FILE& open = handles.at(file);
    MEMORY_FILE* memory_file = file_updated(open);
    if (memory_file == nullptr) {
        return OP_FAILED;
    }
    if (open.position < memory_file->bytes.size()) {
        memory_file->bytes[open.position] = byte;
    } else {
        memory_file->bytes.push_back(byte);
    }
    ++open.position;
    MEMORY.stamps[open.name].written = true;
    return OP_OK;
}

RESULT REWIND_FILE(FILE_HANDLE file) {
    if (fails("REWIND_FILE")) {
        return OP_FAILED;
    }
    handles.at(file).position = 0;
    return OP_OK;
}

RESULT TRUNCATE_FILE(FILE_HANDLE file) {
    if (fails("TRUNCATE_FILE")) {
        return OP_FAILED;
    }
    OPEN_FILE& open = handles.at(file);
    MEMORY_FILE* memory_file = file_updated(open);
    if (memory_file == nullptr) {
        return OP_FAILED;
    }
    if (open.position < memory_file->bytes.size()) {
        memory_file->bytes.resize(open.position);
    }
    MEMORY.stamps[open.name].written = true;
    return OP_OK;
}

// The tree is drive C:'s, whose current folder is its root.
RESULT FOLDER_IN_FULL(const char* prefix, char* full, size_t size) {
    if (fails(std::string("FOLDER_IN_FULL ") + prefix)) {
        return OP_FAILED;
    }
    // A prefix from the root of drive C: is its own full name.
    std::string folder = upper(prefix).rfind("C:\\", 0) == 0 ? upper(prefix) : "C:\\" + upper(prefix);
    if (folder.size() > 3 && folder.back() == '\\') {
        folder.pop_back();
    }
    if (folder.size() >= size) {
        return OP_FAILED;
    }
    strcpy(full, folder.c_str());
    return OP_OK;
}

RESULT COMMIT_FILE(FILE_HANDLE file) {
    if (fails("COMMIT_FILE")) {
        return OP_FAILED;
    }
    MEMORY.stamps[handles.at(file).name].committed = true;
    return OP_OK;
}

RESULT CLOSE_FILE(FILE_HANDLE file) {
    // Closed either way, as a failed close on DOS, POSIX and Windows is.
    OPEN_FILE open = handles.at(file);
    handles.erase(file);
    --MEMORY.open_files;
    if (fails("CLOSE_FILE")) {
        return OP_FAILED;
    }
    if (open.update) {
        MEMORY.stamps[open.name].closed = true;
    }
    return OP_OK;
}

void STOP_AT_BREAK() {
    MEMORY.break_pending = false;
    MEMORY.holding_breaks = false;
    FLUSH_OUTPUT();
    // Pushed directly, not through record, so this entry cannot set off break_at.
    MEMORY.transcript.push_back("STOP_AT_BREAK");
    throw PROGRAM_EXITED{STOPPED_AT_BREAK};
}

void HOLD_BREAKS() {
    // Recorded before the flag is set: a break already pending still ends the program here, while
    // one arriving during this very call is held.
    record("HOLD_BREAKS");
    MEMORY.holding_breaks = true;
}

void TAKE_HELD_BREAK() {
    record("TAKE_HELD_BREAK");
    // A break that arrives during this call is taken too, since record has just set the flag.
    if (MEMORY.break_pending) {
        STOP_AT_BREAK();
    }
}

void EXIT_PROGRAM(int status) {
    // Goes first so that a held break wins: the program then ends with STOPPED_AT_BREAK and STATUS
    // is dropped.
    TAKE_HELD_BREAK();
    FLUSH_OUTPUT();
    record("EXIT_PROGRAM");
    throw PROGRAM_EXITED{status};
}
