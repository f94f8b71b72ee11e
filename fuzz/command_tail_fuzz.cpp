// Fuzzes the command-tail split against a plain model of its rules, with
// storage of exactly the size it promises to need.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "cmdtail.h"

namespace {

// The rules, one character at a time, with std::string.
std::vector<std::string> model(const std::string& tail) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    auto end_word = [&] {
        if (!word.empty()) {
            words.push_back(word);
        }
        word.clear();
        quoted = false;
    };
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c == '\\' && i + 1 < tail.size() && tail[i + 1] == '"') {
            word += '"';
            ++i;
        } else if (c == '"') {
            if (quoted) {
                end_word();           // the closing quote
            } else {
                end_word();           // an opening quote ends the word before it
                quoted = true;
            }
        } else if ((c == ' ' || c == '\t') && !quoted) {
            end_word();
        } else {
            word += c;
        }
    }
    end_word();
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    int max_words = data[0] % 8;   // small limits too, to reach them
    // A command tail is text: it holds no zero byte.
    std::string tail = std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str();
    std::unique_ptr<char[]> storage(new char[tail.size() + 1]);
    std::unique_ptr<char*[]> words(new char*[max_words > 0 ? static_cast<size_t>(max_words) : 1]);
    int count = SPLIT_COMMAND_TAIL(tail.data(), tail.size(), storage.get(), words.get(), max_words);
    std::vector<std::string> want = model(tail);
    if (want.size() > static_cast<size_t>(max_words)) {
        want.resize(static_cast<size_t>(max_words));
    }
    if (count < 0 || static_cast<size_t>(count) != want.size()) {
        abort();
    }
    for (int i = 0; i < count; ++i) {
        if (want[static_cast<size_t>(i)] != words[static_cast<size_t>(i)]) {
            abort();
        }
    }
    return 0;
}
