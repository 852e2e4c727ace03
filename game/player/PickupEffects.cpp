// Collect effects, which fly collected items in projected camera space to
// their HUD counter (a mask to the hero's face) and award them on arrival,
// and the loose body pieces of the hero's model.
#include <cmath>

#include "Camera.h"
#include "DownloadManager.h"
#include "FPSPlayer.h"
#include "PickupManager.h"
#include "game/framework/support.h"
#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "pickup_local.h"
#include "player_local.h"
#include "zoplane.h"

namespace {

const VuMtx &CameraWorld() {
    return MainGameCamera ? MainGameCamera->matrix : ZoMtxIdentityConst;
}
const VuMtx &CameraPrevious() {
    return MainGameCamera ? MainGameCamera->prevMatrix : ZoMtxIdentityConst;
}
// Into the frame of m: a direction (rotation only) or a point.
VuVec InvRotate(const VuVec &v, const VuMtx &m) {
    VuVec o{};
    for (int r = 0; r < 3; r++)
        (&o.x)[r] = v.x * m.m[r][0] + v.y * m.m[r][1] + v.z * m.m[r][2];
    return o;
}
VuVec InvTransform(const VuVec &p, const VuMtx &m) {
    return InvRotate(VuVec{p.x - m.m[3][0], p.y - m.m[3][1], p.z - m.m[3][2], 0}, m);
}
// The fourth component comes back as 0, even for the position row.
VuVec RowOf(const VuMtx &m, int r) {
    return VuVec{m.m[r][0], m.m[r][1], m.m[r][2], 0};
}
void SetRow(VuMtx *m, int r, const VuVec &v) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
}

} // namespace

// Returns -1 when every slot is busy. Callers then award directly, so a full table costs the
// animation and not the item.
int PickupManager::FreeEffectSlot() const {
    for (int i = 0; i < PICKUP_EFFECTS; i++)
        if (!effects[i].active)
            return i;
    return -1;
}

// Takes over a free slot and moves the item from the world into projected camera space, where x
// and y are divided by depth and z stays 1. From then on the item follows the screen and not the
// level. The matrix must not be null.
void PickupManager::StartCollectEffect(int slot, const VuMtx *matrix, const VuVec &velocity,
                                       ZoHSpecial *model, ZoMtl *mtl, int category, int index) {
    CollectEffect &e = effects[slot];
    e.locked = 0;
    e.weight = 1.0f;
    e.model = model;
    e.overrideMtl = mtl;
    e.category = category;
    e.index = index;
    e.spare = -1;
    e.active = 1;
    const VuMtx &cam = CameraWorld();
    ZoMtxIdentity(&e.matrix);
    for (int r = 0; r < 3; r++)
        SetRow(&e.matrix, r, InvRotate(RowOf(*matrix, r), cam));
    const VuVec world = RowOf(*matrix, 3);
    VuVec pos = InvTransform(world, cam);
    // The same world point seen from the previous camera. The difference is the item's apparent
    // motion on screen, which is added to its own velocity so that it does not jerk when the
    // camera is moving.
    const VuVec before = InvTransform(world, CameraPrevious());
    VuVec v = InvRotate(velocity, cam);
    const float dt = FrameTiming.dt > 0 ? FrameTiming.dt : 1.0f / 30.0f;
    v.x += (pos.x - before.x) / dt;
    v.y += (pos.y - before.y) / dt;
    v.z += (pos.z - before.z) / dt;
    // A point at (2, 1, 4) gets depthScale 0.25 and lands at (0.5, 0.25, 1). Close to or behind
    // the camera the division would blow up or flip sign, so the scale stays 1 there.
    const float depthScale = pos.z > 0.2f ? 1.0f / pos.z : 1.0f;
    e.scale = depthScale;
    pos = VuVec{pos.x * depthScale, pos.y * depthScale, 1.0f, 0};
    e.velocity = VuVec{v.x * depthScale, v.y * depthScale, v.z * depthScale, 0};
    SetRow(&e.matrix, 3, pos);
    if (category == AWARD_KELO || category == AWARD_PELZO) {
        if (thePlayer) {
            thePlayer->ShowBarWindow();
            if (category == AWARD_KELO) {
                const int id = thePlayer->soundIds[index == 2 ? PSND_BLUE : PSND_SILVERGOLD];
                if (id >= 0)
                    PlayerPlaySound(id, &thePlayer->Position());
            }
        }
    } else if (category == AWARD_CANISTER) {
        GUIWindow *w =
            thePlayer ? index == 0 ? thePlayer->canisterSilver : thePlayer->canisterGold : nullptr;
        if (w)
            w->SetState(1);
    } else if (category == AWARD_MASK) {
        // Masks are shown at three times their size. The factor is applied after position and
        // velocity are projected, so it does not alter the flight path.
        e.scale *= 3.0f;
    }
    const VuVec &hud = Pickups.hudPoints[category];
    const float dx = hud.x - pos.x, dy = hud.y - pos.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // Makes the size a linear function of the distance left. With scale 0.25, target 0.05 and
    // distance 0.4 the rate is 0.5, so at distance 0.2 the scale is 0.15. A start exactly on the
    // target would divide by zero, hence the tiny constant.
    e.shrinkRate = dist == 0 ? 0.00001f : (e.scale - Pickups.targetScale[category]) / dist;
}

// Refreshes the mask target first, since the hero's face moves with the camera and the animation,
// and then advances the running effects against it.
void PickupManager::UpdateCollectEffects() {
    if (TheDownloadManager) {
        const VuMtx &cam = CameraWorld();
        const VuMtx &face = TheDownloadManager->faces.placement;
        VuMtx rows;
        ZoMtxIdentity(&rows);
        for (int r = 0; r < 3; r++)
            SetRow(&rows, r, InvRotate(RowOf(face, r), cam));
        const VuVec p = InvTransform(RowOf(face, 3), cam);
        // With the face too close to the camera plane or behind it, the last usable target stays
        // in force.
        if (p.z > 0.1f) {
            Pickups.targetScale[AWARD_MASK] = 1.0f / p.z;
            Pickups.hudPoints[AWARD_MASK] = VuVec{p.x / p.z, p.y / p.z, 1.0f, 0};
            maskTarget = rows;
            ZoQuat q;
            ZoQuatFromMtx(&rows, &q);
            ZoQuatNormalise(&q, &q);
            maskTargetQuat = VuVec{q.x, q.y, q.z, q.w};
        }
    }
    for (int i = 0; i < PICKUP_EFFECTS; i++)
        if (effects[i].active)
            UpdateCollectEffect(i);
}

// Steers one item towards its HUD point and awards it on arrival. The weight falls from 1 to 0
// over one second and turns gentle steering into a firm pull, so the item cannot circle its target
// for long.
void PickupManager::UpdateCollectEffect(int slot) {
    CollectEffect &e = effects[slot];
    const float dt = FrameTiming.dt;
    const bool mask = e.category == AWARD_MASK;
    const float arrival = mask ? 0.015f : 0.005f;
    const VuVec hud = Pickups.hudPoints[e.category];
    VuVec pos = RowOf(e.matrix, 3);
    const VuVec d{hud.x - pos.x, hud.y - pos.y, 0, 0};
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    // On the point itself the item wants to stay put.
    const VuVec wanted = dist > 0 ? VuVec{d.x / dist, d.y / dist, 0, 0} : VuVec{0, 0, 0, 0};
    // At weight 1 the factor is the plain seek value and at weight 0 it is 1, so the velocity
    // bends to the wanted one more and more strongly.
    SeekVector(&e.velocity, &wanted, e.weight * (FrameTiming.seek[SEEK_0_3] - 1.0f) + 1.0f);
    VuVec next{pos.x + e.velocity.x * dt, pos.y + e.velocity.y * dt, 1.0f, 0};
    // Within one frame's travel the item could overshoot, so the step is shrunk towards the point
    // by the weight. At weight 0 it lands exactly on it.
    if (dist < 1.0f * dt || e.locked)
        next = VuVec{hud.x + (next.x - hud.x) * e.weight, hud.y + (next.y - hud.y) * e.weight, 1.0f,
                     0};
    SetRow(&e.matrix, 3, next);
    if (dist < arrival) {
        const VuVec z = RowOf(e.matrix, 2), fz = RowOf(maskTarget, 2);
        // A mask must also face roughly as the hero's face does, within 60 degrees (cosine 0.5).
        // Until then it is pinned to the point with weight 0 and goes on turning below.
        if (mask && z.x * fz.x + z.y * fz.y + z.z * fz.z < 0.5f) {
            e.weight = 0;
            e.locked = 1;
        } else {
            e.active = 0;
            // The slot is released before the award goes out, so code that runs during the award
            // finds it free.
            PickupAward(e.category, e.index);
            return;
        }
    }
    if (mask) {
        ZoQuat q, target{maskTargetQuat.x, maskTargetQuat.y, maskTargetQuat.z, maskTargetQuat.w};
        const VuVec at = RowOf(e.matrix, 3);
        ZoQuatFromMtx(&e.matrix, &q);
        ZoQuatSlerp(&q, &q, &target, FrameTiming.seek[SEEK_0_2]);
        ZoQuatToMtx(&q, &e.matrix);
        // The position is put back after the rotation has been written over the matrix.
        SetRow(&e.matrix, 3, at);
        e.matrix.m[3][3] = 1.0f;
    }
    // The distance was measured before this frame's move, so the size trails the position by one
    // frame.
    e.scale = Pickups.targetScale[e.category] + dist * e.shrinkRate;
    e.weight -= dt;
    if (e.weight < 0)
        e.weight = 0;
}

// Shrinks the item by its scale and places it at depth 1 in front of the current camera. At the
// start this looks as large on screen as full size at the real depth, so the switch from world
// piece to effect does not show.
void PickupManager::DrawCollectEffect(int slot) {
    const CollectEffect &e = effects[slot];
    VuMtx local = e.matrix;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            local.m[r][c] *= e.scale;
    local.m[3][3] = 1.0f;
    VuMtx world;
    ZoMtxMulAffine(&world, &local, &CameraWorld());
    PickupSetOverride(e.overrideMtl);
    if (e.category < AWARD_MASK) {
        if (e.model)
            ZoSpecialDrawAt(e.model, &world);
    } else {
        DrawMask(&world, e.index, 0);
    }
}

// Indices 0 to 5 draw the hero faces and 6 the boss head; others draw nothing, as does a face that
// has not been created. Pass facing as 0 when the matrix is already the finished one.
void PickupManager::DrawMask(const VuMtx *matrix, int index, int facing) {
    VuMtx m = *matrix;
    if (facing) {
        const VuVec at = RowOf(*matrix, 3);
        FacingMatrix(&m, at, 1);
    }
    if (index >= 0 && index < 6) {
        if (masks[index])
            charbaseDraw(masks[index], &m);
    } else if (index == 6) {
        if (bossHead.special || bossHead.instance)
            ZoSpecialDrawAt(&bossHead, &m);
    }
}

// A lifetime of 0 marks a free slot. When none is free the piece is silently dropped.
void PickupManager::SpawnBodyPiece(const BodyPieceDesc *desc) {
    for (int i = 0; i < PICKUP_BODY_PIECES; i++)
        if (pieces[i].lifetime == 0) {
            StartBodyPiece(i, desc);
            return;
        }
}

void PickupManager::RemoveBodyPieces(const uint32_t key[2]) {
    for (int i = 0; i < PICKUP_BODY_PIECES; i++)
        if (pieces[i].lifetime != 0 && pieces[i].key[0] == key[0] && pieces[i].key[1] == key[1])
            DestroyBodyPiece(i);
}

// Builds the piece in stages and lets DestroyBodyPiece clean up if one fails. The collision box
// comes from the caller if given, else from a fixed size for characters, else from the model's
// bounding box.
void PickupManager::StartBodyPiece(int slot, const BodyPieceDesc *desc) {
    BodyPiece &p = pieces[slot];
    p = BodyPiece{};
    VuVec half{0, 0, 0, 0};
    bool haveHalf = false;
    if (desc->character) {
        p.character = charbaseCreateInstance(desc->character);
        half = VuVec{0.1f, 0.15f, 0.1f, 0};
        haveHalf = true;
    }
    if (desc->halfExtents) {
        half = *desc->halfExtents;
        haveHalf = true;
    } else if (desc->model && !haveHalf) {
        float lo[3], hi[3];
        ZoSpecialGetBoundingBox(desc->model, lo, hi);
        half = VuVec{0.5f * (hi[0] - lo[0]), 0.5f * (hi[1] - lo[1]), 0.5f * (hi[2] - lo[2]), 0};
    }
    if (!p.character && !desc->model) {
        DestroyBodyPiece(slot);
        return;
    }
    p.body = SceneManager::CreateBoxBody(half.x, half.y, half.z, 10.0f);
    if (!p.body) {
        DestroyBodyPiece(slot);
        return;
    }
    p.user = BodyPieceUser{};
    p.body->SetUserData(uint32_t(uintptr_t(&p.user)));
    if (p.body->geom)
        p.body->geom->flags &= ~GEOM_QUERYABLE;
    VuMtx m = *desc->matrix;
    if (RigidMass *mass = p.body->mass) {
        // Given in the frame of the piece and turned into the world by its matrix: up, and
        // backwards along its own Z.
        const VuVec local{0, 1.45f, -3.5f, 0};
        for (int c = 0; c < 3; c++)
            (&mass->velocity.x)[c] =
                local.x * m.m[0][c] + local.y * m.m[1][c] + local.z * m.m[2][c];
        mass->angularVelocity = VuVec{(ZoRandFloat() - 0.5f) * 4.0f, (ZoRandFloat() - 0.5f) * 4.0f,
                                      (ZoRandFloat() - 0.5f) * 4.0f, 0};
    }
    p.body->Wake();
    if (desc->offset) {
        const VuVec &o = *desc->offset;
        // The body sits at the box centre, so the offset is taken off here along the piece's own
        // axes. DrawBodyPiece puts it back when drawing.
        for (int c = 0; c < 3; c++)
            m.m[3][c] -= o.x * m.m[0][c] + o.y * m.m[1][c] + o.z * m.m[2][c];
    }
    p.body->SetTransform(m);
    if (Scene.world)
        Scene.world->AddBody(p.body);
    p.model = desc->model;
    p.lifetime = desc->lifetime;
    p.overrideMtl = desc->overrideMtl;
    p.key[0] = desc->key[0];
    p.key[1] = desc->key[1];
    // Keeps the caller's pointer, not a copy, so the vector must outlive the piece.
    p.offset = desc->offset;
}

// Also works on a half-built slot. The body leaves the world before it is deleted, so that the
// world is not left holding a dead pointer.
void PickupManager::DestroyBodyPiece(int slot) {
    BodyPiece &p = pieces[slot];
    if (p.body) {
        if (Scene.world)
            Scene.world->RemoveBody(p.body);
        SceneManager::DeleteBody(p.body);
        p.body = nullptr;
    }
    if (p.character)
        charbaseDestroyInstance(p.character);
    p.character = nullptr;
    p.lifetime = 0;
}

void PickupManager::DrawBodyPiece(int slot) {
    BodyPiece &p = pieces[slot];
    if (!p.body)
        return;
    VuMtx m = *p.body->GetTransform();
    if (p.offset) {
        const ZoVec o{p.offset->x, p.offset->y, p.offset->z};
        ZoMtxPreTranslate(&m, &o);
    }
    // Forces the fourth column to that of a plain affine matrix, whatever the physics transform
    // holds there.
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
    m.m[3][3] = 1;
    PickupSetOverride(p.overrideMtl);
    if (p.character)
        charbaseDraw(p.character, &m);
    if (p.model)
        ZoSpecialDrawAt(p.model, &m);
    PickupSetOverride(nullptr);
}
