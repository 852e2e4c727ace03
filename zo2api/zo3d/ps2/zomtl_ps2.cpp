// Material update and the material packet. The packet is built once and
// rewritten in place: a RET tag the planes stream CALLs, eight A+D pairs of
// drawing state sent DIRECT, then the VU1 part (colour, eight parameter
// words, and the UV offsets as VIF row registers so animation changes four
// words without a rebuild). The update runs under the lock hooks because the
// background loader updates materials the main thread may be drawing.
#include <cstring>

#include "ps2dma.h"
#include "ps2txtr.h"
#include "zotex.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zofxmtl.h"
#include "zomtl.h"
#include "zonormalmap.h"
#include "zorndr_vu1.h"
#include "zoscreencopy.h"
#include "zoscoped.h"
#include "zothread.h"

namespace {

// The low byte of ALPHA (A, B, C, D) per alpha mode.
constexpr uint8_t kAlphaBlend[16] = {0x44, 0x44, 0x48, 0x42, 0x49, 0x46, 0x89, 0x88,
                                     0x0A, 0x54, 0x44, 0x44, 0x58, 0x44, 0x44, 0x44};

float AsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

void SetParam(ZoMtl *m, int k, float v) {
    if (m->paramBlock)
        std::memcpy(&m->paramBlock[k], &v, 4);
}

// The smallest power of two not below x; 1 for x up to 1.
float PowerAbove(int x) {
    int p = 1;
    while (p < x)
        p <<= 1;
    return float(p);
}

void SetProgram(ZoMtl *m, int block) {
    m->stream.program = ZoRndrProgramBlock(block);
}

} // namespace

void *ZoTexWriteSamplerRegs(void *packet, const ZoMtl *m) {
    uint64_t *p = static_cast<uint64_t *>(packet);
    if (m->texture == 0) {
        for (int k = 0; k < 3; k++)
            p = ZoGifAd(p, ZOGS_NOP, 0);
        return p;
    }
    const uint64_t ctx = m->context ? 1 : 0;
    const uint32_t filter = ZoMtlGet(m->attr, ZOMTL_A_FILTER);
    static constexpr uint8_t kMag[4] = {0, 1, 1, 0};
    static constexpr uint8_t kMin[4] = {0, 1, 0, 4};
    uint64_t minFilter = kMin[filter], mxl = 0;
    if (filter == 2) {
        ZoTexGs *gs = nullptr;
        ZoTexGetRecords(m->texture, nullptr, &gs);
        mxl = gs && gs->levels > 1 ? gs->levels - 1 : 0;
        minFilter = uint64_t(ZoTexGetTrilinearMin());
    }
    const uint64_t tex1 = mxl << 2 | uint64_t(kMag[filter]) << 5 | (minFilter & 7) << 6 |
                          uint64_t(m->lodShift & 3) << 19 |
                          (uint64_t(uint16_t(m->lodBias)) & 0xFFF) << 32;
    const uint64_t wms = ZoMtlGet(m->attr, ZOMTL_A_WRAPU) == 1 ? 1 : 0;
    const uint64_t wmt = ZoMtlGet(m->attr, ZOMTL_A_WRAPV) == 1 ? 1 : 0;
    p = ZoGifAd(p, ZOGS_TEXFLUSH, 1);
    p = ZoGifAd(p, ZOGS_TEX1_1 + ctx, tex1);
    return ZoGifAd(p, ZOGS_CLAMP_1 + ctx, wms | wmt << 2);
}

void ZoMtlBuildPacket(ZoMtl *m, int keepParameters) {
    uint64_t *const start = m->sbdata;
    const bool fresh = !(m->flags & ZOMTL_F_BUILT);
    uint32_t *tag = reinterpret_cast<uint32_t *>(start);
    if (fresh) {
        std::memset(start, 0, sizeof m->sbdata);
        tag[0] = ZoDmaTag0(0, ZODMA_MTL, ZODMA_RET);
        tag[2] = ZOVIF_CODE_FLUSHE;
        tag[3] = ZoVifDirect(0);
        ZoGifTagOpen(start + 2, 0, 1, 0, 0, 0, 1, ZOGIF_AD);
    }
    uint64_t *p = start + 4;
    const uint64_t ctx = m->context ? 1 : 0;
    const uint32_t alpha = ZoMtlGet(m->attr, ZOMTL_A_ALPHA);
    const uint32_t depth = ZoMtlGet(m->attr, ZOMTL_A_DEPTH);
    const uint64_t blend = alpha != 0 && alpha != 11;
    p = ZoGifAd(p, ZOGS_PRMODE,
                uint64_t(ZoMtlGet(m->attr2, ZOMTL_B_IIP)) << 3 | uint64_t(m->texture != 0) << 4 |
                    blend << 6 | uint64_t(alpha == 11) << 7 |
                    uint64_t(ZoMtlGet(m->attr2, ZOMTL_B_FST)) << 8);
    p = ZoGifAd(p, ZOGS_ALPHA_1 + ctx, kAlphaBlend[alpha & 15]);
    uint64_t zbuf = 0;
    ZoVideoGetDrawZbufReg(&zbuf);
    p = ZoGifAd(p, ZOGS_ZBUF_1 + ctx,
                (zbuf & 0x1FF) | (zbuf & (0xFull << 24)) |
                    uint64_t(depth == 1 || depth == 3) << 32);
    const uint64_t test = blend | uint64_t(ZoMtlGet(m->attr, ZOMTL_A_ATST)) << 1 |
                          uint64_t(ZoMtlGet(m->attr, ZOMTL_A_AREF)) << 4 |
                          uint64_t(ZoMtlGet(m->attr2, ZOMTL_B_AFAIL)) << 12 |
                          uint64_t(ZoMtlGet(m->attr2, ZOMTL_B_DATE)) << 14 |
                          uint64_t(ZoMtlGet(m->attr2, ZOMTL_B_DATM)) << 15 | 1ull << 16 |
                          uint64_t(depth <= 1 ? 2 : 1) << 17;
    p = ZoGifAd(p, ZOGS_TEST_1 + ctx, test);
    p = ZoGifAd(p, ZOGS_DTHE, m->drawKind == 10 ? 0 : 1);
    p = static_cast<uint64_t *>(ZoTexWriteSamplerRegs(p, m));
    if (fresh) {
        ZoGifTagClose(p);
        tag[3] = ZoVifDirect(uint32_t((p - start) / 2 - 1));
    }
    m->packetLength = uint16_t((p - start) / 2 - 1);
    uint32_t *w = reinterpret_cast<uint32_t *>(p);
    w[0] = ZoVifStcycl(1, 1);
    w[1] = ZoVifUnpack(ZOVIF_V4_32, 3, 0x13);
    const float colour[4] = {m->colour[0] * 128.0f, m->colour[1] * 128.0f, m->colour[2] * 128.0f,
                             m->alpha * 128.0f};
    std::memcpy(w + 2, colour, sizeof colour);
    m->paramBlock = w + 6;
    if (!keepParameters) {
        std::memset(w + 6, 0, 8 * 4);
        w[14] = ZOVIF_CODE_STROW;
        std::memset(w + 15, 0, 4 * 4);
    }
    uint32_t *end = w + 19;
    if (fresh) {
        const uint8_t *padded = static_cast<uint8_t *>(ZoDmaPad16(end));
        tag[0] |= uint32_t((padded - reinterpret_cast<uint8_t *>(start)) / 16 - 1);
    }
    m->flags |= ZOMTL_F_BUILT;
    if (!(reinterpret_cast<uint8_t *>(end) - reinterpret_cast<uint8_t *>(start) <
          ZOMTL_SBDATASIZE * 8))
        ZoAssert(__FILE__, __LINE__, "ptr.intaddr-(int)smtl->sbdata<(SBDATASIZE*8)");
}

void ZoMtlUpdateEx(ZoMtl *m, int options) {
    ZoScopedLock lock;
    if (options & 8)
        m->flags &= ~ZOMTL_F_BUILT;
    const uint32_t depth = ZoMtlGet(m->attr, ZOMTL_A_DEPTH);
    if (depth == 0 || depth == 2)
        m->flags |= ZOMTL_F_DEPTH_WRITE;
    else
        m->flags &= ~ZOMTL_F_DEPTH_WRITE;
    const uint32_t lighting = ZoMtlGet(m->attr, ZOMTL_A_LIGHTING);
    switch (lighting) {
    case 0:
        SetProgram(m, ZoMtlGet(m->attr, ZOMTL_A_VARIANT) ? 5 : 4);
        m->stream.attributes = 0x3D;
        break;
    case 1:
        SetProgram(m, 7);
        m->stream.attributes = 0x3E;
        break;
    case 2:
        SetProgram(m, 6);
        m->stream.attributes = 0x3C;
        break;
    default:
        SetProgram(m, 24);
        break;
    }
    if (ZoMtlGet(m->attr, ZOMTL_A_FXMTX) == 1) {
        SetProgram(m, 7);
        m->stream.attributes = 0x7C;
    }
    const bool keepSort = options & 4;
    switch (m->effectType) {
    case 130:
        m->texture = ZoScreenCopyTexture();
        m->draw = ZoScreenCopyMtlDraw;
        SetProgram(m, 18);
        m->stream.attributes = 0x7C;
        m->attr = ZoMtlSet(ZoMtlSet(m->attr, ZOMTL_A_WRAPU, 1), ZOMTL_A_WRAPV, 1);
        m->attr = ZoMtlSet(ZoMtlSet(m->attr, ZOMTL_A_ATST, 1), ZOMTL_A_FXMTX, 1);
        m->attr = ZoMtlSet(ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 0), ZOMTL_A_VARIANT, 1);
        break;
    case 131:
        if (AsFloat(m->p[3]) == 0.0f) {
            SetProgram(m, 7);
            m->stream.attributes = 0x7C;
        } else {
            SetProgram(m, 28);
            m->stream.attributes = 0x3D;
        }
        break;
    case 132:
    case 133:
        if (m->effectType == 132)
            m->texture = ZoFxMtlScreenTexture();
        m->draw = ZoFxMtlDraw;
        SetProgram(m, 13);
        break;
    case 134:
    case 142:
        m->draw = ZoFxMtlDraw;
        SetProgram(m, 14);
        break;
    case 138:
    case 141:
        m->draw = m->effectType == 138 ? ZoNormalMapMtlDraw : ZoNormalMapMtlDrawTinted;
        if (m->p[3] == 1)
            ZoNormalMapSetSource(m);
        SetProgram(m, m->effectType == 138 ? 17 : 6);
        break;
    case 143:
        SetProgram(m, 6);
        break;
    case 140:
        SetProgram(m, 19);
        break;
    case 161:
        SetProgram(m, lighting == 2 ? 27 : 29);
        break;
    default:
        break;
    }
    if (!keepSort && (m->effectType == 140 || m->effectType == 143 || m->effectType == 161))
        m->sortLevel = 0;
    if (ZoMtlGet(m->attr2, ZOMTL_B_OVR7)) {
        SetProgram(m, lighting == 2 ? 21 : 22);
        m->stream.attributes |= 0x80;
    }
    if (ZoMtlGet(m->attr2, ZOMTL_B_OVR8))
        SetProgram(m, 1);
    if (ZoMtlGet(m->attr2, ZOMTL_B_OVR9)) {
        SetProgram(m, 25);
        m->stream.attributes |= 0x100;
    }
    ZoMtlBuildPacket(m, options & 2);
    const float w = float(ZoVideo.width), h = float(ZoVideo.height);
    const float pw = PowerAbove(ZoVideo.width), ph = PowerAbove(ZoVideo.height);
    switch (m->effectType) {
    case 130:
        SetParam(m, 0, (8 * w - 32768) / (16 * pw));
        SetParam(m, 1, (8 * h - 32768) / (16 * ph));
        SetParam(m, 2, AsFloat(m->p[0]));
        SetParam(m, 3, 0);
        SetParam(m, 4, 1 / (16 * pw));
        SetParam(m, 5, 1 / (16 * ph));
        SetParam(m, 6, (w - 1) / pw);
        SetParam(m, 7, (h - 1) / ph);
        break;
    case 132:
    case 133:
        SetParam(m, 2, AsFloat(m->p[1]) / 48 / AsFloat(m->p[3]));
        SetParam(m, 3, 0);
        SetParam(m, 4, 1 / (16 * pw));
        SetParam(m, 5, 1 / (16 * ph));
        SetParam(m, 6, w);
        SetParam(m, 7, h);
        break;
    case 134:
    case 142:
        SetParam(m, 2, AsFloat(m->p[2]) / AsFloat(m->p[3]));
        break;
    case 139:
        SetParam(m, 6, AsFloat(m->p[0]));
        SetParam(m, 7, 0.25f);
        break;
    default:
        break;
    }
    if (lighting == 3) {
        if (m->effectType == 32)
            ZoTexSetTfx(m->texture, 3);
        if (m->paramBlock)
            m->paramBlock[0] = m->texture ? 0 : 1;
    }
    if (options & 1) {
        ZoMtlRemove(m);
        ZoMtlInsert(m, ZoMtlPlane(m));
    } else {
        ZoMtlAnimTrack(m, 0);
    }
}

void ZoMtlUpdate(ZoMtl *m) {
    ZoMtlUpdateEx(m, 1);
}
