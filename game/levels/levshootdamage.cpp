// Shootable damage and destruction: which hits count, health, the hit flash
// and the wobble, the destruction with its broken parts, effects, blasts,
// pickups and creatures, group falls, and the drawing of vortex cages and
// flashed parts.
#include <cmath>
#include <cstring>

#include "LevelManager.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/creaturedata.h"
#include "game/creatures/gameaihooks.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "game/player/WeaponManager.h"
#include "game/services/EffectsManager.h"
#include "game/world/SceneMgr.h"
#include "game/world/combat.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/ai/aisys/aisys.h"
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
#include "zoplane.h"
#include "zorndr.h"
#include "zospecial.h"

namespace {
// These three are all in playTime seconds: wobble gained per point of damage before the record's
// wobbleScale, the furthest the wobble may end ahead of now, and the length of the hit flash.
constexpr float WOBBLE_PER_DAMAGE = 0.1f, WOBBLE_AHEAD_MAX = 0.5f, FLASH_TIME = 0.2f;
constexpr float DROP_RAY = 10.0f;
constexpr uint16_t DROP_RAY_GROUPS = 2;
constexpr uint32_t BOMB_SHOCKWAVE_FLAGS = 0x200000;

// Null for a null object and for one that is not a Rigid, so callers test the result before they
// touch its body.
Rigid *RigidOf(EditorObject *o) {
    return dynamic_cast<Rigid *>(o);
}
// A null body counts as not in the world. A caller that wants to add a body must therefore test
// the pointer as well, as DestroyShootable does for the broken parts.
bool InWorld(const RigidBody *b) {
    return b && b->Is(RIGIDBODY_INSCENE);
}
// A room index outside the table, or no table at all, counts as visible, so an instance without a
// room is still drawn.
bool RoomHiddenNow(int room) {
    return room >= 0 && room < GameSys.roomCount && GameSys.roomVis && !GameSys.roomVis[room];
}

// Every rigid object of the instance's cut-scene at time t, moved by at.
void DrawRigidsMoved(ZoGCutSceneInst *inst, float t, const VuVec &at) {
    // Stays null when the instance or its image is missing, which ends the loop before its first
    // pass.
    const ZoGCutRigidSys *rigids = inst && inst->image ? inst->image->rigids : nullptr;
    for (int i = 0; rigids && rigids->records && inst->rigid && i < rigids->count; i++) {
        const ZoHSpecial &h = inst->rigid[i].handle;
        if (!ZoSpecialExists(&h))
            continue;
        VuMtx m;
        // The matrix is evaluated afresh from the record at t, so the offset is added once per
        // draw and never builds up. Rotation and scale are left as they are.
        ZoGCutRigidMatrix(&rigids->records[i], &m, t);
        m.m[3][0] += at.x;
        m.m[3][1] += at.y;
        m.m[3][2] += at.z;
        ZoSpecialDrawAt(&h, &m);
    }
}

// A construction copy's shootable: its template's finished build, the
// pool's second instance (skipped to its end at set-up) at its last frame.
void DrawTemplateBuild(Puzzle *source, const VuVec &at) {
    for (PuzzleStage *st = source->firstStage; st; st = st->next) {
        const ConstructionPool *pool = StageRunOf(st).pool;
        // A stage without a pool or without a second instance is skipped, and the other stages are
        // still drawn.
        ZoGCutSceneInst *built = pool ? pool->instances[1] : nullptr;
        if (built && built->image)
            DrawRigidsMoved(built, ZoGCutSceneFrames(built->image), at);
    }
}

VuVec Position(const ShootableInstance *s) {
    return {s->placement.m[3][0], s->placement.m[3][1], s->placement.m[3][2], 1};
}
// A random angle from the seeded generator.
int RandomAngle() {
    // The seed lives across calls and starts from a fixed value, so the sequence of angles repeats
    // from run to run.
    static uint32_t seed = 12345;
    return int(ZoRandFloatSeed(&seed) * 65536.0f);
}
} // namespace

// Filters the hit by kind, takes the damage off health, then flashes, converts or destroys the
// instance, and at last updates the health bar. A filtered hit returns early and shows no bar. A
// hit that passes the filter on a disabled or spent instance changes nothing but still shows the
// bar.
void LevelManager::DamageShootable(ShootableInstance *s, int damage, uint32_t kinds, void *source,
                                   const VuVec *impulse) {
    if (!s || !s->record)
        return;
    Shootable *r = s->record;
    const bool kelo = kinds & KIND_KELO;
    // A Kelo-only instance ignores the record's kind masks. For the others one bad bit rejects the
    // whole hit: kinds 0x6 against a vulnerable mask of 0x2 leaves 0x4 and is refused.
    if (s->flags & SHOOTI_KELO_ONLY) {
        if (!kelo)
            return;
    } else if ((kinds & r->notVulnerable) || (s->flags & SHOOTI_INVULNERABLE) ||
               (kinds & ~r->vulnerable)) {
        return;
    }
    // Kept for the health bar, which shows the value before and after the hit.
    const int old = s->health;
    // Health is already at or below zero while DestroyShootable runs, though enabled is still set.
    // A blast that comes back to this instance is stopped here by the health test.
    if (s->health > 0 && s->enabled) {
        if (impulse && s->intactCount > 0) {
            // The first intact part alone takes the push. The body is woken before the impulse is
            // applied.
            if (Rigid *rigid = RigidOf(s->intact[0]))
                if (RigidBody *b = rigid->body) {
                    b->Wake();
                    if (b->mass)
                        b->mass->ApplyLinearImpulse(*impulse);
                }
        }
        // Only Kelo hits drain a vortex; other kinds that pass the filter cost no health but still
        // make it flash below.
        if (s->flags & SHOOTI_VORTEX) {
            if (kelo) {
                s->health = int16_t(s->health - damage);
                // One hit fills at most one free slot, hence the break. With all three slots taken
                // the health still falls, without a new effect.
                for (int32_t &h : s->shotEffects)
                    if (h < 0) {
                        const int angles[3] = {RandomAngle(), RandomAngle(), RandomAngle()};
                        VuMtx turn, m;
                        ZoMtxFromAnglesXYZ(&turn, angles);
                        ZoMtxMulAffine(&m, &turn, &s->placement);
                        h = vortex.shot >= 0 ? VFX_Trigger(vortex.shot, &m) : -1;
                        break;
                    }
            }
        } else if (s->flags & SHOOTI_KELO_ONLY) {
            s->health = int16_t(s->health - damage);
        } else {
            const float now = GameSys.playTime;
            // Hits extend a wobble that is already set; zero means none, and then it starts one
            // frame from now. At playTime 10 with a 0.02 frame and a scale of 1, 2 damage ends it
            // at 10.22, a second such hit at 10.42, and a third is held at 10.5.
            float end = s->wobbleEnd != 0.0f ? s->wobbleEnd : now + ZoFrame.frameTime;
            end += float(damage) * r->wobbleScale * WOBBLE_PER_DAMAGE;
            if (end > now + WOBBLE_AHEAD_MAX)
                end = now + WOBBLE_AHEAD_MAX;
            s->wobbleEnd = end;
            s->health = int16_t(s->health - damage);
        }
        if (s->health > 0) {
            if (!kelo) {
                // Hides the real parts for the flash; RenderShootables draws them through
                // SetShootableLights while SHOOTI_PARTS_HIDDEN is set.
                HideShootable(s, 1);
                s->flags |= SHOOTI_FLASH;
                s->flashEnd = GameSys.playTime + FLASH_TIME;
            }
        } else if (s->flags & SHOOTI_KELO_ONLY) {
            // A drained Kelo-only instance is not destroyed. It swaps to invulnerable with full
            // health, so the filter above refuses every further hit until the flags change again.
            s->flags = (s->flags & ~SHOOTI_KELO_ONLY) | SHOOTI_INVULNERABLE;
            s->regenTimer = 0;
            s->health = int16_t(r->hits);
        } else {
            ShootableRun &run = ShootableRunOf(r);
            run.destroyedCount++;
            // Mode 2 waits until all the record's instances have fallen; the other modes react to
            // the first. With three instances in mode 2, the first two fall quietly and the third
            // sets off the cut-scene and the objective.
            const int threshold = (r->cutSceneMode & 3) == 2 ? run.instances : 1;
            const bool reached = run.destroyedCount >= threshold;
            if (reached) {
                if (s->destruction && TheCutSceneManager)
                    TheCutSceneManager->PlayInstance(s->destruction, 0, 1, 0, 1);
                // This bit is independent of the low two bits: it posts the cut-scene's name as a
                // message, whether or not the instance has a destruction to play.
                if ((r->cutSceneMode & 4) && r->cutScene)
                    if (AIMessageBoard *board = GameAIMessageBoard())
                        AISysSetMessage(board, r->cutScene, nullptr, 1.0f);
            }
            DestroyShootable(s, source);
            s->enabled = 0;
            if ((r->flags & SHOOT_PROGRESS_MASK) && reached)
                AdvanceObjective(r);
            // With a group mode set, the record's remaining instances fall too. They go straight
            // to DestroyShootable, so they neither raise destroyedCount nor advance the objective
            // again, and their blasts have no source.
            if (reached && (r->cutSceneMode & 3))
                for (int i = 0; i < shootableSize; i++) {
                    ShootableInstance *o = &shootables[i];
                    if (o != s && o->record == r && o->enabled) {
                        DestroyShootable(o, nullptr);
                        o->enabled = 0;
                    }
                }
        }
    }
    // The zero test also guards the division. Vortex and Kelo-only bars take raw points, the
    // others a fraction: with 4 hits, a drop from 4 to 3 is passed as 1.0 and 0.75.
    if (r->hits != 0 && TheTargetManager) {
        if (s->flags & (SHOOTI_VORTEX | SHOOTI_KELO_ONLY))
            TheTargetManager->ShowHealthBar(&s->target, 1, nullptr, float(old), float(s->health));
        else
            TheTargetManager->ShowHealthBar(&s->target, 0, nullptr, float(old) / float(r->hits),
                                            float(s->health) / float(r->hits));
    }
}

// Swaps intact parts for broken ones and sets off everything the record attaches to a destruction.
// It leaves health, enabled and the record's destroyedCount to the caller.
void LevelManager::DestroyShootable(ShootableInstance *s, void *source) {
    Shootable *r = s->record;
    // The flash is ended before the parts change over, so the visibility set in the loops below is
    // the one that stays.
    HideShootable(s, 0);
    s->flags &= ~SHOOTI_FLASH;
    s->flashEnd = 0;
    s->destroyed = 1;
    KovoScene *world = Scene.world;
    for (int i = 0; i < s->intactCount; i++) {
        EditorObject *o = s->intact[i];
        if (!o)
            continue;
        o->SetVisible(0);
        o->SetUserFlag(0);
        // The body is taken out of the world but not deleted. The membership test avoids removing
        // one that is not in it.
        if (Rigid *rigid = RigidOf(o))
            if (world && InWorld(rigid->body))
                world->RemoveBody(rigid->body);
    }
    for (int i = 0; i < s->brokenCount; i++) {
        EditorObject *o = s->broken[i];
        if (!o)
            continue;
        o->SetVisible(1);
        o->SetUserFlag(1);
        if (Rigid *rigid = RigidOf(o))
            if (world && rigid->body && !InWorld(rigid->body))
                world->AddBody(rigid->body);
    }
    const VuVec at = Position(s);
    const ShootableFx &fx = ShootableFxOf(r);
    if (fx.effect >= 0)
        VFX_Trigger(fx.effect, &s->placement);
    Audio_PlaySfx(fx.sfx, &at);
    // Mode 2 adds to the value on the board, any other non-zero mode overwrites it. With a
    // messageValue of 1 and 3 on the board, mode 2 posts 4 and mode 1 posts 1.
    if (r->message && r->messageMode)
        if (AIMessageBoard *board = GameAIMessageBoard()) {
            float v = r->messageValue;
            if (r->messageMode == 2)
                v += AISysGetMessage(board, r->message, nullptr);
            AISysSetMessage(board, r->message, nullptr, v);
        }
    ShootableRun &run = ShootableRunOf(r);
    if (theEffectsManager && run.detonatePartType >= 0) {
        // The burst is started a second time at the mirrored point when the position has one in a
        // reflection box.
        theEffectsManager->StartParticles(run.detonatePartType, at);
        VuVec mirrored{};
        if (MirrorPointInReflectionBox(at, &mirrored))
            theEffectsManager->StartParticles(run.detonatePartType, mirrored);
    }
    for (int type : run.debrisTypes)
        if (type >= 0) {
            // The key is local and dropped after the start, so this code keeps no handle on the
            // debris.
            int key = -1;
            const ZoVec p{at.x, at.y, at.z};
            DebrisKeyStart(&key, type, &p, 1);
        }
    if (s->flags & SHOOTI_VORTEX) {
        if (r->forceField) {
            ZoHSpecial h{};
            if (ZoSpecialFind(LevelScene(), &h, r->forceField, 0))
                ZoSpecialSetVisible(&h, 0);
        }
        if (s->flags & SHOOTI_BOMB) {
            if (TheSceneManager)
                TheSceneManager->AddShockWave(0, at, s, BOMB_SHOCKWAVE_FLAGS);
            if (vortex.smartBomb >= 0)
                VFX_Trigger(vortex.smartBomb, &s->placement);
        }
    }
    if (r->blastRadius > 0.0f && TheTargetManager) {
        const uint32_t team = WeaponManager::GetOwnerTeam(source);
        // Squared once, so targets out of range are rejected without a square root.
        const float limit = r->blastRadius * r->blastRadius;
        // The list of the previous frame; a chain of blasts walks the same list.
        Target **list = TheTargetManager->QueryList();
        const int n = TheTargetManager->QueryCount();
        for (int i = 0; i < n; i++) {
            Target *t = list[i];
            const VuVec *p = TargetGetPosition(t);
            if (!p || !t->damage)
                continue;
            const VuVec d{p->x - at.x, p->y - at.y, p->z - at.z, 0};
            const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            if (!(d2 < limit))
                continue;
            const float len = std::sqrt(d2);
            // The push always has the length of blastDamage, whatever the distance: an offset of
            // (3, 0, 4) with 10 damage gives k = 2 and a push of (6, 0, 8). A target exactly at
            // the centre gets no push, which avoids dividing by zero.
            const float k = len > 0.0f ? float(r->blastDamage) / len : 0.0f;
            const VuVec push{d.x * k, d.y * k, d.z * k, 0};
            // Damage does not fall off with distance inside the radius.
            t->damage(t, r->blastDamage, nullptr, -1, source, int(team), &push);
        }
    }
    if (ThePickupDropper) {
        PickupDrop drop{};
        drop.source = &s->placement;
        drop.ringRadius = s->target.radius;
        drop.verticalScale = s->target.verticalScale;
        drop.hMin = 2.0f;
        drop.hMax = 4.0f;
        drop.vMin = 3.0f;
        drop.vMax = 5.0f;
        drop.lifetime = 8.0f;
        // A minimum of zero means no such pickups at all, even with a maximum above it.
        if (r->keloPickupsMin != 0)
            drop.small = RandIntBetween(r->keloPickupsMin, r->keloPickupsMax);
        for (int i = 0; i < 3; i++)
            drop.pelzo[i] = r->pelzoSpheres[i];
        // healthPickup is a chance: 0 never drops one, and 0.25 drops one about every fourth time.
        drop.health = ZoRandFloat() < r->healthPickup ? 1 : 0;
        if (r->spawnMask)
            drop.extraKind[0] = r->spawnMask + 99;
        // The second canister wins when both are set.
        drop.extraKind[1] = r->canisters[1] ? 19 : r->canisters[0] ? 18 : 0;
        ThePickupDropper->SpawnDrop(&drop);
    }
    if (r->spawnB > 0 && r->spawnCount > 0 && TheCreatureManager) {
        const int n = RandIntBetween(r->spawnA, r->spawnB);
        for (int i = 0; i < n; i++) {
            // A draw of 0.7 over 3 names gives index 2. The remainder keeps the index in range
            // even if the draw were exactly 1.
            const int pick = int(ZoRandFloat() * float(r->spawnCount)) % r->spawnCount;
            const int id = CreatureDefs.FindIdByName(r->spawnNames[pick]);
            // An unknown name loses that spawn; no other name is drawn in its place.
            if (id < 0)
                continue;
            const ZoVec p{at.x + ZoRandFloat() - 0.5f, at.y + ZoRandFloat() - 0.5f,
                          at.z + ZoRandFloat() - 0.5f};
            CreatureManager::SpawnCreature(TheCreatureManager, id, &p, 0, nullptr, nullptr, nullptr,
                                           0, 0);
        }
    }
    if (s->flags & SHOOTI_LOOP) {
        const int count = int((s->flags >> SHOOTI_LOOP_COUNT_SHIFT) & 0xFF);
        // A limit of zero never counts and so drops every time. Otherwise the count starts at 0
        // and the test includes the limit, so a limit of 2 allows three drops, at counts 0, 1 and
        // 2.
        if (count <= r->s2cLoopValue) {
            if (r->s2cLoopValue != 0)
                s->flags = (s->flags & ~(0xFFull << SHOOTI_LOOP_COUNT_SHIFT)) |
                           (uint64_t((count + 1) & 0xFF) << SHOOTI_LOOP_COUNT_SHIFT);
            if (s->instancedConstruction)
                ConstructionRunOf(s->instancedConstruction).shootable = s;
            DropShootable(s);
        }
    } else if (Puzzle *c = s->instancedConstruction) {
        // becomePuzzleValue is the chance that the construction copy is dropped to be built.
        // Otherwise it is marked complete, and clearing its first stage's instance makes
        // RenderShootableExtras stop matching it with the pool's first instance.
        if (ZoRandFloat() < r->becomePuzzleValue) {
            ConstructionRunOf(c).shootable = nullptr;
            DropShootable(s);
        } else {
            c->flags |= PUZZLE_COMPLETE;
            if (c->firstStage)
                StageRunOf(c->firstStage).instance = nullptr;
        }
    }
    // Called last, when the parts, the flags and the construction copy are settled. The caller has
    // not yet cleared enabled at this point.
    if (LevelMgr.onShootableDestroyed)
        LevelMgr.onShootableDestroyed(s);
}

// Lowers the construction copy to the ground beneath the shootable. PUZZLE_DROP makes this happen
// once; a second pass would add the drop to the position again.
void LevelManager::DropShootable(ShootableInstance *s) {
    Puzzle *c = s ? s->instancedConstruction : nullptr;
    if (!c || (c->flags & PUZZLE_DROP))
        return;
    // Remains the full ray length when there is no world or the ray hits nothing.
    float distance = DROP_RAY;
    // The opposite of the placement's own up axis, so a tilted shootable casts along its tilt.
    const VuVec down{-s->placement.m[1][0], -s->placement.m[1][1], -s->placement.m[1][2], 0};
    if (KovoScene *world = Scene.world) {
        KovoRay ray{};
        ray.start = Position(s);
        ray.direction = down;
        ray.maxDistance = DROP_RAY;
        KovoHit hit{};
        if (world->RayCast(ray, hit, 0, DROP_RAY_GROUPS))
            distance = hit.distance;
    }
    // The copy keeps the vertical drop; its builds are placed with it.
    ConstructionRun &cr = ConstructionRunOf(c);
    // down.y is negative for an upright placement: a hit at 4 gives a drop of -4. On a tilt with
    // down.y of -0.5 the same hit gives -2, and the sideways part is ignored.
    cr.drop = distance * down.y;
    cr.position[1] += cr.drop;
    c->flags |= PUZZLE_DROP;
}

void LevelManager::RenderShootables() {
    if (!TheTargetManager)
        return;
    for (int i = 0; i < shootableSize; i++) {
        ShootableInstance *s = &shootables[i];
        if (!s->record || !s->enabled || s->destroyed || !(s->flags & SHOOTI_DRAWN_SPECIALLY))
            continue;
        const ShootableRun &run = ShootableRunOf(s->record);
        // Not drawn as long as the shootable that hides this record is still enabled.
        if (run.hidden && run.hidden->enabled)
            continue;
        if (s->room >= 0 && s->room < GameSys.roomCount && GameSys.roomVis &&
            !GameSys.roomVis[s->room])
            continue;
        if (s->flags & SHOOTI_VORTEX) {
            const ZoHSpecial &cage =
                (s->flags & SHOOTI_BOMB) ? LevelMgr.bombCage : LevelMgr.vortexCage;
            if (ZoSpecialExists(&cage)) {
                const int a0[3] = {16384, s->spin[0], 0}, a1[3] = {s->spin[1], 0, 0},
                          a2[3] = {0, 0, s->spin[2]};
                VuMtx rot[3];
                ZoMtxFromAnglesXYZ(&rot[0], a0);
                ZoMtxFromAnglesXYZ(&rot[1], a1);
                ZoMtxFromAnglesXYZ(&rot[2], a2);
                // One cage model is drawn three times, as nested shells of shrinking size.
                const float scales[3] = {3.0f, 2.7f, 2.4f};
                for (int k = 0; k < 3; k++) {
                    VuMtx m;
                    ZoMtxIdentity(&m);
                    for (int a = 0; a < 3; a++)
                        m.m[a][a] = scales[k];
                    // Each inner shell adds its own turn and then takes on those of the shells
                    // outside it: shell 2 is scaled, then turned by rot[2], rot[1] and rot[0].
                    for (int j = k; j >= 0; j--) {
                        VuMtx t;
                        // The product goes to a temporary because m is also an input.
                        ZoMtxMulAffine(&t, &m, &rot[j]);
                        m = t;
                    }
                    VuMtx w;
                    ZoMtxMulAffine(&w, &m, &s->placement);
                    // Added after the placement, so the cage rises one unit along the world's y
                    // whatever the shootable's tilt.
                    w.m[3][1] += 1.0f;
                    // Puts the last column back to 0, 0, 0, 1, so the scale and the products leave
                    // nothing in it.
                    for (int row = 0; row < 4; row++)
                        w.m[row][3] = row == 3 ? 1.0f : 0.0f;
                    ZoSpecialDrawAt(&cage, &w);
                }
            }
        }
        if (s->sourceConstruction && !(s->flags & SHOOTI_LOOP))
            DrawTemplateBuild(s->sourceConstruction, Position(s));
        if (s->flags & SHOOTI_PARTS_HIDDEN)
            SetShootableLights(s);
    }
}

// Draws the hidden intact parts as a flat flash: black directional lights, a strong ambient and no
// specular leave no shading.
void LevelManager::SetShootableLights(ShootableInstance *s) {
    const float black[3] = {0, 0, 0}, dir[3] = {0, 1, 0}, ambient[3] = {2.0f, 2.0f, 2.0f};
    ZoRndrSetDirLights(dir, black, dir, black, dir, black);
    ZoRndrSetAmbient(ambient);
    // Specular off: no colour (the colour is four floats).
    const ZoVec d{0.577f, 0.577f, 0.577f};
    const float none[4] = {0, 0, 0, 0};
    ZoRndrSetSpecular(&d, none);
    // Without the effects manager the override is null, and the parts keep their own materials
    // under the same lights.
    ZoMtl *flash = theEffectsManager ? theEffectsManager->palette[EFFECTS_PALETTE_WHITE] : nullptr;
    ZoSpecialSetOverrideMtl(flash);
    for (int i = 0; i < s->intactCount; i++) {
        EditorObject *o = s->intact[i];
        // Parts that are still visible are skipped, so they are not drawn twice.
        if (o && !o->IsVisible())
            if (const VuMtx *m = o->GetMatrix()) {
                VuMtx at; // may lie at any word in the special's record
                std::memcpy(static_cast<void *>(&at), m, sizeof at);
                o->DrawAt(at);
            }
    }
    // The override is global to special drawing and would otherwise colour whatever is drawn next.
    ZoSpecialSetOverrideMtl(nullptr);
}

// Draws the unbuilt pieces of construction copies whose stages still share the pool's first
// instance, each at the copy's own place. Several copies can thus show the same instance.
void LevelManager::RenderShootableExtras() {
    Puzzle *first = FirstTemplateConstruction();
    for (Puzzle *t = first; t; t = t->next) {
        auto **block = static_cast<Puzzle **>(t->refOnlyBlock);
        if (!(t->flags & PUZZLE_REFONLY) || !block)
            continue;
        for (int i = 0; i < PUZZLE_REFONLY_SLOTS; i++) {
            Puzzle *copy = block[i];
            if (!copy || !copy->firstStage || !(copy->flags & PUZZLE_INSTANCED))
                continue;
            const ConstructionRun &cr = ConstructionRunOf(copy);
            // A copy stays unseen while the shootable it waits for is enabled.
            if ((cr.waitFor && cr.waitFor->enabled) || RoomHiddenNow(cr.room))
                continue;
            const StageRun &head = StageRunOf(copy->firstStage);
            // The first stage decides for the whole copy: once it has another instance, or its
            // shared one is playing, nothing of the copy is drawn here.
            if (!head.pool || head.instance != head.pool->instances[0] ||
                (head.instance && (head.instance->flags & ZOGCUTF_PLAYING)))
                continue;
            // This position already includes the drop added by DropShootable.
            const VuVec at{cr.position[0], cr.position[1], cr.position[2], 1};
            for (PuzzleStage *st = copy->firstStage; st; st = st->next) {
                const StageRun &run = StageRunOf(st);
                // Later stages are tested one by one, and each is drawn at the time its instance
                // was last evaluated.
                if (run.pool && run.instance && run.instance == run.pool->instances[0])
                    DrawRigidsMoved(run.instance, run.instance->evaluated, at);
            }
        }
    }
}
