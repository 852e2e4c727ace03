#pragma once
// The AI editors' line drawing that the AI debug drawing shares: lines go to
// the renderer's debug-line queue, which the frame flushes.
#include <cstdint>

#include "zomath.h"

// A debug line between two vertices, each a position and a colour.
struct AIEditorLineVec {
    ZoVec p0;
    uint32_t colour0;
    ZoVec p1;
    uint32_t colour1;
};

void aieditor_DrawLineVec(const AIEditorLineVec *line);
// The editors keep no draw distance yet, so every line is drawn.
void aieditor_DrawLineClipped(uint32_t colour, float x1, float y1, float z1, float x2, float y2,
                              float z2);
// A three-axis cross of half-size size.
void edDrawCross(uint32_t colour, void *unused, float x, float y, float z, float size);
// A node marker: with solid a cylinder from bottom to top, else a circle
// raised by the path drawing height.
void aieditor_DrawArrowRaised(const ZoVec *position, uint32_t colour, int unused, int segments,
                              int solid, float radius, float bottom, float top);
