#pragma once
// The scene manager: the level scene's instances and physics world.
#include "things.h"

class SceneManager : public Thing {
  public:
    explicit SceneManager();
    ~SceneManager() override;
};
extern SceneManager *TheSceneManager; // null while none exists
