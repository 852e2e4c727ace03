#pragma once
// Reading a render stream back: a tag's id and the stream's tags in chain
// order, NEXT tags followed and not listed.
#include <cstdint>
#include <vector>

#include "ps2dma.h"
#include "zorndr.h"

namespace zotest {

inline uint32_t TagId(const ZoDmaTag *t) {
    return uint32_t(t->id >> 4) & 7;
}

inline std::vector<const ZoDmaTag *> StreamTags(const ZoRndrStream *s) {
    std::vector<const ZoDmaTag *> out;
    const ZoDmaTag *t = reinterpret_cast<const ZoDmaTag *>(s->head);
    for (int steps = 0; t && steps < 8192; steps++) {
        if (TagId(t) == ZODMA_NEXT) {
            t = reinterpret_cast<const ZoDmaTag *>(uintptr_t(t->addr));
            continue;
        }
        out.push_back(t);
        t += TagId(t) == ZODMA_CNT ? 1 + t->qwc : 1;
    }
    return out;
}

} // namespace zotest
