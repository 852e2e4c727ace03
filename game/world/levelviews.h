#pragma once
// The views a level's own manager steers the game camera to: the front end
// eases it toward a matrix, the hub holds it on one of its two fixed views.
// Each pointer is the newest such manager, null while none exists.
#include <cstdint>

#include "zomath.h"

class FrontEndView {
  public:
    // While set, the game camera eases toward cameraMatrix.
    int32_t cameraOverride = 0;
    VuMtx cameraMatrix = ZoMtxIdentityConst;

  protected:
    FrontEndView();
    ~FrontEndView();
};
extern FrontEndView *TheFrontEndView;

class HubView {
  public:
    // The hub's two fixed views, which the game camera shows while flagged.
    int32_t viewFlag[2]{};
    VuMtx viewMatrix[2]{};

  protected:
    HubView();
    ~HubView();
};
extern HubView *TheHubView;
