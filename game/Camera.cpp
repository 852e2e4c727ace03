// The game camera thing: it owns or borrows an engine camera, which its
// view set-up makes the engine's current one.
#include "Camera.h"

#include "zocamera.h"
#include "zoerror.h"

Thing *MainGameCamera;
Thing *SecondGameCamera;
Thing *CurrentCamera;

Camera::Camera(ZoCamera *camera, int) : CameraThing(QF_BASECAM), engineCamera(camera) {
    if (!engineCamera)
        engineCamera = ZoCameraCreate();
    if (!engineCamera)
        ZO_ERROR("Unable to allocate camera");
    if (!MainGameCamera) {
        MainGameCamera = this;
        CurrentCamera = this;
    } else if (!SecondGameCamera) {
        SecondGameCamera = this;
    }
}

Camera::~Camera() {
    if (MainGameCamera == this)
        MainGameCamera = nullptr;
    if (SecondGameCamera == this)
        SecondGameCamera = nullptr;
    if (CurrentCamera == this)
        CurrentCamera = nullptr;
}

void Camera::ApplyView(int) {}
