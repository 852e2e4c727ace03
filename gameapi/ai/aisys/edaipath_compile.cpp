// The edited networks in the run-time path form: nodes, connections,
// next-hop tables and routes, carved by bump allocation, and the writer of
// the path-network block of the level AI file. Distances come from a depth
// first walk pruned only by the best length so far; the scratch tables are
// dropped with the scratch cursor's copy.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/edtools/edfile.h"
#include "zostring.h"

namespace {

// Takes room for count items of T from the buffer and moves the caller's cursor. A count of zero
// or less gives null and leaves the cursor alone, so null can mean either "nothing wanted" or "no
// room", and callers that care must look at the count.
template <class T> T *Carve(uint8_t **cursor, uint8_t *end, int count) {
    if (count <= 0)
        return nullptr;
    return static_cast<T *>(AISysBufferAlloc(cursor, end, int(sizeof(T)) * count));
}

// Typed list step; the loops here pass a null node to get the first entry and stop when null comes
// back.
template <class T> T *Next(const ZoList *list, const T *node) {
    return static_cast<T *>(ZoListGetNext(list, node));
}

// The length is capped at AIED_NAME_SIZE because a name that fills its field may have no
// terminator. Empty text carves nothing and gives null, the same result as a full buffer.
char *CopyText(uint8_t **cursor, uint8_t *end, const char *text) {
    const int n = int(strnlen(text, AIED_NAME_SIZE));
    if (!n)
        return nullptr;
    char *s = Carve<char>(cursor, end, n + 1);
    if (s) {
        std::memcpy(s, text, size_t(n));
        s[n] = 0;
    }
    return s;
}

// Flags belong to a direction: this gives the ones that apply when leaving the given node, which
// must be one of the connection's two ends.
uint32_t FromFlags(const AIPathCnx *c, int node) {
    return c->node_a == node ? c->flags_ab : c->flags_ba;
}

int OtherNode(const AIPathCnx *c, int node) {
    return c->node_a == node ? c->node_b : c->node_a;
}

// Tests the leaving direction alone, so a connection blocked from a to b can still be walked from
// b to a. A mask of 0 accepts connections of any route or none; otherwise the connection must
// share a bit with the mask.
bool Usable(const AIPathCnx *c, int from, uint16_t mask) {
    if (FromFlags(c, from) & AICNX_PERMANENT_BLOCK)
        return false;
    return !mask || (c->route_bits & mask);
}

float Dist3(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Fills one row of path lengths by recursion. The row must hold AIPATH_UNREACHABLE throughout and
// onWalk must be clear before the first Enter. onWalk has one bit for each of 256 nodes: node 37
// is bit 5 of word 1.
struct Walker {
    const AIPath *path;
    float *row; // the lengths from the walk's start
    uint32_t onWalk[8];
    uint16_t mask;

    void Enter(int v, float d) {
        // A node already on the current walk is not entered again, which ends loops even where
        // coinciding nodes give connections of length zero.
        if (onWalk[v >> 5] >> (v & 31) & 1)
            return;
        // A longer arrival cannot improve anything beyond this node. A shorter one goes on and
        // walks the neighbours again, so lengths stored by an earlier, longer way get corrected.
        if (d > row[v])
            return;
        row[v] = d;
        onWalk[v >> 5] |= 1u << (v & 31);
        const AIPathNode &n = path->nodes[v];
        for (int k = 0; k < n.num_cnx; k++) {
            const AIPathCnx *c = n.cnx_list[k];
            if (!c || !Usable(c, v, mask))
                continue;
            const int w = OtherNode(c, v);
            Enter(w, d + Dist3(path->nodes[w].pos, n.pos));
        }
        // The bit is cleared on the way out so that another, shorter walk may still pass through
        // this node.
        onWalk[v >> 5] &= ~(1u << (v & 31));
    }
};

// Searches the list of node a, whose cnx_list and num_cnx must already be filled. Gives null when
// no entry leads to b.
AIPathCnx *FindConnection(const AIPath *path, int a, int b) {
    const AIPathNode &n = path->nodes[a];
    for (int k = 0; k < n.num_cnx; k++)
        if (n.cnx_list[k] && OtherNode(n.cnx_list[k], a) == b)
            return n.cnx_list[k];
    return nullptr;
}

// The nodes, connections and next hops of one network.
void CompileNodes(AIEdPathNet *net, AIPath *path, uint8_t **pc, uint8_t *pe) {
    int total = 0, i = 0;
    for (AIEdPathNode *n = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
         n = Next(&net->nodes, n)) {
        // All nodes get their index before any link is read, since a link may point to a node
        // further down the list.
        n->index = uint16_t(i++);
        for (const AIEdNodeLink &l : n->links)
            total += l.other ? 1 : 0;
    }
    path->num_nodes = uint8_t(i);
    // A link is held by both of its nodes, so the ends are halved: a triangle of three nodes has 6
    // link ends and 3 connections.
    path->num_cnx = uint16_t(total / 2);
    path->cnx = Carve<AIPathCnx>(pc, pe, path->num_cnx);
    path->nodes = Carve<AIPathNode>(pc, pe, path->num_nodes);
    // Reached for a network without nodes as well as for a full buffer. With both counts at zero,
    // later loops over the path do nothing.
    if (!path->nodes) {
        path->num_nodes = 0;
        path->num_cnx = 0;
        return;
    }
    int made = 0;
    for (AIEdPathNode *e = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); e;
         e = Next(&net->nodes, e)) {
        AIPathNode &n = path->nodes[e->index];
        n.name = e->name[0] ? CopyText(pc, pe, e->name) : nullptr;
        n.pos = e->pos;
        n.radius = e->radius;
        n.radius_sq = e->radius * e->radius;
        // The editor's lower and upper are offsets from the node's height; the run-time node keeps
        // both the absolute height and the offset.
        n.floor_y = e->pos.y + e->lower;
        n.floor_dy = n.floor_y - e->pos.y;
        n.ceil_y = e->pos.y + e->upper;
        n.ceil_dy = n.ceil_y - e->pos.y;
        int links = 0;
        for (const AIEdNodeLink &l : e->links)
            links += l.other ? 1 : 0;
        n.num_cnx = uint8_t(links);
        n.has_special = e->platform.scene && ZoSpecialExists(&e->platform) ? 1 : 0;
        n.state_flags = e->flags;
        n.cache_node[0] = n.cache_node[1] = AIPATH_NO_NODE;
        n.special = e->platform;
        n.special_offset = e->local;
        n.cnx_list = Carve<AIPathCnx *>(pc, pe, links);
        int k = 0;
        for (const AIEdNodeLink &l : e->links) {
            if (!l.other || !n.cnx_list)
                continue;
            const int o = l.other->index;
            AIPathCnx *c = nullptr;
            // The end with the lower index makes the connection and the other end finds it again.
            // For nodes 2 and 5, node 2 creates it with node_a 2 and node_b 5; when node 5 comes
            // up, node 2's list is complete and is searched. Both nodes then share one record, so
            // route bits set through either are seen by both.
            if (o >= e->index) {
                if (made < path->num_cnx) {
                    c = &path->cnx[made++];
                    c->node_a = uint8_t(e->index);
                    c->node_b = uint8_t(o);
                    // The flags for the way back are kept on the other node's link to this one;
                    // without such a link they are 0.
                    const AIEdNodeLink *back = aieditor_LinkTo(l.other, e);
                    c->flags_ab = c->saved_flags_ab = l.flags;
                    c->flags_ba = c->saved_flags_ba = back ? back->flags : 0;
                    const float dx = l.other->pos.x - e->pos.x, dz = l.other->pos.z - e->pos.z;
                    // Heading from node_a to node_b on the ground plane: 0 points along +z and
                    // positive angles turn towards +x. Going through 32 bits lets a value beyond
                    // the 16-bit range wrap around.
                    c->yaw = int16_t(int32_t(std::atan2(dx, dz) * AIED_ANGLE_PER_RADIAN));
                    c->length3d = Dist3(e->pos, l.other->pos);
                    // length ignores height, length3d includes it. For an offset of 3, 12, 4 in x,
                    // y, z they are 5 and 13.
                    c->length = std::sqrt(dx * dx + dz * dz);
                }
            } else {
                c = FindConnection(path, o, e->index);
            }
            // A null connection still takes its slot, so slot k stays the k-th link with an other
            // node, which is how CompileRoutes pairs links with connections.
            n.cnx_list[k++] = c;
        }
        // Brings the count down to 0 when the list could not be carved, so no loop indexes a null
        // list.
        n.num_cnx = uint8_t(k);
    }
}

// Needs the nodes and connections from CompileNodes. It ORs into route_bits and exit_bits without
// clearing them, so they must be zero on entry.
void CompileRoutes(AIEdPathNet *net, AIPath *path, uint8_t **pc, uint8_t *pe, uint8_t **sc,
                   uint8_t *se) {
    int number[AIED_ROUTES];
    int count = 0;
    // Packs the used editor slots into consecutive route numbers: with slots 0, 3 and 5 in use
    // they become 0, 1 and 2. The run-time bits follow these numbers, not the slots.
    for (int s = 0; s < AIED_ROUTES; s++)
        number[s] = (net->routes[s].inUse & 1) ? count++ : -1;
    path->num_routes = uint8_t(count);
    path->routes = Carve<AIRoute>(pc, pe, count);
    if (!path->routes) {
        path->num_routes = 0;
        return;
    }
    for (int s = 0; s < AIED_ROUTES; s++) {
        if (number[s] < 0)
            continue;
        AIRoute &rt = path->routes[number[s]];
        rt.name = CopyText(pc, pe, net->routes[s].name);
        rt.user_list = net->routes[s].users;
        // user_list keeps the bits as edited, which the writer needs to name the users; user_mask
        // is the widened form, with all 64 bits set for a route open to everyone.
        rt.user_mask = (rt.user_list & AIED_ROUTE_EVERYONE) ? ~0ull : rt.user_list;
    }
    const int nn = path->num_nodes;
    // Node 37 is bit 5 of word 2.
    uint16_t members[AIED_ROUTES][16] = {}; // a bit per node, 256 nodes
    for (AIEdPathNode *e = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); e;
         e = Next(&net->nodes, e)) {
        AIPathNode &n = path->nodes[e->index];
        for (int s = 0; s < AIED_ROUTES; s++)
            if (number[s] >= 0 && (e->marks >> s & 1))
                n.exit_bits |= uint16_t(1u << number[s]);
        int k = 0;
        for (const AIEdNodeLink &l : e->links) {
            if (!l.other)
                continue;
            AIPathCnx *c = n.cnx_list ? n.cnx_list[k] : nullptr;
            // Advances for a null connection too, in step with how the list was filled.
            k++;
            for (int s = 0; c && s < AIED_ROUTES; s++) {
                if (number[s] < 0 || !(l.routes >> s & 1))
                    continue;
                const uint16_t bit = uint16_t(1u << number[s]);
                // A connection comes up once from each end. Whichever link carries the route first
                // marks it and adds both nodes as members, so a mark on one end is enough.
                if (c->route_bits & bit)
                    continue;
                c->route_bits |= bit;
                for (const int v : {int(c->node_a), int(c->node_b)})
                    members[number[s]][v >> 4] |= uint16_t(1u << (v & 15));
            }
        }
    }
    for (int r = 0; r < count; r++) {
        AIRoute &rt = path->routes[r];
        const uint16_t bit = uint16_t(1u << r);
        int m = 0, marks = 0;
        for (int v = 0; v < nn; v++) {
            m += members[r][v >> 4] >> (v & 15) & 1;
            marks += path->nodes[v].exit_bits >> r & 1;
        }
        rt.num_nodes = uint8_t(m);
        rt.num_exits = uint8_t(marks);
        if (!m)
            continue;
        rt.node_member = Carve<uint8_t>(pc, pe, nn);
        rt.nodes = Carve<uint8_t>(pc, pe, m);
        rt.exits = Carve<uint8_t>(pc, pe, marks);
        if (!rt.node_member || !rt.nodes) {
            rt.num_nodes = rt.num_exits = 0;
            continue;
        }
        // Two tables that undo each other: with members 2, 5 and 9, nodes[1] is 5 and
        // node_member[5] is 1. Nodes outside the route keep AIPATH_NO_NODE.
        std::memset(rt.node_member, AIPATH_NO_NODE, size_t(nn));
        int at = 0, mark = 0;
        for (int v = 0; v < nn; v++) {
            if (!(members[r][v >> 4] >> (v & 15) & 1))
                continue;
            rt.node_member[v] = uint8_t(at);
            rt.nodes[at++] = uint8_t(v);
            path->nodes[v].route_bits |= bit;
            if ((path->nodes[v].exit_bits & bit) && rt.exits)
                rt.exits[mark++] = uint8_t(v);
        }
        // The full distance and hop tables are needed for this route only. Putting the cursor back
        // afterwards lets the next route reuse the room; for 100 nodes the floats alone take
        // 40,000 bytes.
        uint8_t *keep = *sc;
        float **dist = aieditor_Distances(path, bit, sc, se);
        auto **hops = Carve<uint8_t *>(sc, se, nn);
        for (int v = 0; hops && v < nn; v++)
            hops[v] = Carve<uint8_t>(sc, se, nn);
        rt.next_hop = Carve<uint8_t *>(pc, pe, m);
        for (int a = 0; rt.next_hop && a < m; a++)
            rt.next_hop[a] = Carve<uint8_t>(pc, pe, m);
        if (dist && hops && rt.next_hop) {
            aieditor_NextHops(path, bit, dist, hops);
            // Shrinks the table from all nodes to members. Row and column are positions in
            // rt.nodes, but the stored value is still a slot in the full cnx_list of the node, not
            // a member position. A row that could not be carved becomes 255.
            for (int a = 0; a < m; a++)
                for (int b = 0; b < m && rt.next_hop[a]; b++)
                    rt.next_hop[a][b] = hops[rt.nodes[a]] ? hops[rt.nodes[a]][rt.nodes[b]] : 255;
        }
        *sc = keep;
    }
}

} // namespace

// Builds one row per start node; rows[s][v] is the length from s to v. The two directions can
// differ because blocks are per direction. Gives null for an empty path or when scratch runs out,
// and the cursor then keeps what was already taken.
float **aieditor_Distances(const AIPath *path, uint16_t mask, uint8_t **scratch,
                           uint8_t *scratchEnd) {
    const int n = path ? path->num_nodes : 0;
    auto **rows = Carve<float *>(scratch, scratchEnd, n);
    for (int s = 0; rows && s < n; s++) {
        rows[s] = Carve<float>(scratch, scratchEnd, n);
        if (!rows[s])
            return nullptr;
        for (int v = 0; v < n; v++)
            rows[s][v] = AIPATH_UNREACHABLE;
        Walker w = {path, rows[s], {}, mask};
        w.Enter(s, 0.0f);
    }
    return rows;
}

// Stores the slot in cnx_list to leave by, not the number of the next node. distances must have
// been built with the same mask. A null row is skipped.
void aieditor_NextHops(const AIPath *path, uint16_t mask, float **distances, uint8_t **rows) {
    const int n = path ? path->num_nodes : 0;
    for (int i = 0; i < n; i++) {
        const AIPathNode &node = path->nodes[i];
        for (int j = 0; j < n && rows[i]; j++) {
            uint8_t hop = AIPATH_NO_NODE;
            float best = AIPATH_UNREACHABLE;
            for (int k = 0; i != j && k < node.num_cnx; k++) {
                const AIPathCnx *c = node.cnx_list[k];
                if (!c || !Usable(c, i, mask))
                    continue;
                const int o = OtherNode(c, i);
                // With neighbours 3 and 5 away that are 4 and 1 from the goal, the sums are 7 and
                // 6, so the second slot wins. On a tie the lower slot stays. A neighbour that
                // cannot reach j does not get below AIPATH_UNREACHABLE, so the hop remains
                // AIPATH_NO_NODE, as it does for i equal to j.
                const float d = distances[i][o] + distances[o][j];
                if (d < best) {
                    best = d;
                    hop = uint8_t(k);
                }
            }
            rows[i][j] = hop;
        }
    }
}

// Gives null with no editor record, no networks, or no room for the main tables. The persistent
// cursor is the caller's own and is not put back on failure.
AIPathNetwork *aieditor_Compile(uint8_t **persistent, uint8_t *persistentEnd, uint8_t **scratch,
                                uint8_t *scratchEnd) {
    AIEditorRecord *r = aieditor_Record();
    if (!r)
        return nullptr;
    int count = 0;
    // The number is the network's place in list order and later its index in net->paths and dist.
    for (AIEdPathNet *n = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); n;
         n = Next(&r->netUsed, n))
        n->compiled = uint8_t(count++);
    if (!count)
        return nullptr;
    uint8_t *sc = *scratch; // scratch use ends with this compile
    uint8_t **pc = persistent;
    AIPathNetwork *net = Carve<AIPathNetwork>(pc, persistentEnd, 1);
    if (!net)
        return nullptr;
    net->paths = Carve<AIPath *>(pc, persistentEnd, count);
    float ***dist = Carve<float **>(&sc, scratchEnd, count);
    if (!net->paths || !dist)
        return nullptr;
    net->num_paths = uint8_t(count);
    for (AIEdPathNet *e = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); e;
         e = Next(&r->netUsed, e)) {
        AIPath *path = Carve<AIPath>(pc, persistentEnd, 1);
        net->paths[e->compiled] = path;
        if (!path)
            return nullptr;
        std::memcpy(path->name, e->name, AIED_NAME_SIZE);
        path->stamp = 1;
        CompileNodes(e, path, pc, persistentEnd);
        if (!path->num_nodes)
            continue;
        // Mask 0 reads no route bits, so this can run before CompileRoutes sets them. The table
        // stays in scratch for the last pass below; CompileRoutes puts the cursor back to just
        // after it.
        dist[e->compiled] = aieditor_Distances(path, 0, &sc, scratchEnd);
        path->next_hop = Carve<uint8_t *>(pc, persistentEnd, path->num_nodes);
        for (int i = 0; path->next_hop && i < path->num_nodes; i++)
            path->next_hop[i] = Carve<uint8_t>(pc, persistentEnd, path->num_nodes);
        if (dist[e->compiled] && path->next_hop)
            aieditor_NextHops(path, 0, dist[e->compiled], path->next_hop);
        CompileRoutes(e, path, pc, persistentEnd, &sc, scratchEnd);
    }
    // Ties the other networks to the first one, which needs all paths compiled. State bit 1 tells
    // how to read node_value: set, it is an index into the first path's connections; clear, it is
    // a node of the same path or -1.
    if (count >= 2) {
        AIPath *first = net->paths[0];
        for (int p = 1; p < count; p++) {
            AIPath *path = net->paths[p];
            for (int i = 0; path && i < path->num_nodes; i++) {
                AIPathNode &n = path->nodes[i];
                AIPathPos at = {};
                AISysLocateOnPath(r->level, &n.pos, &at, first, 255);
                if ((at.flags & AIPATHPOS_LOCATED) && at.cnx && first->cnx) {
                    n.state_flags |= 1;
                    n.node_value = int16_t(at.cnx - first->cnx);
                    if (at.along > 0.5f || (at.reverse && at.along < 0.5f))
                        n.state_flags |= 4;
                    path->path_flags |= 2;
                } else {
                    n.node_value = int16_t(0xffff);
                    // The bit must be cleared explicitly because state_flags started as a copy of
                    // the edited flags.
                    n.state_flags &= uint8_t(~1u);
                }
            }
        }
        // Runs after all nodes have been located, since a node may lead to one with a higher
        // index. A node off the first path gets the nearest located node by walking length: with
        // located nodes 4 and 7 at lengths 12 and 9, node_value is 7. It stays -1 if none can be
        // reached.
        for (int p = 0; p < count; p++) {
            AIPath *path = net->paths[p];
            if (!path || !(path->path_flags & 2) || !dist[p])
                continue;
            for (int i = 0; i < path->num_nodes; i++) {
                AIPathNode &n = path->nodes[i];
                if (n.state_flags & 1)
                    continue;
                float best = AIPATH_UNREACHABLE;
                n.node_value = int16_t(0xffff);
                for (int j = 0; j < path->num_nodes; j++)
                    if ((path->nodes[j].state_flags & 1) && dist[p][i][j] < best) {
                        best = dist[p][i][j];
                        n.node_value = int16_t(j);
                    }
            }
        }
    }
    return net;
}

namespace {

// The size counts the closing zero: "door" is written as 5, four letters and a 0. A null or empty
// name is a lone size of 0. With a byte size, max may be at most 254 so that the size still fits.
void WriteName(const char *name, int max, bool intSize) {
    const int n = name ? int(strnlen(name, size_t(max))) : 0;
    const int size = n ? n + 1 : 0;
    if (intSize)
        edfileWriteInt(size);
    else
        edfileWriteUByte(uint8_t(size));
    if (n) {
        edfileWrite(name, n);
        edfileWriteUByte(0);
    }
}

void WriteRoute(const AIPath *path, const AIRoute &rt) {
    const int n = rt.name ? int(strnlen(rt.name, AIED_NAME_SIZE)) : 0;
    WriteName(rt.name, AIED_NAME_SIZE, false);
    // A nameless route has no counts or tables, as the reader takes it.
    if (n) {
        // Without its member tables the route is written with a node count of 0, and the tables
        // are left out to match.
        const int m = rt.node_member && rt.nodes ? rt.num_nodes : 0;
        const int marks = m ? rt.num_exits : 0;
        edfileWriteUByte(uint8_t(m));
        edfileWriteUByte(uint8_t(rt.num_exits));
        edfileWriteUByte(0);
        edfileWriteUByte(0);
        if (m && path->num_nodes) {
            edfileWrite(rt.node_member, path->num_nodes);
            edfileWrite(rt.nodes, m);
            for (int a = 0; a < m; a++) {
                // A missing row is written as zeros so that the table keeps its m by m bytes and
                // what follows stays in place.
                static const uint8_t none[256] = {};
                edfileWrite(rt.next_hop && rt.next_hop[a] ? rt.next_hop[a] : none, m);
            }
            if (marks) {
                static const uint8_t zeros[256] = {};
                edfileWrite(rt.exits ? rt.exits : zeros, marks);
            }
        }
    }
    if (!AISysHooks.RouteUserNameHook) {
        edfileWriteUByte(0);
        return;
    }
    // The count is taken from user_list, not the widened user_mask, which would count 64 users for
    // everyone. A user whose name is null still writes a size byte, keeping the entries in step
    // with the bits.
    edfileWriteUByte(uint8_t(__builtin_popcountll(rt.user_list)));
    for (int b = 0; b < 63; b++) {
        if (!(rt.user_list >> b & 1))
            continue;
        const char *name = AISysHooks.RouteUserNameHook(uint8_t(b));
        WriteName(name, 254, false);
    }
    if (rt.user_list & AIED_ROUTE_EVERYONE)
        WriteName("Everyone", 254, false);
}

void WriteNode(const AIPath *path, const AIPathNode &n) {
    WriteName(n.name, 1024, true);
    edfileWriteVector(&n.pos.x);
    edfileWriteFloat(n.radius);
    edfileWriteFloat(n.floor_y);
    edfileWriteFloat(n.ceil_y);
    edfileWriteUByte(n.num_cnx);
    edfileWriteUByte(0);
    edfileWriteUByte(0);
    edfileWriteUByte(n.state_flags);
    edfileWriteShort(n.node_value);
    edfileWriteUByte(0);
    const char *platform = n.has_special ? ZoSpecialGetName(&n.special) : nullptr;
    // A platform name of 255 characters or more would not fit the byte size with its closing zero,
    // so it is written as no platform, without an offset.
    if (platform && strnlen(platform, 255) < 255) {
        WriteName(platform, 254, false);
        edfileWriteVector(&n.special_offset.x);
    } else {
        edfileWriteUByte(0);
    }
    // Pointers become indexes into path->cnx, the order in which aieditor_WritePathBlock writes
    // the connections. A null entry is written as 0.
    for (int k = 0; k < n.num_cnx; k++)
        edfileWriteShort(int16_t(n.cnx_list && n.cnx_list[k] ? n.cnx_list[k] - path->cnx : 0));
    // Pads to an even number of shorts: 3 connections take 4 shorts, 8 bytes.
    if (n.num_cnx & 1)
        edfileWriteShort(0);
    edfileWriteUShort(n.route_bits);
    edfileWriteUShort(n.exit_bits);
}

} // namespace

// A null network is written as a count of 0.
void aieditor_WritePathBlock(const AIPathNetwork *network) {
    const int count = network && network->paths ? network->num_paths : 0;
    edfileWriteInt(count);
    for (int p = 0; p < count; p++) {
        const AIPath *path = network->paths[p];
        static const AIPath empty = {};
        // The count is already written, so a null path still needs a record; the empty one has a
        // blank name and zero counts.
        if (!path)
            path = &empty;
        edfileWrite(path->name, AIED_NAME_SIZE);
        edfileWriteUByte(path->num_nodes);
        edfileWriteUByte(path->path_flags);
        edfileWriteUShort(path->num_cnx);
        for (int c = 0; c < path->num_cnx; c++) {
            const AIPathCnx &k = path->cnx[c];
            edfileWriteUByte(k.node_a);
            edfileWriteUByte(k.node_b);
            edfileWriteUInt(k.flags_ab);
            edfileWriteUInt(k.flags_ba);
            edfileWriteShort(k.yaw);
            edfileWriteUShort(k.route_bits);
            edfileWriteFloat(k.length3d);
            edfileWriteFloat(k.length);
        }
        for (int i = 0; i < path->num_nodes; i++)
            WriteNode(path, path->nodes[i]);
        // One row per node, one byte per goal; a missing row is filled with zeros to keep the
        // size.
        for (int i = 0; i < path->num_nodes; i++) {
            static const uint8_t none[256] = {};
            edfileWrite(path->next_hop && path->next_hop[i] ? path->next_hop[i] : none,
                        path->num_nodes);
        }
        edfileWriteUByte(path->num_routes);
        for (int r = 0; r < path->num_routes && path->routes; r++)
            WriteRoute(path, path->routes[r]);
    }
}
