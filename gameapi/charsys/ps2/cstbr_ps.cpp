// Time-based rendering's console side: the render target the slots live
// on, its place in video memory, and the draw and copy materials over it.
// Impostor pictures are drawn with the draw material and moved between
// slots with the copy material; both are clamped and filtered, the draw
// material alpha-tested so a slot's transparent black clear stays unseen.
#include "gameapi/charsys/cstbr_local.h"
#include "ps2txtr.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zotex.h"

namespace {

ZoMtl *TargetMaterial(bool draw) {
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    m->texture = Tbr.target;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 1.0f;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPU, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPV, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, 1);
    if (draw)
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ATST, uint32_t(Tbr.drawFlag ? 1 : 0));
    ZoMtlUpdate(m);
    return m;
}

} // namespace

void TbrCreateTarget() {
    TbrState &s = Tbr;
    ZoTexDesc desc{};
    desc.type = uint32_t(s.targetType);
    desc.width = s.targetW;
    desc.height = s.targetH;
    s.target = ZoTexCreateEmpty(&desc);
    if (s.target <= 0) {
        ZoError("unable to create time based rendering render-target");
        return;
    }
    const uint32_t block = ZoTexReserve(
        uint32_t(ZoTexImageBytes(uint32_t(s.targetType), s.targetW, s.targetH)), &s.reservation);
    if (block) {
        s.reserved = 1;
        ZoTexSetVramAddress(s.target, block);
    }
    s.drawMaterial = TargetMaterial(true);
    if (!s.drawMaterial) {
        ZoError("unable to create time based rendering draw material");
        return;
    }
    s.copyMaterial = TargetMaterial(false);
    if (!s.copyMaterial)
        ZoError("unable to create time based rendering copy material");
}

void TbrReleaseTarget() {
    TbrState &s = Tbr;
    if (s.copyMaterial)
        ZoMtlRelease(s.copyMaterial);
    if (s.drawMaterial)
        ZoMtlRelease(s.drawMaterial);
    if (s.reserved)
        ZoTexUnReserve(&s.reservation);
    if (s.target > 0)
        ZoTexRelease(s.target);
    s.copyMaterial = s.drawMaterial = nullptr;
    s.reserved = 0;
    s.target = 0;
}
