// The check and the survey: what a repair would do to a family, or to
// every family of the folder that the table name's wildcards match,
// reading each member and writing none.
#include <string.h>

#include "korval.h"

namespace {

// Status 1 for a check that found no member: a typed name that matches
// nothing must not read as a family in step.
enum { NO_MEMBER_MATCHED = 1 };

// The heading names the table as its search found it (F_INFO still holds
// that record), after the prefix as typed: as the check's lines name the
// members.
void print_check_heading(const char* pattern) {
    PRINT_NAME("KORVAL check of %s", pattern);
    PRINT_NAME(" against %s", PATH);
    PRINT_NAME("%s, match byte ", F_INFO.FF_NAME);
    PRINT_HEX_BYTE(MATCH_BYTE & 0xFF);
}

// Then the folder read, in full (CHECKED_FOLDER), so that a saved report
// says where it was made.
char CHECKED_FOLDER[FOLDER_NAME_SIZE];

// The counts of the four outcomes of a member, in the check's words.
void print_counts(const unsigned long count[CHECK_OUTCOMES]) {
    static const char* const names[] = {" in step, ", " out of step, ", " empty, ",
                                        " unreadable\n"};
    for (int outcome = CHECK_IN_STEP; outcome <= CHECK_UNREADABLE; ++outcome) {
        PRINT_COUNT(count[outcome]);
        PRINT(names[outcome]);
    }
}

unsigned long members_in(const unsigned long count[CHECK_OUTCOMES]) {
    return count[CHECK_IN_STEP] + count[CHECK_OUT_OF_STEP] + count[CHECK_EMPTY] +
           count[CHECK_UNREADABLE];
}

// Status 2 when a member counted is out of step, empty or unreadable.
int status_of(const unsigned long count[CHECK_OUTCOMES]) {
    return members_in(count) > count[CHECK_IN_STEP] ? NOT_ALL_IN_STEP : 0;
}

// What a check found of one family: the count of each outcome, and its
// news: a bit (1 << FILE_TROUBLE) for each reason that a repair would
// refuse a member (in step or not: the repair's walk would say it cannot
// open it) or could not read it, and TO_REPAIR (TROUBLE_NONE's bit) when
// a repair would stamp a member that is out of step or empty.
enum { TO_REPAIR = 1u << TROUBLE_NONE };
struct FAMILY_FINDINGS {
    unsigned long count[CHECK_OUTCOMES];
    uint16_t news;
};

void note_finding(CHECK_OUTCOME outcome, FILE_TROUBLE trouble, FAMILY_FINDINGS* found) {
    ++found->count[outcome];
    if (trouble != TROUBLE_NONE || outcome == CHECK_OUT_OF_STEP || outcome == CHECK_EMPTY) {
        found->news |= static_cast<uint16_t>(1u << trouble);
    }
}

// True when PATTERN's search finds a family member: the table's own file
// and files that are no members do not count.  A failed search ends the
// program (status 1).
bool any_member_found(const char* pattern) {
    RESULT DONE = UNLESS_SEARCH_FAILED(FINDFIRST(pattern, &F_INFO, NORMAL_FILES), pattern);
    for (; DONE == OP_OK; DONE = UNLESS_SEARCH_FAILED(FINDNEXT(&F_INFO), pattern)) {
        if (FOUND_IS_MEMBER()) {
            return true;
        }
    }
    return false;
}

// One family's check, PATTERN naming its table and its members, as PATH
// and FAMILY_NAME hold them split: the heading, a line for each file the
// search finds and the counts, into FOUND (zero at first).  In a survey
// (SURVEYED), a family of which no member is found is one line.  False,
// with the table's error shown, when the table could not be found or read
// or is more than one file;
// a failed search ends the program (status 1).
bool check_family(const char* pattern, bool surveyed, FAMILY_FINDINGS* found) {
    if (GET_MATCH_BYTE(FAMILY_NAME, PATH) != OP_OK) {
        return false;
    }
    print_check_heading(pattern);
    if (surveyed && !any_member_found(pattern)) {
        PRINT(": no member matched\n");
        return true;
    }
    PRINT_NAME("\n   in %s\n\n", CHECKED_FOLDER);
    // Two files of one DOS name (POSIX: CUST.F beside cust.f) are one line:
    // the first's, which says why neither is read.
    char twin_name[sizeof F_INFO.FF_NAME] = "";
    RESULT DONE = UNLESS_SEARCH_FAILED(FINDFIRST(pattern, &F_INFO, NORMAL_FILES), pattern);
    while (DONE == OP_OK) {
        bool twin = FOUND_HAS_TWIN(&F_INFO);
        if (!twin || strcmp(twin_name, F_INFO.FF_NAME) != 0) {
            FILE_TROUBLE trouble;
            CHECK_OUTCOME outcome = CHECK_OBJECT(&trouble);
            note_finding(outcome, trouble, found);
        }
        if (twin) {
            strcpy(twin_name, F_INFO.FF_NAME);
        }
        TAKE_HELD_BREAK();
        DONE = UNLESS_SEARCH_FAILED(FINDNEXT(&F_INFO), pattern);
    }
    PRINT("\n   ");
    print_counts(found->count);
    return true;
}

// The survey's search for tables, beside F_INFO's for each table's members.
FFBLK TABLE_INFO;
// The pattern of one surveyed table: the prefix, the table's name as found
// (FAMILY_NAME) and the rest of the typed pattern (SURVEY_REST).
char FAMILY_PATTERN[MEMBER_NAME_SIZE];
const char* SURVEY_REST;

void make_family_pattern(const char* family_name) {
    strcpy(FAMILY_PATTERN, PATH);
    strcat(FAMILY_PATTERN, family_name);
    strcat(FAMILY_PATTERN, SURVEY_REST);
}

// What the survey tells of a table after its totals: its findings' news,
// for NEWS_COUNT tables; NEWS_LEFT_OUT when more had news than that.
struct TABLE_NEWS {
    char family_name[FAMILY_NAME_SIZE];
    uint16_t news;
};
TABLE_NEWS NEWS[TARGET_SURVEY_NEWS_MAX];
unsigned NEWS_COUNT;
bool NEWS_LEFT_OUT;
// A command for one table: the program's name, a blank and the family's
// pattern, each character of it quoted in at most 4.
char REPAIR_COMMAND[sizeof TARGET_PROGRAM_NAME + 4 * MEMBER_NAME_SIZE + 2];

void keep_news_of(const FAMILY_FINDINGS& found) {
    if (found.news == 0) {
        return;
    }
    if (NEWS_COUNT == TARGET_SURVEY_NEWS_MAX) {
        NEWS_LEFT_OUT = true;
        return;
    }
    strcpy(NEWS[NEWS_COUNT].family_name, FAMILY_NAME);
    NEWS[NEWS_COUNT].news = found.news;
    ++NEWS_COUNT;
}

// The start of a line that names a table of the news: TEXT, the prefix
// as typed and the table's name.
void print_news_table(const char* text, const TABLE_NEWS& news) {
    PRINT_NAME(text, PATH);
    PRINT_NAME("%s.DB", news.family_name);
}

// The files that the survey's search for tables passed over for their
// names: never in silence, also when it found no table.
void print_passed_over() {
    const char* passed;
    for (unsigned long n = 0; (passed = PASSED_OVER(&TABLE_INFO, n)) != nullptr; ++n) {
        PRINT_NAME("   Passed over (no 8.3 name): %s", PATH);
        PRINT_NAME("%s\n", passed);
    }
}

// After the survey's totals: the files passed over; the tables of members
// that a repair would refuse, with the reasons; last, the tables a repair
// would change, each with the command that repairs it, or the advice to
// check it on its own where the command would not be the one typed (a
// character shown as "?").
void print_survey_news() {
    print_passed_over();
    for (unsigned n = 0; n < NEWS_COUNT; ++n) {
        if ((NEWS[n].news & ~TO_REPAIR) != 0) {
            print_news_table("   A repair would refuse members of %s", NEWS[n]);
            const char* between = ": ";
            for (int trouble = TROUBLE_READ_ONLY; trouble <= TROUBLE_READ_ERROR; ++trouble) {
                if ((NEWS[n].news & (1u << trouble)) != 0) {
                    PRINT(between);
                    PRINT(TROUBLE_WORDS[trouble]);
                    between = ", ";
                }
            }
            PRINT("\n");
        }
    }
    for (unsigned n = 0; n < NEWS_COUNT; ++n) {
        if ((NEWS[n].news & TO_REPAIR) != 0) {
            print_news_table("   To repair %s", NEWS[n]);
            make_family_pattern(NEWS[n].family_name);
            if (SHOWN_AS_IT_IS(FAMILY_PATTERN) &&
                MAKE_REPAIR_COMMAND(TARGET_PROGRAM_NAME, FAMILY_PATTERN, TARGET_SHELL_QUOTING,
                                    REPAIR_COMMAND, sizeof REPAIR_COMMAND) == OP_OK) {
                PRINT_NAME(": %s\n", REPAIR_COMMAND);
            } else {
                PRINT(": check the table on its own\n");
            }
        }
    }
    if (NEWS_LEFT_OUT) {
        PRINT("   More tables need care than this list holds: check each on its own\n");
    }
}

// The survey: every table that the typed table name (with its wildcards)
// matches, each checked as the one-table check would check it with the
// rest of the pattern, in the order of the search (a table with no member
// found in one line); then the totals and the news.  Status 2 when a
// member found is out of step, empty or unreadable; 0 when none is and
// one was found; 1 for a table that could not be read, no table or no
// member at all, or a failed search (which ends the survey where it
// stands, with no totals).
[[noreturn]] void survey(const char* pattern) {
    // The pattern is the prefix, the table name and the rest: a table's
    // pattern holds its name of up to 8 characters in place of the typed one.
    size_t family_length = strlen(FAMILY_NAME);
    SURVEY_REST = pattern + strlen(PATH) + family_length;
    if (strlen(pattern) - family_length + FAMILY_NAME_MAX > TARGET_MEMBER_NAME_MAX) {
        IMPROPER_FILENAME();
    }
    char tables[TABLE_NAME_SIZE];
    MAKE_TABLE_NAME(FAMILY_NAME, PATH, tables);
    RESULT found = UNLESS_SEARCH_FAILED(FINDFIRST(tables, &TABLE_INFO, NORMAL_FILES), tables);
    if (found != OP_OK) {
        PRINT_NAME("   No table matched %s\n", tables);
        print_passed_over();
        EXIT_PROGRAM(1);
    }
    unsigned long total[CHECK_OUTCOMES] = {};
    unsigned long tables_checked = 0;
    bool every_table_read = true;
    while (found == OP_OK) {
        // FAMILY_NAME holds the table checked last (at first the typed name,
        // whose wildcards no found name has): two spellings of one name
        // (POSIX) are one table, checked once.
        size_t name_length = static_cast<size_t>(strchr(TABLE_INFO.FF_NAME, '.') -
                                                 TABLE_INFO.FF_NAME);
        if (memcmp(FAMILY_NAME, TABLE_INFO.FF_NAME, name_length) != 0 ||
            FAMILY_NAME[name_length] != '\0') {
            memcpy(FAMILY_NAME, TABLE_INFO.FF_NAME, name_length);   // at most 8 characters
            FAMILY_NAME[name_length] = '\0';
            make_family_pattern(FAMILY_NAME);
            FAMILY_FINDINGS findings = {};
            if (check_family(FAMILY_PATTERN, true, &findings)) {
                ++tables_checked;
                for (int outcome = CHECK_IN_STEP; outcome < CHECK_OUTCOMES; ++outcome) {
                    total[outcome] += findings.count[outcome];
                }
                keep_news_of(findings);
            } else {
                every_table_read = false;
            }
            PRINT("\n");
            // A break that came while a table of no member found or one
            // that could not be read was in hand ends the survey here.
            TAKE_HELD_BREAK();
        }
        found = UNLESS_SEARCH_FAILED(FINDNEXT(&TABLE_INFO), tables);
    }
    PRINT("   Tables checked: ");
    PRINT_COUNT(tables_checked);
    PRINT("; members: ");
    print_counts(total);
    print_survey_news();
    bool none = members_in(total) == 0;
    if (none) {
        PRINT("   No member of any table matched.\n");
    }
    EXIT_PROGRAM(every_table_read && !none ? status_of(total) : 1);
}

}  // namespace

// The check: which members of PATTERN are out of step with their table,
// reading every file and writing none; a survey of the folder's tables
// when the table name holds wildcards.  Status 0 when all found members
// are in step, 2 when one is not (or is empty or unreadable), 1 when it
// found none (files that are no members, as the table, do not count) or
// the table could not be found or read.
[[noreturn]] void CHECK(const char* pattern) {
    CHECK_MODE = true;
    // The report goes out in large blocks; a Ctrl-C or a signal ends the
    // check, as the walk, only after the member in hand, with the report
    // written out to the end of its line.
    REPORT_IN_BLOCKS();
    HOLD_BREAKS();
    GET_PATH(pattern);
    // Named once for every table: a folder the system cannot name in full
    // (one not there, a name too long) is named as typed.
    if (FOLDER_IN_FULL(PATH, CHECKED_FOLDER, sizeof CHECKED_FOLDER) != OP_OK) {
        strcpy(CHECKED_FOLDER, PATH[0] != '\0' ? PATH : ".");
    }
    if (strchr(FAMILY_NAME, '*') != nullptr || strchr(FAMILY_NAME, '?') != nullptr) {
        survey(pattern);
    }
    FAMILY_FINDINGS findings = {};
    if (!check_family(pattern, false, &findings)) {
        EXIT_PROGRAM(1);
    }
    if (members_in(findings.count) == 0) {
        PRINT("   No member of the table matched.\n");
        EXIT_PROGRAM(NO_MEMBER_MATCHED);
    }
    EXIT_PROGRAM(status_of(findings.count));
}

