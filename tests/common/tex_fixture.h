#pragma once
// A texture table of a few slots in its own tracked block, dropped again
// with every texture and reservation when the test ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ps2txtr.h"
#include "ps2video.h"
#include "zomem.h"
#include "zotex.h"

namespace zotest {

class TexTable : public testing::Test {
  protected:
    static constexpr int kSlots = 6;
    void SetUp() override {
        // The video buffers end where a 640 x 448 pair would.
        oldFirstFree_ = ZoVideo.firstFreeBlock;
        ZoVideo.firstFreeBlock = 2048;
        pool_ = ZO_MALLOC(kSlots * int(sizeof(ZoTex)) + 16);
        uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        ZoTexInit(&cursor, kSlots);
    }
    void TearDown() override {
        ZoTexReleaseAll();
        uint32_t none = 0;
        ZoTexInit(&none, 0);
        ZO_FREE(pool_);
        ZoVideo.firstFreeBlock = oldFirstFree_;
    }
    // Starts the table again with the given number of slots in a block of
    // its own (its video memory from the display as it is now); the
    // fixture's tear-down drops it.
    void RenewTable(int slots) {
        void *old = pool_;
        pool_ = ZO_MALLOC(slots * int(sizeof(ZoTex)) + 16);
        uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        ZoTexInit(&cursor, slots);
        ZO_FREE(old);
    }
    // A description over pixels (and palette) kept by the fixture.
    ZoTexDesc Desc(uint32_t type, int w, int h, int levels, std::vector<uint8_t> pixels,
                   std::vector<uint8_t> palette = {}) {
        pixels_.push_back(std::move(pixels));
        palettes_.push_back(std::move(palette));
        ZoTexDesc d{};
        d.type = type, d.width = w, d.height = h, d.levels = uint16_t(levels);
        d.pixels = pixels_.back().empty() ? nullptr : pixels_.back().data();
        d.palette = palettes_.back().empty() ? nullptr : palettes_.back().data();
        return d;
    }
    // Texel bytes of every level of an image, each byte its index.
    static std::vector<uint8_t> Ramp(uint32_t type, int w, int h, int levels) {
        int bytes = 0;
        for (int k = 0; k < (levels < 1 ? 1 : levels); k++)
            bytes +=
                ZoTexImageBytes(type, w >> k, h >> k) + (type >= 6 ? (w >> k) * (h >> k) * 4 : 0);
        std::vector<uint8_t> v(static_cast<size_t>(bytes));
        for (size_t k = 0; k < v.size(); k++)
            v[k] = uint8_t(k * 7 + 1);
        return v;
    }
    static ZoTexGs *Gs(int id) {
        ZoTexGs *gs = nullptr;
        ZoTexGetRecords(id, nullptr, &gs);
        return gs;
    }
    void *pool_ = nullptr;
    uint32_t oldFirstFree_ = 0;
    std::vector<std::vector<uint8_t>> pixels_, palettes_;
};

} // namespace zotest
