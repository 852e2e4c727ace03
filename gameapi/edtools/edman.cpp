// The editor manager's view target. The editors' camera hands its matrix
// here; the target is the manager's default camera or one an editor set.
#include "gameapi/edtools/edman.h"

#include "zocamera.h"

EdmanViewState EdmanView;

void edmanViewReset() {
    EdmanView = EdmanViewState{};
}

void edmanSetViewMatrix(const VuMtx *matrix) {
    ZoCamera *target = EdmanView.viewTarget;
    if (!target)
        return;
    target->mtx = *matrix;
    ZoCameraSet(target);
}

ZoCamera *edmanGetViewMatrixPtr() {
    return EdmanView.viewTarget;
}

void edmanSetViewMatrixPtr(ZoCamera *camera) {
    EdmanView.viewTarget = camera ? camera : EdmanView.defaultCamera;
}
