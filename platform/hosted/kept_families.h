// The families kept from one reading of a folder, for the hosted layers:
// the host names of the entries whose valid 8.3 name has one of the wanted
// table names (any extension, any kind of entry), each with what the
// listing told of it (DETAILS, the layer's own).  A layer keeps them when
// it reads a folder for one table's names, wanting that table and the
// tables that the other search in progress has found; and when it reads a
// folder for the tables of a name with wildcards (a survey's), wanting
// every table found.  The searches of each such family after it take their
// entries from here, and a folder is read once for all of them, whatever
// the spelling typed.  Memory grows with the names alone (a layer that
// cannot have it fails the search as out of memory).
#ifndef KORVAL_PLATFORM_KEPT_FAMILIES_H
#define KORVAL_PLATFORM_KEPT_FAMILIES_H

#include <stdint.h>
#include <string.h>

#include "dosname.h"
#include "growing_list.h"

// True when SEARCH_TEMPLATE's table name holds no wildcard: its matches
// are of one family.
inline bool NAMES_ONE_FAMILY(const char search_template[DOS_TEMPLATE_SIZE]) {
    for (int i = 0; i < DOS_NAME_FIELD; ++i) {
        if (search_template[i] == '?') {
            return false;
        }
    }
    return true;
}

// What a layer keeps of a listed entry beyond its name: nothing.
struct NO_DETAILS {};

template <typename DETAILS = NO_DETAILS>
class KEPT_FAMILIES {
public:
    // Forgets every family: none is kept until the next finish.
    void forget() {
        wanted_.clear();
        names_.clear();
        kept_ = false;
        keeping_tables_ = false;
    }

    // Starts keeping, in place of what was kept, the family of
    // SEARCH_TEMPLATE, SEARCH's own, and those of the tables that the other
    // searches in progress (SEARCHES) have found; false when there is no
    // memory for them.
    template <typename SEARCHES_IN_PROGRESS>
    bool start_keeping(const char search_template[DOS_TEMPLATE_SIZE],
                       const SEARCHES_IN_PROGRESS& searches,
                       const typename SEARCHES_IN_PROGRESS::SEARCH& search) {
        forget();
        bool fits = wanted_.add(family_in(search_template));
        searches.for_each_other_dos_name(search, [&](const char* dos_name) {
            FAMILY family;
            fits = fits && (!family_of(dos_name, &family) || wanted_.add(family));
        });
        HEAP_SORT(wanted_.items(), wanted_.count(), before);   // for keep_if_wanted's look-ups
        return fits;
    }

    // Starts keeping, in place of what was kept, every family whose table
    // name TABLES_TEMPLATE's (with its wildcards) matches: which of them
    // are wanted, the tables that its search finds, is known only once the
    // folder has been read (finish_tables).
    void start_keeping_tables(const char tables_template[DOS_TEMPLATE_SIZE]) {
        forget();
        memcpy(tables_template_, tables_template, DOS_NAME_FIELD);
        memset(tables_template_ + DOS_NAME_FIELD, '?', DOS_EXTENSION_FIELD);
        keeping_tables_ = true;
    }

    // Keeps HOST_NAME, whose DOS spelling is DOS_NAME, with what the listing
    // told of it, when its family is wanted; false when there is no memory
    // for it.
    bool keep_if_wanted(const char* host_name, const char* dos_name,
                        const DETAILS& details = DETAILS()) {
        NAME kept;
        if (!family_of(dos_name, &kept.family)) {
            return true;
        }
        bool wanted = keeping_tables_ ? MATCHES_TEMPLATE(tables_template_, dos_name)
                                      : is_wanted(kept.family);
        if (!wanted) {
            return true;
        }
        strcpy(kept.host_name, host_name);   // a valid 8.3 name, as DOS_NAME is
        kept.details = details;
        return names_.add(kept);
    }

    // Ends a keeping of tables, whose search TABLES has found its tables:
    // their families are wanted, the names of the others are dropped, and
    // the rest are kept or forgotten as finish does (READ_TO_END).
    // False when there is no memory for the wanted families.
    template <typename SEARCH>
    bool finish_tables(bool read_to_end, const SEARCH& tables) {
        bool fits = true;
        tables.for_each_dos_name([&](const char* dos_name) {
            FAMILY family;
            fits = fits && (!family_of(dos_name, &family) || wanted_.add(family));
        });
        HEAP_SORT(wanted_.items(), wanted_.count(), before);
        keeping_tables_ = false;
        // The unwanted names go before the sort: a survey's folder may hold
        // many more of them than of the tables' families.
        size_t count = 0;
        for (size_t i = 0; i < names_.count(); ++i) {
            if (is_wanted(names_.items()[i].family)) {
                names_.items()[count++] = names_.items()[i];
            }
        }
        names_.cut(count);
        finish(fits && read_to_end);
        return fits;
    }

    // Ends the keeping: the families are kept when the folder was read to
    // its end, and forgotten otherwise.
    void finish(bool read_to_end) {
        if (!read_to_end) {
            forget();
            return;
        }
        HEAP_SORT(names_.items(), names_.count(),
                  [](const NAME& a, const NAME& b) { return before(a.family, b.family); });
        kept_ = true;
    }

    // True when the kept names hold every entry that SEARCH_TEMPLATE can
    // match: its table name holds no wildcard and is a family kept.
    bool answers(const char search_template[DOS_TEMPLATE_SIZE]) const {
        FAMILY family = family_in(search_template);
        return kept_ && NAMES_ONE_FAMILY(search_template) && is_wanted(family);
    }

    // Calls VISIT with each kept host name of SEARCH_TEMPLATE's family, and
    // what the listing told of it.
    template <typename VISIT>
    void for_each_entry(const char search_template[DOS_TEMPLATE_SIZE], VISIT visit) const {
        FAMILY family = family_in(search_template);
        const NAME* names = names_.items();
        size_t at = first_not_before(names, names_.count(), family,
                                     [](const NAME& name) { return name.family; });
        for (; at < names_.count() && same(names[at].family, family); ++at) {
            visit(names[at].host_name, names[at].details);
        }
    }

    // Calls VISIT with each kept host name of SEARCH_TEMPLATE's family.
    template <typename VISIT>
    void for_each_name(const char search_template[DOS_TEMPLATE_SIZE], VISIT visit) const {
        for_each_entry(search_template,
                       [&](const char* host_name, const DETAILS&) { visit(host_name); });
    }

private:
    // A table name as DOS's template lays it out: 8 characters, blank-padded.
    struct FAMILY {
        char field[DOS_NAME_FIELD];
    };

    struct NAME {
        FAMILY family;
        char host_name[DOS_NAME_SIZE];
        DETAILS details;
    };

    static FAMILY family_in(const char search_template[DOS_TEMPLATE_SIZE]) {
        FAMILY family;
        memcpy(family.field, search_template, DOS_NAME_FIELD);
        return family;
    }

    static bool family_of(const char* dos_name, FAMILY* family) {
        char name_template[DOS_TEMPLATE_SIZE];
        if (!MAKE_SEARCH_TEMPLATE(dos_name, name_template)) {
            return false;
        }
        *family = family_in(name_template);
        return true;
    }

    // The 8 bytes of a family's name as one number that orders as they do:
    // a survey compares families some million times, and this is one
    // comparison of two numbers.
    static uint64_t order_of(const FAMILY& family) {
        static_assert(DOS_NAME_FIELD == sizeof(uint64_t), "a name's field is 8 bytes");
        uint64_t order;
        memcpy(&order, family.field, sizeof order);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        order = __builtin_bswap64(order);   // the first byte the most significant
#endif
        return order;
    }

    static bool before(const FAMILY& a, const FAMILY& b) { return order_of(a) < order_of(b); }

    static bool same(const FAMILY& a, const FAMILY& b) { return order_of(a) == order_of(b); }

    // The first of the COUNT sorted ITEMS whose family (FAMILY_OF) is not
    // before FAMILY: a binary search.
    template <typename ITEM, typename FAMILY_OF>
    static size_t first_not_before(const ITEM* items, size_t count, const FAMILY& family,
                                   FAMILY_OF family_of_item) {
        size_t low = 0;
        size_t high = count;
        while (low < high) {
            size_t middle = low + (high - low) / 2;
            if (before(family_of_item(items[middle]), family)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    bool is_wanted(const FAMILY& family) const {
        size_t at = first_not_before(wanted_.items(), wanted_.count(), family,
                                     [](const FAMILY& wanted) { return wanted; });
        return at < wanted_.count() && same(wanted_.items()[at], family);
    }

    GROWING_LIST<FAMILY> wanted_;
    GROWING_LIST<NAME> names_;
    bool kept_ = false;
    // While a keeping of tables reads the folder: the table names it keeps.
    bool keeping_tables_ = false;
    char tables_template_[DOS_TEMPLATE_SIZE] = {};
};

// One read of a folder for SEARCH, whose template is SEARCH_TEMPLATE, with
// FAMILIES kept from it for the searches after it: the families of a table
// name without wildcards and of the tables that the other searches in
// progress (SEARCHES) have found, or, for a table name with wildcards,
// those of the tables SEARCH finds.  READ_FOLDER(ONE_FAMILY, FITS) is the
// layer's own reading: it reads nothing when FITS is false at its start,
// else passes each entry of an 8.3 name to FAMILIES.keep_if_wanted, sets
// FITS to false when memory was refused to it or to the search, and
// answers whether it read the folder to its end.  False when memory was
// refused: the families are then forgotten, as after a reading cut short.
template <typename DETAILS, typename SEARCHES_IN_PROGRESS, typename READ_FOLDER>
bool KEEP_FAMILIES_WHILE_READING(KEPT_FAMILIES<DETAILS>& families,
                                 const SEARCHES_IN_PROGRESS& searches,
                                 const typename SEARCHES_IN_PROGRESS::SEARCH& search,
                                 const char search_template[DOS_TEMPLATE_SIZE],
                                 READ_FOLDER read_folder) {
    bool one_family = NAMES_ONE_FAMILY(search_template);
    bool fits = true;
    if (one_family) {
        fits = families.start_keeping(search_template, searches, search);
    } else {
        families.start_keeping_tables(search_template);
    }
    bool read_to_end = read_folder(one_family, fits);
    if (one_family) {
        families.finish(fits && read_to_end);
        return fits;
    }
    return families.finish_tables(fits && read_to_end, search) && fits;
}

#endif
