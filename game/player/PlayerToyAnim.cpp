// The player model's action machine: the player and a few managers set an
// action code, and every frame the action's handler asks the active body
// for the matching animation (the character system continues an animation
// that is asked for again). One-shot animations move the machine on when
// their phase reaches 1.0; after 30 s without an action the body performs
// an idle show.
#include "DownloadManager.h"
#include "FPSPlayer.h"
#include "game/world/SceneMgr.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "zoplane.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"

namespace {

// Body animation keys (the character attributes' table of 101).
enum ToyKey : int {
    // Keys followed by a gap of seven are bases: a weapon variant of 0 to 6 is added, so KEY_IDLE
    // covers 17 to 23. KEY_SNIPER_IDLE has no such room, since 38 + 1 is already KEY_WALK.
    KEY_RUN = 0,
    KEY_HEAVY_RUN = 7,
    KEY_RUN_BACK = 8,
    KEY_IDLE = 17,
    KEY_ALT_IDLE = 24,
    KEY_FOOTBALL_IDLE = 31,
    KEY_SNIPER_IDLE = 38,
    KEY_WALK = 39,
    KEY_WALK_BACK = 46,
    KEY_STRAFE_LEFT = 53,
    KEY_STRAFE_RIGHT = 60,
    KEY_CLIMB = 67,
    KEY_JUMP = 85,
    KEY_JUMP_TO_IDLE = 86,
    KEY_JUMP_IDLE = 87,
    KEY_LAND = 89,
    KEY_VORTEX = 90,
};

// Gives the base key before any variant. Call it only with the six move actions: the caller adds a
// variant, and -1 plus a variant above 0 would become a valid key that PlayKey accepts.
int MoveKey(int action) {
    switch (action) {
    case TOYACT_RUN:
        return KEY_RUN;
    case TOYACT_RUN_BACK:
        return KEY_RUN_BACK;
    case TOYACT_WALK:
        return KEY_WALK;
    case TOYACT_WALK_BACK:
        return KEY_WALK_BACK;
    case TOYACT_STRAFE_LEFT:
        return KEY_STRAFE_LEFT;
    case TOYACT_STRAFE_RIGHT:
        return KEY_STRAFE_RIGHT;
    default:
        return -1;
    }
}

int PlayerSlot() {
    return thePlayer ? thePlayer->currentSlot : 0;
}

// Slots outside 0 to 5 count as level 0, which keeps the index inside the upgrade table.
int HeroWeaponLevel(int slot) {
    return slot >= 0 && slot < 6 ? Unlock.weaponUpgrade[slot] : 0;
}

int Variant() {
    const int slot = PlayerSlot();
    return PlayerToy::AddWeaponVariant(slot, HeroWeaponLevel(slot));
}

bool ScopeActive() {
    return thePlayer && thePlayer->scopeActive;
}

void PlayAt(const char *sound) {
    if (!thePlayer)
        return;
    const int id = Audio_FindSfx(sound);
    if (id >= 0)
        Audio_PlaySfx(id, &thePlayer->Position());
}

} // namespace

// Maps hero slot s and weapon level l to an offset within a seven-key block. No pair meets two
// tests with different results, so their order is free. Slot 2 at level 2 gives 3, making its walk
// key 39 + 3 = 42; slot 3 gives 0 at any level.
int PlayerToy::AddWeaponVariant(int s, int l) {
    if (s == 2 && l == 0)
        return 1;
    if (s == 0 && l == 1)
        return 2;
    if (s == 2 && l == 2)
        return 3;
    if (s < 2 && l == 0)
        return 4;
    if (s == 1 && l == 1)
        return 4;
    if (s == 4 && l == 0)
        return 5;
    if (s == 4 && (l == 1 || l == 2))
        return 6;
    if (s == 5 && l == 2)
        return 6;
    return 0;
}

// The result indexes both body and bodyLoaded, so the two arrays must keep the same order.
int PlayerToy::ActiveBody() const {
    return DownloadManager::IsVorsekActive() ? 1 : 0;
}

CHARINST *PlayerToy::ActiveInstance() const {
    return body[ActiveBody()];
}

// Without an instance the phase stays at 0, so one-shot actions wait instead of completing.
float PlayerToy::Phase() const {
    const CHARINST *inst = ActiveInstance();
    return inst ? inst->cur.phase : 0.0f;
}

// A missing body, a key out of range or a table entry of -1 leaves the current animation
// untouched.
void PlayerToy::PlayKey(int key) {
    const int b = ActiveBody();
    const CharBodyModel *rec = bodyLoaded[b];
    CHARINST *inst = body[b];
    if (!rec || !inst || key < 0 || key >= CHARATTRIB_BODY_ANIMS || rec->Anims[key] == -1)
        return;
    charbaseSetAnim(inst, rec->Anims[key], 0);
}

void PlayerToy::SetPerforming(int on) {
    if (!owner)
        return;
    if (on)
        owner->faces.flags |= TOY_PERFORMING;
    else
        owner->faces.flags &= ~TOY_PERFORMING;
}

int PlayerToy::Performing() const {
    return owner && (owner->faces.flags & TOY_PERFORMING) ? 1 : 0;
}

// Directions count from 1, so 3 picks TOYACT_RUN. Any other value keeps the current action, yet
// still restarts the idle countdown and ends a performance.
void PlayerToy::SetMoveAction(int direction) {
    static const int kActions[6] = {TOYACT_WALK,     TOYACT_WALK_BACK,   TOYACT_RUN,
                                    TOYACT_RUN_BACK, TOYACT_STRAFE_LEFT, TOYACT_STRAFE_RIGHT};
    if (direction >= 1 && direction <= 6)
        action = kActions[direction - 1];
    ResetIdleTimer();
    SetPerforming(0);
}

// Unlike the move directions, these states count from 0, with 0 hanging still.
void PlayerToy::SetClimbAction(int state) {
    static const int kActions[5] = {TOYACT_CLIMB_IDLE, TOYACT_CLIMB, TOYACT_CLIMB_BACK,
                                    TOYACT_CLIMB_RIGHT, TOYACT_CLIMB_LEFT};
    if (state >= 0 && state <= 4)
        action = kActions[state];
    ResetIdleTimer();
    SetPerforming(0);
}

void PlayerToy::StartJump() {
    action = TOYACT_JUMP;
    ResetIdleTimer();
    SetPerforming(1);
}

// The performing flag set by StartJump is left alone here; the idle handler clears it after the
// landing, as long as idle time remains.
void PlayerToy::Land() {
    action = TOYACT_LAND;
    if (TheSceneManager && thePlayer)
        TheSceneManager->ShakeCameraNear(thePlayer->Position(), 1.0f, 30.0f);
    if (Phase() == 1.0f)
        action = TOYACT_IDLE;
}

void PlayerToy::StartVortexJump() {
    action = TOYACT_VORTEX;
    ResetIdleTimer();
    SetPerforming(1);
}

void PlayerToy::UpdateAction() {
    const bool oldAnims = GenFlags[GF_OldAnims] != 0;
    switch (action) {
    case TOYACT_IDLE: {
        // The timer runs down only in this action. Clearing the choice while time remains makes
        // the next show draw afresh.
        if (idleTimer > 0) {
            idleChoice = -1;
            idleTimer -= FrameTiming.dt;
        }
        int key;
        bool variant = !ScopeActive();
        if (idleTimer <= 0) {
            // Drawn once per show; a new draw each frame would switch between the two animations
            // midway.
            if (idleChoice == -1)
                idleChoice = ZoRandInt() & 1;
            PlayAt(idleChoice == 0 ? "screen_tap_idle" : "football_idle_01");
            key = idleChoice == 0 ? KEY_ALT_IDLE : KEY_FOOTBALL_IDLE;
            SetPerforming(1);
            // Phase is read before PlayKey, so it belongs to the animation set earlier. On
            // completion the show's key is asked for one last time, and the plain idle follows
            // next frame.
            if (Phase() == 1.0f) {
                ResetIdleTimer();
                SetPerforming(0);
            }
        } else {
            SetPerforming(0);
            key = ScopeActive() ? KEY_SNIPER_IDLE : KEY_IDLE;
        }
        if (oldAnims)
            variant = false;
        PlayKey(key + (variant ? Variant() : 0));
        break;
    }
    case TOYACT_RUN:
    case TOYACT_RUN_BACK:
    case TOYACT_WALK:
    case TOYACT_WALK_BACK:
    case TOYACT_STRAFE_LEFT:
    case TOYACT_STRAFE_RIGHT:
        if (oldAnims) {
            // The old animation set has no weapon variants; only the forward run differs by hero,
            // from HERO_WHITE upwards.
            const int key = action == TOYACT_RUN
                                ? (PlayerSlot() >= HERO_WHITE ? KEY_HEAVY_RUN : KEY_RUN)
                                : MoveKey(action);
            PlayKey(key);
        } else {
            PlayKey(MoveKey(action) + Variant());
        }
        break;
    case TOYACT_CLIMB:
    case TOYACT_CLIMB_BACK:
    case TOYACT_CLIMB_LEFT:
    case TOYACT_CLIMB_RIGHT:
    case TOYACT_CLIMB_IDLE:
        // Relies on the climb codes being consecutive from TOYACT_CLIMB, with keys two apart: a
        // code 2 past it plays 67 + 4 = 71.
        PlayKey(KEY_CLIMB + 2 * (action - TOYACT_CLIMB));
        break;
    case TOYACT_LAND:
        PlayKey(KEY_LAND);
        if (Phase() == 1.0f)
            action = TOYACT_IDLE;
        break;
    case TOYACT_JUMP:
        PlayKey(KEY_JUMP);
        // The launch is requested only when the take-off animation has finished. Changing the
        // action in the same step keeps the request to one per jump.
        if (Phase() >= 1.0f) {
            action = TOYACT_JUMP_TO_IDLE;
            if (thePlayer)
                thePlayer->launchRequest = 1;
        }
        break;
    case TOYACT_JUMP_IDLE:
        // Nothing here ends this pose; it holds until another call, such as Land, sets the action.
        PlayKey(KEY_JUMP_IDLE);
        break;
    case TOYACT_JUMP_TO_IDLE:
        PlayKey(KEY_JUMP_TO_IDLE);
        if (Phase() >= 1.0f)
            action = TOYACT_JUMP_IDLE;
        break;
    case TOYACT_VORTEX:
        PlayKey(KEY_VORTEX + Variant());
        // A negative vortexLevel means no destination, and the level then stays as it is.
        if (Phase() == 1.0f && thePlayer && thePlayer->vortexLevel >= 0)
            RequestLevelChange(thePlayer->vortexLevel);
        break;
    default:
        break;
    }
}
