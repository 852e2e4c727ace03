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
