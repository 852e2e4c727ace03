#pragma once
// A display of the given size, a fresh viewport and camera state; all of it
// put back afterwards.
#include <gtest/gtest.h>

#include "ps2video.h"
#include "zocamera.h"
#include "zoviewport.h"

namespace zotest {

class CameraTest : public testing::Test {
  protected:
    void SetUp() override {
        ZoTrigInit();
        savedVideo_ = ZoVideo;
        SetDisplay(512, 448);
        ZoCameraResetAll();
        camera_ = ZoCameraCreate();
    }
    void TearDown() override {
        ZoCameraDestroy(camera_);
        ZoCameraResetAll();
        ZoVideo = savedVideo_;
        ZoViewportResetWindow();
        ZoViewportInit();
    }
    void SetDisplay(int w, int h) {
        ZoVideo.width = w;
        ZoVideo.height = h;
        ZoVideo.centreX = ZoVideo.centreY = 2048;
        ZoVideo.maxDepth = 0xFFFFFF;
        ZoViewportInit();
    }
    // Looks from the origin along +z (identity matrix) unless moved.
    void MakeCurrent() { ZoCameraSet(camera_); }
    ZoCamera *camera_ = nullptr;

  private:
    ZoVideoState savedVideo_;
};

} // namespace zotest
