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

    // A cinematic is counting down or a script has just started one.
    int CinematicBusy() const { return cinematicCountdown != 0 || scriptStarted != 0; }

    int32_t state;
    int32_t cinematicCountdown{};
    int32_t scriptStarted{}; // set by the script command, cleared by the update // above 0 while a cut-scene plays; 3 while its camera drives the view
};
