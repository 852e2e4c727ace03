#pragma once
// The cut-scene manager: plays the level's cut-scenes; while its camera
// drives the view (state 3) the default view takes that camera.
#include "things.h"

class CutSceneManager : public Thing {
  public:
    CutSceneManager();
    ~CutSceneManager() override;
    Thing *CameraThing() { return nullptr; } // no cut-scene camera exists yet

    int32_t state; // above 0 while a cut-scene plays; 3 while its camera drives the view
};
extern CutSceneManager *TheCutSceneManager; // null while none exists
