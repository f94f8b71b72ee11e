#include "cmdtail.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int SPLIT_COMMAND_TAIL(const char* tail, size_t length, char* storage, char** words,
                       int max_words) {
    int count = 0;
    size_t in = 0;
    char* out = storage;
    while (in < length) {
        if (is_blank(tail[in])) {
            ++in;
            continue;
        }
        // A word starts here: plain up to a blank or an opening quote, or
        // quoted up to its closing quote (or the end of the tail).
        char* word = out;
        bool quoted = tail[in] == '"';
        if (quoted) {
            ++in;
        }
        while (in < length) {
            char c = tail[in];
            if (c == '\\' && in + 1 < length && tail[in + 1] == '"') {
                *out++ = '"';
                in += 2;
                continue;
            }
            if (c == '"') {
                if (quoted) {
                    ++in;   // the closing quote ends the word and is dropped
                }
                break;      // an opening quote ends the plain word before it
            }
            if (!quoted && is_blank(c)) {
                break;
            }
            *out++ = c;
            ++in;
        }
        if (out == word) {
            continue;       // an empty pair of quotes gives no word
        }
        *out++ = '\0';
        if (count < max_words) {
            words[count++] = word;
        }
    }
    return count;
}

const char* COMMAND_TAIL_OF(const char* command_line) {
    const char* p = command_line;
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') {
            ++p;
        }
        if (*p == '"') {
            ++p;
        }
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}
