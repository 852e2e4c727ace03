// The screen events a visual effect can fire where it stands: a shockwave,
// a flash of the screen and a camera tremor. The VFX system reaches them
// through two hooks: their number and row n.
#include "EffectsManager.h"
#include "game/world/SceneMgr.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "zocamera.h"
#include "zoplane.h"

namespace {

VuVec Translation(const VuMtx *m) {
    return {m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
}

} // namespace

// The first shockwave type of the configuration (none configured: nothing).
void ScreenEventShockwave(VuMtx *m) {
    if (TheSceneManager && m && Scene.defCount > 0)
        TheSceneManager->AddShockWave(0, Translation(m), nullptr, 0);
}

// The screen's flash window, when the position lies within 45 degrees of
// the view. The flash timer that closes the window again is the
// interface's own.
void ScreenEventFlashScreen(VuMtx *m) {
    if (!g_guiMaker || !m)
        return;
    ZoCamera cam;
    ZoCameraGetCurrentCopy(&cam);
    ZoVec d = {m->m[3][0] - cam.mtx.m[3][0], m->m[3][1] - cam.mtx.m[3][1],
               m->m[3][2] - cam.mtx.m[3][2]};
    ZoVecNormalise(&d, &d);
    const ZoVec view = {cam.mtx.m[2][0], cam.mtx.m[2][1], cam.mtx.m[2][2]};
    if (ZoVecDot(&d, &view) > 0.70710677f)
        g_guiMaker->FlashWindow();
}

void ScreenEventTremor(VuMtx *m) {
    if (TheSceneManager && m)
        TheSceneManager->ShakeCameraNear(Translation(m), 1.0f, 50.0f);
}

const ScreenEventRow ScreenEventTable[] = {
    {"Shockwave", ScreenEventShockwave},
    {"FlashScreen", ScreenEventFlashScreen},
    {"Tremor", ScreenEventTremor},
    {nullptr, nullptr},
};

int ScreenEventCount() {
    int n = 0;
    while (ScreenEventTable[n].name)
        n++;
    return n;
}

void ScreenEventGetRow(int i, char **name, void (**function)(VuMtx *)) {
    if (i < 0 || i >= ScreenEventCount())
        return;
    *name = const_cast<char *>(ScreenEventTable[i].name);
    *function = ScreenEventTable[i].function;
}
