// Normal maps: an 8 x 8 palettised texture made at start-up, whose palette
// lives in a video-memory block of its own reserved once and never returned.
#include "zonormalmap.h"

#include <cmath>
#include <cstring>

#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zoerror.h"
#include "zomem.h"
#include "zonormalmap_local.h"
#include "zomtl.h"
#include "zotex.h"

constinit ZoNormalMapState ZoNormalMapData{};

namespace {
constexpr int kPaletteBytes = 1024; // 256 entries of 32 bits
ZoNormalMapState &st = ZoNormalMapData;
} // namespace

namespace {
uint8_t SwizzledIndex(uint8_t i) {
    const uint8_t bits = i & 0x18;
    if (bits == 0x08 || bits == 0x10)
        i ^= 0x18;
    return i ? i : 1;
}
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

void ZoNormalMapFromHeights(int width, int height, const uint8_t *src, uint8_t *dst,
                            const uint8_t *palette) {
    auto h = [&](int x, int y) {
        return float(palette[4 * src[(y % height) * width + (x % width)]]) / 255.0f;
    };
    float most = 0.0f;
    for (int y = 0; y < height - 1; y++)
        for (int x = 0; x < width - 1; x++) {
            most = std::fmax(most, std::fabs(h(x + 1, y) - h(x, y)));
            most = std::fmax(most, std::fabs(h(x, y + 1) - h(x, y)));
        }
    auto level = [&](float d) {
        if (most == 0.0f)
            return 8;
        const int l = int(std::floor((d / most + 1.0f) * 8.0f));
        return l < 0 ? 0 : l > 15 ? 15 : l;
    };
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const float here = h(x, y);
            *dst++ = uint8_t(level(h(x, y + 1) - here) << 4 | level(h(x + 1, y) - here));
        }
}


void ZoNormalMapSwizzle(ZoTexDesc *desc) {
    const int n = desc->width * desc->height;
    for (int k = 0; k < n; k++)
        desc->pixels[k] = SwizzledIndex(desc->pixels[k]);
}

int ZoNormalMapConvert(ZoTexDesc *desc) {
    const int n = desc->width * desc->height;
    auto *buffer = static_cast<uint8_t *>(ZO_MALLOC(n + n / 4));
    if (!buffer)
        return 2;
    ZoNormalMapFromHeights(desc->width, desc->height, desc->pixels, buffer, desc->palette);
    std::memset(buffer + n, 0, size_t(n / 4));
    ZO_FREE(desc->pixels);
    desc->pixels = buffer;
    ZoNormalMapSwizzle(desc);
    desc->levels = 2;
    desc->type = 5;
    return 2;
}

void ZoNormalMapSetSource(ZoMtl *m) {
    st.source = m;
}

ZoMtl *ZoNormalMapSource() {
    return st.source;
}

// Borrowers draw with the source's normal map: set before it is linked.
void ZoNormalMapMtlDraw(ZoMtl *m, ZoRndrStream *, int phase) {
    if (phase == 1 && m->p[3] == 2 && st.source)
        m->texture = st.source->texture;
}

void ZoNormalMapMtlDrawTinted(ZoMtl *m, ZoRndrStream *stream, int phase) {
    ZoNormalMapMtlDraw(m, stream, phase);
}
