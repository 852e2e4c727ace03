// The glare quads' packets: the debris particle material, a blend state of
// ordinary translucency, the identity model matrix under the current view,
// the quad program and the vertex batches.
#include "game/creatures/glare.h"

#include "gameapi/gamelib/debris.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "zorndr_util.h"

namespace {

constexpr uint32_t kGlareColour = 0x80808080u;
constexpr int kGlareMaterial = 4; // the particle material whose page holds the sprite
constexpr int kQuadProgram = 1;
constexpr uint64_t kTranslucent = 0x44; // (source - destination) x source alpha + destination
// The sprite cell by corner: 0 and 1 along one edge, 2 and 3 along the other.
constexpr float kU[4] = {53.0f / 64.0f, 59.0f / 64.0f, 53.0f / 64.0f, 59.0f / 64.0f};
constexpr float kV[4] = {1.0f / 64.0f, 1.0f / 64.0f, 7.0f / 64.0f, 7.0f / 64.0f};
constexpr int kBlendBytes = 48;

} // namespace

void GlareDrawQuads(ZoPrimVtx *v, int count) {
    // A count past a whole quad would write beyond it.
    count = count > 0 ? count & ~3 : 0;
    for (int i = 0; i < count; i += 4)
        for (int k = 0; k < 4; k++) {
            v[i + k].colour = kGlareColour;
            v[i + k].u = kU[k];
            v[i + k].v = kV[k];
        }
    ZoRndrStream *s = ZoRndrMainStream;
    if (!s || !ZoRndrPacketRoom(ZoRndrPacketCursor, kBlendBytes + 16))
        return;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    if (ZoMtl *m = DebrisMaterial(kGlareMaterial))
        ZoRndrStreamSetMaterial(s, m);
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(0);
    uint32_t *direct = &ZoDmaOpenTag->vif[1];
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 0, 1, 0, 0, ZOGIF_PACKED, 1, ZOGIF_AD));
    p = reinterpret_cast<uint32_t *>(
        ZoGifAd(reinterpret_cast<uint64_t *>(p), ZOGS_ALPHA_1, kTranslucent));
    ZoGifTagClose(p);
    const uint32_t quadwords =
        uint32_t(reinterpret_cast<uint8_t *>(p) - reinterpret_cast<uint8_t *>(direct) - 4) / 16;
    *direct = (*direct & 0xFFFF0000u) | (quadwords & 0xFFFF);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    ZoRndrSetModelMatrix(&ZoMtxIdentityConst, 2);
    ZoRndrStreamLinkView2(s);
    ZoRndrStreamLinkMatrixOnly(s);
    ZoRndrSetMicrocode(kQuadProgram);
    // The quad writer attaches behind what is written: the cursor follows.
    ZoRndrStreamClose(s);
    ZoRndrClipQuads(v, count, 0, s);
}
