// Camera points of interest ("CamPoi" specials, sorted by portal room, one
// refreshed per frame), the build halo drawn over the stage being built, and
// the light shaft that marks the current objective.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/player/FPSPlayer.h"
#include "LevelManager.h"
#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zoportal.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zostring.h"

namespace {
// Keeps the camera points' visible flag up to date, draws the build halo facing the camera, and
// fades the light shaft between targets. Set-up sorts the points by room and packs the room into
// each point's flags; the update then spends its tests on one point per call, so a flag can be as
// old as one full round. The halo's matrix is stored and rewritten at each draw. The shaft's
// update prepares the fade and timer that its draw method blends with.
constexpr int GF_DRAW_POI = 37;
constexpr int CAMPOINTS_MAX = 600;
constexpr uint16_t SIGHT_GROUPS = 2; // the level's ground and walls block the view
constexpr int AREA_WORD_LEN = 4;     // "Area"
// The last value is 1 / (SHAFT_FAR - SHAFT_NEAR), so all three have to change together.
constexpr float SHAFT_NEAR = 12.0f, SHAFT_FAR = 32.0f, SHAFT_SPAN_INV = 1.0f / 20.0f;

// Bits 16 to 23 hold the room as a signed byte: 0x050000 is room 5 and 0xFF0000 is -1, no room.
int Room(const CameraPoint &p) {
    return int8_t(p.flags >> 16);
}

// A point without a room passes at all times; a point with one needs a visibility table that
// covers it.
bool RoomShown(int room) {
    return room < 0 || (GameSys.roomVis && room < GameSys.roomCount && GameSys.roomVis[room]);
}

// Turns about the vertical axis only, as the height difference to the eye is dropped. The position
// row is kept while the three axis rows are replaced, which also removes any scale they had;
// DrawBuildHalo relies on this.
VuMtx FacingCamera(const VuMtx &m, const VuVec &eye) {
    VuMtx out = m;
    ZoVec z = {eye.x - m.m[3][0], 0, eye.z - m.m[3][2]};
    ZoVecNormalise(&z, &z);
    const ZoVec up = {0, 1, 0};
    ZoVec x;
    ZoVecCross(&x, &up, &z);
    for (int k = 0; k < 3; k++) {
        out.m[0][k] = (&x.x)[k];
        out.m[1][k] = (&up.x)[k];
        out.m[2][k] = (&z.x)[k];
    }
    return out;
}
} // namespace

// The pool is used in a fixed order: room table, point records, then the splines of the named
// areas.
void LevelManager::SetupCameraPoints(PoolRecord *poolTop, uint32_t poolEnd) {
    cameraPointCount = 0;
    cameraPoints = nullptr;
    cameraPointRooms = static_cast<uint16_t *>(
        LevelTake(poolTop, poolEnd, (GameSys.roomCount + 1) * sizeof(uint16_t), 2));
    static ZoHSpecial found[CAMPOINTS_MAX];
    static int16_t keys[CAMPOINTS_MAX];
    const int n = ZoSpecialFindMulti(LevelScene(), found, "CamPoi", CAMPOINTS_MAX, 0);
    if (n <= 0 || !cameraPointRooms)
        return;
    for (int i = 0; i < n; i++) {
        const float *p = ZoSpecialGetPos(&found[i]);
        const ZoVec at = p ? ZoVec{p[0], p[1], p[2]} : ZoVec{};
        const int room = p ? ZoPortalFindRoom(LevelScene(), &at) : -1;
        // The room indexes the visible-room table: one outside it is no room.
        if (room < -1 || room >= GameSys.roomCount || room > INT8_MAX) {
            ZO_DEBUGMSG("Camera point %s: room %d outside the %d rooms",
                        ZoSpecialGetName(&found[i]) ? ZoSpecialGetName(&found[i]) : "?", room,
                        int(GameSys.roomCount));
            keys[i] = -1;
        } else {
            keys[i] = int16_t(room);
        }
    }
    cameraPoints =
        static_cast<CameraPoint *>(LevelTake(poolTop, poolEnd, n * sizeof(CameraPoint), 16));
    if (!cameraPoints)
        return;
    // The sort is handed the free rest of the pool, so it has to finish before area splines are
    // built there. The loop below reads found[i] and keys[i] as a pair, so both must end up in the
    // same order.
    SortByRoom(found, sizeof(ZoHSpecial), keys, n, cameraPointRooms,
               reinterpret_cast<void *>(uintptr_t(*poolTop)), poolEnd);
    std::memset(static_cast<void *>(cameraPoints), 0, n * sizeof(CameraPoint));
    auto *cursor = LevelCursor(poolTop);
    for (int i = 0; i < n; i++) {
        CameraPoint &c = cameraPoints[i];
        c.name = ZoSpecialGetName(&found[i]);
        // A point counts as visible until its first turn in the update.
        uint32_t flags = CAMPOINT_ACTIVE | CAMPOINT_VISIBLE;
        if (c.name && ZoStrIStr(c.name, "NoRay"))
            flags |= CAMPOINT_NORAY;
        // All text after "Area" is taken as the area's name: "CamPoiNoRayAreaHall" uses "Hall".
        // With "NoRay" at the end, the name looked up would be "HallNoRay".
        if (const char *a = c.name ? ZoStrIStr(c.name, "Area") : nullptr)
            c.area = LevelBuildNamedArea(a + AREA_WORD_LEN, &cursor);
        if (const float *p = ZoSpecialGetPos(&found[i]))
            std::memcpy(c.position, p, sizeof c.position);
        // The cast to a byte keeps room -1 to 0xFF; sign extension would otherwise set the flag
        // bits above it as well.
        c.flags = flags | (uint32_t(uint8_t(keys[i])) << 16);
    }
    cameraPointCount = n;
    LevelCommit(poolTop, poolEnd, cursor, "SetupCameraPoints");
}

// Refreshes the point under the cursor and moves on: with 60 points, each one is renewed every 60
// calls.
void LevelManager::UpdateCameraPoints() {
    if (cameraPointCount <= 0 || !thePlayer)
        return;
    // The cursor outlives a change of the point count, so it is brought back into range before
    // use.
    if (cameraPointCursor >= cameraPointCount || cameraPointCursor < 0)
        cameraPointCursor = 0;
    CameraPoint &c = cameraPoints[cameraPointCursor];
    cameraPointCursor = (cameraPointCursor + 1) % cameraPointCount;
    const float *eye = thePlayer->cameraMatrix.m[3];
    bool visible = (c.flags & CAMPOINT_ACTIVE) && RoomShown(Room(c));
    const VuVec d = {eye[0] - c.position[0], eye[1] - c.position[1], eye[2] - c.position[2], 0};
    const float len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Squared limits: the eye must be more than 2 and less than 500 units away. The height test
    // allows a slope of up to 30 degrees, since 0.25 is the square of sin 30. The first comparison
    // also keeps a zero len2 from the division.
    if (visible)
        visible = len2 > 4.0f && len2 < 250000.0f && d.y * d.y / len2 <= 0.25f;
    if (visible && !(c.flags & CAMPOINT_NORAY) && TheSceneManager) {
        const float len = std::sqrt(len2);
        KovoRay ray{};
        ray.start = {eye[0], eye[1], eye[2], 1};
        // d runs from the point to the eye, so it is negated to cast from the eye. The ray ends at
        // the point, so ground behind it does not block.
        ray.direction = {-d.x / len, -d.y / len, -d.z / len, 0};
        ray.maxDistance = len;
        ray.heightScale = len;
        visible = !TheSceneManager->RayCast(ray, nullptr, SIGHT_GROUPS);
    }
    // The area is tested against the player's position, whereas distance and sight use the
    // camera's.
    if (visible && c.area)
        visible = SplinePointInside(c.area, &thePlayer->Position()) != 0;
    c.flags = visible ? c.flags | CAMPOINT_VISIBLE : c.flags & ~CAMPOINT_VISIBLE;
    if (!GenFlags[GF_DRAW_POI] || !DebugSettings.draw)
        return;
    for (int i = 0; i < cameraPointCount; i++) {
        const CameraPoint &p = cameraPoints[i];
        if (!(p.flags & CAMPOINT_ACTIVE))
            continue;
        const VuVec at = {p.position[0], p.position[1], p.position[2], 1};
        DebugDrawCross(&at, (p.flags & CAMPOINT_VISIBLE) ? 0xff00 : 0xff, 1, 2, 10.0f, 2500.0f);
    }
}

// Needs both halo specials; if one is missing, neither is drawn.
void LevelManager::DrawBuildHalo() {
    if (!(haloAlpha > 0) || !ZoSpecialExists(&halo1) || !ZoSpecialExists(&halo2))
        return;
    // It faces the player's camera; without a player, the current camera.
    const ZoCamera *camera = ZoCameraGetCurrent();
    const float *c = thePlayer ? thePlayer->cameraMatrix.m[3] : camera ? camera->mtx.m[3] : nullptr;
    const VuVec eye = c ? VuVec{c[0], c[1], c[2], 1} : VuVec{0, 0, 0, 1};
    haloMatrix = FacingCamera(haloMatrix, eye);
    const float a = GameSys.haloSizeOverride ? GameSys.haloOverrideSizes[0] : haloSizeA;
    const float b = GameSys.haloSizeOverride ? GameSys.haloOverrideSizes[1] : haloSizeB;
    // The axes were rebuilt just above, so the scale does not pile up from draw to draw. A size of
    // 2 makes the row 6 long.
    for (int k = 0; k < 3; k++) {
        haloMatrix.m[0][k] *= 3.0f * a;
        haloMatrix.m[1][k] *= 3.0f * b;
    }
    ZoRndrSpecialDrawAt(&halo1, &haloMatrix, haloAlpha);
    ZoRndrSpecialDrawAt(&halo2, &haloMatrix, haloAlpha);
}

// Expects a target to be set anew between calls; otherwise the shaft is sent far below the level.
// Without a player the fade keeps its last value.
void LevelManager::UpdateLightShaft() {
    if (shaftTimer > 0)
        shaftTimer -= FrameTiming.dt;
    if (thePlayer) {
        const float dx = thePlayer->Position().x - shaftTarget.x;
        const float dz = thePlayer->Position().z - shaftTarget.z;
        const float h = std::sqrt(dx * dx + dz * dz);
        // Only horizontal distance counts. At 22 units the fade is (22 - 12) / 20 = 0.5; below 12
        // the shaft is gone.
        shaftFade = h < SHAFT_NEAR  ? 0.0f
                    : h > SHAFT_FAR ? 1.0f
                                    : (h - SHAFT_NEAR) * SHAFT_SPAN_INV;
    }
    if (!shaftTargetSet) {
        constructionBuilding = 0;
        const VuVec away = {0, -10000.0f, 0, 1};
        SetShaftTarget(&away);
    }
    // Cleared last, so that the next call sees only a target set after this one.
    shaftTargetSet = 0;
    constructionBuilding = 0;
}

void LevelManager::DrawLightShaft() {
    if (!ZoSpecialExists(&lightShaft))
        return;
    const float flicker = 0.6f + 0.05f * sin2;
    auto draw = [&](const VuVec &at, float width, float alpha) {
        VuMtx m = ZoMtxIdentityConst;
        m.m[0][0] = width;
        m.m[1][1] = 4.0f * width;
        m.m[2][2] = width;
        m.m[3][0] = at.x;
        m.m[3][1] = at.y;
        m.m[3][2] = at.z;
        ZoRndrSpecialDrawAt(&lightShaft, &m, alpha < 1.0f ? alpha : 1.0f);
    };
    // During a change both shafts are drawn: at a timer of 0.25 the new one gets 0.75 and the old
    // one 0.25, each times its own fade and the flicker.
    draw(shaftTarget, shaftWidth, (1.0f - shaftTimer) * shaftFade * flicker);
    if (shaftTimer > 0)
        draw(shaftOldTarget, shaftOldWidth, shaftTimer * shaftOldFade * flicker);
}
