// Drops: the pieces a drop record asks for, thrown on a ring, flying and
// bouncing through the physics world until collected, expired or reset.
#include <cmath>

#include "Camera.h"
#include "FPSPlayer.h"
#include "PickupManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/services/EffectsManager.h"
#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/charsys/charbase.h"
#include "pickup_local.h"
#include "zoerror.h"
#include "zoplane.h"

namespace {

constexpr float kGravity = -14.7f;
// Indexed by a piece's bounce count: the share of its speed into the surface that comes back out.
// The last entry is 0, which is what lets PickupBounce bring a piece to a stop on the floor.
const float kRestitution[4] = {0.8f, 0.6f, 0.2f, 0.0f};
// Degrees per second about X and Y, by tumble group and then by bounce count. The last rows are
// much slower than the first, so a piece turns lazily once it has bounced a few times.
const int kTumble[4][4][2] = {{{360, 270}, {280, -220}, {-140, 90}, {-45, 60}},
                              {{270, 340}, {290, 210}, {100, 110}, {-30, -55}},
                              {{-335, 245}, {-262, -207}, {-110, -99}, {40, 48}},
                              {{-310, -269}, {-257, 219}, {138, -108}, {57, -72}}};

float RandRange(float lo, float hi) {
    return lo + (hi - lo) * ZoRandFloat();
}

} // namespace

// Turns the rates into one-field rotations, which UpdateDynamic looks up at group * 4 + bounce and
// applies once per update. Angles are in 65536ths of a turn: 360 degrees per second over 1/60 s is
// 6 degrees, or 1092 units after truncation.
void PickupBuildTumbles(VuMtx out[PICKUP_TUMBLES]) {
    const float period = FrameTiming.fieldTime > 0 ? FrameTiming.fieldTime : 1.0f / 60.0f;
    for (int g = 0; g < 4; g++)
        for (int j = 0; j < 4; j++) {
            VuMtx &m = out[g * 4 + j];
            ZoMtxIdentity(&m);
            ZoMtxRotateX(&m, int(float(kTumble[g][j][0]) * period * 65536.0f / 360.0f));
            ZoMtxRotateY(&m, int(float(kTumble[g][j][1]) * period * 65536.0f / 360.0f));
        }
}

// Gives null for a kind outside the table and for an entry with no scene, so callers need just one
// pointer test before they draw or measure. The entry still belongs to the effects manager.
ZoHSpecial *PickupKindSpecial(int kind) {
    if (!theEffectsManager || kind < 0 || kind >= EFFECTS_THING_SPECIALS)
        return nullptr;
    ZoHSpecial *h = &theEffectsManager->thingSpecials[kind];
    return h->scene ? h : nullptr;
}
// Tiers 0-2 are the palette's "Silver", "Gold" and "Blue" entries.
ZoMtl *PickupTierMaterial(int tier) {
    if (!theEffectsManager || tier < 0 || tier > 2)
        return nullptr;
    return theEffectsManager->palette[3 + tier];
}

void PickupUpdateCharacter(CHARINST *inst, float dt) {
    if (inst)
        charbaseUpdate(inst, dt);
}

// Collect effects end here on arrival, and the direct paths come here when no effect can fly. The
// callback runs before the player's own Collect.
void PickupAward(int category, int index) {
    if (Pickups.onCollect)
        Pickups.onCollect(category, index);
    if (thePlayer)
        thePlayer->Collect(category, index);
}

// Changes the record it is given: outside old kelo mode the pelzo and small counts are folded into
// the kelo counts and zeroed before anything is thrown.
void PickupManager::SpawnDrop(PickupDrop *d) {
    if (!GenFlags[GF_OldKeloMode]) {
        for (int t = 0; t < 3; t++) {
            d->kelo[t] += d->pelzo[t];
            d->pelzo[t] = 0;
        }
        // Up to 15 small pieces stay single, and the rest is packed into higher tiers to keep the
        // number of nodes down. With small = 70, 15 go to kelo[0], and the other 55 become two in
        // kelo[2] and one in kelo[1]: 18 pieces instead of 70.
        const int singles = d->small < 15 ? d->small : 15;
        d->kelo[0] += singles;
        int rest = d->small - singles;
        d->kelo[2] += rest / 25;
        rest %= 25;
        d->kelo[1] += rest / 5;
        d->kelo[1] += rest % 5;
        d->small = 0;
    }
    auto spawn = [&](int count, int kind) {
        SpawnPickups(d->source, count, d->extraVelocity, d->awardMode, kind, d->ringRadius, d->hMin,
                     d->hMax, d->vMin, d->vMax, d->lifetime);
    };
    // Kind 0 marks an unused extra entry here, while SpawnPickups reads kind 0 as a request for
    // random small pieces.
    for (int e = 0; e < 2; e++)
        if (d->extraKind[e])
            spawn(1, d->extraKind[e]);
    // The order of the batches counts when nodes run short: once the free list is empty,
    // CreateDynamicPickup hands pieces to AwardDirect, so the later batches are the first to lose
    // their flight.
    spawn(d->health, PICKUP_HEALTH);
    for (int t = 0; t < 3; t++)
        spawn(d->pelzo[t], PICKUP_PELZO_SILVER + t);
    for (int t = 0; t < 3; t++)
        spawn(d->kelo[t], PICKUP_KELO1 + t);
    spawn(d->small, 0);
}

// Throws count pieces outwards from the source at even angles, starting from a random one. Pieces
// beyond the per-spawn limit get no node and go straight to AwardDirect, so a large count still
// pays out without draining the pool.
void PickupManager::SpawnPickups(const VuMtx *source, int count, const VuVec *extra, int awardMode,
                                 int kind, float radius, float hMin, float hMax, float vMin,
                                 float vMax, float lifetime) {
    int angle = ZoRand16();
    if (count <= 0 || !source)
        return;
    // The circle is divided among the pieces that really fly, not the whole count. Four flying
    // pieces are 16384 units, a quarter turn, apart.
    const int step = 65536 / (count > PICKUP_NODES_PER_SPAWN ? PICKUP_NODES_PER_SPAWN : count);
    VuMtx piece;
    ZoMtxIdentity(&piece);
    const VuVec origin{source->m[3][0], source->m[3][1], source->m[3][2], 1};
    // Mode 1 makes CreateDynamicPickup award at once instead of leaving pieces lying in such an
    // area. Masks are set back to mode 0 there.
    if (Pickups.hooks.inAutoPickupArea && Pickups.hooks.inAutoPickupArea(origin))
        awardMode = 1;
    for (int i = 0; i < count; i++) {
        // The unit ring direction: a ring of radius 0 still throws outwards.
        const float s = PickupSin(angle), c = PickupSin(angle + 16384);
        const VuVec dir{s, 0, c, 0};
        angle += step;
        const float ring = 0.3f * radius;
        piece.m[3][0] = origin.x + dir.x * ring;
        piece.m[3][1] = origin.y;
        piece.m[3][2] = origin.z + dir.z * ring;
        const float h = RandRange(hMin, hMax);
        VuVec v{dir.x * h, RandRange(vMin, vMax), dir.z * h, 0};
        if (extra) {
            v.x += extra->x;
            v.y += extra->y;
            v.z += extra->z;
        }
        // The random small kind is drawn per piece, so one batch can mix all six.
        const int k = kind == 0 ? ZoRandInt() % 6 : kind;
        if (k >= PICKUP_MASK)
            for (int r = 0; r < 3; r++)
                for (int col = 0; col < 3; col++)
                    piece.m[r][col] *= 4.0f;
        // Up to a second of extra lifetime is added per piece, so that a batch does not vanish in
        // a single frame.
        if (i < PICKUP_NODES_PER_SPAWN)
            CreateDynamicPickup(k, &piece, v, 0, awardMode, lifetime + ZoRandFloat());
        else
            AwardDirect(&piece, v, PickupKindSpecial(k), nullptr, k);
    }
}

// Awards without a physics piece. It prefers a collect effect, which pays on arrival, and pays at
// once when no slot is free or there is nothing to show. With no player, or while the mask loss
// timer runs, nothing is awarded.
void PickupManager::AwardDirect(const VuMtx *matrix, const VuVec &velocity, ZoHSpecial *model,
                                ZoMtl *mtl, int kind) {
    if (!thePlayer || thePlayer->maskLossTimer != 0)
        return;
    int category = 0, index = 0;
    if (!PickupKindToAward(kind, &category, &index))
        return;
    if (matrix || category == AWARD_MASK || model) {
        const int slot = FreeEffectSlot();
        if (slot >= 0) {
            VuMtx m;
            if (matrix)
                m = *matrix;
            else
                ZoMtxIdentity(&m);
            StartCollectEffect(slot, &m, velocity, model, mtl, category, index);
            return;
        }
    }
    PickupAward(category, index);
}

// Decides between a flying node and an immediate award, then fills the node and links it at the
// tail of the active list. The matrix must not be null, since its position is read for both the
// camera test and the node.
void PickupManager::CreateDynamicPickup(int kind, const VuMtx *matrix, const VuVec &velocity,
                                        int noCollect, int awardMode, float lifetime) {
    ZoHSpecial *model = PickupKindSpecial(kind);
    ZoMtl *mtl = nullptr;
    if (kind >= PICKUP_KELO1 && kind <= PICKUP_KELO3) {
        // Kelo pieces borrow the shape of a random small piece; the tier shows in the override
        // material alone.
        model = PickupKindSpecial(ZoRandInt() % 6);
        mtl = PickupTierMaterial(kind - PICKUP_KELO1);
    }
    // Masks ignore the caller's award mode, including -1, which for other kinds switches the
    // immediate award off.
    if (kind >= PICKUP_MASK)
        awardMode = 0;
    // A collectable piece is awarded on the spot when the player could hardly pick it up: in mode
    // 1, in a special context or free movement, or when it appears more than 30 units from the
    // camera (900 is the square).
    if (!noCollect && thePlayer && !thePlayer->dead && awardMode != -1) {
        bool now = awardMode == 1 || thePlayer->contextMode != 0 ||
                   (thePlayer->character.aiBody.flags & PLAYER_STATE_FREEMOVE_PREV);
        if (MainGameCamera) {
            const float dx = matrix->m[3][0] - MainGameCamera->matrix.m[3][0];
            const float dy = matrix->m[3][1] - MainGameCamera->matrix.m[3][1];
            const float dz = matrix->m[3][2] - MainGameCamera->matrix.m[3][2];
            now = now || dx * dx + dy * dy + dz * dz > 900.0f;
        }
        if (now) {
            AwardDirect(matrix, velocity, model, mtl, kind);
            return;
        }
    }
    if (!nodePool) {
        ZO_ERROR("BLKNEW : not initialised");
        return;
    }
    DynamicPickupNode *node = freeList;
    // An exhausted pool costs the piece its flight, not its award, because AwardDirect takes over.
    if (!node) {
        AwardDirect(matrix, velocity, model, mtl, kind);
        return;
    }
    // The node must leave the free list before it is cleared, because clearing wipes the next
    // pointer that leads to the rest of the list.
    freeList = node->next;
    *node = DynamicPickupNode{};
    node->tumble = uint32_t(spawnCount % 4);
    spawnCount++;
    node->model = model;
    node->overrideMtl = mtl;
    node->lifetime = lifetime;
    node->kind = kind;
    node->nextSweep = 0;
    // Half a second to a second must pass before collection, so the throw is seen even when the
    // player stands on the spot.
    node->collectDelay = 0.5f + 0.5f * ZoRandFloat();
    node->noCollect = noCollect ? 1 : 0;
    node->collectable = noCollect ? 0 : 1;
    node->firstSweep = 1;
    node->velocity = velocity;
    if (kind >= PICKUP_MASK) {
        node->radius = 0.45f;
        node->model = &bossHead;
        // Groups 4 to 7 fail the tumble < 4 test in UpdateDynamic, so masks and pelzos keep their
        // orientation. The group modulo 4 still staggers the blinking in DrawDynamic.
        node->tumble = node->tumble + 4;
    } else if (kind >= PICKUP_PELZO_SILVER && kind <= PICKUP_PELZO_BLACK) {
        node->radius = 0.45f;
        node->tumble = node->tumble + 4;
    } else if (model) {
        float lo[3], hi[3];
        ZoSpecialGetBoundingBox(model, lo, hi);
        const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
        // Half the diagonal of the bounding box, so the swept sphere encloses the piece at any
        // tumble angle if the box is centred on its origin.
        node->radius = 0.5f * std::sqrt(x * x + y * y + z * z);
    }
    node->matrix = *matrix;
    node->prev = tail;
    node->next = nullptr;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    nodeCount++;
}

// Unlinks the node and pushes it on the free list, which overwrites its next pointer. A caller
// walking the active list must therefore read next beforehand, as Update does.
void PickupManager::RemoveDynamicPickup(DynamicPickupNode *node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    nodeCount--;
    if (node->character)
        charbaseDestroyInstance(node->character);
    node->character = nullptr;
    node->next = freeList;
    freeList = node;
}

// Starts the effect that carries the award, or awards directly if there is no slot or model. The
// node is released in either case, so the caller must not touch it afterwards.
void PickupManager::CollectDynamic(DynamicPickupNode *node) {
    int category = 0, index = 0;
    if (PickupKindToAward(node->kind, &category, &index) && thePlayer &&
        thePlayer->maskLossTimer == 0) {
        const int slot = FreeEffectSlot();
        if (category == AWARD_MASK && slot >= 0) {
            VuMtx facing;
            const VuVec at{node->matrix.m[3][0], node->matrix.m[3][1], node->matrix.m[3][2], 1};
            FacingMatrix(&facing, at, 0);
            StartCollectEffect(slot, &facing, node->velocity, nullptr, nullptr, category, index);
        } else if (slot >= 0 && node->model) {
            StartCollectEffect(slot, &node->matrix, node->velocity, node->model, node->overrideMtl,
                               category, index);
        } else {
            PickupAward(category, index);
        }
    }
    RemoveDynamicPickup(node);
}

void PickupManager::UpdateDynamic(DynamicPickupNode *n, bool allowed) {
    const float dt = FrameTiming.dt;
    const float now = GameSys.playTime;
    // Masks do not age, so they stay until they are collected or reset.
    if (n->kind < PICKUP_MASK)
        n->lifetime -= dt;
    n->collectDelay -= dt;
    PickupUpdateCharacter(n->character, dt);
    VuVec &v = n->velocity;
    float *pos = n->matrix.m[3];
    if (!n->atRest) {
        bool moved = false;
        // Ordinary pieces sweep half a second ahead and then fly freely until that time is used
        // up, which saves a cast per frame. Masks sweep one frame at a time.
        if (n->nextSweep <= now) {
            const float T = n->kind < PICKUP_MASK ? 0.5f : dt;
            const VuVec s{v.x * T, v.y * T + 0.5f * kGravity * T * T, v.z * T, 0};
            const float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
            // The sweep covers the time from the start of this frame, hence now - dt.
            n->nextSweep = now - dt + T;
            KovoScene *world = Scene.world;
            if (len > 0 && world) {
                KovoRay ray{};
                ray.start = VuVec{pos[0], pos[1], pos[2], 1};
                ray.direction = VuVec{s.x / len, s.y / len, s.z / len, 0};
                ray.maxDistance = len;
                ray.minAccept = 0;
                ray.maxAccept = len;
                ray.radius = n->radius;
                ray.heightScale = 1.0f;
                KovoHit hit{};
                hit.distance = len;
                if (world->SphereCast(ray, hit, KOVORAY_POINT, 0xffff)) {
                    if (n->kind >= PICKUP_MASK && hit.inside) {
                        n->atRest = 1;
                    } else {
                        // Turns the hit distance into a time. A hit halfway along a 0.5 s sweep
                        // gives t = 0.25, so the piece flies on and sweeps again then. The bounce
                        // happens when the contact falls inside the current frame.
                        const float t = T * hit.distance / len;
                        n->nextSweep = now - dt + t;
                        if (n->nextSweep <= now) {
                            // The bounce changes the velocity, but the move to the contact point
                            // still uses the ray's old direction. The moved flag then stops the
                            // normal step from being added on top.
                            PickupBounce(n, hit.normal);
                            pos[0] += ray.direction.x * hit.distance;
                            pos[1] += ray.direction.y * hit.distance;
                            pos[2] += ray.direction.z * hit.distance;
                            moved = true;
                        }
                    }
                } else if (n->firstSweep) {
                    // After a first sweep that hits nothing, the next one comes at a random moment
                    // within the half second, so pieces thrown together do not keep casting in the
                    // same frame.
                    n->nextSweep = now - dt + T * ZoRandFloat();
                    n->firstSweep = 0;
                }
            }
        }
        if (!moved && !n->atRest) {
            pos[0] += v.x * dt;
            pos[1] += v.y * dt;
            pos[2] += v.z * dt;
        }
        if (!n->atRest)
            v.y += kGravity * dt;
    }
    if (n->tumble < 4) {
        const VuMtx &t = tumble[n->tumble * 4 + n->bounce];
        VuMtx old = n->matrix;
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                n->matrix.m[r][c] =
                    t.m[r][0] * old.m[0][c] + t.m[r][1] * old.m[1][c] + t.m[r][2] * old.m[2][c];
    }
    if (n->lifetime > 0 || n->kind >= PICKUP_MASK) {
        if (n->collectable && n->collectDelay <= 0 && allowed && thePlayer) {
            const VuVec &p = thePlayer->Position();
            const float dx = pos[0] - p.x, dy = pos[1] - p.y, dz = pos[2] - p.z;
            // 36 is the square of a 6 unit pick-up distance.
            if (dx * dx + dy * dy + dz * dz < 36.0f) {
                CollectDynamic(n);
                return;
            }
        }
    } else {
        RemoveDynamicPickup(n);
    }
}

// Reflects the velocity and counts the bounce. Falling at 10 onto a floor on the first bounce, vn
// is -10 and k is 18, so the piece leaves at 8 upwards.
void PickupBounce(DynamicPickupNode *n, const VuVec &hitNormal) {
    const bool floor = hitNormal.y > 0.5f;
    // A fairly level surface counts as exactly flat, so small slopes do not push pieces sideways.
    const VuVec nrm = floor ? VuVec{0, 1, 0, 0} : hitNormal;
    VuVec &v = n->velocity;
    const float vn = v.x * nrm.x + v.y * nrm.y + v.z * nrm.z;
    // The piece is already moving away, so this contact neither changes its speed nor uses up a
    // bounce.
    if (vn > 0)
        return;
    const float k = -(1.0f + kRestitution[n->bounce]) * vn;
    v.x += nrm.x * k;
    v.y += nrm.y * k;
    v.z += nrm.z * k;
    if (n->bounce < 3) {
        n->bounce = n->bounce + 1;
    } else if (floor) {
        n->atRest = 1;
    } else {
        // With restitution 0 nothing is left to carry the piece off a wall, so a small push along
        // the normal frees it to fall to the floor.
        v.x += 0.1f * nrm.x;
        v.y += 0.1f * nrm.y;
        v.z += 0.1f * nrm.z;
    }
}

void PickupManager::DrawDynamic(DynamicPickupNode *n) {
    // In its last two seconds a collectable piece is skipped for four ticks out of eight, shifted
    // by its tumble group so that neighbours do not blink in step.
    if (n->lifetime <= 2.0f && n->kind < PICKUP_MASK && n->collectable &&
        !((ticks + 2 * int(n->tumble % 4)) & 4))
        return;
    // Set even when null, or the tier material of the piece drawn before would carry over to this
    // one.
    PickupSetOverride(n->overrideMtl);
    if (n->character) {
        const VuVec at{n->matrix.m[3][0], n->matrix.m[3][1], n->matrix.m[3][2], 1};
        VuMtx facing;
        FacingMatrix(&facing, at, 1);
        charbaseDraw(n->character, &facing);
    } else if (n->model) {
        ZoSpecialDrawAt(n->model, &n->matrix);
    }
}
