// The directory search: DOS's own, INT 21h 4Eh and 4Fh, with the
// program's record as the DTA.
#include <string.h>

#include "dos_layer.h"

using namespace dos_layer;

namespace {

// Calls the search service R (find first or find next) with FFBLK as the
// DTA.  DOS spells a name without an extension without a period; DOSBox's
// FAT driver adds one ("CUST."), which would make it look like a name with
// an empty extension.  A search that DOS ends with an error other than
// "file not found", "path not found" or "no more files" (errors 2, 3, 12h)
// has failed; so has one that met a disk error answered Fail, whatever DOS
// then answered (FreeDOS's find next says "no more files").
RESULT dos_search(FFBLK* ffblk, REGISTERS r) {
    set_dta(ffblk);
    dos_fail_noted = 0;
    bool found = dos(r);
    if (dos_fail_noted) {
        return OP_FAILED;
    }
    if (!found) {
        return (r.ax | 1) == 3 || r.ax == 0x12 ? OP_NO_MORE_NAMES : OP_FAILED;
    }
    size_t length = strlen(ffblk->FF_NAME);
    if (length > 0 && ffblk->FF_NAME[length - 1] == '.') {
        ffblk->FF_NAME[length - 1] = '\0';
    }
    return OP_OK;
}

}  // namespace

// A pattern holding '/' finds nothing: DOS would take the '/' for a
// separator, which this program does not.
RESULT FINDFIRST(const char* pattern, FFBLK* ffblk, int attrib) {
    if (IS_REFUSED_NAME(pattern)) {
        return OP_NO_MORE_NAMES;
    }
    return dos_search(ffblk, {0x4E00, 0, static_cast<uint16_t>(attrib), near(pattern)});
}

RESULT FINDNEXT(FFBLK* ffblk) { return dos_search(ffblk, {0x4F00, 0, 0, 0}); }

const char* FOUND_SPELLING(const FFBLK* found) { return found->FF_NAME; }

bool FOUND_HAS_TWIN(const FFBLK* /* found */) { return false; }

// Every DOS name is an 8.3 name: none is passed over.
const char* PASSED_OVER(const FFBLK* /* found */, unsigned long /* n */) { return nullptr; }
