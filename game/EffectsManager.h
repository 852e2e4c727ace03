#pragma once
// The effects manager: drives the game's named effect parameters.
#include "things.h"
#include "zospecial.h"

struct ZoMtl;
struct ZoGScn;

class EffectsManager;
extern EffectsManager *theEffectsManager; // null while none exists

constexpr int EFFECTS_PALETTE = 10;
constexpr int EFFECTS_PALETTE_WHITE = 6; // the hit-flash material

class EffectsManager : public SoleThing<EffectsManager, theEffectsManager> {
  public:
    explicit EffectsManager();

    // Read by the creatures' draw; empty until the things scene gives them.
    ZoHSpecial enemyShield{};
    ZoGScn *thingsScene{};
    ZoMtl *palette[EFFECTS_PALETTE]{};
};
