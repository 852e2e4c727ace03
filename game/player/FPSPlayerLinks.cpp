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
// How far out along a context move's side axis its rail point lies: far
// enough that the player's offset from the stand barely turns it.
constexpr float GUIDE_REACH = 100.0f;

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
// The level's current context move steers by a matrix: where the player is to
// stand and which way it is to face. The player follows a rail instead: it is
// pulled along the rail's direction until it is level with the rail point,
// strafes along that direction and turns to keep the rail point on its side.
// A Point move pulls along its facing towards where it stands; a corridor or
// a centre line lets the player strafe along its side axis. Either way the
// rail point lies far out along the side axis from where the move stands, so
// that the turning brings the player round to the move's facing and the pull
// along the facing stays the distance to its stand.
int PlayerContextGuide(const VuMtx *at, VuVec *point, VuVec *direction, int *kind, float *factor,
                       int *flag) {
    if (!TheLevelWorld || !at)
        return 0;
    VuMtx out;
    if (!TheLevelWorld->ApplyContextMove(*at, &out))
        return 0;
    const int area = PlayerContextAreaKind(); // the steering may have dropped the move
    if (area == 0)
        return 0;
    const VuVec &side = Row(out, 0);
    const VuVec &stand = Row(out, 3);
    const VuVec &rail = area == 2 ? Row(out, 2) : side;
    if (point)
        *point = VuVec{stand.x + side.x * GUIDE_REACH, stand.y + side.y * GUIDE_REACH,
                       stand.z + side.z * GUIDE_REACH, 1.0f};
    if (direction)
        *direction = VuVec{rail.x, rail.y, rail.z, 0.0f};
    if (kind)
        *kind = area;
    if (factor)
        *factor = PlayerContextAreaFactor();
    if (flag)
        *flag = 0; // a level's moves pull whatever the player's heading
    return 1;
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
