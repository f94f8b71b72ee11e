// Rules of names, the same on every target for the target's own
// separators (platform/common/names.cpp): no system operation, so not in
// os.h, but used by the core's argument split and by every layer.
#ifndef KORVAL_PLATFORM_NAMES_H
#define KORVAL_PLATFORM_NAMES_H

// LAST_COMPONENT_OF: where the last component of NAME starts, just after
// the last occurrence of the first of SEPARATORS (most significant first)
// that NAME holds.  IS_REFUSED_NAME: true for a name holding '/' where '/'
// is no separator (the system would take it for one, this program does
// not).  NAMES_ONE_FILE: true when NAME can name one file: its last
// component is not empty and holds no wildcard, and it is not refused.
const char* LAST_COMPONENT_OF(const char* name, const char* separators);
// DOS_UPPER: C in upper case as DOS folds a name, the letters a to z alone.
inline char DOS_UPPER(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IS_REFUSED_NAME(const char* name);
bool NAMES_ONE_FILE(const char* name);

// CHARACTER_SHOWN: how the character at the start of TEXT (not empty), a
// name from outside, is shown: a positive count of its bytes when they are
// shown as they are; minus its count when it is shown as one "?" instead,
// as a control character: a byte 00h-1Fh or 7Fh, and in UTF8 text the
// characters U+0080-U+009F and any byte that begins no valid UTF-8
// sequence (a count of 1).  So no escape sequence or line end of a file
// name reaches the terminal or the report.
int CHARACTER_SHOWN(const char* text, bool utf8);

#endif
