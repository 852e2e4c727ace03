#pragma once
// Current-camera state shared by the camera module and its console side
// (projection, restore and the vector-unit tests).
#include "zocamera.h"

struct ZoCameraModule {
    ZoCameraState cur; // the current camera and everything derived from it
    ZoCameraExtra extra;
    VuMtx guardProj; // guard projection of the last full make-current
    ZoCameraState stack[ZOCAMERA_STACK_DEPTH];
    int depth;
    int freeze;
    ZoCamera frozen, live;
    ZoVec refPoint, refVector; // of ZoViewReferenceSet; zero until set
    ZoVec viewerPos;           // the current camera's position
    float repeatBox[3];        // of ZoRepeatBoxSetup
};
extern ZoCameraModule ZoCam;
// The start state (every field zero), as the program has it before start-up;
// ZoCameraResetAll is the start-up's own set-up.
void ZoCameraModuleReset();

// Hands the current matrices and heading to the renderer.
void ZoCameraHandOver();

// The eight corners of a box (min, max, unaligned) through m, corner i
// taking max on axis k when bit k of i is set.
void ZoCameraBoxCorners(float out[8][4], const float *min, const float *max, const VuMtx *m);
