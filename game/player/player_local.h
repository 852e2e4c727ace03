#pragma once
// What the player's files share: the creature and terrain-character bits the
// player uses, and the few questions it asks of the rest of the game (the
// interface, cut-scenes, the level's context areas, the camera, weapons and
// the character model), each answered for what exists so far.
#include <cstdint>

#include "FPSPlayer.h"
#include "game/framework/charattrib.h"
#include "zomath.h"

class GUIMaker;
struct GUIWindow;
struct GameControls;

// Terrain-character movement flags the player reads.
constexpr uint64_t PLAYER_TERR_SETTLING = 1ull << 32;
constexpr uint64_t PLAYER_TERR_CLIMBING = 1ull << 34; // the Black hero's ability
constexpr uint64_t PLAYER_TERR_BLUE = 1ull << 35;
constexpr uint64_t PLAYER_TERR_RED = 1ull << 36;

inline VuVec &Row(VuMtx &m, int r) {
    return *reinterpret_cast<VuVec *>(m.m[r]);
}
inline const VuVec &Row(const VuMtx &m, int r) {
    return *reinterpret_cast<const VuVec *>(m.m[r]);
}

// The hero's attribute values the movement reads.
inline float CharAttribForwardSpeed(const CharAttrib *a) {
    return a->WalkSpeed;
}
inline float CharAttribStrafeSpeed(const CharAttrib *a) {
    return a->SideStepSpeed;
}
inline float CharAttribTurnRate(const CharAttrib *a) {
    return a->TurnSpeed;
}
inline float CharAttribEyeHeight(const CharAttrib *a) {
    return a->StandHeight;
}
inline const char *CharAttribHeroWindow(const CharAttrib *a) {
    return a->HudBorderName;
}

GUIMaker *PlayerGui();                     // null without the interface
GUIWindow *PlayerFindWindow(const char *); // null without the interface or the window
bool PlayerCutScenePlays();
bool PlayerRenderSkipped(); // the VFX editor edits or a cut-scene camera drives the view
bool PlayerLevelForbidsRadar();
const uint8_t *PlayerOptions(); // the game's option record; null while none exists
int PlayerSeventhCharacter();   // the download manager's seventh character; 13 none
void PlayerPlaySound(int id, const VuVec *at);

// The level's current context move: 0 none, 1 a corridor or centre line
// the player strafes along, 2 a point that holds the player; its blend.
int PlayerContextAreaKind();
float PlayerContextAreaFactor();
int PlayerContextGuide(const VuMtx *at, VuVec *point, VuVec *direction, int *kind, float *factor,
                       int *flag); // 0: no rail here
float PlayerViewFactor();          // of the current area; 1.0 without one
// The level's ground points along its context camera path ahead (at most
// three, 2.0 apart); none outside a camera area with a path.
int PlayerLookAheadPoints(const VuMtx *camera, VuVec points[3]);

void PlayerFreezeInput(GameControls *c); // sticks, fire, action and boost cleared
void PlayerBoxFromExtents(FPSPlayer *p);
void PlayerSyncBody(FPSPlayer *p); // the physics body follows the position
// Fills the camera matrix through the game camera; false when none exists.
bool PlayerFollowCamera(FPSPlayer *p, VuMtx *out, float factor);
bool PlayerAutoStrafe(const FPSPlayer *p);
void PlayerCreatureEndFrame(FPSPlayer *p); // the free-move request becomes last frame's
// What the terrain movement and the cameras reach of the player; null: none.
void PlayerInstallLink(FPSPlayer *p);

// The hero slots' weapons: made and armed at construction, reset with the
// player, triggered and updated once per frame, drawn in the player's passes.
void PlayerMakeWeapons(FPSPlayer *p);
void PlayerResetWeapons(FPSPlayer *p);
void PlayerDestroyWeapons(FPSPlayer *p);
void PlayerStopWeaponEffects(FPSPlayer *p); // the current hero's
void PlayerUpdateWeapons(FPSPlayer *p);
void PlayerDrawWeapons(FPSPlayer *p, uint32_t viewFlags);
bool PlayerWeaponsRemoveDependancies(FPSPlayer *p, int kind, void *object);
void PlayerDrawBody(FPSPlayer *p, uint32_t viewFlags);
// The character model: its idle timer restarts on input; its action,
// placement, face and weapon are updated once per frame.
void PlayerModelInput(FPSPlayer *p, const GameControls *c);
void PlayerUpdateModel(FPSPlayer *p);
void PlayerDrawOverlay(FPSPlayer *p, uint32_t viewFlags);
void PlayerDrawDebugShapes(FPSPlayer *p);
void PlayerUseNearbyObject(FPSPlayer *p, const GameControls *c);
