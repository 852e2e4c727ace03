// The player's heroes and masks: the seven slots and their characters, the
// order in which the held masks are switched through, selection by button,
// masks restored and collected, the awards of collected pickups, Gold mode
// and launches, each slot's weapon made at construction, and the level's
// element rays the heroes' abilities work on.
#include "DownloadManager.h"
#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "game/world/levelworld.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "zoerror.h"
#include "game/framework/support.h"
#include "game/world/TargetManager.h"
#include <cmath>

// Mode 0 sets up everything from nothing, mode 2 keeps the characters, the current slot and the
// dying state, and the other modes reset those but keep the weapon objects. Slots below the
// seventh take their own number as character, while the seventh asks PlayerSeventhCharacter.
void FPSPlayer::InitHeroes(int mode) {
    if (mode != 2) {
        for (int slot = 0; slot < PLAYER_SLOTS; slot++)
            slotCharacters[slot] = slot < HERO_SEVENTH ? slot : PlayerSeventhCharacter();
        // The pointers are cleared only when PlayerMakeWeapons is about to fill them. The other
        // modes go to PlayerResetWeapons with the pointers they have.
        if (mode == 0)
            for (GenWeapon *&w : weapons)
                w = nullptr;
        currentSlot = 0;
        dying = 0;
    }
    if (mode == 0)
        PlayerMakeWeapons(this);
    else
        PlayerResetWeapons(this);
    SetCollisionSize();
}

// Turns the order so that the given slot comes first, drops unavailable masks and packs the rest
// to the front. With 2 chosen, {0, 1, 2, -1, -1, -1, -1} becomes {2, 0, 1, -1, -1, -1, -1}. A slot
// that is not in the order leaves it unchanged.
int FPSPlayer::RotateMaskOrder(int slot) {
    int p = -1;
    for (int i = 0; i < PLAYER_SLOTS; i++)
        if (maskOrder[i] == slot)
            p = i;
    if (p < 0) {
        ZO_ERROR("TheMasks Error");
        return -1;
    }
    int order[PLAYER_SLOTS];
    int count = 0;
    for (int k = 0; k < PLAYER_SLOTS; k++) {
        const int s = maskOrder[(p + k) % PLAYER_SLOTS];
        if (s != -1 && slotUnavailable[s] == 0)
            order[count++] = s;
    }
    for (int i = 0; i < PLAYER_SLOTS; i++)
        maskOrder[i] = i < count ? order[i] : -1;
    // The count is compared with that of the last rotation, and UpdateMaskIcons uses the direction
    // once to shift the icons. An unchanged count gives direction 0, yet still returns -1.
    PlayerHudState &hud = PlayerHud;
    hud.direction = count > hud.rotateCount ? 1 : count < hud.rotateCount ? -1 : 0;
    const int grew = count > hud.rotateCount;
    hud.rotateCount = count;
    return grew ? 1 : -1;
}

void FPSPlayer::SelectHero(int slot) {
    // The order is turned before the slot is checked and the result is ignored, so a refused slot
    // may already have changed the order.
    RotateMaskOrder(slot);
    // This must run while currentSlot still names the old hero, or the change could not be
    // detected.
    if (slot >= 0 && slot < PLAYER_SLOTS && slot != currentSlot && weapons[slot])
        weapons[slot]->resetWord = 0;
    // charAttrib is still the outgoing hero's here: leaving one that cannot walk drops the free
    // look at once instead of letting it fade.
    if (charAttrib && CharAttribForwardSpeed(charAttrib) == 0.0f)
        freeLookWeight = freeLookSmooth = freeLookTarget = 0;
    if (slot < 0 || slot >= PLAYER_SLOTS || slotCharacters[slot] == PLAYER_NO_CHARACTER) {
        ZO_ERROR("Invalid Character Slot");
        return;
    }
    currentSlot = slot;
    charAttrib = GetCharAttrib(slot);
    // The old hero's window is closed before the pointer is replaced, since afterwards nothing
    // here could reach it.
    if (heroWindow)
        heroWindow->SetState(0);
    GUIMaker *gui = PlayerGui();
    const char *windowName = charAttrib ? CharAttribHeroWindow(charAttrib) : nullptr;
    heroWindow = gui && windowName ? gui->FindWindow(windowName, 0) : nullptr;
    fireHold = 1.0f;
    if (charAttrib && CharAttribForwardSpeed(charAttrib) == 0.0f)
        stationaryLook = 1;
    const TerrChar &terr = Terr();
    const float eye = (charAttrib ? CharAttribEyeHeight(charAttrib) : 0.0f) * PLAYER_SCALE;
    // The eye is set at once along the terrain's up axis, less the ellipse's own offset.
    // UpdateBodySize seeks the same kind of target gradually in later frames.
    eyeOffset =
        VuVec{terr.up.x * (eye - terr.localOffset.y), terr.up.y * (eye - terr.localOffset.y),
              terr.up.z * (eye - terr.localOffset.y), 0};
    if (hudShowTimer == 0)
        ShowHud(!GameSys.hudOff);
    // UpdateView blends this into the camera factor while the player is dead, so an available hero
    // must start from 0.
    lossFade = slotUnavailable[slot] == 0 ? 0.0f : 1.0f;
}

// Bit n of the checkpoint's mask grants slot n, and the start character goes to the front. With
// mask 5 (slots 0 and 2) and start 2 the order becomes {2, 0, -1, ...} and slot 2 is selected.
// Returns -1 and selects nobody when the order stays empty.
int FPSPlayer::ResetMasks(int checkpoint) {
    const uint32_t mask = GetCheckpointCharacterMask(checkpoint);
    const int start = GetCheckpointStartCharacter(checkpoint);
    for (MaskIcon &icon : maskIcons)
        icon = MaskIcon{0, 0, 0, 1.0f};
    for (int &s : maskOrder)
        s = -1;
    maskScroll = 0;
    int n = 0;
    if (start >= 0 && start < PLAYER_SLOTS)
        maskOrder[n++] = start;
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        if (mask & (1u << slot)) {
            slotUnavailable[slot] = 0;
            // An empty slot cannot be selected: it stays out of the order.
            if (slot != start && slotCharacters[slot] != PLAYER_NO_CHARACTER)
                maskOrder[n++] = slot;
        } else {
            slotUnavailable[slot] = 1.0f;
        }
    }
    if (maskOrder[0] == -1)
        return -1;
    SelectHero(maskOrder[0]);
    return maskOrder[0];
}

// Health, availability and the place in the scene are restored even for a mask already in the
// order; only the insertion and its icon's fade are then skipped.
void FPSPlayer::RestoreMask(int slot) {
    health = static_cast<float>(character.maxHealth);
    slotUnavailable[slot] = 0;
    TerrCharAddToScene(&Terr());
    for (int s : maskOrder)
        if (s == slot)
            return;
    // Looks from the back for the first free place after the last held mask, which keeps the order
    // packed: {2, 0, -1, ...} takes the new slot at index 2.
    for (int p = PLAYER_SLOTS - 1; p >= 0; p--) {
        if (maskOrder[p] == -1 && (p == 0 || maskOrder[p - 1] != -1)) {
            maskOrder[p] = slot;
            // State 2 is the fade-in: UpdateMaskIcons raises the fade from 0 to 1 and then turns
            // the state to 1.
            maskIcons[slot].state = 2;
            maskIcons[slot].fade = 0;
            return;
        }
    }
}

void FPSPlayer::SwitchHeroByButtons(GameControls *c) {
    const uint64_t moveFlags = Terr().flags;
    int wanted = -1;
    // Climbing, fire and water force their hero before the buttons or the switch lock are looked
    // at, with climbing first, then Blue, then Red.
    if (moveFlags & PLAYER_TERR_CLIMBING)
        wanted = HERO_BLACK;
    else if (moveFlags & PLAYER_TERR_BLUE)
        wanted = HERO_BLUE;
    else if (moveFlags & PLAYER_TERR_RED)
        wanted = HERO_RED;
    if (wanted >= 0) {
        // Selecting only on a change keeps SelectHero from closing and looking up the hero window
        // on every frame of the climb or walk.
        if (wanted != currentSlot)
            SelectHero(wanted);
        return;
    }
    if (heroSwitchLock)
        return;
    // The scan leaves out index 0, where the last selection put its hero, and falls back to it
    // when no other mask is usable. From {2, 0, 1} next picks 0, giving {0, 1, 2}, and previous
    // picks 1, giving {1, 2, 0}.
    auto pick = [&](int from, int to, int step) {
        for (int p = from; p != to; p += step) {
            const int s = maskOrder[p];
            if (s != -1 && slotUnavailable[s] == 0)
                return s;
        }
        return maskOrder[0];
    };
    int slot = -1;
    // Effects are stopped while currentSlot still names the outgoing hero.
    if (c->buttons & (CONTROL_NEXT_HERO | CONTROL_PREV_HERO))
        PlayerStopWeaponEffects(this);
    if (c->buttons & CONTROL_NEXT_HERO)
        slot = pick(1, PLAYER_SLOTS, 1);
    else if (c->buttons & CONTROL_PREV_HERO)
        slot = pick(PLAYER_SLOTS - 1, 0, -1);
    if (slot >= 0)
        SelectHero(slot);
}

void FPSPlayer::Collect(int category, int index) {
    static const int kKelo[3] = {1, 5, 25}, kPelzo[3] = {1, 10, 100};
    const float maxHealth = static_cast<float>(character.maxHealth);
    auto play = [&](int sound) {
        if (soundIds[sound] >= 0)
            PlayerPlaySound(soundIds[sound], &Position());
    };
    switch (category) {
    case 0:
        keloCount += 1;
        // Gold mode drains keloCount but leaves keloTotal alone, so both are raised with each
        // pickup.
        keloTotal += 1;
        play(PSND_KELO_COUNT);
        break;
    case 1:
        play(PSND_CANISTER);
        break;
    case 2:
        // The sum is cut to a whole number: 50.6 becomes 70.
        health = static_cast<float>(static_cast<int>(health + 20.0f));
        SetFlash(2);
        play(PSND_HEALTH);
        break;
    case 3:
        if (index < 0 || index > 2)
            return;
        keloCount += static_cast<float>(kKelo[index]);
        keloTotal += static_cast<float>(kKelo[index]);
        if (!GameSys.hudOff && !PlayerCutScenePlays())
            ShowBarWindow();
        play(PSND_COUNTER);
        break;
    case 4:
        if (index < 0 || index > 2)
            return;
        pelzoCount += kPelzo[index];
        play(PSND_COUNTER);
        break;
    case 5:
        if (index < 0 || index >= PLAYER_SLOTS)
            return;
        // Health is filled before the checks below, so a mask that is not handed over still heals.
        health = maxHealth;
        // The seventh slot's mask only tells the level's scripts, which
        // listen for "MaskCollected" on the AI message board.
        if (!GenFlags[GF_AllAma] && index == HERO_SEVENTH)
            return;
        if (slotCharacters[index] == PLAYER_NO_CHARACTER)
            return;
        // The mask must be available and in the order before SelectHero, because RotateMaskOrder
        // reports an error for a slot it cannot find.
        RestoreMask(index);
        slotMarks[index] = 0;
        if (!GenFlags[GF_NoAutoMaskSelect])
            SelectHero(index);
        play(PSND_MASK_WEAR);
        break;
    default:
        break;
    }
}

void FPSPlayer::SetInteraction(void *object) {
    interaction = object;
}

void FPSPlayer::UpdateGoldMode(const GameControls *c) {
    const float threshold = GenFlags[GF_Demo] ? 600.0f : 900.0f;
    const bool perm = GenFlags[GF_PermGoldMode] != 0;
    // Computed before the mode can start below, so it stays set for the rest of the starting frame
    // and clears on the next.
    goldModeAvailable = (perm || keloCount >= threshold) && !goldModeActive;
    const float dt = FrameTiming.dt;
    if (goldModeAvailable && ((c && (c->buttons & CONTROL_GOLD)) || perm)) {
        goldModeActive = 1;
        if (soundIds[PSND_GOLDMODE] >= 0)
            PlayerPlaySound(soundIds[PSND_GOLDMODE], &Row(view, 3));
        restoreMusic = 1;
        goldModeStartCount = static_cast<int32_t>(keloCount);
    }
    if (goldModeAvailable) {
        // One timer serves both phases, restarting at 0.5 while the mode is on offer and at 1.5
        // while it runs.
        if (goldPulseTimer <= 0)
            goldPulseTimer = 0.5f;
        goldPulseTimer -= dt;
    }
    if (goldModeActive) {
        SetFlash(1);
        // The drain is 60 a second up to the threshold and grows in proportion above it: 1800
        // against 900 gives rate 2, so 120 a second at first. Exactly 900 lasts 15 seconds.
        const float rate = keloCount > threshold ? keloCount / threshold : 1.0f;
        hurtCoolDown = 1.0f;
        keloCount -= rate * 60.0f * dt;
        if (goldPulseTimer <= 0)
            goldPulseTimer = 1.5f;
        goldPulseTimer -= dt;
        if (keloCount < 0) {
            keloCount = 0;
            // With the permanent flag the mode runs on at a count of 0.
            if (!perm) {
                goldModeActive = 0;
                restoreMusic = 0;
            }
        }
    }
    if (!goldModeActive)
        goldModeStartCount = -1;
}

namespace {
constexpr uint32_t TARGET_ABILITY = 0x400;  // an action target that an ability serves
constexpr int ABILITY_CLIMB = 6;            // the climber's hero number
constexpr int TOY_ACTION_CLIMB_KEPT = 11;   // the model action a running climb keeps
constexpr float CLIMB_PUSH = 4.0f;          // towards the wall, units per second
constexpr float CLIMB_START_UPRIGHT = 0.5f; // up axis y above which a climb pushes
constexpr float CLIMB_END_UPRIGHT = 0.95f;  // up axis y above which a climb may end

PlayerToy *Toy() {
    return TheDownloadManager ? &TheDownloadManager->toy : nullptr;
}
float Dot3(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

// The level's element rays at the body: the ray stood at lets its hero
// climb or walk on fire or water, and a jump ray's target, once it is the
// action target, launches the Green hero.
void FPSPlayer::UpdateAbilities(const GameControls *c) {
    LevelWorldInterface *level = TheLevelWorld;
    TerrChar &terr = Terr();
    const uint32_t buttons = c ? c->buttons : 0;
    PlayerToy *toy = Toy();
    ElementRay *ray = level ? level->FindElementRayAt(Position()) : nullptr;
    abilityArea = ray;
    // The fire and water flags are worked out afresh on each call. The climbing flag is kept,
    // since a climb outlasts the ray that started it.
    terr.flags &= ~(PLAYER_TERR_BLUE | PLAYER_TERR_RED);

    // The action area: the jump ray behind last frame's action target.
    actionArea = nullptr;
    ElementRayView jump{};
    const Target *target = aim.actionTarget;
    if (level && target && (target->flags & TARGET_ABILITY))
        actionArea = level->FindElementRayByTarget(target);
    // The view is read before the button is tested, because a pending launchRequest below needs
    // jump filled even when the button is up. A non-null actionArea also implies a level.
    if (actionArea && level->GetElementRayView(static_cast<ElementRay *>(actionArea), &jump) &&
        AbilityAllowed(jump.element) && (buttons & CONTROL_ACTION_HELD) && toy) {
        // One take-off at a time, from the ground.
        const bool canAct = terr.onGround && !launchInProgress &&
                            !(toy->action >= TOYACT_JUMP && toy->action <= TOYACT_JUMP_TO_IDLE);
        if (canAct)
            toy->StartJump();
    }
    if (launchRequest) {
        if (actionArea) {
            const LaunchTarget t{jump.point, jump.direction, jump.objective, actionArea};
            UpdateLaunch(&t);
        } else {
            // Without a jump ray the call only clears the request.
            UpdateLaunch(nullptr);
        }
    }

    bool climbStarted = false;
    ElementRayView v{};
    if (ray && level->GetElementRayView(ray, &v) && AbilityAllowed(v.element)) {
        if (v.element == ABILITY_CLIMB && Dot3(v.direction, Forward()) > 0) {
            // A climb starts with the action held; once started, the cool-down
            // keeps it going for a second without the button.
            if (actionCoolDown != 0 || (buttons & CONTROL_ACTION_HELD)) {
                if (terr.up.y > CLIMB_START_UPRIGHT) {
                    launchArea = ray;
                    // climbRunning comes from the previous frame and is false after any frame that
                    // passed through this branch, so the push is renewed while the body stays at
                    // the ray. TurnOntoClimb faces the body along launchDirection.
                    if (!climbRunning) {
                        launchDirection =
                            VuVec{v.direction.x * CLIMB_PUSH, v.direction.y * CLIMB_PUSH,
                                  v.direction.z * CLIMB_PUSH, 0};
                        pushVector = launchDirection;
                        launchBlend = pushBlend = 1.0f;
                    }
                } else {
                    launchBlend = pushBlend = 0;
                }
                terr.flags |= PLAYER_TERR_CLIMBING;
                if (actionCoolDown == 0)
                    actionCoolDown = 1.0f;
                if (toy)
                    toy->SetClimbAction(0);
                // ClimbGuide gets this value as the kind of strafing; with 0 AutoStrafe does not
                // call it.
                actionObjective = v.strafe;
                level->UseElementRay(ray);
                // Element numbers count from 1 and slots from 0, hence the added 1.
                climbStarted = true;
            }
        } else if (v.element == HERO_RED + 1 || v.element == HERO_BLUE + 1) {
            level->UseElementRay(ray);
            EnterAbilityArea(v.element);
        }
    }

    // The cool-down must run out first, so that a climb just begun with the body still upright
    // does not end at once.
    if ((terr.flags & PLAYER_TERR_CLIMBING) && actionCoolDown == 0 &&
        terr.up.y > CLIMB_END_UPRIGHT && level &&
        level->InExitAbilityArea(Position(), ABILITY_CLIMB)) {
        terr.flags &= ~PLAYER_TERR_CLIMBING;
        if (toy)
            toy->SetIdle();
    }
    for (float &t : slideTimers)
        t += FrameTiming.dt;
    climbRunning = (terr.flags & PLAYER_TERR_CLIMBING) && !climbStarted;
    if (climbRunning && toy && toy->action != TOY_ACTION_CLIMB_KEPT)
        toy->SetClimbAction(0);
    if (!(terr.flags & PLAYER_TERR_CLIMBING))
        launchArea = nullptr;
}

// An ability area of hero number n (1 Red, 2 Blue, 6 climbing) at the
// body: whether it lets the current hero act and which flag it raises.
int FPSPlayer::AbilityAllowed(int heroNumber) const {
    const int slot = heroNumber - 1;
    if (slot < 0 || slot >= PLAYER_SLOTS || slotUnavailable[slot] != 0)
        return 0;
    return GenFlags[GF_AutoSelectAma] || currentSlot == slot;
}

void FPSPlayer::EnterAbilityArea(int heroNumber) {
    if (!AbilityAllowed(heroNumber))
        return;
    if (heroNumber == 1)
        Terr().flags |= PLAYER_TERR_RED;
    else if (heroNumber == 2)
        Terr().flags |= PLAYER_TERR_BLUE;
}

void FPSPlayer::UpdateLaunch(const LaunchTarget *target) {
    // The request is used up even when the launch is refused below.
    launchRequest = 0;
    if (!target)
        return;
    const VuVec &b = Position();
    const VuVec d{target->point.x + Terr().localOffset.x - b.x,
                  target->point.y + Terr().localOffset.y - b.y,
                  target->point.z + Terr().localOffset.z - b.z, 0};
    const float dirLen = std::sqrt(target->direction.x * target->direction.x +
                                   target->direction.z * target->direction.z);
    const float s = std::sqrt(d.x * d.x + d.z * d.z);
    if (dirLen == 0 || s == 0) {
        ZO_WARNING("Launch refused: no horizontal direction or distance");
        return;
    }
    const float k = target->direction.y / dirLen;
    // With slope k and horizontal speed v, the height at distance s is k*s + g*s*s / (2*v*v);
    // solved for v*v this is the radicand. For g = -10, s = 4, d.y = 0 and k = 1 it is -160 / -8 =
    // 20, so v is about 4.47.
    const float radicand = (PLAYER_GRAVITY * s * s) / (2.0f * (d.y - k * s));
    // A target on or above the launch line cannot be reached by this slope.
    if (!(radicand > 0) || !std::isfinite(radicand)) {
        ZO_WARNING("Launch refused: the target lies on or above the launch line");
        return;
    }
    const float v = std::sqrt(radicand);
    // While this is set the sticks move nothing, objects are not collided with and no second
    // take-off starts.
    launchInProgress = 1;
    landingDelay = 0.3f;
    TerrChar &terr = Terr();
    const VuVec &up = terr.up;
    launchVelocity = VuVec{d.x / s * v + up.x * k * v, up.y * k * v, d.z / s * v + up.z * k * v, 0};
    terr.velocity = launchVelocity;
    // WalkVelocity slows only the speed relative to the platform, so carrying the horizontal part
    // here keeps the flight from being braked.
    platformVelocity = VuVec{d.x / s * v, 0, d.z / s * v, 0};
    // A push left over would be added by SetBodyMotion and bend the computed arc.
    pushBlend = 0;
    // FallOrLand applies gravity only off the ground.
    terr.onGround = 0;
    pushVector = VuVec{0, 0, 0, 0};
    if (target->objective && target->item && TheLevelWorld)
        TheLevelWorld->AdvanceObjective(target->item);
}
