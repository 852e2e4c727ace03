// The AI editors' line drawing and connection-type markers, used by the AI
// debug drawing.
#include "gameapi/ai/aisys/aieditor_draw.h"

#include <initializer_list>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/gamelib/NewTerrain.h"

#include "zoerror.h"
#include "zorndr2d.h"
#include "zostring.h"

namespace {

// The ground source and draw limit that the functions below share. A null ground means height
// queries go to the terrain, and limitSq is the square of limit, so the two must change together.
struct DrawState {
    Geom *ground;
    float limit, limitSq;
};
DrawState ds;

// Multiplies p as a row vector, with the translation in row 3 of the matrix. Without a matrix the
// point passes through unchanged.
ZoVec Placed(const ZoVec &p, const VuMtx *m) {
    if (!m)
        return p;
    return {p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0],
            p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1],
            p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2]};
}

float DistSq(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// True when a line should be drawn. One end within the limit is enough: at limit 10, ends 8 and 50
// from the cursor pass because 64 is not over 100. Only the ends are tested, so a long line that
// passes close to the cursor with both ends outside is left out. Without a record, distances are
// taken from the origin.
bool Near(const ZoVec &p1, const ZoVec &p2) {
    if (ds.limit <= 0.0f)
        return true;
    const AIEditorRecord *r = aieditor_Record();
    const ZoVec c = r ? r->cursor : ZoVec{0.0f, 0.0f, 0.0f};
    return !(DistSq(c, p1) > ds.limitSq && DistSq(c, p2) > ds.limitSq);
}

} // namespace

void aieditor_DrawLineVec(const AIEditorLineVec *line, int, const VuMtx *matrix) {
    if (!line)
        return;
    const ZoVec p0 = Placed(line->p0, matrix), p1 = Placed(line->p1, matrix);
    if (Near(p0, p1))
        ZoRndrDebugLineAdd(line->colour0, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z);
}

void aieditor_DrawLineClipped(uint32_t colour, float x1, float y1, float z1, float x2, float y2,
                              float z2) {
    if (Near({x1, y1, z1}, {x2, y2, z2}))
        ZoRndrDebugLineAdd(colour, x1, y1, z1, x2, y2, z2);
}

// With a ground geom set, a ray is cast straight down from h above the point. For y = 5, h = 2 and
// a hit after 3 units, the ground is at 5 + 2 - 3 = 4. A hit at 1000 or further counts as no
// ground. skipMask and passedOn matter only to the terrain query.
float aieditor_GetGroundHeight(const ZoVec *point, int skipMask, float passedOn, float h) {
    if (!point)
        return AIED_NO_GROUND;
    if (!ds.ground)
        return NewTerrainGetHeight(point, skipMask, passedOn, h);
    KovoRay ray = {};
    ray.start = {point->x, point->y + h, point->z, 1.0f};
    ray.direction = {0, -1.0f, 0, 0};
    ray.maxDistance = 1000.0f;
    ray.radius = 0.0f;
    KovoHit hit = {};
    if (ds.ground->RayCast(ray, hit, 0) && hit.distance < 1000.0f)
        return point->y + h - hit.distance;
    return AIED_NO_GROUND;
}

void aieditor_SetGroundGeom(Geom *geom) {
    ds.ground = geom;
}

// The old terrain keeps no surfaces: its query answers 0.
int aieditor_GroundSurface() {
    return ds.ground ? -1 : 0;
}

// Zero or a negative limit turns the limit off. The square is stored here so that Near needs no
// square root for each line.
void aieditor_SetDrawDistance(float limit) {
    ds.limit = limit;
    ds.limitSq = limit * limit;
}

float aieditor_GetDrawDistance() {
    return ds.limit;
}

void aieditor_ResetDraw() {
    ds = DrawState{};
}

// Goes straight to the debug-line queue, so the draw distance does not apply. With size 0.5 each
// stroke is 1 long.
void edDrawCross(uint32_t colour, void *, float x, float y, float z, float size) {
    ZoRndrDebugLineAdd(colour, x - size, y, z, x + size, y, z);
    ZoRndrDebugLineAdd(colour, x, y - size, z, x, y + size, z);
    ZoRndrDebugLineAdd(colour, x, y, z - size, x, y, z + size);
}

void aieditor_DrawArrowRaised(const ZoVec *position, uint32_t colour, int, int segments, int solid,
                              float radius, float bottom, float top) {
    if (!position)
        return;
    // The cylinder stands at the unraised position, its extent set by bottom and top. Only the
    // circle uses the path drawing height, and it ignores those two.
    if (solid) {
        AISysDrawCylinder(position, colour, 0, segments, radius, bottom, top);
        return;
    }
    const ZoVec raised = {position->x, position->y + AISysPathDrawHeight, position->z};
    AISysDrawCircle(&raised, colour, 0, segments, radius);
}

AIEditorCnxTypeTable AIEditorCnxTypes;

void aieditor_ResetCnxTypes() {
    AIEditorCnxTypes = AIEditorCnxTypeTable{};
}

void aieditor_RegisterPathCnxType(const char *name, uint32_t flag, AIEditorCnxTypeDrawFn draw,
                                  int bothWays) {
    AIEditorCnxTypeTable &t = AIEditorCnxTypes;
    // Flags are compared by shared bits, not by equality: with 0x6 registered, 0x4 is refused. A
    // zero flag passes this loop and is caught by the next check.
    for (int i = 0; i < t.count; i++)
        if (t.types[i].flag & flag) {
            ZO_ERROR("Problem calling aieditor_RegisterPathCnxType, flag already used registered.");
            return;
        }
    // The name may have at most 63 characters, which leaves room for its terminator.
    if (!name || ZoStrLen(name) >= AIEDITOR_CNX_TYPE_NAME_SIZE || !flag ||
        t.count >= AIEDITOR_MAX_CNX_TYPES) {
        ZO_ERROR("Problem calling aieditor_RegisterPathCnxType");
        return;
    }
    AIEditorCnxType &e = t.types[t.count++];
    ZoStrNCpy(e.name, name, AIEDITOR_CNX_TYPE_NAME_SIZE);
    e.flag = flag;
    e.draw = draw;
    e.bothWays = bothWays;
}

namespace {

void Stroke(uint32_t colour, const ZoVec &a, const ZoVec &b) {
    ZoRndrDebugLineAdd(colour, a.x, a.y, a.z, b.x, b.y, b.z);
}
ZoVec Along(const ZoVec &p, const ZoVec &dir, float d) {
    return {p.x + dir.x * d, p.y + dir.y * d, p.z + dir.z * d};
}

} // namespace

void aieditor_DrawPathCnxType(const ZoVec *from, const ZoVec *to, uint32_t flags, uint32_t colour,
                              float size) {
    if (!flags || !from || !to)
        return;
    // Registration order decides when several types match. The chosen function gets the whole
    // flags word and the unraised ends, and the built-in marker is then skipped.
    for (int i = 0; i < AIEditorCnxTypes.count; i++) {
        const AIEditorCnxType &t = AIEditorCnxTypes.types[i];
        if (t.draw && (t.flag & flags)) {
            t.draw(from, to, flags, colour, size);
            return;
        }
    }
    const float h = AISysPathDrawHeight;
    const ZoVec start = {from->x, from->y + h, from->z}, end = {to->x, to->y + h, to->z};
    // The height is dropped from the direction, so the arrowhead lies flat even on a sloping link.
    ZoVec dir = {end.x - start.x, 0.0f, end.z - start.z};
    ZoVecNormalise(&dir, &dir);
    const ZoVec side = {dir.z, 0.0f, -dir.x};
    Stroke(colour, start, end);
    // The head sits at the from end, which keeps the markers of a link's two directions apart.
    // Heading along +Z with size 2, the tip is 1 ahead of start and the barbs run back to 1 on
    // either side of it.
    const ZoVec tip = Along(start, dir, 0.5f * size);
    Stroke(colour, tip, Along(start, side, 0.5f * size));
    Stroke(colour, tip, Along(start, side, -0.5f * size));
    // A permanent block wins over a temporary one when both bits are set. Its bar crosses the tip
    // and is size wide.
    if (flags & AICNX_PERMANENT_BLOCK) {
        Stroke(colour, Along(tip, side, 0.5f * size), Along(tip, side, -0.5f * size));
    } else if (flags & AICNX_TEMPORARY_BLOCK) {
        const uint32_t half = static_cast<uint32_t>(static_cast<int32_t>(colour) / 2);
        Stroke(half, tip, Along(tip, side, 0.25f * size));
        Stroke(half, tip, Along(tip, side, -0.25f * size));
    }
    // Independent of the block marks, so it can appear along with either.
    if (flags & AICNX_LINK_OBSTACLE) {
        const ZoVec base = Along(*from, dir, size); // at the node's own height
        for (const float k : {0.15f, 0.25f, 0.35f})
            Stroke(colour, base, Along(tip, side, k * size));
    }
}
