// The player's aiming steps. Lock-on, the scope and the sway read the
// target manager's targets and the weapons' zoom; until those exist no
// target is locked, the scope stays down and auto-strafe stays off.
#include "FPSPlayer.h"
#include "player_local.h"
#include "support.h"

void FPSPlayer::UpdateScopeSway() {}

// The auto pitch follows a lock target; without one the pitch is the player's.
void FPSPlayer::UpdateAutoPitch() {}

void FPSPlayer::UpdateLockOn(GameControls *) {
    // The object that blocks firing is found again every frame.
    fireBlocker = nullptr;
    lockRequest = 0;
    SeekFloat(&lockWeight, 0, FrameTiming.seek[SEEK_0_2]);
}

void FPSPlayer::UpdateScope(GameControls *) {}

bool PlayerAutoStrafe(const FPSPlayer *p) {
    return p->lockWeight > 0 && p->lockTarget;
}
