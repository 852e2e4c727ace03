#pragma once
// The editor camera: one shared camera that orbits a point of interest at a
// distance behind it, steered by a pad. Every frame the editor that owns the
// screen updates it and applies it, which hands its matrix to the editor
// manager's view target.
#include <cstdint>

struct ZoPad;

struct EditorCameraRecord {
    float position[3]; // the point of interest
    int32_t angleX;    // pitch, within -16384..16384
    int32_t angleY;    // heading
    float distance;    // along the camera's own z; at most -minDistance
    float offset[3];   // added to the translation when the matrix is built
    float gridOrigin[3];
    float gridSize[3];
    float snappedPosition[3];
    int32_t snappedAngleX, snappedAngleY; // stay 0
    float moveSpeed[3];                   // the update uses the second for all axes
    int32_t pitchSpeed, yawSpeed;         // angle units per stick unit per frame
    float zoomSpeed;
    float minDistance;
    float moveBase, moveScale; // move factor: base + |distance| scale, 1.0 when scale is 0
    float zoomBase, zoomScale;
    uint32_t flags; // EDCAM_...: the controls enabled
};
extern EditorCameraRecord EditorCamera;
void edcamReset(); // the record's initial values

constexpr uint32_t EDCAM_SIDE = 0x1, EDCAM_VERTICAL = 0x2, EDCAM_FORWARD = 0x4, EDCAM_PITCH = 0x8,
                   EDCAM_HEADING = 0x10, EDCAM_ZOOM = 0x20;

void edcamUpdate(ZoPad *pad); // with the last frame's duration
void edcamUpdateDt(ZoPad *pad, float seconds);
void edcamApply();
void edcamSetPosition(const float position[3]); // clears the offset
void edcamSetAngles(int angleX, int angleY);
void edcamSetDistance(float distance);
float edcamGetDistance();
void edcamSet(const float position[3], int angleX, int angleY); // clears the offset
void edcamGet(float *position, int *angleX, int *angleY);       // each may be null
void edcamGetSecondary(float *position, int *angleX, int *angleY);
void edcamSetSpeeds(float moveX, float moveY, float moveZ, float zoom);
void edcamSetProportional(float moveBase, float moveScale, float zoomBase, float zoomScale);
EditorCameraRecord *edcamGetRecord();
