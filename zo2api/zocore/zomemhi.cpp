// High memory: free blocks form a circle in address order; the search starts
// at the block after the one last used and a fit is cut from the top of the
// free block, so the low part stays where it is in the circle.
#include "zomemhi.h"
#include "zomemhi_local.h"

#include "zoerror.h"

ZoMemHiState zomemhi;

void ZoMemHiStateReset() {
    zomemhi = ZoMemHiState{};
}

namespace {

constexpr uint32_t kUnit = sizeof(ZoHighBlock);

ZoHighBlock *Above(ZoHighBlock *b, uint32_t units) {
    return b + units;
}

} // namespace

void ZoAllocHighInit(void *address, int size) {
    if (zomemhi.initialised) {
        ZO_ERROR("ZoAllocHighInit : Already initialised\n");
        return;
    }
    zomemhi.initialised = 1;
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (a % kUnit) {
        a = (a + kUnit - 1) & ~static_cast<uintptr_t>(kUnit - 1);
        size -= 15;
    }
    if (size % static_cast<int>(kUnit))
        size = (size - 15) & ~static_cast<int>(kUnit - 1);
    // Too small to hold a head: nothing to hand out.
    if (size < static_cast<int>(kUnit))
        return;
    ZoHighBlock *b = reinterpret_cast<ZoHighBlock *>(a);
    b->next = b;
    b->units = static_cast<uint32_t>(size) / kUnit;
    zomemhi.rover = b;
    zomemhi.regionStart = b;
    zomemhi.regionEnd = Above(b, b->units);
}

void *ZoAllocHigh(int size) {
    if (size < 1) {
        ZO_ERROR("ZoAllocHigh : request for 0 bytes of memory denied");
        return nullptr;
    }
    if (!zomemhi.rover)
        return nullptr;
    uint32_t units = (static_cast<uint32_t>(size) + kUnit - 1) / kUnit + 1;
    for (ZoHighBlock *prev = zomemhi.rover, *p = prev->next;; prev = p, p = p->next) {
        if (p->units >= units) {
            if (p->units == units) {
                if (p == prev) {
                    zomemhi.rover = nullptr; // the last free block: the circle is empty
                    return p + 1;
                }
                prev->next = p->next;
            } else {
                p->units -= units;
                p = Above(p, p->units);
                p->units = units;
            }
            zomemhi.rover = prev;
            return p + 1;
        }
        if (p == zomemhi.rover)
            return nullptr;
    }
}

void ZoFreeHigh(void *address) {
    if (!address)
        return;
    ZoHighBlock *bp = static_cast<ZoHighBlock *>(address) - 1;
    if (!zomemhi.rover) {
        bp->next = bp;
        zomemhi.rover = bp;
        return;
    }
    // Find p with p < bp < p->next, or the wrap at the circle's highest block.
    // One turn at most: a block already free has no such place.
    ZoHighBlock *p = zomemhi.rover;
    while (!(bp > p && bp < p->next)) {
        if (p >= p->next && (bp > p || bp < p->next))
            break;
        p = p->next;
        if (p == zomemhi.rover || bp == p)
            return;
    }
    ZoHighBlock *upper = p->next;
    if (Above(bp, bp->units) == upper) {
        bp->units += upper->units;
        if (upper == p) {
            // p was the only free block and lay just above: bp replaces it.
            bp->next = bp;
            zomemhi.rover = bp;
            return;
        }
        bp->next = upper->next;
    } else {
        bp->next = upper;
    }
    if (Above(p, p->units) == bp) {
        p->units += bp->units;
        p->next = bp->next;
    } else {
        p->next = bp;
    }
    zomemhi.rover = p;
}

const char *ZoAllocHighCheck() {
    if (!zomemhi.rover)
        return nullptr;
    // Once round the circle, in address order but for one step from the
    // highest block back to the lowest.
    const ZoHighBlock *p = zomemhi.rover;
    int wraps = 0;
    const intptr_t most = zomemhi.regionEnd - zomemhi.regionStart;
    for (intptr_t steps = 0;; steps++) {
        if (steps > most)
            return "free circle does not close";
        if (p < zomemhi.regionStart || p >= zomemhi.regionEnd || p->units == 0 ||
            p->units > uintptr_t(zomemhi.regionEnd - p))
            return "free block outside the region";
        const ZoHighBlock *next = p->next;
        if (next <= p && ++wraps > 1)
            return "free circle out of address order";
        if (next > p && p + p->units > next)
            return "free blocks overlap";
        if (next != p && p + p->units == next)
            return "two consecutive free blocks";
        p = next;
        if (p == zomemhi.rover)
            break;
    }
    return wraps == 1 ? nullptr : "free circle out of address order";
}
