// Terrain characters. A move runs in stages: the level's edge splines
// correct the wanted displacement, the other characters push it apart, and
// swept-ellipsoid casts through the physics world carry it: a grounded move
// steps up, moves horizontally sliding along everything, and steps down to
// stick to the ground; an airborne move sweeps straight. The crossing table
// is one table for the whole game, emptied and read within each move. A
// displacement, position or velocity that would not be finite (a zero time
// step, a broken input) is refused and the last good value kept.
#include "terrchar.h"

#include <cmath>

#include "SceneMgr.h"
#include "game/framework/debugdraw.h"
#include "game/framework/DebugSettings.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "game/framework/gamesys.h"
#include "levedges.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"

// Crossing table, player link and touch callbacks share this one object. Whatever another part
// installed here stays in effect for every character until it is replaced or reset.
TerrCharState TerrChars;

// Clears the installed player link and callbacks along with the crossing table. Until they are
// installed again, moves still run but skip the pushes and contact damage that depend on them.
void TerrCharStateReset() {
    TerrChars = TerrCharState{};
}

namespace {

constexpr float kWalkable = 0.7f;    // dot(normal, up) at and above: walkable ground
constexpr float kSkin = 0.01f;       // kept between the ellipsoid and what it slides on
constexpr float kStepScale = 0.9f;   // share of the step-up taken
constexpr float kEdgeMargin = 0.2f;  // around the move's box for the edge splines
constexpr float kEdgeReach = 0.5f;   // beyond |delta| a wall still counts
constexpr float kFallSpeed = -5.0f;  // an airborne crossing eases the vertical speed to this
constexpr float kHurt = 10.0f;       // health a hurting wall costs the player
constexpr float kProbeLength = 3.0f; // the align-to-ground probes
constexpr float kHeightProbe = 1000.0f;
constexpr float kCull = 2500.0f;
// Sweeps collide with every group; the ground rays see only the groups of bits 1 and 2.
constexpr uint16_t kAllGroups = 0xffff, kGroundGroups = 0x0006;
// A cast that only pushes the ellipsoid out of an overlap uses up one of these as well.
constexpr int kMaxCasts = 3;
constexpr int GF_DrawEdgeCollision = 34;

const VuVec kWorldUp = {0, 1, 0, 0};
// In the character's own frame, 120 degrees apart.
const VuVec kProbes[3] = {{0, 0, 1, 0}, {-0.866f, 0, -0.5f, 0}, {0.866f, 0, -0.5f, 0}};

TerrCharState &T = TerrChars;

float Dot(const VuVec &a, const VuVec &b) {
    return KovoDot(a, b);
}

float Length(const VuVec &v) {
    return std::sqrt(KovoLengthSq(v));
}

// Leaves w out, so a broken w passes unnoticed.
bool Finite(const VuVec &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

VuVec Dir(const VuVec &v, float *length) {
    *length = Length(v);
    // Written as a negation so that a NaN length fails as well. Callers can rely on length 0
    // meaning there is no direction.
    if (!(*length > 0) || !std::isfinite(*length)) {
        *length = 0;
        return {0, 0, 0, 0};
    }
    VuVec d = v * (1.0f / *length);
    d.w = 0;
    return d;
}

// v with its component along the unit axis set to c.
VuVec WithComponent(const VuVec &v, const VuVec &axis, float c) {
    // Holds only for a unit axis. With v (3, -2, 0), axis (0, 1, 0) and c 0, the axis part is -2,
    // so 2 is added along the axis and (3, 0, 0) results.
    VuVec out = v + axis * (c - Dot(v, axis));
    out.w = v.w;
    return out;
}

// Leaves w alone. That matters for centre, which is row 3 of the orientation matrix and must keep
// its w.
void AddXYZ(VuVec *p, const VuVec &d) {
    p->x += d.x;
    p->y += d.y;
    p->z += d.z;
}

KovoScene *World() {
    return TheSceneManager ? TheSceneManager->scene : nullptr;
}

float Seek(SeekRate r) {
    return FrameTiming.seek[r];
}

// Must run again whenever up, radius or heightScale changes, as the offset is derived from all
// three. An upright character of radius 0.4 and height scale 2 gets (0, -0.8, 0).
void UpdateFeet(TerrChar *rec) {
    rec->feetOffset = rec->up * -rec->radius;
    rec->feetOffset.y *= rec->heightScale;
    rec->feetOffset.w = 0;
}

// The nearest hit of a ray against the ground groups, or false.
bool GroundRay(const VuVec &from, const VuVec &dir, float length, KovoHit *hit) {
    KovoScene *world = World();
    if (!world)
        return false;
    KovoRay ray{};
    ray.start = from;
    ray.start.w = 1;
    ray.direction = dir;
    ray.maxDistance = ray.maxAccept = length;
    *hit = KovoHit{};
    return world->RayCast(ray, *hit, KOVORAY_POINT, kGroundGroups) != nullptr;
}

// The comparison is strict: boxes that merely share a face do not overlap, and neither does a box
// with no thickness on some axis.
bool Overlaps(const VuVec &aMin, const VuVec &aMax, const VuVec &bMin, const VuVec &bMax) {
    return std::fmin(aMax.x, bMax.x) - std::fmax(aMin.x, bMin.x) > 0 &&
           std::fmin(aMax.y, bMax.y) - std::fmax(aMin.y, bMin.y) > 0 &&
           std::fmin(aMax.z, bMax.z) - std::fmax(aMin.z, bMin.z) > 0;
}

// One character pushing another apart horizontally; true when they overlap.
bool PushFrom(TerrChar *rec, const VuVec &target, const TerrChar *other) {
    const VuVec &oc = other->centre;
    // The vertical spans are compared first, so a character standing clear above or below another
    // is neither pushed nor touched.
    if (!(oc.y - other->extents.y < target.y + rec->extents.y &&
          target.y - rec->extents.y < oc.y + other->extents.y))
        return false;
    VuVec v = target - oc;
    v.y = 0;
    v.w = 0;
    // With a reach of 1.0 and centres 0.8 apart, v is scaled by 0.2 / 0.8 and the mover is shifted
    // by 0.2, just enough to separate the two circles.
    const float reach = rec->pushRadius + other->pushRadius;
    const float d2 = KovoLengthSq(v);
    if (!(d2 < reach * reach))
        return false;
    const float d = std::sqrt(d2);
    // Coinciding centres give no direction to push in; the pair still counts as touching.
    if (d > 0)
        AddXYZ(&rec->delta, v * ((reach - d) / d));
    return true;
}

struct PushMove {
    TerrChar *rec;
    VuVec target; // where the move aimed before any push
};

// Visitor handed to eachPusher, with ctx pointing at the PushMove on the caller's stack. The push
// is evaluated before the callback is tested, so characters separate even when no touch callback
// is installed.
void PushByCreature(Creature *other, TerrChar *terr, void *ctx) {
    auto *move = static_cast<PushMove *>(ctx);
    if (terr && PushFrom(move->rec, move->target, terr) && T.touch)
        T.touch(move->rec->owner, other);
}

// The other characters push the move apart: the player's creature first,
// then the creature manager's creatures that take part; each touch deals
// the contact damage of both.
void PushCharacters(TerrChar *rec) {
    if (!(rec->flags & TERRCHAR_PUSH_OTHERS) || !rec->owner || GameSys.aiOff)
        return;
    // The target is fixed before the first push. Each overlap is measured from the same point and
    // the shifts simply add up in delta.
    PushMove move{rec, rec->centre + rec->delta};
    const TerrChar *hero = T.player.terr;
    if (!rec->player && hero && hero != rec && PushFrom(rec, move.target, hero) && T.touch &&
        hero->owner)
        T.touch(rec->owner, hero->owner);
    if (T.eachPusher)
        T.eachPusher(rec->owner, PushByCreature, &move);
}

void EdgeStage(TerrChar *rec, VuVec *contactNormals, float *contactTimes) {
    // The box is built around the feet rather than the centre, so edge splines are selected by the
    // height the character stands at.
    const VuVec feet = rec->centre + rec->feetOffset;
    const VuVec zero = {0, 0, 0, 0}, margin = {kEdgeMargin, kEdgeMargin, kEdgeMargin, 0};
    // Taking the minimum and maximum with zero makes the box cover both ends of the move. A
    // delta.x of 1 gives a span from feet.x - 0.2 to feet.x + 1.2.
    VuVec lo = feet + KovoMin(zero, rec->delta) - margin;
    VuVec hi = feet + KovoMax(zero, rec->delta) + margin;
    lo.w = hi.w = 1;
    // Collection appends to the table, so it must be emptied first. A stale lastAdded could link a
    // new crossing to a slot left from the previous move.
    T.crossingCount = 0;
    T.lastAdded = nullptr;
    LevelManagerCollectCrossings(&lo, &hi, rec);
    const VuVec before = rec->delta;
    if (!TerrCharApplyEdgeCrossings(&rec->centre, &rec->delta, contactNormals, contactTimes,
                                    rec->player))
        return;
    float length;
    // The walls' total correction gives one combined normal. Velocity loses only its part against
    // that normal and keeps the part along the wall.
    const VuVec n = Dir(rec->delta - before, &length);
    if (length > 0) {
        const float along = Dot(rec->velocity, n);
        if (along < 0)
            AddXYZ(&rec->velocity, n * -along);
    }
    // This also runs for a wall that let the player pass without correcting the move. A fall
    // already faster than kFallSpeed is not slowed.
    if (!rec->onGround) {
        float v = Dot(rec->velocity, rec->up);
        if (v > kFallSpeed) {
            SeekFloat(&v, kFallSpeed, Seek(SEEK_0_05));
            rec->velocity = WithComponent(rec->velocity, rec->up, v);
        }
    }
}

// Three sweeps from a working copy of the centre: up, horizontal, down. The down sweep comes last,
// so surface and firstNormal end up describing what is underfoot.
void GroundedMove(TerrChar *rec) {
    VuVec p = rec->centre;
    const float vy = Dot(rec->delta, rec->up);
    VuVec s;
    TerrCharSweep(rec, &p, &s, &rec->up, 0, rec->stepHeight);
    s = s * kStepScale;
    const float rise = Dot(s, rec->up);
    AddXYZ(&p, s);

    float length;
    // Only the part of the wish across up is swept here; the part along up is settled in the step
    // down.
    const VuVec h = Dir(rec->delta - rec->up * vy, &length);
    // Any contact class counts as blocked, a walkable slope included.
    if (TerrCharSweep(rec, &p, &s, &h, 2, length))
        rec->moveResult |= TERRCHAR_BLOCKED;
    AddXYZ(&p, s);

    // The fall undoes the step-up and adds the wished vertical move. With vy -0.02 and rise 0.27
    // it is -0.29, and a snapDistance of 0.3 makes the down sweep 0.59 long.
    const float fall = vy - rise;
    const VuVec down = -rec->up;
    const int k = TerrCharSweep(rec, &p, &s, &down, 1, rec->snapDistance - fall);
    const float sy = Dot(s, rec->up);
    // Walkable ground anywhere within the sweep is snapped to. Steep ground only counts if it
    // stops the character before its own fall is done, as with sy -0.1 against fall -0.29.
    // Otherwise the swept path is scaled so that its vertical part equals the fall, which keeps a
    // character from being pulled down over a ledge.
    if (k == TERRCHAR_WALKABLE || (k == TERRCHAR_STEEP && fall < sy))
        AddXYZ(&p, s);
    else if (sy != 0)
        AddXYZ(&p, s * (fall / sy)); // only the character's own vertical move
    else
        AddXYZ(&p, rec->up * fall);
    rec->onGround = k == TERRCHAR_WALKABLE;
    if (Finite(p))
        rec->centre = p;
}

void AirborneMove(TerrChar *rec) {
    float length;
    const VuVec d = Dir(rec->delta, &length);
    VuVec s;
    // A zero displacement makes no cast and returns no class, so a character that does not move
    // cannot land here.
    const int k = TerrCharSweep(rec, &rec->centre, &s, &d, 2, length);
    if (Finite(s))
        AddXYZ(&rec->centre, s);
    if (k == TERRCHAR_WALKABLE)
        rec->onGround = 1;
}

// Relies on delta already holding the displacement made, and on moveResult from this move's
// sweeps.
void CorrectVelocity(TerrChar *rec) {
    const float dt = FrameTiming.dt;
    if (!(dt > 0) || !std::isfinite(dt))
        return; // no time step: the velocity stays as it was
    const float v = Dot(rec->velocity, rec->up);
    VuVec vel = rec->velocity;
    // After a blocked move the horizontal velocity becomes what was really covered: 0.05 units in
    // 0.02 seconds gives 2.5 per second. The vertical part is put back, since the step up and down
    // would distort it.
    if (rec->moveResult & TERRCHAR_BLOCKED) {
        vel = rec->delta * (1.0f / dt);
        vel.w = rec->velocity.w;
        vel = WithComponent(vel, rec->up, v);
    }
    // On the ground the vertical speed eases towards the rate really climbed or descended. In the
    // air, a character still marked as sticking has only its upward speed eased to zero, which
    // damps a launch off a crest.
    if (rec->onGround) {
        float nv = v;
        SeekFloat(&nv, Dot(rec->delta, rec->up) / dt, Seek(SEEK_0_1));
        vel = WithComponent(vel, rec->up, nv);
    } else if (rec->stickToGround && v > 0) {
        float nv = v;
        SeekFloat(&nv, 0, Seek(SEEK_0_1));
        vel = WithComponent(vel, rec->up, nv);
    }
    if (Finite(vel))
        rec->velocity = vel;
}

} // namespace

// The reset comes before the ellipse because the feet offset is computed from up. Flags are only
// added to, and owner and body are not touched, so the caller must have set those.
void TerrCharInit(TerrChar *rec) {
    TerrCharReset(rec);
    rec->unstickTime = 0;
    rec->stepHeight = rec->snapDistance = 0.3f;
    rec->player = nullptr;
    rec->useEdgeSplines = 0;
    TerrCharSetEllipse(rec, 1.0f, 1.0f, 0);
    rec->flags |= TERRCHAR_HEIGHT_PROBE;
    rec->upSeekRate = Seek(SEEK_0_3);
}

void TerrCharSetup(TerrChar *rec, float radius, float heightScale) {
    rec->delta = {0, 0, 0, 0};
    rec->velocity = {0, 0, 0, 0};
    // The mask includes bit 34, so this also switches off TERRCHAR_ALIGN_TO_GROUND.
    rec->flags &= ~TERRCHAR_EDGE_SET_MASK;
    rec->inScene = 1;
    rec->onGround = rec->wasOnGround = rec->stickToGround = 0;
    TerrCharSetEllipse(rec, radius, heightScale, 0);
}

// Keeps centre, velocity and delta; matching prevCentre to centre makes the character appear not
// to have moved.
void TerrCharReset(TerrChar *rec) {
    rec->inScene = 0;
    rec->up = kWorldUp;
    rec->prevCentre = rec->centre;
    rec->onGround = rec->wasOnGround = rec->stickToGround = 0;
}

// h is a ratio, not a height: r 0.4 and h 2 give extents (0.4, 0.8, 0.4). UpdateFeet comes last
// because it reads the radius and scale stored here.
void TerrCharSetEllipse(TerrChar *rec, float r, float h, float pushR) {
    rec->pushRadius = pushR != 0 ? pushR : r;
    rec->extents = {r, r * h, r, 0};
    rec->localOffset = {0, r * h, 0, 0};
    rec->radius = r;
    rec->heightScale = h;
    UpdateFeet(rec);
}

void TerrCharSetYawPosition(TerrChar *rec, const VuVec *pos, int yaw) {
    // A full turn is 65536 yaw units over 32768 table entries. Adding 16384, a quarter turn, reads
    // the cosine from the sine table, and the mask wraps negative or larger yaws. Yaw 0 gives the
    // identity rotation.
    const float s = ZoSinTable[(yaw >> 1) & 0x7fff];
    const float c = ZoSinTable[((yaw + 16384) >> 1) & 0x7fff];
    const float rows[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            rec->orient.m[r][k] = rows[r][k];
    rec->centre = {pos->x, pos->y, pos->z, 1};
    rec->prevCentre = rec->centre;
}

// The matrix copy overwrites centre too, as that is its row 3, so the old centre must be saved
// first. With keepPrevious the jump remains visible in prevCentre; without it both positions
// agree.
void TerrCharSetMatrix(TerrChar *rec, const VuMtx *matrix, int keepPrevious) {
    rec->prevCentre = rec->centre;
    rec->orient = *matrix;
    if (!keepPrevious)
        rec->prevCentre = rec->centre;
}

void TerrCharTeleport(TerrChar *rec, const VuVec *pos) {
    // The whole vector is copied, so pos->w lands in row 3 of the orientation matrix. The rotation
    // stays as it is.
    rec->centre = *pos;
    rec->prevCentre = *pos;
}

void TerrCharEndFrame(TerrChar *rec) {
    rec->wasOnGround = rec->onGround;
}

// Writes the displacement to out without moving the record; the caller decides how much of it to
// apply. The returned class is that of the first counted contact, and later contacts only bend the
// path. Side effects on the record are surface, firstNormal, lastNormal and the touched bit.
int TerrCharSweep(TerrChar *rec, const VuVec *from, VuVec *out, const VuVec *dir, int mode,
                  float distance) {
    VuVec pos = *from;
    VuVec d = *dir;
    d.w = 0;
    // A negative, zero or NaN distance becomes 0: no cast is made, out is zero and the class is
    // TERRCHAR_NONE.
    float remaining = std::isfinite(distance) && distance > 0 ? distance : 0;
    rec->surface = 0;
    rec->firstNormal = rec->up;
    int cls = TERRCHAR_NONE;
    bool classified = false, touched = false;
    KovoScene *world = World();
    // Without a physics scene the loop is skipped and out stays zero, rather than the full
    // distance being granted.
    for (int cast = 0; cast < kMaxCasts && world && remaining > 0; cast++) {
        const bool classifiedBefore = classified;
        KovoRay ray{};
        ray.start = pos;
        ray.start.w = 1;
        ray.direction = d;
        ray.maxDistance = ray.maxAccept = remaining;
        ray.radius = rec->radius;
        ray.heightScale = rec->heightScale;
        KovoHit hit{};
        const bool got =
            world->EllipseCastEx(ray, hit, KOVORAY_POINT | KOVORAY_TRACK_NEAREST, kAllGroups);
        // With no hit the whole remaining distance is travelled and the sweep ends.
        const float t = got ? std::fmax(hit.distance, 0.0f) : remaining;
        AddXYZ(&pos, d * t);
        remaining -= t;
        if (!got)
            break;
        VuVec normal = hit.normal;
        normal.w = 0;
        rec->lastNormal = normal;
        // Negative when the direction runs into the face, zero or positive when it runs along or
        // away from it.
        const float c = Dot(normal, d);
        if (rec->surface == 0)
            rec->surface = int16_t(hit.surface);
        bool noDepth = false;
        // The cast began in overlap. A touching contact in mode 2 needs only the skin; one being
        // left is pushed out by its depth and handled as an ordinary contact. The remaining cases
        // are pushed clear and cast again, without being classified or counted as touched.
        if (hit.inside) {
            if (mode == 2 && hit.touching) {
                if (c < 0)
                    AddXYZ(&pos, normal * kSkin);
                noDepth = true;
            } else if (mode == 2 && c >= 0) {
                AddXYZ(&pos, normal * hit.depth);
            } else {
                AddXYZ(&pos, normal * (hit.depth + kSkin));
                // An overlap met after a counted contact ends the sweep, so the ellipsoid is not
                // pushed back and forth between two faces.
                if (classifiedBefore)
                    break;
                continue;
            }
        }
        touched = true;
        // 0.7 corresponds to a slope of about 45.6 degrees; anything steeper is not walkable.
        const bool steep = Dot(normal, rec->up) < kWalkable;
        if (!classified) {
            cls = steep ? TERRCHAR_STEEP : TERRCHAR_WALKABLE;
            rec->firstNormal = normal;
            classified = true;
        }
        if (mode == 2 || (mode == 1 && steep)) {
            AddXYZ(&pos, normal * kSkin);
            // Removes only the part running into the face, leaving the direction along it.
            if (c < 0)
                d = d - normal * c;
            d.w = 0;
            const float l = Length(d);
            // A head-on hit leaves no direction to slide in. Otherwise the distance shrinks with
            // the direction: meeting a wall at 45 degrees leaves a length of about 0.707, so 1.0
            // remaining becomes 0.707.
            if (l == 0) {
                remaining = 0;
            } else {
                d = d * (1.0f / l);
                d.w = 0;
                remaining *= l;
            }
        } else {
            break;
        }
        if (noDepth) {
            AddXYZ(&pos, d * remaining); // the rest of the way unchecked
            break;
        }
        // Reached by the mode 2 overlap that was being left: after an earlier contact it is the
        // last one handled.
        if (hit.inside && classifiedBefore)
            break;
    }
    // Only added here; TerrCharMove clears the bits once, so the result covers all sweeps of the
    // move.
    if (touched)
        rec->moveResult |= TERRCHAR_TOUCHED;
    *out = pos - *from;
    out->w = 0;
    if (!Finite(*out))
        *out = {0, 0, 0, 0};
    return cls;
}

// The order matters: edges and characters change delta first, and the sweeps come after them so
// that a push cannot carry the character through solid geometry unchecked. Velocity is corrected
// last, from the result.
void TerrCharMove(TerrChar *rec, VuVec *contactNormals, float *contactTimes) {
    rec->prevCentre = rec->centre;
    rec->moveResult = 0;
    if (!Finite(rec->delta))
        rec->delta = {0, 0, 0, 0}; // a broken wish moves nothing
    if (rec->useEdgeSplines)
        EdgeStage(rec, contactNormals, contactTimes);
    PushCharacters(rec);
    if (rec->onGround)
        GroundedMove(rec);
    else
        AirborneMove(rec);
    if (!Finite(rec->centre))
        rec->centre = rec->prevCentre;
    // From here on delta means the displacement made, no longer the one wanted.
    rec->delta = rec->centre - rec->prevCentre;
    rec->delta.w = 0;
    DebugDrawLine(&rec->prevCentre, &rec->centre, 0xff, 0, DEBUGDRAW_3D, kCull);
    CorrectVelocity(rec);
}

void TerrCharEdgeCrossing(const EdgeSpline *spline, const VuVec *boxMin, const VuVec *boxMax) {
    if (!spline || !Overlaps(spline->bbMin, spline->bbMax, *boxMin, *boxMax))
        return;
    const bool flatten = spline->classFlags & EDGECLASS_FLATTEN;
    // A spline of n points has n - 1 edges. Once the table is full, further edges are dropped, so
    // collection order decides which ones count.
    for (int i = 0; i + 1 < spline->count && T.crossingCount < TERRCHAR_CROSSINGS; i++) {
        if (!Overlaps(spline->segMin[i], spline->segMax[i], *boxMin, *boxMax))
            continue;
        EdgeCrossing &x = T.crossings[T.crossingCount++];
        x.spline = spline;
        x.start = spline->points[i];
        x.end = spline->points[i + 1];
        x.edge = x.end - x.start;
        x.edge.w = 0;
        if (flatten)
            x.edge.y = 0;
        x.normal = spline->normals[i];
        x.normal.w = 0;
        // Each corner value packs two bits for the start and two for the end: binary 0110 gives
        // start flags 2 and end flags 1.
        x.startFlags = spline->corners[i] & 3;
        x.endFlags = (spline->corners[i] >> 2) & 3;
        x.edgeIndex = i;
        x.next = nullptr;
        EdgeCrossing *last = T.lastAdded;
        // Neighbours are linked only when collected back to back: edges 2 and 3 are joined, 2 and
        // 4 are not. The pointers lead into the table itself and are valid only until the next
        // collection.
        if (last && last->spline == spline && last->edgeIndex == i - 1) {
            x.prev = last;
            last->next = &x;
        } else {
            x.prev = nullptr;
        }
        T.lastAdded = &x;
    }
}

// Corrects delta in place, one crossing after another. Each wall sees the target as the walls
// before it left it, so table order can affect the result.
int TerrCharApplyEdgeCrossings(const VuVec *pos, VuVec *delta, VuVec *contactNormals,
                               float *contactTimes, FPSPlayer *player) {
    if (T.crossingCount == 0)
        return 0;
    // Computed once from the incoming delta, so corrections do not widen it. A 0.2 move reaches
    // 0.7: a target 0.1 behind a wall is corrected, while one 0.9 behind is ignored as belonging
    // to another side of the level.
    const float reach = Length(*delta) + kEdgeReach;
    VuVec target = *pos + *delta;
    if (GameSys.genFlags && GameSys.genFlags[GF_DrawEdgeCollision] && DebugSettings.draw) {
        DebugDrawCross(pos, 0xff0000, 0, DEBUGDRAW_3D | DEBUGDRAW_MAP, 0.5f, kCull);
        DebugDrawLine(pos, &target, 0xffff00, 0, DEBUGDRAW_3D | DEBUGDRAW_MAP, kCull);
    }
    const PlayerLink &link = T.player;
    int result = 0;
    for (int i = 0; i < T.crossingCount; i++) {
        const EdgeCrossing &x = T.crossings[i];
        const VuVec v = target - x.start;
        const float d = Dot(v, x.normal);
        if (!(-reach < d && d < 0))
            continue;
        // A bounded end limits the wall to its own length. The start test excludes only points
        // before it, while the end test also excludes the end point itself, so a shared joint
        // belongs to just one of two edges in line.
        if ((x.startFlags & 1) && Dot(v, x.edge) < 0)
            continue;
        if ((x.endFlags & 1) && Dot(x.edge, target - x.end) >= 0)
            continue;
        // At a corner, a position already behind both walls is left to the one it is less deep
        // behind. With -0.3 here and -0.1 at the neighbour this wall is skipped, which avoids a
        // long push out of the wrong side.
        if ((x.startFlags | x.endFlags) & 2) {
            const float e = Dot(x.normal, *pos - x.start);
            if (e < 0) {
                if ((x.startFlags & 2) && x.prev && e < Dot(x.prev->normal, *pos - x.prev->start))
                    continue;
                if ((x.endFlags & 2) && x.next && e < Dot(x.next->normal, *pos - x.next->start))
                    continue;
            }
        }
        result |= 1;
        const uint32_t cls = x.spline->classFlags;
        struct Wall {
            uint32_t bit;
            int result, kind;
        };
        static constexpr Wall kWalls[3] = {
            {EDGECLASS_CONTACT2, 4, 2}, {EDGECLASS_CONTACT1, 2, 1}, {EDGECLASS_CONTACT6, 8, 6}};
        for (const Wall &w : kWalls) {
            if (!(cls & w.bit))
                continue;
            result |= w.result;
            // Several walls of one kind overwrite each other; the last one in the table remains.
            if (contactNormals && contactTimes) {
                contactNormals[w.kind] = x.normal;
                contactTimes[w.kind] = 0;
            }
        }
        // A passable wall has already set its result bits and contact record, but it does not
        // hurt, report a touch or correct the move.
        bool passable = false;
        if (player && link.characterIndex) {
            const int index = link.characterIndex(player);
            passable = ((cls & EDGECLASS_CONTACT2) && index == 1) ||
                       ((cls & EDGECLASS_CONTACT1) && index == 0);
        }
        if (passable)
            continue;
        if (player) {
            // Charged for each wall that counts, so two hurting walls in one move cost 20.
            if ((cls & EDGECLASS_HURTS) && link.health && link.setHealth)
                link.setHealth(player, link.health(player) - kHurt);
            LevelManagerTouchedEdge(x.spline);
        }
        // d is negative, so this moves the target along the normal exactly onto the wall's plane.
        // The target must be refreshed before the next crossing is tested.
        AddXYZ(delta, x.normal * -d);
        target = *pos + *delta;
    }
    return result;
}

void TerrCharUpdateUp(TerrChar *rec) {
    // Sticking is only switched on here, and not while unstickTime is running.
    if (rec->onGround && rec->unstickTime == 0)
        rec->stickToGround = 1;
    const VuVec &c = rec->centre;
    if (rec->flags & TERRCHAR_ALIGN_TO_GROUND) {
        // Three points around the character define the ground plane. Each comes from a downward
        // ray, else a ray outwards from the centre, else one cast from below the centre; if that
        // misses too, the ray's end point stands in.
        VuVec q[3];
        bool found = false;
        const VuVec down = -rec->up;
        for (int i = 0; i < 3; i++) {
            VuVec r = KovoRowTimes(kProbes[i], rec->orient); // rotation only
            r.w = 0;
            KovoHit hit;
            VuVec start = c + r;
            if (GroundRay(start, down, kProbeLength, &hit)) {
                q[i] = hit.point;
                found = true;
            } else if (GroundRay(c, r, 1.0f, &hit)) {
                q[i] = hit.point;
            } else {
                start = c - rec->up * kProbeLength;
                const VuVec back = -r;
                q[i] = GroundRay(start, back, 1.0f, &hit) ? hit.point : start + back;
            }
        }
        VuVec target = kWorldUp;
        // At least one downward ray must have hit; otherwise up eases back to vertical. The order
        // of the cross product makes the normal point upwards on level ground, and points in a
        // line give length 0 and keep the vertical target.
        if (found) {
            float length;
            const VuVec n = Dir(KovoCross(q[2] - q[1], q[1] - q[0]), &length);
            if (length > 0)
                target = n;
        }
        SeekVector(&rec->up, &target, rec->upSeekRate);
    } else if (rec->up.y <= 0.99f) {
        SeekVector(&rec->up, &kWorldUp, rec->upSeekRate);
    } else {
        rec->up = kWorldUp;
    }
    float length;
    // Easing between two directions need not keep unit length, yet the sweeps and the feet offset
    // depend on it.
    const VuVec up = Dir(rec->up, &length);
    rec->up = length > 0 ? up : kWorldUp;
    UpdateFeet(rec);
    rec->heightAboveGround = 0;
    if ((rec->flags & TERRCHAR_HEIGHT_PROBE) && !rec->onGround && TheSceneManager) {
        KovoHit hit;
        // Measured from the centre, so the vertical extent is taken off: a hit at 5 with extent
        // 0.8 gives 4.2. A miss counts as ground at kHeightProbe.
        const float distance =
            GroundRay(c, -rec->up, kHeightProbe, &hit) ? hit.distance : kHeightProbe;
        rec->heightAboveGround = std::fmax(0.0f, distance - rec->extents.y);
    }
}

void TerrCharAddToScene(TerrChar *rec) {
    if (!rec->body || !TheSceneManager || !TheSceneManager->scene)
        return;
    TheSceneManager->scene->AddBody(rec->body);
    rec->inScene = 1;
}

void TerrCharRemoveFromScene(TerrChar *rec) {
    if (!rec->body || !TheSceneManager || !TheSceneManager->scene)
        return;
    TheSceneManager->scene->RemoveBody(rec->body);
    rec->inScene = 0;
}

// Removal from the scene needs the body pointer, so TerrCharRemoveFromScene has to be called
// before this; afterwards it returns early.
void TerrCharDestroyBody(TerrChar *rec) {
    if (!rec->body)
        return;
    SceneManager::DeleteBody(rec->body);
    rec->body = nullptr;
}

void TerrCharDebugDraw(const TerrChar *rec) {
    // Magenta while on the ground, white in the air.
    const uint32_t colour = rec->onGround ? 0xff00ff : 0xffffff;
    DebugDrawEllipsoid(&rec->centre, colour, 1, DEBUGDRAW_3D, rec->radius, rec->heightScale, kCull);
    DebugDrawMarker(&rec->orient, colour, 1, DEBUGDRAW_3D, rec->radius, kCull);
}
