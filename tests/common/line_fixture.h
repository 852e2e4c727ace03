#pragma once
// Materials and the render streams of mtl_fixture.h, with a camera at the
// origin looking along +z made current; the debug-line queues are emptied
// and the camera state put back afterwards.
#include <cstdint>
#include <vector>

#include "mtl_fixture.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "view_camera.h"
#include "zorndr2d.h"

namespace zotest {

// The colours of the 3D lines drawn at once into the 2D stream, in drawing
// order: its packets whose GIF tag is REGLIST and whose DIRECT holds four
// quadwords (PRIM, then the colour of the first end).
inline std::vector<uint32_t> DrawnLineColours() {
    std::vector<uint32_t> colours;
    for (const ZoDmaTag *tag : StreamTags(ZoRndr2DStream)) {
        const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
        if (TagId(tag) == ZODMA_CNT && t[2] == 0x10000000 && (t[3] & 0xFFFF) == 4 &&
            (t[5] >> 26 & 3) == 1)
            colours.push_back(t[10]);
    }
    return colours;
}

class LineScene : public MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoRndrSceneReset(); // no target chosen: the screen's size
        camera_ = ViewCameraUp();
    }
    void TearDown() override {
        ZoRndrDebugLinesFlush();
        ViewCameraDown(camera_);
        MtlSystem::TearDown();
    }
    // The eight words a draw callback writes for an object at the camera,
    // nearer than the near distance: the fade quadword and its tag.
    static std::vector<uint32_t> NearFadeWords(void (*draw)(ZoRndrStream *, const VuMtx *, int)) {
        ZoRndrStream s{};
        uint32_t *at = reinterpret_cast<uint32_t *>(ZoRndrPacketCursor);
        s.tail = at;
        VuMtx m;
        ZoMtxIdentity(&m);
        m.m[2][3] = 0;
        draw(&s, &m, 1);
        if (s.tail != at + 8)
            return {};
        return std::vector<uint32_t>(at, at + 8);
    }
    static constexpr uint32_t kOne = 0x3F800000;
    ZoCamera *camera_ = nullptr;
};

} // namespace zotest
