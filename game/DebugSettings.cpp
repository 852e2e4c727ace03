// The debug settings record. The argument words set its switches; the debug
// drawing's buffer is taken from the game pool at start-up.
#include "DebugSettings.h"

#include "screenshot.h"
#include "zocamera.h"
#include "zomath.h"
#include "zorndr2d.h"

DebugSettingsRecord DebugSettings;

void DebugSettingsInit(PoolRecord *poolTop) {
    uint32_t at = *poolTop;
    DebugSettings.drawBuffer = at;
    *poolTop = at + DEBUGSETTINGS_DRAW_BYTES;
}

// The debug cameras keep no per-level state of their own yet.
void DebugSettingsLevelStart() {}

void DebugSettingsPostLoad() {}

// The selected debug camera holds the view and the game stands still.
int DebugSettingsUpdate(int, ZoPad *, ZoPad *) {
    return DebugSettings.cameraSelect && DebugSettings.debugCamera ? 1 : 0;
}

namespace {

bool Near(const VuVec *p, float cull) {
    ZoCamera camera;
    ZoCameraGetCurrentCopy(&camera);
    const float dx = p->x - camera.mtx.m[3][0], dy = p->y - camera.mtx.m[3][1],
                dz = p->z - camera.mtx.m[3][2];
    return dx * dx + dy * dy + dz * dz <= cull * cull;
}

} // namespace

void DebugDrawLine(const VuVec *a, const VuVec *b, int colour, int, int, float cull) {
    if (AviCaptureHandle() || !Near(a, cull) || !Near(b, cull))
        return;
    ZoRndrDebugLineAdd(static_cast<uint32_t>(colour), a->x, a->y, a->z, b->x, b->y, b->z);
}

void DebugDrawRay(const VuVec *start, const VuVec *dir, int colour, int now, int option,
                  float length, float cull) {
    const VuVec end = {start->x + dir->x * length, start->y + dir->y * length,
                       start->z + dir->z * length, 1};
    DebugDrawLine(start, &end, colour, now, option, cull);
}

void DebugDrawCross(const VuVec *p, int colour, int now, int option, float h, float cull) {
    const VuVec axes[3] = {{h, 0, 0, 0}, {0, h, 0, 0}, {0, 0, h, 0}};
    for (const VuVec &d : axes) {
        const VuVec a = {p->x - d.x, p->y - d.y, p->z - d.z, 1};
        const VuVec b = {p->x + d.x, p->y + d.y, p->z + d.z, 1};
        DebugDrawLine(&a, &b, colour, now, option, cull);
    }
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
