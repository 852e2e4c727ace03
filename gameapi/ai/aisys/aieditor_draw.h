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

// Both take the AI editor's draw-distance limit: a line whose two ends both
// lie beyond it from the editor's cursor is left out (no limit at 0.0).
// The line is moved through matrix first when one is given.
void aieditor_DrawLineVec(const AIEditorLineVec *line, int unused = 0,
                          const VuMtx *matrix = nullptr);
void aieditor_DrawLineClipped(uint32_t colour, float x1, float y1, float z1, float x2, float y2,
                              float z2);
// A three-axis cross of half-size size.
void edDrawCross(uint32_t colour, void *unused, float x, float y, float z, float size);
// A node marker: with solid a cylinder from bottom to top, else a circle
// raised by the path drawing height.
void aieditor_DrawArrowRaised(const ZoVec *position, uint32_t colour, int unused, int segments,
                              int solid, float radius, float bottom, float top);

// ---- Connection types ----

constexpr int AIEDITOR_MAX_CNX_TYPES = 32;
constexpr int AIEDITOR_CNX_TYPE_NAME_SIZE = 64;

// Draws a type's marker for one direction of a connection.
typedef void (*AIEditorCnxTypeDrawFn)(const ZoVec *from, const ZoVec *to, uint32_t flags,
                                      uint32_t colour, float size);

struct AIEditorCnxType {
    char name[AIEDITOR_CNX_TYPE_NAME_SIZE];
    uint32_t flag;
    AIEditorCnxTypeDrawFn draw; // null: the built-in marker
    int bothWays;
};

struct AIEditorCnxTypeTable {
    AIEditorCnxType types[AIEDITOR_MAX_CNX_TYPES];
    int count;
};
extern AIEditorCnxTypeTable AIEditorCnxTypes;
void aieditor_ResetCnxTypes();

// Fatal for a null or over-long name, a zero flag, a full table or a flag
// sharing a bit with a registered type.
void aieditor_RegisterPathCnxType(const char *name, uint32_t flag, AIEditorCnxTypeDrawFn draw,
                                  int bothWays);
// The marker of the types in flags for the direction from -> to: the first
// registered type with a draw function whose bit is in flags draws it, else
// the built-in arrow with the block and obstacle marks; nothing for 0.
void aieditor_DrawPathCnxType(const ZoVec *from, const ZoVec *to, uint32_t flags, uint32_t colour,
                              float size);
