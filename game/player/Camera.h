#pragma once
// Cameras. BaseCamera drives an engine camera and a viewport and makes
// itself the camera of the view being drawn; Camera is the level's game
// camera, an over-the-shoulder boom behind the player's hero that a swept
// sphere keeps out of walls, with fixed views for the hub, the front end and
// the demo's attract loop.
#include "game/framework/things.h"
#include "zomath.h"

struct ZoCamera;
struct TerrChar;

// Where on the screen a camera's view goes: the viewport rectangle as
// ZoViewportGetRect fills it and ZoViewportSet takes it.
struct CameraViewport {
    float rec[16];
};

class BaseCamera : public CameraThing {
  public:
    // Without an engine camera it makes one; fatal "Unable to allocate camera".
    BaseCamera(ZoCamera *engineCamera, const CameraViewport *viewport);
    ~BaseCamera() override; // clears the camera pointers naming it, destroys the engine camera
    void Update(GameControls *controls, ZoPad **pads) override; // matrixCopy = the engine camera's
    void PausedUpdate(GameControls *controls, ZoPad **pads) override;
    // Nothing while the in-game menu shows; else viewport, camera and light matrix.
    void ApplyView(int menuOpen) override;

    // The viewport is the given one, else the run's default description.
    void SetCamera(ZoCamera *engineCamera, const CameraViewport *viewport);
    void Publish(const VuMtx *matrix); // the engine camera's matrix, then matrixCopy

    ZoCamera *camera;
    CameraViewport viewport;
    int32_t useLiveMatrix; // non-zero: the screen effects take the engine camera itself
    VuMtx matrixCopy;      // the engine camera's matrix as last published
};

// What the game camera reads of the player each frame; the player keeps it
// and hands it to FollowPlayer. The pulse values live here and the camera
// advances them.
struct CameraPlayerView {
    const TerrChar *terr; // the hero's terrain record: orientation and centre
    float zoom;           // 1.0 when not zoomed
    int32_t pitch[3];     // angle units
    VuVec cameraOffset;
    int32_t sideView; // side-view mode on
    float sideAmount;
    int32_t special; // special state on
    float pulse1, pulse2;
    float narrowing;
    float scale;   // 1.0
    float heroFov; // the hero's "FOV" attribute, radians
};

class Camera : public BaseCamera {
  public:
    Camera(ZoCamera *engineCamera, const CameraViewport *viewport);
    ~Camera() override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void PausedUpdate(GameControls *controls, ZoPad **pads) override;
    void Reset() override;
    void DebugDisplay() override {}

    // The player's per-frame follow; writes matrix into outMatrix.
    void FollowPlayer(CameraPlayerView *player, VuMtx *outMatrix, float distanceFactor);

    VuMtx headingFrame; // the player's heading on the horizontal plane, at its centre
    VuMtx matrix;       // world matrix; row 3 the camera position
    VuMtx prevMatrix;
    float boomDistance;
    float sideBlend;     // 0 the +x offsets, 1 the -x ones
    float distanceScale; // 1.0 after a reset
};

// The boom of a frame: look-at point, unit direction and collision-limited length.
void CameraComputeBoom(const VuMtx *frame, VuVec *lookAtOut, VuVec *dirOut, float *distanceOut,
                       float sideBlend, float zoomBlend, float distanceScale,
                       float playerScale = 1.0f);

constexpr float CAMERA_BOOM_RADIUS = 0.5f;
constexpr float CAMERA_ZOOM_BLEND = 0.1764913f; // per unit of zoom above 1
constexpr int CAMERA_PITCH_OFFSET = 768;

struct CameraState {
    CameraViewport defaultViewport; // read from the engine by the run's first camera
    int32_t haveDefault;
    int32_t demoYaw; // 16-bit angle of the attract loop's orbit
};
extern CameraState Cameras;
void CameraStateReset();

extern Camera *MainGameCamera;   // the current camera: the first Camera made; may be null
extern Camera *SecondGameCamera; // filled by a further Camera; may be null
extern Thing *CurrentCamera;     // the camera of the view being drawn
