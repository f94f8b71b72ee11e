// The directory search of the hosted layers, as DOS gives it: the matches
// of one pass over a folder, sorted by their DOS names (so a run's report
// does not depend on the file system), handed out one at a time through
// the search record.  HOST_DETAILS is what a layer keeps of each match to
// open the very same file later.  The list lives in memory from the
// system (LAYER_RESIZE_MEMORY), as long as the matches need: no C++ library.
#ifndef KORVAL_PLATFORM_FOUND_FILES_H
#define KORVAL_PLATFORM_FOUND_FILES_H

#include <stdint.h>
#include <string.h>

#include "dosname.h"
#include "layer.h"
#include "os.h"

// Where a search record stands in the hosted layers' searches, kept in its
// FF_RESERVED: which search made it, and which of its matches it describes.
struct SEARCH_POSITION {
    uint32_t number;
    uint32_t index;
};
static_assert(sizeof(SEARCH_POSITION) <= sizeof(FFBLK::FF_RESERVED), "the position fits the record");

inline SEARCH_POSITION POSITION_IN_RECORD(const FFBLK* ffblk) {
    SEARCH_POSITION position;
    memcpy(&position, ffblk->FF_RESERVED, sizeof position);
    return position;
}

inline void NOTE_POSITION_IN_RECORD(FFBLK* ffblk, SEARCH_POSITION position) {
    memcpy(ffblk->FF_RESERVED, &position, sizeof position);
}

template <typename HOST_DETAILS>
class FOUND_FILES {
public:
    struct FILE_FOUND {
        char dos_name[DOS_NAME_SIZE];    // upper-case 8.3 spelling, as FF_NAME shows it
        char host_name[DOS_NAME_SIZE];   // the entry's own name: a valid 8.3 name too
        unsigned char attrib;
        uint16_t time;
        uint16_t date;
        int32_t size;
        HOST_DETAILS host;
    };

    // Starts a new search: records of earlier searches no longer count.
    void start() {
        ++number_;
        count_ = 0;
    }

    // Adds a match; false when there is no memory left for it.
    bool add(const FILE_FOUND& file) {
        if (count_ == capacity_) {
            size_t capacity = capacity_ == 0 ? FIRST_CAPACITY : 2 * capacity_;
            void* grown = LAYER_RESIZE_MEMORY(files_, capacity * sizeof(FILE_FOUND));
            if (grown == nullptr) {
                return false;
            }
            files_ = static_cast<FILE_FOUND*>(grown);
            capacity_ = capacity;
        }
        files_[count_++] = file;
        return true;
    }

    // Sorts the matches and describes the first; SEARCH_NONE when there is none.
    int first(FFBLK* ffblk) {
        sort(files_, count_);
        return describe(ffblk, 0);
    }

    // Sorts the matches added after the first, which stays first (it was
    // found by its name before the folder was read).
    void sort_after_first() {
        if (count_ > 1) {
            sort(files_ + 1, count_ - 1);
        }
    }

    // Describes the match after the one in the record; SEARCH_NONE at the end.
    int next(FFBLK* ffblk) const {
        SEARCH_POSITION position = POSITION_IN_RECORD(ffblk);
        return position.number == number_ ? describe(ffblk, position.index + 1) : SEARCH_NONE;
    }

    // The match a record describes, when it comes from the search in progress.
    const FILE_FOUND* described_by(const FFBLK* ffblk) const {
        SEARCH_POSITION position = POSITION_IN_RECORD(ffblk);
        if (position.number != number_ || position.index >= count_) {
            return nullptr;
        }
        return &files_[position.index];
    }

private:
    static constexpr size_t FIRST_CAPACITY = 16;

    // DOS name first, then the host's spelling: two spellings of one name
    // (POSIX) keep a fixed order.
    static bool before(const FILE_FOUND& a, const FILE_FOUND& b) {
        int by_dos_name = strcmp(a.dos_name, b.dos_name);
        return by_dos_name != 0 ? by_dos_name < 0 : strcmp(a.host_name, b.host_name) < 0;
    }

    static void swap(FILE_FOUND& a, FILE_FOUND& b) {
        FILE_FOUND held = a;
        a = b;
        b = held;
    }

    static void sift_down(FILE_FOUND* files, size_t root, size_t count) {
        for (size_t child = 2 * root + 1; child < count; root = child, child = 2 * root + 1) {
            if (child + 1 < count && before(files[child], files[child + 1])) {
                ++child;
            }
            if (!before(files[root], files[child])) {
                return;
            }
            swap(files[root], files[child]);
        }
    }

    // Heap sort: in place, in time n log n, whatever the order found.
    static void sort(FILE_FOUND* files, size_t count) {
        for (size_t root = count / 2; root-- > 0;) {
            sift_down(files, root, count);
        }
        for (size_t end = count; end-- > 1;) {
            swap(files[0], files[end]);
            sift_down(files, 0, end);
        }
    }

    int describe(FFBLK* ffblk, uint32_t index) const {
        if (index >= count_) {
            return SEARCH_NONE;
        }
        const FILE_FOUND& file = files_[index];
        memset(ffblk, 0, sizeof *ffblk);
        NOTE_POSITION_IN_RECORD(ffblk, {number_, index});
        ffblk->FF_ATTRIB = file.attrib;
        ffblk->FF_FTIME = file.time;
        ffblk->FF_FDATE = file.date;
        ffblk->FF_FSIZE = file.size;
        strcpy(ffblk->FF_NAME, file.dos_name);
        return SEARCH_FOUND;
    }

    FILE_FOUND* files_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
    uint32_t number_ = 0;
};

#endif
