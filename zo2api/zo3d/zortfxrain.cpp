// The rain's render target and the two materials around it.
#include "zortfxrain.h"

#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zomtl.h"
#include "zortfxrain_local.h"
#include "zotex.h"

constinit ZoRtFxRainState ZoRtFxRainData{};

namespace {

ZoRtFxRainState &d = ZoRtFxRainData;

constexpr int kPlane = 23;
constexpr uint32_t kTargetType = 14; // 32-bit colour, memory handed in
constexpr uint32_t kSampleType = 15; // its colour only: the drops keep their own alpha

// Creates one of the three materials. A textured one owns a new empty texture of the rain's size,
// and texels chooses between sampling it and drawing into it. Returns null if the material cannot
// be created.
ZoMtl *Make(bool textured, uint32_t alpha, bool texels) {
    ZoMtl *m = ZoMtlCreateOnPlane(1, kPlane);
    if (!m)
        return nullptr;
    if (textured) {
        ZoTexDesc desc{};
        desc.type = texels ? kSampleType : kTargetType;
        desc.width = ZORTFX_RAIN_WIDTH;
        desc.height = ZORTFX_RAIN_HEIGHT;
        m->texture = ZoTexCreateEmpty(&desc);
    } else {
        m->texture = 0;
    }
    uint64_t a = m->attr;
    a = ZoMtlSet(a, ZOMTL_A_ALPHA, alpha);
    a = ZoMtlSet(a, ZOMTL_A_FILTER, textured ? 1 : 0);
    a = ZoMtlSet(a, ZOMTL_A_WRAPU, 1);
    a = ZoMtlSet(a, ZOMTL_A_WRAPV, 1);
    a = ZoMtlSet(a, ZOMTL_A_DEPTH, texels ? 1 : 3); // the drops test depth, the fill none
    a = ZoMtlSet(a, ZOMTL_A_LIGHTING, 2);
    a = ZoMtlSet(a, ZOMTL_A_VARIANT, 1);
    m->attr = a;
    uint64_t b = m->attr2;
    b = ZoMtlSet(b, ZOMTL_B_AFAIL, 1);
    b = ZoMtlSet(b, ZOMTL_B_IIP, texels ? 1 : 0);
    b = ZoMtlSet(b, ZOMTL_B_FST, texels ? 1 : 0);
    m->attr2 = b;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 0.999f;
    m->sortLevel = 128;
    // Comes after the settings above, since changes to the attributes made later would need
    // another update.
    ZoMtlUpdate(m);
    return m;
}

} // namespace

void ZoRtFxRainModuleReset() {
    Zo3dStateRenew(ZoRtFxRainData);
}

// The target material marks the set as made, so repeated calls do nothing until ZoRtFxRainRelease.
void ZoRtFxRainInit() {
    if (d.mtls.target)
        return;
    d.mtls.target = Make(true, ZOMTL_ALPHAOFF, false);
    d.mtls.draw = Make(true, ZOMTL_ALPHAADD, true);
    d.mtls.fill = Make(false, ZOMTL_ALPHAOFF, false);
}

void ZoRtFxRainRelease() {
    for (ZoMtl *m : {d.mtls.target, d.mtls.draw, d.mtls.fill}) {
        if (!m)
            continue;
        // The texture goes first because its handle is read from the material. The fill has handle
        // 0 and owns none.
        if (m->texture > 0)
            ZoTexRelease(m->texture);
        ZoMtlRelease(m);
    }
    // Clearing the pointers lets ZoRtFxRainInit build the set again and makes a second release
    // harmless.
    d.mtls = {};
}

const ZoRtFxRainMtls *ZoRtFxGetRainMtls() {
    return &d.mtls;
}
