#pragma once
// The camera's console state: the two clip matrices loaded for the
// view-volume tests, kept until the next load.
#include "zomath.h"

struct CameraPs2State {
    VuMtx loaded[2] = {ZoMtxIdentityConst, ZoMtxIdentityConst};
    void Reset() { *this = CameraPs2State{}; }
};
extern CameraPs2State cameraPs2;
