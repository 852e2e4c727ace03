// The game camera: the boom's offsets, the wall that pulls it in and its
// eased regrowth, the field of view, the hub's fixed views, and what
// ApplyView hands the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/player/Camera.h"
#include "game/levels/Hub.h"
#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "tests/game/game_state.h"
#include "kdtfile.h"
#include "game/framework/support.h"
#include "game/world/terrchar.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "zocamera.h"
#include "zorndr.h"
#include "zoviewport.h"

namespace {

// Drives Camera through its per-frame entry points and checks both its own matrix and the engine
// camera it feeds. The fixture supplies a terrain character at the origin, a CameraPlayerView
// pointing at it, and a scene whose terrain can be swapped between frames. FollowPlayer carries
// state from call to call, so the order of frames matters in the collision and bad-input tests.
// Other tests drive the hub and attract views, the global camera slots and the state ApplyView
// sets.
void ExpectVec(const VuVec &v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

class CameraTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        physics_.assign(kPhysicsBytes + 16, 0);
        // Rounds up to a multiple of 16, for example 0x1009 to 0x1010. The 16 extra bytes
        // allocated above keep the whole kPhysicsBytes range inside the vector after rounding.
        ptop_ = (Address(physics_.data()) + 15) & ~15u;
        KovoMemInit(&ptop_, ptop_ + kPhysicsBytes);
        FrameTimingInit(0);
        // dt is set after FrameTimingInit and before UpdateFrameTime, so the values derived from
        // it match a 30 Hz frame.
        FrameTiming.dt = 1.0f / 30.0f;
        UpdateFrameTime();
        terr_ = TerrChar{};
        TerrCharInit(&terr_);
        const VuVec at = {0, 0, 0, 1};
        TerrCharSetYawPosition(&terr_, &at, 0);
        view_ = CameraPlayerView{};
        view_.terr = &terr_;
        view_.zoom = 1;
        view_.scale = 1;
        view_.heroFov = 0.9f;
        view_.pulse1 = view_.pulse2 = -1;
    }
    // The scene manager's world: a wall across z at depth z (facing +z).
    void World(bool wall, float z) {
        // The manager is added once and then reused. Each later call only gives it a new scene,
        // which is how a test adds or removes the wall between frames.
        if (!manager_)
            manager_ = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
        manager_->scene = new KovoScene(16, 64);
        if (!wall)
            return;
        zotools::KdtFace f;
        f.quad = true;
        f.corners = {{{-10, -5, z}, {-10, 10, z}, {10, 10, z}, {10, -5, z}}};
        // images_ keeps the loaded terrain for the life of the fixture, so the data handed to
        // KdTerrain is still there after World returns. Holding it by unique_ptr means growth of
        // the vector does not move it.
        images_.push_back(std::make_unique<kovotest::LoadedTerrain>(zotools::WriteKdTerrain({f})));
        ASSERT_NE(images_.back()->data, nullptr);
        manager_->scene->terrain = new KdTerrain(images_.back()->data);
    }
    Camera *Make() { return static_cast<Camera *>(ThingsAdd(new Camera(nullptr, nullptr))); }

    static constexpr uint32_t kPhysicsBytes = 1 << 20;
    std::vector<uint8_t> physics_;
    uint32_t ptop_ = 0;
    std::vector<std::unique_ptr<kovotest::LoadedTerrain>> images_;
    SceneManager *manager_ = nullptr;
    TerrChar terr_{};
    CameraPlayerView view_{};
};

TEST_F(CameraTest, TheBoomAtZoomOneLooksOverTheShoulder) {
    VuMtx frame;
    ZoMtxRotationY(&frame, 16384); // a quarter turn: X (0, 0, -1), Z (1, 0, 0)
    frame.m[3][0] = 5;
    frame.m[3][1] = 1;
    frame.m[3][2] = -2;
    VuVec lookAt, dir;
    float dist;
    CameraComputeBoom(&frame, &lookAt, &dir, &dist, 0, 0, 1.0f);
    const VuVec X = {frame.m[0][0], frame.m[0][1], frame.m[0][2], 0};
    const VuVec Z = {frame.m[2][0], frame.m[2][1], frame.m[2][2], 0};
    // With these axes the point is (5 - 0.25, 2, -2 - 0.375) = (4.75, 2, -2.375). A pure yaw
    // leaves X and Z level, so they add nothing to y.
    ExpectVec(lookAt, 5 + 0.375f * X.x - 0.25f * Z.x, 1 + 1.0f, -2 + 0.375f * X.z - 0.25f * Z.z);
    // Before collision the camera sits at origin + 1.25 X + 1.25 Y - 3.5 Z.
    const VuVec cam = {lookAt.x + dir.x * dist, lookAt.y + dir.y * dist, lookAt.z + dir.z * dist,
                       1};
    ExpectVec(cam, 5 + 1.25f * X.x - 3.5f * Z.x, 1 + 1.25f, -2 + 1.25f * X.z - 3.5f * Z.z, 1e-4f);
    // The other side mirrors x.
    CameraComputeBoom(&frame, &lookAt, &dir, &dist, 1, 0, 1.0f);
    // Only the X term changes sign, so z becomes -2 + 0.375 = -1.625 and x stays 4.75.
    ExpectVec(lookAt, 5 - 0.375f * X.x - 0.25f * Z.x, 2, -2 - 0.375f * X.z - 0.25f * Z.z);
}

TEST_F(CameraTest, AWallPullsTheBoomInAtOnceAndItRegrowsEased) {
    Camera *c = Make();
    World(false, 0);
    VuMtx out;
    // The boom lengthens by a fraction of the gap each frame, so it takes many frames to come
    // within 1e-3 of full length.
    for (int i = 0; i < 400; i++) // grown out in the open
        c->FollowPlayer(&view_, &out, 1.0f);
    // The terms are the camera offset (1.25, 1.25, -3.5) less the look-at offset (0.375, 1,
    // -0.25), which gives a length of 3.375.
    const float open = std::sqrt(0.875f * 0.875f + 0.25f * 0.25f + 3.25f * 3.25f);
    EXPECT_NEAR(c->boomDistance, open, 1e-3f);

    World(true, -1.5f); // a wall behind the player's head
    c->FollowPlayer(&view_, &out, 1.0f);
    const float pulled = c->boomDistance;
    // The boom starts at z -0.25 and covers 3.25 of z in 3.375 of length, so it reaches the wall
    // at z -1.5 after about 1.3. The single call above must already have shortened it.
    EXPECT_LT(pulled, 1.6f);
    EXPECT_GT(pulled, 0.0f);
    EXPECT_EQ(out.m[3][2], c->matrix.m[3][2]);

    World(false, 0);
    c->FollowPlayer(&view_, &out, 1.0f);
    float expect = pulled;
    // One seek step from the pulled length gives the expected value, so regrowth that jumped
    // straight to the open length would fail here.
    SeekFloat(&expect, open, FrameTiming.seek[SEEK_0_1]);
    EXPECT_NEAR(c->boomDistance, expect, 1e-4f);
    // The engine camera got the published matrix and its copy.
    EXPECT_EQ(c->camera->mtx.m[3][0], c->matrix.m[3][0]);
    EXPECT_EQ(c->matrixCopy.m[3][2], c->matrix.m[3][2]);
}

TEST_F(CameraTest, FullZoomTakesTheZoomedOffsetsAndFieldOfView) {
    Camera *c = Make();
    // This brings the zoom blend to its full value of 1, the same blend passed to
    // CameraComputeBoom below.
    view_.zoom = 1 + 1 / CAMERA_ZOOM_BLEND;
    VuMtx out;
    c->FollowPlayer(&view_, &out, 1.0f);
    EXPECT_NEAR(c->camera->fov, 0.2f, 1e-4f);
    VuVec lookAt, dir;
    float dist;
    CameraComputeBoom(&ZoMtxIdentityConst, &lookAt, &dir, &dist, 0, 1, 1.0f);
    ExpectVec(lookAt, 0.2f, 1.1f, -0.25f);

    view_.zoom = 1;
    view_.narrowing = 2;
    c->FollowPlayer(&view_, &out, 1.0f);
    // One 0.9 is heroFov and the other is the factor that a narrowing of 2 applies, giving 0.81.
    // The zoomed 0.2 is gone after a single frame.
    EXPECT_NEAR(c->camera->fov, 0.9f * 0.9f, 1e-5f);
}

TEST_F(CameraTest, ABrokenFrameOrFactorKeepsTheLastGoodValues) {
    Camera *c = Make();
    VuMtx out;
    c->FollowPlayer(&view_, &out, 1.0f);
    // Taken by value, because the next FollowPlayer works on the same matrix.
    const VuMtx good = c->matrix;
    terr_.orient.m[3][0] = NAN;
    // The frame and the scale factor are both NaN in this call. NaN never compares equal, so the
    // checks below would fail if either got through.
    c->FollowPlayer(&view_, &out, NAN);
    EXPECT_EQ(c->distanceScale, 1.0f);
    EXPECT_EQ(c->matrix.m[3][1], good.m[3][1]);
    EXPECT_TRUE(std::isfinite(c->camera->mtx.m[3][0]));
    EXPECT_TRUE(std::isfinite(c->boomDistance));
}

TEST_F(CameraTest, InDemoModeTheHubShowsItsFirstView) {
    Camera *c = Make();
    Hub *hub = static_cast<Hub *>(ThingsAdd(new Hub(nullptr, 0, &top_, end_)));
    hub->viewMatrix[0] = ZoMtxIdentityConst;
    hub->viewMatrix[0].m[3][0] = 7;
    hub->viewMatrix[1] = ZoMtxIdentityConst;
    hub->viewMatrix[1].m[3][0] = 9;
    // The flag selects view 1 with the 0.4 field of view. Demo mode below overrides it and takes
    // view 0 with 0.8, although the flag is still set.
    hub->viewFlag[1] = 1;
    c->Update(nullptr, nullptr);
    EXPECT_EQ(c->matrix.m[3][0], 9);
    EXPECT_NEAR(c->camera->fov, 0.4f, 1e-6f);
    GameSys.genFlags[GF_Demo] = 1;
    c->Update(nullptr, nullptr);
    EXPECT_EQ(c->matrix.m[3][0], 7);
    EXPECT_NEAR(c->camera->fov, 0.8f, 1e-6f);
}

TEST_F(CameraTest, TheFirstCameraIsCurrentAndTheNextFillsTheSecondSlot) {
    Camera *a = Make();
    Camera *b = Make();
    EXPECT_EQ(MainGameCamera, a);
    EXPECT_EQ(SecondGameCamera, b);
    EXPECT_EQ(a->camera->aspect, 0.75f);
    EXPECT_EQ(a->camera->nearclip, 0.15f);
    EXPECT_EQ(a->camera->farclip, 3000.0f);
    // Clearing the things must also reset the global slots. After this, a and b must not be used.
    ThingsClear();
    EXPECT_EQ(MainGameCamera, nullptr);
    EXPECT_EQ(SecondGameCamera, nullptr);
    EXPECT_EQ(CurrentCamera, nullptr);
}

TEST_F(CameraTest, ApplyViewSetsViewportCameraAndLightMatrixUnlessTheMenuShows) {
    // A whole-screen view of the virtual screen; without a video mode the
    // engine's own description has no scale to read.
    CameraViewport whole{};
    whole.rec[2] = ZOVIEWPORT_VIRTUAL_W;
    whole.rec[3] = ZOVIEWPORT_VIRTUAL_H;
    whole.rec[6] = whole.rec[7] = 0.5f;
    whole.rec[10] = whole.rec[11] = 1.0f;
    Camera *c = static_cast<Camera *>(ThingsAdd(new Camera(nullptr, &whole)));
    // Copied by value, since the engine's viewport is changed by the second ApplyView.
    const ZoViewport viewport = *ZoViewportGet();
    VuMtx m;
    ZoMtxRotationY(&m, 8192);
    m.m[3][0] = 3;
    c->camera->mtx = m;
    const VuMtx before = ZoCameraGetCurrentRecord()->mtx;
    alignas(16) float light[14][4];
    ZoRndrLightStateCopy(light, sizeof light);
    // With the menu flag set, the current camera, viewport and light state must all stay as they
    // were.
    c->ApplyView(1);
    EXPECT_EQ(ZoCameraGetCurrentRecord()->mtx.m[3][0], before.m[3][0]);
    EXPECT_EQ(std::memcmp(ZoViewportGet(), &viewport, sizeof viewport), 0);
    alignas(16) float after[14][4];
    ZoRndrLightStateCopy(after, sizeof after);
    EXPECT_EQ(std::memcmp(light, after, sizeof light), 0);

    c->ApplyView(0);
    EXPECT_EQ(ZoCameraGetCurrentRecord()->mtx.m[3][0], 3);
    EXPECT_EQ(ZoViewportGet()->xCentre, 0.5f);
    EXPECT_EQ(ZoViewportGet()->clipMaxX, 1.0f);
    ZoRndrLightStateCopy(after, sizeof after);
    // The light matrix is read from rows 9 to 12 of the copied state.
    const float(*lm)[4] = &after[9];
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(lm[r][k], m.m[k][r] * 0.5f, 1e-6f) << r << k;
    EXPECT_EQ(lm[0][3], 0);
    EXPECT_EQ(lm[3][0], 0.5f);
    EXPECT_EQ(lm[3][1], 0.5f);
    EXPECT_EQ(lm[3][2], 0.0f);
    EXPECT_EQ(lm[3][3], 1.0f);
}

} // namespace

namespace {

TEST_F(CameraTest, TheAttractLoopOrbitsWhileHalted) {
    Camera *c = Make();
    const VuMtx before = c->matrix;
    c->PausedUpdate(nullptr, nullptr); // no attract state: nothing
    EXPECT_EQ(std::memcmp(&before, &c->matrix, sizeof before), 0);
    GameSys.genFlags[GF_ATTRACT_STATE] = 3;
    FrameTiming.dt = 0.5f;
    c->PausedUpdate(nullptr, nullptr);
    c->PausedUpdate(nullptr, nullptr);
    // The yaw is kept in the shared Cameras state and adds up over halted frames. At 65536 units
    // to a turn, 256 is about 1.4 degrees.
    EXPECT_EQ(Cameras.demoYaw, 256); // 128 a frame, truncated
    VuMtx expect;
    ZoMtxRotationY(&expect, 256);
    EXPECT_NEAR(c->matrix.m[0][0], expect.m[0][0], 1e-6f);
    EXPECT_NEAR(c->matrix.m[2][0], expect.m[2][0], 1e-6f);
    ExpectVec({c->matrix.m[3][0], c->matrix.m[3][1], c->matrix.m[3][2], 1}, 9.7f, 1.5f, 2.5f);
    EXPECT_NEAR(c->camera->fov, 0.8f, 1e-6f);
}

} // namespace
