#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_definitions.h"

namespace {

// What the rule made of a whole listing: each line's kind, the items of
// the headings, folders and members as text, and the end's verdict.
struct READING {
    std::vector<LISTING_LINE> lines;
    std::vector<std::string> items;
    LISTING_LINE end = LISTING_OTHER;
    unsigned long error_line = 0;
};

READING read_listing(const std::string& text, const LISTING_RULES& rules) {
    READING reading;
    LISTING_STATE state = {};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        LISTING_ITEM item;
        LISTING_LINE line = READ_LISTING_LINE(&state, text.data() + start, end - start, rules, &item);
        reading.lines.push_back(line);
        if (line >= LISTING_ERRORS) {
            reading.end = line;
            reading.error_line = state.line_number;
            return reading;
        }
        char byte[3];
        snprintf(byte, sizeof byte, "%02X", item.byte);
        if (line == LISTING_HEADING) {
            reading.items.push_back("table " + std::string(item.prefix, item.prefix_length) + "|" +
                                    std::string(item.name, item.name_length) + " " + byte);
        } else if (line == LISTING_FOLDER) {
            reading.items.push_back("folder " + std::string(item.prefix, item.prefix_length));
        } else if (line == LISTING_MEMBER) {
            reading.items.push_back((item.empty ? "empty " : std::string("old ") + byte + " ") +
                                    std::string(item.name, item.name_length));
        }
        start = end + 1;
    }
    reading.end = END_OF_LISTING(state);
    return reading;
}

const LISTING_RULES POSIX_RULES = {TARGET_PREFIX_SEPARATORS, TARGET_PATH_MAX,
                                   TARGET_LISTING_LINE_MAX};
const LISTING_RULES DOS_RULES = {dos_layer::TARGET_PREFIX_SEPARATORS, dos_layer::TARGET_PATH_MAX,
                                 dos_layer::TARGET_LISTING_LINE_MAX};

const std::string CHECK =
    "KORVAL check of data/cust.* against data/CUST.DB, match byte 5A\r\n"
    "   in /home/ann/px/data\r\n"
    "\r\n"
    "   not a member      CUST.DB\r\n"
    "   in step       5A  CUST.F\r\n"
    "   out of step   3C  CUST.F1\r\n"
    "   out of step   00  CUST.SET  (read-only)\r\n"
    "   empty             CUST.R\r\n"
    "   unreadable        CUST.VAL  (no permission)\r\n"
    "\r\n"
    "   1 in step, 2 out of step, 1 empty, 1 unreadable\r\n";

TEST(Listing, ACheckGivesItsTableFolderAndTheMembersARepairChanged) {
    READING reading = read_listing(CHECK, POSIX_RULES);
    EXPECT_EQ(reading.end, LISTING_OTHER);
    EXPECT_EQ(reading.items, (std::vector<std::string>{
        "table data/|CUST 5A", "folder /home/ann/px/data", "old 3C CUST.F1", "old 00 CUST.SET",
        "empty CUST.R"}));
    EXPECT_EQ(reading.lines.back(), LISTING_COUNTS);
}

TEST(Listing, LfEndsReadAsCrLfEnds) {
    std::string lf = CHECK;
    for (size_t at; (at = lf.find('\r')) != std::string::npos;) {
        lf.erase(at, 1);
    }
    EXPECT_EQ(read_listing(lf, POSIX_RULES).items, read_listing(CHECK, POSIX_RULES).items);
    EXPECT_EQ(read_listing(lf, POSIX_RULES).end, LISTING_OTHER);
}

const std::string SURVEY =
    "KORVAL check of A.* against A.DB, match byte 01\n"
    "   in C:\\SALES\n"
    "\n"
    "   out of step   02  A.F\n"
    "\n"
    "   0 in step, 1 out of step, 0 empty, 0 unreadable\n"
    "\n"
    "KORVAL check of B.F* against B.DB, match byte FD: no member matched\n"
    "KORVAL check of C.* against C.DB, match byte 7F\n"
    "   in C:\\SALES\n"
    "\n"
    "   empty             C.VAL\n"
    "\n"
    "   0 in step, 0 out of step, 1 empty, 0 unreadable\n"
    "\n"
    "   Tables checked: 3; members: 0 in step, 1 out of step, 1 empty, 0 unreadable\n"
    "   KORVAL A.*\n";

TEST(Listing, ASurveyGivesEachBlockAndEndsWithItsTotals) {
    READING reading = read_listing(SURVEY, DOS_RULES);
    EXPECT_EQ(reading.end, LISTING_OTHER);
    EXPECT_EQ(reading.items, (std::vector<std::string>{
        "table |A 01", "folder C:\\SALES", "old 02 A.F", "table |C 7F", "folder C:\\SALES",
        "empty C.VAL"}));
}

// Each listing with the error it is, and the line that says it.
struct BROKEN_CASE {
    const char* what;
    std::string listing;
    LISTING_LINE error;
    unsigned long line;
};

TEST(Listing, ErrorsOfTheListingNameTheirLine) {
    std::string survey_without_totals = SURVEY.substr(0, SURVEY.find("   Tables checked"));
    std::string cut_in_block = CHECK.substr(0, CHECK.find("\r\n   1 in step"));
    std::string survey_cut_after_counts =
        SURVEY.substr(0, SURVEY.find("\n", SURVEY.find("0 in step, 0 out of step")) + 1);
    std::string survey_cut_after_no_member =
        SURVEY.substr(0, SURVEY.find("KORVAL check of C.*"));
    std::string survey_of_one_block_cut = SURVEY.substr(SURVEY.find("KORVAL check of B.F*"),
                                                        SURVEY.find("\n   Tables checked") -
                                                            SURVEY.find("KORVAL check of B.F*"));
    std::vector<BROKEN_CASE> cases = {
        {"a 1.3 check, with no folder line",
         "KORVAL check of CUST.* against CUST.DB, match byte 5A\n\n   in step       5A  CUST.F\n",
         LISTING_NO_FOLDER, 2},
        {"another program's text", "total 12\n-rw-r--r-- 1 ann ann 4 CUST.F\n", LISTING_NO_CHECK,
         0},
        {"an empty file", "", LISTING_NO_CHECK, 0},
        {"a check cut before its counts", cut_in_block, LISTING_CUT_SHORT, 0},
        {"a survey cut before its totals", survey_without_totals, LISTING_CUT_SHORT, 0},
        {"a survey cut just after a block's counts", survey_cut_after_counts, LISTING_CUT_SHORT, 0},
        {"a survey cut after a table with no member matched", survey_cut_after_no_member,
         LISTING_CUT_SHORT, 0},
        {"a survey of one block after a table with no member matched, cut before its totals",
         survey_of_one_block_cut, LISTING_CUT_SHORT, 0},
        {"a heading inside a block", "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n" +
                                         std::string("KORVAL check of B.* against B.DB, match byte 01\n"),
         LISTING_CUT_SHORT, 3},
        // A heading that reads as none would pass its block over unseen,
        // its members not restored and the restore's status 0.
        {"a survey with a heading damaged at its end",
         SURVEY.substr(0, SURVEY.find(", match byte 7F") + 15) + " " +
             SURVEY.substr(SURVEY.find(", match byte 7F") + 15),
         LISTING_BAD_HEADING, 9},
        {"a heading without its match byte",
         "KORVAL check of A.* against A.DB\n   in /x\n\n   empty             A.F\n",
         LISTING_BAD_HEADING, 1},
        // So would a member's line damaged.
        {"a member's byte in lower case", CHECK.substr(0, CHECK.find("3C  CUST.F1")) + "3c" +
                                              CHECK.substr(CHECK.find("3C  CUST.F1") + 2),
         LISTING_BAD_NAME, 6},
        {"a member's line with a blank lost",
         "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n   out of step  02  A.F\n",
         LISTING_BAD_NAME, 4},
        {"an empty member's line with a blank lost",
         "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n   empty            A.F\n",
         LISTING_BAD_NAME, 4},
        {"a table that is not the pattern's",
         "KORVAL check of A.* against B.DB, match byte 01\n", LISTING_BAD_HEADING, 1},
        {"a table in another prefix",
         "KORVAL check of x/A.* against y/A.DB, match byte 01\n", LISTING_BAD_HEADING, 1},
        {"a match byte in lower case",
         "KORVAL check of A.* against A.DB, match byte 5a\n", LISTING_BAD_HEADING, 1},
        {"a member of another table",
         "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n   out of step   02  B.F\n",
         LISTING_BAD_NAME, 4},
        {"a name that could not be shown",
         "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n   out of step   02  A.F?\n",
         LISTING_BAD_NAME, 4},
        {"a file that is no member",
         "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n   empty             A.TXT\n",
         LISTING_BAD_NAME, 4},
        {"an extension longer than 8.3",
         "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n   empty             A.FORM\n",
         LISTING_BAD_NAME, 4},
        {"the table's name with no extension",
         "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n   empty             A.\n",
         LISTING_BAD_NAME, 4},
    };
    for (const BROKEN_CASE& c : cases) {
        READING reading = read_listing(c.listing, POSIX_RULES);
        EXPECT_EQ(reading.end, c.error) << c.what;
        EXPECT_EQ(reading.error_line, c.line) << c.what;
    }
}

// A member's name is a name in the block's folder: a separator of the
// target's, or '/', in its extension would reach into a folder below (the
// extension "F/X" opens X in the folder CUST.F), a control character is
// no name the check prints.  Each target's own separators.
TEST(Listing, AMemberNameThatReachesIntoAFolderIsNoMember) {
    const LISTING_RULES WINDOWS_RULES = {windows_layer::TARGET_PREFIX_SEPARATORS,
                                         windows_layer::TARGET_PATH_MAX,
                                         windows_layer::TARGET_LISTING_LINE_MAX};
    for (const LISTING_RULES& rules : {POSIX_RULES, DOS_RULES, WINDOWS_RULES}) {
        std::string characters = std::string(rules.separators) + "/\x01\r\t\x7f";
        characters += '\0';
        for (char c : characters) {
            std::string listing = "KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n"
                                  "   out of step   02  A.F" + std::string(1, c) + "X\n";
            READING reading = read_listing(listing, rules);
            EXPECT_EQ(reading.end, LISTING_BAD_NAME) << rules.separators << " " << int(c);
            EXPECT_EQ(reading.error_line, 4u) << rules.separators << " " << int(c);
        }
    }
    // The extension's other characters stay a name's: the code page's
    // letters on DOS among them.
    READING reading = read_listing("KORVAL check of A.* against A.DB, match byte 01\n   in /x\n\n"
                                   "   out of step   02  A.F\x8E\n",
                                   DOS_RULES);
    EXPECT_EQ(reading.items.back(), "old 02 A.F\x8E");
}

// A zero byte in a heading would cut its prefix short of the folder that
// the folder line names (the table and members of "sub" + "CUST" read
// beside the folder sub), or the table's name short of the one listed.
TEST(Listing, AHeadingWithAZeroByteIsNoHeading) {
    for (std::string name : {std::string("sub\0x/CUST", 10), std::string("sub/CU\0T", 9)}) {
        std::string listing = "KORVAL check of " + name + ".* against " + name +
                              ".DB, match byte 5A\n   in /x/sub\n\n   out of step   3C  " +
                              name.substr(name.rfind('/') + 1) + ".F\n";
        READING reading = read_listing(listing, POSIX_RULES);
        EXPECT_EQ(reading.end, LISTING_BAD_HEADING) << reading.items.size();
        EXPECT_EQ(reading.error_line, 1u);
    }
}

TEST(Listing, ASurveyThatMatchedNoMemberIsWholeWithNothingToRestore) {
    const std::string none =
        "KORVAL check of A.FX against A.DB, match byte 01: no member matched\r\n"
        "\r\n"
        "   Tables checked: 1; members: 0 in step, 0 out of step, 0 empty, 0 unreadable\r\n"
        "   No member of any table matched.\r\n";
    READING reading = read_listing(none, DOS_RULES);
    EXPECT_EQ(reading.end, LISTING_OTHER);
    EXPECT_TRUE(reading.items.empty());
    EXPECT_EQ(read_listing(none.substr(0, none.find("\r\n") + 2), DOS_RULES).end,
              LISTING_CUT_SHORT);
    // Another text that starts as a heading is a heading damaged.
    EXPECT_EQ(read_listing("KORVAL check of the weekly backup: no member matched\n", DOS_RULES).end,
              LISTING_BAD_HEADING);
}

TEST(Listing, ASurveyOfOneTableNeedsItsTotalsOnceItGoesOn) {
    std::string one = CHECK + "\r\n";   // the survey's blank line after a block
    EXPECT_EQ(read_listing(one, POSIX_RULES).end, LISTING_CUT_SHORT);
    EXPECT_EQ(read_listing(CHECK + "   No member of the table matched.\r\n", POSIX_RULES).end,
              LISTING_OTHER);
}

TEST(Listing, LimitsAreTheTargetsOwn) {
    // A DOS prefix of 59 characters fits, one of 60 does not; the line
    // limit counts the line's bytes before its line end.
    std::string prefix59 = std::string(58, 'D') + "\\";
    std::string prefix60 = std::string(59, 'D') + "\\";
    auto heading = [](const std::string& prefix) {
        return "KORVAL check of " + prefix + "ABCDEFG.VAL against " + prefix +
               "ABCDEFG.DB, match byte 01\n";
    };
    EXPECT_EQ(read_listing(heading(prefix59), DOS_RULES).lines[0], LISTING_HEADING);
    EXPECT_EQ(read_listing(heading(prefix60), DOS_RULES).lines[0], LISTING_PREFIX_TOO_LONG);
    size_t dos_line_max = dos_layer::TARGET_LISTING_LINE_MAX;
    EXPECT_EQ(read_listing(std::string(dos_line_max, 'x') + "\n", DOS_RULES).lines[0],
              LISTING_OTHER);
    EXPECT_EQ(read_listing(std::string(dos_line_max + 1, 'x') + "\n", DOS_RULES).end,
              LISTING_LINE_TOO_LONG);
    // The longest line a DOS survey prints: the members of a table of the
    // longest name that a repair would refuse, for every reason.
    std::string refused = "   A repair would refuse members of " + prefix59 +
                          "ABCDEFG.DB: read-only, second name, the table itself, two files for "
                          "one name, no permission, in use, gone since listed, not a plain file, "
                          "read error";
    EXPECT_LE(refused.size(), dos_line_max);
    // The CR of a CR LF end is the line end's, as DOS's own check writes it.
    std::string crlf_longest = std::string(dos_line_max, 'x') + "\r\n";
    EXPECT_EQ(read_listing(crlf_longest, DOS_RULES).lines[0], LISTING_OTHER);
    EXPECT_EQ(read_listing("x" + crlf_longest, DOS_RULES).end, LISTING_LINE_TOO_LONG);
    // POSIX's only separator is '/': a backslash is part of the table name,
    // which the table's found name gives in upper case; on DOS it ends the
    // prefix, which the table's name repeats as typed.
    const std::string posix_name = "KORVAL check of x\\A.* against X\\A.DB, match byte 01\n";
    EXPECT_EQ(read_listing(posix_name, POSIX_RULES).items[0], "table |X\\A 01");
    EXPECT_EQ(read_listing(posix_name, DOS_RULES).end, LISTING_BAD_HEADING);
    EXPECT_EQ(read_listing("KORVAL check of x\\A.* against x\\A.DB, match byte 01\n", DOS_RULES)
                  .items[0],
              "table x\\|A 01");
}

TEST(Listing, AHeadingIsReadFromItsEnd) {
    // A folder named " against " is the prefix's, not the heading's word.
    READING reading = read_listing(
        "KORVAL check of x against y/cust.* against x against y/CUST.DB, match byte 66\n",
        POSIX_RULES);
    EXPECT_EQ(reading.items, (std::vector<std::string>{"table x against y/|CUST 66"}));
}

}  // namespace
