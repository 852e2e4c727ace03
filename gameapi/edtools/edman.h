#pragma once
// The editor manager's view target: the camera that receives the editors'
// view matrix and becomes the engine's current camera.
struct ZoCamera;
struct VuMtx;

struct EdmanViewState {
    ZoCamera *defaultCamera; // made when the editor manager opens; null before
    ZoCamera *viewTarget;    // null: the view matrix goes nowhere
};
extern EdmanViewState EdmanView;
void edmanViewReset();

void edmanSetViewMatrix(const VuMtx *matrix); // into the target, then ZoCameraSet
ZoCamera *edmanGetViewMatrixPtr();
void edmanSetViewMatrixPtr(ZoCamera *camera); // null: the default camera
