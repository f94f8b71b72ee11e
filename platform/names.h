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
bool IS_REFUSED_NAME(const char* name);
bool NAMES_ONE_FILE(const char* name);

#endif
