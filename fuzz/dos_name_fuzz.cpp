// Fuzzes the DOS 8.3 name check and the wildcard template matcher against
// a second, deliberately simple model of DOS's rules: they must agree on
// every name and pattern; and the match of a name that is no 8.3 name
// against DOS's on the names that are.  Input: a pattern, a newline, a name.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "dosname.h"

namespace {

// The zero byte is refused before strchr is asked, because strchr also finds the terminator of its
// string and would report '\0' as a legal character. The unsigned copy makes the 0x80 test work
// where plain char is signed.
bool legal(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c != '\0' && strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool all_legal(const std::string& s, bool wildcards) {
    for (char c : s) {
        if (!legal(c) && !(wildcards && (c == '?' || c == '*'))) {
            return false;
        }
    }
    return true;
}

// NAME[.EXT]: 1 to 8, then 1 to 3, legal characters.
bool model_valid_name(const std::string& name) {
    // Without a period find gives npos, and substr(0, npos) is then the whole name. The npos tests
    // below tell "README", which is valid, from "README.", whose empty extension is refused.
    size_t period = name.find('.');
    std::string base = name.substr(0, period);
    std::string extension = period == std::string::npos ? "" : name.substr(period + 1);
    return !base.empty() && base.size() <= 8 && all_legal(base, false) &&
           (period == std::string::npos ||
            (!extension.empty() && extension.size() <= 3 && all_legal(extension, false)));
}

// One field of pattern against one field of name: '*' matches the rest,
// '?' one character or the padding after the name's end.
bool match_field(const char* pattern, const char* name) {
    // A pattern that has run out matches only a name that has run out too: "AB" does not match
    // "ABC".
    if (*pattern == '\0') {
        return *name == '\0';
    }
    if (*pattern == '*') {
        return true;
    }
    if (*pattern == '?') {
        return match_field(pattern + 1, *name == '\0' ? name : name + 1);
    }
    return *name != '\0' && upper(*pattern) == upper(*name) && match_field(pattern + 1, name + 1);
}

// Looser than the rule for names: either field may be empty or too long, since the matcher cuts
// long fields, but a second period or an illegal character anywhere refuses the pattern.
bool model_valid_pattern(const std::string& pattern) {
    size_t period = pattern.find('.');
    return (period == std::string::npos || pattern.find('.', period + 1) == std::string::npos) &&
           all_legal(pattern.substr(0, period), true) &&
           (period == std::string::npos || all_legal(pattern.substr(period + 1), true));
}

bool model_match(const std::string& pattern, const std::string& name) {
    size_t p = pattern.find('.');
    size_t n = name.find('.');
    // A pattern's surplus characters are dropped before matching, so "ABCDEFGHIJ.TEXT" matches as
    // "ABCDEFGH.TEX". A pattern with no period has an empty extension: "*" matches "README" but
    // not "README.TXT".
    std::string pattern_base = pattern.substr(0, p).substr(0, 8);
    std::string pattern_extension = p == std::string::npos ? "" : pattern.substr(p + 1).substr(0, 3);
    std::string name_base = name.substr(0, n);
    std::string name_extension = n == std::string::npos ? "" : name.substr(n + 1);
    return match_field(pattern_base.c_str(), name_base.c_str()) &&
           match_field(pattern_extension.c_str(), name_extension.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string pattern = input.substr(0, newline).c_str();
    std::string name = newline == std::string::npos ? "" : input.substr(newline + 1).c_str();

    char dos_name[DOS_NAME_SIZE];
    bool valid_name = TO_DOS_NAME(name.c_str(), dos_name);
    if (valid_name != model_valid_name(name)) {
        abort();
    }
    if (valid_name) {
        std::string upper_name;
        for (char c : name) {
            upper_name += upper(c);
        }
        if (upper_name != dos_name) {
            abort();
        }
    }
    char search_template[DOS_TEMPLATE_SIZE];
    bool valid_pattern = MAKE_SEARCH_TEMPLATE(pattern.c_str(), search_template);
    if (valid_pattern != model_valid_pattern(pattern)) {
        abort();
    }
    if (valid_pattern && valid_name &&
        MATCHES_TEMPLATE(search_template, dos_name) != model_match(pattern, dos_name)) {
        abort();
    }
    // The rule for names that are no 8.3 names (a survey's passed-over
    // files) extends DOS's: on an 8.3 name it says what DOS's says, and
    // with every field all '?' (*.*) it takes any name.
    if (valid_pattern && valid_name &&
        LONG_NAME_MATCHES_TEMPLATE(search_template, name.c_str()) !=
            MATCHES_TEMPLATE(search_template, dos_name)) {
        abort();
    }
    char any_name[DOS_TEMPLATE_SIZE];
    memset(any_name, '?', sizeof any_name);
    if (!LONG_NAME_MATCHES_TEMPLATE(any_name, name.c_str())) {
        abort();
    }
    if (SAME_DOS_SPELLING(pattern.c_str(), name.c_str()) !=
        (pattern.size() == name.size() && [&] {
            for (size_t i = 0; i < name.size(); ++i) {
                if (upper(pattern[i]) != upper(name[i])) {
                    return false;
                }
            }
            return true;
        }())) {
        abort();
    }
    return 0;
}
