// The AI editors' line drawing and connection-type markers, used by the AI
// debug drawing.
#include "gameapi/ai/aisys/aieditor_draw.h"

#include <initializer_list>

#include "gameapi/ai/aisys/aisys_goal.h"

#include "zoerror.h"
#include "zorndr2d.h"
#include "zostring.h"

void aieditor_DrawLineVec(const AIEditorLineVec *line) {
    if (line)
        ZoRndrDebugLineAdd(line->colour0, line->p0.x, line->p0.y, line->p0.z, line->p1.x,
                           line->p1.y, line->p1.z);
}

void aieditor_DrawLineClipped(uint32_t colour, float x1, float y1, float z1, float x2, float y2,
                              float z2) {
    ZoRndrDebugLineAdd(colour, x1, y1, z1, x2, y2, z2);
}

void edDrawCross(uint32_t colour, void *, float x, float y, float z, float size) {
    ZoRndrDebugLineAdd(colour, x - size, y, z, x + size, y, z);
    ZoRndrDebugLineAdd(colour, x, y - size, z, x, y + size, z);
    ZoRndrDebugLineAdd(colour, x, y, z - size, x, y, z + size);
}

void aieditor_DrawArrowRaised(const ZoVec *position, uint32_t colour, int, int segments, int solid,
                              float radius, float bottom, float top) {
    if (!position)
        return;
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
    for (int i = 0; i < t.count; i++)
        if (t.types[i].flag & flag) {
            ZO_ERROR("Problem calling aieditor_RegisterPathCnxType, flag already used registered.");
            return;
        }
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
    for (int i = 0; i < AIEditorCnxTypes.count; i++) {
        const AIEditorCnxType &t = AIEditorCnxTypes.types[i];
        if (t.draw && (t.flag & flags)) {
            t.draw(from, to, flags, colour, size);
            return;
        }
    }
    const float h = AISysPathDrawHeight;
    const ZoVec start = {from->x, from->y + h, from->z}, end = {to->x, to->y + h, to->z};
    ZoVec dir = {end.x - start.x, 0.0f, end.z - start.z};
    ZoVecNormalise(&dir, &dir);
    const ZoVec side = {dir.z, 0.0f, -dir.x};
    Stroke(colour, start, end);
    const ZoVec tip = Along(start, dir, 0.5f * size);
    Stroke(colour, tip, Along(start, side, 0.5f * size));
    Stroke(colour, tip, Along(start, side, -0.5f * size));
    if (flags & AICNX_PERMANENT_BLOCK) {
        Stroke(colour, Along(tip, side, 0.5f * size), Along(tip, side, -0.5f * size));
    } else if (flags & AICNX_TEMPORARY_BLOCK) {
        const uint32_t half = static_cast<uint32_t>(static_cast<int32_t>(colour) / 2);
        Stroke(half, tip, Along(tip, side, 0.25f * size));
        Stroke(half, tip, Along(tip, side, -0.25f * size));
    }
    if (flags & AICNX_LINK_OBSTACLE) {
        const ZoVec base = Along(*from, dir, size); // at the node's own height
        for (const float k : {0.15f, 0.25f, 0.35f})
            Stroke(colour, base, Along(tip, side, k * size));
    }
}
