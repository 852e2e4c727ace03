// Creature separation and formation groups. Separation pushes the steps of
// overlapping creatures apart, the stronger standing its ground; a group's
// slots travel along the path network like a train's carriages and each
// member steers to its place beside its slot.
#include <cmath>

#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/ai/aisys/aisys_rows_local.h"

#include "zoplane.h"

namespace {

// An index outside 0 to 63 counts as a clear bit; shifting a 64-bit mask by such an amount would
// be undefined.
bool Bit(uint64_t mask, int index) {
    return index >= 0 && index < 64 && (mask >> index & 1);
}

// Moves the step of the pushed body away from the stander's by the overlap.
void Push(AIBody *stander, AIBody *pushed, float overlap, float d) {
    // Only the x and z of the step point change. With radii adding up to 2 and the centres 1.5
    // apart, the pushed body moves 0.5 along the line between them, which leaves the two just
    // touching.
    AICreature *s = stander->ai, *p = pushed->ai;
    ZoVec away = {p->step_point.x - s->step_point.x, 0.0f, p->step_point.z - s->step_point.z};
    if (d > 0.0f)
        ZoVecScale(&away, &away, 1.0f / d);
    else
        away = {1.0f, 0.0f, 0.0f}; // the same point: any side will do
    p->step_point.x += away.x * overlap;
    p->step_point.z += away.z * overlap;
    // SeparatePair compares this uid before it pushes the body again, so only a stander with a
    // higher uid can move it after this.
    pushed->pushed_by = stander->uid;
}

// Copies the timer and the avoid-side bits together, so both creatures dodge on the same terms for
// the same time; the other move flags of the receiver stay.
void TakeSide(AICreature *to, const AICreature *from) {
    to->push_timer = from->push_timer;
    to->move_flags = (to->move_flags & ~AIMOVE_AVOID_SIDE) | (from->move_flags & AIMOVE_AVOID_SIDE);
}

void SeparatePair(AIBody *A, AIBody *B, uint32_t flagA, uint32_t flagB) {
    AICreature *a = A->ai, *b = B->ai;
    const float R = a->radius + b->radius;
    const float dx = B->ai->step_point.x - a->step_point.x;
    const float dz = B->ai->step_point.z - a->step_point.z;
    // A cheap box test comes before the square root. A pair that passes it may still be apart:
    // with R = 2 and dx = dz = 1.8 the distance is about 2.55, so nobody is pushed, yet the
    // side-taking below still runs.
    if (std::fabs(dx) > R || std::fabs(dz) > R)
        return;
    // Bodies whose height extents do not meet, such as one on a bridge over the other, leave each
    // other alone.
    if (B->extent_high.y < A->extent_low.y || A->extent_high.y < B->extent_low.y)
        return;
    if (A->attached_to == B || B->attached_to == A)
        return;
    // A body stands its ground against this one partner when its no-push bit for the partner is
    // set, when the caller flagged it, or when it is immovable.
    bool standA = Bit(a->no_push_bits, B->index) || flagA || (A->flags & AIBODY_IMMOVABLE);
    bool standB = Bit(b->no_push_bits, A->index) || flagB || (B->flags & AIBODY_IMMOVABLE);
    // The higher uid always stands. The lower one gives way unless it was already marked to stand
    // above: with uids 7 and 3 the 3 is pushed, but if the 3 is immovable both stand and the pair
    // is left as it is. Equal uids never push.
    if (A->uid > B->uid)
        standA = true;
    else if (B->uid > A->uid)
        standB = true;
    else
        standA = standB = true;
    if (standA && standB)
        return;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < R) {
        // A body last pushed by a stronger uid is not moved by a weaker one, so the strongest
        // neighbour has the last word whatever the order of the pairs.
        if (standA && B->pushed_by < A->uid)
            Push(A, B, R - d, d);
        else if (standB && A->pushed_by < B->uid)
            Push(B, A, R - d, d);
    }
    // When both timers are above 1, the creature with the shorter one adopts the longer one's
    // side: at 2.5 and 1.4 the second takes over both the 2.5 and the side. Equal timers change
    // nothing.
    if (a->push_timer > 1.0f && b->push_timer > 1.0f) {
        if (a->push_timer < b->push_timer)
            TakeSide(a, b);
        else if (b->push_timer < a->push_timer)
            TakeSide(b, a);
    } else if (a->push_timer > 1.0f) {
        TakeSide(b, a);
    } else if (b->push_timer > 1.0f) {
        TakeSide(a, b);
    } else if (a->push_timer > 0.0f) {
        TakeSide(b, a);
    }
    // Set on both when exactly one of the two bodies has flag bit 0; a pair that agrees on that
    // bit is not marked.
    if ((A->flags ^ B->flags) & 1) {
        a->move_flags |= AIMOVE_PUSH_SIDE;
        b->move_flags |= AIMOVE_PUSH_SIDE;
    }
}

} // namespace

void AISysSeparate(AILevelData *level, int count, AIBody **bodies, uint32_t *pushFlags, float dt) {
    if (!bodies || count < 0)
        return;
    // All timers run down before the first pair is tested, so every comparison in SeparatePair
    // sees values of the same frame. They stop at zero.
    for (int i = 0; i < count; i++)
        if (bodies[i] && bodies[i]->ai) {
            float &t = bodies[i]->ai->push_timer;
            t = t - dt > 0.0f ? t - dt : 0.0f;
        }
    // Each pair is visited once. A push moves the step point at once, so later pairs already work
    // with the shifted place, and the order of the array affects the result.
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++) {
            AIBody *A = bodies[i], *B = bodies[j];
            if (A && B && A->ai && B->ai)
                SeparatePair(A, B, pushFlags ? pushFlags[i] : 0, pushFlags ? pushFlags[j] : 0);
        }
    // Runs after the pairs, so the step points it is handed already include the pushes.
    AISysCreatureAntinodeInteraction(level, count, bodies, pushFlags);
}

// Hands out the first group of the level not in use, or null when all are taken. perSlot should
// lie within 1 to 255, as only its low byte is kept; 0 is refused. Slots, members and leader are
// not set up here.
AIGroup *AISysGroupAlloc(AILevelData *level, int perSlot, float spacing, float rowSpacing,
                         float speed) {
    if (!level || perSlot == 0)
        return nullptr;
    for (AIGroup &g : level->groups) {
        if (g.flags & AIGROUP_IN_USE)
            continue;
        g.flags |= AIGROUP_IN_USE;
        g.flags &= ~AIGROUP_FORMATION;
        g.per_slot = static_cast<uint8_t>(perSlot);
        g.spacing = spacing;
        g.row_spacing = rowSpacing;
        g.speed = speed;
        return &g;
    }
    return nullptr;
}

// Puts the whole record back to its defaults, slots, members and leader included. Creatures that
// still point at the group are not told.
void AISysGroupClear(AIGroup *group) {
    if (group)
        *group = AIGroup{};
}

// Turns the creature's slot and rank into a goal: a point beside the slot, the slot's path place,
// and a point to face. Without a group or with a slot number beyond those in use, the creature's
// old goal stays.
void AISysFormationGoal(AICreature *ai) {
    AIGroup *g = ai ? ai->group : nullptr;
    if (!g || ai->group_slot >= g->num_slots || ai->group_slot >= AIGROUP_MAX_SLOTS)
        return;
    const AIGroupSlot &slot = g->slots[ai->group_slot];
    float side;
    // With this bit the rank is ignored: the creature takes the middle of the row when per_slot is
    // odd, and half a spacing to the negative side when it is even.
    if (ai->move_flags & (1ull << 24)) {
        side = g->per_slot % 2 == 0 ? -0.5f * g->spacing : 0.0f;
    } else {
        // Ranks fan out from the middle, odd ones to the negative side. With a spacing of 2, ranks
        // 0 to 4 stand at 0, -2, 2, -4 and 4.
        side = g->spacing * static_cast<float>((ai->group_rank + 1) / 2);
        if (ai->group_rank & 1)
            side = -side;
    }
    // TurnBack turns the slot yaws by half a circle, which would mirror the row. Negating the side
    // cancels that, so members keep their places instead of crossing over.
    if (g->flags & AIGROUP_REVERSED)
        side = -side;
    const ZoVec across = {side, 0.0f, 0.0f}, ahead = {0.0f, 0.0f, 100.0f};
    ZoVec offset, face;
    ZoVecRotateY(&offset, &across, slot.yaw);
    ZoVecRotateY(&face, &ahead, slot.yaw);
    ZoVecAdd(&ai->goal_target_pos, &slot.pos, &offset);
    ai->goal_target = slot.path_pos;
    // Zero ranges ask for the exact place beside the slot.
    ai->goal_range_a = ai->goal_range_b = 0.0f;
    const uint64_t mode = g->flags & AIGROUP_FORMATION ? AIMODE_APPROACH : AIMODE_IDLE;
    // The old mode bits are cleared first, since or-ing the new mode onto them would mix two
    // modes.
    ai->move_flags = (ai->move_flags & ~AIMOVE_MODE_MASK) | mode | AIMOVE_FORMATION_SLOT;
    ZoVecAdd(&face, &slot.pos, &face);
    // face is a local, so the facing target must be the point kept in the creature's instance and
    // not the address of this one.
    AIScratchSetPoint(&ai->inst, &face);
    ai->face_target = AIScratchPoint(&ai->inst);
}

namespace {

// A full turn is 65536 units. The stored yaw runs from node_a to node_b, so travelling in reverse
// adds half a turn: 40000 becomes 72768, which wraps to 7232.
int DirectionYaw(const AIPathCnx *c, int reverse) {
    return (c->yaw + (reverse ? 32768 : 0)) & 0xffff;
}
// The node index at which the connection is entered from node, and its flag word.
uint32_t EnterFlags(const AIPathCnx *c, int node) {
    // The callers here take a connection only when this word is 0; each direction has its own
    // word, so one can be open while the other is closed.
    return c->node_a == node ? c->flags_ab : c->flags_ba;
}
// Steps by at most rate and lands exactly on the target instead of overshooting. From 1000 to 2000
// at a rate of 300 it gives 1300, 1600, 1900 and then 2000.
int TurnToward(int yaw, int target, int rate) {
    const int turn = ZoAngleSub(target, yaw);
    if (turn > rate)
        return (yaw + rate) & 0xffff;
    if (turn < -rate)
        return (yaw - rate) & 0xffff;
    return target & 0xffff;
}
bool RouteAllows(const AIBody *leader, const AIPathCnx *c, const AIPathNode *node) {
    const AICreature *ai = leader ? leader->ai : nullptr;
    // The route masks have 16 bits, so a route number beyond 15, the 255 included, restricts
    // nothing; neither does a missing leader.
    if (!ai || ai->route == 255 || ai->route >= 16)
        return true;
    const uint16_t bit = static_cast<uint16_t>(1u << ai->route);
    return (c->route_bits & bit) || (node->exit_bits & bit);
}

AIPathCnx *WanderChoice(AIGroup *g, AIGroupSlot *slot, AIPath *path, int ahead, AIBody *leader) {
    const AIPathNode *node = &path->nodes[ahead];
    // Returning early also keeps the remainder below from dividing by zero.
    if (node->num_cnx == 0 || !node->cnx_list)
        return slot->path_pos.cnx;
    // The list is walked once round from a random start, so with three connections and a start of
    // 2 the order is 2, 0, 1. The unsigned cast keeps a negative random number from giving a
    // negative index.
    const int start = static_cast<int>(static_cast<unsigned>(ZoRandInt()) % node->num_cnx);
    for (int k = 0; k < node->num_cnx; k++) {
        AIPathCnx *c = node->cnx_list[(start + k) % node->num_cnx];
        if (!c || c == slot->path_pos.cnx || !RouteAllows(leader, c, node) ||
            EnterFlags(c, ahead) != 0)
            continue;
        const int far = c->node_a == ahead ? c->node_b : c->node_a;
        // The far node must be wider than the group's half width, or the row would not fit through
        // it.
        if (far < path->num_nodes && path->nodes[far].radius > g->half_width)
            return c;
    }
    // Giving back the slot's own connection is how a dead end is reported; MoveSlot compares the
    // two and calls TurnBack.
    return slot->path_pos.cnx;
}

AIPathCnx *ApproachChoice(AIPath *path, int ahead, AIBody *leader) {
    const AIPathPos *goal = leader && leader->ai ? &leader->ai->inst.actionPath : nullptr;
    if (!goal || goal->path != path || !goal->cnx || !path->next_hop)
        return nullptr;
    // The route leads to the nearer end of the goal's connection: an along of 0.7 picks node_b,
    // 0.5 still picks node_a.
    const int target = goal->along > 0.5f ? goal->cnx->node_b : goal->cnx->node_a;
    if (target >= path->num_nodes)
        return nullptr;
    const AIPathNode *node = &path->nodes[ahead];
    // The table holds a position in the connection list of the node being reached, not a
    // connection number of the path; 255 means there is no way.
    const int hop = path->next_hop[ahead][target];
    if (hop == 255 || hop >= node->num_cnx || !node->cnx_list)
        return nullptr;
    AIPathCnx *c = node->cnx_list[hop];
    return c && EnterFlags(c, ahead) == 0 ? c : nullptr;
}

// The whole group turns back at a dead end; a new leader is chosen from the
// end that now leads.
void TurnBack(AIGroup *g) {
    for (int i = 0; i < g->num_slots && i < AIGROUP_MAX_SLOTS; i++) {
        AIGroupSlot &s = g->slots[i];
        // The choice was made for the node that now lies behind. The along value needs no change,
        // as it is measured from node_a in either direction.
        s.next_cnx = nullptr;
        s.yaw = (s.yaw + 32768) & 0xffff;
        s.path_pos.reverse ^= 1;
    }
    g->leader = nullptr;
    g->flags ^= AIGROUP_REVERSED;
    const int n = g->num_members < AIGROUP_MAX_MEMBERS ? g->num_members : AIGROUP_MAX_MEMBERS;
    constexpr uint64_t kCanLead = (1ull << 32) | (1ull << 44);
    for (int k = 0; k < n; k++) {
        // The flag was toggled just above, so the search starts at the new front: with six members
        // and the flag now set, member 5 is tried first. The body needs both kCanLead bits and
        // must be alive; if none fits, the group has no leader.
        AIBody *b = g->members[g->flags & AIGROUP_REVERSED ? n - 1 - k : k];
        if (b && (b->flags & kCanLead) == kCanLead && !b->dead) {
            g->leader = b;
            break;
        }
    }
}

// Gives the offset from the slot to the pivot of its turn, half_width to the side that bit 0 of
// slot_flags selects.
void SideOffset(ZoVec *out, const AIGroup *g, const AIGroupSlot *slot, int yaw) {
    const ZoVec side = {slot->slot_flags & 1 ? -g->half_width : g->half_width, 0.0f, 0.0f};
    ZoVecRotateY(out, &side, yaw);
}

void MoveStraight(AIGroup *g, AIGroupSlot *slot, AIBody *leader) {
    AIPathCnx *cnx = slot->path_pos.cnx;
    slot->yaw = TurnToward(slot->yaw, DirectionYaw(cnx, slot->path_pos.reverse), g->turn_rate);
    // Without the hook or a leader the distance is 0: the slot still turns toward its connection
    // but does not advance.
    const float dist =
        AISysHooks.MoveDistanceHook && leader ? AISysHooks.MoveDistanceHook(leader) : 0.0f;
    const ZoVec ahead = {0.0f, 0.0f, dist};
    ZoVec step;
    ZoVecRotateY(&step, &ahead, slot->yaw);
    ZoVecAdd(&slot->pos, &slot->pos, &step);
    if (leader)
        slot->pos.y = leader->position.y;
    // along is a fraction of the connection: a step of 2 on a length of 50 adds 0.04, or takes it
    // away in reverse. A zero length is skipped to avoid the division.
    if (cnx->length > 0.0f)
        slot->path_pos.along += (slot->path_pos.reverse ? -dist : dist) / cnx->length;
}

// Moves one slot in stages: pick the next connection, go straight until the turn can begin, then
// swing about a pivot onto it. Bit 1 of slot_flags marks a turn in progress. The result is 1 when
// the group turned back or an approach ran out of path, otherwise 0.
int MoveSlot(AIGroup *g, AIGroupSlot *slot, AIGroupSlot *aheadSlot, AIBody *leader, bool approach) {
    AIPathCnx *cnx = slot->path_pos.cnx;
    AIPath *path = slot->path_pos.path;
    if (!g || !cnx || !path || !path->nodes)
        return 0;
    const int ahead = slot->path_pos.reverse ? cnx->node_a : cnx->node_b;
    if (ahead >= path->num_nodes)
        return 0;
    if (!slot->next_cnx) {
        AIPathCnx *next = nullptr;
        // A follower copies the slot ahead: its pending choice while both share a connection, or
        // the connection it has already moved onto. This keeps the whole train on one route.
        if (aheadSlot)
            next = aheadSlot->path_pos.cnx == cnx ? aheadSlot->next_cnx : aheadSlot->path_pos.cnx;
        else
            next = approach ? ApproachChoice(path, ahead, leader)
                            : WanderChoice(g, slot, path, ahead, leader);
        // A closed connection is not adopted, so the slot keeps going and the choice is tried
        // again on the next call.
        if (next && EnterFlags(next, ahead) == 0) {
            slot->next_cnx = next;
            slot->next_reverse = next->node_a == ahead ? 0 : 1;
            const int turn = ZoAngleSub(DirectionYaw(next, slot->next_reverse),
                                        DirectionYaw(cnx, slot->path_pos.reverse));
            // The sign of the turn picks the side of the pivot, and it is fixed here so that the
            // pivot cannot change sides halfway through the turn.
            slot->slot_flags = turn < 0 ? slot->slot_flags | 1u : slot->slot_flags & ~1u;
        }
    }
    if (!slot->next_cnx) {
        const float along = slot->path_pos.along;
        if (approach && (slot->path_pos.reverse ? along < 0.0f : along > 1.0f))
            return 1;
        // While the group is marked as turning, slots that are not themselves in a turn wait where
        // they are.
        if (!(g->flags & AIGROUP_TURNING))
            MoveStraight(g, slot, leader);
        return 0;
    }
    ZoVec side, pivot;
    // The pivot is worked out afresh on each call. It comes out at the same point during a turn,
    // because the position set at the end of the last call was this pivot less the same offset.
    SideOffset(&side, g, slot, slot->yaw);
    ZoVecAdd(&pivot, &slot->pos, &side);
    if (!(slot->slot_flags & 2)) {
        const AIPathNode *node = &path->nodes[ahead];
        if (slot->next_cnx == cnx &&
            ZoVecDistSqXZ(&slot->pos, &node->pos, nullptr) < node->radius_sq) {
            TurnBack(g);
            return 1;
        }
        // The turn begins once the pivot is within half_width of the next connection's line. The
        // slot circles the pivot at that radius, so it leaves the turn on or close to that line.
        // Squares are compared to save the root.
        const AIPathCnx *n = slot->next_cnx;
        if (n->node_a < path->num_nodes && n->node_b < path->num_nodes &&
            ZoPointLineDistSq(&path->nodes[n->node_a].pos, &path->nodes[n->node_b].pos, &pivot) <=
                g->half_width * g->half_width) {
            slot->slot_flags |= 2;
        } else {
            if (!(g->flags & AIGROUP_TURNING))
                MoveStraight(g, slot, leader);
            return 0;
        }
    }
    const int target = DirectionYaw(slot->next_cnx, slot->next_reverse);
    // Tested before the yaw changes: a remainder within one step means that TurnToward reaches the
    // target in this call and the turn is over.
    const bool ends = std::abs(ZoAngleSub(target, slot->yaw)) <= g->turn_rate;
    slot->yaw = TurnToward(slot->yaw, target, g->turn_rate);
    SideOffset(&side, g, slot, slot->yaw);
    ZoVecSub(&slot->pos, &pivot, &side);
    if (ends) {
        slot->slot_flags &= ~2u;
        // The slot now belongs to the new connection and starts at the end it came in by, 0 from
        // node_a or 1 from node_b. Clearing next_cnx makes the next call choose again.
        slot->path_pos.cnx = slot->next_cnx;
        slot->path_pos.reverse = slot->next_reverse;
        slot->path_pos.along = slot->next_reverse ? 1.0f : 0.0f;
        slot->next_cnx = nullptr;
    }
    return 0;
}

} // namespace

int AISysGroupWanderSlot(AIGroup *group, AIGroupSlot *slot, AIGroupSlot *ahead, AIBody *leader) {
    return slot ? MoveSlot(group, slot, ahead, leader, false) : 0;
}

// Unlike wandering, this follows the next-hop table toward the leader's action path place and
// returns 1 once a slot without a next connection has passed the end of its own.
int AISysGroupApproachSlot(AIGroup *group, AIGroupSlot *slot, AIGroupSlot *ahead, AIBody *leader) {
    return slot ? MoveSlot(group, slot, ahead, leader, true) : 0;
}
