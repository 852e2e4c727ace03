#pragma once
// A stand-in for drawn geometry: one CNT packet of the geometry kind in a
// render stream, written by the streams' own protocol (link, write, close),
// whose address word carries a marker a chain walk can recognise.
#include <cstdint>
#include <cstring>

#include "ps2dma.h"
#include "zorndr.h"

namespace zotest {

inline void WriteStreamMarker(ZoRndrStream *s, uint32_t marker) {
    ZoPacketChainLink(s);
    uint32_t *p = s->tail;
    p[0] = 0x10000001u | ZODMA_GEOMCALL << 16;
    p[1] = marker;
    p[2] = p[3] = 0;
    std::memset(p + 4, 0, 16);
    s->tail = p + 8;
    ZoRndrStreamClose(s);
}

} // namespace zotest
