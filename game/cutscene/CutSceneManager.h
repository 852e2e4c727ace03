#pragma once
// The cut-scene manager: plays the level's cut-scenes; while its camera
// drives the view (state 3) the default view takes that camera.
#include "game/framework/things.h"

class CutSceneManager;
constexpr int32_t CUTSCENE_DRIVES_VIEW = 3; // the manager's state while its camera drives the view
extern CutSceneManager *TheCutSceneManager; // null while none exists

class CutSceneManager : public SoleThing<CutSceneManager, TheCutSceneManager> {
  public:
    CutSceneManager();
    Thing *CameraThing() { return nullptr; } // no cut-scene camera exists yet
    // The cut-scene's camera drives the view.
    bool DrivesView() const { return state == CUTSCENE_DRIVES_VIEW; }

    // A cinematic is counting down or a script has just started one.
    int CinematicBusy() const { return cinematicCountdown != 0 || scriptStarted != 0; }

    int32_t state; // above 0 while a cut-scene plays; 3 while its camera drives the view
    int32_t cinematicCountdown{};
    int32_t scriptStarted{}; // set by the script command, cleared by the update
};
