// Creatures: the record's creation (once per block), its spawn, placement
// and release, the animation-request list and the named values of the AI
// scripts. The records come from a block pool of 64 carved once from the
// game pool; a record's id is its block number, and only blocks 0 to 62 can
// hold a creature (63 is the player's id, whose record the player embeds).
#include "creature.h"

#include <cfloat>
#include <cstring>

#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zomemblk.h"
#include "zoportal.h"
#include "zostring.h"

// Holds the life of a creature record from pool block to release. CreatureOnceInit carves the
// pool, Create prepares a block once, and Init places it for each spawn, either directly or
// through RespawnAtPlacement; Destroy lets go of what Create acquired. Init relies on the in-use
// mark that Create sets only near its end. Animation requests wait in a list sorted by priority
// until AnimRequestListApply starts the front one. The list walkers at the end apply one step to
// each linked creature.
CreatureState Creatures;

void CreatureReset() {
    Creatures = CreatureState{};
}

void CreatureOnceInit(PoolRecord *poolTop, uint32_t poolEnd) {
    constexpr uint32_t kMask = 15;
    // Rounds the top up to 16 bytes, so 0x1004 becomes 0x1010. The room test has to count from
    // there, not from the raw top.
    const uint32_t start = (*poolTop + kMask) & ~kMask;
    const uint32_t size = ZoMemBlkSize(sizeof(Creature), CREATURE_POOL_BLOCKS, kMask);
    // Added in 64 bits, so that a start near the top of the 32-bit range cannot wrap round and
    // pass. On failure the pool top is not moved.
    if (static_cast<uint64_t>(start) + size > poolEnd) {
        ZO_ERROR("No room for the creature pool (%d bytes)", static_cast<int>(size));
        return;
    }
    uint32_t cursor = *poolTop;
    Creatures.pool = ZoMemBlkInitFromBuffer(sizeof(Creature), CREATURE_POOL_BLOCKS, kMask, &cursor);
    // The blocks begin after the pool header, itself rounded up to 16 bytes. CreaturePoolIndex
    // measures from this address, so it must agree with the layout the pool initialiser uses.
    Creatures.blocks = reinterpret_cast<uint8_t *>(
        static_cast<uintptr_t>(start + ((sizeof(ZoMemBlk) + kMask) & ~kMask)));
    *poolTop = cursor;
}

void CreatureSoundSetupA(PoolRecord *, uint32_t, int, int) {}

void CreatureSoundSetupB(PoolRecord *, uint32_t) {}

// ---- The pool ----

Creature *CreaturePoolAlloc() {
    return Creatures.pool ? static_cast<Creature *>(ZoMemBlkAlloc(Creatures.pool)) : nullptr;
}

void CreaturePoolFree(Creature *rec) {
    // A record outside the pool, such as the one the player embeds, is left alone.
    if (CreaturePoolIndex(rec) >= 0)
        ZoMemBlkFree(Creatures.pool, rec);
}

int CreaturePoolIndex(const Creature *rec) {
    if (!Creatures.pool || !rec)
        return -1;
    const auto *p = reinterpret_cast<const uint8_t *>(rec);
    if (p < Creatures.blocks)
        return -1;
    const uint32_t offset = static_cast<uint32_t>(p - Creatures.blocks);
    const uint32_t index = offset / Creatures.pool->stride;
    // A pointer counts only if it is the exact start of a block. With a stride of 1000, offset
    // 3000 is block 3, while 3008 leaves a remainder and gives -1.
    if (offset % Creatures.pool->stride || index >= Creatures.pool->count)
        return -1;
    return static_cast<int>(index);
}

namespace {

constexpr float kGravity = -19.6f;

// The target's damage hook hands a hit to the creature: the weapon manager
// passes the shooter's hit context, the part hit and the shot's kind mask;
// splash damage passes its source in the context's place, so only the
// harmless context 1 counts as one.
void OnBulletHit(Target *t, int amount, void *context, int part, void *instigator, int kind,
                 const VuVec *) {
    // The shooter's context is reduced to 1 or 0 here, so a pointer passed in its place is
    // compared but not followed.
    Creature::OnBulletHit(t->creatureLinks[0], amount, static_cast<uint32_t>(kind), part,
                          static_cast<Target *>(instigator),
                          reinterpret_cast<intptr_t>(context) == 1 ? 1 : 0);
}
void OnTargetEvent(Target *, int, void *) {}

void SetupTarget(Creature *rec) {
    Target &t = rec->owner;
    // The target is wiped and then pointed at fields inside the record itself. The record must
    // therefore stay at its address for as long as the target is in use.
    t = Target{};
    for (Creature *&link : t.creatureLinks)
        link = rec;
    t.boundsMin = &rec->boundsMin;
    t.boundsMax = &rec->boundsMax;
    t.matrix = &rec->terr.orient;
    t.velocity = &rec->smoothVel;
    t.damage = OnBulletHit;
    t.event = OnTargetEvent;
    t.owner = reinterpret_cast<const TargetNamed *>(rec);
    t.team = rec->isPlayer ? 2 : 1;
    t.radius = t.radiusSq = t.verticalScale = 1.0f;
    uint32_t flags = 0x1 | 0x2 | 0x100;
    if (!rec->isPlayer)
        flags |= 0x8;
    // An ability target loses bit 0x1 and gains three others. An ordinary creature ends with
    // 0x10B, an ability target with 0x238A, and a player without that definition flag with 0x183.
    if (rec->def->Flags & CDEF_ABILITYTARGET)
        flags = (flags | 0x200 | 0x80 | 0x2000) & ~0x1u;
    if (rec->isPlayer)
        flags |= 0x80;
    t.flags = flags;
    rec->smoothVel = VecOrigin;
}

uint64_t RouteUserBits(const char *name) {
    const AIRouteUserFromNameFn hook = AISysHooks.RouteUserFromNameHook;
    if (!hook)
        return 0;
    const int index = hook(name);
    if (index == 255)
        return 0;
    // Index 3 gives 0x8. An index of 64 or more has no bit of its own and yields all of them,
    // while 255 above means no route user and yields none.
    return index >= 64 ? ~0ull : 1ull << index;
}

void SetIdentity(VuMtx *m) {
    *m = ZoMtxIdentityConst;
}

} // namespace

// ---- Creation and spawning ----

Creature *Creature::Create(Creature *rec, int defId, int isPlayer) {
    // Wipes the whole record, so anything it still owned must have been released beforehand. The
    // early returns below hand the record back with inUse at 0, which is how Init knows to refuse
    // it.
    std::memset(static_cast<void *>(rec), 0, sizeof *rec);
    TerrCharInit(&rec->terr);
    rec->animRequests.count = 0;
    rec->inUse = 0;
    if (isPlayer) {
        rec->id = PLAYERID;
        rec->isPlayer = 1;
    } else {
        // The id follows from the block's address, so a creature record that is not a pool block
        // gets -1 and is refused below.
        rec->id = CreaturePoolIndex(rec);
        rec->isPlayer = 0;
        if (rec->id < 0 || rec->id >= PLAYERID) {
            ZO_DEBUGMSG("Creature id >= PLAYERID");
            return rec;
        }
    }
    if (defId < 0)
        return rec;
    rec->def = CreatureDefs.Get(defId);
    if (!rec->def) {
        ZO_DEBUGMSG("Character type %d not valid", defId);
        return rec;
    }
    const CreatureDef &d = *rec->def;
    AIBody &b = rec->aiBody;
    b.flags =
        (b.flags & ~0xffffffffull & ~AIBODY_KEEP_CNX) | CREATURE_AI_CREATED | CREATURE_AI_ACTIVE;
    b.name_index = -1;
    b.owner = rec;
    b.ai = &rec->ai;
    b.position = ZoVec{0, 0, 0};
    b.index = static_cast<uint8_t>(rec->id);
    // The id stays below 64 and so fills the low six bits, with the push priority above them: id 5
    // at priority 2 gives 133.
    b.uid = static_cast<uint16_t>(rec->id + d.PushPriority * 64);
    b.pushed_by = 0;
    b.radius = d.Radius;
    // 255 marks a record that has no placement yet; RespawnAtPlacement uses this index to find
    // one.
    rec->ai.placed_index = 255;
    rec->ai.body = &rec->aiBody;
    rec->ai.radius = 1.0f;
    rec->ai.type_bits |= RouteUserBits(d.Name);
    rec->ai.cnx_types = d.JumpFlags;
    rtlClearLights(&rec->lights, 1);
    // A failed character instance is reported but does not stop creation, so later code has to
    // test charInst for null.
    if (d.CharDef && !CreateCharInst(rec))
        ZO_DEBUGMSG("Failed to create CHARINST %s", d.Name);
    rec->deathAnim = rec->rootAnimA = rec->rootAnimB = -1;
    CreateBody(rec);
    TerrChar &t = rec->terr;
    TerrCharSetup(&t, 1.0f, 1.0f);
    t.owner = rec;
    TerrCharReset(&t);
    SetIdentity(&t.orient);
    t.upSeekRate = FrameTiming.seek[SEEK_0_05];
    t.useEdgeSplines = d.EdgeCollision;
    t.flags |= TERRCHAR_PUSH_OTHERS;
    // Comes after the definition and isPlayer are set, since both decide the target's flags and
    // team.
    SetupTarget(rec);
    rec->health = rec->maxHealth = d.Health;
    rec->shield = rec->maxShield = d.Shield;
    rec->gravity = kGravity;
    // Holds only until the first spawn, as Init sets the hover height to 0.
    rec->hoverHeight = 4.0f;
    rec->hoverRate = 0.25f;
    // From here on Init accepts the record.
    rec->inUse = 1;
    rec->flags &= ~(0xfu << 22);
    if (d.Flags & CDEF_NOSHOCKWAVEIMPULSE)
        rec->flags |= CREATURE_NO_SHOCKWAVE_IMPULSE;
    if (d.Flags & CDEF_DROPKELOONDAMAGE)
        rec->flags |= CREATURE_DROPS_ON_DAMAGE;
    rec->flags |= (1u << 15) | (1u << 16) | (1u << 19) | (1u << 20) | (1u << 21);
    // No debris list knows the splash and ripple types yet.
    rec->splashDebris = rec->rippleDebris = -1;
    rec->healthBarTime = 0.0f;
    rec->speedOverride = 0.0f;
    return rec;
}

void Creature::Init(Creature *rec, const ZoVec *position, int yaw, const char *scriptName,
                    const CreaturePathStart *pathStart, int, AIPlacedCreature *placed, int,
                    int8_t setIndex) {
    if (!rec->inUse || !rec->def)
        return; // creation did not finish
    const CreatureDef &d = *rec->def;
    AIBody &b = rec->aiBody;
    AICreature &ai = rec->ai;
    b.flags |= AIBODY_HAS_HOME | CREATURE_AI_ACTIVE;
    b.dead = 0;
    b.view_distance = d.ViewRange;
    b.hear_distance = d.HearDistance;
    b.max_view_height = d.MaxViewHeight;
    b.min_view_height = d.MinViewHeight;
    b.position = *position;
    ai.move_flags &= ~((1ull << 12) | (1ull << 14) | (1ull << 18) | (1ull << 24));
    // RespawnAtPlacement reads this count to tell a first spawn, at 0, from later ones.
    ai.spawn_count++;
    b.yaw = static_cast<uint16_t>(yaw);
    ai.opponent = ai.nearest_opponent = nullptr;
    ai.push_timer = 0.0f;
    ai.goal_point = *position;
    ai.goal_radius = 0.0f;
    ai.jump_node = nullptr;
    ai.path_pos = AIPathPos{};
    ai.node_index = -1;
    ai.route = 255;
    ai.route_cursor = 0;
    // The old path position was cleared just above, so without a path start the creature begins
    // off any path. The path is set before the connection that belongs to it.
    if (pathStart) {
        AISysSetPath(&ai, pathStart->path);
        AISysSetConnection(&ai, &b.position, pathStart->cnx, pathStart->end);
    }
    AILevelData *level = Creatures.level;
    if (level) {
        AISysPathSearch(level, &b, &ai, 255, b.on_ground);
        AIScriptInstInit(level, &ai.inst, placed, scriptName, nullptr, 1, nullptr, nullptr);
        // Must follow the script's initialisation: it replaces the parameters that have a matching
        // named value and leaves the rest as the initialiser set them.
        ApplyScriptParams(rec);
    }
    if (AIGroup *g = ai.group) {
        // A respawned member reports itself present in its group again.
        g->member_bits |= 1u << ai.group_member;
        if (ai.group_slot < AIGROUP_MAX_SLOTS) {
            AIGroupSlot &slot = g->slots[ai.group_slot];
            // The member's place within its slot. With 4 per slot, member 6 in slot 1 has place 2
            // and sets bit 0x4; the mask has eight bits, hence the range test.
            const int place = ai.group_member - ai.group_slot * g->per_slot;
            if (place >= 0 && place < 8)
                slot.slot_members = static_cast<uint8_t>(slot.slot_members | (1u << place));
            // The member of rank 0 gives the whole slot its starting path position, point and
            // heading.
            if (ai.group_rank == 0) {
                slot.path_pos = ai.path_pos;
                slot.pos = b.position;
                slot.yaw = b.yaw;
                slot.next_cnx = nullptr;
                slot.slot_flags &= ~2u;
            }
        }
    }
    rec->setIndex = setIndex;
    // The terrain character is placed at the spawn point plus its local offset, whereas the AI
    // body keeps the bare point.
    const VuVec at{position->x + rec->terr.localOffset.x, position->y + rec->terr.localOffset.y,
                   position->z + rec->terr.localOffset.z, 1.0f};
    TerrCharSetYawPosition(&rec->terr, &at, yaw);
    ZoGScn *scene = Level.record.scene;
    // Room -1 stands for no scene to search.
    rec->room = scene ? ZoPortalFindRoom(scene, &b.position) : -1;
    rec->onScreen = 1;
    rec->flags &= ~(1u << 3);
    rec->terr.velocity = VuVec{0, 0, 0, 1};
    rec->deathAnim = -1;
    rec->rootMotion = rec->rootRefA = rec->rootRefB = VuVec{0, 0, 0, 1};
    rec->rootAnimA = rec->rootAnimB = rec->prevAnimSet = -1;
    rec->yaw = static_cast<uint16_t>(yaw);
    rec->rootTimeA = rec->rootTimeB = 0.0f;
    rec->animSet = 0;
    rec->lastAttacker = nullptr;
    rec->lastHitTime = rec->deathTime = rec->deathTimer = 0.0f;
    // The wait is drawn afresh at each spawn from the definition's range.
    rec->dieWait = RandFloatRange(d.DieWaitMin, d.DieWaitMax);
    rec->invulnFlags = 0;
    rec->invulnUntil = 0.0f;
    rec->health = rec->maxHealth;
    for (CreatureAttackState &s : rec->attackState) {
        s = CreatureAttackState{};
        s.lastTime = FLT_MAX;
    }
    rec->gravity = kGravity;
    rec->hoverHeight = 0.0f;
    rec->moveMode = 0;
    rec->gravityDir = VecUp;
    rec->shieldFlashMax = 0.5f;
    rec->flags &= ~CREATURE_DEATH_REQUESTED;
    rec->faceDir = VuVec{0, 0, 1, 1};
    rec->spawnSpline = nullptr;
    rec->contactData = nullptr;
    rec->contactNext = 0.0f;
    rec->turnSpeedClamp = 0.0f;
    rec->shotsFired = 0;
    rec->targetNode = nullptr;
    rec->shieldFlash = 0.0f;
    // Each spawn adds one, and the test keeps an odd id from writing outside the table.
    if (d.Id >= 0 && d.Id < MAXCREATUREDEFS)
        Creatures.defCounts[d.Id]++;
}

void Creature::RespawnAtPlacement(Creature *rec, AILevelData *level) {
    // The 255 that Create stores fails this test in a level with up to 255 placements, so a
    // creature without a placement is left as it is.
    if (!level || rec->ai.placed_index >= level->num_creatures)
        return;
    AIPlacedCreature *placed = &level->creatures[rec->ai.placed_index];
    const AICreature &ai = rec->ai;
    // Ranks spread out from the middle and slots line up behind. With spacing_x 2, ranks 0 to 4
    // stand at x 0, -2, 2, -4 and 4, odd ranks being mirrored below; with spacing_z 3, slot 2
    // stands at z -6.
    ZoVec offset{placed->spacing_x * static_cast<float>((ai.group_rank + 1) / 2), 0.0f,
                 -(placed->spacing_z * static_cast<float>(ai.group_slot))};
    if (ai.group_rank & 1)
        offset.x = -offset.x;
    ZoVec position;
    int yaw;
    AIPathPos pathPos;
    // A respawn locator counts only after the first spawn. It replaces the placement's point, yaw
    // and path position, and the formation offset is turned by its yaw.
    if (ai.spawn_count != 0 && ai.respawn_locator) {
        const AILocator &l = *ai.respawn_locator;
        ZoVecRotateY(&offset, &offset, l.yaw);
        ZoVecAdd(&position, &offset, &l.pos);
        yaw = l.yaw;
        pathPos = l.path_pos;
    } else {
        ZoVecAdd(&position, &offset, &placed->pos);
        yaw = placed->yaw;
        pathPos = placed->path_pos;
    }
    const CreaturePathStart start{pathPos.path, pathPos.cnx, pathPos.reverse};
    Init(rec, &position, yaw, placed->script, pathPos.path ? &start : nullptr, 0, placed, 0,
         static_cast<int8_t>(placed->creature_set));
    uint64_t &mf = rec->ai.move_flags;
    mf = (mf & ~(1ull << 7)) | (static_cast<uint64_t>(placed->option_bits & 1) << 7) | (1ull << 17);
    // Init has just stored the definition's ranges, so the placement's own values must be written
    // after it to take effect.
    rec->aiBody.view_distance = placed->view_distance;
    rec->aiBody.hear_distance = placed->hear_distance;
    rec->aiBody.max_view_height = placed->max_view_height;
    rec->aiBody.min_view_height = placed->min_view_height;
    rec->aiBody.flags |= CREATURE_AI_SPAWNED_PLACED;
}

void Creature::Destroy(Creature *rec, int freeFlag) {
    if (rec->charInst)
        charbaseDestroyInstance(rec->charInst);
    rec->charInst = nullptr;
    TerrCharDestroyBody(&rec->terr);
    DestroyBody(rec);
    // The block goes back last, because the steps above still read the record. A caller that keeps
    // the memory leaves bit 0 clear.
    if (freeFlag & 1)
        CreaturePoolFree(rec);
}

void Creature::PlaceAt(Creature *rec, const VuMtx *locator) {
    rec->flags |= CREATURE_PLACED;
    rec->terr.onGround = 1;
    // Only the translation comes from the locator: its rotation turns the local offset, but the
    // stored matrix keeps identity axes. Nothing moves yet, as SnapToPlacement is what copies this
    // matrix to the character.
    SetIdentity(&rec->placeMtx);
    const VuVec &o = rec->terr.localOffset;
    const ZoVec local{o.x, o.y, o.z};
    ZoVec placed;
    ZoVecMtxTransform(&placed, &local, locator);
    rec->placeMtx.m[3][0] = placed.x;
    rec->placeMtx.m[3][1] = placed.y;
    rec->placeMtx.m[3][2] = placed.z;
    rec->placeMtx.m[3][3] = 1.0f;
}

// ---- Named values ----

bool Creature::GetNamedValue(Creature *rec, const char *name, float *out) {
    if (!name || !rec->def)
        return false;
    const CreatureDef &d = *rec->def;
    struct Row {
        const char *name;
        float value;
    };
    // Health is given as a fraction, so 50 of 200 reads 0.25; a maximum of zero reads 0 instead of
    // dividing by it.
    const float health = rec->maxHealth
                             ? static_cast<float>(rec->health) / static_cast<float>(rec->maxHealth)
                             : 0.0f;
    const Row rows[] = {
        {"ShortRange", d.ShortRange},
        {"LongRange", d.LongRange},
        {"MinRange", d.MinRange},
        {"MaxRange", d.MaxRange},
        {"ShortAttackRange", 0.0f},
        {"LongAttackRange", 0.0f},
        {"JumpAttackRange", d.ChargeAttack.Range},
        {"Health", health},
        {"HealthVal", static_cast<float>(rec->health)},
    };
    for (const Row &r : rows)
        if (ZoStrICmp(r.name, name) == 0) {
            *out = r.value;
            return true;
        }
    // On failure out is not written, so a caller may read it only after true.
    return false;
}

void Creature::ApplyScriptParams(Creature *rec) {
    AIScriptInst &inst = rec->ai.inst;
    if (!inst.baseScript)
        return;
    for (int i = 0; i < AINUMSCRIPTPARAMS; i++) {
        float value;
        // The value is used only on success, since it is not initialised otherwise.
        if (GetNamedValue(rec, inst.baseScript->params[i].name, &value))
            inst.params[i] = value;
    }
}

// ---- Animation requests ----

void AnimRequestListAdd(AnimRequestList *list, int kind, int set, int anim, int mode, int priority,
                        float duration) {
    // Tested before the search below, so a full list takes no request at all, not even one that
    // would raise an entry it holds.
    if (list->count >= ANIMREQUEST_MAX)
        return;
    const float expiry = GameSys.playTime + duration;
    int at = -1;
    for (int i = 0; i < list->count; i++)
        if (list->requests[i].kind == kind && list->requests[i].anim == anim) {
            at = i;
            break;
        }
    if (at >= 0) {
        AnimRequest &r = list->requests[at];
        // A repeat that is no more urgent changes nothing and does not extend the expiry either.
        if (r.priority >= priority)
            return;
        r.priority = priority;
        r.mode = mode;
        r.expiry = expiry;
    } else {
        at = list->count++;
        list->requests[at] = AnimRequest{kind, set, anim, priority, mode, expiry};
    }
    // Moves the new or raised request forward past lower priorities only, so equals stay in order
    // of arrival: adding 4 to 5, 3, 3 gives 5, 4, 3, 3. Apply depends on the most urgent request
    // being first.
    while (at > 0 && list->requests[at - 1].priority < list->requests[at].priority) {
        const AnimRequest t = list->requests[at - 1];
        list->requests[at - 1] = list->requests[at];
        list->requests[at] = t;
        at--;
    }
}

namespace {

void RemoveRequest(AnimRequestList *list, int i) {
    // Closes the gap by shifting, which keeps the priority order.
    for (int j = i + 1; j < list->count; j++)
        list->requests[j - 1] = list->requests[j];
    list->count--;
}

int KindPriority(int kind, int priority) {
    return priority < 0 ? CreatureAnimKindPriority(kind) : priority;
}

} // namespace

// The front request starts its group; once the character plays it the
// request is done. Expired requests go whether started or not.
void AnimRequestListApply(Creature *rec) {
    AnimRequestList *list = &rec->animRequests;
    CHARINST *inst = rec->charInst;
    if (list->count > 0 && inst) {
        const AnimRequest &front = list->requests[0];
        int group = front.anim;
        // Kind 0 carries an animation kind that is looked up in the definition's table for the
        // given set; other requests carry the group itself. A missing definition or an index out
        // of range gives -1.
        if (front.kind == 0)
            group = rec->def && front.set >= 0 && front.set < CREATURE_ANIM_SETS &&
                            front.anim >= 0 && front.anim < CREATURE_ANIM_KINDS
                        ? rec->def->Anims[front.set][front.anim]
                        : -1;
        charbaseSetAnim(inst, group, front.mode);
        // Setting an animation may not take effect at once, so the request stays in front and is
        // tried again on later calls until the group is playing or its time runs out.
        if (inst->cur.group == group)
            RemoveRequest(list, 0);
    }
    const float now = GameSys.playTime;
    // The index stays put after a removal, because the next request has moved into the same place.
    for (int i = 0; i < list->count;)
        if (list->requests[i].expiry <= now)
            RemoveRequest(list, i);
        else
            i++;
}

void Creature::RequestAnimKind(Creature *rec, int set, int kind, int mode, int priority,
                               float duration) {
    AnimRequestListAdd(&rec->animRequests, 0, set, kind, mode, KindPriority(kind, priority),
                       duration);
}

void Creature::RequestAnimId(Creature *rec, int group, int kind, int mode, int priority,
                             float duration) {
    AnimRequestListAdd(&rec->animRequests, 1, 0, group, mode, KindPriority(kind, priority),
                       duration);
}

void Creature::RequestAnimByName(Creature *rec, const char *group, const char *kind, float duration,
                                 float priority) {
    const int g = rec->def ? charbaseFindAnimGroup(rec->def->CharDef, group) : -1;
    const int k = CreatureAnimKindByName(kind);
    // Both names must be known, otherwise no request is made.
    if (g < 0 || k < 0)
        return;
    // A negative priority asks for the kind's own; others lose their fraction, so 2.7 becomes 2.
    RequestAnimId(rec, g, k, 0, priority < 0.0f ? -1 : static_cast<int>(priority), duration);
}

// ---- The physics body ----

void Creature::CreateBody(Creature *rec) {
    KovoScene *world = Scene.world;
    if (!world || rec->body)
        return;
    rec->body = KovoCreateEllipseBody(0.0f, rec->def->Radius, rec->def->Scale);
    // A body the world refuses is deleted at once, so rec->body is either null or a body that was
    // added.
    if (rec->body && !world->AddBody(rec->body)) {
        delete rec->body;
        rec->body = nullptr;
    }
}

void Creature::DestroyBody(Creature *rec) {
    if (!rec->body)
        return;
    // The body leaves the world before it is deleted, so the world is not left holding a freed
    // pointer.
    if (Scene.world)
        Scene.world->RemoveBody(rec->body);
    delete rec->body;
    rec->body = nullptr;
}

void Creature::PushBody(Creature *rec, const VuVec *position) {
    RigidBody *body = rec->body;
    if (!body)
        return;
    body->Wake();
    // Only the translation is written, and the body keeps its rotation.
    body->transform.m[3][0] = position->x;
    body->transform.m[3][1] = position->y;
    body->transform.m[3][2] = position->z;
    body->UpdateTransform();
}

void Creature::SnapToPlacement(Creature *rec) {
    rec->terr.velocity = VuVec{0, 0, 0, 0};
    rec->terr.orient = rec->placeMtx;
    // This is the terrain character's body, not the ellipse body that PushBody moves.
    if (RigidBody *body = rec->terr.body) {
        body->SetTransform(rec->terr.orient);
        body->UpdateTransform();
    }
}

// ---- Walkers ----

void CreatureListSyncModels(Creature *first) {
    for (Creature *c = first; c; c = c->link.next)
        Creature::SyncModel(c);
}

void CreatureListUpdateAI(Creature *first) {
    // The next link is read after the call, so the step must not free or unlink the creature it is
    // given. The other walkers here depend on the same rule.
    for (Creature *c = first; c; c = c->link.next)
        Creature::UpdateAI(c);
}

void CreatureListUpdate(Creature *first) {
    Creatures.onScreenCount = 0;
    for (Creature *c = first; c; c = c->link.next)
        Creature::Update(c);
}

void CreatureListRender(Creature *first) {
    for (Creature *c = first; c; c = c->link.next)
        if ((c->aiBody.flags & CREATURE_AI_ACTIVE) && c->onScreen)
            Creature::Render(c);
}

void CreatureListOnPlayerDeath(Creature *first) {
    AILevelData *level = Creatures.level;
    for (Creature *c = first; c; c = c->link.next) {
        AIScriptInst &inst = c->ai.inst;
        // Scripts that do not define the state carry on undisturbed.
        if (!inst.baseScript || !AIScriptFindState("OnPlayerDeath", inst.baseScript))
            continue;
        AIScriptSetState(&inst, "OnPlayerDeath");
        // Runs the script at once, so the new state acts without waiting for the next AI update.
        // With no level the state is only set.
        if (level)
            AIScriptUpdate(level, &c->ai, &inst, FrameTiming.dt);
    }
}

int CreatureListRemoveDependancies(Creature *first, int kind, void *value) {
    for (Creature *c = first; c; c = c->link.next) {
        // Kind 0 passes a character definition that is going away, kind 2 an object that creatures
        // may remember as attacker or killer. The pointers are only dropped and nothing is
        // destroyed here.
        if (kind == 0 && c->charInst && c->charInst->def == value)
            c->charInst = nullptr;
        if (kind == 2) {
            if (c->lastAttacker == value)
                c->lastAttacker = nullptr;
            if (c->killer == value)
                c->killer = nullptr;
        }
    }
    return 1;
}
