// The per-frame level update (antinodes and locators that follow scene
// objects, the groups' empty marks, the nodes' per-frame marks) and the
// antinode avoidance that bends each creature's step around obstacles.
#include <cmath>

#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/ai/aisys/aisys_local.h"

#include "zoerror.h"

namespace {
// The module's record: the antinodes that follow scene objects.
struct AntinodeState {
    AIAntinode dynamic[AINUM_DYNAMIC_ANTINODES];
};
AntinodeState antinodes;
} // namespace

// Refers to the array inside the record, so a reset made there shows through this name too.
AIAntinode (&AISysDynamicAntinodes)[AINUM_DYNAMIC_ANTINODES] = antinodes.dynamic;

void AISysResetDynamicAntinodes() {
    antinodes = AntinodeState{};
}

namespace {

// Ten degrees in angle units of 65536 to the turn: 65536 * 10 / 360 is about 1820.
constexpr int32_t kTenDegrees = 1820;

// Moves an antinode with its object. One without an object keeps its own place; one whose object
// is hidden or has no matrix keeps the last place it was given.
void FollowObject(AILevelData *level, AIAntinode *a) {
    if (!a->has_special)
        return;
    if (!ZoSpecialGetVisible(&a->special)) {
        if (AISysHooks.HiddenObjectHook)
            AISysHooks.HiddenObjectHook(level, &a->special, nullptr);
        return;
    }
    const VuMtx *m = ZoSpecialGetMatrix(&a->special);
    if (!m)
        return;
    // The offset is in the object's space. Floor and ceiling are relative to the new height, so
    // they must be worked out after the transform.
    ZoVecMtxTransform(&a->pos, &a->special_offset, m);
    a->floor_y = a->pos.y + a->floor_dy;
    a->ceil_y = a->pos.y + a->ceil_dy;
    // The heading comes from the matrix's z axis. A circle looks the same from each side, so its
    // yaw is left alone.
    if (a->shape != AIANTINODE_CIRCLE)
        a->yaw = AISysYaw(m->m[2][0], m->m[2][2]) + a->yaw_offset;
}

// Recomputes a locator from its place on a connection, and only when an end node is marked as
// moved. Both end nodes must be refreshed first, as AISysLevelUpdate does.
void PlaceLocator(AILocator *l) {
    AIPath *path = l->path_pos.path;
    AIPathCnx *c = l->path_pos.cnx;
    if (!path || !c)
        return;
    const AIPathNode &a = path->nodes[c->node_a], &b = path->nodes[c->node_b];
    if (!((a.state_flags | b.state_flags) & AINODE_MOVED))
        return;
    const float t = l->path_pos.along;
    // The width runs linearly between the node radii: radii 2 and 4 at along 0.25 give 2.5. Beyond
    // either end the radius of that end node holds.
    const float r = t < 0.0f   ? a.radius
                    : t > 1.0f ? b.radius
                               : a.radius * (1.0f - t) + b.radius * t;
    float dx = b.pos.x - a.pos.x, dz = b.pos.z - a.pos.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // Nodes at the same x and z give a zero direction instead of a division by zero, and the side
    // offset then vanishes.
    const float ux = len > 0.0f ? dx / len : 0.0f, uz = len > 0.0f ? dz / len : 0.0f;
    const float side = l->path_pos.side * r;
    // The side vector is (uz, -ux), so on a connection running along +z a positive side moves the
    // locator toward +x.
    l->pos = {a.pos.x + t * dx + side * uz, a.pos.y + t * (b.pos.y - a.pos.y),
              a.pos.z + t * dz - side * ux};
    l->yaw = AISysYaw(dx, dz) + l->yaw_offset;
}

bool ObjectVisible(const AIAntinode &a) {
    return !a.has_special || ZoSpecialGetVisible(&a.special);
}

// Compares the handles byte by byte. The existence test comes first so that two handles without an
// object do not count as the same one.
bool SameObject(const ZoHSpecial &a, const ZoHSpecial &b) {
    return ZoSpecialExists(&a) && __builtin_memcmp(&a, &b, sizeof a) == 0;
}

// The side choice shared by the shapes: the turn delta forced to the side
// the creature keeps, or the side taken from it.
int32_t ChooseSide(AIBody *body, AICreature *ai, const AIAntinode *a, int32_t delta) {
    // Wrapping to 16 bits picks the shorter way round: 60000 becomes -5536.
    delta = static_cast<int16_t>(delta);
    if (ai->push_timer > 0.0f) {
        const uint16_t f = ai->path_pos.flags;
        const bool lost = (f & AIPATHPOS_WAS_LOCATED) && !(f & AIPATHPOS_LOCATED);
        // A creature that has just lost its path, or has been stuck too long, tries the other
        // side. Setting the timer to 2 stops a second flip until it has fallen below 1.
        if ((lost || body->stuck_time > 1.0f) && ai->push_timer < 1.0f) {
            ai->move_flags ^= AIMOVE_AVOID_SIDE;
            ai->push_timer = 2.0f;
        }
        // Keeping the side may mean going the long way: -1000 becomes 64536. Callers must
        // therefore expect values beyond half a turn and limit them.
        if (ai->move_flags & AIMOVE_AVOID_SIDE) {
            if (delta < 0)
                delta += 65536;
        } else if (delta > 0) {
            delta -= 65536;
        }
    } else {
        if (delta > 0)
            ai->move_flags |= AIMOVE_AVOID_SIDE;
        else
            ai->move_flags &= ~AIMOVE_AVOID_SIDE;
    }
    // Raising the timer makes the next call keep this side, which stops the creature wavering
    // between the two. A higher value, such as the 2 set after a flip, is left as it is.
    if (!(a->flags & AIANTINODE_NO_SIDE_MEMORY) && ai->push_timer < 1.0f)
        ai->push_timer = 1.0f;
    return delta;
}

// (x, z) turned by minus the yaw, into the antinode's frame (and back).
void ToFrame(float yaw, float x, float z, float *ox, float *oz) {
    const float s = std::sin(yaw), c = std::cos(yaw);
    *ox = x * c - z * s;
    *oz = x * s + z * c;
}
void FromFrame(float yaw, float x, float z, float *ox, float *oz) {
    ToFrame(-yaw, x, z, ox, oz);
}

// Scales the sideways shift by the size of the turn, so a small turn gives a small shift: 910
// units give 0.5, and 1820 or more give 1.
float Shorten(int32_t delta) {
    const int32_t m = delta < 0 ? -delta : delta;
    return m < kTenDegrees ? static_cast<float>(m) / kTenDegrees : 1.0f;
}

using AvoidFn = void (*)(AIBody *, AIAntinode *, const ZoVec *, float);
// Indexed by the antinode's shape, so the order here must match the shape values.
const AvoidFn kAvoid[3] = {AISysAvoidCircle, AISysAvoidEllipse, AISysAvoidRectangle};

} // namespace

void AISysLevelUpdate(AILevelData *level, AIBody *player, AIBody *second) {
    if (!level)
        return;
    level->player_body = player;
    level->player_body2 = second;
    // Nodes follow their objects afresh every frame and occupancy is new.
    if (AIPathNetwork *net = level->network)
        for (int p = 0; p < net->num_paths; p++)
            if (AIPath *path = net->paths[p])
                for (int w = 0; w < 8; w++)
                    path->refreshed[w] = path->occupied[w] = 0;
    for (int i = 0; i < level->num_antinodes; i++)
        FollowObject(level, &level->antinodes[i]);
    for (AIAntinode &a : AISysDynamicAntinodes)
        FollowObject(level, &a);
    for (int i = 0; i < level->num_locators; i++) {
        AILocator *l = &level->locators[i];
        if (AIPath *path = l->path_pos.path)
            if (AIPathCnx *c = l->path_pos.cnx) {
                // Both ends are brought up to date before PlaceLocator reads their moved flags and
                // positions.
                AISysRefreshNode(level, path, &path->nodes[c->node_a]);
                AISysRefreshNode(level, path, &path->nodes[c->node_b]);
            }
        PlaceLocator(l);
    }
    for (AIGroup &g : level->groups) {
        if (!(g.flags & AIGROUP_IN_USE))
            continue;
        if (g.member_bits)
            g.flags &= ~AIGROUP_EMPTY;
        else
            g.flags |= AIGROUP_EMPTY;
    }
}

// Collects the usable antinodes once, then runs each creature past them in order. An avoid
// function rewrites step_point, so later antinodes in the list test the step already bent by
// earlier ones.
void AISysCreatureAntinodeInteraction(AILevelData *level, int count, AIBody **bodies, uint32_t *) {
    AIAntinode *active[AIMAX_ACTIVE_ANTINODES];
    int n = 0;
    bool full = false;
    auto gather = [&](AIAntinode &a) {
        if (full || !a.active || !ObjectVisible(a))
            return;
        // The last slot is still filled below; the error is reported at that point and further
        // antinodes are dropped. Level antinodes are gathered first, so the dynamic ones are the
        // first to lose out.
        if (n == AIMAX_ACTIVE_ANTINODES - 1) {
            ZO_ERROR("AISysCreatureAntinodeInteraction: expand active_antinodes array");
            full = true;
        }
        active[n++] = &a;
    };
    for (int i = 0; level && i < level->num_antinodes; i++)
        gather(level->antinodes[i]);
    for (AIAntinode &a : AISysDynamicAntinodes)
        gather(a);
    for (int b = 0; bodies && b < count; b++) {
        AIBody *body = bodies[b];
        if (!body || !body->ai || (body->flags & (AIBODY_IMMOVABLE | AIBODY_IGNORE_ANTINODES)))
            continue;
        AICreature *ai = body->ai;
        for (int i = 0; i < n; i++) {
            AIAntinode *a = active[i];
            // A creature does not avoid the antinode attached to its own object.
            if (a->has_special && SameObject(body->special, a->special))
                continue;
            // The ignore mask has one bit per body index, so bodies from 64 up cannot be named in
            // it.
            if (body->index < 64 && (a->ignore_bits >> body->index & 1))
                continue;
            const float reach = ai->radius + a->radius;
            // Measured from the wanted step, not from where the body stands.
            const ZoVec o{ai->step_point.x - a->pos.x, 0.0f, ai->step_point.z - a->pos.z};
            if (std::fabs(o.x) > reach || std::fabs(o.z) > reach)
                continue;
            // Antinodes wholly above or below the body do not hinder it.
            if (a->ceil_y < body->extent_low.y || body->extent_high.y < a->floor_y)
                continue;
            // A shape value past the rectangle is handled as a circle.
            kAvoid[a->shape <= AIANTINODE_RECTANGLE ? a->shape : 0](body, a, &o, reach);
        }
    }
    // The active list points into this array, so one-frame antinodes may be cleared only after the
    // creature loop.
    for (AIAntinode &a : AISysDynamicAntinodes)
        if (a.active && (a.flags & AIANTINODE_ONE_FRAME))
            a = AIAntinode{};
}

// Puts the step on the circle of radius reach, turned from the body's own bearing toward the
// wanted one. The early return also rules out a zero reach before the division below.
void AISysAvoidCircle(AIBody *body, AIAntinode *a, const ZoVec *o, float reach) {
    AICreature *ai = body->ai;
    if (o->x * o->x + o->z * o->z >= reach * reach)
        return;
    const int32_t a1 = AISysYaw(body->position.x - a->pos.x, body->position.z - a->pos.z);
    const int32_t a2 = AISysYaw(o->x, o->z);
    int32_t delta = ChooseSide(body, ai, a, a2 - a1);
    // Arc length over radius is an angle: a look-ahead of 1 at reach 2 allows half a radian.
    // Without this limit a turn forced the long way would throw the step across the circle.
    const int32_t limit = AISysAngle(AISysLookAhead / reach);
    delta = delta > limit ? limit : delta < -limit ? -limit : delta;
    const float ang = static_cast<float>(a1 + delta) / AIRADIANS_TO_ANGLE;
    ai->step_point = {a->pos.x + std::sin(ang) * reach, ai->goal_point.y,
                      a->pos.z + std::cos(ang) * reach};
    body->flags |= AIBODY_AVOIDED;
}

// Works in the ellipse's frame: if the step falls inside the outline grown by the creature's
// radius, it is moved to the outline point in the body's direction and shifted along the tangent
// there.
void AISysAvoidEllipse(AIBody *body, AIAntinode *a, const ZoVec *o, float) {
    AICreature *ai = body->ai;
    const float yaw = static_cast<float>(a->yaw) / AIRADIANS_TO_ANGLE;
    const float hx = a->half_x > 0.0f ? a->half_x : 1e-6f,
                hz = a->half_z > 0.0f ? a->half_z : 1e-6f;
    // The grown ellipse point in the direction of (x, z), in the frame.
    auto grown = [&](float x, float z, float *px, float *pz, float *theta) {
        *theta = std::atan2(x * hz / hx, z);
        // The scaled angle keeps the point on the ray through (x, z): half sizes 2 and 1 with (1,
        // 1) give about (0.89, 0.89). The radius is then added along that ray.
        const float ex = hx * std::sin(*theta), ez = hz * std::cos(*theta);
        const float d = std::sqrt(x * x + z * z);
        *px = ex + (d > 0.0f ? x / d : 0.0f) * ai->radius;
        *pz = ez + (d > 0.0f ? z / d : 0.0f) * ai->radius;
    };
    float ox, oz, gx, gz, th;
    ToFrame(yaw, o->x, o->z, &ox, &oz);
    grown(ox, oz, &gx, &gz, &th);
    if (ox * ox + oz * oz >= gx * gx + gz * gz)
        return;
    float bx, bz;
    ToFrame(yaw, body->position.x - a->pos.x, body->position.z - a->pos.z, &bx, &bz);
    const int32_t a1 = AISysYaw(bx, bz), a2 = AISysYaw(ox, oz);
    const int32_t delta = ChooseSide(body, ai, a, a2 - a1);
    float px, pz, tb;
    grown(bx, bz, &px, &pz, &tb);
    // The derivative of the ellipse point by its angle, so the tangent points toward growing yaw
    // and the sign of delta picks the direction.
    float tx = hx * std::cos(tb), tz = -hz * std::sin(tb);
    const float tl = std::sqrt(tx * tx + tz * tz);
    if (tl > 0.0f)
        tx /= tl, tz /= tl;
    const float k = (delta < 0 ? -1.0f : 1.0f) * Shorten(delta);
    float wx, wz;
    FromFrame(yaw, px + tx * k, pz + tz * k, &wx, &wz);
    ai->step_point = {a->pos.x + wx, ai->goal_point.y, a->pos.z + wz};
    body->flags |= AIBODY_AVOIDED;
}

void AISysAvoidRectangle(AIBody *body, AIAntinode *a, const ZoVec *o, float reach) {
    AICreature *ai = body->ai;
    // A cheap test in world axes; the exact one follows in the turned frame.
    if (std::fabs(o->x) >= reach || std::fabs(o->z) >= reach)
        return;
    const float yaw = static_cast<float>(a->yaw) / AIRADIANS_TO_ANGLE;
    float ox, oz;
    ToFrame(yaw, o->x, o->z, &ox, &oz);
    const float ex = ai->radius + a->half_x, ez = ai->radius + a->half_z;
    if (std::fabs(ox) >= ex || std::fabs(oz) >= ez)
        return;
    float bx, bz;
    ToFrame(yaw, body->position.x - a->pos.x, body->position.z - a->pos.z, &bx, &bz);
    const int32_t a1 = AISysYaw(bx, bz), a2 = AISysYaw(ox, oz);
    const int32_t delta = ChooseSide(body, ai, a, a2 - a1);
    const float k = (delta < 0 ? -1.0f : 1.0f) * Shorten(delta);
    const int32_t corner = AISysYaw(a->half_x, a->half_z);
    // Angle from the x axis: the yaw of (1, 0) is a quarter turn.
    const int32_t fromX = static_cast<int16_t>(a1 - 16384);
    const int32_t fromNegX = static_cast<int16_t>(a1 + 16384);
    // The angle between the x axis and the corner, which tells the x sides from the z sides. Half
    // sizes 2 and 1 put the corner near 11548, leaving about 4836.
    const int32_t toX = corner < 16384 ? 16384 - corner : corner - 16384;
    float px, pz;
    if ((fromX < 0 ? -fromX : fromX) <= toX || (fromNegX < 0 ? -fromNegX : fromNegX) <= toX) {
        px = bx >= 0.0f ? ex : -ex;
        // Where the ray from the centre through the body crosses the grown side: ex 3 and a body
        // at (6, 2) give 1.
        pz = std::fabs(bx) > 0.0f ? bz * ex / std::fabs(bx) : 0.0f;
        // The sides are told apart by the ungrown corner, so the ray can cross beyond the grown
        // one. Clamping before the shift still lets the step pass the corner by up to one unit.
        pz = pz > ez ? ez : pz < -ez ? -ez : pz;
        // Growing yaw runs toward -z on the +x side and toward +z on the -x side, hence the
        // opposite signs.
        pz += (px > 0.0f ? -k : k);
    } else {
        pz = bz >= 0.0f ? ez : -ez;
        px = std::fabs(bz) > 0.0f ? bx * ez / std::fabs(bz) : 0.0f;
        px = px > ex ? ex : px < -ex ? -ex : px;
        // On the z sides the signs are reversed: growing yaw runs toward +x at +z and toward -x at
        // -z.
        px += (pz > 0.0f ? k : -k);
    }
    float wx, wz;
    FromFrame(yaw, px, pz, &wx, &wz);
    ai->step_point = {a->pos.x + wx, ai->goal_point.y, a->pos.z + wz};
    body->flags |= AIBODY_AVOIDED;
}
