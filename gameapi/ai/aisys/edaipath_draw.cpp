// The edited networks drawn as wire lines, the place of a point on a
// network, and nodes riding their platforms. Each linked pair is visited
// once through a bit matrix over node indices.
#include <cmath>
#include <cstring>

#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"

namespace {

// Selected and under-cursor colours apply to the current network alone; the nodes of other
// networks are drawn in kOther throughout.
constexpr uint32_t kCurrent = 0xffffffffu;
constexpr uint32_t kOther = 0x50505050u;
constexpr uint32_t kSelected = 0xff0000ffu;
constexpr uint32_t kUnder = 0xff00ffffu;
constexpr uint32_t kRoute = 0xffff0000u;

// Marks the unordered pair {a, b} in the matrix and returns whether it was already marked. The
// swap puts the smaller index first, so a link met from either end lands on the same bit. Indices
// stay distinct only below 256, since just the low 8 bits are used.
bool TestAndSet(AIEdPairSet &set, int a, int b) {
    if (a > b) {
        const int t = a;
        a = b;
        b = t;
    }
    // For nodes 3 and 1 the swap gives a = 1 and b = 3, so k = 259: word 8, bit 3.
    const int k = (a & 255) * 256 + (b & 255);
    const bool was = set.bits[k >> 5] >> (k & 31) & 1;
    set.bits[k >> 5] |= 1u << (k & 31);
    return was;
}

template <class T> T *Next(const ZoList *list, const T *node) {
    return static_cast<T *>(ZoListGetNext(list, node));
}

// The node as the run-time drawing and tests take it.
AIPathNode RunTime(const AIEdPathNode *n, float widening) {
    AIPathNode r = {};
    r.pos = n->pos;
    r.radius = n->radius + widening;
    r.radius_sq = r.radius * r.radius;
    // Widening grows the cylinder on every side: radius, floor and ceiling. With pos.y 10, lower
    // -1, upper 2 and widening 0.5, the floor is 8.5 and the ceiling 12.5, while floor_dy and
    // ceil_dy hold the same limits relative to the node, -1.5 and 2.5.
    r.floor_y = n->pos.y + n->lower - widening;
    r.ceil_y = n->pos.y + n->upper + widening;
    r.floor_dy = r.floor_y - n->pos.y;
    r.ceil_dy = r.ceil_y - n->pos.y;
    return r;
}

// The heading is 0 along +z and grows towards +x. Converting through int32_t first lets a value
// outside the int16_t range wrap; converting the float straight to int16_t would be undefined
// there.
int16_t Angle(float dx, float dz) {
    return static_cast<int16_t>(static_cast<int32_t>(std::atan2(dx, dz) * AIED_ANGLE_PER_RADIAN));
}

bool Solid() {
    const int mode = AIEditorModules.current_module;
    return (AIEditor.options & AIEDOPT_SOLID_PATHS) &&
           (mode == AIEditor.modes[AIEDMODE_PATHS] || mode == AIEditor.modes[AIEDMODE_CREATURES] ||
            mode == AIEditor.modes[AIEDMODE_LOCATORS]);
}

void Line(const ZoVec &a, const ZoVec &b, uint32_t colour) {
    const AIEditorLineVec l = {a, colour, b, colour};
    aieditor_DrawLineVec(&l);
}

} // namespace

// A null net is accepted, because aieditor_DrawPaths hands over currentNet without testing it.
void aieditor_DrawPathNet(AIEdPathNet *net) {
    AIEditorRecord *r = aieditor_Record();
    if (!r || !net)
        return;
    const bool current = net == r->currentNet;
    const uint32_t base = current ? kCurrent : kOther;
    const int solid = Solid() ? 1 : 0;
    const bool routes = AIEditorModules.current_module == AIEditor.modes[AIEDMODE_ROUTES];
    // The position of the edited route in net->routes doubles as its bit number in the marks of
    // nodes and the routes of links: a route at routes[3] is tested with bit 3. With no route,
    // slot is -1 and each later test checks for that before shifting.
    const int slot = net->route ? int(net->route - net->routes) : -1;
    AIEdPathNode *sel = current ? net->selected : nullptr;
    AIEdPathNode *under = current ? net->under : nullptr;
    AIEdPairSet &drawn = AIEditor.pairs;
    // The matrix is shared with aieditor_LocateOnPath and between networks, so it must be cleared
    // for each network; otherwise pairs left by the last user would be skipped here.
    std::memset(&drawn, 0, sizeof drawn);
    for (AIEdPathNode *n = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
         n = Next(&net->nodes, n)) {
        const bool big = n == sel || n == under;
        // Selection wins when one node is both selected and under the cursor.
        const uint32_t c = n == sel ? kSelected : n == under ? kUnder : base;
        const int segments = big ? 32 : 8;
        const float lo = n->pos.y + n->lower, hi = n->pos.y + n->upper;
        aieditor_DrawArrowRaised(&n->pos, c, 0, segments, solid, n->radius, lo, hi);
        // In route mode a second, slightly smaller ring marks a node that belongs to the edited
        // route.
        if (routes && slot >= 0 && (n->marks >> slot & 1))
            aieditor_DrawArrowRaised(&n->pos, c, 0, segments, solid, 0.9f * n->radius, lo, hi);
        for (const AIEdNodeLink &l : n->links) {
            if (!l.other)
                continue;
            // This runs before the pair test because each direction of a link has its own flags,
            // so both halves draw their type. Only the half going from the selected node to the
            // one under the cursor is highlighted.
            const uint32_t mc = (n == sel && l.other == under) ? kUnder : base;
            aieditor_DrawPathCnxType(&n->pos, &l.other->pos, l.flags, mc, n->radius);
            if (TestAndSet(drawn, n->index, l.other->index))
                continue;
            // Either end may be visited first, so the pair is matched both ways round.
            const bool pair = (n == sel && l.other == under) || (n == under && l.other == sel);
            const uint32_t lc = pair ? kUnder : (n == sel || l.other == sel) ? kSelected : base;
            const AIPathNode a = RunTime(n, 0.0f), b = RunTime(l.other, 0.0f);
            AISysDrawConnection(&a, &b, lc, solid);
            // Only the first half visited gets this far, yet the route bit may be set on either
            // half, so the link back is looked up too.
            const AIEdNodeLink *back = aieditor_LinkTo(l.other, n);
            const bool inRoute =
                slot >= 0 && ((l.routes >> slot & 1) || (back && (back->routes >> slot & 1)));
            if (routes && inRoute) {
                const float h = AISysPathDrawHeight + 0.02f;
                Line({n->pos.x, n->pos.y + h, n->pos.z},
                     {l.other->pos.x, l.other->pos.y + h, l.other->pos.z}, pair ? kUnder : kRoute);
            }
        }
    }
}

void aieditor_DrawPaths() {
    AIEditorRecord *r = aieditor_Record();
    if (!r)
        return;
    if (AIEditor.options & AIEDOPT_DRAW_ALL_PATHS) {
        for (AIEdPathNet *n = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); n;
             n = Next(&r->netUsed, n))
            aieditor_DrawPathNet(n);
    } else {
        aieditor_DrawPathNet(r->currentNet);
    }
    // The terrain draws no wall splines, and the game hands none in.
}

// Gives the place of p relative to the link from a to b: t is the fraction along it, side the
// signed horizontal distance from it in units of the local radius, angle the heading. With a at
// the origin, b at (0,0,10), radii 2 and 4 and no widening, p = (2,0,5) gives t = 0.5, radius 3
// and side 0.67.
void aieditor_PlaceOnLink(const ZoVec *p, const AIEdPathNode *a, const AIEdPathNode *b,
                          float widening, float *t, float *side, int32_t *angle) {
    const ZoVec d = {b->pos.x - a->pos.x, b->pos.y - a->pos.y, b->pos.z - a->pos.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Two nodes at the same place have no direction, so +z is used and t becomes 0, which avoids
    // dividing by zero.
    const ZoVec u = len > 0.0f ? ZoVec{d.x / len, d.y / len, d.z / len} : ZoVec{0.0f, 0.0f, 1.0f};
    const ZoVec pa = {p->x - a->pos.x, p->y - a->pos.y, p->z - a->pos.z};
    const float tt = len > 0.0f ? (u.x * pa.x + u.y * pa.y + u.z * pa.z) / len : 0.0f;
    ZoVec k;
    float r;
    // Past an end, the nearest point and radius are those of the end node, but t itself is
    // returned unclamped.
    if (tt <= 0.0f) {
        k = a->pos;
        r = a->radius;
    } else if (tt >= 1.0f) {
        k = b->pos;
        r = b->radius;
    } else {
        k = {a->pos.x + u.x * tt * len, a->pos.y + u.y * tt * len, a->pos.z + u.z * tt * len};
        r = a->radius * (1.0f - tt) + b->radius * tt;
    }
    r += widening;
    const float a16 = std::atan2(u.x, u.z);
    const float kx = p->x - k.x, kz = p->z - k.z;
    const float d2 = kx * kx + kz * kz;
    // Beyond an end the distance to the node also contains the overshoot along the link, which is
    // removed by Pythagoras. In the example above, p = (3,0,14) has t = 1.4, d2 = 25 and e = 4,
    // leaving across = 3. The test before the root turns a negative remainder into 0.
    const float beyond = tt < 0.0f ? -tt : tt > 1.0f ? tt - 1.0f : 0.0f;
    const float e = len * beyond;
    const float across = d2 - e * e > 0.0f ? std::sqrt(d2 - e * e) : 0.0f;
    float s = r > 0.0f ? across / r : 0.0f;
    // For a link running along +z, points on the +x side are positive.
    if (pa.x * std::cos(a16) - pa.z * std::sin(a16) < 0.0f)
        s = -s;
    *t = tt;
    *side = s;
    *angle = static_cast<int32_t>(a16 * AIED_ANGLE_PER_RADIAN);
}

void aieditor_LocateOnPath(const ZoVec *p, AIEdPathPos *out, AIEdPathNet *net, float widening) {
    if (!out)
        return;
    *out = AIEdPathPos{};
    if (!net || !p)
        return;
    AIEdPairSet &tested = AIEditor.pairs;
    std::memset(&tested, 0, sizeof tested);
    for (AIEdPathNode *n = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
         n = Next(&net->nodes, n)) {
        for (const AIEdNodeLink &l : n->links) {
            AIEdPathNode *o = l.other;
            if (!o || TestAndSet(tested, n->index, o->index))
                continue;
            // The run-time test wants a whole path, so a path of two nodes and one connection is
            // built on the stack for each link. Its pointers refer to locals and are good only
            // within this pass of the loop.
            AIPathNode nodes[2] = {RunTime(n, widening), RunTime(o, widening)};
            AIPathCnx cnx = {};
            cnx.node_a = 0;
            cnx.node_b = 1;
            const float dx = o->pos.x - n->pos.x, dz = o->pos.z - n->pos.z;
            // The connection's length is horizontal, unlike the 3D length in aieditor_PlaceOnLink.
            cnx.length = std::sqrt(dx * dx + dz * dz);
            cnx.yaw = Angle(dx, dz);
            AIPath path = {};
            path.num_nodes = 2;
            path.num_cnx = 1;
            path.nodes = nodes;
            path.cnx = &cnx;
            path.stamp = 1;
            AIPathPos hit = {};
            if (!AISysTestConnection(nullptr, p, &path, &cnx, 1, nullptr, AIPATH_NO_NODE, 255, &hit,
                                     0, 0.0f))
                continue;
            // The search goes on after a hit, so where links overlap the last one visited is
            // reported. t runs from a, the end from which the pair was first met.
            out->found = 1;
            out->net = net;
            out->a = n;
            out->b = o;
            aieditor_PlaceOnLink(p, n, o, widening, &out->t, &out->side, &out->angle);
        }
    }
}

void aieditor_PlatformFollow() {
    AIEditorRecord *r = aieditor_Record();
    if (!r)
        return;
    for (AIEdPathNet *net = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); net;
         net = Next(&r->netUsed, net))
        for (AIEdPathNode *n = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
             n = Next(&net->nodes, n)) {
            // Nodes without a live platform keep the position they have.
            if (!n->platform.scene || !ZoSpecialExists(&n->platform))
                continue;
            const VuMtx *m = ZoSpecialGetMatrix(&n->platform);
            if (!m)
                continue;
            // The position is rebuilt from the unchanged local offset on every call, so no error
            // builds up. Vectors are rows and row 3 is the translation: with an unrotated platform
            // at (5,0,0), local (1,2,3) becomes (6,2,3).
            const ZoVec l = n->local;
            n->pos = {l.x * m->m[0][0] + l.y * m->m[1][0] + l.z * m->m[2][0] + m->m[3][0],
                      l.x * m->m[0][1] + l.y * m->m[1][1] + l.z * m->m[2][1] + m->m[3][1],
                      l.x * m->m[0][2] + l.y * m->m[1][2] + l.z * m->m[2][2] + m->m[3][2]};
        }
}
