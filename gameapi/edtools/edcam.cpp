// The editor camera: one global record. The update moves the point of
// interest in the camera's heading and turns and zooms the camera from the
// pad; pitch and heading are per frame, moves and zoom scale with the time
// step. Apply builds the matrix and hands it to the editor manager.
#include "gameapi/edtools/edcam.h"

#include <cmath>

#include "gameapi/edtools/edman.h"
#include "zoapi.h"
#include "zomath.h"
#include "zopad.h"

namespace {

// Starting state for both the static record and edcamReset. Members not set here stay zero, while
// the grid sizes must be nonzero because the update divides by them.
constexpr EditorCameraRecord Initial() {
    EditorCameraRecord e{};
    e.distance = -2.0f;
    e.gridSize[0] = e.gridSize[1] = e.gridSize[2] = 1.0f;
    e.moveSpeed[0] = e.moveSpeed[1] = e.moveSpeed[2] = 0.0015625f;
    e.pitchSpeed = e.yawSpeed = 2;
    e.zoomSpeed = 0.0078125f;
    e.minDistance = 0.5f;
    e.moveBase = 0.15f;
    e.moveScale = 0.2f;
    e.zoomBase = 0.01f;
    e.zoomScale = 0.1f;
    e.flags = 0x3f;
    return e;
}

} // namespace

EditorCameraRecord EditorCamera = Initial();

namespace {

constexpr int kDeadZone = 32;
constexpr int kPitchLimit = 16384;
constexpr float kFramesPerSecond = 59.999996f;
// Pressure bytes of L1, R1, L2 and R2 among the pad's twelve.
constexpr int kL1 = ZOPAD_RAW_PRESSURE + 8, kR1 = kL1 + 1, kL2 = kL1 + 2, kR2 = kL1 + 3;

EditorCameraRecord &E = EditorCamera;

// Speed multiplier that grows with the camera's distance, so far views move and zoom faster. At
// the starting distance of -2 the move factor is 0.15 + 2 * 0.2 = 0.55. A zero scale gives 1.0 and
// ignores the base.
float Factor(float base, float scale) {
    return scale == 0 ? 1.0f : base + std::fabs(E.distance) * scale;
}

// A position and two angles to the outputs that are given.
void CopyOut(const float *p, int ax, int ay, float *position, int *angleX, int *angleY) {
    if (position)
        for (int i = 0; i < 3; i++)
            position[i] = p[i];
    if (angleX)
        *angleX = ax;
    if (angleY)
        *angleY = ay;
}

void ClearOffset() {
    E.offset[0] = E.offset[1] = E.offset[2] = 0;
}

} // namespace

// Assigns into the same record, so pointers from edcamGetRecord stay valid.
void edcamReset() {
    E = Initial();
}

void edcamUpdate(ZoPad *pad) {
    edcamUpdateDt(pad, ZoFrameGetDelta());
}

void edcamUpdateDt(ZoPad *pad, float seconds) {
    if (!pad || !(pad->flags & ZOPAD_VALID))
        return;
    // About 1 for a sixtieth of a second, so move and zoom speeds read as amounts per such step.
    const float k = seconds * kFramesPerSecond;
    // Both factors use the distance from before this update's zoom.
    const float m = Factor(E.moveBase, E.moveScale), z = Factor(E.zoomBase, E.zoomScale);
    const float s = E.moveSpeed[1];
    const int lx = ZoPadAxisDeadZone(pad->raw[ZOPAD_RAW_LEFT_X], kDeadZone);
    const int ly = ZoPadAxisDeadZone(pad->raw[ZOPAD_RAW_LEFT_Y], kDeadZone);
    const int rx = ZoPadAxisDeadZone(pad->raw[ZOPAD_RAW_RIGHT_X], kDeadZone);
    const int ry = ZoPadAxisDeadZone(pad->raw[ZOPAD_RAW_RIGHT_Y], kDeadZone);
    if (E.flags & EDCAM_ZOOM) {
        // Each direction is capped at 1 unit per step before the time scaling. Full pressure at
        // the starting values gives 255 * 0.0078125 * 0.21, about 0.42.
        const float in = std::fmin(float(pad->raw[kR1]) * E.zoomSpeed * z, 1.0f);
        const float out = std::fmin(float(pad->raw[kR2]) * E.zoomSpeed * z, 1.0f);
        // Distance is negative, so zooming in raises it towards zero and fmin stops it at
        // -minDistance. Zooming out has no limit here.
        E.distance = std::fmin(E.distance + in * k - out * k, -E.minDistance);
    }
    if (E.flags & EDCAM_PITCH) {
        E.angleX -= ry * E.pitchSpeed;
        if (E.angleX > kPitchLimit)
            E.angleX = kPitchLimit;
        if (E.angleX < -kPitchLimit)
            E.angleX = -kPitchLimit;
    }
    if (E.flags & EDCAM_HEADING)
        E.angleY -= rx * E.yawSpeed;
    ZoVec move = {0, 0, 0};
    // The difference of two pressure bytes spans -255 to 255, hence the halving.
    if (E.flags & EDCAM_VERTICAL)
        move.y = float(int(pad->raw[kL1]) - int(pad->raw[kL2])) * s * m * k * 0.5f;
    if (E.flags & EDCAM_FORWARD)
        move.z = -float(ly) * s * m * k;
    if (E.flags & EDCAM_SIDE)
        move.x = float(lx) * s * m * k;
    ZoVec turned;
    // Turned by heading alone, already updated above: pitch never tilts a move, and the height
    // change passes through as it is.
    ZoVecRotateY(&turned, &move, ZoAngle(E.angleY));
    E.position[0] += turned.x;
    E.position[1] += turned.y;
    E.position[2] += turned.z;
    // Snaps to the lower corner of the grid cell. Floor keeps this true below the origin: with
    // size 1 and origin 0, -0.3 gives -1, not 0.
    for (int i = 0; i < 3; i++)
        E.snappedPosition[i] =
            std::floor((E.position[i] - E.gridOrigin[i]) / E.gridSize[i]) * E.gridSize[i] +
            E.gridOrigin[i];
}

void edcamApply() {
    VuMtx m;
    // The pull back along z comes before the rotations so that it swings around the point of
    // interest; position and offset follow them and are not turned.
    const ZoVec back = {0, 0, E.distance};
    ZoMtxTranslation(&m, &back);
    ZoMtxRotateX(&m, ZoAngle(E.angleX));
    ZoMtxRotateY(&m, ZoAngle(E.angleY));
    const ZoVec at = {E.position[0], E.position[1], E.position[2]};
    const ZoVec off = {E.offset[0], E.offset[1], E.offset[2]};
    ZoMtxTranslate(&m, &at);
    ZoMtxTranslate(&m, &off);
    edmanSetViewMatrix(&m);
}

void edcamSetPosition(const float position[3]) {
    for (int i = 0; i < 3; i++)
        E.position[i] = position[i];
    ClearOffset();
}

void edcamSetAngles(int angleX, int angleY) {
    E.angleX = angleX;
    E.angleY = angleY;
}

// Stored unclamped and expected negative. The next update with zoom enabled applies the limit, so
// 3 would become -0.5 with the starting minimum.
void edcamSetDistance(float distance) {
    E.distance = distance;
}

float edcamGetDistance() {
    return E.distance;
}

void edcamSet(const float position[3], int angleX, int angleY) {
    edcamSetPosition(position);
    edcamSetAngles(angleX, angleY);
}

void edcamGet(float *position, int *angleX, int *angleY) {
    CopyOut(E.position, E.angleX, E.angleY, position, angleX, angleY);
}

// The position is the one snapped by the last update; edcamSetPosition does not refresh it.
void edcamGetSecondary(float *position, int *angleX, int *angleY) {
    CopyOut(E.snappedPosition, E.snappedAngleX, E.snappedAngleY, position, angleX, angleY);
}

void edcamSetSpeeds(float moveX, float moveY, float moveZ, float zoom) {
    E.moveSpeed[0] = moveX;
    E.moveSpeed[1] = moveY;
    E.moveSpeed[2] = moveZ;
    E.zoomSpeed = zoom;
}

void edcamSetProportional(float moveBase, float moveScale, float zoomBase, float zoomScale) {
    E.moveBase = moveBase;
    E.moveScale = moveScale;
    E.zoomBase = zoomBase;
    E.zoomScale = zoomScale;
}

// The live record, not a copy: writes take effect at once and skip the clamps until an update
// runs.
EditorCameraRecord *edcamGetRecord() {
    return &E;
}
