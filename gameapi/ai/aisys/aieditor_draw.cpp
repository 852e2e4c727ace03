// The AI editors' line drawing, used by the AI debug drawing.
#include "gameapi/ai/aisys/aieditor_draw.h"

#include "gameapi/ai/aisys/aisys_goal.h"

#include "zorndr2d.h"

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

void aieditor_DrawArrowRaised(const ZoVec *position, uint32_t colour, int, int segments,
                              int solid, float radius, float bottom, float top) {
    if (!position)
        return;
    if (solid) {
        AISysDrawCylinder(position, colour, 0, segments, radius, bottom, top);
        return;
    }
    const ZoVec raised = {position->x, position->y + AISysPathDrawHeight, position->z};
    AISysDrawCircle(&raised, colour, 0, segments, radius);
}
