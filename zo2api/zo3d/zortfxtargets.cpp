// The screen-effect targets the renderer's joint shadows and underwater view
// draw with: a shadow buffer with its depth target, a copy target, and the
// materials that clear, mask, draw and lay them back over the picture.
#include "ps2video.h"
#include "zomtl.h"
#include "zortfx.h"
#include "zortfx_local.h"
#include "zotex.h"

namespace {

constexpr int kPlane = 23;

int Target(uint32_t type) {
    ZoTexDesc desc{};
    desc.type = type;
    desc.width = ZoVideo.width;
    desc.height = ZoVideo.height > 256 ? ZoVideo.height / 2 : ZoVideo.height;
    return ZoTexCreateEmpty(&desc);
}

// depth: 0 tested and written, 1 tested only, 3 neither.
ZoMtl *Material(int texture, uint32_t blend, uint32_t depth, int16_t sort = 128,
                uint32_t alphaTest = 0) {
    ZoMtl *m = ZoMtlCreateOnPlane(1, kPlane);
    if (!m)
        return nullptr;
    m->texture = texture;
    uint64_t a = m->attr;
    a = ZoMtlSet(a, ZOMTL_A_ALPHA, blend);
    a = ZoMtlSet(a, ZOMTL_A_DEPTH, depth);
    a = ZoMtlSet(a, ZOMTL_A_ATST, alphaTest);
    a = ZoMtlSet(a, ZOMTL_A_WRAPU, 1);
    a = ZoMtlSet(a, ZOMTL_A_WRAPV, 1);
    m->attr = a;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 1.0f;
    m->sortLevel = sort;
    m->drawKind = 10; // no dither
    ZoMtlUpdate(m);
    return m;
}

} // namespace

void ZoRtFxTargetsInit() {
    ZoRtFxTargetSet &t = ZoRtFxData.targets;
    if (t.clearMtl)
        return;
    t.shadowDepth = Target(18);
    t.shadowBuffer = Target(14);
    t.copyTarget = Target(14);
    t.shadowDepthMtl = Material(t.shadowDepth, 0, 3);
    t.shadowMtl = Material(t.shadowBuffer, ZOMTL_ALPHASUB, 3);
    t.clearMtl = Material(0, 0, 3);
    // These two write the destination alpha: their alpha test always passes
    // (a failed test would write colour only).
    t.maskMtl = Material(0, ZOMTL_ALPHAADD, 1, 256, 1);
    t.shapeMtl = Material(0, ZOMTL_ALPHAADD, 1, 256, 1);
    // The light patches read the buffer's alpha as an index through a ramp.
    ZoTexDesc ramp{};
    ramp.type = 10;
    ramp.width = ZoVideo.width;
    ramp.height = ZoVideo.height > 256 ? ZoVideo.height / 2 : ZoVideo.height;
    const int light = ZoTexCreateEmpty(&ramp);
    if (light > 0) {
        uint32_t table[256];
        for (uint32_t i = 0; i < 256; i++)
            table[i] = i | i << 8 | i << 16 | i << 24;
        ZoTexSetPalette(light, table);
    }
    t.lightMtl = Material(light, ZOMTL_ALPHAADD, 3);
    // The screen read as 32-bit colour, so that its alpha comes along.
    ZoTexDesc screen{};
    screen.type = 14;
    screen.width = ZoVideo.width;
    screen.height = ZoVideo.height;
    t.copyMtl = Material(ZoTexCreateEmpty(&screen), 0, 3);
    t.copyTargetMtl = Material(t.copyTarget, 0, 3);
    // One texture for both: the blend reads exactly what the copy wrote.
    t.blendMtl = Material(t.copyTarget, ZOMTL_ALPHAMOD, 3);
    ZoTexDesc copy{};
    copy.type = 14;
    copy.width = 320;
    copy.height = 224;
    t.trailMtl = ZoMtlCreateOnPlane(1, 5);
    if (t.trailMtl) {
        t.trailMtl->texture = ZoTexCreateEmpty(&copy);
        t.trailMtl->attr =
            ZoMtlSet(ZoMtlSet(t.trailMtl->attr, ZOMTL_A_FILTER, 1), ZOMTL_A_DEPTH, 3);
        t.trailMtl->attr = ZoMtlSet(t.trailMtl->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAMOD);
        t.trailMtl->colour[0] = t.trailMtl->colour[1] = t.trailMtl->colour[2] = 1.0f;
        t.trailMtl->alpha = 1.0f;
        ZoMtlUpdate(t.trailMtl);
    }
}

const ZoRtFxTargetSet *ZoRtFxGetTargets() {
    return &ZoRtFxData.targets;
}
