// The player thing.
#include "FPSPlayer.h"

// Keeps the global player pointer in step with the player thing's life; the destructor clears it
// only while it still names that object, and the per-frame operations are empty.
FPSPlayer *thePlayer;
PlayerHudState PlayerHud;

void PlayerReset() {
    thePlayer = nullptr;
    PlayerHud = PlayerHudState{};
}

FPSPlayer::FPSPlayer(PoolRecord *, uint32_t) : Thing(QF_FPSPLAYER) {
    thePlayer = this;
}

FPSPlayer::~FPSPlayer() {
    if (thePlayer == this)
        thePlayer = nullptr;
}

bool FPSPlayer::RemoveDependancies(int, void *) { return true; }
void FPSPlayer::Update(GameControls *, ZoPad **) {}
void FPSPlayer::Render(uint32_t) {}
void FPSPlayer::RenderOverlay(uint32_t) {}
void FPSPlayer::Reset() {}
void FPSPlayer::DebugDisplay() {}
