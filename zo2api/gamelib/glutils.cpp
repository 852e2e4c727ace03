// Material presets.
#include "glutils.h"

#include <cstring>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "zomem.h"
#include "zomtl.h"
#include "zotex.h"

namespace {

// Shared base for the two loaders below. Both arguments are masked to their field widths, so a
// depth of 5 is stored as 1. Returns null when creation fails, and callers must check for that.
ZoMtl *Preset(int alphaMode, int depth) {
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    // Copies the raw bit pattern into the float; a plain assignment would convert the number
    // instead.
    std::memcpy(&m->alpha, &GLUTILS_ALPHA_BITS, sizeof m->alpha);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, uint32_t(alphaMode) & 15);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, uint32_t(depth) & 3);
    return m;
}

} // namespace

ZoMtl *GlutilsMaterialFromImage(const char *name) {
    ZoMtl *m = Preset(3, 1);
    if (!m)
        return nullptr;
    // Texture 0 stays in place when the image can't be loaded, and the caller still gets a
    // material.
    m->texture = 0;
    if (ZoTexDesc *image = ZoTexLoadBitmapDefault(name)) {
        m->texture = ZoTexCreateEmpty(image);
        // The pixels go first, because their pointer is held in the descriptor freed next.
        ZO_FREE(image->pixels);
        ZO_FREE(image);
    }
    ZoMtlUpdate(m);
    return m;
}

ZoMtl *GlutilsMaterialFromPnt(uint8_t **top, uint8_t *end, const char *name, int flag,
                              int alphaMode, int sortLevel, int mode) {
    // The texture is read before the material exists, so *top has moved on and been aligned to 16
    // even when null is returned.
    const int texture = ZoTexReadPnt(name, top, end);
    *top = ZoAlignUp(*top, 16);
    ZoMtl *m = Preset(alphaMode, mode);
    if (!m)
        return nullptr;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2);
    if (flag)
        m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_FST, 1);
    m->texture = texture;
    m->sortLevel = int16_t(sortLevel);
    ZoMtlUpdate(m);
    return m;
}

ZoMtl *GlMakeTexturedMtl(uint32_t *poolTop, uint32_t poolEnd, const char *texture, int streamFlag,
                         int field32, int sortLevel, int field46) {
    if (!poolTop || !texture)
        return nullptr;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*poolTop));
    uint8_t *end = reinterpret_cast<uint8_t *>(uintptr_t(poolEnd));
    // Works on a local cursor, so a failed read leaves *poolTop unchanged. On success it is
    // rounded up to 16: 0x1001 becomes 0x1010, while 0x1010 stays.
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
    // ORs in one bit and keeps the rest of attr2.
    if (streamFlag)
        m->attr2 |= 4;
    m->texture = id;
    m->sortLevel = int16_t(sortLevel);
    ZoMtlUpdate(m);
    return m;
}
