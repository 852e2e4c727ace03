#pragma once
// Materials and the render streams of mtl_fixture.h, with a camera at the
// origin looking along +z made current; the debug-line queues are emptied
// and the camera state put back afterwards.
#include <cstdint>
#include <vector>

#include "mtl_fixture.h"
#include "ps2dma.h"
#include "view_camera.h"
#include "zorndr2d.h"

namespace zotest {

// The colours of the 3D lines drawn at once into the 2D stream, in drawing
// order: its packets whose GIF tag is REGLIST and whose DIRECT holds four
// quadwords (PRIM, then the colour of the first end).
inline std::vector<uint32_t> DrawnLineColours() {
    auto at = [](uint32_t a) { return reinterpret_cast<const uint32_t *>(uintptr_t(a)); };
    std::vector<uint32_t> colours;
    for (const uint32_t *t = ZoRndr2DStream->head; t;) {
        const uint32_t id = t[0] >> 28 & 7;
        if (id == ZODMA_CNT) {
            if (t[2] == 0x10000000 && (t[3] & 0xFFFF) == 4 && (t[5] >> 26 & 3) == 1)
                colours.push_back(t[10]);
            t += 4 * ((t[0] & 0xFFFF) + 1);
        } else if (id == ZODMA_CALL) {
            t += 4;
        } else if (id == ZODMA_NEXT && t[1]) {
            t = at(t[1]);
        } else {
            break;
        }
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
    ZoCamera *camera_ = nullptr;
};

} // namespace zotest
