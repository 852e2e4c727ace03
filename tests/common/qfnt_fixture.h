#pragma once
// The default font over the material system, and a walk over a stream's
// chain that collects the glyph packets and positions handed to VU1.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mtl_fixture.h"
#include "ps2dma.h"
#include "zomem.h"
#include "zoqfnt.h"

namespace zotest {

inline const uint32_t *WalkPtr(uint32_t a) {
    return reinterpret_cast<const uint32_t *>(static_cast<uintptr_t>(a));
}

// What a stream's chain handed over: glyph packets and positions.
struct Handed {
    struct Line {
        std::vector<uint16_t> glyphs;
        uint16_t space, flags;
    };
    std::vector<Line> lines;
    std::vector<std::vector<float>> positions;
};

inline Handed Walk(const ZoRndrStream *s) {
    Handed h;
    const uint32_t *t = s->head;
    for (int guard = 0; t && guard < 100000; guard++) {
        const uint32_t id = t[0] >> 28 & 7;
        if (id == ZODMA_CNT) {
            if ((t[4] & 0xFF00FFFF) == 0x6d00c000) {
                const auto *half = reinterpret_cast<const uint16_t *>(t + 5);
                Handed::Line l{std::vector<uint16_t>(half + 4, half + 4 + half[0]), half[2],
                               half[3]};
                h.lines.push_back(l);
            } else if (t[3] == 0x6c014000) {
                float v[4];
                std::memcpy(v, t + 4, 16);
                h.positions.push_back({v[0], v[1], v[2]});
            }
            t += 4 * ((t[0] & 0xFFFF) + 1);
        } else if (id == ZODMA_CALL || id == ZODMA_REF) {
            t += 4;
        } else if (id == ZODMA_NEXT && t[1]) {
            t = WalkPtr(t[1]);
        } else {
            break;
        }
    }
    return h;
}

// The default font in a buffer over the material system; measuring in
// texels (coordinate mode 2, scale 1).
class Fonts : public MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        buffer_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes)); // DMA-visible
        uint8_t *cursor = buffer_;
        ZoQFntInitDefault(&cursor, buffer_ + kFontBytes);
        ASSERT_NE(ZoQFntDefault, nullptr);
        ZoQFntSetCoordMode(2);
        *ZoQFntDefault->xScale = *ZoQFntDefault->yScale = 1.0f;
    }
    void TearDown() override {
        ZoQFntShutdown();
        ZO_FREE(buffer_);
        MtlSystem::TearDown();
    }
    float Width(const char *text) { return ZoQFntStrWidth(nullptr, text); }
    float Advance(char c) {
        return ZoQFntDefault->glyphs[ZoQFntGetGlyph(nullptr, uint8_t(c))].width + 1.0f;
    }
    static constexpr int kFontBytes = 128 * 1024;
    uint8_t *buffer_ = nullptr;
};

} // namespace zotest
