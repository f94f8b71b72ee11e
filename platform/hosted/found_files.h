// The directory search of the hosted layers, as DOS gives it: the matches
// of one pass over a folder, sorted by their DOS names (so a run's report
// does not depend on the file system), handed out one at a time through
// the search record.  HOST_DETAILS is what a layer keeps of each match to
// open the very same file later.
#ifndef KORVAL_PLATFORM_FOUND_FILES_H
#define KORVAL_PLATFORM_FOUND_FILES_H

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dosname.h"
#include "os.h"

template <typename HOST_DETAILS>
class FOUND_FILES {
public:
    struct FILE_FOUND {
        std::string dos_name;   // upper-case 8.3 spelling, as FF_NAME shows it
        std::string host_name;  // the entry's own name in its folder
        unsigned char attrib;
        uint16_t time;
        uint16_t date;
        int32_t size;
        HOST_DETAILS host;
    };

    // Starts a new search: records of earlier searches no longer count.
    void start() {
        ++number_;
        files_.clear();
    }

    void add(FILE_FOUND file) { files_.push_back(std::move(file)); }

    // Sorts the matches and describes the first; non-zero when there is none.
    int first(FFBLK* ffblk) {
        std::sort(files_.begin(), files_.end(), by_name);
        return describe(ffblk, 0);
    }

    // Sorts the matches added after the first, which stays first (it was
    // found by its name before the folder was read).
    void sort_after_first() {
        if (!files_.empty()) {
            std::sort(files_.begin() + 1, files_.end(), by_name);
        }
    }

    // Describes the match after the one in the record; non-zero at the end.
    int next(FFBLK* ffblk) const {
        POSITION position = position_of(ffblk);
        return position.number == number_ ? describe(ffblk, position.index + 1) : 1;
    }

    // The match a record describes, when it comes from the search in progress.
    const FILE_FOUND* described_by(const FFBLK* ffblk) const {
        POSITION position = position_of(ffblk);
        if (position.number != number_ || position.index >= files_.size()) {
            return nullptr;
        }
        return &files_[position.index];
    }

private:
    struct POSITION {
        uint32_t number;
        uint32_t index;
    };
    static_assert(sizeof(POSITION) <= sizeof(FFBLK::FF_RESERVED), "the position fits the record");

    static bool by_name(const FILE_FOUND& a, const FILE_FOUND& b) {
        return a.dos_name != b.dos_name ? a.dos_name < b.dos_name : a.host_name < b.host_name;
    }

    static POSITION position_of(const FFBLK* ffblk) {
        POSITION position;
        memcpy(&position, ffblk->FF_RESERVED, sizeof position);
        return position;
    }

    int describe(FFBLK* ffblk, uint32_t index) const {
        if (index >= files_.size()) {
            return 1;
        }
        const FILE_FOUND& file = files_[index];
        POSITION position = {number_, index};
        memset(ffblk, 0, sizeof *ffblk);
        memcpy(ffblk->FF_RESERVED, &position, sizeof position);
        ffblk->FF_ATTRIB = file.attrib;
        ffblk->FF_FTIME = file.time;
        ffblk->FF_FDATE = file.date;
        ffblk->FF_FSIZE = file.size;
        strcpy(ffblk->FF_NAME, file.dos_name.c_str());
        return 0;
    }

    uint32_t number_ = 0;
    std::vector<FILE_FOUND> files_;
};

#endif
