// Shootable instances: their set-up from the SHOOTABLE records, the stages
// that turn into shootables and the template constructions that shootables
// turn into; the post-load look-ups, the reset and the per-frame update.
// Everything is carved from the level pool at set-up and lives until the
// level is dropped; nothing is allocated per frame.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "LevelManager.h"
#include "RadarManager.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/player/FPSPlayer.h"
#include "game/services/EffectsManager.h"
#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gcutscn.h"
#include "gameapi/vfx/vfx_sys.h"
#include "levconstruct.h"
#include "levelmgr_local.h"
#include "levshootable.h"
#include "zoapi.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zoplane.h"
#include "zoportal.h"
#include "zospecial.h"
#include "zostring.h"

namespace {
constexpr int PARTS_MAX = 64; // parts one instance gathers before they go to the pool
constexpr int GF_SCALE_VORTEX = 21;
constexpr int COLOUR_BLUE = 1; // COLOUR_BROWN is the constructions'
constexpr uint32_t KIND_WHITE = 8;

Puzzle *Constructions() {
    return LevelWorld ? LevelWorld->controlLists.puzzles : nullptr;
}
Shootable *Records() {
    return LevelWorld ? LevelWorld->controlLists.shootables : nullptr;
}

// The name with its '*' replaced by the text, into out (size bytes).
void Expand(char *out, int size, const char *name, const char *wild) {
    // Only the first star is replaced; a later one is copied as it stands. "crate*" with "01"
    // gives "crate01", a null text simply drops the star, and a null name gives an empty string.
    // Output that does not fit is cut at size.
    const char *star = name ? std::strchr(name, '*') : nullptr;
    if (!star) {
        std::snprintf(out, size_t(size), "%s", name ? name : "");
        return;
    }
    std::snprintf(out, size_t(size), "%.*s%s%s", int(star - name), name, wild ? wild : "",
                  star + 1);
}

char *PoolString(PoolRecord *poolTop, uint32_t poolEnd, const char *text) {
    // One byte more than the length, for the terminator. A pool with no room gives null, so an
    // instance's name can be null.
    const uint32_t n = uint32_t(std::strlen(text)) + 1;
    auto *s = static_cast<char *>(LevelTake(poolTop, poolEnd, n, 1));
    if (s)
        std::memcpy(s, text, n);
    return s;
}

// Constructed in place in pool memory, so the object must not be deleted on its own; it goes with
// the level. Null when the pool has no room.
SpecialObject *NewSpecialObject(PoolRecord *poolTop, uint32_t poolEnd, const ZoHSpecial &h) {
    void *at = LevelTake(poolTop, poolEnd, sizeof(SpecialObject), 16);
    return at ? new (at) SpecialObject(h) : nullptr;
}

Rigid *RigidOf(EditorObject *o) {
    return dynamic_cast<Rigid *>(o);
}

KovoScene *World() {
    return Scene.world;
}

bool InWorld(const RigidBody *b) {
    return b && b->Is(RIGIDBODY_INSCENE);
}

// Whether white alone can hurt it: its colour kinds are exactly white.
bool WhiteOnly(const Shootable *r) {
    // The record must have the white bit and no other colour bit. Bits outside KIND_COLOURS are
    // masked off first and make no difference.
    return r && (r->vulnerable & KIND_COLOURS) == KIND_WHITE;
}

bool RoomHidden(int room) {
    // A room that is unknown (-1) or out of range counts as not hidden, as does every room while
    // there is no visibility table, so a shootable without a room is still updated and offered as
    // a target.
    return room >= 0 && room < GameSys.roomCount && GameSys.roomVis && !GameSys.roomVis[room];
}

// Positions and matrices of specials may lie at any word (static special
// records are 76 bytes apart): copied out, never read in place.
VuVec PositionOf(EditorObject *o) {
    // An object without a position reads as the origin. That cannot be told from a real origin, so
    // callers that would write the value back test HasPosition first.
    VuVec v{0, 0, 0, 1};
    if (const VuVec *p = o ? o->GetPosition() : nullptr)
        std::memcpy(&v, p, 3 * sizeof(float));
    return v;
}
bool HasPosition(EditorObject *o) {
    return o && o->GetPosition();
}

VuVec Position(const ShootableInstance *s) {
    return {s->placement.m[3][0], s->placement.m[3][1], s->placement.m[3][2], 1};
}

// Every intact part off its position by one random offset that dies down
// with the wobble time left; back in place once it has run out.
void Wobble(ShootableInstance *s) {
    // The time left scales the offset: with 2 seconds to go each axis shifts by at most 0.15, with
    // 1 second by at most 0.075. Once no time is left the offset stays zero, and clearing
    // wobbleEnd stops UpdateShootables from calling again after this last write.
    const float left = s->wobbleEnd - GameSys.playTime;
    VuVec off{};
    if (left > 0.0f) {
        off.x = (ZoRandFloat() - 0.5f) * 0.15f * left;
        off.y = (ZoRandFloat() - 0.5f) * 0.15f * left;
        off.z = (ZoRandFloat() - 0.5f) * 0.15f * left;
    } else {
        s->wobbleEnd = 0;
    }
    for (int k = 0; k < s->intactCount; k++) {
        EditorObject *o = s->intact[k];
        if (!HasPosition(o))
            continue;
        const VuVec p = PositionOf(o);
        o->SetWorldPosition({p.x + off.x, p.y + off.y, p.z + off.z, 1});
    }
}

uint32_t CountStagesBecoming(Puzzle *c) {
    uint32_t n = 0;
    for (PuzzleStage *st = c->firstStage; st; st = st->next)
        if (st->becomeShootable[0])
            n++;
    return n;
}

// The slots a copy of the record's BECOMEPUZZLE template needs: one per
// stage that turns into a shootable, at least one.
int SlotsForCopy(const Shootable *r) {
    // SetupShootables uses this number twice, to size the array and to hand out slots, so both
    // must get the same answer. A template with three such stages needs 3; one that has none, or a
    // name with no matching template, still takes 1.
    if (!r->becomePuzzle)
        return 0;
    Puzzle *t = LevelManager::FindRefOnlyConstruction(r->becomePuzzle);
    const int n = t && (t->flags & PUZZLE_REFONLY) ? int(CountStagesBecoming(t)) : 0;
    return n > 1 ? n : 1;
}
} // namespace

// Compares names without regard to case and returns the first match in list order. A null name or
// no loaded level gives null.
Shootable *LevelManager::FindShootableRecord(const char *name) {
    for (Shootable *r = Records(); r && name; r = r->next)
        if (r->name && ZoStrICmp(r->name, name) == 0)
            return r;
    return nullptr;
}

void LevelManager::ForgetDefaultShootable() {
    if (!LevelWorld)
        return;
    // The walk keeps the address of the link rather than of the record, so removing the head needs
    // no case of its own. Clearing the record's own link leaves it pointing at nothing in the list
    // it left.
    for (Shootable **at = &LevelWorld->controlLists.shootables; *at; at = &(*at)->next)
        if (*at == &shootableDefault) {
            *at = shootableDefault.next;
            shootableDefault.next = nullptr;
            return;
        }
}

// Gives the part that stands for the whole instance, or null when the index is out of range, the
// array is missing or the part has no matrix to read.
EditorObject *ShootableTargetPart(const ShootableInstance *s) {
    EditorObject *part =
        s->intactCount > 0 && s->targetPart >= 0 && s->targetPart < s->intactCount && s->intact
            ? s->intact[s->targetPart]
            : nullptr;
    return part && part->GetMatrix() ? part : nullptr;
}

// Refreshes the placement and then the box built from it. A given position wins and sets an
// unrotated placement; otherwise the target part's matrix is copied. If neither is to be had, a
// message is printed and the old placement stays.
void FindShootable(ShootableInstance *s, const VuVec *position) {
    if (position) {
        ZoMtxIdentity(&s->placement);
        s->placement.m[3][0] = position->x;
        s->placement.m[3][1] = position->y;
        s->placement.m[3][2] = position->z;
    } else {
        EditorObject *part = ShootableTargetPart(s);
        const VuMtx *m = part ? part->GetMatrix() : nullptr;
        if (m) {
            std::memcpy(static_cast<void *>(&s->placement), m, sizeof(VuMtx));
        } else {
            const Shootable *r = s->record;
            // The target part may come from a stage and so have an index beyond the record's own
            // object list; entry 0 is then used for the message.
            const int k = s->targetPart >= 0 && s->targetPart < SHOOT_OBJS ? s->targetPart : 0;
            ZoDebugMsgProlog("levelmgr", __LINE__)("FindShootable: special object \"%s\" not found",
                                                   r && r->objects[k][0] ? r->objects[k][0] : "");
        }
    }
    ShootableComputeBox(s);
}

// Boxes the instance along the world axes around its placement. UpdateShootables calls for this
// again, through FindShootable, while a rigid part is awake, so that the bounds move with it.
void ShootableComputeBox(ShootableInstance *s) {
    const float *t = s->placement.m[3];
    float h[3];
    const Shootable *r = s->record;
    if (r && (r->flags & SHOOT_COLLRADIUSVEC)) {
        const float v[3] = {r->collRadiusVec.x, r->collRadiusVec.y, r->collRadiusVec.z};
        // Each world half-extent sums the absolute share of the three local axes, which gives the
        // smallest upright box around the turned one. Half-sizes 1, 2, 3 turned a quarter about y
        // become 3, 2, 1.
        for (int k = 0; k < 3; k++)
            h[k] = std::fabs(s->placement.m[0][k]) * v[0] + std::fabs(s->placement.m[1][k]) * v[1] +
                   std::fabs(s->placement.m[2][k]) * v[2];
    } else {
        // The scale stretches the height alone: radius 2 with scale 1.5 gives half-extents 2, 3,
        // 2. An instance without a record gets 1 on every axis.
        const float rad = r ? r->collRadius : 1.0f, sc = r ? r->collRadiusScale : 1.0f;
        h[0] = rad;
        h[1] = rad * sc;
        h[2] = rad;
    }
    s->boxMin = {t[0] - h[0], t[1] - h[1], t[2] - h[2], 1};
    s->boxMax = {t[0] + h[0], t[1] + h[1], t[2] + h[2], 1};
}

// Works in two passes over the same lists: the first counts the slots, the second fills them. The
// array is taken once at its full size because targets keep pointers into its elements, so it
// cannot be moved or grown later. A change to what one pass skips must be made in the other too.
void LevelManager::SetupShootables(PoolRecord *poolTop, uint32_t poolEnd) {
    OrderRefOnlyConstructions();
    shootableSize = shootableCount = 0;
    shootables = nullptr;
    LevelMgr.plinth = LevelMgr.spinningArms = LevelMgr.core = ZoHSpecial{};
    if (theEffectsManager) {
        theEffectsManager->FindThing("Smallvortex_plinth", &LevelMgr.plinth);
        theEffectsManager->FindThing("Spinning_arms", &LevelMgr.spinningArms);
        theEffectsManager->FindThing("CORE", &LevelMgr.core);
    }
    // The default record, which a stage may name in BECOMESHOOTABLE.
    Shootable &d = shootableDefault;
    d = Shootable{};
    d.name = "Default*";
    d.flags = SHOOT_REFONLY | SHOOT_TARGETABLE;
    d.detonatePart = "GenericEffectA";
    d.hits = 25;
    d.keloPickupsMin = 10;
    d.keloPickupsMax = 20;
    d.keloTarget = 100;
    d.vulnerable = SHOOT_VULNERABLE_DEFAULT;
    d.wobbleScale = 1.0f;
    d.collRadius = d.collRadiusScale = 1.0f;
    if (LevelWorld) {
        bool listed = false;
        for (Shootable *r = Records(); r; r = r->next)
            listed |= r == &d;
        if (!listed) {
            // Once in the list the default is found by name like any other record. Its
            // SHOOT_REFONLY flag keeps the loops below from counting it, instancing it or adding
            // it as an objective.
            d.next = LevelWorld->controlLists.shootables;
            LevelWorld->controlLists.shootables = &d;
        }
    }
    // Count.
    int count = 0;
    for (Shootable *r = Records(); r; r = r->next) {
        if (r->flags & SHOOT_REFONLY)
            continue;
        if (r->objectCount > 0 && r->objects[0][0]) {
            const int n = ZoSpecialFindMultiWild(LevelScene(), nullptr, nullptr, r->objects[0][0],
                                                 SHOOT_MATCHES_MAX, 0);
            // Each match needs its own slot plus those of its construction copy. Three matches
            // whose template has two stages that turn into shootables need 3 + 3 * 2 = 9.
            count += n + n * SlotsForCopy(r);
        }
        // The progress bits double as the objective's order number, and zero means no objective.
        // One is added per record, however many instances it has.
        if (r->flags & SHOOT_PROGRESS_MASK)
            AddObjective(r, OBJECTIVE_SHOOTABLE, int16_t(r->flags & SHOOT_PROGRESS_MASK));
    }
    // Template constructions are counted as well, since the filling loop below does not leave them
    // out either.
    for (Puzzle *c = Constructions(); c; c = c->next)
        count += int(CountStagesBecoming(c));
    // The editor's Shootable objects as records of the level pool; each
    // counts its matches, as it is filled with one instance per match.
    editorShootables = nullptr;
    editorShootableCount = 0;
    const int editors = LevelMgr.editorShootableCount && LevelMgr.editorShootableRecord
                            ? LevelMgr.editorShootableCount()
                            : 0;
    if (editors > 0 && poolTop) {
        editorShootables = static_cast<Shootable *>(
            LevelTake(poolTop, poolEnd, uint32_t(editors) * sizeof(Shootable), 16));
        for (int i = 0; editorShootables && i < editors; i++) {
            Shootable &r = editorShootables[i];
            r = Shootable{};
            LevelMgr.editorShootableRecord(i, &r);
            if (r.objectCount > 0 && r.objects[0][0])
                count += ZoSpecialFindMultiWild(LevelScene(), nullptr, nullptr, r.objects[0][0],
                                                SHOOT_MATCHES_MAX, 0);
        }
        // Set only once the array exists, so the later loops over the editor's records do not run
        // when the pool had no room.
        if (editorShootables)
            editorShootableCount = editors;
    }
    if (count <= 0 || !poolTop)
        return;
    auto *array = static_cast<ShootableInstance *>(
        LevelTake(poolTop, poolEnd, uint32_t(count) * sizeof(ShootableInstance), 16));
    if (!array)
        return;
    // Zeroed so that a slot left unfilled, say because a stage names an unknown record, has a null
    // record. The update and the reset skip such slots, which is why they can run to
    // shootableSize.
    std::memset(static_cast<void *>(array), 0, size_t(count) * sizeof(ShootableInstance));
    shootables = array;
    shootableSize = count;
    // Fill.
    int slot = 0;
    for (Shootable *r = Records(); r; r = r->next)
        if (!(r->flags & SHOOT_REFONLY))
            slot = InstanceShootableSpecials(r, poolTop, poolEnd, slot);
    for (Puzzle *c = Constructions(); c; c = c->next)
        for (PuzzleStage *st = c->firstStage; st; st = st->next) {
            // The first string names the record, the second is the text put in place of the star
            // in its names.
            if (!st->becomeShootable[0] || slot >= shootableSize)
                continue;
            Shootable *r = FindShootableRecord(st->becomeShootable[0]);
            if (!r)
                continue;
            InitShootable(r, st->becomeShootable[1], st, poolTop, poolEnd, &shootables[slot],
                          nullptr);
            StageRunOf(st).becomes = &shootables[slot];
            slot++;
        }
    for (int i = 0; i < editorShootableCount; i++)
        slot = InstanceShootableSpecials(&editorShootables[i], poolTop, poolEnd, slot);
    // The copies of template constructions that shootables turn into: the
    // slot after the instance's own is reserved for the copy's stage.
    const int filled = slot;
    // The end is fixed before any copy is made, so the shootables that the copies bring with them
    // are not looked at for further copies. Copies take the slots that follow the last one filled,
    // k at a time.
    for (int i = 0; i < filled; i++) {
        ShootableInstance *s = &shootables[i];
        if (!s->record || !s->record->becomePuzzle || s->sourceConstruction)
            continue;
        const int k = SlotsForCopy(s->record);
        if (slot + k > shootableSize)
            break;
        // The copy stands where its shootable stands, so the placement must already have been set
        // by InitShootable.
        const VuVec at = Position(s);
        s->instancedConstruction = InstanceConstruction(s->record->becomePuzzle, at, s, poolTop,
                                                        poolEnd, &shootables[slot]);
        slot += k;
    }
}

// Fills one slot per object that matches the record's first intact name and returns the next free
// slot. The text matched by the star goes to InitShootable, which uses it to find the other parts
// of the same instance.
int LevelManager::InstanceShootableSpecials(Shootable *r, PoolRecord *poolTop, uint32_t poolEnd,
                                            int slot) {
    // One buffer shared by all calls; each call overwrites it, so the matches must be used up
    // before the next.
    static ZoSpecialMatch matches[SHOOT_MATCHES_MAX];
    int n = 0;
    if (r->objectCount > 0 && r->objects[0][0])
        n = ZoSpecialFindMultiWild(LevelScene(), nullptr, matches, r->objects[0][0],
                                   SHOOT_MATCHES_MAX, 0);
    ShootableRun &run = ShootableRunOf(r);
    run.instances = uint8_t(n);
    run.destroyedCount = 0;
    for (int i = 0; i < n && slot < shootableSize; i++, slot++)
        InitShootable(r, matches[i].text, nullptr, poolTop, poolEnd, &shootables[slot], nullptr);
    return slot;
}

// Binds a record to one slot: gathers the parts, finds the room, sets up the target and takes the
// first placement. The parts come from the stage's cutscene, from the record's object list or from
// both. Without a record or a slot nothing is counted or changed.
void LevelManager::InitShootable(Shootable *r, const char *wild, PuzzleStage *stage,
                                 PoolRecord *poolTop, uint32_t poolEnd, ShootableInstance *s,
                                 const VuVec *position) {
    if (!r || !s)
        return;
    shootableCount++;
    LevelMgr.shootableInstances++;
    // -1 means not chosen yet. A stage part whose name begins with "TargetMe" comes first, then
    // the first intact part from the record's list, then index 0.
    s->targetPart = -1;
    s->record = r;
    s->intactCount = s->brokenCount = 0;
    char name[128];
    Expand(name, int(sizeof name), r->name, wild);
    s->name = PoolString(poolTop, poolEnd, name);

    // Gathered here first because the number of parts is not known beforehand; arrays of the exact
    // size are taken from the pool below.
    EditorObject *intact[PARTS_MAX], *broken[PARTS_MAX];
    int ni = 0, nb = 0;
    if (stage) {
        s->sourceConstruction = stage->puzzle;
        ZoGCutSceneInst *inst = StageRunOf(stage).instance;
        const ZoGCutRigidSys *rigids = inst && inst->image ? inst->image->rigids : nullptr;
        for (int i = 0; rigids && inst->rigid && i < rigids->count && ni < PARTS_MAX; i++) {
            const ZoHSpecial &h = inst->rigid[i].handle;
            // Parts with "NoShoot" anywhere in their name, in any case, are left out, and so are
            // specials that do not exist.
            const char *partName = ZoSpecialGetName(&h);
            if (!ZoSpecialExists(&h) || (partName && ZoStrIStr(partName, "NoShoot")))
                continue;
            SpecialObject *o = NewSpecialObject(poolTop, poolEnd, h);
            if (!o)
                break;
            if (partName && ZoStrNICmp(partName, "TargetMe", 8) == 0)
                s->targetPart = ni;
            intact[ni++] = o;
        }
    }
    for (int k = 0; k < r->objectCount && k < SHOOT_OBJS; k++)
        for (int side = 0; side < 2; side++) {
            // Index 0 of each pair names the intact object, index 1 the broken one. The two lists
            // fill independently, so the same position in them need not mean the same pair.
            const char *objName = r->objects[k][side];
            int &n = side ? nb : ni;
            if (!objName || n >= PARTS_MAX)
                continue;
            char full[128];
            Expand(full, int(sizeof full), objName, wild);
            EditorObject *found = FindObjectByName(&TheEdObjectTypes, full);
            if (!found)
                continue;
            EditorObject *part = found;
            if (found->kind == 1) {
                auto *special = static_cast<SpecialObject *>(found);
                // With a mass the part becomes a rigid object and the placed special is hidden,
                // since the body now carries it. An intact body joins the physics world at once; a
                // broken one is not added here.
                if (r->kovoMass > 0.0f) {
                    Rigid *rigid = MakeShootablePartDynamic(special, r->kovoMass);
                    if (!rigid)
                        continue;
                    if (!side && World())
                        World()->AddBody(rigid->body);
                    ZoSpecialSetVisible(&special->handle, 0);
                    ZoSpecialSetUserFlag(&special->handle, 0);
                    part = rigid;
                } else {
                    part = NewSpecialObject(poolTop, poolEnd, special->handle);
                    if (!part)
                        continue;
                }
            }
            // Taken before the count moves on, so n is the index this part is about to get. After
            // three stage parts with no "TargetMe" among them, the record's first intact part
            // becomes target 3.
            if (!side && s->targetPart < 0)
                s->targetPart = n;
            (side ? broken : intact)[n++] = part;
        }
    if (s->targetPart < 0)
        s->targetPart = 0;
    // From here on a count and its array go together: if the pool has no room the count drops to
    // 0, so loops over the parts do not touch a null array.
    s->intactCount = ni;
    s->brokenCount = nb;
    s->intact = s->broken = nullptr;
    if (ni) {
        s->intact = static_cast<EditorObject **>(
            LevelTake(poolTop, poolEnd, uint32_t(ni) * sizeof(EditorObject *), 4));
        if (s->intact)
            std::memcpy(s->intact, intact, size_t(ni) * sizeof(EditorObject *));
        else
            s->intactCount = 0;
    }
    if (nb) {
        s->broken = static_cast<EditorObject **>(
            LevelTake(poolTop, poolEnd, uint32_t(nb) * sizeof(EditorObject *), 4));
        if (s->broken)
            std::memcpy(s->broken, broken, size_t(nb) * sizeof(EditorObject *));
        else
            s->brokenCount = 0;
    }
    s->destruction = TheCutSceneManager && r->cutScene
                         ? TheCutSceneManager->GetCutSceneInstance(r->cutScene)
                         : nullptr;
    s->rebuild = TheCutSceneManager && r->rebuild
                     ? TheCutSceneManager->GetCutSceneInstance(r->rebuild)
                     : nullptr;
    // Stays -1 when the first part is missing or has no position, and RoomHidden treats that as
    // visible.
    s->room = -1;
    if (s->intactCount > 0 && s->intact[0]) {
        if (HasPosition(s->intact[0])) {
            const VuVec p = PositionOf(s->intact[0]);
            const ZoVec at{p.x, p.y, p.z};
            s->room = int16_t(ZoPortalFindRoom(LevelScene(), &at));
        }
    }
    s->health = int16_t(r->hits);
    s->enabled = (r->flags & SHOOT_DEFAULT) ? 1 : 0;

    // The target keeps pointers into this instance and its record rather than copies, so both must
    // stay where they are for as long as the target is in use, and changes to the box or placement
    // show up in it directly.
    Target &t = s->target;
    t = Target{};
    t.radius = r->collRadius;
    t.radiusSq = r->collRadius * r->collRadius;
    t.verticalScale = r->collRadiusScale;
    t.maxAimRange = r->maxTargetRange;
    t.box = (r->flags & SHOOT_COLLRADIUSVEC) ? &r->collRadiusVec : nullptr;
    t.boundsMin = reinterpret_cast<const ZoVec *>(&s->boxMin);
    t.boundsMax = reinterpret_cast<const ZoVec *>(&s->boxMax);
    t.touchWord = r->contactDamage;
    t.matrix = &s->placement;
    t.damage = ShootableDamageCallback;
    // The instance travels under another pointer type; ShootableDamageCallback casts it back, so
    // the two casts must be changed together.
    t.owner = reinterpret_cast<const TargetNamed *>(s);
    t.ownerKind = SHOOT_TARGET_KIND;
    s->feature = {s->name, s->intactCount, s->intact};
    t.featureOwner = &s->feature;
    // Needs the part array and the target index set above, and fills the box that the target's
    // bounds already point to.
    FindShootable(s, position);

    // The two targetable bits are worked out separately and are not opposites. A record with none
    // of the targetable, really-not-targetable and high-priority flags gets both
    // SHOOT_TARGET_TARGETABLE and SHOOT_TARGET_NOT_TARGETABLE.
    uint32_t f = 0;
    if (r->flags & SHOOT_CONTACT_DAMAGE)
        f |= SHOOT_TARGET_CONTACT_DAMAGE;
    if ((r->flags & SHOOT_TARGETABLE) || !(r->flags & SHOOT_REALLY_NOT_TARGETABLE))
        f |= SHOOT_TARGET_TARGETABLE;
    if (r->flags & SHOOT_VORTEX)
        f |= SHOOT_TARGET_VORTEX;
    // The value is packed into its own field of the flag word; the mask keeps excess bits from
    // spilling into the neighbouring flags.
    f |= (uint32_t(r->keloTarget) << SHOOT_TARGET_KELO_SHIFT) & SHOOT_TARGET_KELO;
    if (!(r->flags & SHOOT_TARGETABLE) && !(r->flags & SHOOT_HIGH_PRIORITY))
        f |= SHOOT_TARGET_NOT_TARGETABLE;
    if (r->flags & SHOOT_HIGH_PRIORITY)
        f |= SHOOT_TARGET_HIGH_PRIORITY;
    t.flags = f;
    s->flags &= ~(SHOOTI_VORTEX | SHOOTI_BOMB);
    if (r->flags & SHOOT_VORTEX)
        s->flags |= SHOOTI_VORTEX;
    if (r->flags & SHOOT_BOMB)
        s->flags |= SHOOTI_BOMB;
    // The slots start out zeroed, but 0 would pass the later tests for a held effect or key, so
    // "none" has to be written as -1.
    s->loopEffect = s->glintKey = -1;
    for (int32_t &h : s->shotEffects)
        h = -1;
}

// Sizes a body from the special's bounds: a sphere for the sphere kind, a box for every other. A
// radius or an extent that is not above zero becomes 0.5, so no body is made without size.
RigidBody *ShootablePartBody(int8_t shape, const ZoHSpecial &special, float mass) {
    if (shape == GEOM_SPHERE) {
        float centre[3] = {}, radius = 0.0f;
        ZoSpecialGetBoundingSphere(&special, centre, &radius);
        return KovoCreateSphereBody(mass, radius > 0.0f ? radius : 0.5f);
    }
    float lo[3] = {}, hi[3] = {};
    ZoSpecialGetBoundingBox(&special, lo, hi);
    return KovoCreateBoxBody(hi[0] > 0 ? hi[0] : 0.5f, hi[1] > 0 ? hi[1] : 0.5f,
                             hi[2] > 0 ? hi[2] : 0.5f, mass);
}

// Makes a rigid object that stands where the special stands and carries it. Null comes back if
// none could be created; without a special the object is returned as created.
Rigid *LevelManager::MakeShootablePartDynamic(SpecialObject *special, float mass) {
    Rigid *r = TheRigidHelper.Create();
    if (!r || !special)
        return r;
    const VuMtx *m = ZoSpecialGetMatrix(&special->handle);
    VuMtx placement;
    if (m)
        std::memcpy(static_cast<void *>(&placement), m, sizeof placement);
    else
        ZoMtxIdentity(&placement);
    r->SetMatrix(placement);
    r->placement = placement;
    // The rigid object's own shape kind is kept, sized from the special.
    const int8_t shape = r->body && r->body->geom ? r->body->geom->GetType() : int8_t(GEOM_BOX);
    RigidBody *body = ShootablePartBody(shape, special->handle, mass);
    // The old body is deleted only once its replacement exists, so a failed creation leaves the
    // object with the body it had.
    if (body) {
        delete r->body;
        r->body = body;
    }
    if (r->body) {
        r->body->AttachSpecial(special->handle, 1);
        r->body->SetTransform(placement);
        // Starts asleep, so it rests until something wakes it. While it sleeps UpdateShootables
        // does not recompute the placement and box.
        r->body->Sleep();
    }
    return r;
}

// Copies a template construction, stages included, to the given position and ties it to the
// shootable that turns into it. Null means that there was no such template or that the pool ran
// out. The copy is linked into the list at the very end, so an early return leaves the list as it
// was.
Puzzle *LevelManager::InstanceConstruction(const char *name, const VuVec &position,
                                           ShootableInstance *s, PoolRecord *poolTop,
                                           uint32_t poolEnd, ShootableInstance *slot) {
    // The first template is kept apart from the one searched for, since the copy is put in front
    // of it whichever template is used.
    Puzzle *first = Constructions();
    while (first && !(first->flags & PUZZLE_REFONLY))
        first = first->next;
    Puzzle *tpl = nullptr;
    for (Puzzle *c = first; c && name; c = c->next)
        if ((c->flags & PUZZLE_REFONLY) && c->name && ZoStrICmp(c->name, name) == 0) {
            tpl = c;
            break;
        }
    if (!tpl || !poolTop)
        return nullptr;
    const uint32_t top = (*poolTop + 15) & ~15u;
    if (top + sizeof(Puzzle) > poolEnd || top + sizeof(Puzzle) < top) {
        ZO_ERROR("Out of memory for instanced puzzle");
        return nullptr;
    }
    auto *copy = reinterpret_cast<Puzzle *>(uintptr_t(top));
    *poolTop = top + sizeof(Puzzle);
    *copy = *tpl;
    // Without SHOOT-side lookups in mind, the copy must lose the template flag, or a search by
    // name could take it for a template. The stage list is emptied because the struct copy still
    // points at the template's stages.
    copy->flags = (copy->flags & ~PUZZLE_REFONLY) | PUZZLE_INSTANCED;
    copy->refOnlyBlock = nullptr;
    copy->firstStage = nullptr;
    // The copy stands at the position; its stages move from the template's
    // build spot by the offset.
    ConstructionRun &cr = ConstructionRunOf(copy);
    cr.shootable = nullptr;
    // Ties the copy to the shootable it comes from, whose room it also takes over; without one the
    // room is -1.
    cr.waitFor = s;
    cr.position[0] = position.x;
    cr.position[1] = position.y;
    cr.position[2] = position.z;
    cr.drop = 0;
    cr.room = s ? s->room : int16_t(-1);
    cr.repeatTimer = 0;
    VuVec from{0, 0, 0, 1};
    // The build spot is the hotspot of the template's first stage. With that at (4, 0, 1) and a
    // position of (10, 0, 5), every stage moves by (6, 0, 4). A template without stages measures
    // from the origin.
    if (tpl->firstStage) {
        const VuMtx &h = StageRunOf(tpl->firstStage).hotspot;
        from = {h.m[3][0], h.m[3][1], h.m[3][2], 1};
    }
    const VuVec offset{position.x - from.x, position.y - from.y, position.z - from.z, 0};
    cr.offset[0] = offset.x;
    cr.offset[1] = offset.y;
    cr.offset[2] = offset.z;
    PuzzleStage *prev = nullptr;
    for (PuzzleStage *st = tpl->firstStage; st; st = st->next) {
        const uint32_t at = (*poolTop + 15) & ~15u;
        if (at + sizeof(PuzzleStage) > poolEnd || at + sizeof(PuzzleStage) < at) {
            ZO_ERROR("Out of memory for instanced puzzle segment");
            return nullptr;
        }
        PuzzleStage *c = CopyConstructionStage(st, copy, offset, poolTop, poolEnd);
        if (!c)
            return nullptr;
        c->prev = prev;
        (prev ? prev->next : copy->firstStage) = c;
        prev = c;
        StageRun &run = StageRunOf(c);
        // The copied stage plays the first instance of its own pool, reset so that it starts from
        // the beginning.
        run.instance = run.pool ? run.pool->instances[0] : nullptr;
        if (run.instance)
            instZoGCutSceneReset(run.instance);
        run.becomes = nullptr;
        if (!c->becomeShootable[0])
            continue;
        // Each such stage has its reserved slot, the copy's next one.
        ShootableInstance *mine = slot && slot < shootables + shootableSize ? slot++ : nullptr;
        Shootable *r = FindShootableRecord(c->becomeShootable[0]);
        if (r && mine) {
            // The position is passed on, so the shootable is placed at the copy's spot without
            // rotation instead of reading a part's matrix. Its room is then taken from the parent,
            // replacing the one InitShootable looked up.
            InitShootable(r, c->becomeShootable[1], c, poolTop, poolEnd, mine, &position);
            if (s)
                mine->room = s->room;
            mine->flags |= SHOOTI_DRAWN_SPECIALLY;
            run.becomes = mine;
        }
    }
    // In front of the first template, so that the construction update walks it.
    copy->next = first;
    // A null predecessor means that the first template was the head of the list, so the copy
    // becomes the new head. Later copies go in at the same point and so keep the order in which
    // they were made.
    copy->prev = first->prev;
    if (copy->prev)
        copy->prev->next = copy;
    else if (LevelWorld)
        LevelWorld->controlLists.puzzles = copy;
    first->prev = copy;
    // The template remembers its copies in the first free entry of its block. When all entries are
    // taken the copy is still linked and returned, just not entered there.
    if (auto **block = static_cast<Puzzle **>(tpl->refOnlyBlock))
        for (int i = 0; i < PUZZLE_REFONLY_SLOTS; i++)
            if (!block[i]) {
                block[i] = copy;
                break;
            }
    return copy;
}

// Turns the records' effect, debris and sound names into numbers once, so that nothing is looked
// up by name when a shootable is hit. -1 stands for a name that is not set; a record without a
// sound gets "struc_dest_small" instead.
void LevelManager::PostLoadShootables() {
    for (Shootable *r = Records(); r; r = r->next) {
        ShootableRun &run = ShootableRunOf(r);
        ShootableFx &fx = ShootableFxOf(r);
        run.detonatePartType = theEffectsManager && r->detonatePart
                                   ? theEffectsManager->FindParticleType(r->detonatePart)
                                   : -1;
        // A slot without a name holds no debris type.
        for (int k = 0; k < 3; k++)
            run.debrisTypes[k] =
                r->detonateParticles[k] ? DebrisFindTypeInList(r->detonateParticles[k], 0) : -1;
        fx.sfx = Audio_FindSfx(r->detonateSfx ? r->detonateSfx : "struc_dest_small");
        fx.effect = r->effect ? VFX_FindByName(r->effect) : -1;
    }
    // The editor's objects: only their particles.
    for (int i = 0; i < editorShootableCount; i++) {
        Shootable *r = &editorShootables[i];
        ShootableRun &run = ShootableRunOf(r);
        ShootableFx &fx = ShootableFxOf(r);
        run.detonatePartType = theEffectsManager && r->detonatePart
                                   ? theEffectsManager->FindParticleType(r->detonatePart)
                                   : -1;
        for (int32_t &t : run.debrisTypes)
            t = -1;
        fx.sfx = fx.effect = -1;
    }
    glintDebrisType = DebrisFindTypeInList("sniper_glint", 0);
}

// Clears the counts kept per record first, then puts each instance back. Empty slots are passed
// over by ResetShootable, which needs a record.
void LevelManager::ResetShootables() {
    for (Shootable *r = Records(); r; r = r->next)
        ShootableRunOf(r).destroyedCount = 0;
    for (int i = 0; i < editorShootableCount; i++)
        ShootableRunOf(&editorShootables[i]).destroyedCount = 0;
    for (int i = 0; i < shootableSize; i++)
        ResetShootable(&shootables[i]);
}

// Puts one instance back to its starting state. It serves both the level reset and the end of a
// rebuild in UpdateShootables, so it must undo whatever damage, flash, wobble and rebuilding may
// have left behind.
void LevelManager::ResetShootable(ShootableInstance *s) {
    Shootable *r = s ? s->record : nullptr;
    if (!r)
        return;
    // Comes first because it acts on the parts-hidden flag; an instance caught in mid-flash gets
    // its parts back here.
    HideShootable(s, 0);
    s->flags &= ~SHOOTI_FLASH;
    s->destroyed = 0;
    s->flashEnd = 0;
    TargetReset(&s->target);
    s->health = int16_t(r->hits);
    s->regenTimer = 0;
    // Replaces just the packed kelo field with the record's value and leaves the other target
    // flags alone.
    s->target.flags = (s->target.flags & ~SHOOT_TARGET_KELO) |
                      ((uint32_t(r->keloTarget) << SHOOT_TARGET_KELO_SHIFT) & SHOOT_TARGET_KELO);
    s->enabled = (r->flags & SHOOT_DEFAULT) ? 1 : 0;
    s->flags &= ~(SHOOTI_KELO_ONLY | SHOOTI_INVULNERABLE | SHOOTI_REBUILD_REQUESTED |
                  SHOOTI_REBUILD_PLAYING | SHOOTI_LOOP);
    if (r->flags & SHOOT_KELO_ONLY)
        s->flags |= SHOOTI_KELO_ONLY;
    if (r->flags & SHOOT_S2C_LOOP)
        s->flags |= SHOOTI_LOOP;
    s->target.featureOwner = &s->feature;
    ShootableRun &run = ShootableRunOf(r);
    // Found by name here and not in InitShootable, where the named instance might not have its
    // slot filled yet. The result is kept per record, so all instances of a record share it.
    run.hidden = FindShootableInstance(r->hidden);
    run.targetHidden = FindShootableInstance(r->targetHidden);
    for (int i = 0; i < s->brokenCount; i++)
        if (EditorObject *o = s->broken[i])
            o->SetVisible(0);
    // Read after the kelo-only flag has been set afresh above. The intact parts of such instances
    // are not switched on here.
    const bool special = s->flags & (SHOOTI_VORTEX | SHOOTI_KELO_ONLY);
    for (int i = 0; i < s->intactCount; i++) {
        EditorObject *o = s->intact[i];
        if (!o)
            continue;
        if (!special)
            o->SetVisible(1);
        if (HasPosition(o))
            o->SetWorldPosition(PositionOf(o));
    }
    s->wobbleEnd = 0;
    if (s->enabled && r->forceField) {
        ZoHSpecial h{};
        if (ZoSpecialFind(LevelScene(), &h, r->forceField, 0))
            ZoSpecialSetVisible(&h, 1);
        else
            ZoDebugMsgProlog("levelmgr", __LINE__)("Forcefield %s not found!", r->forceField);
    }
    // A construction copy's own shootable is drawn as its template's build.
    const bool copyBuild =
        s->sourceConstruction && (s->sourceConstruction->flags & PUZZLE_INSTANCED);
    // Marks what UpdateShootables must look at for a vortex effect or a glint: vortex and
    // kelo-only instances, those that white alone can hurt, and those tied to a construction copy
    // unless the record has SHOOT_S2C_LOOP.
    if (special || (r->vulnerable & KIND_COLOURS) == KIND_WHITE ||
        ((s->instancedConstruction || copyBuild) && !(r->flags & SHOOT_S2C_LOOP)))
        s->flags |= SHOOTI_DRAWN_SPECIALLY;
    else
        s->flags &= ~SHOOTI_DRAWN_SPECIALLY;
}

// The flag on the instance makes repeated calls harmless: UpdateShootables asks for hiding on
// every frame of a flash, but the parts are gone through once. Showing does nothing unless a hide
// came before it.
void LevelManager::HideShootable(ShootableInstance *s, int hide) {
    if (hide) {
        if (s->flags & SHOOTI_PARTS_HIDDEN)
            return;
        s->flags |= SHOOTI_PARTS_HIDDEN;
        for (int i = 0; i < s->intactCount; i++) {
            EditorObject *o = s->intact[i];
            if (!o)
                continue;
            // One such material among a part's geometries is enough to leave the whole part
            // visible.
            bool programmed = false; // a material of render kind 2 stays drawn
            for (int g = 0; g < o->GetGeomCount() && !programmed; g++)
                if (const ZoMtl *m = o->GetGeomMtl(g))
                    programmed = ZoMtlGet(m->attr, ZOMTL_A_LIGHTING) == 2;
            if (!programmed) {
                o->SetVisible(0);
                o->SetUserFlag(1);
            }
        }
        return;
    }
    if (!(s->flags & SHOOTI_PARTS_HIDDEN))
        return;
    s->flags &= ~SHOOTI_PARTS_HIDDEN;
    for (int i = 0; i < s->intactCount; i++)
        if (EditorObject *o = s->intact[i])
            o->SetVisible(1);
}

// Run once per frame. An enabled instance updates its look and is handed to the target manager; a
// destroyed one has its effects stopped and, if its record names a rebuild, goes through waiting,
// being offered as a target and playing. Reaching AddTarget is what makes an instance a target for
// this frame.
void LevelManager::UpdateShootables() {
    if (!TheTargetManager)
        return;
    for (int i = 0; i < shootableSize; i++) {
        ShootableInstance *s = &shootables[i];
        Shootable *r = s->record;
        if (!r)
            continue;
        ShootableRun &run = ShootableRunOf(r);
        if (s->enabled) {
            if (s->intactCount > 0) {
                // The first part decides whether the instance is moving. Placement and box are
                // refreshed just while its body is in the world and awake, as they cannot have
                // changed otherwise.
                Rigid *rigid = RigidOf(s->intact[0]);
                if (rigid && InWorld(rigid->body) && !rigid->body->Is(RIGIDBODY_ASLEEP))
                    FindShootable(s, nullptr);
            }
            bool hidden = false;
            // While the hiding instance is enabled this one is kept off the radar and out of the
            // targets. Once that is gone the parts are switched on if the first is still
            // invisible, except for vortex and kelo-only instances.
            if (run.hidden) {
                if (run.hidden->enabled) {
                    hidden = true;
                } else if (!(s->flags & (SHOOTI_VORTEX | SHOOTI_KELO_ONLY)) && s->intactCount > 0 &&
                           s->intact[0] && !s->intact[0]->IsVisible()) {
                    for (int k = 0; k < s->intactCount; k++)
                        if (s->intact[k])
                            s->intact[k]->SetVisible(1);
                }
            }
            // A shootable made from a construction is no target until that construction is
            // complete.
            if (s->sourceConstruction && !(s->sourceConstruction->flags & PUZZLE_COMPLETE))
                hidden = true;
            if (!RoomHidden(s->room)) {
                // Zero means no flash. Until the end time the parts are hidden; the first update
                // after it shows them and clears the time, so this block then stays idle.
                if (s->flashEnd != 0.0f) {
                    if (GameSys.playTime < s->flashEnd) {
                        HideShootable(s, 1);
                        s->flags |= SHOOTI_FLASH;
                    } else {
                        HideShootable(s, 0);
                        s->flags &= ~SHOOTI_FLASH;
                        s->flashEnd = 0;
                    }
                }
                // Here the instance stays in the target list but loses its targetable bit for as
                // long as the named instance is enabled.
                if (r->targetHidden) {
                    if (run.targetHidden && run.targetHidden->enabled)
                        s->target.flags &= ~SHOOT_TARGET_TARGETABLE;
                    else
                        s->target.flags |= SHOOT_TARGET_TARGETABLE;
                }
                if (s->flags & SHOOTI_DRAWN_SPECIALLY) {
                    if (s->flags & SHOOTI_VORTEX)
                        UpdateShootableEffect(s, 1);
                    // A negative key means that no glint is running, so it is started once and not
                    // on every frame. The key is released again in the destroyed branch.
                    if (WhiteOnly(r) && s->glintKey < 0 && glintDebrisType >= 0) {
                        const ZoVec at{s->placement.m[3][0], s->placement.m[3][1],
                                       s->placement.m[3][2]};
                        DebrisKeyStart(&s->glintKey, glintDebrisType, &at, 0);
                    }
                }
                if (s->wobbleEnd != 0.0f)
                    Wobble(s);
            }
            if (hidden)
                continue;
            // The radar is served before the room and scope tests, so an instance in a hidden room
            // still gets its blob. A vortex also stays a target there.
            if (TheRadarManager)
                TheRadarManager->AddShootableBlob(s);
            if (RoomHidden(s->room) && !(s->flags & SHOOTI_VORTEX))
                continue;
            if (r->snipe && !(thePlayer && thePlayer->scopeActive))
                continue;
            // The destroyed branch may have set this bit to offer a rebuild; it must not survive
            // into the rebuilt state.
            s->target.flags &= ~SHOOT_TARGET_REBUILD;
            TheTargetManager->AddTarget(&s->target);
            continue;
        }
        // Destroyed.
        if (s->flags & SHOOTI_DRAWN_SPECIALLY) {
            if (WhiteOnly(r))
                DebrisKeyRelease(&s->glintKey);
            if (s->flags & SHOOTI_VORTEX)
                UpdateShootableEffect(s, 0);
        }
        if (!r->rebuild)
            continue;
        if (s->flags & SHOOTI_REBUILD_PLAYING) {
            if (s->rebuild) {
                const bool back = r->flags & SHOOT_REBUILD_BACKWARDS;
                // Played backwards, the cutscene is over when its time has come down to 1.0 or
                // less; played forwards, when it reports that it has finished. The reset then
                // enables the instance again if its record has SHOOT_DEFAULT.
                if (back ? instZoGCutSceneGetTimePlayed(s->rebuild) <= 1.0f
                         : instZoGCutSceneIsFinished(s->rebuild) != 0)
                    ResetShootable(s);
            }
            continue;
        }
        // No rebuild is offered while the destruction cutscene is still running.
        if (s->destruction && !instZoGCutSceneIsFinished(s->destruction))
            continue;
        s->target.flags |= SHOOT_TARGET_REBUILD | SHOOT_TARGET_TARGETABLE;
        s->target.flags &= ~SHOOT_TARGET_LOCKON;
        TheTargetManager->AddTarget(&s->target);
        const bool targeted = thePlayer && thePlayer->HeroLockTarget() == &s->target;
        // A request counts only while this target is the one the hero is locked on to.
        if (targeted && (s->flags & SHOOTI_REBUILD_REQUESTED) && s->rebuild && TheCutSceneManager) {
            const bool back = r->flags & SHOOT_REBUILD_BACKWARDS;
            TheCutSceneManager->PlayInstance(s->rebuild, 0, back ? 0 : 1, 0, 1);
            s->flags |= SHOOTI_REBUILD_PLAYING;
        }
        // Read before it is cleared because it is needed again below. The request lasts one
        // update: made while another target is locked, it is dropped and not kept for later.
        const bool requested = s->flags & SHOOTI_REBUILD_REQUESTED;
        s->flags &= ~SHOOTI_REBUILD_REQUESTED;
        if (targeted) {
            // Asks for the halo at the instance's position; only the translation of the halo
            // matrix is written.
            haloRequest = 1;
            haloSizeA = haloSizeB = 0.5f;
            haloMatrix.m[3][0] = s->placement.m[3][0];
            haloMatrix.m[3][1] = s->placement.m[3][1];
            haloMatrix.m[3][2] = s->placement.m[3][2];
            const VuVec at = Position(s);
            DebugDrawCross(&at, uint32_t(ZoRandFloat() * 16777216.0f), 0, DEBUGDRAW_3D, 1.0f,
                           2500.0f);
            if (requested)
                s->flags |= SHOOTI_REBUILD_PLAYING;
        }
    }
}

// Called every frame, with active 0 once the instance is destroyed. Stopping sets the handle to
// -1, so repeated calls after that do nothing more.
void LevelManager::UpdateShootableEffect(ShootableInstance *s, int active) {
    if (!active) {
        if (s->loopEffect >= 0 && VFX_IsPlaying(s->loopEffect))
            VFX_Stop(s->loopEffect);
        s->loopEffect = -1;
        return;
    }
    const Shootable *r = s->record;
    const int hits = r ? r->hits : 0;
    // Without HITS the instance counts as unhurt.
    const float d = hits != 0 ? 1.0f - float(s->health) / float(hits) : 0.0f;
    // A damaged bomb wins back one point of health each time its timer passes one second, up to
    // its full hits. From UpdateShootables this is reached only for vortex instances that are
    // enabled and not in a hidden room.
    if ((s->flags & SHOOTI_BOMB) && s->health < hits) {
        s->regenTimer += ZoFrame.frameTime;
        if (s->regenTimer > 1.0f) {
            const int old = s->health;
            s->health = int16_t(s->health + 1);
            TheTargetManager->ShowHealthBar(&s->target, 1, nullptr, float(old), float(s->health));
            s->regenTimer = 0;
        }
    }
    // Added per call, not per second, and faster with damage: the first angle moves by 91 when
    // unhurt and by 546 at half health, 91 * (1 + 10 * 0.5).
    const int steps[3] = {91, 156, 218};
    for (int k = 0; k < 3; k++)
        s->spin[k] += int32_t(float(steps[k]) * (1.0f + 10.0f * d));
    const float p = sin1 * 0.05f;
    // With the flag the size grows with damage: leaving p aside, 0.5 when unhurt, 0.75 at half
    // health and 1 at none. Without it the size varies around 1 by p alone.
    const float scale = LevelFlag(GF_SCALE_VORTEX) ? (d + p) * 0.5f + 0.5f : 1.0f + p;
    VuMtx m = s->placement;
    // Scales the three axis rows and leaves the translation row out, so the effect changes size
    // without leaving its place; the height is raised separately below.
    for (int row = 0; row < 3; row++)
        for (int c = 0; c < 3; c++)
            m.m[row][c] *= scale;
    m.m[3][1] += 1.0f + p;
    // An effect that ran out is stopped and started again, while a running one is just moved. With
    // no effect number to play the handle stays -1 and the next update tries again.
    if (s->loopEffect < 0 || !VFX_IsPlaying(s->loopEffect)) {
        if (s->loopEffect >= 0)
            VFX_Stop(s->loopEffect);
        const int fx = (s->flags & SHOOTI_BOMB) ? vortex.colourBomb[COLOUR_BLUE]
                                                : vortex.colourLoop[COLOUR_BROWN];
        s->loopEffect = fx >= 0 ? VFX_Trigger(fx, &m) : -1;
    } else {
        VFX_SetMatrix(s->loopEffect, &m);
    }
    // Effects that have ended give up their entry, and -1 marks it as free.
    for (int32_t &h : s->shotEffects)
        if (h >= 0 && !VFX_IsPlaying(h)) {
            VFX_Stop(h);
            h = -1;
        }
}

// The plain function the target calls when it is hit. It gets the instance back from the owner
// pointer that InitShootable stored and passes the hit to DamageShootable; without a level manager
// or a target the hit is dropped.
void LevelManager::ShootableDamageCallback(Target *t, int damage, void *, int, void *source,
                                           int kinds, const VuVec *impulse) {
    if (!TheLevelManager || !t)
        return;
    auto *s = reinterpret_cast<ShootableInstance *>(const_cast<TargetNamed *>(t->owner));
    TheLevelManager->DamageShootable(s, damage, uint32_t(kinds), source, impulse);
}

// Compares the handle with each intact part; broken parts are not looked at.
int LevelManager::IsShootablePart(ShootableInstance *s, const ZoHSpecial *h) {
    if (!s || !h)
        return 0;
    for (int i = 0; i < s->intactCount; i++) {
        const ZoHSpecial *p = s->intact[i] ? s->intact[i]->GetHandle() : nullptr;
        // Either pointer may identify the part. Each is tested for null first, or two handles that
        // both lack an instance would count as the same object.
        if (p && ((p->special && p->special == h->special) ||
                  (p->instance && p->instance == h->instance)))
            return 1;
    }
    return 0;
}

// Goes from the geometry to its body, then to the controller and the special that it carries. A
// geometry with no body, or a body with no controller, belongs to no shootable and gives 0.
int LevelManager::IsHitOnShootable(ShootableInstance *s, const Geom *geom) {
    if (!s || !geom)
        return 0;
    const RigidBody *body = geom->GetOwner();
    const BodyController *c = body ? body->controller : nullptr;
    return c ? IsShootablePart(s, &c->special) : 0;
}
