// The player's health and the loss of a mask: damage outside the hurt
// cool-down, the loss sequence, the respawn at the safe transform or the
// checkpoint, the restart at a checkpoint, the pickups dropped on a loss and
// the model's burst. The low-health pulse of the health bar comes with the
// interface's HUD.
#include <cmath>

#include "FPSPlayer.h"
#include "game/world/levelworld.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "DownloadManager.h"
#include "game/creatures/CreatureManager.h"
#include "PickupManager.h"
#include "game/framework/support.h"
#include "game/framework/lev.h"
#include "game/framework/unlock.h"

namespace {

// Indexed by mask slot, so the order must match the slots. LoseMask tests the slot against 6, the
// size of this table.
const char *const kMaskLostWindows[6] = {"MaskLostRed",   "MaskLostBlue",  "MaskLostGreen",
                                         "MaskLostWhite", "MaskLostBrown", "MaskLostBlack"};

} // namespace

// An unforced drop is a hit and goes through the cool-down, the hit marker and the death test. A
// rise or a forced value is stored as it is, without a limit and without asking for a mask loss.
void FPSPlayer::SetHealth(float value, int force) {
    if (!force && value < health) {
        // A hit during the cool-down is dropped whole, not saved for later.
        if (hurtCoolDown != 0)
            return;
        health = value;
        hurtCoolDown = 1.0f;
        if (!GameSys.hudOff)
            ShowHitDirection();
        if (health <= 0) {
            if (!GameSys.genFlags[GF_NoPlayerDeath]) {
                // Leaves a request instead of calling LoseMask from within the damage.
                loseMaskRequest = 1;
                health = 0;
            } else {
                health = static_cast<float>(character.maxHealth);
            }
        }
        return;
    }
    health = value;
}

void FPSPlayer::ShowHitDirection() {
    GUIMaker *gui = PlayerGui();
    GUIWindow *zone = gui ? gui->FindWindow("hit_zone", 1) : nullptr;
    // Works on a clone, so the hit_zone window itself remains a template for further hits.
    GUIWindow *copy = zone ? gui->CloneWindow(zone) : nullptr;
    if (!copy)
        return;
    VuVec d = character.hitDir;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction cannot be normalised and is left as zero.
    if (len > 0)
        d = VuVec{d.x / len, d.y / len, d.z / len, 0};
    const VuVec &f = Row(view, 2);
    const float toDegrees = 360.0f / 65536.0f;
    // The angle between hit and view headings, turned by half a circle. A hit direction equal to
    // the view's gives 180, the bottom of the screen; the opposite one gives the top.
    hitAngle = float(ZoAtan2Angle(d.x, d.z)) * toDegrees -
               float(ZoAtan2Angle(f.x, f.z)) * toDegrees + 180.0f;
    // From the screen centre towards the angle, to the first screen edge.
    const float rad = hitAngle * 3.14159265f / 180.0f;
    // Takes a 500 unit line from the centre of a 640 by 480 screen, y downwards, and cuts it at
    // the nearest edge. At 90 degrees t is 320 / 500 = 0.64 and the offset 320; at 0 degrees it is
    // 240.
    const float dx = std::sin(rad) * 500.0f, dy = -std::cos(rad) * 500.0f;
    float t = 1.0f;
    if (dx > 0)
        t = std::fmin(t, (640.0f - 320.0f) / dx);
    if (dx < 0)
        t = std::fmin(t, -320.0f / dx);
    if (dy > 0)
        t = std::fmin(t, (480.0f - 240.0f) / dy);
    if (dy < 0)
        t = std::fmin(t, -240.0f / dy);
    hitOffset = 500.0f * t;
    // Shown last, once hitAngle and hitOffset hold this hit's values.
    copy->SetState(1);
}

// Unforced, so calls within the cool-down take nothing.
void FPSPlayer::HurtByFixedAmount() {
    SetHealth(health - 10.0f, 0);
}

// Kind 0 clears the flash and kind 1 replaces whatever runs. The others start only when no flash
// is running, and kinds other than 2 are stored as 3.
void FPSPlayer::SetFlash(int kind) {
    if (kind == 0) {
        flashKind = 0;
        flashTimer = 0;
    } else if (kind == 1) {
        flashKind = 1;
        flashTimer = 0.01f;
    } else if (flashKind == 0) {
        flashKind = kind == 2 ? 2 : 3;
        flashTimer = kind == 2 ? 0.2f : 0.1f;
    }
}

// A hero counts when its slot has a character and no waiting time left. The current slot is left
// out, so this asks who could take over.
bool FPSPlayer::AnotherHeroAvailable() const {
    for (int slot = 0; slot < PLAYER_SLOTS; slot++)
        if (slot != currentSlot && slotCharacters[slot] != PLAYER_NO_CHARACTER &&
            slotUnavailable[slot] == 0)
            return true;
    return false;
}

void FPSPlayer::LoseMask() {
    const bool another = AnotherHeroAvailable();
    // Set before DropLostItems, which derives the pickups' lifetime from it.
    maskLossDuration = another ? 2.0f : 5.0f;
    const float pelzoFraction = another ? 0.05f : 0.25f, keloFraction = 0.25f;
    // The 0.8 keeps exact multiples from being cut down by rounding: at 0.05, 20 gives 1.04 and
    // loses 1, while 19 gives 0.99 and loses none.
    int pelzoLost = static_cast<int>((static_cast<float>(pelzoCount) + 0.8f) * pelzoFraction);
    if (pelzoLost > pelzoCount)
        pelzoLost = pelzoCount;
    int keloLost = static_cast<int>((keloCount + 0.8f) * keloFraction);
    if (keloLost > static_cast<int>(keloCount))
        keloLost = static_cast<int>(keloCount);
    // Zero means no loss is running, so the timer starts just above it. A loss already under way
    // is not restarted.
    if (maskLossTimer == 0)
        maskLossTimer = 0.01f;
    pelzoCount -= pelzoLost;
    keloCount -= static_cast<float>(keloLost);
    DropLostItems(keloLost, pelzoLost);
    maskIcons[currentSlot].state = -1;
    maskIcons[currentSlot].fade = 0;
    // With GF_NoHeadDeath set, the loss takes the dying branch even if another hero is left.
    if (another && !GameSys.genFlags[GF_NoHeadDeath]) {
        maskLost = 1;
        if (soundIds[PSND_MASKLOSE] >= 0)
            PlayerPlaySound(soundIds[PSND_MASKLOSE], &Position());
        if (currentSlot < 6)
            if (GUIMaker *gui = PlayerGui())
                gui->SetWindowState(kMaskLostWindows[currentSlot], 1);
    } else {
        TerrCharRemoveFromScene(&Terr());
        dying = 1;
        dead = 1;
        PlayerStopWeaponEffects(this); // a dead hero's weapon shows nothing
    }
    // Comes after the branches because it passes on the dead flag they set.
    if (TheDownloadManager)
        TheDownloadManager->toy.BurstApart(currentSlot, dead);
}

void FPSPlayer::DropLostItems(int kelo, int pelzo) {
    if ((goldModeActive || goldModeAvailable) && !GameSys.hudOff && !PlayerCutScenePlays())
        ShowBarWindow();
    PickupDrop drop{};
    int singles = pelzo < 15 ? pelzo : 15;
    // Below 16 the whole amount drops as singles. Above, 15 are singles and the rest is split by
    // value: 237 leaves 222, so 2 hundreds, 2 tens and 15 + 2 = 17 singles.
    if (pelzo < 16)
        singles = pelzo;
    const int rest = pelzo - singles;
    drop.pelzo[2] = rest / 100;
    drop.pelzo[1] = (rest % 100) / 10;
    drop.pelzo[0] = singles + rest % 10;
    drop.small = kelo;
    // The drop starts one unit in front of the player and is pushed the same way, clear of the
    // body.
    VuMtx at = Transform();
    const VuVec &f = Forward();
    at.m[3][0] += f.x;
    at.m[3][1] += f.y;
    at.m[3][2] += f.z;
    const VuVec push{f.x * 3.0f, f.y * 3.0f, f.z * 3.0f, 0};
    drop.source = &at;
    drop.extraVelocity = &push;
    drop.ringRadius = Terr().radius;
    drop.verticalScale = Terr().heightScale;
    drop.hMin = 0.3f;
    drop.hMax = 0.5f;
    drop.vMin = 3.0f;
    drop.vMax = 3.0f;
    // Four fifths of the loss: 1.6 s when another hero takes over, 4 s otherwise.
    drop.lifetime = 0.8f * maskLossDuration;
    lastDrop = drop;
    // Both pointers lead to locals of this method, so the kept copy must not hold them after the
    // return.
    lastDrop.source = nullptr;
    lastDrop.extraVelocity = nullptr;
    if (thePickupManager)
        thePickupManager->SpawnDrop(&drop);
}

// Runs the loss by maskLossTimer: at 0 the player lives and heals slowly, up to maskLossDuration
// the body tilts and fades, and on reaching it the respawn happens in the same call and sets the
// timer back to 0.
void FPSPlayer::UpdateMaskLoss() {
    const float dt = FrameTiming.dt;
    const float maxHealth = static_cast<float>(character.maxHealth);
    const uint8_t *flags = GameSys.genFlags;
    TerrChar &terr = Terr();
    if (maskLossTimer == 0) {
        // A quarter point per second, so the 10 points of a fixed hit take 40 s to return.
        health += 0.25f * dt;
        if (health > maxHealth)
            health = maxHealth;
    }
    // A respawn comes back where the hero last stood safely: on settled
    // ground, not in a launch, and outside the level's no-respawn areas.
    if (!(terr.flags & PLAYER_TERR_SETTLING) && terr.onGround && !launchInProgress &&
        !(TheLevelWorld && TheLevelWorld->InNoRespawnArea(Position())))
        safeTransform = Transform();
    // With the clock flag a lost mask comes back by itself when its waiting time runs out.
    if (flags[GF_ClockDeath])
        for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
            if (slotUnavailable[slot] == 0)
                continue;
            slotUnavailable[slot] -= dt;
            if (slotUnavailable[slot] <= 0) {
                slotUnavailable[slot] = 0;
                RestoreMask(slot);
                if (!GameSys.hudOff && !PlayerCutScenePlays() && tintWindow)
                    tintWindow->SetState(1);
            }
        }
    if (maskLossTimer == 0) {
        if (slotUnavailable[currentSlot] != 0)
            SeekFloat(&lossFade, 0, FrameTiming.seek[SEEK_0_1]);
        return;
    }
    if (maskLossTimer >= maskLossDuration)
        return;
    maskLossTimer += dt;
    if (maskLossTimer < maskLossDuration) {
        SeekFloat(&sizeScale, 1.0f, FrameTiming.seek[SEEK_0_1]);
        SeekAngle16(&angles[PANG_LOSS_TILT], 1820, FrameTiming.seek[SEEK_0_1]);
        SeekFloat(&lossFade, 1.0f, FrameTiming.seek[SEEK_0_1]);
        // Held at 0 so that health gained during the sequence does not last.
        health = 0;
        return;
    }
    // The loss has run: respawn as another hero at the safe transform, or
    // at the checkpoint when none is left.
    const bool another = AnotherHeroAvailable();
    // Set before the next hero is chosen, so the search below passes over the one just lost.
    slotUnavailable[currentSlot] = 20.0f;
    // Without NoVykDeath the next hero comes back at the safe transform and
    // the last one at the checkpoint with its heroes; with it the flags
    // choose, and the checkpoint keeps the heroes there are.
    bool safe = another;
    if (flags[GF_NoVykDeath])
        safe = !flags[GF_CheckPointDeath] && flags[GF_ClockDeath];
    if (safe) {
        // PlaceAt resets the player before it reads the matrix, so it gets a copy instead of a
        // pointer into the player.
        const VuMtx at = safeTransform;
        PlaceAt(&at);
    } else {
        RestartAtCheckpoint(-1);
    }
    if (TheCreatureManager)
        CreatureManager::OnPlayerDeath(TheCreatureManager);
    if (another || flags[GF_NoVykDeath]) {
        // Searches from the second place of the order for a mask without waiting time. If there is
        // none, the first place is kept.
        int slot = maskOrder[0];
        for (int p = 1; p < PLAYER_SLOTS; p++)
            if (maskOrder[p] != -1 && slotUnavailable[maskOrder[p]] == 0) {
                slot = maskOrder[p];
                break;
            }
        if (slot >= 0)
            SelectHero(slot);
    }
    health = maxHealth;
    // Without the clock nothing above counts the wait down, so it is cleared for the hero now in
    // play.
    if (!flags[GF_ClockDeath])
        slotUnavailable[currentSlot] = 0;
    character.aiBody.flags |= 1ull << 44;
    maskLossTimer = 0;
    sizeScale = 1.0f;
    angles[PANG_LOSS_TILT] = angles[PANG_ROLL] = 0;
}

// A checkpoint of -1 means the current one. ResetMasks receives the value before it is resolved,
// and runs even when there is no level to move the player in.
void FPSPlayer::RestartAtCheckpoint(int checkpoint) {
    if (!GameSys.genFlags[GF_NoVykDeath])
        ResetMasks(checkpoint);
    if (!TheLevelWorld)
        return;
    if (checkpoint == -1)
        checkpoint = TheLevelWorld->GetCurrentCheckpoint();
    // Without a record for this checkpoint the player stays in place.
    if (const CheckpointRecord *c = TheLevelWorld->GetCheckpoint(checkpoint)) {
        const VuMtx at = c->startFrame;
        PlaceAt(&at);
    }
}

// The reset comes first so that the new matrix is what remains. The pitch is then read from the
// placed body's forward axis.
void FPSPlayer::PlaceAt(const VuMtx *transform) {
    ResetPlayer(2);
    TerrCharSetMatrix(&Terr(), transform, 0);
    const VuVec &f = Forward();
    angles[PANG_PITCH] = static_cast<int16_t>(ZoAtan2Angle(-f.y, std::sqrt(f.x * f.x + f.z * f.z)));
    // Both pitches start equal, so UpdateAutoPitch sets out from the new view instead of an old
    // slope.
    angles[PANG_TERRAIN_PITCH] = angles[PANG_PITCH];
}

void FPSPlayer::UpdateLowHealth() {
    if (!dead && character.maxHealth > 0) {
        const float fraction = health / static_cast<float>(character.maxHealth);
        if (fraction > 0 && fraction <= 0.2f && heartbeatTimer <= 0) {
            // The beat quickens with the danger: with 100 as maximum, 15 health gives one per 1.2
            // s, and 10 or less one per 0.6 s.
            heartbeatTimer = fraction > 0.1f ? 1.2f : 0.6f;
            if (healthPulseWindow)
                healthPulseWindow->SetState(1);
            if (soundIds[PSND_HEARTBEAT] >= 0)
                PlayerPlaySound(soundIds[PSND_HEARTBEAT], &Row(view, 3));
        }
    }
    // Tested after a new beat may have set the timer, so the pulse stays up between beats and goes
    // once they stop.
    if (heartbeatTimer <= 0 && healthPulseWindow && healthPulseWindow->m_state)
        healthPulseWindow->SetState(0);
    if (heartbeatTimer >= 0)
        heartbeatTimer -= FrameTiming.dt;
}

// The cut-scene trigger areas run from Update, after the move.
void FPSPlayer::UpdateLevelExit() {
    // A timer other than zero means the exit has begun, so the steps below do not repeat.
    if (levelExitTimer != 0.0f || !TheLevelWorld || !TheLevelWorld->IsExitReached(Position()))
        return;
    levelExitTimer = 5.0f;
    if (thePickupManager)
        thePickupManager->QueueCanisterUnlocks();
    GameSys.levelComplete = 1;
    const LevelList *list = Levels.list;
    // The current level indexes the list's arrays below, so its range is tested first.
    if (list && list->current >= 0 && list->current < LEVELLIST_MAX) {
        GameSys.completedLevel = list->current;
        // A level that unlocks something shows the next loading screen's status.
        if (list->unlockBonus[list->current] != -1)
            GenFlags[GF_TestStatusLoad] = 1;
        Unlock.SetLevelComplete(list->completeId[list->current], 1, 0);
    }
    // Outside the list's test, so the closing window appears without a level list too.
    if (GUIMaker *gui = PlayerGui())
        gui->SetWindowState(GenFlags[GF_Demo] ? "DemoSplash" : "Fadeout_instant", 1);
}
