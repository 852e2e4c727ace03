// The player's movement, look and view: the collision ellipse's size,
// walking, strafing and turning in body space, gravity, the right stick's
// free look, the guide rails of context areas, the move through the
// terrain, and the view and camera matrices. Values that would turn into
// NaN or infinity (a zero-length axis, a zero step) are refused and the
// last good value kept.
#include <cmath>

#include "Camera.h"
#include "DownloadManager.h"
#include "FPSPlayer.h"
#include "game/world/levelworld.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "game/framework/support.h"

namespace {

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
float Dot(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
VuVec Cross(const VuVec &a, const VuVec &b) {
    return VuVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
VuVec Scaled(const VuVec &v, float s) {
    return VuVec{v.x * s, v.y * s, v.z * s, v.w};
}
bool Finite(const VuVec &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// A unit vector, or false (out unchanged) for a zero or non-finite one.
bool Normalised(const VuVec &v, VuVec *out) {
    const float len = std::sqrt(Dot(v, v));
    if (!(len > 1e-12f) || !std::isfinite(len))
        return false;
    *out = VuVec{v.x / len, v.y / len, v.z / len, 0};
    return true;
}
float Seek(int rate) {
    return FrameTiming.seek[rate];
}
// Moves a value towards 0 by step, to 0 when closer.
float TowardsZero(float v, float step) {
    if (v > step)
        return v - step;
    if (v < -step)
        return v + step;
    return 0;
}
int16_t ToAngle16(float v) {
    return static_cast<int16_t>(static_cast<int>(v));
}

// The climbing guide of the ray being climbed: the rail runs along the
// climbing frame's side axis, and its point one unit along that axis turns
// the body square to the wall. A climber held between two rails is moved
// back between them with the frame's displacement.
int ClimbGuide(FPSPlayer *p) {
    LevelWorldInterface *level = TheLevelWorld;
    if (!level || !p->launchArea)
        return 0;
    VuMtx body = p->Transform();
    if (!level->GetClimbFrame(&body, static_cast<const ElementRay *>(p->launchArea),
                              p->actionObjective, &p->climbFrame))
        return 0;
    TerrChar &terr = p->Terr();
    const VuVec &at = p->Position();
    terr.delta.x += body.m[3][0] - at.x;
    terr.delta.y += body.m[3][1] - at.y;
    terr.delta.z += body.m[3][2] - at.z;
    const VuVec side = Row(p->climbFrame, 0);
    p->railDirection = VuVec{side.x, side.y, side.z, 0};
    p->railPoint = VuVec{at.x + side.x, at.y + side.y, at.z + side.z, 1};
    return 1;
}

// Up, down, or sideways along the wall.
void ClimbAnimation(PlayerToy *toy, float forward, float strafe) {
    toy->SetClimbAction(forward >= PLAYER_WALK_SQ ? 1 : forward <= -PLAYER_WALK_SQ ? 2 : 0);
    if (std::fabs(forward) < strafe)
        toy->SetClimbAction(3);
    else if (strafe < -std::fabs(forward))
        toy->SetClimbAction(4);
}

} // namespace

void FPSPlayer::SetCollisionSize() {
    collisionRadius = PLAYER_RADIUS;
    collisionHeight = PLAYER_HEIGHT;
    TerrChar &terr = Terr();
    terr.heightScale = collisionHeight / collisionRadius;
    TerrCharSetEllipse(&terr, collisionRadius, terr.heightScale, PLAYER_ELLIPSE_THIRD);
}

void FPSPlayer::UpdateBodySize() {
    TerrChar &terr = Terr();
    const CharAttrib *attrib = charAttrib;
    float eye = (attrib ? CharAttribEyeHeight(attrib) : 0.0f) * PLAYER_SCALE * sizeScale;
    float radiusTarget = PLAYER_RADIUS, heightTarget = PLAYER_HEIGHT;
    if (terr.flags & PLAYER_TERR_CLIMBING) {
        radiusTarget = heightTarget = PLAYER_CLIMB_SIZE;
        eye = PLAYER_CLIMB_EYE * sizeScale;
    }
    SeekFloat(&collisionRadius, radiusTarget * PLAYER_SCALE, Seek(SEEK_0_5));
    SeekFloat(&collisionHeight, heightTarget * PLAYER_SCALE, Seek(SEEK_0_5));
    if (collisionRadius > 0) {
        const float ratio = collisionHeight / collisionRadius;
        TerrCharSetEllipse(&terr, collisionRadius, ratio, PLAYER_ELLIPSE_THIRD * PLAYER_SCALE);
        terr.heightScale = ratio;
    }
    const VuVec target = Scaled(terr.up, eye - terr.localOffset.y);
    SeekVector(&eyeOffset, &target, Seek(SEEK_0_5));
}

// What the sticks ask of the body this frame, once the hero's speeds, the
// boost, the damping after a hit and the free look have shaped it.
struct PlayerMoveIntent {
    float forward, strafe, shoulder; // units per second
    float turn;                      // -1..1
    float gravity;
    float turnScale;
    bool canWalk;    // the hero has a forward speed
    bool autoStrafe; // a lock, a guide rail or a climb lets the body strafe
};

void FPSPlayer::UpdateMovement(GameControls *c) {
    PlayerMoveIntent in{};
    in.canWalk = SeekMoveSpeeds();
    TakeSticks(c, in);
    FreeLookTurn(c, in);
    AutoStrafe(in);
    TurnOntoClimb();
    const VuMtx axes = BodyAxes(TurnThisFrame(in));
    FallOrLand(in.gravity);
    VuVec velocity = WalkVelocity(axes, in.forward);
    SeekStrafe(in, axes, &velocity);
    SetBodyMotion(velocity, axes);
    UpdateWalkState(in, c);
    if ((character.moveFlags & PLAYER_STATE_FREEMOVE) || in.autoStrafe)
        in.turn = 0;
    SeekFloat(&yawInput, in.turn, Seek(SEEK_0_1));
    SeekFloat(&slowYawInput, in.turn, Seek(SEEK_0_2));
}

// The walking speeds and turn rate seek the hero's; false when the hero has
// no forward speed.
bool FPSPlayer::SeekMoveSpeeds() {
    const CharAttrib *attrib = charAttrib;
    const float attribForward = attrib ? CharAttribForwardSpeed(attrib) : 0.0f;
    SeekFloat(&forwardSpeed, attribForward * PLAYER_SCALE, Seek(SEEK_0_3));
    SeekFloat(&strafeSpeed, (attrib ? CharAttribStrafeSpeed(attrib) : 0.0f) * PLAYER_SCALE,
              Seek(SEEK_0_3));
    SeekFloat(&turnRate, attrib ? CharAttribTurnRate(attrib) : 0.0f, Seek(SEEK_0_3));
    return attribForward != 0.0f;
}

// The sticks' demands: none during a launch or a cut-scene, boosted, damped
// for a while after a hit, and no walking forward along a rail area.
void FPSPlayer::TakeSticks(const GameControls *c, PlayerMoveIntent &in) {
    in.forward = c->moveY * forwardSpeed;
    in.strafe = c->moveX * strafeSpeed;
    in.shoulder = c->analogue * strafeSpeed;
    in.turn = c->moveX;
    in.gravity = PLAYER_GRAVITY;
    in.turnScale = 1.0f;

    if (in.forward < 0)
        in.forward *= PLAYER_BACKWARD;
    if (launchInProgress || PlayerCutScenePlays())
        in.forward = in.strafe = in.shoulder = 0;
    if (c->buttons & CONTROL_BOOST) {
        in.gravity *= PLAYER_BOOST;
        in.forward *= PLAYER_BOOST;
    }
    if (moveDampTimer > 0) {
        const float factor = 1.0f - moveDampTimer / 2.0f;
        if (c->moveX == 0 && c->moveY == 0)
            moveDampTimer = 0;
        in.strafe *= factor;
        in.turn *= factor;
        in.forward *= factor;
        TimerCountDown(&moveDampTimer);
    }
    if (contextMode != 0 && PlayerContextAreaKind() == 1)
        in.forward = 0;
}

// The turn from both sticks; the free look holds the walk, or with the
// free-look move off takes the turn too.
void FPSPlayer::FreeLookTurn(const GameControls *c, PlayerMoveIntent &in) {
    const uint8_t *flags = GameSys.genFlags;
    if (!flags[GF_NoFreeLookMove]) {
        if (freeLook) {
            if (in.canWalk || !stationaryLook)
                in.forward = in.strafe = 0;
            in.turn = Clamp(c->moveX + c->lookX, -1, 1) * 0.5f * freeLookWeight;
        } else {
            in.turn = c->moveX + c->lookX * 0.5f * freeLookWeight;
        }
        in.turn = Clamp(in.turn, -1, 1);
    } else if (freeLook) {
        in.turnScale = 0.5f * lookRateScale;
        in.turn = 0;
        in.forward = in.strafe = 0;
    }
}

// Only an auto-strafe strafes; with one the body follows a climbing guide and
// turns towards a rail's point.
void FPSPlayer::AutoStrafe(PlayerMoveIntent &in) {
    in.autoStrafe = PlayerAutoStrafe(this);
    if (!in.autoStrafe) {
        in.strafe = 0;
        return;
    }
    in.strafe = Clamp(in.strafe, -PLAYER_STRAFE_LIMIT, PLAYER_STRAFE_LIMIT);
    if ((Terr().flags & PLAYER_TERR_CLIMBING) && actionObjective != 0)
        contextResult = ClimbGuide(this);
    void *target = lockTarget ? lockTarget : forcedTarget;
    if (lockRequest && target && (contextMode == 0 || scopeState != 0)) {
        // Lock-on turning comes with the aiming code.
    } else if (contextResult && !freeLook) {
        VuVec local;
        const VuVec d = VuVec{railPoint.x - Position().x, railPoint.y - Position().y,
                              railPoint.z - Position().z, 0};
        ZoVecMtxInvRotate(reinterpret_cast<ZoVec *>(&local), reinterpret_cast<const ZoVec *>(&d),
                          &Transform());
        const float bearing = static_cast<float>(ZoAtan2Angle(local.x, local.z) - 16384);
        SeekFloat(&yawDelta, bearing, Seek(SEEK_0_2) * lockWeight * thirdScale);
    }
}

// A climb turns the body to face along the push onto the wall; off the wall
// the climb's strafe kind is forgotten.
void FPSPlayer::TurnOntoClimb() {
    if (!(Terr().flags & PLAYER_TERR_CLIMBING)) {
        actionObjective = 0;
    } else if (launchBlend != 0) {
        VuVec local;
        ZoVecMtxInvRotate(reinterpret_cast<ZoVec *>(&local),
                          reinterpret_cast<const ZoVec *>(&launchDirection), &Transform());
        const float bearing = static_cast<float>(ZoAtan2Angle(local.x, local.z));
        SeekFloat(&yawDelta, bearing, Seek(SEEK_0_2) * launchBlend);
    }
}

// This frame's turn in angle units: the walking turn's rate and the seeks
// gathered in yawDelta, which starts over.
float FPSPlayer::TurnThisFrame(const PlayerMoveIntent &in) {
    const float dt = FrameTiming.dt;
    SeekFloat(&turnFactor, in.turnScale * (1.0f - lockWeight), Seek(SEEK_0_2));
    SeekFloat(&turnYawRate, in.turn * PLAYER_TURN_SPEED * turnFactor * lookRateScale * turnRate,
              Seek(SEEK_0_1));
    yawDelta += static_cast<float>(static_cast<int>(turnYawRate * dt * (1.0f - lockWeight)));
    const float yaw = yawDelta;
    yawDelta = 0;
    return yaw;
}

// Body axes from the terrain's up and the current forward axis, turned by
// yaw; the current ones while the forward axis runs along the up.
VuMtx FPSPlayer::BodyAxes(float yaw) const {
    VuMtx axes = Transform();
    VuVec side, fwd;
    const VuVec up = Terr().up;
    if (Normalised(Cross(up, Row(axes, 2)), &side)) {
        fwd = Cross(side, up);
        Row(axes, 0) = side;
        Row(axes, 1) = VuVec{up.x, up.y, up.z, 0};
        Row(axes, 2) = fwd;
        Row(axes, 0).w = Row(axes, 1).w = Row(axes, 2).w = 0;
        ZoMtxPreRotateY(&axes, static_cast<ZoAngle>(yaw));
    }
    return axes;
}

void FPSPlayer::FallOrLand(float gravity) {
    TerrChar &terr = Terr();
    const float dt = FrameTiming.dt;
    if (terr.onGround) {
        airTime = 0;
    } else {
        airTime += dt;
        VecAddScaledInPlace(&terr.velocity, &terr.up, gravity * dt);
    }
}

// The velocity with the body's local one slowed and seeking the forward
// demand; the local one is kept.
VuVec FPSPlayer::WalkVelocity(const VuMtx &axes, float forward) {
    const TerrChar &terr = Terr();
    const float dt = FrameTiming.dt;
    VuVec rel = VuVec{terr.velocity.x - platformVelocity.x, terr.velocity.y - platformVelocity.y,
                      terr.velocity.z - platformVelocity.z, 0};
    VuVec local;
    ZoVecMtxInvRotate(reinterpret_cast<ZoVec *>(&local), reinterpret_cast<const ZoVec *>(&rel),
                      &axes);
    local.x = TowardsZero(local.x, PLAYER_DECELERATION * dt);
    local.z = TowardsZero(local.z, PLAYER_DECELERATION * dt);
    SeekFloat(&local.z, forward, Seek(SEEK_0_1));
    VuVec world;
    ZoVecMtxRotate(reinterpret_cast<ZoVec *>(&world), reinterpret_cast<const ZoVec *>(&local),
                   &axes);
    VuVec velocity = VuVec{world.x + platformVelocity.x, world.y + platformVelocity.y,
                           world.z + platformVelocity.z, terr.velocity.w};
    localVelocity = local;
    return velocity;
}

// The speed along the body's side, or along the rail, seeks the strafe and
// shoulder demands, which together stay within the strafe speed.
void FPSPlayer::SeekStrafe(PlayerMoveIntent &in, const VuMtx &axes, VuVec *velocity) const {
    if (freeLook && in.shoulder == 0)
        return;
    VuVec dir = Row(axes, 0);
    if (contextResult)
        dir = railDirection;
    float total = in.strafe + in.shoulder;
    if (std::fabs(total) > strafeSpeed && total != 0) {
        const float k = strafeSpeed / std::fabs(total);
        in.strafe *= k;
        in.shoulder *= k;
        total = in.strafe + in.shoulder;
    }
    float weight = lockWeight;
    if (in.shoulder != 0 && total != 0)
        weight = (lockWeight * in.strafe + in.shoulder) / total;
    float sideways = Dot(dir, *velocity);
    const float before = sideways;
    SeekFloat(&sideways, total, Seek(SEEK_0_1));
    VecAddScaledInPlace(velocity, &dir, (sideways - before) * weight);
}

// The body takes what is finite of the new velocity and axes, then the push
// of a context area.
void FPSPlayer::SetBodyMotion(const VuVec &velocity, const VuMtx &axes) {
    TerrChar &terr = Terr();
    if (Finite(velocity))
        terr.velocity = velocity;
    if (Finite(Row(axes, 0)) && Finite(Row(axes, 2))) {
        VuMtx &body = terr.orient;
        for (int r = 0; r < 3; r++)
            Row(body, r) = Row(axes, r);
    }

    if (pushBlend != 0) {
        const float len2 = Dot(pushVector, pushVector);
        if (len2 > 0) {
            const float k = pushBlend * (1.0f - Dot(pushVector, terr.velocity) / len2);
            VecAddScaledInPlace(&terr.velocity, &pushVector, k);
        }
    }
}

// Walk states for the model's animation and for the look.
void FPSPlayer::UpdateWalkState(const PlayerMoveIntent &in, const GameControls *c) {
    const TerrChar &terr = Terr();
    const float forward = in.forward, strafe = in.strafe;
    PlayerToy *toy = TheDownloadManager ? &TheDownloadManager->toy : nullptr;
    const int action = toy ? toy->action : TOYACT_IDLE;
    if (toy && (terr.flags & PLAYER_TERR_CLIMBING))
        ClimbAnimation(toy, forward, strafe);
    const bool modelBusy = (action >= TOYACT_LAND && action <= TOYACT_JUMP_TO_IDLE) ||
                           (action >= TOYACT_CLIMB && action <= TOYACT_CLIMB_IDLE) ||
                           action == TOYACT_VORTEX;
    const float speed2 = Dot(terr.velocity, terr.velocity);
    if (modelBusy) {
    } else if (speed2 >= PLAYER_RUN_SQ) {
        walkState = 3;
        if (toy)
            toy->SetMoveAction(3);
    } else if (speed2 >= PLAYER_WALK_SQ || forward * forward + strafe * strafe >= PLAYER_WALK_SQ) {
        if (std::fabs(c->moveY) <= 0.5f) {
            walkState = 1;
            if (toy && std::fabs(c->moveY) > 0.05f)
                toy->SetMoveAction(1);
        } else if (toy) {
            toy->SetMoveAction(3);
        }
    } else if (std::fabs(in.turn) >= PLAYER_TURN_IN_PLACE &&
               !(character.moveFlags & PLAYER_STATE_FREEMOVE)) {
        walkState = 1;
        if (toy)
            toy->SetMoveAction(3);
    } else {
        walkState = 0;
        if (toy && action != TOYACT_LAND && action != TOYACT_JUMP)
            toy->SetIdle();
    }
    if (walkState == 1 || walkState == 3) {
        const int before = walkState;
        if (std::fabs(forward) < strafe)
            walkState = 6;
        else if (strafe < -std::fabs(forward))
            walkState = 5;
        else if (forward < 0)
            walkState = walkState == 3 ? 4 : 2;
        if (toy && walkState != before)
            toy->SetMoveAction(walkState);
    }
}

void FPSPlayer::UpdateContextMove(GameControls *c) {
    TerrChar &terr = Terr();
    const int previous = contextResult;
    contextResult = 0;
    launchDirection = VuVec{0, 0, 0, 1};
    pushVector = VuVec{0, 0, 0, 1};
    SeekFloat(&launchBlend, 0, Seek(SEEK_0_1));
    if (character.moveFlags & PLAYER_STATE_FREEMOVE) {
        const VuVec &p = Position();
        terr.delta = VuVec{character.aiBody.position.x - p.x, character.aiBody.position.y - p.y,
                           character.aiBody.position.z - p.z, 0};
        freeLookRequest = 1;
        return;
    }
    int kind = 0;
    float factor = 0;
    int areaFlag = 0;
    if (!PlayerContextGuide(&Transform(), &railPoint, &railDirection, &kind, &factor, &areaFlag) ||
        (c->buttons & CONTROL_BOOST)) {
        pushBlend = 0;
        contextMode = 0;
        return;
    }
    if (!previous && Dot(Row(view, 2), railDirection) < 0.866f)
        moveDampTimer = 2.0f;
    const VuVec &p = Position();
    const VuVec d = VuVec{railPoint.x - p.x, railPoint.y - p.y, railPoint.z - p.z, 0};
    const float offset = Dot(railDirection, d);
    SeekFloat(&pushBlend, 1.0f, Seek(SEEK_0_1));
    if (contextMode == 2) {
        terr.delta = Scaled(railDirection, offset);
        contextResult = 1;
        return;
    }
    float pull = 0;
    if (kind == 2) {
        pull = Clamp(10.0f * std::fabs(offset), 1.0f, 10.0f);
        VuVec move = terr.velocity;
        if (Dot(move, move) <= 0.01f)
            move = Forward();
        const float cosine = VecCosXZ(&move, &railDirection);
        if (areaFlag)
            pull = cosine > 0.99f ? pull * cosine : 0;
        else
            pull *= cosine > 0.1f ? cosine : 0.1f;
    }
    if (contextMode == 0)
        contextMode = 1;
    if (offset > 0.01f)
        pushVector = Scaled(railDirection, pull);
    else if (offset < -0.01f)
        pushVector = Scaled(railDirection, -pull);
    else
        contextMode = 2;
    contextResult = 1;
}

void FPSPlayer::MoveThroughWorld() {
    TerrChar &terr = Terr();
    const float dt = FrameTiming.dt;
    wasOnGround = terr.onGround;
    VuVec move = terr.delta;
    VecAddScaledInPlace(&move, &terr.velocity, dt);
    if (!GameSys.aiOff)
        VecAddScaledInPlace(&move, &externalPush, 1.0f);
    externalPush = VuVec{0, 0, 0, 1};
    if (Finite(move))
        terr.delta = move;
    collideObjects = launchInProgress ? 0 : 1;

    if (character.moveFlags & PLAYER_STATE_FREEMOVE) {
        VuVec &p = Row(terr.orient, 3);
        p.x += terr.delta.x;
        p.y += terr.delta.y;
        p.z += terr.delta.z;
    } else if (!dead) {
        VuVec rows[3];
        for (int r = 0; r < 3; r++)
            rows[r] = Row(terr.orient, r);
        TerrCharMove(&terr, slideVectors, slideTimers);
        for (int r = 0; r < 3; r++)
            Row(terr.orient, r) = rows[r];
    }
    PlayerSyncBody(this);
    terr.delta = VuVec{0, 0, 0, 0};
}

void FPSPlayer::UpdateLook(GameControls *c) {
    const float dt = FrameTiming.dt;
    const uint8_t *flags = GameSys.genFlags;
    const CharAttrib *attrib = charAttrib;
    const bool canWalk = attrib && CharAttribForwardSpeed(attrib) != 0.0f;
    const bool freeMove = (character.moveFlags & PLAYER_STATE_FREEMOVE) != 0;

    if (walkState == 0 && c->moveX == 0 && c->moveY == 0 &&
        (c->lookX != 0 || c->lookY != 0 || freeLook == 2))
        freeLookRequest = 2;
    if (!canWalk && freeLookRequest < 1)
        freeLookRequest = 1;

    if (flags[GF_NoFreeLookMove]) {
        freeLookWeight = freeLookRequest ? 1.0f : 0.0f;
    } else {
        if (scopeState == 0 || scopeState == 3) {
            if (!freeMove) {
                stationaryLook = 0;
                if (canWalk)
                    freeLookRequest = 0;
            }
        }
        const bool lookStick = c->lookX != 0 || c->lookY != 0;
        if (!canWalk || (scopeState != 0 && scopeState != 3) || freeMove || lookStick)
            freeLookTarget = 2.0f;
        else if (lockRequest && !lockTarget)
            freeLookTarget = 2.0f;
        else if (walkState != 0)
            freeLookTarget = 0;
        float &smooth = freeLookSmooth;
        SeekFloat(&smooth, freeLookTarget, Seek(smooth < freeLookTarget ? SEEK_0_05 : SEEK_0_5));
        freeLookWeight = smooth < 1.0f ? smooth : 1.0f;
    }

    freeLook = freeLookRequest;
    freeLookRequest = 0;

    int16_t &pitchVel = angles[PANG_PITCH_VEL];
    int16_t &yawVel = angles[PANG_YAW_VEL];
    if (!freeLook && flags[GF_NoFreeLookMove]) {
        float pv = pitchVel, yv = yawVel;
        SeekFloat(&pv, 0, Seek(SEEK_0_2));
        SeekFloat(&yv, 0, Seek(SEEK_0_2));
        pitchVel = ToAngle16(pv);
        yawVel = ToAngle16(yv);
        pitchRate = yawRate = 0;
    } else {
        float vertical = c->lookY * freeLookWeight * (1.0f - lockWeight);
        if (c->moveY == 0)
            stationaryLook = 0;
        if ((stationaryLook || !freeLook) && contextMode != 0 && PlayerContextAreaKind() == 1)
            vertical += c->moveY * PlayerContextAreaFactor();
        if (freeLook && !stationaryLook)
            vertical += c->moveY;
        vertical = Clamp(vertical, -1, 1);
        float horizontal = flags[GF_NoFreeLookMove] ? c->lookX * freeLookWeight + c->moveX : 0.0f;
        horizontal = Clamp(horizontal, -1, 1);
        if (!(options && options[0]))
            vertical = -vertical;

        SeekFloat(&pitchRate, vertical * PLAYER_LOOK_RATE * lookRateScale, Seek(SEEK_0_1));
        pitchVel = ToAngle16(pitchVel + static_cast<int>(pitchRate * dt));
        SeekFloat(&yawRate, horizontal * PLAYER_LOOK_RATE * lookRateScale, Seek(SEEK_0_1));
        yawVel = ToAngle16(yawVel + static_cast<int>(yawRate * dt + 0.5f));

        const float limit = PLAYER_LOOK_LIMIT * lookRateScale;
        const float len = std::sqrt(static_cast<float>(pitchVel) * pitchVel +
                                    static_cast<float>(yawVel) * yawVel);
        if (len > limit && len > 0) {
            pitchVel = ToAngle16(pitchVel * limit / len);
            yawVel = ToAngle16(yawVel * limit / len);
        }
        const int next = angles[PANG_PITCH] + pitchVel;
        if (next < angles[PANG_PITCH_MIN])
            pitchVel = static_cast<int16_t>(angles[PANG_PITCH_MIN] - angles[PANG_PITCH]);
        else if (next > angles[PANG_PITCH_MAX])
            pitchVel = static_cast<int16_t>(angles[PANG_PITCH_MAX] - angles[PANG_PITCH]);
    }

    if (lookTarget && lookRelease == 0)
        return;
    angles[PANG_PITCH] = static_cast<int16_t>(angles[PANG_PITCH] + pitchVel);
    if (yawVel != 0)
        ZoMtxPreRotateY(&Terr().orient, yawVel);
    pitchVel = 0;
}

void FPSPlayer::UpdateView() {
    float factor = PlayerViewFactor();
    viewWork = Transform();
    VuVec &eye = Row(viewWork, 3);
    eye.x += eyeOffset.x;
    eye.y += eyeOffset.y;
    eye.z += eyeOffset.z;
    ZoMtxPreRotateX(&viewWork,
                    angles[PANG_PITCH] + angles[PANG_PITCH_VEL] + angles[PANG_LOSS_TILT]);
    viewPrevious = view;
    view = viewWork;
    if (angles[PANG_ROLL] != 0)
        ZoMtxPreRotateZ(&viewWork, angles[PANG_ROLL]);
    if (dead)
        factor = (1.0f - lossFade) * factor + lossFade * 2.0f;
    if (lookScale > 0) {
        const ZoVec s{1, 1, 1.0f / lookScale};
        ZoMtxPreScale(&viewWork, &s);
    }
    if (!std::isfinite(factor))
        return;
    if (!PlayerFollowCamera(this, &cameraMatrix, factor * PLAYER_SCALE))
        cameraMatrix = view;
}
