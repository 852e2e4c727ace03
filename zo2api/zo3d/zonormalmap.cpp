// Normal maps: an 8 x 8 palettised texture made at start-up, whose palette
// lives in a video-memory block of its own reserved once and never returned.
#include "zonormalmap.h"

#include <cstring>

#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zoerror.h"
#include "zomem.h"
#include "zonormalmap_local.h"
#include "zotex.h"

constinit ZoNormalMapState ZoNormalMapData{};

namespace {
constexpr int kPaletteBytes = 1024; // 256 entries of 32 bits
ZoNormalMapState &st = ZoNormalMapData;
} // namespace

void ZoNormalMapModuleReset() {
    Zo3dStateRenew(st);
}

void ZoNormalMapInit() {
    if (st.initialised) {
        ZO_ERROR("ZoNormalMapInit called without closing first");
        return;
    }
    auto *pixels = static_cast<uint8_t *>(ZO_MALLOC(64));
    auto *palette = static_cast<uint8_t *>(ZO_MALLOC(kPaletteBytes));
    if (pixels)
        std::memset(pixels, 0, 64);
    if (palette)
        std::memset(palette, 0, kPaletteBytes);
    ZoTexDesc desc{};
    desc.type = 5;
    desc.width = desc.height = 8;
    desc.levels = 0;
    desc.pixels = pixels;
    desc.palette = palette;
    st.paletteTexture = ZoTexCreateEmpty(&desc);
    ZO_FREE(pixels);
    ZO_FREE(palette);
    int number = 0;
    st.paletteBlock = ZoTexReserve(kPaletteBytes, &number);
    ZoTexGs *gs = nullptr;
    if (ZoTexGetRecords(st.paletteTexture, nullptr, &gs))
        gs->cbp = uint16_t(st.paletteBlock);
    st.initialised = 1;
}

void ZoNormalMapClose() {
    if (!st.initialised) {
        ZO_DEBUGMSG("ZoNormalMapClose called without Initialisation");
        return;
    }
    ZoTexRelease(st.paletteTexture);
    st.paletteTexture = 0;
    st.initialised = 0;
}

int ZoNormalMapPaletteTexture() {
    return st.paletteTexture;
}

uint32_t ZoNormalMapPaletteBlock() {
    return st.paletteBlock;
}
