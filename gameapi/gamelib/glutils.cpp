// Textured materials for the effect systems.
#include "gameapi/gamelib/glutils.h"

#include "zomtl.h"
#include "zotex.h"

ZoMtl *GlMakeTexturedMtl(uint32_t *poolTop, uint32_t poolEnd, const char *texture, int streamFlag,
                         int field32, int sortLevel, int field46) {
    if (!poolTop || !texture)
        return nullptr;
    // The read advances a local cursor, so the caller's pool top stays unchanged when the texture
    // fails. On success the top is rounded up to 16 bytes: a cursor ending at 0x1001 gives 0x1010.
    uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*poolTop));
    uint8_t *end = reinterpret_cast<uint8_t *>(uintptr_t(poolEnd));
    const int id = ZoTexReadPnt(texture, &cursor, end);
    if (id <= 0)
        return nullptr;
    *poolTop = (uint32_t(reinterpret_cast<uintptr_t>(cursor)) + 15u) & ~15u;
    ZoMtl *m = ZoMtlCreate(1);
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 0.999f;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, uint32_t(field32));
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
    m->attr = ZoMtlSet(m->attr, {49, 1}, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, uint32_t(field46));
    if (streamFlag)
        m->attr2 |= 4;
    m->texture = id;
    m->sortLevel = int16_t(sortLevel);
    // Comes after every field is set, so that the update sees the finished attributes, texture and
    // sort level.
    ZoMtlUpdate(m);
    return m;
}
