// Render-state tracking for display lists: what a block or a walk over
// material packets has loaded, and the patch of a material packet's items.
#include <cstring>

#include "zodlist.h"
#include "zoerror.h"
#include "zomtl.h"

uint32_t ZoRndrStatPendingUploads;

void ZoRndrStatResetState(ZoRndrStatState *s) {
    std::memset(s, 0, sizeof *s);
    s->reserved0[0] = s->reserved0[1] = -1;
    s->texture = -1;
    s->reserved1 = -1;
    s->fadeVersion = -1;
    s->serial = -1;
    s->lightVersion = s->specVersion = s->fxVersion = s->cameraVersion = -1;
}

int ZoRndrStatWantedLight(const ZoMtl *m) {
    switch (ZoMtlGet(m->attr, ZOMTL_A_LIGHTING)) {
    case 0:
    case 3:
        return 1;
    case 1:
        return 2;
    default:
        return m->effectType == 131 ? 3 : 0;
    }
}

namespace {
int16_t &Version(ZoRndrStatState *s, int w) {
    return w == 1 ? s->lightVersion : w == 2 ? s->specVersion : s->fxVersion;
}
} // namespace

void ZoRndrStatPatchMtlPacket(ZoRndrStatState *walk, ZoMtl *m, ZoDmaTag *p,
                              const ZoRndrStatRecord *scene, ZoDisplayBlock *block) {
    // The items sit at the same places for every material; untextured
    // materials keep their upload items as built.
    const int t = m->texture;
    if (t > 0) {
        if (m->renderState[0]) {
            m->renderState[0] = 0;
            ZoDListPS2RefreshUploads(m);
        }
        if (walk->texture == t) {
            p[1].id = p[2].id = ZODL_TAG_CNT;
        } else {
            p[1].id = p[2].id = ZODL_TAG_CALL;
            walk->texture = t;
            const uint32_t area = block ? uint32_t(block->uploadMask) : 0xFFFFFFFFu;
            if (ZoRndrStatPendingUploads & area) {
                p[1].vif[0] = 0x13000000u; // FLUSHA
                ZoRndrStatPendingUploads = 0;
            } else {
                p[1].vif[0] = 0;
            }
            ZoRndrStatPendingUploads |= area;
        }
    }
    if (p[4].mark != ZODL_MTL_MICROCODE) {
        ZO_ERROR("ucode out of sync.");
        return;
    }
    if (walk->program != m->stream.program) {
        p[4].id = ZODL_TAG_CALL;
        walk->program = m->stream.program;
    } else {
        p[4].id = ZODL_TAG_CNT;
    }
    const int w = ZoRndrStatWantedLight(m);
    if (w == 0 || !scene) {
        p[5].id = ZODL_TAG_CNT;
        return;
    }
    ZoRndrStatState *sceneState = const_cast<ZoRndrStatState *>(&scene->state);
    if (walk->lightMode == w && Version(walk, w) == Version(sceneState, w)) {
        p[5].id = ZODL_TAG_CNT;
        return;
    }
    walk->lightMode = int16_t(w);
    Version(walk, w) = Version(sceneState, w);
    const void *packet = w == 1 ? scene->lightPacket : w == 2 ? scene->specPacket : scene->fxPacket;
    p[5].id = packet ? ZODL_TAG_CALL : ZODL_TAG_CNT;
    p[5].addr = uint32_t(uintptr_t(packet));
}
