// The per-frame PART update (clock, emitters, flight, bounces, rest, spin,
// trails, lights) and the drawing of the live instances.
#include <cstring>

#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/part_local.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/rtl/rtl.h"
#include "zorndr.h"

namespace {

// Steps the live PART instances once a frame and draws them. PartUpdate advances the clock, runs
// the emitter pass and hands the live instances to UpdateOne, which takes one through contact,
// flight, size ramp, turning, callbacks, life and its attached debris and light. Terrain is not
// cast every frame: impactTime and the impact flag carry the last cast's answer over until that
// time runs out. An instance ended midway keeps its slot until the end of UpdateOne, where the
// slot is zeroed. PartDraw walks the same slots and can kill an instance that drew nothing.
constexpr float kLookAhead = 0.1f;
// Length in seconds of the appear and vanish ramps: at a scaleTime of 0.25 an instance of radius 2
// has a drawRadius of 1.
constexpr float kRamp = 0.5f;
// Compared with the squared speed, so an instance settles below about 0.316 units a second.
constexpr float kRestSpeedSq = 0.1f;
// Least y of a contact normal that counts as floor; for a unit normal that is a surface tilted
// less than 60 degrees.
constexpr float kFloor = 0.5f;

ZoVec Pos(const PartInstance &p) {
    return {p.matrix.m[3][0], p.matrix.m[3][1], p.matrix.m[3][2]};
}

void End(PartInstance *p) {
    PartKillInstance(p, 0);
}

void Rest(PartInstance *p) {
    p->flags |= PARTI_AT_REST;
    if (p->cb.rest)
        p->cb.rest(p);
}

// Runs after the bounce has changed the velocity, so the impact callback sees the outgoing speed,
// not the incoming one. The debris handle starts at -1 and is turned to the contact normal only if
// the start call filled it in.
void ImpactEffects(PartInstance *p) {
    if (p->impactDebris != -1) {
        int h = -1;
        DebrisKeyStart(&h, p->impactDebris, &p->contactPoint, 1);
        if (h != -1) {
            VuMtx m;
            ZoMtxIdentity(&m);
            ZoMtxAlignY(&m, &p->contactNormal);
            DebrisKeySetRotation(h, &m.m[0][0]);
        }
    }
    if (p->impactPart != -1)
        PartStartEmitter(p->impactPart, &p->contactPoint, 1);
    if (p->cb.impact)
        p->cb.impact(p);
}

void PreRotate(VuMtx *m, int axis, int angle) {
    if (axis == 1)
        ZoMtxPreRotateX(m, ZoAngle(angle));
    else if (axis == 2)
        ZoMtxPreRotateY(m, ZoAngle(angle));
    else if (axis == 3)
        ZoMtxPreRotateZ(m, ZoAngle(angle));
}

// Shared by the emitter debris and the trails, so both stop under the same conditions.
bool DebrisHeld(const PartInstance &p) {
    return (p.typeFlags & PARTF_DISABLE_DRAW) ||
           ((p.flags & PARTI_AT_REST) && (p.typeFlags & PARTF_DEBRIS_STOPS));
}

void UpdateOne(PartInstance *p, float dt) {
    float left = dt;
    bool move = true;
    if (!(p->flags & PARTI_AT_REST)) {
        if (p->typeFlags & PARTF_IGNORE_TERRAIN) {
        } else if (p->impactTime > dt) {
            // No contact is due within this frame, so the earlier cast still holds. With
            // impactTime 0.05 and dt 0.02 it falls to 0.03, then 0.01, and the third frame takes
            // the branch below.
            p->impactTime -= dt;
        } else {
            p->flags &= ~PARTI_RAMP_MASK;
            if (p->drawRadius < p->radius)
                p->flags |= PARTI_APPEARING;
            if (p->flags & PARTI_IMPACT) {
                if (p->typeFlags & PARTF_NO_BOUNCE) {
                    Rest(p);
                    if (p->typeFlags & PARTF_DIE_WHEN_STOPPED)
                        End(p);
                } else {
                    // Start again from the exact contact point and fly only for what remains of
                    // the frame after the contact: dt 0.02 with impactTime 0.01 leaves 0.01.
                    p->matrix.m[3][0] = p->contactPoint.x;
                    p->matrix.m[3][1] = p->contactPoint.y;
                    p->matrix.m[3][2] = p->contactPoint.z;
                    left = dt - p->impactTime;
                    const ZoVec n = p->contactNormal;
                    // Mirrors the velocity about the contact normal. With n = (0, 1, 0) and
                    // velocity (3, -4, 0), k is 8 and the velocity becomes (3, 4, 0); a bounce of
                    // 0.5 then makes it (1.5, 2, 0).
                    const float k =
                        2.0f * -(n.x * p->velocity.x + n.y * p->velocity.y + n.z * p->velocity.z);
                    p->velocity.x += k * n.x;
                    p->velocity.y += k * n.y;
                    p->velocity.z += k * n.z;
                    if (p->typeFlags & PARTF_ROTATE_RANDOMLY)
                        PartRandomiseSpin(p);
                    if (p->typeFlags & PARTF_ORDERED_ROTATE)
                        PartRandomiseTumble(p);
                    p->velocity.x *= p->bounce;
                    p->velocity.z *= p->bounce;
                    // Only a floor contact damps y and may bring the instance to rest. Against a
                    // wall x and z are damped, and the fall goes on.
                    if (n.y > kFloor) {
                        p->velocity.y *= p->bounce;
                        if (ZoVecLengthSq(&p->velocity) < kRestSpeedSq) {
                            Rest(p);
                            if ((p->typeFlags & PARTF_DIE_WHEN_STOPPED) ||
                                (p->flags & PARTI_BELOW_KILL))
                                End(p);
                        } else if (p->flags & PARTI_BELOW_KILL) {
                            End(p);
                        }
                    }
                }
                ImpactEffects(p);
            }
            // The fresh answer is read back from the impact flag and impactTime. A hit due before
            // the remaining time is up holds the instance where it is, so that it isn't carried
            // through the surface; a later frame then puts it on the contact point.
            PartTerrStep(p, kLookAhead);
            if ((p->flags & PARTI_IMPACT) && p->impactTime < left)
                move = false;
            else
                p->impactTime -= left;
        }
        if (move && left > 0.0f) {
            // A mover callback replaces the whole flight step, gravity included.
            if (p->cb.mover) {
                p->cb.mover(p, left);
            } else {
                p->matrix.m[3][0] += p->velocity.x * left;
                p->matrix.m[3][1] += p->velocity.y * left;
                p->matrix.m[3][2] += p->velocity.z * left;
                // Gravity is added after the move, so it first shows in the next step's position.
                // It is a signed term: negative values pull down.
                p->velocity.y += p->gravity * left;
            }
        }
        const ZoVec pos = Pos(*p);
        // Falling below the kill height only marks the instance. It ends at its next floor
        // contact, or in PartDraw once it draws nothing.
        if (p->killHeight != PART_NO_KILL_HEIGHT && pos.y < p->killHeight)
            p->flags |= PARTI_BELOW_KILL;
        p->boxMin = {pos.x - p->radius, pos.y - p->radius, pos.z - p->radius};
        p->boxMax = {pos.x + p->radius, pos.y + p->radius, pos.z + p->radius};
        const uint32_t ramp = p->flags & PARTI_RAMP_MASK;
        if (ramp == PARTI_APPEARING) {
            p->scaleTime += dt;
            p->drawRadius = p->radius * p->scaleTime / kRamp;
            if (p->drawRadius >= p->radius) {
                p->drawRadius = p->radius;
                p->flags &= ~PARTI_RAMP_MASK;
            }
        } else if (ramp == PARTI_VANISHING) {
            p->scaleTime -= dt;
            if (p->scaleTime <= 0.0f)
                End(p);
            else
                p->drawRadius = p->radius * p->scaleTime / kRamp;
        }
        // The turn is cut to a whole number of angle units: a rate of 10000 over 0.02 seconds
        // gives 200.
        if (p->typeFlags & PARTF_ROTATE_RANDOMLY)
            for (int s = 0; s < 2; s++)
                PreRotate(&p->matrix, p->spinAxis[s], int(float(p->spinRate[s]) * dt));
        if (p->typeFlags & PARTF_ORDERED_ROTATE)
            for (int a = 0; a < 3; a++)
                if (p->tumbleRate[a])
                    PreRotate(&p->matrix, a + 1, int(float(p->tumbleRate[a]) * dt));
        if (p->typeFlags & PARTF_FACE_MOVEMENT) {
            VuMtx m;
            ZoMtxIdentity(&m);
            const ZoVec target = {-p->velocity.x, -p->velocity.y, -p->velocity.z};
            // A zero velocity has no direction to aim along, so the old orientation stays.
            // Otherwise rows 0 to 2 are replaced, overriding the turns made just above, while row
            // 3 keeps the position.
            if (ZoVecLengthSq(&target) > 0.0f) {
                ZoMtxAimZAt(&m, &target);
                for (int r = 0; r < 3; r++)
                    for (int c = 0; c < 4; c++)
                        p->matrix.m[r][c] = m.m[r][c];
            }
        }
    }
    if (p->flags & PARTI_ALIVE) {
        if ((p->typeFlags & PARTF_COLLIDE_CHARS) && p->cb.character)
            p->cb.character(p);
        // The alive flag is tested again after each step that may have ended the instance.
        if ((p->flags & PARTI_ALIVE) && p->cb.perFrame)
            p->cb.perFrame(p);
        // A life of zero or less on entry means no time limit.
        if ((p->flags & PARTI_ALIVE) && p->life > 0.0f) {
            p->life -= dt;
            if (p->life <= 0.0f)
                End(p);
        }
    }
    const ZoVec pos = Pos(*p);
    if ((p->typeFlags & PARTF_HAS_EMITTER_DEBRIS) && p->emitterKeyRef && *p->emitterKeyRef != -1) {
        VuMtx m;
        ZoMtxIdentity(&m);
        const ZoVec back = {-p->velocity.x, -p->velocity.y, -p->velocity.z};
        if (ZoVecLengthSq(&back) > 0.0f)
            ZoMtxAimYAt(&m, &back);
        // The key's Y axis points against the flight, or stays upright when the velocity is zero.
        DebrisKeySetRotation(*p->emitterKeyRef, &m.m[0][0]);
        DebrisKeySetPosition(*p->emitterKeyRef, pos.x, pos.y, pos.z);
        if (DebrisHeld(*p))
            DebrisKeyDisable(p->emitterKeyRef);
    }
    if ((p->typeFlags & PARTF_HAS_TRAILS) && !DebrisHeld(*p)) {
        if (p->trail1Debris != -1)
            DebrisBurstRotated(p->trail1Debris, &pos, int(p->trail1Rate), 0, 0, nullptr, dt);
        if (p->trail2Debris != -1)
            DebrisBurstRotated(p->trail2Debris, &pos, int(p->trail2Rate), 0, 0, nullptr, dt);
    }
    if (p->lightRef && *p->lightRef >= 0) {
        // The light of an undrawn instance is moved far away rather than released, so it can come
        // back when drawing is enabled.
        const float parked[3] = {10000.0f, 10000.0f, 10000.0f};
        const float at[3] = {pos.x, pos.y, pos.z};
        rtlSetDynamicLightPos(*p->lightRef, (p->typeFlags & PARTF_DISABLE_DRAW) ? parked : at);
    }
    if (p->cb.postUpdate)
        p->cb.postUpdate(p);
    // The wipe waits until here because the steps above still read the matrix, debris references
    // and callbacks after an End.
    if (!(p->flags & PARTI_ALIVE)) {
        PartKillInstance(p, 0);
        std::memset(p, 0, sizeof *p);
    }
}

} // namespace

void PartUpdate(float dt) {
    part.clock += dt;
    if (part.clock > 900.0f) {
        // Clock and emitter times drop by the same amount, so their differences survive: 900.5
        // against 899 becomes 100.5 against 99, still 1.5 apart. An emitter time left out of this
        // would jump by 800 seconds.
        part.clock -= 800.0f;
        for (PartEmitter &e : part.emitters)
            if (e.type != -1) {
                e.lastEmitTime -= 800.0f;
                e.onStart -= 800.0f;
                e.onEnd -= 800.0f;
            }
    }
    PartEmitterPass(dt);
    // The array pointer is tested on every turn, so the loop stops if a callback leads to its
    // being cleared.
    for (int i = 0; i < part.count && part.instances; i++)
        if (part.instances[i].flags & PARTI_ALIVE)
            UpdateOne(&part.instances[i], dt);
}

void PartDraw(bool keepOffscreen) {
    for (int i = 0; i < part.count && part.instances; i++) {
        PartInstance *p = &part.instances[i];
        if (!(p->flags & PARTI_ALIVE) || (p->typeFlags & PARTF_DISABLE_DRAW))
            continue;
        // A draw callback that returns false skips both the drawing and the offscreen kill below.
        if (p->cb.draw && !p->cb.draw(p))
            continue;
        if (p->flags & PARTI_OWN_LIGHTS) {
            const PartLights &l = p->lights;
            ZoRndrSetDirLights(l.dir[0], l.colour[0], l.dir[1], l.colour[1], l.dir[2], l.colour[2]);
            ZoRndrSetAmbient(l.ambient);
        } else if (p->flags & PARTI_TINTED) {
            ZoRndrSetAmbient(p->lights.ambient);
        }
        VuMtx m = p->matrix;
        if (p->drawScale != 1.0f) {
            const ZoVec s = {p->drawScale, p->drawScale, p->drawScale};
            ZoMtxPreScale(&m, &s);
        }
        int drawn = 0;
        if (p->specialRef)
            drawn = ZoSpecialDrawAt(p->specialRef, &m);
        else if (p->object)
            drawn = ZoRndrSpecialObj(p->object, &m);
        // A zero draw result kills the instance, and so does having neither a special nor an
        // object. The type's keep flag prevents this only until the instance has fallen below its
        // kill height.
        if (!drawn && !keepOffscreen &&
            (!(p->typeFlags & PARTF_KEEP_OFFSCREEN) || (p->flags & PARTI_BELOW_KILL))) {
            PartKillInstance(p, 0);
            std::memset(p, 0, sizeof *p);
        }
    }
}
