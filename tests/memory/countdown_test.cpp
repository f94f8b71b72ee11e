// The real core (driver/, repair/, screens/) over the in-memory layer: each
// case runs once to count the layer calls that can fail, then once for
// every N with the Nth of them failing, and every run must keep the
// invariants below.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "memory_layer.h"
#include "names.h"

namespace {

const unsigned char MATCH = 0x42;

// SIZE bytes that differ from their neighbours, so that a byte out of
// place shows; the table's and the members' patterns differ too.
std::vector<unsigned char> pattern(size_t size, unsigned step, unsigned start) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * step + start);
    }
    return bytes;
}

std::vector<unsigned char> table(unsigned char match_byte, size_t size = 64) {
    std::vector<unsigned char> bytes = pattern(size, 7, 3);
    if (size > 46) {
        bytes[46] = match_byte;
    }
    return bytes;
}

std::vector<unsigned char> member(unsigned char first_byte, size_t size = 20) {
    std::vector<unsigned char> bytes = pattern(size, 13, 5);
    if (size > 0) {
        bytes[0] = first_byte;
    }
    return bytes;
}

MEMORY_FILE file(std::vector<unsigned char> bytes, unsigned char attrib = FA_ARCH) {
    MEMORY_FILE f;
    f.bytes = std::move(bytes);
    f.attrib = attrib;
    return f;
}

std::map<std::string, MEMORY_FILE> family(const std::string& folder = "") {
    return {{folder + "CUST.DB", file(table(MATCH))},
            {folder + "CUST.PX", file(member(0x11))},
            {folder + "CUST.F", file(member(0x21))},
            {folder + "CUST.F1", file(member(MATCH))},
            {folder + "CUST.R", file(member(0x23), FA_ARCH | FA_RDONLY)},
            {folder + "CUST.SET", file({})},
            {folder + "CUST.VAL", file(member(0x25))},
            {folder + "CUST", file(member(0x26))},
            {folder + "CUST.HID", file(member(0x27), FA_HIDDEN)},
            {folder + "OTHER.F", file(member(0x28))}};
}

struct COUNTDOWN_CASE {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, MEMORY_FILE> files;
    std::string table;   // the table's full name, whose byte 46 members may get
    std::string keys;
    bool check;
};

// The extension of a found name: members are recognised by it alone, as
// the tests' record of the member table (tests/member_kinds.txt) says.
bool is_member(const std::string& name) {
    static const std::vector<std::pair<std::string, std::string>> kinds = [] {
        std::vector<std::pair<std::string, std::string>> read;
        std::ifstream record(KORVAL_MEMBER_KINDS);
        std::string how, what;
        for (std::string line; std::getline(record, line);) {
            std::istringstream words(line);
            if (line.empty() || line[0] == '#' || !(words >> how >> what)) {
                continue;
            }
            read.emplace_back(how, what);
        }
        return read;
    }();
    EXPECT_FALSE(kinds.empty()) << KORVAL_MEMBER_KINDS;
    size_t period = name.find('.');
    if (period == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(period + 1);
    for (const auto& kind : kinds) {
        if (kind.first == "is" ? extension == kind.second : extension.rfind(kind.second, 0) == 0) {
            return true;
        }
    }
    return false;
}

struct REPORT_LINE {
    std::string kind;
    std::string name;
};

// The report lines of a run ("\r\n   Changing/fixing NAME" and the like) or
// of a check ("   in step       42  NAME\r\n", the name perhaps followed
// by "  (REASON)").
std::vector<REPORT_LINE> report_lines(const std::string& output, bool check) {
    static const char* const run_kinds[] = {"Changing/fixing ", "Not changing/fixing ",
                                            "Cannot open ", "Cannot write "};
    static const char* const check_kinds[] = {"in step", "out of step", "empty", "unreadable",
                                              "not a member"};
    std::vector<REPORT_LINE> lines;
    size_t start = 0;
    while (start <= output.size()) {
        size_t end = output.find("\r\n", start);
        std::string line = output.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? output.size() + 1 : end + 2;
        if (line.compare(0, 3, "   ") != 0) {
            continue;
        }
        line = line.substr(3);
        if (!check) {
            for (const char* kind : run_kinds) {
                if (line.compare(0, strlen(kind), kind) == 0) {
                    lines.push_back({kind, line.substr(strlen(kind))});
                }
            }
            continue;
        }
        for (const char* kind : check_kinds) {
            if (line.size() > 18 && line.compare(0, strlen(kind), kind) == 0 &&
                line.find_first_not_of(' ', strlen(kind)) >= 14) {
                // The name, without the reason that may follow it.
                lines.push_back({kind, line.substr(18, line.find("  (", 18) - 18)});
                break;
            }
        }
    }
    return lines;
}

// True when the run cleared the screen or sounded a tone.
bool clears_or_sounds(const MEMORY_SYSTEM& after) {
    for (const std::string& call : after.transcript) {
        if (call == "CLRSCR" || call == "SOUND") {
            return true;
        }
    }
    return false;
}

// Where a run stands, for messages: the case and the call that failed.
std::string where_of(const char* what, int fail_at) {
    return std::string(what) + ", failing call " + std::to_string(fail_at) +
           (MEMORY.failed_call.empty() ? "" : " (" + MEMORY.failed_call + ")");
}

// What every run keeps: a status of 0, 1 or 2, no file left open, the
// searches within os.h's rule, and for a check no clear and no beep.
void expect_every_runs_invariants(const std::string& where, bool check) {
    const MEMORY_SYSTEM& after = MEMORY;
    EXPECT_TRUE(after.status == 0 || after.status == 1 || after.status == 2)
        << where << ": " << after.status;
    EXPECT_EQ(after.open_files, 0) << where << ": a file left open";
    EXPECT_FALSE(check && clears_or_sounds(after)) << where << ": a check cleared or beeped";
    EXPECT_EQ(after.search_rule_broken, "") << where;
}

void expect_invariants(const COUNTDOWN_CASE& c, int fail_at) {
    const MEMORY_SYSTEM& after = MEMORY;
    std::string where = where_of(c.what, fail_at);
    int status = after.status;
    expect_every_runs_invariants(where, c.check);
    EXPECT_FALSE(!c.check && after.opened_before_yes) << where << ": a file opened before Y";

    // No byte that was not there before, except byte 0 of a member, which
    // may become the table's byte 46; a check changes nothing.
    // A table too short to hold byte 46 lets no member change at all.
    const std::vector<unsigned char>& table_bytes = c.files.at(c.table).bytes;
    bool has_match = table_bytes.size() > 46;
    unsigned char match = has_match ? table_bytes[46] : 0;
    for (const auto& entry : c.files) {
        const std::vector<unsigned char>& was = entry.second.bytes;
        const std::vector<unsigned char>& now = after.files.at(entry.first).bytes;
        if (now == was) {
            continue;
        }
        std::vector<unsigned char> stamped = was.empty() ? std::vector<unsigned char>{match} : was;
        stamped[0] = match;
        const char* found_name = LAST_COMPONENT_OF(entry.first.c_str(), TARGET_PREFIX_SEPARATORS);
        EXPECT_TRUE(!c.check && has_match && is_member(found_name) && now == stamped)
            << where << ": " << entry.first << " changed";
    }

    std::vector<REPORT_LINE> lines = report_lines(after.output, c.check);
    bool error = after.output.find("ERROR:") != std::string::npos;
    // A failed search is never reported as a finished walk or check: its
    // error ends the program, after the lines already printed.
    if (after.failed_call.rfind("FIND", 0) == 0) {
        EXPECT_EQ(status, 1) << where;
        const char* error_text = after.search_failure == OP_OUT_OF_MEMORY
                                     ? "ERROR: Not enough memory to list "
                                     : "ERROR: Unable to search for ";
        EXPECT_NE(after.output.find(error_text), std::string::npos) << where;
        EXPECT_EQ(after.output.find("Done!"), std::string::npos) << where;
        EXPECT_EQ(after.output.find(" unreadable\r\n"), std::string::npos) << where;
        for (const REPORT_LINE& line : lines) {
            if (line.kind == "Changing/fixing ") {
                std::string full =
                    c.table.substr(0, c.table.size() - strlen("CUST.DB")) + line.name;
                auto stamp = after.stamps.find(full);
                EXPECT_TRUE(stamp != after.stamps.end() && stamp->second.committed &&
                            stamp->second.closed)
                    << where << ": " << full << " reported changed";
            }
        }
        return;
    }
    if (status == 1) {
        EXPECT_TRUE(error) << where << ": status 1 without an error text";
        EXPECT_TRUE(lines.empty()) << where << ": report lines and an error";
        return;
    }
    EXPECT_FALSE(error) << where << ": an error text and status " << status;
    bool finished = c.check ? after.output.find(" unreadable\r\n") != std::string::npos
                            : after.output.find("   Done!") != std::string::npos;
    if (!finished) {
        // Only the prompt may end a run early: end of input, nothing touched.
        EXPECT_FALSE(c.check) << where << ": a check ended early";
        EXPECT_EQ(status, 0) << where;
        EXPECT_TRUE(after.stamps.empty()) << where << ": a member opened after a No";
        EXPECT_TRUE(lines.empty()) << where;
        return;
    }
    // Exactly one line per found file with an extension, in the search's order.
    std::vector<std::string> with_extension;
    for (const std::string& name : after.found) {
        if (name.find('.') != std::string::npos) {
            with_extension.push_back(name);
        }
    }
    ASSERT_EQ(lines.size(), with_extension.size()) << where << "\n" << after.output;
    bool trouble = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].name, with_extension[i]) << where;
        std::string full = c.table.substr(0, c.table.size() - strlen("CUST.DB")) + lines[i].name;
        auto stamp = after.stamps.find(full);
        bool stamped = stamp != after.stamps.end() && stamp->second.written &&
                       stamp->second.committed && stamp->second.closed;
        if (lines[i].kind == "Changing/fixing ") {
            EXPECT_TRUE(stamped) << where << ": " << full << " reported changed";
        }
        if (lines[i].kind == "Cannot write ") {
            EXPECT_FALSE(stamped) << where << ": " << full << " was stamped";
        }
        // Status 2 exactly when some member is not in step: a check found
        // it so, or a walk could not stamp it.
        trouble = trouble || lines[i].kind == "out of step" || lines[i].kind == "empty" ||
                  lines[i].kind == "unreadable" || lines[i].kind == "Cannot open " ||
                  lines[i].kind == "Cannot write ";
    }
    if (c.check) {
        EXPECT_TRUE(after.stamps.empty()) << where << ": a check opened a file for update";
    }
    EXPECT_EQ(status, trouble ? 2 : 0) << where;
}

void set_up(const COUNTDOWN_CASE& c, int fail_at, RESULT search_failure = OP_FAILED) {
    MEMORY = MEMORY_SYSTEM();
    MEMORY.search_failure = search_failure;
    MEMORY.files = c.files;
    MEMORY.keys = c.keys;
    MEMORY.fail_at = fail_at;
}

TEST(Countdown, EveryFailingCallKeepsTheInvariants) {
    std::map<std::string, MEMORY_FILE> short_table = family();
    short_table["CUST.DB"] = file(table(MATCH, 46));
    const COUNTDOWN_CASE cases[] = {
        {"a whole family", {"CUST.*"}, family(), "CUST.DB", "xY", false},
        {"one member", {"cust.val"}, family(), "CUST.DB", "Y", false},
        {"a family in a folder", {"C:\\DATA\\CUST.F?"}, family("C:\\DATA\\"),
         "C:\\DATA\\CUST.DB", "Y", false},
        {"a table too short", {"CUST.*"}, short_table, "CUST.DB", "Y", false},
        {"a check of a whole family", {"/C", "CUST.*"}, family(), "CUST.DB", "", true},
        {"a check of a family in a folder", {"/c", "C:\\DATA\\CUST.*"}, family("C:\\DATA\\"),
         "C:\\DATA\\CUST.DB", "", true},
    };
    for (const COUNTDOWN_CASE& c : cases) {
        set_up(c, 0);
        RUN_PROGRAM(c.args);
        int count = MEMORY.calls;
        expect_invariants(c, 0);
        EXPECT_GT(count, 0) << c.what;
        // A search fails as the system fails it, or for want of memory.
        for (RESULT search_failure : {OP_FAILED, OP_OUT_OF_MEMORY}) {
            for (int n = 1; n <= count; ++n) {
                set_up(c, n, search_failure);
                RUN_PROGRAM(c.args);
                EXPECT_EQ(MEMORY.failed_call.empty(), false) << c.what << ": call " << n;
                expect_invariants(c, n);
            }
        }
        std::printf("%s: %d fault points\n", c.what, count);
    }
}

// A survey's folder: three tables, one with no member and one whose
// table is too short to read; files of no table around them.
std::map<std::string, MEMORY_FILE> surveyed_folder(const std::string& folder = "") {
    std::map<std::string, MEMORY_FILE> files = family(folder);
    files[folder + "ORDERS.DB"] = file(table(0x51));
    files[folder + "ORDERS.F"] = file(member(0x51));
    files[folder + "ORDERS.VAL"] = file(member(0x52));
    files[folder + "PARTS.DB"] = file(table(0x61));
    files[folder + "PARTS.PX"] = file(member(0x11));
    files[folder + "SHORT.DB"] = file(table(0x71, 46));
    files[folder + "SHORT.F"] = file(member(0x71));
    files[folder + "README.TXT"] = file(member(0x33));
    return files;
}

struct SURVEY_CASE {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, MEMORY_FILE> files;
    std::string rest;   // the pattern after its table name: the members' searches end so
};

// The survey's invariants: nothing written; a failed search ends it with
// its error, status 1 and no totals; otherwise the totals close it, after
// exactly one line for each file with an extension that the members'
// searches found, in their order (a table with no member is one line of
// its own), and the status follows the lines: 2 for a member out of step,
// empty or unreadable, 1 for a table that could not be read (its error
// shown) or no member at all, else 0.
void expect_survey_invariants(const SURVEY_CASE& c, int fail_at) {
    const MEMORY_SYSTEM& after = MEMORY;
    std::string where = where_of(c.what, fail_at);
    int status = after.status;
    expect_every_runs_invariants(where, true);
    EXPECT_TRUE(after.stamps.empty()) << where << ": a survey opened a file for update";
    for (const auto& entry : c.files) {
        EXPECT_EQ(after.files.at(entry.first).bytes, entry.second.bytes)
            << where << ": " << entry.first << " changed";
    }
    bool totals = after.output.find("   Tables checked: ") != std::string::npos;
    bool error = after.output.find("ERROR:") != std::string::npos;
    if (after.failed_call.rfind("FIND", 0) == 0) {
        EXPECT_EQ(status, 1) << where;
        EXPECT_TRUE(error) << where;
        EXPECT_FALSE(totals) << where << ": totals after a failed search";
        return;
    }
    EXPECT_TRUE(totals) << where << "\n" << after.output;
    EXPECT_EQ(after.output.find("No member of the table matched"), std::string::npos) << where;
    std::vector<std::string> found;
    // A members' search: a table's own name (no wildcard), then the rest.
    auto of_members = [&](const std::string& pattern) {
        size_t name_end = pattern.size() - c.rest.size();
        return pattern.size() > c.rest.size() && pattern.compare(name_end, c.rest.size(), c.rest) == 0 &&
               pattern.find_first_of("*?") >= name_end;
    };
    // Each table's members are looked for first until one is found; a
    // table with none is one line, and the others' search follows at once.
    const auto& searches = after.searches;
    for (size_t i = 0; i < searches.size(); ++i) {
        const std::string& pattern = searches[i].pattern;
        if (!of_members(pattern)) {
            continue;
        }
        if (i + 1 == searches.size() || searches[i + 1].pattern != pattern) {
            for (const std::string& name : searches[i].found) {
                EXPECT_FALSE(is_member(name))
                    << where << ": " << name << " is a member, and its table said none";
            }
            EXPECT_NE(after.output.find(pattern + " against "), std::string::npos) << where;
            continue;
        }
        for (const std::string& name : searches[++i].found) {
            if (name.find('.') != std::string::npos) {
                found.push_back(name);
            }
        }
    }
    std::vector<REPORT_LINE> lines = report_lines(after.output, true);
    ASSERT_EQ(lines.size(), found.size()) << where << "\n" << after.output;
    bool trouble = false;
    bool members = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].name, found[i]) << where;
        trouble = trouble || lines[i].kind == "out of step" || lines[i].kind == "empty" ||
                  lines[i].kind == "unreadable";
        members = members || lines[i].kind != "not a member";
    }
    EXPECT_EQ(status, error || !members ? 1 : trouble ? 2 : 0) << where << "\n" << after.output;
    EXPECT_EQ(after.output.find("No member of any table matched") != std::string::npos, !members)
        << where;
}

TEST(Countdown, EveryFailingCallKeepsTheSurveysInvariants) {
    const SURVEY_CASE cases[] = {
        {"a survey of a folder", {"/C", "*.*"}, surveyed_folder(), ".*"},
        {"a survey of the forms in a folder", {"/c", "C:\\DATA\\*.F*"},
         surveyed_folder("C:\\DATA\\"), ".F*"},
    };
    for (const SURVEY_CASE& c : cases) {
        MEMORY = MEMORY_SYSTEM();
        MEMORY.files = c.files;
        RUN_PROGRAM(c.args);
        int count = MEMORY.calls;
        expect_survey_invariants(c, 0);
        EXPECT_EQ(MEMORY.status, 1) << c.what << ": the short table is an error";
        for (RESULT search_failure : {OP_FAILED, OP_OUT_OF_MEMORY}) {
            for (int n = 1; n <= count; ++n) {
                MEMORY = MEMORY_SYSTEM();
                MEMORY.files = c.files;
                MEMORY.fail_at = n;
                MEMORY.search_failure = search_failure;
                RUN_PROGRAM(c.args);
                EXPECT_FALSE(MEMORY.failed_call.empty()) << c.what << ": call " << n;
                expect_survey_invariants(c, n);
            }
        }
        std::printf("%s: %d fault points\n", c.what, count);
    }
}

// The restore of a repaired family from the check saved before the repair
// (BEFORE.TXT): two members out of step, one empty, one in step, and one
// read-only, which the repair refused.
const unsigned char OLD_F = 0x21, OLD_VAL = 0x25;

std::map<std::string, MEMORY_FILE> before_the_repair(const std::string& folder) {
    return {{folder + "CUST.DB", file(table(MATCH))},   {folder + "CUST.F", file(member(OLD_F))},
            {folder + "CUST.F1", file(member(MATCH))},  {folder + "CUST.SET", file({})},
            {folder + "CUST.VAL", file(member(OLD_VAL))}, {folder + "CUST.PX", file(member(0x11))},
            {folder + "CUST.R", file(member(0x23), FA_ARCH | FA_RDONLY)}};
}

std::map<std::string, MEMORY_FILE> repaired_with_its_listing(const std::string& folder,
                                                             const std::string& shown) {
    std::map<std::string, MEMORY_FILE> files = before_the_repair(folder);
    files[folder + "CUST.F"].bytes[0] = MATCH;
    files[folder + "CUST.SET"].bytes = {MATCH};
    files[folder + "CUST.VAL"].bytes[0] = MATCH;
    std::string listing = "KORVAL check of " + folder + "CUST.* against " + folder +
                          "CUST.DB, match byte 42\r\n"
                          "   in " + shown + "\r\n"
                          "\r\n"
                          "   not a member      CUST.DB\r\n"
                          "   out of step   21  CUST.F\r\n"
                          "   in step       42  CUST.F1\r\n"
                          "   not a member      CUST.PX\r\n"
                          "   out of step   23  CUST.R\r\n"
                          "   empty             CUST.SET\r\n"
                          "   out of step   25  CUST.VAL\r\n"
                          "\r\n"
                          "   1 in step, 3 out of step, 1 empty, 0 unreadable\r\n";
    files["BEFORE.TXT"] = file(std::vector<unsigned char>(listing.begin(), listing.end()));
    return files;
}

// Every failing call leaves each member either restored or as the repair
// left it, and the report says which: a "Restored" line only for a member
// put back and made durable, none for a member left as it was; nothing is
// written before the Y, or after an error of the listing's first reading;
// status 0 only when every member is as before.
TEST(Countdown, EveryFailingCallLeavesEachMemberRestoredOrAsItWas) {
    struct RESTORE_CASE {
        const char* what;
        std::string folder;
        std::string shown;   // the folder line's name of it
    };
    const RESTORE_CASE cases[] = {
        {"a restore", "", "C:\\"},
        {"a restore in a folder", "C:\\DATA\\", "C:\\DATA"},
    };
    for (const RESTORE_CASE& r : cases) {
        const std::map<std::string, MEMORY_FILE> before = before_the_repair(r.folder);
        const std::map<std::string, MEMORY_FILE> repaired = repaired_with_its_listing(r.folder, r.shown);
        const std::vector<std::string> args = {"/R", "BEFORE.TXT"};
        COUNTDOWN_CASE c = {r.what, args, repaired, r.folder + "CUST.DB", "Y", false};
        set_up(c, 0);
        EXPECT_EQ(RUN_PROGRAM(args), 0) << r.what << "\n" << MEMORY.output;
        EXPECT_NE(MEMORY.output.find("Already as before: " + r.folder + "CUST.R"), std::string::npos)
            << r.what << "\n" << MEMORY.output;
        int count = MEMORY.calls;
        for (int n = 0; n <= count; ++n) {
            set_up(c, n);
            RUN_PROGRAM(args);
            std::string where = where_of(r.what, n);
            // A failed search ends the program where it stands, as in the
            // walk, with the listing (open for reading only) left to the
            // system to close.
            bool failed_search = MEMORY.failed_call.rfind("FIND", 0) == 0;
            EXPECT_TRUE(MEMORY.status == 0 || MEMORY.status == 1 || MEMORY.status == 2) << where;
            EXPECT_LE(MEMORY.open_files, failed_search ? 1 : 0) << where << ": a file left open";
            EXPECT_EQ(MEMORY.search_rule_broken, "") << where;
            bool answered = MEMORY.output.find("KORVAL is restoring") != std::string::npos;
            bool all_as_before = true;
            for (const char* name : {"CUST.F", "CUST.SET", "CUST.VAL"}) {
                std::string full = r.folder + name;
                const std::vector<unsigned char>& now = MEMORY.files.at(full).bytes;
                bool put_back = now == before.at(full).bytes;
                EXPECT_TRUE(put_back || now == repaired.at(full).bytes)
                    << where << ": " << full << " neither restored nor as it was";
                auto stamp = MEMORY.stamps.find(full);
                bool durable = stamp != MEMORY.stamps.end() && stamp->second.committed &&
                               stamp->second.closed;
                bool reported = MEMORY.output.find("\r\n   Restored " + full + "\r\n") !=
                                std::string::npos;
                EXPECT_TRUE(!reported || (put_back && durable))
                    << where << ": " << full << " reported restored";
                EXPECT_TRUE(!put_back || reported ||
                            MEMORY.output.find("Cannot write " + full) != std::string::npos)
                    << where << ": " << full << " restored without its line\n" << MEMORY.output;
                EXPECT_TRUE(answered || !put_back) << where << ": " << full << " before the Y";
                all_as_before = all_as_before && put_back;
            }
            for (const char* name : {"CUST.DB", "CUST.F1", "CUST.PX", "CUST.R"}) {
                std::string full = r.folder + name;
                EXPECT_EQ(MEMORY.files.at(full).bytes, repaired.at(full).bytes) << where << ": " << full;
            }
            // Status 0: answered No (or the end of input), or every member restored.
            bool done = MEMORY.output.find("   Done!") != std::string::npos;
            EXPECT_TRUE(MEMORY.status != 0 || !answered || (all_as_before && done))
                << where << "\n" << MEMORY.output;
            EXPECT_TRUE(MEMORY.status != 0 || answered || MEMORY.stamps.empty()) << where;
        }
        std::printf("%s: %d fault points\n", r.what, count);
    }
}

// A Ctrl-C that arrives during any one call of a run: the run ends at once
// before the Y, and after it only between two members, never between a
// member's write and its commit, and every member stamped has its line.
TEST(Countdown, ABreakDuringAnyCallEndsTheRunBetweenMembers) {
    const COUNTDOWN_CASE cases[] = {
        {"a whole family", {"CUST.*"}, family(), "CUST.DB", "xY", false},
        {"a family in a folder", {"C:\\DATA\\CUST.F?"}, family("C:\\DATA\\"),
         "C:\\DATA\\CUST.DB", "Y", false},
        {"a check of a whole family", {"/C", "CUST.*"}, family(), "CUST.DB", "", true},
    };
    for (const COUNTDOWN_CASE& c : cases) {
        set_up(c, 0);
        RUN_PROGRAM(c.args);
        size_t calls = MEMORY.transcript.size();
        for (size_t n = 1; n <= calls; ++n) {
            std::string where = std::string(c.what) + ", a break at call " + std::to_string(n);
            set_up(c, 0);
            MEMORY.break_at = static_cast<int>(n);
            int status = RUN_PROGRAM(c.args);
            if (n == calls) {   // during EXIT_PROGRAM itself: the run had ended
                EXPECT_NE(status, STOPPED_AT_BREAK) << where;
                continue;
            }
            EXPECT_EQ(status, STOPPED_AT_BREAK) << where;
            EXPECT_EQ(MEMORY.transcript.back(), "STOP_AT_BREAK") << where;
            for (const auto& entry : c.files) {
                const MEMORY_STAMP* stamp =
                    MEMORY.stamps.count(entry.first) ? &MEMORY.stamps.at(entry.first) : nullptr;
                bool stamped = stamp != nullptr && stamp->written && stamp->committed &&
                               stamp->closed;
                EXPECT_FALSE(stamp != nullptr && stamp->written && !stamped)
                    << where << ": stopped between the write and the commit of " << entry.first;
                if (MEMORY.files.at(entry.first).bytes != entry.second.bytes) {
                    const char* found_name =
                        LAST_COMPONENT_OF(entry.first.c_str(), TARGET_PREFIX_SEPARATORS);
                    EXPECT_TRUE(stamped) << where << ": " << entry.first << " changed";
                    EXPECT_NE(MEMORY.output.find(std::string("Changing/fixing ") + found_name),
                              std::string::npos)
                        << where << ": " << entry.first << " stamped without its line";
                }
            }
            // A check may stop with a member open for reading: the system
            // closes it.
            EXPECT_TRUE(c.check || MEMORY.open_files == 0) << where << ": a file left open";
        }
        std::printf("%s: %zu break points\n", c.what, calls);
    }
}

// At the prompt, Ctrl-C typed at the console stops the program with nothing
// read or written; Esc, Ctrl-D, Ctrl-Z and N are No (the screen cleared),
// and so are those bytes and 03h read from redirected input.
TEST(Countdown, BreakAndNoKeysAtThePrompt) {
    struct KEY_CASE {
        const char* keys;
        bool from_console;
        int status;
    };
    const KEY_CASE keys[] = {
        {"x\x03Y", true, STOPPED_AT_BREAK}, {"\x03Y", false, 0}, {"\x1bY", true, 0},
        {"\x04Y", true, 0}, {"\x1aY", false, 0}, {"\x1bY", false, 0}, {"NY", false, 0},
    };
    for (const KEY_CASE& k : keys) {
        std::string where = std::string("keys ") + std::to_string(k.keys[0]) +
                            (k.from_console ? " at the console" : " redirected");
        COUNTDOWN_CASE c = {"a run", {"CUST.*"}, family(), "CUST.DB", k.keys, false};
        set_up(c, 0);
        MEMORY.keys_from_console = k.from_console;
        EXPECT_EQ(RUN_PROGRAM(c.args), k.status) << where;
        EXPECT_TRUE(MEMORY.stamps.empty()) << where;
        // The transcript names each search with its pattern: "FINDFIRST CUST.*".
        EXPECT_EQ(std::count_if(MEMORY.transcript.begin(), MEMORY.transcript.end(),
                                [](const std::string& call) { return call.rfind("FINDFIRST", 0) == 0; }),
                  0)
            << where << ": a search after the prompt";
        std::vector<std::string> calls = MEMORY.transcript;
        auto answer = std::find(calls.begin(), calls.end(), "END_KEY_WAIT");
        if (k.status == STOPPED_AT_BREAK) {
            EXPECT_EQ(calls.back(), "STOP_AT_BREAK") << where;
            EXPECT_EQ(std::find(answer, calls.end(), "CLRSCR"), calls.end()) << where;
        } else {
            ASSERT_NE(answer, calls.end()) << where;
            EXPECT_NE(std::find(answer, calls.end(), "CLRSCR"), calls.end())
                << where << ": a No clears the screen";
        }
    }
}

// A check's errors about its pattern come, like all its errors, without a
// screen clear or a beep; the run's same error clears and beeps.
TEST(Countdown, ACheckOfABadPatternNeitherClearsNorBeeps) {
    const char* const patterns[] = {"CUST", ".F", "CUSTOMERS.*"};
    for (const char* pattern : patterns) {
        COUNTDOWN_CASE check = {"a check", {"/C", pattern}, family(), "CUST.DB", "", true};
        set_up(check, 0);
        EXPECT_EQ(RUN_PROGRAM(check.args), 1) << pattern;
        EXPECT_NE(MEMORY.output.find("ERROR:"), std::string::npos) << pattern;
        EXPECT_FALSE(clears_or_sounds(MEMORY)) << pattern;

        COUNTDOWN_CASE run = {"a run", {pattern}, family(), "CUST.DB", "Y", false};
        set_up(run, 0);
        EXPECT_EQ(RUN_PROGRAM(run.args), 1) << pattern;
        std::vector<std::string> calls = MEMORY.transcript;
        auto answer = std::find(calls.begin(), calls.end(), "END_KEY_WAIT");
        ASSERT_NE(answer, calls.end()) << pattern;
        EXPECT_NE(std::find(answer, calls.end(), "CLRSCR"), calls.end()) << pattern;
        EXPECT_NE(std::find(answer, calls.end(), "SOUND"), calls.end()) << pattern;
    }
}

// The paths that no real system reaches in the tests, seen as the core
// sees them.
TEST(Countdown, ARunWithoutFaultsStampsEveryWritableMember) {
    COUNTDOWN_CASE c = {"a whole family", {"CUST.*"}, family(), "CUST.DB", "Y", false};
    set_up(c, 0);
    EXPECT_EQ(RUN_PROGRAM(c.args), 2);   // CUST.R is read-only
    EXPECT_EQ(MEMORY.files["CUST.F"].bytes[0], MATCH);
    EXPECT_EQ(MEMORY.files["CUST.SET"].bytes, std::vector<unsigned char>{MATCH});
    EXPECT_EQ(MEMORY.files["CUST.R"].bytes, member(0x23));         // read-only
    EXPECT_EQ(MEMORY.files["CUST.HID"].bytes, member(0x27));       // hidden: never found
    EXPECT_NE(MEMORY.output.find("\r\n   Cannot open CUST.R"), std::string::npos);
}

// A survey keeps the news of as many tables as its room holds (DOS's
// TARGET_SURVEY_NEWS_MAX, the core's here), and says that there were more:
// they are never passed over in silence.
TEST(Countdown, ASurveySaysWhenTheNewsOutgrowsItsRoom) {
    const unsigned tables = TARGET_SURVEY_NEWS_MAX + 2;
    MEMORY = MEMORY_SYSTEM();
    for (unsigned n = 0; n < tables; ++n) {
        std::string name = "T" + std::to_string(10000 + n);
        MEMORY.files[name + ".DB"] = file(table(MATCH));
        MEMORY.files[name + ".F"] = file(member(0x99));
    }
    EXPECT_EQ(RUN_PROGRAM({"/C", "*.*"}), 2);
    const std::string& out = MEMORY.output;
    size_t totals = out.find("   Tables checked: " + std::to_string(tables) + ";");
    ASSERT_NE(totals, std::string::npos);
    std::string news = out.substr(out.find("\r\n", totals) + 2);
    std::string expected;
    for (unsigned n = 0; n < TARGET_SURVEY_NEWS_MAX; ++n) {
        std::string name = "T" + std::to_string(10000 + n);
        expected += "   To repair " + name + ".DB: KORVAL " + name + ".*\r\n";
    }
    expected += "   More tables need care than this list holds: check each on its own\r\n";
    EXPECT_EQ(news, expected);
}

TEST(Countdown, AReadErrorInsideTheTableStampsNothing) {
    COUNTDOWN_CASE c = {"a whole family", {"CUST.*"}, family(), "CUST.DB", "Y", false};
    // The calls before the table's bytes: GETCH, the table's search, its
    // open; then the 47 reads.  Fail the 20th read.
    set_up(c, 3 + 20);
    EXPECT_EQ(RUN_PROGRAM(c.args), 1);
    EXPECT_EQ(MEMORY.failed_call, "READ_BYTE");
    EXPECT_NE(MEMORY.output.find("ERROR: Unable to read file CUST.DB"), std::string::npos);
    EXPECT_EQ(MEMORY.open_files, 0);
    EXPECT_TRUE(MEMORY.stamps.empty());
}

}  // namespace
