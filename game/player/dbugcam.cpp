// The debug controls and the debug camera. The controls read pad 1's new
// presses against its buttons held last frame; a frame that runs restarts
// the debug drawing, a halted one keeps the last running frame's shapes.
#include "dbugcam.h"

#include "game/framework/DebugSettings.h"
#include "FPSPlayer.h"
#include "game/framework/debugdraw.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "game/framework/gamesys.h"
#include "game/world/terrchar.h"
#include "zocamera.h"
#include "zopad.h"

DbugCamera2 *TheDebugCamera;

namespace {

constexpr int kPagesDebug = 5, kPagesPlain = 2;
constexpr float kCull = 2500.0f;

// The hero to where the editor camera is.
void DropPlayer() {
    const PlayerLink &link = TerrChars.player;
    if (!TheDebugCamera || !thePlayer || !link.terr || GameSys.fixedFrameTime)
        return;
    float p[3];
    edcamGet(p, nullptr, nullptr);
    link.terr->centre = {p[0], p[1], p[2], 1.0f};
    if (link.place)
        link.place(thePlayer, &link.terr->orient);
}

void NextPage(DebugOptions *o) {
    if (++o->page >= (o->debug ? kPagesDebug : kPagesPlain))
        o->page = 0;
}

} // namespace

int DebugControlsUpdate(DebugOptions *o, int halt, ZoPad *pad0, ZoPad *pad1) {
    o->frame = GameSys.levelFrameCount;
    if (o->freezeAtFrame != 0 && o->freezeAtFrame == o->frame)
        o->frozen = 1;
    if (!GameSys.IsPaused()) {
        if (pad0 && (pad0->pressed & DBUGPAD0_PAGE))
            NextPage(o);
        if (o->debug && pad1 && (pad1->pressed & DBUGPAD_PAGE))
            NextPage(o);
        if (pad1 && o->debug) {
            o->pressed = pad1->buttons & o->notHeld;
            if (o->pressed & DBUGPAD_DRAW)
                o->draw = !o->draw;
            if ((o->pressed & DBUGPAD_CAMERA) && TheDebugCamera) {
                o->cameraActive = !o->cameraActive;
                if (o->cameraActive)
                    TheDebugCamera->TakeCurrentView();
            }
            if (o->pressed & DBUGPAD_DROP)
                DropPlayer();
            if (o->pressed & DBUGPAD_FREEZE)
                o->frozen = !o->frozen;
            o->step = int32_t(o->pressed & DBUGPAD_STEP);
            o->notHeld = ~pad1->buttons;
        }
    }
    const int result = halt | (o->frozen && !o->step);
    DebugDrawFrameRestart(result);
    return result;
}

DbugCamera2::DbugCamera2() : BaseCamera(nullptr, nullptr), position{}, angleX(0), angleY(0) {
    thingType = QF_DBUGCAM2;
    TheDebugCamera = this;
}

DbugCamera2::~DbugCamera2() {
    if (TheDebugCamera == this)
        TheDebugCamera = nullptr;
}

void DbugCamera2::TakeCurrentView() {
    if (MainGameCamera)
        for (int i = 0; i < 3; i++)
            position[i] = MainGameCamera->matrix.m[3][i];
    edcamSetPosition(position);
}

void DbugCamera2::PreUpdate(GameControls *, ZoPad **pads) {
    if (!DebugSettings.cameraActive)
        return;
    edcamUpdate(pads ? pads[1] : nullptr);
    float p[3];
    edcamGet(p, nullptr, nullptr);
    const ZoVec at = {p[0], p[1], p[2]};
    ZoMtxTranslation(&camera->mtx, &at);
}

void DbugCamera2::DebugDisplay() {
    if (!DebugSettings.cameraActive)
        return;
    const VuVec last = {position[0], position[1], position[2], 1};
    DebugDrawCross(&last, 0xffffff, 1, DEBUGDRAW_3D, 1.0f, kCull);
    int ax, ay;
    edcamGet(position, &ax, &ay);
    angleX = ax;
    angleY = ay;
}

void DbugCamera2::ApplyView(int) {
    // Until the editor manager opens there is no view target, and the view
    // would go nowhere: the debug camera's own engine camera takes it then.
    const bool ownTarget = !edmanGetViewMatrixPtr();
    if (ownTarget)
        edmanSetViewMatrixPtr(camera);
    edcamApply();
    if (ownTarget)
        edmanSetViewMatrixPtr(nullptr);
}
