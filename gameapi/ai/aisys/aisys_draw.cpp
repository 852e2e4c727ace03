// The AI debug drawing of paths: node markers, connection outlines and
// route lines as debug lines, the connection a creature stands on picked
// out in its own colour.
#include <initializer_list>

#include "gameapi/ai/aisys/aisys_goal.h"

#include "gameapi/ai/aisys/aieditor_draw.h"

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kCurrentPath = 0x50505050u;
constexpr uint32_t kCreatureCnx = 0xff0000ffu;
constexpr int kNodeSegments = 8;

void Line(const ZoVec &p0, const ZoVec &p1, uint32_t colour) {
    const AIEditorLineVec l = {p0, colour, p1, colour};
    aieditor_DrawLineVec(&l);
}

// One outline line from a's rim point to b's, at the drawing height or, when
// solid, at the floor and at the ceiling.
void RimLine(const AIPathNode *a, const AIPathNode *b, const ZoVec &na, const ZoVec &nb,
             uint32_t colour, int solid) {
    // The rim offsets only move x and z. The heights start at 0 and are filled in below, so the
    // same two points can be reused for the floor line and then the ceiling line.
    ZoVec p0 = {a->pos.x + na.x, 0.0f, a->pos.z + na.z};
    ZoVec p1 = {b->pos.x + nb.x, 0.0f, b->pos.z + nb.z};
    if (!solid) {
        p0.y = a->pos.y + AISysPathDrawHeight;
        p1.y = b->pos.y + AISysPathDrawHeight;
        Line(p0, p1, colour);
        return;
    }
    p0.y = a->floor_y;
    p1.y = b->floor_y;
    Line(p0, p1, colour);
    p0.y = a->ceil_y;
    p1.y = b->ceil_y;
    Line(p0, p1, colour);
}

} // namespace

// Draws the two outer tangents of the circles around a and b, as seen from above. Swapping a and b
// yields the same pair of lines, and a null node draws nothing.
void AISysDrawConnection(const AIPathNode *a, const AIPathNode *b, uint32_t colour, int solid) {
    if (!a || !b)
        return;
    ZoVec u = {a->pos.x - b->pos.x, 0.0f, a->pos.z - b->pos.z};
    const float d = ZoVecLength(&u);
    // u becomes the unit vector from b to a. Coincident centres leave it zero, which avoids
    // dividing by zero; with equal radii both lines then run from centre to centre.
    if (d > 0.0f)
        ZoVecScale(&u, &u, 1.0f / d);
    if (a->radius == b->radius) {
        const float r = a->radius;
        // This is u turned by a quarter circle and scaled to r. Equal circles have tangents
        // parallel to the line of centres, so one offset serves both ends.
        const ZoVec n = {u.z * r, 0.0f, -u.x * r};
        const ZoVec m = {-n.x, 0.0f, -n.z};
        RimLine(a, b, n, n, colour, solid);
        RimLine(a, b, m, m, colour, solid);
        return;
    }
    // Coincident centres have no outer tangents.
    if (d <= 0.0f)
        return;
    // Both rim points lie along one normal n, and the tangent is perpendicular to n only if the
    // cosine between n and u is (rb - ra) / d. Radii 1 and 3 at distance 4 give 0.5, so n is u
    // turned by 60 degrees to either side.
    float c = (b->radius - a->radius) / d;
    c = c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c; // one circle inside the other: touching lines
    const ZoAngle theta = ZoAcosAngle(c);
    for (const ZoAngle turn : {theta, -theta}) {
        ZoVec n;
        ZoVecRotateY(&n, &u, turn);
        ZoVec na, nb;
        ZoVecScale(&na, &n, a->radius);
        ZoVecScale(&nb, &n, b->radius);
        RimLine(a, b, na, nb, colour, solid);
    }
}

void AISysDrawPath(AILevelData *, AIPath *path, uint32_t colour, int, AICreature *ai) {
    if (!path || !path->nodes || !path->cnx)
        return;
    // One bit per node index, so that a node shared by several connections is marked once: node 37
    // is bit 5 of word 1.
    uint32_t drawn[8] = {};
    AIPathCnx *own = ai ? ai->path_pos.cnx : nullptr;
    if (own)
        edDrawCross(kWhite, nullptr, ai->path_point.x, ai->path_point.y, ai->path_point.z, 0.5f);
    const int solid = AISysPathDebug.solid ? 1 : 0;
    // Pass -1 takes the creature's own connection first if it is on this path. Its end nodes are
    // then already marked in kCreatureCnx when neighbouring connections reach them; without this
    // pass an earlier neighbour could claim them in the path colour.
    for (int i = -1; i < path->num_cnx; i++) {
        AIPathCnx *cnx = nullptr;
        if (i < 0)
            cnx = own && ai->path_pos.path == path ? own : nullptr;
        else
            cnx = &path->cnx[i];
        // A connection whose ends lie past the node count is damaged data.
        if (!cnx || cnx->node_a >= path->num_nodes || cnx->node_b >= path->num_nodes)
            continue;
        const uint32_t c = own && cnx == own ? kCreatureCnx : colour;
        const AIPathNode *a = &path->nodes[cnx->node_a], *b = &path->nodes[cnx->node_b];
        for (const int end : {int(cnx->node_a), int(cnx->node_b)}) {
            if (drawn[end >> 5] >> (end & 31) & 1)
                continue;
            drawn[end >> 5] |= 1u << (end & 31);
            const AIPathNode *n = &path->nodes[end];
            aieditor_DrawArrowRaised(&n->pos, c, 0, kNodeSegments, solid, n->radius, n->floor_y,
                                     n->ceil_y);
            if (n->exit_bits)
                aieditor_DrawArrowRaised(&n->pos, c, 0, kNodeSegments, solid, 0.9f * n->radius,
                                         n->floor_y, n->ceil_y);
        }
        AISysDrawConnection(a, b, c, solid);
        AISysDrawConnection(b, a, c, solid);
        aieditor_DrawPathCnxType(&a->pos, &b->pos, cnx->flags_ab, c, a->radius);
        aieditor_DrawPathCnxType(&b->pos, &a->pos, cnx->flags_ba, c, b->radius);
        // The centre line needs a bit common to both nodes: masks 6 and 3 share bit 1 and get the
        // line, 4 and 3 share none.
        if (a->route_bits & b->route_bits)
            Line(a->pos, b->pos, c);
    }
}

void AISysDrawPaths(AILevelData *level, AICreature *ai) {
    if (!AISysPathDebug.levelPath && !AISysPathDebug.all)
        return;
    if (!level || !level->network || !level->network->paths)
        return;
    const AIPathNetwork *net = level->network;
    for (int i = 0; i < net->num_paths; i++) {
        AIPath *p = net->paths[i];
        // With only levelPath set, just the current path gets through. With all set each non-null
        // path is drawn, and the current one still has its own colour.
        if (!p || (!AISysPathDebug.all && p != net->current_path))
            continue;
        AISysDrawPath(level, p, p == net->current_path ? kCurrentPath : kWhite, 0, ai);
    }
}
