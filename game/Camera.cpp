// The game camera thing: it borrows an engine camera or makes its own,
// which it releases when a level's things are removed.
#include "Camera.h"

#include "zocamera.h"
#include "zoerror.h"

Thing *MainGameCamera;
Thing *SecondGameCamera;
Thing *CurrentCamera;

Camera::Camera(ZoCamera *camera, int)
    : CameraThing(QF_BASECAM), engineCamera(camera), ownsEngineCamera(false) {
    if (!engineCamera) {
        engineCamera = ZoCameraCreate();
        ownsEngineCamera = engineCamera != nullptr;
    }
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
    if (ownsEngineCamera)
        ZoCameraDestroy(engineCamera);
    if (MainGameCamera == this)
        MainGameCamera = nullptr;
    if (SecondGameCamera == this)
        SecondGameCamera = nullptr;
    if (CurrentCamera == this)
        CurrentCamera = nullptr;
}

void Camera::ApplyView(int) {}
