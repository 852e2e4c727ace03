// The player thing: construction, the three resets and the per-frame
// pipeline. The pipeline's steps live beside it, one file per concern
// (movement and view, HUD, health, heroes, aiming); this file keeps the
// order in which Update calls them and the position history that creatures
// aim at. Everything runs on the main thread inside the frame.
#include "FPSPlayer.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game/cutscene/CutSceneManager.h"
#include "DownloadManager.h"
#include "game/world/levelworld.h"
#include "PickupManager.h"
#include "game/world/SceneMgr.h"
#include "game/services/SoundManager.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "player_local.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zorndr.h"

FPSPlayer *thePlayer;
PlayerHudState PlayerHud;

void PlayerReset() {
    thePlayer = nullptr;
    TheHero = nullptr;
    PlayerHud = PlayerHudState{};
}

namespace {

const char *const kSoundNames[PLAYER_SOUNDS] = {
    "ui_cogrins_count", "ui_health",   "ui_mask_collect", "ui_mask_wear",
    "pu_silvergold",    "pu_blue",     "pu_counter",      "ui_canister_collect",
    "HeartBeat",        "ui_GoldMode", "ui_masklose",
};

// Clears one reference when it is the object going away.
template <typename T> void Forget(T *&ref, const void *object) {
    if (ref == object)
        ref = nullptr;
}

// A played-back recording may carry anything: sticks outside -1..1 or not
// finite count as at rest.
GameControls SaneControls(const GameControls *controls) {
    GameControls c{};
    if (controls)
        c = *controls;
    for (float *axis : {&c.moveX, &c.moveY, &c.analogue, &c.lookX, &c.lookY})
        if (!(*axis >= -1.0f && *axis <= 1.0f))
            *axis = 0;
    return c;
}

} // namespace

FPSPlayer::FPSPlayer(PoolRecord *, uint32_t) : Thing(QF_FPSPLAYER) {
    // The player creature: character type 0 with the player flag; it takes
    // the creature id reserved for the player.
    Creature::Create(&character, 0, 1);
    if (character.inUse != 1)
        ZO_ERROR("Character() failed!");
    character.playerOwner = this;
    character.terr.player = this;
    PlayerInstallLink(this);
    thingType = QF_FPSPLAYER;
    thePlayer = this;
    character.flags |= (1u << 1) | (1u << 14);
    character.aiBody.flags |= (1ull << 39) | (1ull << 44);
    barWindow = canisterSilver = canisterGold = tintWindow = nullptr;
    for (GUIWindow *&w : moreWindows)
        w = nullptr;
    heroWindow = healthPulseWindow = letterboxWindow = nullptr;
    abilityArea = launchArea = actionArea = nullptr;
    lookTarget = lockTarget = forcedTarget = aimTarget = nullptr;
    fireBlocker = nullptr;
    options = PlayerOptions();
    hurtSound = Audio_FindSfx("Hurt");
    ResetPlayer(0);
    PingHud();
}

VuVec FPSPlayer::HeroEye() const {
    return Position() + eyeOffset;
}

void FPSPlayer::HeroResetIdleTimer() {
    if (TheDownloadManager)
        TheDownloadManager->toy.ResetIdleTimer();
}

FPSPlayer::~FPSPlayer() {
    PlayerDestroyWeapons(this);
    if (thePlayer == this) {
        thePlayer = nullptr;
        PlayerInstallLink(nullptr);
    }
    Creature::Destroy(&character, 0);
}

void FPSPlayer::ResetPlayer(int mode) {
    TerrChar &terr = Terr();
    if (thePickupManager) {
        const uint32_t key[2] = {5, uint32_t(uintptr_t(this))};
        thePickupManager->RemoveBodyPieces(key);
    }
    PingHud();
    InitHeroes(mode);
    heroSwitchLock = 0;

    actionCoolDown = 0;
    flashKind = 0;

    if (GUIMaker *gui = PlayerGui()) {
        gui->SetWindowState("WellDone", 0);
        gui->SetWindowState("GameOver", 0);
    }

    for (int i = 0; i < PLAYER_SLIDES; i++) {
        slideVectors[i] = VuVec{0, 0, 0, 0};
        slideTimers[i] = 1.0f;
    }

    launchInProgress = scopeState = contextMode = actionObjective = climbRunning = 0;
    climbFrame = ZoMtxIdentityConst;
    lockTime = lockBlend = lockWeight = 0;
    aim = PlayerAimState{};
    aim.lockCone = 0.2f;
    aim.lockDistance = 20.0f;
    lockRequest = 0;
    freeLookWeight = freeLookTarget = 0;
    freeLookRequest = freeLook = stationaryLook = 0;
    for (int a : {PANG_PITCH, PANG_TERRAIN_PITCH, PANG_TARGET_PITCH, PANG_LOSS_TILT, PANG_ROLL})
        angles[a] = 0;
    airTime = levelExitTimer = maskLossTimer = 0;
    hurtSoundRequest = dead = maskLost = fireRequest = 0;
    for (float &s : aimSway)
        s = 0;
    hurtCoolDown = 1.0f;
    sizeScale = 1.0f;
    lookScale = lookRateScale = thirdScale = 1.0f;
    angles[PANG_PITCH_MIN] = -static_cast<int16_t>(PLAYER_PITCH_LIMIT);
    angles[PANG_PITCH_MAX] = static_cast<int16_t>(PLAYER_PITCH_LIMIT);
    terr.flags |= PLAYER_TERR_SETTLING;
    collideObjects = 1;

    for (int i = 0; i < PLAYER_SOUNDS; i++)
        soundIds[i] = Audio_FindSfx(kSoundNames[i]);
    restoreMusic = 0;
    scopeActive = 0;
    if (GUIMaker *gui = PlayerGui())
        gui->SetWindowState("Scope", 0);

    if (LevelRecord *level = LevelWorld) {
        TerrCharSetMatrix(&terr, &level->startMatrix, 0);
        const VuVec &f = Forward();
        const float flat = std::sqrt(f.x * f.x + f.z * f.z);
        angles[PANG_PITCH] = static_cast<int16_t>(ZoAtan2Angle(-f.y, flat));
        angles[PANG_TERRAIN_PITCH] = angles[PANG_PITCH];
    }

    TerrCharSetup(&terr, 0.8f, 1.0f);
    TerrCharAddToScene(&terr);

    character.moveFlags &= ~(PLAYER_STATE_FREEMOVE | PLAYER_STATE_FREEMOVE_PREV);
    character.aiBody.flags |= 1ull << 44;
    active = 1;
    fireHold = 0;
    timingFlag = timingLevel = 0;

    if (mode != 2) {
        healthSegments = 9;
        goldModeActive = goldModeAvailable = 0;
        maxHealthCopy = character.maxHealth;
        SetHealth(static_cast<float>(character.maxHealth), 1);
        for (int i = 0; i < PLAYER_SLOTS; i++) {
            slotUnavailable[i] = 0;
            slotMarks[i] = 0;
        }
        lossFade = 0;
        keloCount = keloTotal = 0;
        pelzoCount = 0;
        currentSlot = 0;
        GUIMaker *gui = PlayerGui();
        barWindow = PlayerFindWindow(GameSys.genFlags[GF_OldPelzoWin] ? "pelzo_bar" : "hero_bar");
        tintWindow = PlayerFindWindow("tint_screen");
        canisterGold = PlayerFindWindow("Canister_gold");
        canisterSilver = PlayerFindWindow("Canister_silver");
        // The interface has one level of windows: a deep search finds what a flat one does.
        letterboxWindow = gui ? gui->FindWindow("letterbox", 1) : nullptr;
    }

    historyIndex = 0;
    historyInterval = 0.1f;
    std::memset(history, 0, sizeof history);
    GameSys.cameraShake = 0;
    safeTransform = Transform();

    if (mode != 2)
        ResetMasks(-2);

    if (TheDownloadManager)
        TheDownloadManager->toy.SetIdle();
    heartbeatTimer = goldPulseTimer = 0;
    healthPulseWindow = PlayerFindWindow("HealthBorderPulse");

    if (restoreMusic && TheSoundManager)
        SoundManagerPlayLevelMusic();
    restoreMusic = 0;

    if (mode == 2)
        respawnTimer = 3.0f;
    yawInput = slowYawInput = 0;
}

void FPSPlayer::Reset() {
    if (TheDownloadManager) {
        TheDownloadManager->toy.head[0] = ZoMtxIdentityConst;
        TheDownloadManager->toy.weapon[0] = ZoMtxIdentityConst;
    }
    ResetPlayer(1);
}

void FPSPlayer::Update(GameControls *controlsIn, ZoPad **) {
    if (!active)
        return;
    // The player changes its own copy of the controls when its input is frozen.
    GameControls c = SaneControls(controlsIn);
    GameControls *controls = &c;

    TakeFrameRequests(controls);
    CountDownCoolDowns();
    PlayerModelInput(this, controls);
    TerrCharUpdateUp(&Terr());
    PlayerBoxFromExtents(this);
    UpdateMaskLoss();
    if (TimerCountDown(&flashTimer))
        flashKind = 0;
    UpdateGoldMode(controls);
    UpdateLowHealth();
    UpdateAbilities(controls);
    UpdateLevelExit();
    UpdateBodySize();
    UpdateScopeSway(controls);
    UpdateMovement(controls);
    SetPitchLimits();
    UpdateContextMove(controls);
    MoveThroughWorld();
    if (TheLevelWorld)
        TheLevelWorld->UpdateCutSceneAreas(Position());
    UpdateAutoPitch();
    UpdateLanding();
    UpdateLook(controls);
    UpdateView();
    UpdateLockOn(controls);
    UpdateScope(controls);
    UpdateWideScreen();
    SwitchHeroByButtons(controls);
    PlayerUpdateModel(this);
    FireWeapons(controls);

    healthSegments = PlayerHealthSegments(health, static_cast<float>(character.maxHealth));
    Creature::SyncPlayerRecord(&character);
    RecordHistory();
    PlayHurtSound();
    interaction = nullptr;
    PlayerCreatureEndFrame(this);
    ShowGameOverWithoutHeroes();
    const bool cutScene = PlayerCutScenePlays();
    UpdateBarWindow(cutScene);
    TerrCharEndFrame(&Terr());
    PlayerUseNearbyObject(this, controls);
    UpdateHudTimer(cutScene);
    heroSwitchLock = 0;
}

// What came since the last frame: a fall too long to live through, the fire
// button's hold, the game's requests for a mask loss, every mask or Kelo, a
// point context area that holds the input, and a health pickup.
void FPSPlayer::TakeFrameRequests(GameControls *controls) {
    uint8_t *flags = GameSys.genFlags;
    if (airTime > 1000.0f)
        dead = 1;
    if (controls->buttons & CONTROL_FIRE)
        TimerCountDown(&fireHold);
    else
        fireHold = 0;
    if (flags[GF_DieNow] || loseMaskRequest) {
        flags[GF_DieNow] = 0;
        loseMaskRequest = 0;
        LoseMask();
    }
    if (flags[GF_AllAma]) {
        for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
            if (slotCharacters[slot] == PLAYER_NO_CHARACTER)
                continue;
            RestoreMask(slot);
            slotMarks[slot] = 0;
            if (!flags[GF_NoAutoMaskSelect])
                SelectHero(slot);
        }
        flags[GF_AllAma] = 0;
    }
    if (flags[GF_LotsKelo]) {
        flags[GF_LotsKelo] = 0;
        keloCount += 1000.0f;
        keloTotal += 1000.0f;
    }
    if (contextMode != 0 && PlayerContextAreaKind() == 2)
        PlayerFreezeInput(controls);
}

// The cool-downs run out; a respawn keeps the hero from harm until it ends.
// The fire request starts over and a health pickup is taken.
void FPSPlayer::CountDownCoolDowns() {
    uint8_t *flags = GameSys.genFlags;
    TimerCountDown(&actionCoolDown);
    TimerCountDown(&hurtCoolDown);
    if (respawnTimer > 0) {
        TimerCountDown(&respawnTimer);
        hurtCoolDown = 0.1f;
    } else if (!dead) {
        dying = 0;
    }
    fireRequest = 0;
    if (flags[GF_HealthPickup]) {
        flags[GF_HealthPickup] = 0;
        Collect(2, 0);
    }
}

void FPSPlayer::SetPitchLimits() {
    const float limit = PLAYER_PITCH_LIMIT * std::sqrt(lookScale);
    angles[PANG_PITCH_MIN] = static_cast<int16_t>(-limit);
    angles[PANG_PITCH_MAX] = static_cast<int16_t>(limit);
}

// Ground met after the landing delay ends a launch; during one the view
// tips down and the fall is held to a speed.
void FPSPlayer::UpdateLanding() {
    TerrChar &terr = Terr();
    if (landingDelay > 0)
        landingDelay -= FrameTiming.dt;
    else
        landingDelay = 0;
    if (terr.onGround && landingDelay <= 0) {
        if (launchInProgress && TheDownloadManager)
            TheDownloadManager->toy.Land();
        launchInProgress = 0;
        platformVelocity = VuVec{0, 0, 0, 0};
    }
    if (launchInProgress) {
        SeekAngle16(&angles[PANG_PITCH], PLAYER_LAUNCH_PITCH, FrameTiming.seek[SEEK_0_5]);
        if (terr.velocity.y < PLAYER_LAUNCH_LOWEST_VY)
            terr.velocity.y = PLAYER_LAUNCH_LOWEST_VY;
    }
}

// The wide-screen bars follow the context area where the game asks for it.
void FPSPlayer::UpdateWideScreen() {
    if (!GameSys.genFlags[GF_ContextWideScreen])
        return;
    if (GUIWindow *w = PlayerFindWindow("widescreen")) {
        if (contextMode == 1 && w->m_state == 0)
            w->SetState(1);
        else if (contextMode == 0 && w->m_state != 0)
            w->SetState(0);
    }
}

// Fire held fires once the hold after a hero switch has passed, or at once
// where the game keeps Kelo and fire apart; then the weapons run.
void FPSPlayer::FireWeapons(const GameControls *controls) {
    if (GameSys.genFlags[GF_DontCombineKeloFire])
        fireRequest |= (controls->buttons & CONTROL_FIRE) ? 1 : 0;
    else if (!fireBlocker && fireHold == 0)
        fireRequest |= (controls->buttons & CONTROL_FIRE) ? 1 : 0;
    PlayerUpdateWeapons(this);
}

// A hurt asked for this frame flashes, unless another flash shows, and sounds.
void FPSPlayer::PlayHurtSound() {
    if (!hurtSoundRequest)
        return;
    if (flashKind == 0) {
        flashKind = 3;
        flashTimer = 0.1f;
    }
    if (hurtSound >= 0)
        Audio_PlaySfx(hurtSound, &Position());
    hurtSoundRequest = 0;
}

void FPSPlayer::ShowGameOverWithoutHeroes() {
    for (int slot = 0; slot < PLAYER_SLOTS; slot++)
        if (slotCharacters[slot] != PLAYER_NO_CHARACTER && slotUnavailable[slot] == 0)
            return;
    if (GUIMaker *gui = PlayerGui())
        gui->SetWindowState("GameOver", 1);
}

// The hero bar hides in a cut-scene and shows once every Pelzo is held.
void FPSPlayer::UpdateBarWindow(bool cutScene) {
    if (!barWindow)
        return;
    const LevelRecord *level = LevelWorld;
    if (cutScene) {
        if (barWindow->m_state)
            barWindow->SetState(0);
    } else if (level && pelzoCount >= level->pelzos && level->pelzos > 0) {
        barWindow->SetState(1);
    }
}

// Outside cut-scenes the HUD shown for a while goes back to the game's
// setting, and Gold mode keeps the bar up.
void FPSPlayer::UpdateHudTimer(bool cutScene) {
    if (!cutScene && hudShowTimer > 0) {
        hudShowTimer -= FrameTiming.dt;
        if (hudShowTimer <= 0) {
            ShowHud(!GameSys.hudOff);
            hudShowTimer = 0;
        }
    }
    if ((goldModeActive || goldModeAvailable) && !GameSys.hudOff && !cutScene)
        ShowBarWindow();
}

bool FPSPlayer::RemoveDependancies(int kind, void *object) {
    if (kind == 1) {
        Forget(interaction, object);
        Forget(lookTarget, object);
        Forget(lockTarget, object);
        Forget(forcedTarget, object);
        Forget(aimTarget, object);
        Forget(aim.prevAimTarget, object);
        Forget(aim.actionTarget, object);
        Forget(aim.whiteTarget, object);
        Forget(aim.scopeTarget, object);
        if (fireBlocker == object)
            fireBlocker = nullptr;
        Forget(launchArea, object);
        if (actionArea == object) {
            actionArea = nullptr;
            nearbyObject = nullptr;
        }
    }
    return PlayerWeaponsRemoveDependancies(this, kind, object);
}

void FPSPlayer::Render(uint32_t viewFlags) {
    if (dead || PlayerRenderSkipped())
        return;
    if (!GameSys.genFlags[GF_PlayerShadow])
        ZoRndrSetShadowParams(nullptr, 0, 0, 0);
    PlayerDrawBody(this, viewFlags);
    if (!GameSys.genFlags[GF_NoToy])
        PlayerDrawWeapons(this, viewFlags);
    PlayerDrawDebugShapes(this);
    // The level manager's fog is the frame's own until it keeps one per level.
    UpdateMaskIcons();
}

void FPSPlayer::RenderOverlay(uint32_t viewFlags) {
    if (flashKind == 0 || dead || GameSys.genFlags[GF_NoToy] || PlayerRenderSkipped() ||
        (TheCutSceneManager && TheCutSceneManager->state != 0))
        return;
    PlayerDrawOverlay(this, viewFlags);
    PlayerDrawWeapons(this, viewFlags);
}

// Samples sit in a ring of 32; at most one is taken per frame, when the
// newest is older than the interval.
void FPSPlayer::RecordHistory() {
    const float now = GameSys.playTime;
    if (!(history[historyIndex].time + historyInterval < now))
        return;
    historyIndex = (historyIndex + 1) % PLAYER_HISTORY;
    HistorySample &s = history[historyIndex];
    s.position = Position();
    s.velocity = Terr().velocity;
    s.time = now;
}

// The oldest sample (the one after the newest) is never examined: it may be
// overwritten next.
void FPSPlayer::GetPastPosition(float secondsAgo, float scale, VuVec *out) const {
    const float now = GameSys.playTime;
    const float t = now - secondsAgo;
    int index = historyIndex;
    for (int n = 0; n < PLAYER_HISTORY - 1; n++) {
        const HistorySample &s = history[index];
        if (s.time < t) {
            const float k = (now - s.time) * scale;
            out->x = s.position.x + s.velocity.x * k;
            out->y = s.position.y + s.velocity.y * k;
            out->z = s.position.z + s.velocity.z * k;
            out->w = s.position.w;
            return;
        }
        index = index == 0 ? PLAYER_HISTORY - 1 : index - 1;
    }
}

int PlayerHealthSegments(float health, float maxHealth) {
    if (health <= 0)
        return 0;
    if (health >= maxHealth)
        return 9;
    return static_cast<int>(9.0f * health / maxHealth) + 1;
}

float FPSPlayer::GetHealthFraction() const {
    return character.maxHealth > 0 ? health / static_cast<float>(character.maxHealth) : 0.0f;
}

int FPSPlayer::GetSlotCharacter(int slot) const {
    if (slot == -1)
        slot = currentSlot;
    if (slot < 0 || slot >= PLAYER_SLOTS)
        return PLAYER_NO_CHARACTER;
    return slotCharacters[slot];
}

const CharAttrib *FPSPlayer::GetCharAttrib(int slot) const {
    const int id = GetSlotCharacter(slot);
    return id == PLAYER_NO_CHARACTER ? nullptr : CharAttribGet(id);
}
