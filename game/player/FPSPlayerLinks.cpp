// The player's questions to the rest of the game, each answered for what
// exists: the interface's windows, cut-scene state, the level's context
// areas, the game camera, the terrain movement's link to the player, and
// the body and debug drawing. Weapons and the character model are not in
// yet: a slot holds no weapon and nothing is drawn for the model.

#include "Camera.h"
#include "game/cutscene/CutSceneManager.h"
#include "FPSPlayer.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "game/framework/support.h"
#include "game/world/TargetManager.h"
#include "game/world/levelworld.h"

namespace {

constexpr float LOOKAHEAD_SPACING = 2.0f;
constexpr int BROWN_SLOT = 4;
constexpr int USABLE_CREATURE = 1, USABLE_OBJECT = 3; // target owner kinds
constexpr uint32_t USED_MARK = 0x100;                 // set on an object's target when used
constexpr int CONTEXT_MOVE_POINT = 2;                 // the level's Point moves

int CurrentMoveKind() {
    return TheLevelWorld ? TheLevelWorld->GetContextMoveKind() : -1;
}

float LinkHealth(const FPSPlayer *p) {
    return p->health;
}
void LinkSetHealth(FPSPlayer *p, float health) {
    p->SetHealth(health, 0);
}
void LinkPlace(FPSPlayer *p, const VuMtx *at) {
    p->PlaceAt(at);
}

} // namespace

GUIMaker *PlayerGui() {
    return GameSys.genFlags && GameSys.genFlags[GF_NoGui] ? nullptr : GuiMaker.maker;
}

GUIWindow *PlayerFindWindow(const char *name) {
    GUIMaker *gui = PlayerGui();
    return gui ? gui->FindWindow(name, 1) : nullptr;
}

bool PlayerCutScenePlays() {
    return TheCutSceneManager && TheCutSceneManager->state > 0;
}

bool PlayerRenderSkipped() {
    return TheCutSceneManager && TheCutSceneManager->DrivesView();
}

// The level manager's level flags are not read yet: nothing forbids the radar.
bool PlayerLevelForbidsRadar() {
    return false;
}

// The options record belongs to the saves; until it exists the vertical
// look stays inverted as at a fresh start.
const uint8_t *PlayerOptions() {
    return nullptr;
}

// The download manager chooses no seventh character yet.
int PlayerSeventhCharacter() {
    return PLAYER_NO_CHARACTER;
}

void PlayerPlaySound(int id, const VuVec *at) {
    if (id >= 0)
        Audio_PlaySfx(id, at);
}

int PlayerLookAheadPoints(const VuMtx *camera, VuVec points[3]) {
    if (!TheLevelWorld || !camera)
        return 0;
    // Off the path's ground the path gives -1: no points to look at.
    const int n = TheLevelWorld->GetContextCameraPath(camera, points, 3, LOOKAHEAD_SPACING);
    return n > 0 ? n : 0;
}

// Point moves hold the player and take the sticks; the corridor and centre
// moves let it strafe.
int PlayerContextAreaKind() {
    const int kind = CurrentMoveKind();
    return kind < 0 ? 0 : kind == CONTEXT_MOVE_POINT ? 2 : 1;
}
float PlayerContextAreaFactor() {
    return TheLevelWorld ? TheLevelWorld->GetContextMoveBlend() : 0.0f;
}
// The rail under a context move is the move's own steering, which answers
// through the level manager's context moves; none steers here yet.
int PlayerContextGuide(const VuMtx *, VuVec *, VuVec *, int *, float *, int *) {
    return 0;
}
float PlayerViewFactor() {
    return TheLevelWorld ? TheLevelWorld->GetContextCameraValue() : 1.0f;
}

void PlayerFreezeInput(GameControls *c) {
    c->moveX = c->moveY = c->lookX = c->lookY = 0;
    c->buttons &= ~(CONTROL_FIRE | CONTROL_ACTION | CONTROL_ACTION_HELD | CONTROL_BOOST);
}

void PlayerBoxFromExtents(FPSPlayer *p) {
    const VuVec &at = p->Position();
    const VuVec &e = p->Terr().extents;
    p->character.boundsMin = ZoVec{at.x - e.x, at.y - e.y, at.z - e.z};
    p->character.boundsMax = ZoVec{at.x + e.x, at.y + e.y, at.z + e.z};
}

void PlayerSyncBody(FPSPlayer *p) {
    RigidBody *body = p->Terr().body;
    if (!body)
        return;
    VuMtx *m = body->GetTransform();
    Row(*m, 3) = VuVec{p->Position().x, p->Position().y, p->Position().z, 1.0f};
    body->UpdateTransform();
}

bool PlayerFollowCamera(FPSPlayer *p, VuMtx *out, float factor) {
    Camera *camera = MainGameCamera;
    if (!camera)
        return false;
    CameraPlayerView &v = p->cameraView;
    v.terr = &p->Terr();
    v.zoom = 1.0f;
    v.pitch[0] = p->angles[PANG_PITCH];
    v.pitch[1] = p->angles[PANG_TERRAIN_PITCH];
    v.pitch[2] = p->angles[PANG_TARGET_PITCH];
    v.cameraOffset = p->eyeOffset;
    v.scale = PLAYER_SCALE;
    v.heroFov = p->charAttrib ? p->charAttrib->FOV : 0.0f;
    camera->FollowPlayer(&v, out, factor); // hands back its last good matrix
    return true;
}

void PlayerCreatureEndFrame(FPSPlayer *p) {
    uint64_t &f = p->character.moveFlags;
    f = (f & PLAYER_STATE_FREEMOVE) ? f | PLAYER_STATE_FREEMOVE_PREV
                                    : f & ~PLAYER_STATE_FREEMOVE_PREV;
    f &= ~PLAYER_STATE_FREEMOVE;
}

void PlayerInstallLink(FPSPlayer *p) {
    PlayerLink &link = TerrChars.player;
    if (!p) {
        link = PlayerLink{};
        return;
    }
    link.terr = &p->Terr();
    link.owner = &p->character.owner;
    link.characterIndex = nullptr; // which edge walls a hero passes comes with the abilities
    link.health = LinkHealth;
    link.setHealth = LinkSetHealth;
    link.place = LinkPlace;
}

void PlayerDrawDebugShapes(FPSPlayer *p) {
    const uint8_t *flags = GameSys.genFlags;
    if (flags[GF_CreatureGeom] && p->Terr().body)
        p->Terr().body->DebugDraw();
    if (flags[GF_CreatureSphere])
        TerrCharDebugDraw(&p->Terr());
}

// The Brown hero uses the object at hand: held on from one frame to the
// next, pressed to start. A used creature is acted on (its own target names
// it); a used object's target is marked.
void PlayerUseNearbyObject(FPSPlayer *p, const GameControls *c) {
    if (!p || !c || p->currentSlot != BROWN_SLOT)
        return;
    Target *t = static_cast<Target *>(p->nearbyObject);
    Creature *creature = t ? t->creatureLinks[0] : nullptr;
    if (creature == &p->character)
        creature = nullptr;
    const int kind = creature ? USABLE_CREATURE : t ? t->ownerKind : 0;
    if (kind != USABLE_CREATURE && kind != USABLE_OBJECT) {
        p->usedObjects[0] = nullptr;
        return;
    }
    const uint32_t button = p->usedObjects[0] == t ? CONTROL_ACTION_HELD : CONTROL_ACTION;
    if (!(c->buttons & button)) {
        p->usedObjects[0] = nullptr;
        return;
    }
    if (kind == USABLE_CREATURE && creature)
        Creature::Zidiruved(creature);
    else if (kind == USABLE_OBJECT)
        t->flags |= USED_MARK;
    p->usedObjects[0] = t;
    p->SetInteraction(t);
}
