// The directory search of the hosted layers, as DOS gives it: for each
// record that holds a search, the matches of one pass over a folder (or
// of the families kept from one, kept_families.h), sorted by their DOS
// names (so a run's report does not depend on the file system), handed
// out one at a time through the search record.
// HOST_DETAILS is what a layer keeps of each match to open the very same
// file later.  The matches live in growing lists (growing_list.h).
#ifndef KORVAL_PLATFORM_SEARCHES_H
#define KORVAL_PLATFORM_SEARCHES_H

#include <assert.h>
#include <stdint.h>
#include <string.h>

#include "dosname.h"
#include "growing_list.h"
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

// What a layer keeps of a search of its own beyond its matches: nothing.
struct NO_SEARCH_STATE {};

template <typename HOST_DETAILS, typename SEARCH_STATE = NO_SEARCH_STATE>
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

    // What the layer keeps of this search, SEARCH_STATE's, set by its FINDFIRST.
    SEARCH_STATE state;

    // Starts a new search, numbered NUMBER (never used before): records of
    // earlier searches no longer count.
    void start(uint32_t number) {
        number_ = number;
        files_.clear();
        passed_over_.clear();
        passed_over_names_.clear();
        state = {};
    }

    // Ends the search: its records no longer count.
    void end() { start(0); }

    // Adds a match; false when there is no memory left for it.
    bool add(const FILE_FOUND& file) { return files_.add(file); }

    // Keeps HOST_NAME, a file that the search passes over although its
    // name matches in any letter case (it is no 8.3 name), to be told of;
    // false when there is no memory left for it.
    bool pass_over(const char* host_name) {
        size_t at = passed_over_names_.count();
        for (const char* c = host_name;; ++c) {
            if (!passed_over_names_.add(*c)) {
                return false;
            }
            if (*c == '\0') {
                return passed_over_.add(at);
            }
        }
    }

    // The Nth file passed over, in name order once FIRST has run; null
    // after the last.
    const char* passed_over(size_t n) const {
        return n < passed_over_.count() ? passed_over_names_.items() + passed_over_.items()[n]
                                        : nullptr;
    }

    // Sorts the matches and describes the first; OP_NO_MORE_NAMES when
    // there is none, the record still naming this search (its names passed
    // over are told of all the same).
    RESULT first(FFBLK* ffblk) {
        HEAP_SORT(files_.items(), files_.count(), before);
        const char* names = passed_over_names_.items();
        HEAP_SORT(passed_over_.items(), passed_over_.count(),
                  [names](size_t a, size_t b) { return strcmp(names + a, names + b) < 0; });
        NOTE_POSITION_IN_RECORD(ffblk, {number_, 0});
        return describe(ffblk, 0);
    }

    // True when FFBLK's record comes from this search.
    bool made(const FFBLK* ffblk) const {
        return number_ != 0 && POSITION_IN_RECORD(ffblk).number == number_;
    }

    // Calls VISIT with the DOS name of each match.
    template <typename VISIT>
    void for_each_dos_name(VISIT visit) const {
        for (size_t i = 0; i < files_.count(); ++i) {
            visit(files_.items()[i].dos_name);
        }
    }

    // Describes the match after the one in the record; OP_NO_MORE_NAMES at
    // the end.
    RESULT next(FFBLK* ffblk) const {
        return made(ffblk) ? describe(ffblk, POSITION_IN_RECORD(ffblk).index + 1) : OP_NO_MORE_NAMES;
    }

    // The match a record describes, when it comes from this search.
    const FILE_FOUND* described_by(const FFBLK* ffblk) const {
        uint32_t index = POSITION_IN_RECORD(ffblk).index;
        return made(ffblk) && index < files_.count() ? &files_.items()[index] : nullptr;
    }

    // True when another match of this search has the DOS name of the one
    // FFBLK's record describes (POSIX: CUST.F beside cust.f): sorted, they
    // stand side by side.
    bool shares_dos_name(const FFBLK* ffblk) const {
        const FILE_FOUND* file = described_by(ffblk);
        if (file == nullptr) {
            return false;
        }
        const FILE_FOUND* first = files_.items();
        const FILE_FOUND* last = first + files_.count() - 1;
        return (file > first && strcmp(file[-1].dos_name, file->dos_name) == 0) ||
               (file < last && strcmp(file[1].dos_name, file->dos_name) == 0);
    }

private:
    // DOS name first, then the host's spelling: two spellings of one name
    // (POSIX) keep a fixed order.
    static bool before(const FILE_FOUND& a, const FILE_FOUND& b) {
        int by_dos_name = strcmp(a.dos_name, b.dos_name);
        return by_dos_name != 0 ? by_dos_name < 0 : strcmp(a.host_name, b.host_name) < 0;
    }

    RESULT describe(FFBLK* ffblk, uint32_t index) const {
        if (index >= files_.count()) {
            return OP_NO_MORE_NAMES;
        }
        const FILE_FOUND& file = files_.items()[index];
        memset(ffblk, 0, sizeof *ffblk);
        NOTE_POSITION_IN_RECORD(ffblk, {number_, index});
        ffblk->FF_ATTRIB = file.attrib;
        ffblk->FF_FTIME = file.time;
        ffblk->FF_FDATE = file.date;
        ffblk->FF_FSIZE = file.size;
        strcpy(ffblk->FF_NAME, file.dos_name);
        return OP_OK;
    }

    GROWING_LIST<FILE_FOUND> files_;
    // The names passed over, one after another with their zeros, and where
    // each starts.
    GROWING_LIST<size_t> passed_over_;
    GROWING_LIST<char> passed_over_names_;
    uint32_t number_ = 0;
};

// The searches in progress, one for each record that holds one, for
// SEARCH_RECORDS_MAX records at a time (os.h).
template <typename HOST_DETAILS, typename SEARCH_STATE = NO_SEARCH_STATE>
class SEARCHES {
public:
    typedef FOUND_FILES<HOST_DETAILS, SEARCH_STATE> SEARCH;

    // The search that a FINDFIRST with FFBLK starts: the one FFBLK held, or
    // one that no record holds; the search it held before is ended.  Null
    // for a third record while two hold searches, which breaks os.h's rule:
    // ending another record's search would cut it short unseen, so the
    // FINDFIRST fails instead, and the builds without NDEBUG stop here.
    SEARCH* start(const FFBLK* ffblk) {
        int slot = slot_for(ffblk);
        assert(slot >= 0 && "a third search record");
        if (slot < 0) {
            return nullptr;
        }
        holder_[slot] = ffblk;
        searches_[slot].start(++last_number_);
        return &searches_[slot];
    }

    // The search that FFBLK's record comes from, or null.
    SEARCH* of(const FFBLK* ffblk) {
        for (SEARCH& search : searches_) {
            if (search.made(ffblk)) {
                return &search;
            }
        }
        return nullptr;
    }

    // The match a record describes, when it comes from a search in progress.
    const typename SEARCH::FILE_FOUND* described_by(const FFBLK* ffblk) {
        SEARCH* search = of(ffblk);
        return search == nullptr ? nullptr : search->described_by(ffblk);
    }

    // The host's spelling of the match a record describes; FF_NAME when
    // the record comes from no search in progress.
    const char* spelling(const FFBLK* ffblk) {
        const typename SEARCH::FILE_FOUND* file = described_by(ffblk);
        return file == nullptr ? ffblk->FF_NAME : file->host_name;
    }

    // True when the record's match shares its DOS name with another match.
    bool shares_dos_name(const FFBLK* ffblk) {
        SEARCH* search = of(ffblk);
        return search != nullptr && search->shares_dos_name(ffblk);
    }

    // The Nth file that the record's search passed over, or null.
    const char* passed_over(const FFBLK* ffblk, size_t n) {
        SEARCH* search = of(ffblk);
        return search == nullptr ? nullptr : search->passed_over(n);
    }

    // Calls VISIT with the DOS name of each match of every search but ASIDE.
    template <typename VISIT>
    void for_each_other_dos_name(const SEARCH& aside, VISIT visit) const {
        for (const SEARCH& search : searches_) {
            if (&search != &aside) {
                search.for_each_dos_name(visit);
            }
        }
    }

    // Ends every search: their records no longer count.
    void end_all() {
        for (int i = 0; i < SEARCH_RECORDS_MAX; ++i) {
            searches_[i].end();
            holder_[i] = nullptr;
        }
    }

private:
    int slot_for(const FFBLK* ffblk) const {
        for (int i = 0; i < SEARCH_RECORDS_MAX; ++i) {
            if (holder_[i] == ffblk) {
                return i;
            }
        }
        for (int i = 0; i < SEARCH_RECORDS_MAX; ++i) {
            if (holder_[i] == nullptr) {
                return i;
            }
        }
        return -1;
    }

    SEARCH searches_[SEARCH_RECORDS_MAX];
    const FFBLK* holder_[SEARCH_RECORDS_MAX] = {};
    uint32_t last_number_ = 0;
};

#endif
