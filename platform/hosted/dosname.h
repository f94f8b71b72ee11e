// DOS's rules for 8.3 file names and wildcard search patterns, for the
// layers whose file system is not DOS's own.
#ifndef KORVAL_PLATFORM_DOSNAME_H
#define KORVAL_PLATFORM_DOSNAME_H

enum {
    DOS_NAME_FIELD = 8,
    DOS_EXTENSION_FIELD = 3,
    DOS_TEMPLATE_SIZE = DOS_NAME_FIELD + DOS_EXTENSION_FIELD,
    DOS_NAME_SIZE = 13,   // "NAME.EXT" with its terminating zero
};

// True for the characters a DOS file name may hold.
bool IS_DOS_NAME_CHAR(char c);

// When HOST_NAME is a valid 8.3 name (1 to 8 name characters, an optional
// period and 1 to 3 extension characters, all legal), writes its upper-case
// DOS spelling into DOS_NAME and answers true; otherwise answers false.
bool TO_DOS_NAME(const char* host_name, char dos_name[DOS_NAME_SIZE]);

// Turns the last component of a search pattern into DOS's 11-character
// template: '*' fills the rest of its field with '?', characters after it in
// the field are ignored, the name is cut to 8 and the extension to 3, and
// the rest is padded with blanks.  Answers false for a pattern that can
// match nothing (a second period, or an illegal character other than '?'
// and '*').
bool MAKE_SEARCH_TEMPLATE(const char* pattern, char search_template[DOS_TEMPLATE_SIZE]);

// True when the valid DOS name DOS_NAME matches the template; '?' matches
// any character and the blank padding, letters match in either case.
bool MATCHES_TEMPLATE(const char search_template[DOS_TEMPLATE_SIZE], const char* dos_name);

// True when HOST_NAME, a name that need not be a valid 8.3 name, would
// match the template if DOS took long names: split at its last period,
// each part matches its field, letters in either case, where a part longer
// than its field matches only a field that ends in '?' (a '*' typed
// there).  On a valid 8.3 name it answers as MATCHES_TEMPLATE does.
bool LONG_NAME_MATCHES_TEMPLATE(const char search_template[DOS_TEMPLATE_SIZE],
                                const char* host_name);

// True when A and B are the same name under DOS's upper-casing.
bool SAME_DOS_SPELLING(const char* a, const char* b);

#endif
