// A list that grows in memory from the system (LAYER_RESIZE_MEMORY), and
// a sort, for the hosted layers' searches and kept families: no C++
// library.  A list's memory is never given back: a cleared list keeps it
// for its next items, for the life of the process.
#ifndef KORVAL_PLATFORM_GROWING_LIST_H
#define KORVAL_PLATFORM_GROWING_LIST_H

#include <stddef.h>

#include "layer.h"

// A list that grows in memory from the system, as its items need.
template <typename ITEM>
class GROWING_LIST {
public:
    // Adds ITEM; false when there is no memory left for it.
    bool add(const ITEM& item) {
        if (count_ == capacity_) {
            size_t capacity = capacity_ == 0 ? FIRST_CAPACITY : 2 * capacity_;
            void* grown = items_;
            if (LAYER_RESIZE_MEMORY(&grown, capacity * sizeof(ITEM)) != OP_OK) {
                return false;
            }
            items_ = static_cast<ITEM*>(grown);
            capacity_ = capacity;
        }
        items_[count_++] = item;
        return true;
    }

    void clear() { count_ = 0; }
    // Keeps the first COUNT items alone (COUNT at most count()).
    void cut(size_t count) { count_ = count; }
    size_t count() const { return count_; }
    ITEM* items() const { return items_; }

private:
    static constexpr size_t FIRST_CAPACITY = 16;

    ITEM* items_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

// Heap sort of COUNT items by BEFORE: in place, in time n log n, whatever
// the order found.
template <typename ITEM, typename BEFORE>
void HEAP_SORT(ITEM* items, size_t count, BEFORE before) {
    auto swap = [](ITEM& a, ITEM& b) {
        ITEM held = a;
        a = b;
        b = held;
    };
    auto sift_down = [&](size_t root, size_t end) {
        for (size_t child = 2 * root + 1; child < end; root = child, child = 2 * root + 1) {
            if (child + 1 < end && before(items[child], items[child + 1])) {
                ++child;
            }
            if (!before(items[root], items[child])) {
                return;
            }
            swap(items[root], items[child]);
        }
    };
    for (size_t root = count / 2; root-- > 0;) {
        sift_down(root, count);
    }
    for (size_t end = count; end-- > 1;) {
        swap(items[0], items[end]);
        sift_down(0, end);
    }
}

#endif
