// The player thing.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "FPSPlayer.h"

FPSPlayer *ThePlayer;

FPSPlayer::FPSPlayer(PoolRecord *, uint32_t) : SoleThing(this, QF_FPSPLAYER) {}
