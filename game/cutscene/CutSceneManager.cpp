// The cut-scene manager. It takes part in the registry's broadcasts with the
// default operations until the cut-scene playback is added; its state stays 0.
#include "CutSceneManager.h"

CutSceneManager *TheCutSceneManager;

CutSceneManager::CutSceneManager() : SoleThing(this, QF_CUTSCENEMANAGER), state(0) {}
