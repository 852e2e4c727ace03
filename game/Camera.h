#pragma once
// The game camera thing. The first one made becomes the current camera and
// the main game camera, the next one the second game camera.
#include "things.h"

struct ZoCamera;

class Camera : public CameraThing {
  public:
    // Without an engine camera it makes its own.
    Camera(ZoCamera *engineCamera, int second);
    ~Camera() override;
    void ApplyView(int editorActive) override;

    ZoCamera *engineCamera;
    bool ownsEngineCamera; // made by this thing, released with it
};

extern Thing *MainGameCamera;   // null while none exists
extern Thing *SecondGameCamera; // null while none exists
extern Thing *CurrentCamera;    // the camera of the view being drawn
