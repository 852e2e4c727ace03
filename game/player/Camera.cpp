// Cameras. The first camera of the run reads the engine's viewport once and
// every later camera shares that description. The game camera follows the
// player on a boom whose length a swept sphere limits at once and which
// grows back eased; it publishes its matrix to the engine camera, whose
// copy the screen effects read. A matrix or field of view that would not be
// finite is refused and the last good one kept.
#include "Camera.h"

#include <cmath>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "FPSPlayer.h"
#include "game/world/levelviews.h"
#include "game/world/SceneMgr.h"
#include "game/framework/debugdraw.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/world/terrchar.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zorndr.h"
#include "zoviewport.h"

// The first Camera made takes MainGameCamera and a further one SecondGameCamera; the base
// destructor clears whichever names it, so users must expect null. A view travels from a camera's
// own matrix through Publish to the engine camera and back into matrixCopy, and ApplyView then
// puts engine camera and viewport in force. During play FollowPlayer makes that matrix, while
// Update makes the hub view or the heading frame and PausedUpdate the attract view.
Camera *MainGameCamera;
Camera *SecondGameCamera;
Thing *CurrentCamera;
CameraState Cameras;

void CameraStateReset() {
    Cameras = CameraState{};
}

namespace {

constexpr float kAspect = 0.75f, kNear = 0.15f, kFar = 3000.0f;
constexpr float kDemoFov = 0.8f, kHubFov1 = 0.8f, kHubFov2 = 0.4f, kZoomFov = 0.2f;
constexpr float kMinFov = 0.1f;
constexpr int kDemoYawSpeed = 256; // angle units a second
const VuVec kDemoPosition = {9.7f, 1.5f, 2.5f, 1};
constexpr float kDrawCull = 2500.0f;
constexpr int GF_DrawCam = 43;

// Boom offsets of the +x side in the player's frame: normal, then zoomed.
const VuVec kLookAt[2] = {{0.375f, 1.0f, -0.25f, 0}, {0.2f, 1.1f, -0.25f, 0}};
const VuVec kCameraAt[2] = {{1.25f, 1.25f, -3.5f, 0}, {0.5f, 1.0f, -3.5f, 0}};

float Seek(SeekRate r) {
    return FrameTiming.seek[r];
}

bool Finite(float v) {
    return std::isfinite(v);
}

bool Finite(const VuMtx &m) {
    for (const auto &row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

VuVec Lerp(const VuVec &a, const VuVec &b, float t) {
    return a + (b - a) * t;
}

// Flips the offset to the other shoulder; y, z and w stay.
VuVec Mirrored(const VuVec &v) {
    return {-v.x, v.y, v.z, v.w};
}

// Null before a scene manager exists; the boom then keeps its full length, without a collision
// test.
KovoScene *World() {
    return TheSceneManager ? TheSceneManager->scene : nullptr;
}

void SetFov(ZoCamera *camera, float fov) {
    if (Finite(fov))
        camera->fov = fov;
}

} // namespace

BaseCamera::BaseCamera(ZoCamera *engineCamera, const CameraViewport *desc)
    : CameraThing(QF_BASECAM), camera(nullptr), viewport{}, useLiveMatrix(0),
      matrixCopy(ZoMtxIdentityConst) {
    if (!engineCamera)
        engineCamera = ZoCameraCreate();
    if (!engineCamera)
        ZO_ERROR("Unable to allocate camera");
    SetCamera(engineCamera, desc);
}

// An explicit description leaves haveDefault alone, so the next camera without one still reads the
// engine. The reset comes before that read, so the shared default is the rectangle the engine
// reports after a reset.
void BaseCamera::SetCamera(ZoCamera *engineCamera, const CameraViewport *desc) {
    camera = engineCamera;
    ZoViewportReset();
    if (desc) {
        viewport = *desc;
    } else if (!Cameras.haveDefault) {
        viewport = CameraViewport{};
        ZoViewportGetRect(viewport.rec);
        Cameras.defaultViewport = viewport;
        Cameras.haveDefault = 1;
    } else {
        viewport = Cameras.defaultViewport;
    }
    if (!camera)
        return;
    camera->aspect = kAspect;
    camera->nearclip = kNear;
    camera->farclip = kFar;
    camera->scale[0] = 1.0f;
}

BaseCamera::~BaseCamera() {
    if (CurrentCamera == this)
        CurrentCamera = nullptr;
    // mapFrame points at the headingFrame inside this object, so it has to go together with the
    // main pointer. The second camera is not promoted; the next Camera constructed fills the gap.
    if (MainGameCamera == this) {
        MainGameCamera = nullptr;
        DebugDraws.mapFrame = nullptr;
    }
    if (SecondGameCamera == this)
        SecondGameCamera = nullptr;
    ZoCameraDestroy(camera);
}

void BaseCamera::Update(GameControls *, ZoPad **) {
    if (camera)
        matrixCopy = camera->mtx;
}

void BaseCamera::PausedUpdate(GameControls *, ZoPad **) {}

// The finite test covers all 16 values before anything is written, so engine camera and copy never
// hold half of a refused matrix.
void BaseCamera::Publish(const VuMtx *m) {
    if (!camera || !Finite(*m))
        return;
    camera->mtx = *m;
    matrixCopy = camera->mtx;
}

void BaseCamera::ApplyView(int menuOpen) {
    if (menuOpen)
        return;
    ZoViewportSet(viewport.rec);
    ZoViewportUpdate();
    ZoCameraSet(camera);
    // The lighting block's matrix: the camera rotation transposed and halved,
    // centred on (0.5, 0.5).
    const VuMtx &c = ZoCameraGetCurrentRecord()->mtx;
    // For a row vector with w 1 this gives x = 0.5 * dot(v, camera row 0) + 0.5, and y likewise
    // with row 1. A unit direction along the camera's x axis lands on (1, 0.5), the opposite one
    // on (0, 0.5), so unit directions stay within 0 to 1. It reads the current record, so
    // ZoCameraSet must come first.
    VuMtx light{};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            light.m[r][k] = c.m[k][r] * 0.5f;
    light.m[3][0] = 0.5f;
    light.m[3][1] = 0.5f;
    light.m[3][3] = 1.0f;
    ZoRndrSetFxMatrix(&light);
}

Camera::Camera(ZoCamera *engineCamera, const CameraViewport *desc)
    : BaseCamera(engineCamera, desc), headingFrame(ZoMtxIdentityConst), matrix(ZoMtxIdentityConst),
      prevMatrix(ZoMtxIdentityConst), boomDistance(0), sideBlend(0), distanceScale(1.0f) {
    if (!CurrentCamera)
        CurrentCamera = this;
    if (!MainGameCamera) {
        MainGameCamera = this;
        DebugDraws.mapFrame = &headingFrame;
    } else if (!SecondGameCamera)
        SecondGameCamera = this;
}

Camera::~Camera() = default;

void Camera::Reset() {
    distanceScale = 1.0f;
}

// The boom runs from the look-at point to the camera, so dir points away from the view's subject.
// With no zoom, both blends 0, scales of 1 and an unscaled frame it is (0.875, 0.25, -3.25), whose
// length is 3.375; a distanceScale of 2 would ask for 6.75 before the collision test.
void CameraComputeBoom(const VuMtx *frame, VuVec *lookAtOut, VuVec *dirOut, float *distanceOut,
                       float sideBlend, float zoomBlend, float distanceScale, float playerScale) {
    const VuVec look = Lerp(kLookAt[0], kLookAt[1], zoomBlend);
    const VuVec cam = Lerp(kCameraAt[0], kCameraAt[1], zoomBlend);
    // Blending toward the mirrored offset changes x alone: 0 keeps 0.375, 0.5 gives 0 and 1 gives
    // -0.375. The player's scale multiplies both ends, so the boom grows with the hero.
    const VuVec lookSide = Lerp(look, Mirrored(look), sideBlend) * playerScale;
    const VuVec camSide = Lerp(cam, Mirrored(cam), sideBlend) * playerScale;
    const VuVec lookWorld = KovoRowTimes(lookSide, *frame),
                camWorld = KovoRowTimes(camSide, *frame);
    VuVec lookAt = KovoRow(*frame, 3) + lookWorld;
    lookAt.w = 1;
    const VuVec boom = camWorld - lookWorld;
    const float length = std::sqrt(KovoLengthSq(boom));
    // A zero-length boom gets a zero direction instead of a division by zero, and skips the cast
    // below.
    VuVec dir = length > 0 ? boom * (1.0f / length) : VuVec{0, 0, 0, 0};
    dir.w = 0;
    float distance = length * distanceScale;
    *lookAtOut = lookAt;
    *dirOut = dir;
    // The sphere starts at the look-at point and moves outward, so the first obstacle between hero
    // and camera sets the length. Without a hit the scaled length stands; a negative hit distance
    // counts as 0, which puts the camera on the look-at point.
    if (KovoScene *world = World(); world && distance > 0 && length > 0) {
        KovoRay ray{};
        ray.start = lookAt;
        ray.direction = dir;
        ray.maxDistance = ray.maxAccept = distance;
        ray.radius = CAMERA_BOOM_RADIUS;
        KovoHit hit{};
        if (world->SphereCast(ray, hit, KOVORAY_POINT, 0xffff))
            distance = hit.distance < 0 ? 0 : hit.distance;
    }
    *distanceOut = distance;
}

void Camera::FollowPlayer(CameraPlayerView *player, VuMtx *outMatrix, float distanceFactor) {
    prevMatrix = matrix;
    // Zoom 1 gives 0, and a zoom of about 6.67 gives 1, the fully zoomed offsets and field of
    // view. Nothing clamps the blend, so larger zooms extrapolate.
    const float zoomBlend = (player->zoom - 1.0f) * CAMERA_ZOOM_BLEND;
    if (Finite(distanceFactor))
        SeekFloat(&distanceScale, distanceFactor, Seek(SEEK_0_3));
    // The front end's view is approached row by row from wherever the camera is. w is written back
    // as 0 for the axes and 1 for the position, so the easing cannot disturb it. boomDistance is
    // untouched and resumes from its old value afterwards.
    if (TheFrontEndView && TheFrontEndView->cameraOverride) {
        for (int r = 0; r < 4; r++) {
            VuVec row = KovoRow(matrix, r);
            const VuVec target = KovoRow(TheFrontEndView->cameraMatrix, r);
            SeekVector(&row, &target, Seek(SEEK_0_3));
            KovoSetRow(&matrix, r, row, r == 3 ? 1.0f : 0.0f);
        }
    } else if (player->terr) {
        VuMtx m = player->terr->orient;
        ZoMtxPreRotateX(&m, ZoAngle(player->pitch[0] + player->pitch[1] + player->pitch[2] +
                                    CAMERA_PITCH_OFFSET));
        // Added to the position row after the pitch rotation, so the offset is along world axes
        // and does not turn with the hero.
        m.m[3][0] += player->cameraOffset.x;
        m.m[3][1] += player->cameraOffset.y;
        m.m[3][2] += player->cameraOffset.z;
        // A sideAmount of 1 gives a blend of 0.5, where the x offsets cancel and the camera is
        // centred; it takes 2 to reach the full -x side.
        sideBlend = player->sideView ? player->sideAmount * 0.5f : 0.0f;
        VuVec lookAt, dir;
        float dist;
        CameraComputeBoom(&m, &lookAt, &dir, &dist, sideBlend, zoomBlend, distanceScale,
                          player->scale);
        // Shortening is immediate because easing inward would leave the camera inside a wall for
        // some frames. From 3.0, a limit of 1.0 is taken at once, and when the limit returns to
        // 3.0 the boom eases back out. A length that is not finite keeps the previous one.
        if (Finite(dist)) {
            if (dist < boomDistance)
                boomDistance = dist;
            else
                SeekFloat(&boomDistance, dist, Seek(SEEK_0_1));
        }
        // Only the position row is replaced: the camera looks along the pitched player frame and
        // is not turned to face the look-at point.
        const VuVec at = lookAt + dir * boomDistance;
        KovoSetRow(&m, 3, at, 1.0f);
        if (Finite(m))
            matrix = m;
        if (GameSys.genFlags && GameSys.genFlags[GF_DrawCam]) {
            const VuVec camAt = KovoRow(matrix, 3);
            DebugDrawEllipsoid(&lookAt, 0xffffff, 0, DEBUGDRAW_3D, CAMERA_BOOM_RADIUS, 1.0f,
                               kDrawCull);
            DebugDrawEllipsoid(&camAt, 0xffffff, 0, DEBUGDRAW_3D, CAMERA_BOOM_RADIUS, 1.0f,
                               kDrawCull);
            DebugDrawLine(&lookAt, &camAt, 0xff00ff, 0, DEBUGDRAW_3D, kDrawCull);
        }
    }
    if (outMatrix)
        *outMatrix = matrix;

    // Field of view: the hero's, narrowed toward the zoomed one; the special
    // state pulses it wider, the narrowing amount narrower.
    const float base = (1.0f - zoomBlend) * player->heroFov + zoomBlend * kZoomFov;
    // The pulses come before the narrowing, which counts only when neither applies. As pulse1
    // falls from 1 to 0.1 the factor rises from 1.0 to 1.18; pulse2 then starts near 1, factor
    // 1.2, and brings it back to 1.0.
    float fov = base;
    if (player->special && player->pulse1 > 0)
        fov = float(double(base) * (1.0 + 0.2 * (1.0 - double(player->pulse1))));
    else if (player->special && player->pulse2 > 0)
        fov = float(double(base) * (1.0 + 0.2 * double(player->pulse2)));
    else if (player->narrowing != 0)
        fov = float(double(base) * (1.0 - 0.05 * double(player->narrowing)));

    // The pulses advance after their use above and whether or not the special state is on. Below
    // 0.1 pulse1 becomes -1, the idle mark, and starts pulse2 at 1; once pulse2 is under 0.01 both
    // rest at -1. The comparison with -1 is exact, so idle must be stored as exactly that.
    float &p1 = player->pulse1, &p2 = player->pulse2;
    if (p1 >= 0 && p1 < 0.1f) {
        p1 = -1;
        p2 = 1.0f;
    } else if (p1 >= 0) {
        SeekFloat(&p1, 0, Seek(SEEK_0_03));
    }
    if (p2 < 0.01f && p1 == -1) {
        p1 = p2 = -1;
    } else {
        SeekFloat(&p2, 0, Seek(SEEK_0_125));
    }
    if (camera)
        SetFov(camera, fov);
    Publish(&matrix);
}

void Camera::Update(GameControls *, ZoPad **) {
    // The hub's views take precedence over a player. Demo mode forces view 0, and with neither
    // flag set the last published matrix stays.
    if (TheHubView) {
        const int demo = GameSys.genFlags && GameSys.genFlags[GF_Demo];
        if (TheHubView->viewFlag[0] || demo) {
            prevMatrix = matrix;
            matrix = TheHubView->viewMatrix[0];
            SetFov(camera, kHubFov1);
            Publish(&matrix);
        } else if (TheHubView->viewFlag[1]) {
            prevMatrix = matrix;
            matrix = TheHubView->viewMatrix[1];
            SetFov(camera, kHubFov2);
            Publish(&matrix);
        }
        return;
    }
    const TerrChar *terr = thePlayer ? TerrChars.player.terr : nullptr;
    if (thePlayer && terr) {
        const VuVec up = {0, 1, 0, 0};
        // Crossing with up drops the vertical part of the facing: (0, 0.6, 0.8) gives x = (1, 0,
        // 0) and z = (0, 0, 1). Once x is a unit vector at right angles to up, z has length 1, so
        // lz needs no zero test.
        const VuVec f = KovoRow(terr->orient, 2);
        VuVec x = KovoCross(up, f);
        const float lx = std::sqrt(KovoLengthSq(x));
        if (lx > 0) { // facing straight up or down keeps the last heading
            x = x * (1.0f / lx);
            VuVec z = KovoCross(x, up);
            const float lz = std::sqrt(KovoLengthSq(z));
            z = z * (1.0f / lz);
            KovoSetRow(&headingFrame, 0, x, 0);
            KovoSetRow(&headingFrame, 1, up, 0);
            KovoSetRow(&headingFrame, 2, z, 0);
        }
        KovoSetRow(&headingFrame, 3, terr->centre, 1);
        // SetFov refuses only values that are not finite, so a tiny or negative field of view is
        // raised here.
        if (camera && camera->fov < kMinFov)
            camera->fov = kMinFov;
        return;
    }
    // With neither hub nor hero the view is the identity at the origin; the branch above publishes
    // nothing, since FollowPlayer does that.
    matrix = ZoMtxIdentityConst;
    Publish(&matrix);
}

void Camera::PausedUpdate(GameControls *, ZoPad **) {
    if (!GameSys.genFlags || GameSys.genFlags[GF_ATTRACT_STATE] == 0)
        return;
    prevMatrix = matrix;
    // The yaw is kept in Cameras, so it carries on when another camera takes over. The cast wraps
    // it to 16 bits, and the step drops its fraction: at 0.02 seconds, 5.12 becomes 5 units. The
    // camera turns on the spot at kDemoPosition.
    Cameras.demoYaw = int16_t(Cameras.demoYaw + int(kDemoYawSpeed * FrameTiming.dt));
    ZoMtxRotationY(&matrix, ZoAngle(Cameras.demoYaw));
    KovoSetRow(&matrix, 3, kDemoPosition, 1.0f);
    SetFov(camera, kDemoFov);
    Publish(&matrix);
}
