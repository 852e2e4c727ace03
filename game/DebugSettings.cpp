// The debug options record. The argument words set its switches; the debug
// controls and the debug camera change them while the game runs.
#include "DebugSettings.h"

DebugOptions DebugSettings;

namespace {

void ClearFrameWords(DebugOptions *o) {
    o->pressed = 0;
    o->notHeld = 0;
    o->frozen = 0;
    o->step = 0;
    o->frame = 0;
}

} // namespace

void DebugOptionsLevelReset(DebugOptions *options) {
    ClearFrameWords(options);
}

void DebugOptionsLoadReset(DebugOptions *options) {
    ClearFrameWords(options);
}

void DebugDrawMarker(const VuMtx *m, int colour, int now, int option, float size, float cull) {
    const float local[4][3] = {
        {0, 0, -size}, {0, 0, size}, {size * 0.5f, 0, 0}, {-size * 0.5f, 0, 0}};
    VuVec p[4];
    for (int i = 0; i < 4; i++) {
        const float *l = local[i];
        p[i] = {l[0] * m->m[0][0] + l[1] * m->m[1][0] + l[2] * m->m[2][0] + m->m[3][0],
                l[0] * m->m[0][1] + l[1] * m->m[1][1] + l[2] * m->m[2][1] + m->m[3][1],
                l[0] * m->m[0][2] + l[1] * m->m[1][2] + l[2] * m->m[2][2] + m->m[3][2], 1};
    }
    const int lines[4][2] = {{0, 1}, {1, 2}, {1, 3}, {2, 3}};
    for (const auto &l : lines)
        DebugDrawLine(&p[l[0]], &p[l[1]], colour, now, option, cull);
}
