#pragma once
// The player thing.
#include "things.h"
#include "zomath.h"

class FPSPlayer;
extern FPSPlayer *ThePlayer; // null while none exists

class FPSPlayer : public SoleThing<FPSPlayer, ThePlayer> {
  public:
    explicit FPSPlayer(PoolRecord *poolTop, uint32_t poolEnd);

    // Read by the level's features.
    VuVec position{};
    VuVec forward{};           // facing, horizontal
    VuMtx cameraMatrix{};      // the player's camera: rows X, Y, Z and its position
    int32_t checkpointBlock{}; // non-zero: no checkpoint is entered
    uint64_t stateFlags{};     // bit 23: no checkpoint is entered
    float restartTimer{};      // non-zero: no checkpoint is entered
};
