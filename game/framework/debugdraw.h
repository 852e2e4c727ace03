#pragma once
// Debug drawing: wire shapes drawn at once (immediate) or recorded in one
// fixed per-frame buffer and replayed when the frame's views are drawn.
// Each line goes to the renderer's 3D debug lines (flags bit 1), to the 2D
// overhead map around the player's heading (flags bit 0), or both. A line is
// drawn only when one of its ends lies nearer the current camera than the
// cull value, a squared distance.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct DebugOptions;

constexpr uint32_t DEBUGDRAW_MAP = 1;
constexpr uint32_t DEBUGDRAW_3D = 2;

// Shapes: colour, immediate (non-zero: draw now), flags, then size and cull.
void DebugDrawCross(const VuVec *pos, uint32_t colour, int immediate, uint32_t flags, float size,
                    float cull);
void DebugDrawQuad(const VuVec *p0, const VuVec *p1, const VuVec *p2, const VuVec *p3,
                   uint32_t colour, int immediate, uint32_t flags, float cull);
void DebugDrawMarker(const VuMtx *matrix, uint32_t colour, int immediate, uint32_t flags,
                     float size, float cull); // an arrow along the matrix's Z axis
void DebugDrawCircle(const VuVec *centre, uint32_t colour, int immediate, uint32_t flags,
                     float radius, float cull);
void DebugDrawArc(const VuVec *origin, int centreAngle, int width, uint32_t colour, int immediate,
                  uint32_t flags, float radius, float cull);
void DebugDrawBox(const VuMtx *matrix, const VuVec *halfExtents, uint32_t colour, int immediate,
                  uint32_t flags, float cull);
void DebugDrawCube(const VuMtx *matrix, uint32_t colour, int immediate, uint32_t flags,
                   float halfSize, float cull);
void DebugDrawAABB(const VuVec *min, const VuVec *max, uint32_t colour, int immediate,
                   uint32_t flags, float cull);
void DebugDrawLine(const VuVec *a, const VuVec *b, uint32_t colour, int immediate, uint32_t flags,
                   float cull);
void DebugDrawLineRel(const VuVec *a, const VuVec *d, uint32_t colour, int immediate,
                      uint32_t flags, float cull);
void DebugDrawRay(const VuVec *a, const VuVec *direction, uint32_t colour, int immediate,
                  uint32_t flags, float length, float cull);
void DebugDrawEllipsoid(const VuVec *centre, uint32_t colour, int immediate, uint32_t flags,
                        float radius, float heightScale, float cull);

// Primitives; force non-zero draws while debug drawing is off.
void DebugLineDraw(const VuVec *a, const VuVec *b, uint32_t colour, int force, uint32_t flags,
                   float cull);
void DebugBoxDraw(const VuMtx *matrix, const VuVec *halfExtents, uint32_t colour, int force,
                  uint32_t flags, float cull);
void DebugEllipsoidDraw(const VuVec *centre, uint32_t colour, int force, uint32_t flags, float r,
                        float h, float cull);

// Takes the buffer from the start-up cursor (rounded up to 16).
void DebugDrawBufferAlloc(DebugOptions *options, uint32_t *cursor);
// The frame restart: a running frame empties the buffer, a halted one keeps
// the last running frame's records and records nothing new.
void DebugDrawFrameRestart(int halted);
void DebugDrawFlush();                             // replays every record
void DebugDrawRender(const DebugOptions *options); // Flush unless capturing or drawing is off
void DebugStatusBox();                             // the visibility state beside the frame rate
// A printf-style text on a box of its width + 64 and the font's height;
// alignment 0 left, 1 right (x the right edge), 2 centred.
void DebugTextBox(int x, int y, int alignment, uint32_t colour, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
int DebugTextBoxLeft(int x, int width, int alignment); // the box's left edge

constexpr uint32_t DEBUGDRAW_BUFFER_BYTES = 12288;
constexpr int32_t DEBUGDRAW_BUDGET = 12276;

struct DebugDrawState {
    uint8_t *buffer; // DEBUGDRAW_BUFFER_BYTES, 16-aligned; null before the alloc
    int32_t budget;  // bytes that may still be recorded this frame
    uint8_t *write;  // where the next record goes
    // The heading frame the map draws in: the main game camera's, which
    // sets it while it is the main one; null: no map.
    const VuMtx *mapFrame;
};
extern DebugDrawState DebugDraws;
void DebugDrawStateReset();
