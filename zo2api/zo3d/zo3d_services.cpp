// The 3D library's table: its stages of the hardware start-up, its part of
// every frame (portals and effect materials at the start; texture animation,
// time bars and the renderer's frame end at the end), its state reset, and
// what it lends the platform layer below it.
#include "ps2packet.h"
#include "ps2api.h"
#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zoanim.h"
#include "zoapi.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zofpatch.h"
#include "zofxmtl.h"
#include "zoscreencopy.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zonormalmap.h"
#include "zoplane.h"
#include "zoportal.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zortfxrain.h"
#include "zotex.h"
#include "zotexanm.h"
#include "zotimebar.h"
#include "zoviewport.h"

namespace {

// The renderer's start-up tables read 20 bytes and then 84 for each of up to
// 33 rows (a 512-line screen): enough random bytes for the tallest screen.
constexpr int kNoiseBytes = 20 + 84 * 33;

// Textures to animation, each carving its tables from the pool.
void StartRenderer(const ZoHwSettings &s, uint32_t *poolTop, uint32_t *poolEnd) {
    ZoViewportInit();
    ZoTexInit(poolTop, s.textureCount);
    if (s.materialCount)
        ZoMtlInit(poolTop, s.materialCount);
    else
        ZoMtlReset();
    ZoGobjInit();
    if (s.mpbStart)
        *ZoPtr<uint32_t>(s.mpbStart) = *poolTop;
    ZoRndrInit(s.packetBufferSize, poolTop, *poolEnd);
    if (s.mpbStart) {
        const uint32_t limit = *ZoPtr<uint32_t>(s.mpbStart) + s.mpbSize;
        if (s.mpbEnd)
            *ZoPtr<uint32_t>(s.mpbEnd) = *poolTop;
        // What the renderer placed must end strictly below the limit.
        if (*poolTop < limit)
            *poolTop = limit;
        else
            ZO_ERROR("MultiPurposeBuffer is smaller than items it contains");
    }
    if (s.renderTargets) {
        ZoRndrFrameBufferInit(0);
        ZoRndrFrameBufferSelect(0);
    }
    ZoFPatchInit(s.facePatch);
    ZoScreenCopyInit();
    ZoNormalMapInit();
    ZoFxMtlInit();
    if (s.textureOption != -1)
        ZoTexSetTrilinearMin(s.textureOption);
    uint8_t noise[kNoiseBytes];
    for (uint8_t &b : noise)
        b = static_cast<uint8_t>(ZoRand16() >> 8);
    ZoRndrInitTables(noise);
    ZoRtFxInit();
    ZoRtFxRainInit();
    ZoRtBlurInit();
    ZoRtFxTargetsInit();
    ZoRtFxResetState();
    // The renderer keeps no work texture of its own: the layout places both areas.
    ZoRtFxSetWorkVram(0);
    uint8_t *top = ZoPtr<uint8_t>(*poolTop);
    ZoDListPS2Init(&top, ZoPtr<uint8_t>(*poolEnd));
    *poolTop = ZoAddr(top);
    ZoAnimInit(128, poolTop, *poolEnd);
}

void HwStart(int stage, ZoHwStart *hw) {
    const ZoHwSettings &s = *hw->settings;
    switch (stage) {
    case ZOHW_STAGE_STATE_PACKETS:
        ZoRndrBuildStatePackets();
        break;
    case ZOHW_STAGE_TIME_BARS:
        ZoTimeBarInit();
        break;
    case ZOHW_STAGE_RENDERER:
        StartRenderer(s, hw->poolTop, hw->poolEnd);
        break;
    case ZOHW_STAGE_TIME_BAR_SET:
        // The token's value is the address of the colour table's pointer.
        if (s.timeBarOut) {
            const uint32_t *const *table = ZoPtr<const uint32_t *const>(s.timeBarValue);
            *ZoPtr<uint32_t>(s.timeBarOut) =
                static_cast<uint32_t>(ZoTimeBarAddSet(table ? *table : nullptr));
        }
        break;
    case ZOHW_STAGE_FONT:
        ZoQFntSetCoordMode(1);
        break;
    default:
        break;
    }
}

void FrameBegin() {
    ZoPortalFrameReset();
    ZoFxMtlFrameBegin();
}

// Texture animation runs a frame behind: it takes the time measured last frame.
void FrameUpdate(float lastFrameTime) {
    ZoTexAnimUpdate(lastFrameTime);
}

void FrameEnd(ZoFrameEndFn callback) {
    ZoTimeBarDraw(-1);
    ZoRndrFrameEnd(-1, callback);
}

void Attach() {
    ZoPs2Rndr.currentStream = &ZoRndrCurrentStream;
    ZoPs2Rndr.packetAlloc = ZoRndrPacketAlloc;
    ZoPs2Rndr.getFrameReg = ZoRndrGetFrameReg;
    ZoPs2Rndr.setFrameReg = ZoRndrSetFrameReg;
    ZoPs2Rndr.setDepthPacket = ZoRndrSetDepthPacket;
    ZoPs2Rndr.emitZbufRegs = ZoRndrEmitZbufRegs;
    ZoPs2Rndr.texGetRecords = ZoTexGetRecords;
    ZoPs2Rndr.texImageBytes = ZoTexImageBytes;
    ZoPs2Rndr.gammaSet = ZoGScnGammaSet;
    ZoPs2Rndr.gammaSetCurve = ZoGScnGammaSetCurve;
    ZoPs2Rndr.gammaCorrectRGB = ZoGScnGammaCorrectRGB;
    ZoPs2Rndr.setWindow = ZoViewportSetWindow;
    ZoPs2Rndr.resetWindow = ZoViewportResetWindow;
    ZoPs2Rndr.timeBarSlotStop = ZoTimeBarSlotStop;
    ZoPs2Rndr.timeBarSlotLines = ZoTimeBarSlotLines;
    ZoPlatform.openDirect = &ZoRndrOpenDirect;
}

} // namespace

const ZoServices Zo3dServices = {.library = ZOLIB_3D,
                                 .attach = Attach,
                                 .reset = Zo3dStateReset,
                                 .hwStart = HwStart,
                                 .frameBegin = FrameBegin,
                                 .frameUpdate = FrameUpdate,
                                 .frameEnd = FrameEnd};
