// The player's heroes and masks: the seven slots and their characters, the
// order in which the held masks are switched through, selection by button,
// masks restored and collected, each slot's weapon made at construction.
// Gold mode and the level's ability areas join these steps with their own
// subsystems; until then no ability area is found.
#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "game/world/levelworld.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "zoerror.h"

void FPSPlayer::InitHeroes(int mode) {
    if (mode != 2) {
        for (int slot = 0; slot < PLAYER_SLOTS; slot++)
            slotCharacters[slot] = slot < HERO_SEVENTH ? slot : PlayerSeventhCharacter();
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
    PlayerHudState &hud = PlayerHud;
    hud.direction = count > hud.rotateCount ? 1 : count < hud.rotateCount ? -1 : 0;
    const int grew = count > hud.rotateCount;
    hud.rotateCount = count;
    return grew ? 1 : -1;
}

void FPSPlayer::SelectHero(int slot) {
    RotateMaskOrder(slot);
    if (slot >= 0 && slot < PLAYER_SLOTS && slot != currentSlot && weapons[slot])
        weapons[slot]->resetWord = 0;
    if (charAttrib && CharAttribForwardSpeed(charAttrib) == 0.0f)
        freeLookWeight = freeLookSmooth = freeLookTarget = 0;
    if (slot < 0 || slot >= PLAYER_SLOTS || slotCharacters[slot] == PLAYER_NO_CHARACTER) {
        ZO_ERROR("Invalid Character Slot");
        return;
    }
    currentSlot = slot;
    charAttrib = GetCharAttrib(slot);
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
    eyeOffset =
        VuVec{terr.up.x * (eye - terr.localOffset.y), terr.up.y * (eye - terr.localOffset.y),
              terr.up.z * (eye - terr.localOffset.y), 0};
    if (hudShowTimer == 0)
        ShowHud(!GameSys.hudOff);
    lossFade = slotUnavailable[slot] == 0 ? 0.0f : 1.0f;
}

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

void FPSPlayer::RestoreMask(int slot) {
    health = static_cast<float>(character.maxHealth);
    slotUnavailable[slot] = 0;
    TerrCharAddToScene(&Terr());
    for (int s : maskOrder)
        if (s == slot)
            return;
    for (int p = PLAYER_SLOTS - 1; p >= 0; p--) {
        if (maskOrder[p] == -1 && (p == 0 || maskOrder[p - 1] != -1)) {
            maskOrder[p] = slot;
            maskIcons[slot].state = 2;
            maskIcons[slot].fade = 0;
            return;
        }
    }
}

void FPSPlayer::SwitchHeroByButtons(GameControls *c) {
    const uint64_t moveFlags = Terr().flags;
    int wanted = -1;
    if (moveFlags & PLAYER_TERR_CLIMBING)
        wanted = HERO_BLACK;
    else if (moveFlags & PLAYER_TERR_BLUE)
        wanted = HERO_BLUE;
    else if (moveFlags & PLAYER_TERR_RED)
        wanted = HERO_RED;
    if (wanted >= 0) {
        if (wanted != currentSlot)
            SelectHero(wanted);
        return;
    }
    if (heroSwitchLock)
        return;
    auto pick = [&](int from, int to, int step) {
        for (int p = from; p != to; p += step) {
            const int s = maskOrder[p];
            if (s != -1 && slotUnavailable[s] == 0)
                return s;
        }
        return maskOrder[0];
    };
    int slot = -1;
    if (c->buttons & (CONTROL_NEXT_HERO | CONTROL_PREV_HERO))
        PlayerStopWeaponEffects(this);
    if (c->buttons & CONTROL_NEXT_HERO)
        slot = pick(1, PLAYER_SLOTS, 1);
    else if (c->buttons & CONTROL_PREV_HERO)
        slot = pick(PLAYER_SLOTS - 1, 0, -1);
    if (slot >= 0)
        SelectHero(slot);
}

void FPSPlayer::Collect(int category, int) {
    if (category == 2) { // health
        health = static_cast<float>(character.maxHealth);
        SetFlash(2);
        if (soundIds[PSND_HEALTH] >= 0)
            PlayerPlaySound(soundIds[PSND_HEALTH], &Position());
    }
}

void FPSPlayer::SetInteraction(void *object) {
    interaction = object;
}

// Gold mode needs Kelo pickups and the level's abilities their areas: both
// come with the pickups and the level features.
void FPSPlayer::UpdateGoldMode() {}
void FPSPlayer::UpdateAbilities() {}
