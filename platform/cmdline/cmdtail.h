// The command tail of DOS and Windows: where it starts in a Windows command
// line, and its split into the words that become ARGV.
#ifndef KORVAL_PLATFORM_CMDTAIL_H
#define KORVAL_PLATFORM_CMDTAIL_H

#include <stddef.h>

// Splits the LENGTH characters of TAIL into words: blanks and tabs separate
// words (a run of them counts as one); a stretch in double quotes is one
// word with its blanks, the quotes dropped, and an opening quote also ends
// the word before it; an empty pair of quotes gives no word; a backslash
// before a double quote stands for the quote itself.  The words are copied,
// each zero-terminated, into STORAGE, which needs LENGTH + 1 bytes, and
// pointed to from WORDS.  Answers the number of words, at most MAX_WORDS;
// words beyond that are dropped.
int SPLIT_COMMAND_TAIL(const char* tail, size_t length, char* storage, char** words,
                       int max_words);

// The command tail of a Windows command line: what follows the program's
// name (quoted, or up to the first blank or tab) and the blanks after it.
// DOS gives the program its tail alone.
const char* COMMAND_TAIL_OF(const char* command_line);

#endif
