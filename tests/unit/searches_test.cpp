// The hosted layers' searches (searches.h) and kept families
// (kept_families.h), over memory that the test can refuse.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "searches.h"
#include "kept_families.h"

namespace {

// The memory of the lists: refused once REFUSE_AFTER blocks were given
// (never when negative).  The lists keep their memory for the process's
// life, as a layer's do: each test's lists are static.
int refuse_after = -1;
int blocks_given = 0;

struct NO_DETAILS {};
typedef SEARCHES<NO_DETAILS> TEST_SEARCHES;

TEST_SEARCHES::SEARCH::FILE_FOUND found(const char* dos_name) {
    TEST_SEARCHES::SEARCH::FILE_FOUND file = {};
    strcpy(file.dos_name, dos_name);
    strcpy(file.host_name, dos_name);
    return file;
}

char family_template[DOS_TEMPLATE_SIZE];

const char* template_of(const char* pattern) {
    EXPECT_TRUE(MAKE_SEARCH_TEMPLATE(pattern, family_template)) << pattern;
    return family_template;
}

std::vector<std::string> kept_names(const KEPT_FAMILIES<>& families, const char* pattern) {
    std::vector<std::string> names;
    families.for_each_name(template_of(pattern), [&](const char* name) { names.push_back(name); });
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

RESULT LAYER_RESIZE_MEMORY(void** block, size_t bytes) {
    if (refuse_after >= 0 && blocks_given >= refuse_after) {
        return OP_OUT_OF_MEMORY;
    }
    void* resized = realloc(*block, bytes);
    if (resized == nullptr) {
        return OP_OUT_OF_MEMORY;
    }
    ++blocks_given;
    *block = resized;
    return OP_OK;
}

TEST(Searches, EachRecordKeepsItsOwnSearch) {
    refuse_after = -1;
    static TEST_SEARCHES searches;
    FFBLK tables = {};
    FFBLK members = {};
    auto& table_search = *searches.start(&tables);
    for (const char* name : {"ORDERS.DB", "CUST.DB", "PARTS.DB"}) {
        ASSERT_TRUE(table_search.add(found(name)));
    }
    ASSERT_EQ(table_search.first(&tables), OP_OK);
    EXPECT_STREQ(tables.FF_NAME, "CUST.DB");

    // A second record's searches, one after the other, leave the first's be.
    for (const char* family : {"CUST", "ORDERS"}) {
        auto& member_search = *searches.start(&members);
        ASSERT_TRUE(member_search.add(found((std::string(family) + ".F").c_str())));
        ASSERT_EQ(member_search.first(&members), OP_OK);
        EXPECT_EQ(searches.of(&members), &member_search);
        EXPECT_EQ(searches.of(&tables), &table_search);
        EXPECT_EQ(searches.of(&members)->next(&members), OP_NO_MORE_NAMES);
    }
    EXPECT_EQ(searches.of(&tables)->next(&tables), OP_OK);
    EXPECT_STREQ(tables.FF_NAME, "ORDERS.DB");
    EXPECT_STREQ(searches.described_by(&tables)->dos_name, "ORDERS.DB");

    // The other search's names, for the families to keep.
    std::vector<std::string> others;
    searches.for_each_other_dos_name(*searches.of(&members),
                                     [&](const char* name) { others.push_back(name); });
    EXPECT_EQ(others, (std::vector<std::string>{"CUST.DB", "ORDERS.DB", "PARTS.DB"}));

    // A FINDFIRST with a record ends what that record held: its old copy
    // no longer counts.
    FFBLK old_tables = tables;
    searches.start(&tables);
    EXPECT_EQ(searches.of(&old_tables), nullptr);
    EXPECT_EQ(searches.described_by(&old_tables), nullptr);
    EXPECT_NE(searches.of(&members), nullptr);

    // A third record is refused, loudly where assertions hold, and the two
    // searches in progress go on.
    FFBLK third = {};
#ifdef NDEBUG
    EXPECT_EQ(searches.start(&third), nullptr);
#else
    EXPECT_DEATH(searches.start(&third), "a third search record");
#endif
    ASSERT_NE(searches.described_by(&members), nullptr);
    EXPECT_STREQ(searches.described_by(&members)->dos_name, "ORDERS.F");

    // Once the searches end, any record may start one.
    searches.end_all();
    EXPECT_EQ(searches.of(&members), nullptr);
    auto* third_search = searches.start(&third);
    ASSERT_NE(third_search, nullptr);
    ASSERT_TRUE(third_search->add(found("X.F")));
    ASSERT_EQ(third_search->first(&third), OP_OK);
    EXPECT_EQ(searches.of(&third), third_search);
}

// A table search in one record, holding TABLES, and a search just started
// in a second: the members' search that keeps the families.
TEST_SEARCHES::SEARCH& members_search_beside(TEST_SEARCHES& searches,
                                             const std::vector<std::string>& tables) {
    static FFBLK tables_record;
    static FFBLK members_record;
    auto& table_search = *searches.start(&tables_record);
    for (const std::string& table : tables) {
        EXPECT_TRUE(table_search.add(found(table.c_str())));
    }
    table_search.first(&tables_record);
    return *searches.start(&members_record);
}

TEST(KeptFamilies, EachFamilyGetsExactlyItsOwnNames) {
    refuse_after = -1;
    // The tables of the other search, whose names sort next to each other,
    // one a prefix of others; the members' search's own family; and folder
    // entries in no order, two spellings of one among them.
    static TEST_SEARCHES searches;
    auto& members = members_search_beside(searches, {"AB.DB", "AB-.DB", "ABC.DB", "A.DB"});
    std::vector<std::string> entries = {"ABC.F",  "AB.F",  "ab.r",      "A.SET",   "AB-.VAL",
                                        "ABCD.F", "B.F",   "ZZZZZZZZ.X", "AB.DB",  "a.db",
                                        "A.DB",   "AB-.F", "ABC",        "README"};
    static KEPT_FAMILIES<> families;
    ASSERT_TRUE(families.start_keeping(template_of("ZZZZZZZZ.*"), searches, members));
    EXPECT_FALSE(families.answers(template_of("AB.*"))) << "nothing is kept before finish";
    for (const std::string& entry : entries) {
        char dos_name[DOS_NAME_SIZE];
        if (TO_DOS_NAME(entry.c_str(), dos_name)) {
            ASSERT_TRUE(families.keep_if_wanted(entry.c_str(), dos_name));
        }
    }
    families.finish(true);

    std::map<std::string, std::vector<std::string>> expected = {
        {"A.*", {"A.DB", "A.SET", "a.db"}},
        {"AB.*", {"AB.DB", "AB.F", "ab.r"}},
        {"AB-.*", {"AB-.F", "AB-.VAL"}},
        {"ABC.F", {"ABC", "ABC.F"}},
        {"ZZZZZZZZ.*", {"ZZZZZZZZ.X"}},
    };
    for (const auto& family : expected) {
        EXPECT_TRUE(families.answers(template_of(family.first.c_str()))) << family.first;
        EXPECT_EQ(kept_names(families, family.first.c_str()), family.second) << family.first;
    }
    // Only a family wanted, and only a table name without wildcards.
    for (const char* pattern : {"ABCD.*", "B.*", "A?.*", "*.*", "README.*"}) {
        EXPECT_FALSE(families.answers(template_of(pattern))) << pattern;
    }

    // A reading that did not reach the folder's end keeps nothing, and
    // what was kept before it is gone too.
    ASSERT_TRUE(families.start_keeping(template_of("A.*"), searches, members));
    ASSERT_TRUE(families.keep_if_wanted("A.DB", "A.DB"));
    families.finish(false);
    EXPECT_FALSE(families.answers(template_of("A.*")));
    EXPECT_FALSE(families.answers(template_of("AB.*")));
}

TEST(KeptFamilies, MemoryRefusedIsSaid) {
    refuse_after = -1;
    static TEST_SEARCHES searches;
    auto& members = members_search_beside(searches, {"A.DB"});
    static KEPT_FAMILIES<> families;
    blocks_given = 0;
    refuse_after = 0;
    EXPECT_FALSE(families.start_keeping(template_of("B.*"), searches, members));
    blocks_given = 0;
    refuse_after = 1;   // the families wanted fit, the names do not
    ASSERT_TRUE(families.start_keeping(template_of("B.*"), searches, members));
    EXPECT_TRUE(families.keep_if_wanted("C.F", "C.F")) << "a name of no family needs no memory";
    EXPECT_FALSE(families.keep_if_wanted("A.F", "A.F"));
    refuse_after = -1;
}

// The sequence around one read of a folder: what is kept after a read to
// the end, one cut short and one refused memory, for a table name with and
// without wildcards; and no read at all when the families wanted do not fit.
TEST(KeptFamilies, OneReadOfTheFolderKeepsOnlyWhatItReadWhole) {
    refuse_after = -1;
    static TEST_SEARCHES searches;
    static KEPT_FAMILIES<> families;
    const std::vector<std::string> entries = {"A.DB", "A.F", "B.DB", "B.F", "C.F"};
    struct CASE {
        const char* pattern;
        bool read_to_end;
        bool memory_refused;
        bool answered_fits;
        bool a_kept;
    };
    const CASE cases[] = {
        {"A.*", true, false, true, true},  {"A.*", false, false, true, false},
        {"A.*", true, true, false, false}, {"?.DB", true, false, true, true},
        {"?.DB", false, false, true, false}, {"?.DB", true, true, false, false},
    };
    for (const CASE& c : cases) {
        auto& search = members_search_beside(searches, {});
        const char* search_template = template_of(c.pattern);
        char kept_template[DOS_TEMPLATE_SIZE];
        memcpy(kept_template, search_template, DOS_TEMPLATE_SIZE);
        if (!NAMES_ONE_FAMILY(kept_template)) {
            ASSERT_TRUE(search.add(found("A.DB")));   // the one table the search finds
        }
        bool read = false;
        bool fits = KEEP_FAMILIES_WHILE_READING(
            families, searches, search, kept_template, [&](bool one_family, bool& entries_fit) {
                EXPECT_EQ(one_family, NAMES_ONE_FAMILY(kept_template)) << c.pattern;
                read = entries_fit;
                for (const std::string& entry : entries) {
                    entries_fit = entries_fit && families.keep_if_wanted(entry.c_str(), entry.c_str());
                }
                entries_fit = entries_fit && !c.memory_refused;
                return c.read_to_end;
            });
        EXPECT_TRUE(read) << c.pattern;
        EXPECT_EQ(fits, c.answered_fits) << c.pattern << " " << c.read_to_end;
        EXPECT_EQ(families.answers(template_of("A.*")), c.a_kept) << c.pattern << " " << c.read_to_end;
        if (c.a_kept) {
            EXPECT_EQ(kept_names(families, "A.*"), (std::vector<std::string>{"A.DB", "A.F"}));
            EXPECT_FALSE(families.answers(template_of("B.*"))) << c.pattern;
        }
    }

    // Memory refused to the families wanted (lists that have none yet):
    // the folder is not read.
    static KEPT_FAMILIES<> fresh;
    auto& search = members_search_beside(searches, {"B.DB"});
    blocks_given = 0;
    refuse_after = 0;
    bool read = false;
    EXPECT_FALSE(KEEP_FAMILIES_WHILE_READING(fresh, searches, search, template_of("A.*"),
                                             [&](bool, bool& entries_fit) {
                                                 read = entries_fit;
                                                 return true;
                                             }));
    refuse_after = -1;
    EXPECT_FALSE(read);
    EXPECT_FALSE(fresh.answers(template_of("A.*")));
}
