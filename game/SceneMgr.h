#pragma once
// The scene manager: the level scene's instances and physics world.
#include <cstdint>

#include "things.h"

class SceneManager;
extern SceneManager *TheSceneManager; // null while none exists

class SceneManager : public SoleThing<SceneManager, TheSceneManager> {
  public:
    explicit SceneManager();
};

// The physics limits the GLOBAL section sets, read when a level loads.
struct PhysicsLimits {
    int32_t maxPairs = 2048;
    int32_t maxContacts = 2048;
    int32_t maxConstraints = 2048;
    int32_t maxBodies = 100;
    int32_t maxBoxes = 50;
    int32_t maxSpheres = 0;
    int32_t maxEllipses = 100;
};
extern PhysicsLimits SceneLimits;

// Damage kind bits by name (any case; the first match wins).
struct NameTableRow;
extern const NameTableRow KindNameTable[];
