#pragma once
// A camera at the origin looking along +z made current over a viewport of
// the display as it stands, and the camera state put back afterwards.
#include "zocamera.h"
#include "zotrig.h"
#include "zoviewport.h"

namespace zotest {

inline ZoCamera *ViewCameraUp() {
    ZoTrigInit();
    ZoCameraResetAll();
    ZoViewportInit();
    ZoCamera *camera = ZoCameraCreate();
    ZoCameraSet(camera);
    return camera;
}

inline void ViewCameraDown(ZoCamera *camera) {
    ZoCameraDestroy(camera);
    ZoCameraResetAll();
    ZoViewportResetWindow();
}

} // namespace zotest
