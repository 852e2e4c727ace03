// The scene manager: the level scene's instances and physics world.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "SceneMgr.h"

SceneManager *TheSceneManager;

SceneManager::SceneManager() : SoleThing(this, QF_SCENEMANAGER) {}
