#pragma once
// The cut-scene manager: plays the level's cut-scenes; while its camera
// drives the view (state 3) the default view takes that camera.
#include "things.h"

class CutSceneManager;
extern CutSceneManager *TheCutSceneManager; // null while none exists

class CutSceneManager : public SoleThing<CutSceneManager, TheCutSceneManager> {
  public:
    CutSceneManager();
    Thing *CameraThing() { return nullptr; } // no cut-scene camera exists yet

    int32_t state; // above 0 while a cut-scene plays; 3 while its camera drives the view
};
