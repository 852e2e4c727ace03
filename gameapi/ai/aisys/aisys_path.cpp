// The path network at run time: where a point or a creature lies on it,
// which connection leads on toward a goal node, distances along the
// precomputed next-hop tables, and nodes that follow scene objects. No graph
// search is made here; every way comes from the editors' tables.
#include <cmath>

#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/ai/aisys/aisys_local.h"

#include "zoerror.h"
#include "zostring.h"

namespace {

// The least radius that must be left once a margin is taken off; below it Shrunk keeps the full
// radius and reports the node as narrow.
constexpr float kNarrow = 0.05f;
constexpr int kMaxWalk = 256; // a walk of more hops than nodes is a cycle in the table

// The test against 16 comes first because the word holds sixteen routes; a route number beyond
// that, such as a marker for no route, answers false instead of being shifted by.
bool OnRoute(uint16_t bits, uint8_t route) {
    return route < 16 && (bits >> route & 1);
}

// The node that two connections share, or null.
AIPathNode *SharedNode(AIPath *path, const AIPathCnx *k, const AIPathCnx *n) {
    // Null connections are accepted so that callers can pass a creature's current connection
    // before it has one.
    if (!k || !n)
        return nullptr;
    // The ends of k are tried in order, so if both are shared, as when k and n are the same
    // connection, node_a of k is the answer.
    if (k->node_a == n->node_a || k->node_a == n->node_b)
        return &path->nodes[k->node_a];
    if (k->node_b == n->node_a || k->node_b == n->node_b)
        return &path->nodes[k->node_b];
    return nullptr;
}

// A connection not on the route is allowed only where it leaves the
// previous connection at an exit of the route.
bool RouteAllows(AIPath *path, const AIPathCnx *cnx, const AIPathCnx *previous, uint8_t route) {
    // Without a route nothing is restricted. With one, a null previous gives no shared node, so an
    // off-route connection is then refused.
    if (route == AIPATH_NO_NODE || OnRoute(cnx->route_bits, route))
        return true;
    AIPathNode *shared = SharedNode(path, cnx, previous);
    return shared && OnRoute(shared->exit_bits, route);
}

// Reduces a node's radius by the body's margin, so that the body's centre can be tested as a
// point. Radius 1.0 with margin 0.4 gives 0.6; radius 0.4 with margin 0.4 would leave nothing, so
// 0.4 comes back and *narrow is set. The flag is not cleared here, so one call for each end can
// share it.
float Shrunk(float radius, float margin, bool *narrow) {
    if (margin + kNarrow < radius)
        return radius - margin;
    *narrow = true;
    return radius;
}

// Both bounds count as inside.
bool Within(float h, float lo, float hi) {
    return h >= lo && h <= hi;
}

float HorizontalDistance(const ZoVec &p, const ZoVec &c) {
    const float dx = p.x - c.x, dz = p.z - c.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The cap point at radius r of a node toward p, at the node's height.
ZoVec CapPoint(const ZoVec &p, const AIPathNode &n, float r) {
    const float d = HorizontalDistance(p, n.pos);
    ZoVec out = n.pos;
    // A point exactly over the centre has no direction; the centre itself is returned rather than
    // dividing by zero.
    if (d > 0.0f) {
        out.x += (p.x - n.pos.x) / d * r;
        out.z += (p.z - n.pos.z) / d * r;
    }
    return out;
}

// How far outside a node's cap the point lies.
float CapMiss(const ZoVec &p, float h, const AIPathNode &n, float r) {
    // Negative inside the circle. When the height is out of the node's band, the vertical distance
    // to the node's own height, not to the nearer bound, takes over if it is larger: 3 away at
    // radius 2 misses by 1, but with h 4 above the node and over its ceiling the miss is 4.
    float miss = HorizontalDistance(p, n.pos) - r;
    if (!Within(h, n.floor_y, n.ceil_y)) {
        const float dy = std::fabs(h - n.pos.y);
        miss = dy > miss ? dy : miss;
    }
    return miss;
}

} // namespace

// Turns a world point into the connection's own frame, with node_a at the origin. Both results are
// in world units and ignore height. At yaw 0, a point offset from a by x 2 and z 5 has along 5 and
// side 2.
void AISysConnectionFrame(const AIPathCnx *cnx, const ZoVec &a, const ZoVec &p, float *along,
                          float *side) {
    const float yaw = static_cast<float>(cnx->yaw) / AIRADIANS_TO_ANGLE;
    const float s = std::sin(yaw), c = std::cos(yaw);
    const float dx = p.x - a.x, dz = p.z - a.z;
    *along = dx * s + dz * c;
    *side = dx * c - dz * s;
}

// Tests a point against the shape a connection covers: a circle at each node and the strip between
// their common tangents. The radii are first shrunk by m. Height h is passed apart from p because
// a creature's height may come from elsewhere than its body. Besides the answer, out gets the
// position in the connection's frame, the node stood on (0, 1 or -1), the miss distance and the
// nearest edge point.
bool AISysCorridor(AILevelData *level, AIPath *path, AIPathCnx *cnx, const ZoVec &p, float h,
                   float m, bool quickReject, AICorridor *out) {
    *out = AICorridor{};
    AIPathNode &a = path->nodes[cnx->node_a];
    AIPathNode &b = path->nodes[cnx->node_b];
    const float ra = Shrunk(a.radius, m, &out->narrow);
    const float rb = Shrunk(b.radius, m, &out->narrow);
    // Both ends are refreshed before the frame is taken, since a node that follows an object can
    // change its position and with it the connection's yaw and length, which are read below.
    if (a.has_special)
        AISysRefreshNode(level, path, &a);
    if (b.has_special)
        AISysRefreshNode(level, path, &b);
    float qz, qx;
    AISysConnectionFrame(cnx, a.pos, p, &qz, &qx);
    const float length = cnx->length;
    // along is a fraction of the length, 0 at node_a and 1 at node_b, while side stays in world
    // units.
    out->along = length > 0.0f ? qz / length : 0.0f;
    out->side = qx;
    out->node = -1;
    out->miss = AIPATH_UNREACHABLE;
    const float ax = std::fabs(qx);
    // A cheap way out for callers that need just yes or no: beside both circles, or beyond either
    // end. It leaves miss at unreachable and nearest unset, so a caller looking for the closest
    // connection must pass quickReject as false.
    if (quickReject && ((ax > ra && ax > rb) || qz < -ra || qz > length + rb))
        return false;
    auto cap = [&](AIPathNode &n, float r, int which) {
        out->miss = CapMiss(p, h, n, r);
        out->nearest = CapPoint(p, n, r);
        const bool on = Within(h, n.floor_y, n.ceil_y) && HorizontalDistance(p, n.pos) <= r;
        if (on)
            out->node = which;
        return on;
    };
    // When the radii differ by more than the length, one circle swallows the other and no common
    // tangent exists; the square root below would get a negative number. Radii 5 and 1 at length 3
    // are such a case. The larger circle alone decides, and the smaller one is reported as the
    // node if the point is in it too.
    if (std::fabs(rb - ra) > length) {
        const bool aLarger = ra > rb;
        AIPathNode &big = aLarger ? a : b;
        AIPathNode &small = aLarger ? b : a;
        const bool on = cap(big, aLarger ? ra : rb, aLarger ? 0 : 1);
        if (on && HorizontalDistance(p, small.pos) <= (aLarger ? rb : ra))
            out->node = aLarger ? 1 : 0;
        return on;
    }
    // The strip's edge leans outward or inward as the radii differ. Turning the point by that lean
    // makes the edge the plain line xr = ra, touching circle a at zr = 0 and circle b at zr =
    // length * cosT. With ra 1, rb 4 and length 5, sinT is 0.6, cosT 0.8, and the strip runs from
    // zr 0 to 4.
    const float sinT = length > 0.0f ? (rb - ra) / length : 0.0f;
    const float cosT = std::sqrt(1.0f - sinT * sinT);
    const float xr = ax * cosT - qz * sinT;
    const float zr = ax * sinT + qz * cosT;
    // Before the first tangent point or past the second one, the rounded end is the nearest
    // border, so the circle there decides.
    if (zr < 0.0f)
        return cap(a, ra, 0);
    if (zr > length * cosT)
        return cap(b, rb, 1);
    float lo, hi, y;
    // The height band is that of a node while the point is within its radius along the line, and
    // is blended between the two. Where the radii overlap, node_a is tested first and wins. With
    // length 10, ra 2, rb 3 and qz 4.5, span is 5 and t is 0.5, halfway between both bands.
    if (qz < ra) {
        lo = a.floor_y, hi = a.ceil_y, y = a.pos.y;
    } else if (qz > length - rb) {
        lo = b.floor_y, hi = b.ceil_y, y = b.pos.y;
    } else {
        const float span = length - ra - rb;
        const float t = span > 0.0f ? (qz - ra) / span : 0.0f;
        lo = a.floor_y + (b.floor_y - a.floor_y) * t;
        hi = a.ceil_y + (b.ceil_y - a.ceil_y) * t;
        y = a.pos.y + (b.pos.y - a.pos.y) * t;
    }
    // Negative inside the strip. In the example above, ax 3 and qz 2 give xr 1.2, a miss of 0.2.
    out->miss = xr - ra;
    if (!Within(h, lo, hi)) {
        const float dy = std::fabs(h - y);
        out->miss = dy > out->miss ? dy : out->miss;
    }
    // The strip's edge point beside p, back in the world.
    const float ex = ra * cosT + zr * sinT;
    // The lean is undone for the point at xr = ra with the same zr, the side's sign is restored,
    // and the frame is turned back by the yaw. This is done for points inside as well, so nearest
    // then lies on the border and not at p.
    const float ez = -ra * sinT + zr * cosT;
    const float sx = qx < 0.0f ? -ex : ex;
    const float yaw = static_cast<float>(cnx->yaw) / AIRADIANS_TO_ANGLE;
    const float s = std::sin(yaw), c = std::cos(yaw);
    out->nearest = {a.pos.x + sx * c + ez * s, y, a.pos.z - sx * s + ez * c};
    if (!Within(h, lo, hi) || xr >= ra)
        return false;
    // Being in the strip does not exclude standing on a node; the circles are tested again so that
    // the caller learns of it.
    if (qz < ra && HorizontalDistance(p, a.pos) <= ra)
        out->node = 0;
    else if (qz > length - rb && HorizontalDistance(p, b.pos) <= rb)
        out->node = 1;
    return true;
}

// Finds the connection between two named nodes, in either order, ignoring case. *end tells which
// way nameA to nameB runs: 0 from node_a to node_b, 1 the other way. It is left untouched on
// failure. A null path means the level's current one.
AIPathCnx *AISysFindPathConnection(AILevelData *level, AIPath *path, const char *nameA,
                                   const char *nameB, int *end) {
    if (!path)
        path = level && level->network ? level->network->current_path : nullptr;
    if (!path || !nameA || !nameB)
        return nullptr;
    int ia = -1, ib = -1;
    for (int i = 0; i < path->num_nodes; i++) {
        const char *n = path->nodes[i].name;
        if (!n)
            continue;
        // The first node of a name wins; later duplicates are passed over.
        if (ia < 0 && ZoStrICmp(n, nameA) == 0)
            ia = i;
        if (ib < 0 && ZoStrICmp(n, nameB) == 0)
            ib = i;
    }
    if (ia < 0 || ib < 0 || ia == ib)
        return nullptr;
    for (int i = 0; i < path->num_cnx; i++) {
        AIPathCnx *c = &path->cnx[i];
        if ((c->node_a == ia && c->node_b == ib) || (c->node_a == ib && c->node_b == ia)) {
            if (end)
                *end = c->node_a == ia ? 0 : 1;
            return c;
        }
    }
    return nullptr;
}

// Tests a bare point, with no creature, against one connection. On success out is filled in and
// marked located; on failure it is left as it was.
int AISysTestConnection(AILevelData *level, const ZoVec *point, AIPath *path, AIPathCnx *cnx, int,
                        AIPathCnx *previous, uint8_t route, int, AIPathPos *out, int stamp,
                        float margin) {
    if (!point || !path || !cnx)
        return 0;
    // With stamp set, each connection is tested at most once per pass, the pass being numbered by
    // path->stamp. The mark is made before the test, so a failed connection is not tried again
    // from its other node.
    if (stamp) {
        if (cnx->stamp == path->stamp)
            return 0;
        cnx->stamp = path->stamp;
    }
    // The route is checked only against a previous connection; without one it plays no part.
    if (previous && !RouteAllows(path, cnx, previous, route))
        return 0;
    AICorridor c;
    if (!AISysCorridor(level, path, cnx, *point, point->y, margin, true, &c))
        return 0;
    if (out) {
        out->cnx = cnx;
        out->reverse = 0;
        out->flags = static_cast<uint16_t>((out->flags | AIPATHPOS_LOCATED) & ~AIPATHPOS_NARROW);
        if (c.narrow)
            out->flags |= AIPATHPOS_NARROW;
        out->along = c.along;
        out->side = c.side;
    }
    return 1;
}

// Moves a creature to another path, or to none, and forgets everything that referred to the old
// one: connection, flags, node and route. Setting the path it already has changes nothing, so its
// place is kept.
void AISysSetPath(AICreature *ai, AIPath *path) {
    if (!ai || ai->path_pos.path == path)
        return;
    ai->path_pos = AIPathPos{};
    ai->path_pos.path = path;
    ai->node_index = -1;
    ai->route = AIPATH_NO_NODE;
    ai->route_mask = 0;
    ai->route_cursor = 0;
    // Gathers the routes open to this creature's type as bits, of which the word holds 16. If
    // routes 0 and 2 share a type bit with it, the mask becomes 5.
    for (int i = 0; path && i < path->num_routes && i < 16; i++)
        if (path->routes[i].user_mask & ai->type_bits)
            ai->route_mask |= static_cast<uint16_t>(1u << i);
}

namespace {

// A word of zero leaves the direction open to every creature. Otherwise it must share a bit with
// the creature's types and have no bit outside AICNX_ALLOWED.
bool Refused(uint32_t word, uint32_t types) {
    return word && (!(word & types) || (word & ~AICNX_ALLOWED));
}

} // namespace

// Picks the next usable route in turn, starting at the cursor and wrapping round. With 3 routes,
// usable 0 and 2 and cursor 1, route 2 is taken and the cursor becomes 3; the next call starts at
// 0 again and takes route 0. If nothing is usable, the current route stands.
void AISysChooseRoute(AICreature *ai, AIPath *path, uint16_t bits) {
    const uint16_t usable = bits & ai->route_mask;
    const int n = path->num_routes < 16 ? path->num_routes : 16;
    if (!usable || n == 0)
        return;
    const int start = ai->route_cursor >= n ? 0 : ai->route_cursor;
    for (int i = 0; i < n; i++) {
        const int r = (start + i) % n;
        if (usable >> r & 1) {
            ai->route = static_cast<uint8_t>(r);
            ai->route_cursor = static_cast<uint8_t>(r + 1);
            return;
        }
    }
}

// Puts a creature on a connection in the direction given by end and settles which route it
// follows. The caller must set or clear AIPATHPOS_LOCATED beforehand, as a route is chosen only
// for a creature really located. A null connection takes it off both connection and route but
// keeps its path.
void AISysSetConnection(AICreature *ai, const ZoVec *position, AIPathCnx *cnx, int end) {
    AIPathPos &pos = ai->path_pos;
    if (!cnx || !ai->body) {
        pos.cnx = nullptr;
        ai->route = AIPATH_NO_NODE;
        ai->route_cursor = 0;
        return;
    }
    AIPath *path = pos.path;
    const bool located = pos.flags & AIPATHPOS_LOCATED;
    // Staying on the same connection in the same direction needs no work beyond a route still to
    // be settled.
    if (cnx == pos.cnx && end == pos.reverse) {
        if (!located || (pos.flags & AIPATHPOS_ROUTE_SETTLED))
            return;
    } else {
        const uint32_t word = end ? cnx->flags_ba : cnx->flags_ab;
        // A blocked direction leaves the creature where it is, but gives it the next route in turn
        // among those of its present connection.
        if (word & ~AICNX_ALLOWED) {
            if (path && path->num_routes && pos.cnx)
                AISysChooseRoute(ai, path, pos.cnx->route_bits);
            return;
        }
        if (word && !(word & ai->cnx_types))
            return;
        pos.reverse = static_cast<uint8_t>(end);
        pos.cnx = cnx;
        ai->at_goal = 0;
        if (path && position)
            AISysConnectionFrame(cnx, path->nodes[cnx->node_a].pos, *position, &pos.along,
                                 &pos.side);
        // The frame gives world units, while along is kept as a fraction of the length.
        if (cnx->length > 0.0f)
            pos.along /= cnx->length;
        pos.flags &= static_cast<uint16_t>(~AIPATHPOS_ROUTE_SETTLED);
        if (!located)
            return;
    }
    // A route that includes the new connection is kept. Otherwise it is dropped and another is
    // picked from the connection's own; if none is usable the creature goes on without one. Either
    // way the matter counts as settled, so the turn does not advance again for the same
    // connection.
    if (ai->route != AIPATH_NO_NODE) {
        if (OnRoute(cnx->route_bits, ai->route)) {
            pos.flags |= AIPATHPOS_ROUTE_SETTLED;
            return;
        }
        ai->route = AIPATH_NO_NODE;
    }
    if (path && path->num_routes)
        AISysChooseRoute(ai, path, cnx->route_bits);
    pos.flags |= AIPATHPOS_ROUTE_SETTLED;
}

// Tests one connection for a creature and moves it there if its body is inside. end is the end it
// would enter by, or -1 if unknown. Returns 1 when located. On 0, the creature may still have been
// attached to this connection as the closest so far, with *best lowered to its miss.
int AISysTryConnection(AILevelData *level, AIBody *body, AICreature *ai, AIPathCnx *cnx, int end,
                       float *best) {
    AIPathPos &pos = ai->path_pos;
    AIPath *path = pos.path;
    if (!cnx || !path || cnx->stamp == path->stamp)
        return 0;
    cnx->stamp = path->stamp;
    if (cnx->flags_ab || cnx->flags_ba) {
        // With the direction unknown both words are joined, so a blocking bit in either one
        // refuses the connection.
        const uint32_t word = end == 0   ? cnx->flags_ab
                              : end == 1 ? cnx->flags_ba
                                         : cnx->flags_ab | cnx->flags_ba;
        if (Refused(word, ai->cnx_types))
            return 0;
    }
    // A movable creature on a route may leave it only at one of the route's exits. An immovable
    // body is located wherever it stands.
    if (!(body->flags & AIBODY_IMMOVABLE) && ai->route != AIPATH_NO_NODE &&
        !OnRoute(cnx->route_bits, ai->route)) {
        AIPathNode *shared = SharedNode(path, cnx, pos.cnx);
        if (!shared || !OnRoute(shared->exit_bits, ai->route))
            return 0;
    }
    AICorridor c;
    const int enter = end < 0 ? 0 : end;
    // quickReject is off because the miss and the nearest point are needed below even when the
    // body is outside.
    if (AISysCorridor(level, path, cnx, body->position, ai->position.y, body->radius, false, &c)) {
        // Must precede AISysSetConnection, which reads this flag to decide whether to choose a
        // route.
        pos.flags |= AIPATHPOS_LOCATED;
        pos.flags = static_cast<uint16_t>(c.narrow ? pos.flags | AIPATHPOS_NARROW
                                                   : pos.flags & ~AIPATHPOS_NARROW);
        AISysSetConnection(ai, &body->position, cnx, enter);
        pos.along = c.along;
        pos.side = c.side;
        ai->path_point = body->position;
        ai->node_index = -1;
        if (c.node >= 0) {
            const uint8_t n = c.node ? cnx->node_b : cnx->node_a;
            ai->node_index = n;
            // One bit per node, 32 to a word: node 37 is bit 5 of word 1.
            path->occupied[n >> 5] |= 1u << (n & 31);
        }
        return 1;
    }
    // The closest miss is kept as a fallback, with path_point at the corridor's edge instead of at
    // the body. The located flag stays clear, so the search goes on.
    if (best && c.miss < *best) {
        *best = c.miss;
        AISysSetConnection(ai, &body->position, cnx, enter);
        pos.along = c.along;
        pos.side = c.side;
        ai->path_point = c.nearest;
        ai->node_index = -1;
    }
    return 0;
}

namespace {

// Advances the path's stamp (never 0) and clears the stamps of one node's
// connections, so that stamps that wrapped cannot hide a connection long.
void NextStamp(AIPath *path) {
    // An empty path would make the remainder below divide by zero.
    if (!path->num_nodes)
        return;
    // 0 is left out so that it can mark a connection as untested: the path's own stamp will not
    // equal it.
    path->stamp = static_cast<uint8_t>(path->stamp == 255 ? 1 : path->stamp + 1);
    path->scan_node = static_cast<uint8_t>((path->scan_node + 1) % path->num_nodes);
    AIPathNode &n = path->nodes[path->scan_node];
    for (int i = 0; i < n.num_cnx; i++)
        if (n.cnx_list[i])
            n.cnx_list[i]->stamp = 0;
}

// Every connection of node other than skip, each with the end at which the
// node lies; stops at the first for which try answers true.
template <class Try> bool TryNeighbours(AIPath *path, uint8_t node, AIPathCnx *skip, Try tryOne) {
    AIPathNode &n = path->nodes[node];
    for (int i = 0; i < n.num_cnx; i++) {
        AIPathCnx *c = n.cnx_list[i];
        if (c && c != skip && tryOne(c, c->node_a == node ? 0 : 1))
            return true;
    }
    return false;
}

// Tries the connections of up to budget nodes, resuming where the last call stopped, so a large
// network is covered over several calls. With 10 nodes and a budget of 4, three calls start at
// nodes 0, 4 and 8, the third wrapping to 0 and 1. A connection met from both its nodes is
// filtered by the stamp in tryOne.
template <class Try> bool Scan(AIPath *path, uint16_t *scanIndex, int budget, Try tryOne) {
    const int n = budget < path->num_nodes ? budget : path->num_nodes;
    for (int k = 0; k < n; k++) {
        if (*scanIndex >= path->num_nodes)
            *scanIndex = 0;
        const bool found = TryNeighbours(path, static_cast<uint8_t>(*scanIndex), nullptr,
                                         [&](AIPathCnx *c, int) { return tryOne(c); });
        *scanIndex = static_cast<uint16_t>((*scanIndex + 1) % path->num_nodes);
        if (found)
            return true;
    }
    return false;
}

} // namespace

// Finds the creature's place anew, from the cheapest guess to the dearest: its own connection,
// then those at either end of it, then a limited scan of the network. The closest miss is carried
// through all three.
void AISysPathSearch(AILevelData *level, AIBody *body, AICreature *ai, int nodeBudget,
                     int keepGoing) {
    AIPathPos &pos = ai->path_pos;
    uint16_t f = pos.flags & static_cast<uint16_t>(~AIPATHPOS_WAS_LOCATED);
    // The last result moves to WAS_LOCATED before the flags are cleared, so that losing or
    // regaining the path can be told from the two bits.
    if (f & AIPATHPOS_LOCATED)
        f |= AIPATHPOS_WAS_LOCATED;
    pos.flags = f & static_cast<uint16_t>(
                        ~(AIPATHPOS_LOCATED | AIPATHPOS_NARROW | AIPATHPOS_ROUTE_SETTLED));
    AIPathNetwork *net = level ? level->network : nullptr;
    if (!net || !net->current_path) {
        pos.flags &= static_cast<uint16_t>(~AIPATHPOS_LOCATED);
        AISysSetPath(ai, nullptr);
        AISysSetConnection(ai, nullptr, nullptr, 0);
        return;
    }
    // The current path is adopted only by a creature that has none; one already on a path stays
    // with it.
    if (!pos.path) {
        AISysSetPath(ai, net->current_path);
        AISysSetConnection(ai, nullptr, nullptr, 0);
        pos.scan_index = 0;
    }
    AIPath *path = pos.path;
    if (!path->num_nodes)
        return;
    NextStamp(path);
    float best = AIPATH_UNREACHABLE;
    AIPathCnx *k = pos.cnx;
    if (k && AISysTryConnection(level, body, ai, k, pos.reverse, &best))
        return;
    // Beyond its own connection, a movable creature is searched for only if it has no jump node,
    // is not at its goal and keepGoing is set.
    if (!(body->flags & AIBODY_IMMOVABLE) && (ai->jump_node || ai->at_goal || !keepGoing))
        return;
    auto tryEnd = [&](AIPathCnx *c, int end) {
        return AISysTryConnection(level, body, ai, c, end, &best) != 0;
    };
    // k was saved before the tries because a near miss can replace pos.cnx; the neighbours must be
    // those of the connection the search began with.
    if (k) {
        const uint8_t behind = pos.reverse ? k->node_b : k->node_a;
        const uint8_t ahead = pos.reverse ? k->node_a : k->node_b;
        if (TryNeighbours(path, behind, k, tryEnd) || TryNeighbours(path, ahead, k, tryEnd))
            return;
    }
    // A scan does not know from which end the creature comes, hence -1.
    Scan(path, &pos.scan_index, nodeBudget, [&](AIPathCnx *c) { return tryEnd(c, -1); });
}

// The counterpart of AISysPathSearch for a plain point: the same order of search, but with no
// margin, types or routes, and no fallback to the closest miss. The located flag is cleared first,
// so it tells the result even when the function returns early.
void AISysLocateOnPath(AILevelData *level, const ZoVec *point, AIPathPos *pos, AIPath *path,
                       int nodeBudget) {
    if (!pos)
        return;
    pos->flags &= static_cast<uint16_t>(~AIPATHPOS_LOCATED);
    AIPathNetwork *net = level ? level->network : nullptr;
    AIPath *wanted = path ? path : net ? net->current_path : nullptr;
    if (!wanted || !point)
        return;
    // A connection and scan position of another path mean nothing on this one.
    if (pos->path != wanted) {
        pos->path = wanted;
        pos->cnx = nullptr;
        pos->scan_index = 0;
    }
    if (!wanted->num_nodes)
        return;
    NextStamp(wanted);
    auto test = [&](AIPathCnx *c) {
        return AISysTestConnection(level, point, wanted, c, 0, nullptr, AIPATH_NO_NODE, 0, pos, 1,
                                   0.0f) != 0;
    };
    AIPathCnx *k = pos->cnx;
    if (k && test(k))
        return;
    if (k) {
        const uint8_t behind = pos->reverse ? k->node_b : k->node_a;
        const uint8_t ahead = pos->reverse ? k->node_a : k->node_b;
        auto tryEnd = [&](AIPathCnx *c, int) { return test(c); };
        if (TryNeighbours(wanted, behind, k, tryEnd) || TryNeighbours(wanted, ahead, k, tryEnd))
            return;
    }
    Scan(wanted, &pos->scan_index, nodeBudget, test);
}

namespace {

// Adds up length3d along the precomputed hops from one node to the other. Each table entry is an
// index into the current node's connection list, not a node number. Missing entries, or a
// connection on a route in avoid, end the walk as unreachable; no way round is looked for.
float Walk(AIPath *path, int from, int to, AIRoute *route, uint32_t avoid) {
    int cur = from;
    float length = 0.0f;
    const AIPathCnx *previous = nullptr;
    for (int steps = 0; steps < kMaxWalk; steps++) {
        uint8_t hop;
        if (route) {
            // A route's table is indexed by the node's number within the route, so both nodes are
            // translated first; a number out of range means the node has no place in it.
            const uint8_t mc = route->node_member[cur], mt = route->node_member[to];
            if (mc >= route->num_nodes || mt >= route->num_nodes) {
                ZO_WARNING("AIPathNodeDistanceToPathNode: Problem with special route <%s>. "
                           "Check nodes %d and %d",
                           route->name ? route->name : "", cur, to);
                return AIPATH_UNREACHABLE;
            }
            hop = route->next_hop[mc][mt];
        } else {
            hop = path->next_hop[cur][to];
        }
        const AIPathNode &n = path->nodes[cur];
        AIPathCnx *c = hop < n.num_cnx ? n.cnx_list[hop] : nullptr;
        if (hop == AIPATH_NO_NODE || !c || (c->route_bits & avoid))
            return AIPATH_UNREACHABLE;
        if (c == previous)
            return length;
        length += c->length3d;
        cur = c->node_a == cur ? c->node_b : c->node_a;
        if (cur == to)
            return length;
        previous = c;
    }
    return AIPATH_UNREACHABLE;
}

// Keeps unreachable as it is instead of letting a sum grow past it.
float Sum(float a, float b) {
    return a >= AIPATH_UNREACHABLE || b >= AIPATH_UNREACHABLE ? AIPATH_UNREACHABLE : a + b;
}

// Null also for a route without its tables, so callers need no further check before using them.
AIRoute *RouteOf(AIPath *path, uint8_t route) {
    if (route == AIPATH_NO_NODE || route >= path->num_routes)
        return nullptr;
    AIRoute *r = &path->routes[route];
    return r->node_member && r->next_hop ? r : nullptr;
}

// From a node on route r to one off it: through the exit of least sum; the
// exit in *via.
float ThroughExits(AIPath *path, int from, int to, uint8_t r, AIRoute *route, int *via) {
    // For each exit, the way on the route to it is added to the way onward that avoids the route's
    // connections. Exits costing 3 + 8 and 6 + 2 give 8 by the second. On equal sums the first is
    // kept. *via is not written when no exit serves, so callers preset it.
    float best = AIPATH_UNREACHABLE;
    for (int i = 0; i < route->num_exits; i++) {
        const int e = route->exits[i];
        const float a = e == from ? 0.0f : Walk(path, from, e, route, 0);
        const float b =
            e == to ? 0.0f : AIPathNodeDistanceToPathNode(path, e, to, AIPATH_NO_NODE, 1u << r);
        const float d = Sum(a, b);
        if (d < best) {
            best = d;
            if (via)
                *via = e;
        }
    }
    return best;
}

} // namespace

float AIPathNodeDistanceToPathNode(AIPath *path, int from, int to, uint8_t route, uint32_t avoid) {
    if (!path || !path->next_hop || from < 0 || to < 0 || from >= path->num_nodes ||
        to >= path->num_nodes)
        return AIPATH_UNREACHABLE;
    if (from == to)
        return 0.0f;
    AIPathNode &f = path->nodes[from];
    // Each node remembers its two latest plain distances, newest first, unreachable ones included.
    // After asking for nodes 5, 7 and 9, those to 9 and 7 are held. Queries with a route or avoid
    // bits bypass the cache, since their answers differ.
    if (route == AIPATH_NO_NODE && !avoid) {
        for (int i = 0; i < 2; i++)
            if (f.cache_node[i] == to)
                return f.cache_dist[i];
        f.cache_node[1] = f.cache_node[0];
        f.cache_dist[1] = f.cache_dist[0];
        f.cache_node[0] = static_cast<uint8_t>(to);
        f.cache_dist[0] = Walk(path, from, to, nullptr, 0);
        return f.cache_dist[0];
    }
    if (route == AIPATH_NO_NODE)
        return Walk(path, from, to, nullptr, avoid);
    AIRoute *r = RouteOf(path, route);
    // On a route the start must belong to it; only the destination may lie off it.
    if (!r || !OnRoute(f.route_bits, route))
        return AIPATH_UNREACHABLE;
    if (!OnRoute(path->nodes[to].route_bits, route))
        return ThroughExits(path, from, to, route, r, nullptr);
    return Walk(path, from, to, r, avoid);
}

// Tells a creature which connection to take at the node ahead of it on the way to its goal, with
// *end as the end to enter by. Null means no goal, no way, or a route that gives none; *end is
// then untouched.
AIPathCnx *AISysNextConnection(AICreature *ai, int *end) {
    AIPathPos &pos = ai->path_pos;
    AIPath *path = pos.path;
    AIPathCnx *k = pos.cnx;
    if (!path || !k || !ai->goal_node || !path->next_hop)
        return nullptr;
    // The goal is held as a pointer, so its index is only valid if it lies within this path's own
    // nodes.
    const ptrdiff_t goal = ai->goal_node - path->nodes;
    if (goal < 0 || goal >= path->num_nodes)
        return nullptr;
    const uint8_t ahead = pos.reverse ? k->node_a : k->node_b;
    AIPathNode &n = path->nodes[ahead];
    auto answer = [&](uint8_t hop) -> AIPathCnx * {
        AIPathCnx *c = hop < n.num_cnx ? n.cnx_list[hop] : nullptr;
        if (c && end)
            *end = c->node_a != ahead ? 1 : 0;
        return c;
    };
    const uint8_t plainHop = path->next_hop[ahead][goal];
    const uint8_t r = ai->route;
    if (r == AIPATH_NO_NODE)
        return answer(plainHop);
    AIRoute *route = RouteOf(path, r);
    if (!route || !OnRoute(n.route_bits, r))
        return nullptr;
    // At an exit the creature leaves the route if the plain way does so too; if the plain way runs
    // along the route, the route's table decides.
    if (OnRoute(n.exit_bits, r)) {
        AIPathCnx *plain = plainHop < n.num_cnx ? n.cnx_list[plainHop] : nullptr;
        if (!plain || !OnRoute(plain->route_bits, r))
            return answer(plainHop);
    }
    int target = static_cast<int>(goal);
    // A goal off the route is replaced by the exit that makes the whole journey shortest.
    if (!OnRoute(path->nodes[goal].route_bits, r)) {
        target = -1;
        ThroughExits(path, ahead, static_cast<int>(goal), r, route, &target);
        if (target < 0)
            return nullptr;
    }
    const uint8_t ma = route->node_member[ahead], mt = route->node_member[target];
    if (ma >= route->num_nodes || mt >= route->num_nodes)
        return nullptr;
    return answer(route->next_hop[ma][mt]);
}

// Brings a node that follows a scene object up to date, along with its connections. The bit in
// path->refreshed makes repeated calls cheap: while it is set, the node is left alone.
void AISysRefreshNode(AILevelData *level, AIPath *path, AIPathNode *node) {
    if (!path || !node || !node->has_special)
        return;
    const ptrdiff_t index = node - path->nodes;
    if (index < 0 || index >= path->num_nodes)
        return;
    uint32_t &word = path->refreshed[index >> 5];
    const uint32_t bit = 1u << (index & 31);
    if (word & bit)
        return;
    word |= bit;
    const bool visible = ZoSpecialGetVisible(&node->special) != 0;
    auto otherEnd = [&](const AIPathCnx *c) {
        return &path->nodes[c->node_a == index ? c->node_b : c->node_a];
    };
    if (node->state_flags & AINODE_HIDDEN) {
        if (!visible)
            return;
        node->state_flags &= static_cast<uint8_t>(~AINODE_HIDDEN);
        // A connection opens again only if its other end is not hidden as well; otherwise it must
        // wait for that node.
        for (int i = 0; i < node->num_cnx; i++) {
            AIPathCnx *c = node->cnx_list[i];
            if (c && !(otherEnd(c)->state_flags & AINODE_HIDDEN)) {
                c->flags_ab &= ~AICNX_NODE_HIDDEN;
                c->flags_ba &= ~AICNX_NODE_HIDDEN;
            }
        }
    } else if (!visible) {
        // The hook can keep a node in use although its object is invisible; the node then goes on
        // following the object. Without its consent the node is hidden, its connections are marked
        // in both directions, and its last position stands.
        if (!AISysHooks.HiddenObjectHook ||
            !AISysHooks.HiddenObjectHook(level, &node->special, node)) {
            node->state_flags |= AINODE_HIDDEN;
            for (int i = 0; i < node->num_cnx; i++)
                if (AIPathCnx *c = node->cnx_list[i]) {
                    c->flags_ab |= AICNX_NODE_HIDDEN;
                    c->flags_ba |= AICNX_NODE_HIDDEN;
                }
            return;
        }
    }
    const VuMtx *m = ZoSpecialGetMatrix(&node->special);
    if (!m)
        return;
    ZoVec moved;
    // The position is worked out from the fixed offset each time, so no error builds up as the
    // object moves.
    ZoVecMtxTransform(&moved, &node->special_offset, m);
    const bool changed = moved.x != node->pos.x || moved.y != node->pos.y || moved.z != node->pos.z;
    node->pos = moved;
    node->floor_y = moved.y + node->floor_dy;
    node->ceil_y = moved.y + node->ceil_dy;
    for (int i = 0; i < node->num_cnx; i++) {
        AIPathCnx *c = node->cnx_list[i];
        if (!c)
            continue;
        // Length and yaw depend on both ends and are what AISysCorridor measures by, so they must
        // follow the node.
        const ZoVec &a = path->nodes[c->node_a].pos, &b = path->nodes[c->node_b].pos;
        const float dx = b.x - a.x, dz = b.z - a.z;
        c->length = std::sqrt(dx * dx + dz * dz);
        c->yaw = static_cast<int16_t>(AISysYaw(dx, dz));
        if (c->length_limit != 0.0f) {
            // A limit of 0 means none. Otherwise the gap may be the limit plus both radii: limit 5
            // with radii 1 and 2 reaches 8, so a length of 9 marks the connection in both
            // directions and 8 clears it.
            const float reach =
                c->length_limit + path->nodes[c->node_a].radius + path->nodes[c->node_b].radius;
            if (reach < c->length) {
                c->flags_ab |= AICNX_TOO_LONG;
                c->flags_ba |= AICNX_TOO_LONG;
            } else {
                c->flags_ab &= ~AICNX_TOO_LONG;
                c->flags_ba &= ~AICNX_TOO_LONG;
            }
        }
    }
    // The flag describes this refresh alone: a node whose object has come to rest loses it at the
    // next one.
    if (changed)
        node->state_flags |= AINODE_MOVED;
    else
        node->state_flags &= static_cast<uint8_t>(~AINODE_MOVED);
}
