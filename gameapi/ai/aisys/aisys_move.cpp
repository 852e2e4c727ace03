// A creature's movement for one frame: locate it on the network, run its
// script, turn the one-frame goal mode into a goal point, keep it on its
// leash and give the step point it walks toward.
#include <cmath>

#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/ai/aisys/aisys_local.h"
#include "gameapi/ai/aisys/aisys_rows_local.h"

#include "zoerror.h"
#include "zoplane.h"

namespace {

// Cleared for an immovable body that does not think, and otherwise after the script has run, so a
// value the script leaves in these bits does not reach the movement step.
constexpr uint64_t kThinkBits = (0xfull << 20) | (0x7ull << 30); // bits 20-23, 30-32

float Dist2H(const ZoVec &a, const ZoVec &b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float Dist2(const ZoVec &a, const ZoVec &b) {
    const float dy = a.y - b.y;
    return Dist2H(a, b) + dy * dy;
}

// Routes of 16 and up count as on no route, which also keeps the shift inside the mask. No route
// at all means no restriction, so callers test for AIPATH_NO_NODE before asking here.
bool OnRoute(uint16_t bits, uint8_t route) {
    return route < 16 && (bits >> route & 1);
}

AIPath *PathOf(AICreature *ai) {
    return ai->path_pos.path;
}

AIPathNode *Node(AIPath *path, uint8_t index) {
    return &path->nodes[index];
}

// With reverse clear the creature travels from node_a to node_b, with it set from node_b to
// node_a. The position must have a connection.
uint8_t AheadIndex(const AIPathPos &pos) {
    return pos.reverse ? pos.cnx->node_a : pos.cnx->node_b;
}

uint8_t BehindIndex(const AIPathPos &pos) {
    return pos.reverse ? pos.cnx->node_b : pos.cnx->node_a;
}

// end names the node the connection is entered at: 0 for node_a, 1 for node_b. pos.reverse follows
// the same convention, so it can be passed directly as an end.
uint32_t EnteringWord(const AIPathCnx *c, int end) {
    return end ? c->flags_ba : c->flags_ab;
}

bool InCorridor(AILevelData *level, AICreature *ai, const ZoVec &p, AIPathCnx *cnx,
                AIPathCnx *previous, float margin) {
    return AISysTestConnection(level, &p, PathOf(ai), cnx, 0, previous, ai->route, 0, nullptr, 0,
                               margin) != 0;
}

// The home point of the creature's home mode; false without one.
bool HomePoint(AILevelData *level, AICreature *ai, ZoVec *pos, AIPathPos *pathPos) {
    const int mode = static_cast<int>(ai->move_flags >> AIMOVE_HOME_SHIFT & 3);
    if (mode == 1) {
        // 255 marks a creature without a placed entry, and the second bound keeps the index inside
        // the level's creature array.
        if (!level || ai->placed_index == 255 || ai->placed_index >= level->num_creatures)
            return false;
        *pos = level->creatures[ai->placed_index].pos;
        *pathPos = level->creatures[ai->placed_index].path_pos;
        return true;
    }
    if (mode == 2 && ai->locator) {
        *pos = ai->locator->pos;
        *pathPos = ai->locator->path_pos;
        return true;
    }
    return false;
}

int HomeMode(const AICreature *ai) {
    return static_cast<int>(ai->move_flags >> AIMOVE_HOME_SHIFT & 3);
}

// Replaces just the mode bits. The mask on the new value keeps an oversized mode from spilling
// into the neighbouring flags.
void SetMode(AICreature *ai, int mode) {
    ai->move_flags = (ai->move_flags & ~AIMOVE_MODE_MASK) | (uint64_t(mode) & AIMOVE_MODE_MASK);
}

// The corner clamp of an aim past the current connection toward n.
ZoVec CornerAim(AILevelData *level, AICreature *ai, AIBody *body, AIPathCnx *n, ZoVec aim,
                const ZoVec &fallBack) {
    // Without a usable corner there is nothing to clamp against, so the caller's fallback point is
    // taken as it is.
    if (!AISysCornerTest(level, ai, body, ai->path_pos.cnx, n))
        return fallBack;
    const ZoVec &b = body->position;
    // A full turn is 65536 units, so the int16_t cast of a difference wraps it to the shorter way
    // round. An aim at 32000 and a corner at -32000 differ by 64000, which wraps to -1536: the aim
    // is slightly to the negative side of the corner, not far to the positive one.
    const int16_t toAim = static_cast<int16_t>(AISysYaw(aim.x - b.x, aim.z - b.z));
    // Corner B is the lower limit of the aim's yaw and corner A below is the upper one. An aim
    // beyond a limit is replaced by that corner point and flagged as a heading; an aim between
    // them is kept.
    if (ai->move_flags & AIMOVE_CORNER_B) {
        const ZoVec &c = ai->corner_point[1];
        if (static_cast<int16_t>(toAim - AISysYaw(c.x - b.x, c.z - b.z)) < 0) {
            ai->move_flags |= AIMOVE_HEADING;
            return c;
        }
    }
    if (ai->move_flags & AIMOVE_CORNER_A) {
        const ZoVec &c = ai->corner_point[0];
        if (static_cast<int16_t>(toAim - AISysYaw(c.x - b.x, c.z - b.z)) > 0) {
            ai->move_flags |= AIMOVE_HEADING;
            return c;
        }
    }
    return aim;
}

// Chooses goal_node through the tables; false when every route was tried
// without a way (the frame then chooses no goal point).
bool Plan(AICreature *ai, AIPathCnx *k, AIPathCnx *t) {
    AIPath *path = PathOf(ai);
    AIPathPos &pos = ai->path_pos;
    // The position can project beyond either end of the connection, so it is clamped before the
    // ways to both ends are measured. At 0.25 of a connection 8 long, toA is 2 and toB is 6.
    const float along = pos.along < 0.0f ? 0.0f : pos.along > 1.0f ? 1.0f : pos.along;
    const float toA = along * k->length3d, toB = (1.0f - along) * k->length3d;
    const float g = ai->goal_target.along;
    // The goal's own fraction is not clamped; the absolute value keeps a goal projected past an
    // end from shortening the sum.
    const float endWay[2] = {std::fabs(g * t->length3d), std::fabs((1.0f - g) * t->length3d)};
    const uint8_t ends[2] = {t->node_a, t->node_b};
    const uint8_t ahead = AheadIndex(pos), behind = BehindIndex(pos);
    const float aheadWay = pos.reverse ? toA : toB, behindWay = pos.reverse ? toB : toA;
    const uint32_t forward = EnteringWord(k, pos.reverse), backward = EnteringWord(k, !pos.reverse);
    uint32_t tried = 0;
    for (;;) {
        const uint8_t r = ai->route;
        // Marks that a failed round may be repeated with another route. The flag is cleared once a
        // way is found.
        if (r != AIPATH_NO_NODE)
            ai->move_flags |= AIMOVE_ROUTE_PLAN;
        float best = AIPATH_UNREACHABLE;
        int winEnd = -1;
        bool winAhead = true;
        // Adds up a whole way for each end of the goal connection: to the node via, through the
        // distance table, then along the goal connection. Ahead 6 + 10 + 3 = 19 beats behind 2 +
        // 15 + 3 = 20. The strict comparison lets the earlier candidate win a tie, so going on is
        // preferred to turning back.
        auto candidate = [&](uint8_t via, float way, bool isAhead) {
            for (int e = 0; e < 2; e++) {
                const AIPathNode *te = Node(path, ends[e]);
                // When the goal connection is off the route, an end node on the route is usable
                // only if it permits leaving the route there.
                if (r != AIPATH_NO_NODE && !OnRoute(t->route_bits, r) &&
                    OnRoute(te->route_bits, r) && !OnRoute(te->exit_bits, r))
                    continue;
                const float d = AIPathNodeDistanceToPathNode(path, via, ends[e], r, 0);
                if (d >= AIPATH_UNREACHABLE)
                    continue;
                const float sum = way + d + endWay[e];
                if (sum < best) {
                    best = sum;
                    winEnd = e;
                    winAhead = isAhead;
                }
            }
        };
        // A permanent block in one direction rules out leaving the current connection by that end,
        // however short the way would be.
        if (!(forward & AICNX_PERMANENT_BLOCK))
            candidate(ahead, aheadWay, true);
        if (!(backward & AICNX_PERMANENT_BLOCK))
            candidate(behind, behindWay, false);
        if (winEnd >= 0) {
            ai->move_flags &= ~AIMOVE_ROUTE_PLAN;
            ai->goal_node = Node(path, ends[winEnd]);
            // Going on keeps the present direction; leaving by the node behind flips it on the
            // same connection.
            const int end = winAhead ? pos.reverse : !pos.reverse;
            AISysSetConnection(ai, &ai->body->position, k, end);
            return true;
        }
        // Without a route to exchange there is nothing more to try. goal_node and the direction
        // stay as they were, and the caller carries on with them.
        if (!(ai->move_flags & AIMOVE_ROUTE_PLAN))
            return true;
        if (r < 32)
            tried |= 1u << r;
        AISysChooseRoute(ai, path, k->route_bits);
        // The tried mask ends the loop: as soon as the choice comes back to a route already
        // tested, or yields none, the search gives up.
        if (ai->route == AIPATH_NO_NODE || (ai->route < 32 && (tried >> ai->route & 1)))
            return false;
    }
}

} // namespace

// The order matters. The position is located before the script runs, the script runs before the
// movement step reads the goal mode, and the leash corrects the goal point before the step point
// is derived from it.
void AISysCreatureUpdate(AILevelData *level, AIBody *body, AICreature *ai, int keepGoing, int use3d,
                         int locate, float dt) {
    if (!ai || !body)
        return;
    AIScriptInst *inst = &ai->inst;
    // Runs the script's Initialise state a single time with a zero time step, then enters the
    // former state again. The flag is set even when there is no script or no such state.
    if (!(ai->move_flags & AIMOVE_INITIALISED)) {
        if (inst->script) {
            AIScriptState *was = inst->state;
            if (AIScriptState *init = AIScriptFindState("Initialise", inst->script)) {
                AIScriptEnterState(inst, init);
                AIScriptUpdate(level, ai, inst, 0.0f);
                AIScriptEnterState(inst, was);
            }
        }
        ai->move_flags |= AIMOVE_INITIALISED;
    }
    AIPathPos &pos = ai->path_pos;
    if (locate) {
        // The known connection may be kept only while it is still located and the body is not
        // attached to anything.
        const bool keep = (body->flags & AIBODY_KEEP_CNX) && (pos.flags & AIPATHPOS_LOCATED) &&
                          body->attach == -1;
        // No search runs on this branch, so the end nodes of the kept connection are refreshed
        // here and the creature's node is marked as occupied. The bitmap holds 32 nodes a word:
        // node 37 is bit 5 of word 1.
        if ((ai->move_flags & AIMOVE_SKIP_SEARCH) || keep) {
            if (AIPath *path = pos.path) {
                if (pos.cnx) {
                    AISysRefreshNode(level, path, Node(path, pos.cnx->node_a));
                    AISysRefreshNode(level, path, Node(path, pos.cnx->node_b));
                }
                if (ai->node_index >= 0 && ai->node_index < path->num_nodes)
                    path->occupied[ai->node_index >> 5] |= 1u << (ai->node_index & 31);
            }
            ai->time_off_path = 0.0f;
        } else {
            if (level && level->network && level->network->current_path)
                AISysPathSearch(level, body, ai, (body->flags & AIBODY_NO_SCAN) ? 0 : 1, keepGoing);
            else
                ai->path_point = body->position;
            if (pos.flags & AIPATHPOS_LOCATED)
                ai->time_off_path = 0.0f;
            else
                ai->time_off_path += dt;
        }
    }
    // These flags last one update. They must be cleared after the location step, which reads
    // AIMOVE_SKIP_SEARCH; one set later in the frame therefore acts on the next update.
    ai->move_flags &=
        ~(AIMOVE_FORMATION_SLOT | AIMOVE_CIRCLING | AIMOVE_HEADING | AIMOVE_SKIP_SEARCH);
    ai->face_target = nullptr;
    // A body that neither moves nor thinks gets its own position as goal, which also makes the
    // step point its own position.
    if ((body->flags & AIBODY_IMMOVABLE) && !(body->flags & AIBODY_THINKS)) {
        ai->at_goal = 0;
        ai->jump_node = nullptr;
        ai->goal_point = body->position;
        ai->move_flags &= ~kThinkBits;
    } else {
        // A hook that returns true takes over the rest of the update: no script, no movement step
        // and no new step point.
        if (AISysHooks.CreatureUpdateHook && AISysHooks.CreatureUpdateHook(body))
            return;
        ZoSpecialClear(&body->special);
        body->flags &= ~AIBODY_AVOIDED;
        if (level && inst->script)
            AIScriptUpdate(level, ai, inst, dt);
        ai->move_flags &= ~kThinkBits;
        ai->blocked_flags = 0;
        // Going home overrides whatever goal the script has just set, so this has to stand between
        // the script and the movement step. If the home mode was dropped the return is called off;
        // if the home merely cannot be found now, the flag stays and the script's goal is used.
        if (ai->move_flags & AIMOVE_RETURNING) {
            ZoVec home;
            AIPathPos homePos{};
            if (HomePoint(level, ai, &home, &homePos) && (HomeMode(ai) == 1 || HomeMode(ai) == 2)) {
                ai->goal_target_pos = home;
                ai->goal_target = homePos;
                ai->goal_range_a = ai->goal_range_b = 0.0f;
                SetMode(ai, AIMODE_APPROACH);
            } else if (HomeMode(ai) != 1 && HomeMode(ai) != 2) {
                ai->move_flags &= ~AIMOVE_RETURNING;
            }
        }
        AISysMoveStep(level, ai, body, keepGoing);
        ZoVec home;
        AIPathPos homePos{};
        if (HomeMode(ai) && !ai->jump_node && ai->leash > 0.0f && (body->flags & AIBODY_HAS_HOME) &&
            HomePoint(level, ai, &home, &homePos)) {
            const float d2 = Dist2H(home, body->position);
            const float leash2 = ai->leash * ai->leash;
            const float outer = (ai->leash + 0.5f) * (ai->leash + 0.5f);
            // Two distances keep the creature from flickering at the edge. With a leash of 10 it
            // starts to return beyond 10.5 and stops returning inside 10. The new state takes
            // effect at the next update, where the goal is overridden.
            if (ai->move_flags & AIMOVE_RETURNING) {
                if (d2 < leash2)
                    ai->move_flags &= ~AIMOVE_RETURNING;
            } else if (d2 > outer) {
                ai->move_flags |= AIMOVE_RETURNING;
            } else if (d2 > leash2) {
                const ZoVec &b = body->position, &g = ai->goal_point;
                // Between the two distances only a goal leading away from home is refused. With
                // home at x 0, the body at 10.2 and the goal at 12, the product is 1.8 * -10.2,
                // which is negative, so the creature holds its place.
                const float dot = (g.x - b.x) * (home.x - b.x) + (g.z - b.z) * (home.z - b.z);
                if (dot < 0.0f) {
                    ai->goal_point = b;
                    ai->goal_radius = 0.0f;
                }
            }
        }
    }
    // The step point: one radius toward the goal, or the stop short of it.
    const ZoVec &b = body->position, &g = ai->goal_point;
    // A goal without a radius is walked right up to; one with a radius is stopped short of by the
    // creature's own radius as well.
    const float r = ai->goal_radius == 0.0f ? 0.0f : ai->radius;
    const float d = std::sqrt(use3d ? Dist2(g, b) : Dist2H(g, b));
    ZoVec dir{g.x - b.x, g.y - b.y, g.z - b.z};
    // With radius 0.5 and goal radius 2 the limit is 3. From 10 away the step point lies 0.5
    // ahead; from 2.8 away it lies 2.5 from the goal, 0.3 ahead; from 1 away it lies behind the
    // creature, which backs off. A zero distance is handled apart to avoid the division.
    if (d > r + ai->radius + ai->goal_radius) {
        const float k = ai->radius / d;
        ai->step_point = {b.x + dir.x * k, b.y + dir.y * k, b.z + dir.z * k};
    } else if (d > 0.0f) {
        const float k = (r + ai->goal_radius) / d;
        ai->step_point = {g.x - dir.x * k, g.y - dir.y * k, g.z - dir.z * k};
    } else {
        ai->step_point = g;
    }
}

// Standing still is the default: the goal point starts at the body, and a mode that chooses
// nothing leaves it there. The functions called from the switch rely on the path and connection
// having been tested here.
void AISysMoveStep(AILevelData *level, AICreature *ai, AIBody *body, int keepGoing) {
    ai->move_flags &= ~AIMOVE_OFF_GOAL_CNX;
    // This return comes before the mode is cleared, so the requested goal mode survives the jump.
    if (AISysHooks.JumpNodeHook && AISysHooks.JumpNodeHook(level, ai, body)) {
        ai->move_flags |= AIMOVE_HEADING | AIMOVE_JUMP_HELD;
        return;
    }
    const int mode = static_cast<int>(ai->move_flags & AIMOVE_MODE_MASK);
    ai->goal_point = body->position;
    ai->goal_radius = 0.0f;
    // Off the network only a plain approach has an effect, heading straight for the target. The
    // other modes hold still.
    if (!ai->path_pos.path || !ai->path_pos.cnx) {
        if (mode == AIMODE_APPROACH) {
            ai->goal_point = ai->goal_target_pos;
            ai->goal_radius = ai->goal_range_a;
        }
        return;
    }
    switch (mode) {
    case AIMODE_APPROACH:
        AISysApproach(level, ai, body, keepGoing);
        break;
    case AIMODE_APPROACH_KEEP: {
        const ZoVec keep = ai->goal_target_pos;
        AISysApproach(level, ai, body, keepGoing);
        ai->goal_target_pos = keep;
        break;
    }
    case AIMODE_RETREAT:
        AISysRetreat(level, ai, body, keepGoing);
        break;
    case AIMODE_CIRCLE: {
        // The larger range is the radius of the circle. A creature exactly on the target has no
        // direction of its own and is given +x.
        const float range =
            ai->goal_range_a > ai->goal_range_b ? ai->goal_range_a : ai->goal_range_b;
        const ZoVec &t = ai->goal_target_pos;
        float dx = body->position.x - t.x, dz = body->position.z - t.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > 0.0f)
            dx /= d, dz /= d;
        else
            dx = 1.0f, dz = 0.0f;
        // A quarter turn: +16384 turns (x, z) to (z, -x).
        const bool clockwise = ai->move_flags & AIMOVE_CLOCKWISE;
        // The goal lies on the circle, moved half a unit along the tangent, so it keeps running
        // ahead as the creature follows. With the target at the origin, range 5 and the creature
        // at (8, 0), it is (5, -0.5), or (5, 0.5) clockwise.
        const float tx = clockwise ? -dz : dz, tz = clockwise ? dx : -dx;
        ai->goal_point = {t.x + dx * range + tx * 0.5f, body->position.y,
                          t.z + dz * range + tz * 0.5f};
        ai->goal_radius = 0.0f;
        ai->move_flags |= AIMOVE_CIRCLING;
        break;
    }
    case AIMODE_WANDER:
        AISysWander(level, ai, body, keepGoing);
        break;
    case AIMODE_DIRECT:
        // Ignores the network. Inside range b the goal stays at the body, and a range of zero
        // switches that stop off.
        if (!(ai->goal_range_b > 0.0f &&
              Dist2(body->position, ai->goal_target_pos) < ai->goal_range_b * ai->goal_range_b))
            ai->goal_point = ai->goal_target_pos;
        break;
    default:
        break;
    }
    // A mode handled by the switch is used up by one step and has to be set again for the next.
    ai->move_flags &= ~AIMOVE_MODE_MASK;
}

// Decides in stages: arrived, target off this path, direction planned through the tables,
// connections already entered skipped, and finally a goal point on the current connection or
// around the corner to the next. A return without a goal point leaves the creature where it
// stands.
void AISysApproach(AILevelData *level, AICreature *ai, AIBody *body, int) {
    AIPathPos &pos = ai->path_pos;
    AIPath *path = pos.path;
    AIPathCnx *k = pos.cnx;
    AIPathCnx *t = ai->goal_target.cnx;
    const ZoVec &bp = body->position, &target = ai->goal_target_pos;
    const float d2 = Dist2(bp, target);
    const float dy = target.y - bp.y;
    // While the body is attached, arrival is not accepted unless both end nodes of the connection
    // have a special.
    const bool attachedLoose = body->attach != -1 && (!Node(path, k->node_a)->has_special ||
                                                      !Node(path, k->node_b)->has_special);
    const float rb = ai->goal_range_b;
    // Being in range is not enough: the heights must also differ by less than half a unit, so a
    // target on a floor above does not count as reached.
    if (!attachedLoose && rb != 0.0f && dy > -0.5f && dy < 0.5f && d2 < rb * rb) {
        ai->goal_point = bp;
        ai->goal_radius = 0.0f;
        return;
    }
    if (!t || ai->goal_target.path != path) {
        ai->goal_point = target;
        ai->goal_radius = 0.0f;
        return;
    }
    // Standing in the goal connection's corridor already makes planning needless. It is entered
    // from node_a if that node touches the old connection, otherwise from node_b.
    if (k != t && InCorridor(level, ai, ai->position, t, k, body->radius)) {
        const bool aOnK = t->node_a == k->node_a || t->node_a == k->node_b;
        AISysSetConnection(ai, &bp, t, aOnK ? 0 : 1);
        k = pos.cnx;
    }
    if (k != t && !Plan(ai, k, t))
        return;
    k = pos.cnx;
    // Looking ahead: connections whose corridors the creature already stands in.
    AIPathCnx *last = nullptr;
    // Moves on through each connection whose corridor already holds the creature, so it does not
    // walk to a node centre first. The loop stops at the goal connection, on a repeated
    // connection, or when the change was not taken over.
    for (;;) {
        int end = 0;
        AIPathCnx *n = AISysNextConnection(ai, &end);
        if (!n || n == last || !InCorridor(level, ai, ai->position, n, pos.cnx, body->radius))
            break;
        last = n;
        if (pos.cnx == t)
            break;
        AISysSetConnection(ai, &bp, n, end);
        if (pos.cnx != n || pos.reverse != end)
            break;
    }
    AIPathCnx *cur = pos.cnx;
    if (AISysHooks.ConnectionTraverseHook) {
        if (cur != t)
            ai->move_flags |= AIMOVE_OFF_GOAL_CNX;
        if (AISysHooks.ConnectionTraverseHook(ai, body, 0)) {
            ai->move_flags |= AIMOVE_HEADING | AIMOVE_GAME_STEERS;
            return;
        }
    }
    const uint32_t word = EnteringWord(cur, pos.reverse);
    // A bit outside the passable set closes the connection in this direction, so the creature goes
    // back to the node behind it.
    if (word & ~AICNX_PASSABLE) {
        ai->goal_point = Node(path, BehindIndex(pos))->pos;
        ai->move_flags |= AIMOVE_BLOCKED;
        ai->blocked_flags = word;
        return;
    }
    const uint8_t route = ai->route;
    if (cur == t) {
        const bool allowed = route == AIPATH_NO_NODE || OnRoute(t->route_bits, route);
        // The goal is the point at range b from the target on the line to the body. At 10 away
        // with range 3 the factor is 0.3, leaving 7 to walk. Being inside the range here means the
        // arrival test above was not met, for instance because of the height, and the creature
        // holds.
        if (allowed && (pos.flags & AIPATHPOS_LOCATED) && rb != 0.0f) {
            if (d2 >= rb * rb) {
                const float d = std::sqrt(d2);
                const float kf = rb / d;
                ai->goal_point = {target.x + (bp.x - target.x) * kf,
                                  target.y + (bp.y - target.y) * kf,
                                  target.z + (bp.z - target.z) * kf};
                ai->goal_radius = ai->goal_range_a >= rb ? ai->goal_range_a : 0.0f;
            } else {
                ai->goal_point = bp;
                ai->goal_radius = 0.0f;
            }
        } else {
            ai->goal_point = target;
            ai->goal_radius = ai->goal_range_a;
        }
        return;
    }
    AIPathCnx *n = nullptr;
    int end = 0;
    AIPathNode *shared = nullptr;
    if (cur->node_a == t->node_a || cur->node_a == t->node_b)
        shared = Node(path, cur->node_a);
    else if (cur->node_b == t->node_a || cur->node_b == t->node_b)
        shared = Node(path, cur->node_b);
    // At a node shared with the goal connection the tables are not needed, provided the route
    // covers that connection or may be left at the node.
    if (shared && (route == AIPATH_NO_NODE || OnRoute(t->route_bits, route) ||
                   OnRoute(shared->exit_bits, route))) {
        n = t;
        end = Node(path, t->node_a) == shared ? 0 : 1;
    } else {
        n = AISysNextConnection(ai, &end);
    }
    if (n) {
        // The link obstacle bit is removed first, so by itself it neither blocks the next
        // connection nor calls for a matching type.
        const uint32_t w = EnteringWord(n, end) & ~AICNX_LINK_OBSTACLE;
        if (w & ~AICNX_PASSABLE) {
            ai->goal_point = bp;
            ai->move_flags |= AIMOVE_BLOCKED;
            ai->blocked_flags = w;
            return;
        }
        // What is left are passable kinds, and one kind shared with the creature's own types is
        // enough. Without a match the connection is dropped and the creature walks no further than
        // the node ahead.
        if (w && (w & ai->cnx_types)) {
            body->uid |= 1u << 11;
            ai->move_flags |= AIMOVE_TYPE_AHEAD;
        } else if (w) {
            ai->move_flags |= AIMOVE_TYPE_REFUSED | AIMOVE_BLOCKED;
            ai->blocked_flags = w;
            n = nullptr;
        }
    }
    if (n) {
        const ZoVec entering = Node(path, end ? n->node_b : n->node_a)->pos;
        ZoVec aim = target;
        if (n != t) {
            aim = entering;
            ai->move_flags |= AIMOVE_HEADING;
        }
        // An aim inside the current corridor can be walked to directly. Otherwise the line would
        // cut the corner, so it is clamped there, with the node between the two connections as
        // fallback.
        if (InCorridor(level, ai, aim, cur, nullptr, body->radius))
            ai->goal_point = aim;
        else
            ai->goal_point = CornerAim(level, ai, body, n, aim, entering);
        ai->goal_radius = 0.0f;
        return;
    }
    const ZoVec &ahead = Node(path, AheadIndex(pos))->pos;
    // Within one unit of the node the creature stands still instead of seeking its exact centre.
    ai->goal_point = Dist2(bp, ahead) < 1.0f ? bp : ahead;
    ai->move_flags |= AIMOVE_BLOCKED;
}

void AISysRetreat(AILevelData *level, AICreature *ai, AIBody *body, int) {
    const ZoVec &t = ai->goal_target_pos;
    ZoVec &bp = body->position;
    float dx = bp.x - t.x, dz = bp.z - t.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > 0.0f)
        dx /= d, dz /= d;
    else
        dx = 1.0f, dz = 0.0f;
    // The flight point lies at range b from the target, on the creature's side. With the target at
    // x 0, the creature at 3 and range 10 it is x 10; a look-ahead of 4 then brings it to x 7.
    ZoVec flee{t.x + dx * ai->goal_range_b, bp.y, t.z + dz * ai->goal_range_b};
    ai->goal_radius = 0.0f;
    const float fd = std::sqrt(Dist2H(flee, bp));
    if (fd > AISysLookAhead) {
        const float k = AISysLookAhead / fd;
        flee = {bp.x + (flee.x - bp.x) * k, bp.y, bp.z + (flee.z - bp.z) * k};
    }
    const AIPathPos savedPos = ai->path_pos;
    const ZoVec savedBody = bp, savedPoint = ai->path_point;
    // bp refers to the body's own position, so the body is moved to the flight point for the
    // search, whose path point becomes the goal. Position, path position and path point must all
    // be put back, or the creature would jump there.
    bp = flee;
    AISysPathSearch(level, body, ai, 0, 1);
    ai->goal_point = ai->path_point;
    ai->path_pos = savedPos;
    bp = savedBody;
    ai->path_point = savedPoint;
}

namespace {

// The debug trace of a wandering creature's way: each node where it turns
// onto its next connection.
void ReportNodeReached(const AILevelData *level, const AICreature *ai, const AIPath *path,
                       uint8_t node) {
    const AIPlacedCreature *p = AIPlacedOf(level, ai);
    ZO_DEBUGMSG("AI %.16s reached node %d of path %.16s", p ? p->name : "?", int(node), path->name);
}

} // namespace

void AISysWander(AILevelData *level, AICreature *ai, AIBody *body, int) {
    AIPathPos &pos = ai->path_pos;
    AIPath *path = pos.path;
    const uint8_t ni = AheadIndex(pos);
    AIPathNode *n = Node(path, ni);
    AIPathCnx *w = ai->wander_cnx;
    // The remembered choice holds only while it touches the node ahead; after a change of
    // connection it must be dropped before wander_end is used.
    if (w && w->node_a != ni && w->node_b != ni)
        w = ai->wander_cnx = nullptr;
    ai->goal_radius = 0.0f;
    if (!w) {
        const int count = n->num_cnx;
        // The unsigned cast keeps a negative random number from giving a negative index, and an
        // empty list skips the division. From the random start the list is gone round once: with 3
        // entries and start 2 the order is 2, 0, 1.
        const int start = count ? int(static_cast<unsigned>(ZoRandInt()) % unsigned(count)) : 0;
        for (int i = 0; i < count && !w; i++) {
            AIPathCnx *c = n->cnx_list[(start + i) % count];
            if (!c || c == pos.cnx)
                continue;
            const uint8_t r = ai->route;
            if (r != AIPATH_NO_NODE && !OnRoute(c->route_bits, r) && !OnRoute(n->exit_bits, r))
                continue;
            const int end = c->node_a == ni ? 0 : 1;
            // Wandering takes only connections with no flag at all in this direction, even where
            // an approach could pass.
            if (EnteringWord(c, end) == 0) {
                w = ai->wander_cnx = c;
                ai->wander_end = static_cast<uint8_t>(end);
            }
        }
        if (!w) {
            // At a dead end the creature walks on until it is inside the node's circle and then
            // turns round. The direction must be flipped before AheadIndex is read again for the
            // new goal.
            if (Dist2H(body->position, n->pos) < n->radius_sq) {
                ReportNodeReached(level, ai, path, ni);
                AISysSetConnection(ai, &body->position, pos.cnx, !pos.reverse);
                ai->goal_node = Node(path, AheadIndex(pos));
                ai->goal_point = ai->goal_node->pos;
            } else {
                ai->goal_point = n->pos;
            }
            return;
        }
    }
    ai->move_flags |= AIMOVE_HEADING;
    AIPathNode *far = Node(path, ai->wander_end ? w->node_a : w->node_b);
    // Once the creature stands in the chosen corridor the change is made and the choice forgotten,
    // so a later step picks a new one at the next node.
    if (InCorridor(level, ai, ai->position, w, nullptr, body->radius)) {
        ReportNodeReached(level, ai, path, ni);
        AISysSetConnection(ai, &body->position, w, ai->wander_end);
        ai->goal_node = far;
        ai->goal_point = far->pos;
        ai->wander_cnx = nullptr;
        return;
    }
    ai->goal_point = CornerAim(level, ai, body, w, far->pos, far->pos);
}

// The result is remembered for the pair of connections, including a result of no corner, and the
// points are not recomputed while the pair stays the same.
int AISysCornerTest(AILevelData *level, AICreature *ai, AIBody *body, AIPathCnx *k, AIPathCnx *n) {
    if (k == ai->corner_cnx[0] && n == ai->corner_cnx[1])
        return (ai->move_flags & (AIMOVE_CORNER_A | AIMOVE_CORNER_B)) ? 1 : 0;
    ai->corner_cnx[0] = k;
    ai->corner_cnx[1] = n;
    ai->move_flags &= ~(AIMOVE_CORNER_A | AIMOVE_CORNER_B);
    AIPath *path = PathOf(ai);
    if (!path || !k || !n)
        return 0;
    uint8_t s;
    if (k->node_a == n->node_a || k->node_a == n->node_b)
        s = k->node_a;
    else if (k->node_b == n->node_a || k->node_b == n->node_b)
        s = k->node_b;
    else
        return 0;
    const uint8_t farK = k->node_a == s ? k->node_b : k->node_a;
    const uint8_t farN = n->node_a == s ? n->node_b : n->node_a;
    // If the far end of the next connection lies in the current corridor, the way is straight
    // enough to need no corner.
    if (AISysTestConnection(level, &Node(path, farN)->pos, path, k, 0, nullptr, ai->route, 0,
                            nullptr, 1, 0.0f))
        return 0;
    // Both yaws are made to point from the far node to the shared one, adding a half turn when the
    // far node is node_b: a yaw of 8192 becomes 40960.
    const int yawK = k->yaw + (farK == k->node_a ? 0 : 32768);
    const int yawN = n->yaw + (farN == n->node_a ? 0 : 32768);
    if (AISysCornerPoint(body, k, n, yawK, yawN, Node(path, farK), Node(path, s), Node(path, farN),
                         &ai->corner_point[0]))
        ai->move_flags |= AIMOVE_CORNER_A;
    // The same calculation with the two connections exchanged gives the corner on the other side.
    if (AISysCornerPoint(body, n, k, yawN, yawK, Node(path, farN), Node(path, s), Node(path, farK),
                         &ai->corner_point[1]))
        ai->move_flags |= AIMOVE_CORNER_B;
    return (ai->move_flags & (AIMOVE_CORNER_A | AIMOVE_CORNER_B)) ? 1 : 0;
}

int AISysCornerPoint(AIBody *body, AIPathCnx *c1, AIPathCnx *c2, int yaw1, int yaw2,
                     AIPathNode *far1, AIPathNode *shared, AIPathNode *far2, ZoVec *out) {
    // Circles are shrunk by the body's radius and a small margin so the body clears the corridor's
    // edge: for a body of 0.5, a circle of 2 becomes 1.45 and one of 0.4 becomes 0.
    const float m = body->radius + 0.05f;
    auto reduced = [m](const AIPathNode *n) { return n->radius - m > 0.0f ? n->radius - m : 0.0f; };
    const float rs = reduced(shared), r1 = reduced(far1), r2 = reduced(far2);
    if (c1->length <= 0.0f || c2->length <= 0.0f)
        return 0;
    // The sine of the angle between the centre line and the corridor's edge, which touches both
    // circles. Radii 1.5 and 0.5 at length 10 give 0.1. Beyond 1 one circle holds the other, no
    // such edge exists and asin would have no result.
    const float s1 = (rs - r1) / c1->length, s2 = (rs - r2) / c2->length;
    if (s1 < -1.0f || s1 > 1.0f || s2 < -1.0f || s2 > 1.0f)
        return 0;
    // Line 1 beside far1 on its right, turned right; line 2 beside far2 on its left, turned left.
    const float y1 = static_cast<float>(yaw1) / AIRADIANS_TO_ANGLE;
    const float y2 = static_cast<float>(yaw2) / AIRADIANS_TO_ANGLE;
    const float p1x = far1->pos.x + r1 * std::cos(y1), p1z = far1->pos.z - r1 * std::sin(y1);
    const float p2x = far2->pos.x - r2 * std::cos(y2), p2z = far2->pos.z + r2 * std::sin(y2);
    const float a1 = y1 + std::asin(s1), a2 = y2 - std::asin(s2);
    const float d1x = std::sin(a1) * c1->length, d1z = std::cos(a1) * c1->length;
    const float d2x = std::sin(a2) * c2->length, d2z = std::cos(a2) * c2->length;
    const float den = d1x * d2z - d1z * d2x;
    // Nearly parallel edges have no usable crossing, and the division below would blow up.
    if (std::fabs(den) < 1e-6f)
        return 0;
    const float ex = p2x - p1x, ez = p2z - p1z;
    // t and s are the fractions along the two edges, counted from the far nodes, at which they
    // cross. A crossing outside either edge is no corner, and out is then left unwritten. The
    // height is interpolated by t between the far and the shared node.
    const float t = (ex * d2z - ez * d2x) / den;
    const float s = (ex * d1z - ez * d1x) / den;
    if (t < 0.0f || t > 1.0f || s < 0.0f || s > 1.0f)
        return 0;
    *out = {p1x + d1x * t, shared->pos.y * t + far1->pos.y * (1.0f - t), p1z + d1z * t};
    return 1;
}
