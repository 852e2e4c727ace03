#pragma once
// The scene manager: the level scene's instances and physics world.
#include "things.h"

class SceneManager;
extern SceneManager *TheSceneManager; // null while none exists

class SceneManager : public SoleThing<SceneManager, TheSceneManager> {
  public:
    explicit SceneManager();
};
