// The floor of a survey: the least a program can do to print the report of
// `korval --check '*.*'` over the current folder.  It lists the folder once,
// opens, looks at (fstat), reads and closes each table and each member, and
// writes the same lines through one 64 KiB buffer.  It keeps none of
// KORVAL's guarantees (the file opened is the file listed, one file per
// name, breaks held), so a survey's time over the floor's is what those
// and KORVAL's layers cost.
//
//   survey_floor        in the folder to survey
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { MATCH_BYTE_OFFSET = 46, OUTPUT_BUFFER_SIZE = 64 * 1024 };

char output[OUTPUT_BUFFER_SIZE];
size_t output_used = 0;

void flush_output() {
    size_t written = 0;
    while (written < output_used) {
        ssize_t n = write(STDOUT_FILENO, output + written, output_used - written);
        if (n <= 0) {
            perror("survey_floor: write");
            exit(1);
        }
        written += static_cast<size_t>(n);
    }
    output_used = 0;
}

// Adds TEXT to the buffer, each "\n" as CR LF.
void put(const char* text) {
    for (; *text != '\0'; ++text) {
        if (output_used + 2 > sizeof output) {
            flush_output();
        }
        if (*text == '\n') {
            output[output_used++] = '\r';
        }
        output[output_used++] = *text;
    }
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80 || strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// The upper-case 8.3 spelling of NAME, or empty when it has none.
std::string dos_name_of(const char* name) {
    const char* period = strchr(name, '.');
    size_t length = strlen(name);
    size_t base = period != nullptr ? static_cast<size_t>(period - name) : length;
    size_t extension = period != nullptr ? length - base - 1 : 0;
    if (base < 1 || base > 8 || extension > 3 || (period != nullptr && extension == 0)) {
        return std::string();
    }
    std::string dos(name);
    for (size_t i = 0; i < length; ++i) {
        if (i == base) {
            continue;
        }
        if (!is_name_char(name[i])) {
            return std::string();
        }
        if (dos[i] >= 'a' && dos[i] <= 'z') {
            dos[i] = static_cast<char>(dos[i] - 'a' + 'A');
        }
    }
    return dos;
}

struct ENTRY {
    std::string dos_name;
    std::string host_name;
};

bool is_member(const std::string& extension) {
    return !extension.empty() &&
           (extension[0] == 'F' || extension[0] == 'R' || extension == "SET" || extension == "VAL");
}

// Reads COUNT bytes from the start of NAME into BYTES: open, fstat, read,
// close; the bytes read, or -1.
ssize_t read_start(const char* name, unsigned char* bytes, size_t count) {
    int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    ssize_t n = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? read(fd, bytes, count) : -1;
    close(fd);
    return n;
}

}  // namespace

int main() {
    DIR* folder = opendir(".");
    if (folder == nullptr) {
        perror("survey_floor: opendir");
        return 1;
    }
    std::vector<ENTRY> entries;
    for (struct dirent* entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
        std::string dos = dos_name_of(entry->d_name);
        if (!dos.empty() && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
            entries.push_back({dos, entry->d_name});
        }
    }
    closedir(folder);
    std::sort(entries.begin(), entries.end(),
              [](const ENTRY& a, const ENTRY& b) { return a.dos_name < b.dos_name; });

    unsigned long total[4] = {};
    unsigned long tables = 0;
    char line[200];
    for (const ENTRY& table : entries) {
        size_t period = table.dos_name.find('.');
        if (period == std::string::npos || table.dos_name.compare(period, 4, ".DB") != 0 ||
            table.dos_name.size() != period + 3) {
            continue;
        }
        unsigned char start[MATCH_BYTE_OFFSET + 1];
        if (read_start(table.host_name.c_str(), start, sizeof start) != sizeof start) {
            continue;
        }
        std::string family = table.dos_name.substr(0, period + 1);
        snprintf(line, sizeof line, "KORVAL check of %s* against %s, match byte %02X\n\n",
                 family.c_str(), table.dos_name.c_str(), start[MATCH_BYTE_OFFSET]);
        put(line);
        unsigned long count[4] = {};
        auto first = std::lower_bound(
            entries.begin(), entries.end(), family,
            [](const ENTRY& e, const std::string& prefix) { return e.dos_name < prefix; });
        for (auto e = first; e != entries.end() && e->dos_name.compare(0, family.size(), family) == 0;
             ++e) {
            std::string extension = e->dos_name.substr(family.size());
            if (!is_member(extension)) {
                snprintf(line, sizeof line, "   not a member      %s\n", e->dos_name.c_str());
                put(line);
                continue;
            }
            unsigned char byte = 0;
            ssize_t n = read_start(e->host_name.c_str(), &byte, 1);
            int outcome = n < 0 ? 3 : n == 0 ? 2 : byte == start[MATCH_BYTE_OFFSET] ? 0 : 1;
            static const char* const labels[] = {"in step    ", "out of step", "empty      ",
                                                 "unreadable "};
            if (outcome <= 1) {
                snprintf(line, sizeof line, "   %s   %02X  %s\n", labels[outcome], byte,
                         e->dos_name.c_str());
            } else {
                snprintf(line, sizeof line, "   %s       %s\n", labels[outcome],
                         e->dos_name.c_str());
            }
            put(line);
            ++count[outcome];
        }
        snprintf(line, sizeof line,
                 "\n   %lu in step, %lu out of step, %lu empty, %lu unreadable\n\n", count[0],
                 count[1], count[2], count[3]);
        put(line);
        for (int i = 0; i < 4; ++i) {
            total[i] += count[i];
        }
        ++tables;
    }
    snprintf(line, sizeof line,
             "   Tables checked: %lu; members: %lu in step, %lu out of step, %lu empty, %lu "
             "unreadable\n",
             tables, total[0], total[1], total[2], total[3]);
    put(line);
    flush_output();
    return 0;
}
