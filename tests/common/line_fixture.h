#pragma once
// Materials and the render streams of mtl_fixture.h, with a camera at the
// origin looking along +z made current; the debug-line queues are emptied
// and the camera state put back afterwards.
#include "mtl_fixture.h"
#include "view_camera.h"
#include "zorndr2d.h"

namespace zotest {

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
