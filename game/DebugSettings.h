#pragma once
// The debug settings: debug mode and drawing, the debug level, and the debug
// camera's hold on the view and the pads.
#include <cstdint>

#include "VPAllocator.h"

class Thing;

struct DebugSettingsRecord {
    int32_t debugMode;
    int32_t debugDraw;
    int32_t debugLevel;
    int32_t cameraSelect; // the debug camera is the view camera
    int32_t pad0Hold;
    int32_t pad0Override;
    Thing *debugCamera;  // may be null
    uint32_t drawBuffer; // 12288 bytes of the pool for the debug drawing; 0 before Init
};
extern DebugSettingsRecord DebugSettings;

constexpr uint32_t DEBUGSETTINGS_DRAW_BYTES = 12288;
void DebugSettingsInit(PoolRecord *poolTop); // takes the debug drawing's buffer from the pool
void DebugSettingsLevelStart();
void DebugSettingsPostLoad();
struct ZoPad;
// The debug camera's per-frame update: non-zero when it freezes the game.
int DebugSettingsUpdate(int frozen, ZoPad *pad0, ZoPad *pad1);

// Debug lines, skipped when a point lies farther from the camera than the
// cull distance. Every line goes to the renderer's debug lines, which each
// view flushes; none is drawn while a frame dump captures.
struct VuVec;
void DebugDrawLine(const VuVec *a, const VuVec *b, int colour, int now, int option, float cull);
void DebugDrawRay(const VuVec *start, const VuVec *dir, int colour, int now, int option,
                  float length, float cull);
void DebugDrawCross(const VuVec *pos, int colour, int now, int option, float halfSize, float cull);
// An arrow along the matrix's Z axis, with its tail crossed.
struct VuMtx;
void DebugDrawMarker(const VuMtx *m, int colour, int now, int option, float size, float cull);
