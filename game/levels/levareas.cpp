// Level areas without a feature of their own: action (damage) areas,
// no-radar, no-respawn, cut-scene and creature areas, and the context camera
// areas' selection. Areas that hold the player are found round-robin.
#include <cmath>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/framework/debugdraw.h"
#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "LevelManager.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levconstruct.h"
#include "game/framework/levcontrol.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "zoerror.h"
#include "zostring.h"

namespace {
// Builds lists of spline areas from the level's memory pool at set-up, then tests positions
// against them during play. Each set-up method takes its memory at the pool top and moves that top
// on, so the methods have to run one after another on the same pool. Action, no-respawn and
// cut-scene areas are scanned from the first to the last. Creature and context camera areas
// instead keep an index, a cursor and a "here" pointer that LevelRoundRobin and the update methods
// carry from call to call. The camera path and camera value are read through that pointer, so they
// depend on the last update.
constexpr int CUTSCENE_AREAS_MAX = 31;
constexpr int CUTSCENE_PREFIX_LEN = 8; // "cutscene"
constexpr int PUZZLE_WORD_LEN = 6;     // "Puzzle"
constexpr int CAMERA_PATH_POINTS_MAX = 100;
// Used both as the length of the ground ray and as its height scale.
constexpr float CAMERA_PATH_DROP = 5.0f;           // how far below a path point the ground may lie
constexpr uint16_t GROUND_GROUPS = 2;              // the level's ground and walls
constexpr float CAMERA_PATH_DEBUG_RANGE = 2500.0f; // squared distance of the debug shapes
} // namespace

// The count and pointer are cleared first, so a level without such splines, or a failed
// allocation, leaves an empty list that the update walks harmlessly. refs is static, and each call
// overwrites it.
void LevelManager::SetupActionAreas(PoolRecord *poolTop, uint32_t poolEnd) {
    actionAreaCount = 0;
    actionAreas = nullptr;
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    const int n = SplineFindAll(LevelScene(), "Action", refs, LEVELMGR_SPLINES_MAX);
    if (n <= 0)
        return;
    actionAreas = static_cast<ActionArea *>(LevelTake(poolTop, poolEnd, n * sizeof(ActionArea), 4));
    if (!actionAreas)
        return;
    // Cleared records matter here: an area without "Puzzle" in its name keeps a null construction,
    // which the update takes as "no condition".
    std::memset(static_cast<void *>(actionAreas), 0, n * sizeof(ActionArea));
    // The cursor is fetched after the record array has been reserved, so the spline data lands
    // behind the records.
    auto *cursor = LevelCursor(poolTop);
    for (int i = 0; i < n; i++) {
        ActionArea &a = actionAreas[i];
        a.name = SplineRefGetSpline(&refs[i]);
        a.area = SplineBuild(&refs[i], 0, 1, 0, &cursor, 0.0f);
        a.damage = a.name && ZoStrIStr(a.name, "Dam") ? 1 : 0;
        // Everything after the word is the construction's name: "ActionDamPuzzleBridge" sets
        // damage to 1 and looks up "Bridge". Any further word has to stand before "Puzzle", or it
        // becomes part of the name looked up.
        if (const char *p = a.name ? ZoStrIStr(a.name, "Puzzle") : nullptr)
            a.construction = FindConstruction(p + PUZZLE_WORD_LEN);
    }
    // Set only once the records are filled, together with the new pool top.
    actionAreaCount = n;
    *poolTop = uint32_t(uintptr_t(cursor));
}

void LevelManager::UpdateActionAreas() {
    // The damage goes through the player's health, which only drops when the
    // player's hurt cool-down allows it.
    if (!thePlayer)
        return;
    const VuVec &at = thePlayer->Position();
    for (int i = 0; i < actionAreaCount; i++) {
        const ActionArea &a = actionAreas[i];
        // A spline that could not be built leaves a null area, which keeps its slot but never
        // matches.
        if (!a.area || !SplinePointInside(a.area, &at))
            continue;
        // An area tied to a construction acts only until that construction is built; an area
        // without one acts at all times.
        if (a.construction && IsConstructionBuilt(a.construction))
            continue;
        if (a.damage == 1)
            thePlayer->HurtByFixedAmount();
    }
}

void LevelManager::SetupNoRadarAreas(PoolRecord *poolTop, uint32_t poolEnd) {
    radarZone = 0;
    noRadarAreas = LevelBuildAreas("NoRadar", 0, 0, 1, 0, poolTop, poolEnd, &noRadarCount);
}

void LevelManager::SetupNoRespawnAreas(PoolRecord *poolTop, uint32_t poolEnd) {
    noRespawnAreas = LevelBuildAreas("NoRespawn", 0, 0, 1, 0, poolTop, poolEnd, &noRespawnCount);
}

// Stops at the first area that holds the position; with an empty list the answer is 0.
int LevelManager::InNoRespawnArea(const VuVec &position) const {
    for (int i = 0; i < noRespawnCount; i++)
        if (SplinePointInside(noRespawnAreas[i], &position))
            return 1;
    return 0;
}

// Fills three parallel arrays (area, name, played mark) under one index. At most
// CUTSCENE_AREAS_MAX splines are asked for, which bounds the writes.
void LevelManager::SetupCutSceneAreas(PoolRecord *poolTop, uint32_t poolEnd) {
    cutSceneAreaCount = 0;
    SplineRef refs[CUTSCENE_AREAS_MAX];
    const int n = SplineFindAll(LevelScene(), "cutscene", refs, CUTSCENE_AREAS_MAX);
    if (n <= 0 || !poolTop)
        return;
    auto *cursor = LevelCursor(poolTop);
    for (int i = 0; i < n; i++) {
        RuntimeSpline *s = SplineBuild(&refs[i], 0, 1, 0, &cursor, 0.0f);
        cutSceneAreas[i] = s;
        // The name is a pointer into the spline's own name, not a copy: "cutsceneIntro" gives
        // "Intro". The length test keeps the pointer from passing the terminator; a bare
        // "cutscene" gives an empty name, a failed build gives null.
        cutSceneNames[i] = s && s->name && std::strlen(s->name) >= CUTSCENE_PREFIX_LEN
                               ? s->name + CUTSCENE_PREFIX_LEN
                               : nullptr;
        cutScenePlayed[i] = 0;
    }
    cutSceneAreaCount = int16_t(n);
    LevelCommit(poolTop, poolEnd, cursor, "SetupCutSceneAreas");
}

// Returns 1 while the position is in an area whose scene has not played, even if the scene did not
// start. The scan goes on after a hit, so overlapping areas are each tried.
int LevelManager::UpdateCutSceneAreas(const VuVec &position) {
    int result = 0;
    for (int i = 0; i < cutSceneAreaCount; i++)
        if (cutSceneAreas[i] && !cutScenePlayed[i] &&
            SplinePointInside(cutSceneAreas[i], &position)) {
            result = 1;
            // The mark is set only when PlayByName reports success, so a scene that could not
            // start is tried again on the next call.
            if (TheCutSceneManager && TheCutSceneManager->PlayByName(cutSceneNames[i], 0, 1, 0, 1))
                cutScenePlayed[i] = 1;
        }
    return result;
}

// Expects the name without its "cutscene" prefix, as the set-up stored it. Areas that share a name
// are all marked.
void LevelManager::MarkCutScenePlayed(const char *name) {
    for (int i = 0; i < cutSceneAreaCount; i++)
        if (name && cutSceneNames[i] && ZoStrICmp(cutSceneNames[i], name) == 0)
            cutScenePlayed[i] = 1;
}

void LevelManager::ResetCutSceneAreas() {
    for (int i = 0; i < cutSceneAreaCount; i++)
        if (cutSceneAreas[i])
            cutScenePlayed[i] = 0;
}

void LevelManager::SetupCreatureAreas(PoolRecord *poolTop, uint32_t poolEnd) {
    creatureAreaCount = 0;
    creatureAreas = nullptr;
    creatureAreaHere = nullptr;
    // The list begins with the common area and ends with its end marker.
    int n = LevelWorld ? LevelWorld->areaCount - 2 : 0;
    // The loop reads areaNames[i + 1], so this cap makes LEVEL_AREAS - 1 the highest name index.
    // An areaCount of 6 gives n = 4 and reads names 1 to 4, leaving out the common area at 0 and
    // the end marker at 5.
    if (n > LEVEL_AREAS - 1)
        n = LEVEL_AREAS - 1;
    if (n <= 0)
        return;
    creatureAreas =
        static_cast<CreatureArea *>(LevelTake(poolTop, poolEnd, n * sizeof(CreatureArea), 16));
    if (!creatureAreas)
        return;
    auto *cursor = LevelCursor(poolTop);
    for (int i = 0; i < n; i++) {
        CreatureArea &a = creatureAreas[i];
        a.name = LevelWorld->areaNames[i + 1];
        a.area = LevelBuildNamedArea(a.name, &cursor);
        // The index in the level's list, one above the index in creatureAreas; the download
        // manager is given this one.
        a.index = i + 1;
    }
    creatureAreaCount = n;
    *poolTop = uint32_t(uintptr_t(cursor));
}

// wantedArea is written only while an area holds the player, so walking out of all areas leaves
// the last request standing.
void LevelManager::UpdateCreatureAreas() {
    if (creatureAreaCount <= 0 || !thePlayer)
        return;
    auto areaAt = [this](int i) { return creatureAreas[i].area; };
    LevelRoundRobin(creatureAreaHere != nullptr, &creatureAreaIndex, &creatureAreaCursor,
                    creatureAreaCount, areaAt, thePlayer->Position());
    // The index may be -1 when no area holds the player, so the range test decides between a
    // record and null.
    creatureAreaHere = creatureAreaIndex >= 0 && creatureAreaIndex < creatureAreaCount
                           ? &creatureAreas[creatureAreaIndex]
                           : nullptr;
    // The download manager loads the area's creatures when it next can.
    if (creatureAreaHere && TheDownloadManager)
        TheDownloadManager->creatures.wantedArea = creatureAreaHere->index;
}

// The three values belong together: the next update passes the pointer's state along with the
// index and cursor.
void LevelManager::ResetCreatureAreas() {
    creatureAreaHere = nullptr;
    creatureAreaIndex = -1;
    creatureAreaCursor = 0;
}

void LevelManager::DrawCreatureAreaDebug() {
    for (int i = 0; i < creatureAreaCount; i++)
        if (creatureAreas[i].area)
            SplineDebugDraw(creatureAreas[i].area, 0xff00ff, 0xff00ff, 1, 2, 0.2f);
}

void LevelManager::ResetContextCameras() {
    contextCameraHere = nullptr;
    contextCameraIndex = -1;
    contextCameraCursor = 0;
}

// Works as the creature areas do; an early return leaves the previous camera area selected.
void LevelManager::UpdateContextCameras() {
    if (contextCameraCount <= 0 || !thePlayer)
        return;
    auto areaAt = [this](int i) { return contextCameras[i].area; };
    LevelRoundRobin(contextCameraHere != nullptr, &contextCameraIndex, &contextCameraCursor,
                    contextCameraCount, areaAt, thePlayer->Position());
    contextCameraHere = contextCameraIndex >= 0 && contextCameraIndex < contextCameraCount
                            ? &contextCameras[contextCameraIndex]
                            : nullptr;
}

// Writes up to n ground points along the current camera path and returns how many. 0 means no
// usable path or no room for output; -1 means that there is no ground below the path point nearest
// to the matrix. Rows 1, 2 and 3 of the matrix serve as up, facing and position.
int LevelManager::GetContextCameraPath(const VuMtx *matrix, VuVec *out, int n, float spacing) {
    const RuntimeSpline *path = contextCameraHere ? contextCameraHere->path : nullptr;
    // A direction along the path needs at least two points.
    if (!path || !matrix || path->count < 2)
        return 0;
    const VuVec at = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1};
    const float p0 = SplineGetParamXZ(path, &at);
    if (!(n < CAMERA_PATH_POINTS_MAX))
        ZoAssert("levelmgr", __LINE__, "MaxPoints < 100");
    if (n <= 0 || !out)
        return 0;
    // Too far from the path for the spline to name a nearest point: no path here.
    if (p0 == PARAM_NONE)
        return 0;
    VuVec d;
    SplineGetDirAtParam(path, &d, 0, p0);
    d.y = 0;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    // The path direction is flattened and normalised, and a zero length gives 0 instead of a
    // division by zero. With n = 3 and spacing 2, a dot of 1 starts at +2, 0 at -2 and -1 at -6
    // from the nearest point.
    const float dot = len > 0 ? (d.x * matrix->m[2][0] + d.z * matrix->m[2][2]) / len : 0.0f;
    // Facing along the path puts the first point one spacing ahead, facing
    // against it n spacings behind.
    float q = SplineAdvanceParam(path, p0, spacing + (dot - 1.0f) * float(n + 1) * spacing * 0.5f);
    // A start before the path's beginning is moved to the beginning.
    if (q < 0)
        q = 0;
    // Down is the matrix's own, not the world's, so a tilted matrix tilts the rays.
    const VuVec down = {-matrix->m[1][0], -matrix->m[1][1], -matrix->m[1][2], 0};
    const float last = float(path->count);
    int written = 0;
    // Step 0 only probes the ground at the nearest point; steps 1 to n yield the output, hence n +
    // 1 rounds.
    for (int k = 0; k <= n && written < n; k++) {
        const float t = k == 0 ? p0 : q;
        if (t > last)
            break;
        VuVec point;
        SplineGetPosAtParam(path, &point, 0, t);
        point.w = 1;
        KovoRay ray{};
        ray.start = point;
        ray.direction = down;
        ray.maxDistance = CAMERA_PATH_DROP;
        ray.heightScale = CAMERA_PATH_DROP;
        KovoHit hit{};
        hit.distance = CAMERA_PATH_DROP;
        // Without a scene manager nothing counts as found, so step 0 ends the method with -1.
        const int found = TheSceneManager && TheSceneManager->RayCast(ray, &hit, GROUND_GROUPS);
        if (found) {
            point.x += down.x * hit.distance;
            point.y += down.y * hit.distance;
            point.z += down.z * hit.distance;
        }
        if (LevelMgr.cameraPathRays)
            DebugDrawRay(&ray.start, &down, k == 0 ? 0x00ff00 : 0x00ffff, 0, DEBUGDRAW_3D,
                         CAMERA_PATH_DROP, CAMERA_PATH_DEBUG_RANGE);
        if (k == 0) {
            if (!found)
                return -1;
        } else if (found) {
            // A step without ground is left out and the walk goes on, so the output has no holes
            // but its spacing may vary.
            out[written++] = point;
        }
        if (LevelMgr.contextCameraDebug && (k == 0 || found))
            DebugDrawCross(&point, k == 0 ? 0x0000ff : 0xff0000, 0, DEBUGDRAW_3D, 0.5f,
                           CAMERA_PATH_DEBUG_RANGE);
        // Not advanced after step 0, because q already stands at the first output point.
        if (k > 0)
            q = SplineAdvanceParam(path, q, spacing);
    }
    return written;
}

// Falls back to 1 when no camera area holds the player or the area has no record.
float LevelManager::GetContextCameraValue() const {
    return contextCameraHere && contextCameraHere->record ? contextCameraHere->record->camDist
                                                          : 1.0f;
}

void LevelManager::DrawContextCameraDebug() {
    for (int i = 0; i < contextCameraCount; i++) {
        if (contextCameras[i].area)
            SplineDebugDraw(contextCameras[i].area, 0xffffff, 0xffffff, 1, 2, 0.2f);
        if (contextCameras[i].path)
            SplineDebugDraw(contextCameras[i].path, 0x00ffff, 0x00ffff, 1, 2, 0.2f);
    }
}
