/*
 * Makes a fixture camera current, reads back what the camera module derives from it, and sends
 * boxes, points and spheres through the culling calls. A typical test edits camera_ first and then
 * calls MakeCurrent, because the getters and clip calls answer from the state derived at that
 * moment. The box calls answer 0 for culled, 1 for inside and 2 for crossing. The state stack, the
 * view reference and the frozen camera are module state that lasts between calls, so the order of
 * steps in their tests matters.
 */
#include "zocamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "camera_fixture.h"
#include "fatal_trap.h"
#include "zodlist.h"
#include "zorndr.h"

namespace {

using zotest::CameraTest;

float TableTan(float fov) {
    // The factor gives half of fov in units of 65536 to the turn; the shift makes that a table
    // index, and adding 16384, a quarter turn, makes the sine a cosine. For 0.75, a is 3911 and
    // the indices are 1955 and 10147. std::tan(0.375) would move the cotangent by about 0.001,
    // past the 1e-5 tolerances below.
    const int a = int(fov * 5215.189f);
    return ZoSinTable[(a >> 1) & 32767] / ZoSinTable[((a + 16384) >> 1) & 32767];
}

TEST_F(CameraTest, MakeCurrentDerivesMatricesAndSlopes) {
    camera_->mtx.m[3][2] = -2.0f; // two units behind the origin
    const int changes = ZoRndrStatCurrent()->state.cameraVersion;
    MakeCurrent();
    const float t = TableTan(0.75f), cot = 1.0f / t;
    const VuMtx *p = ZoCameraGetProjMtx();
    EXPECT_NEAR(p->m[0][0], 0.75f * cot, 1e-5);
    EXPECT_NEAR(p->m[1][1], cot, 1e-5);
    // Near is 0.15 and far 10000: with w = z, depth becomes q * (1 - 0.15 / z), which is 0 at the
    // near plane and 1 at the far one.
    const float q = 10000.0f / (10000.0f - 0.15f);
    EXPECT_NEAR(p->m[2][2], q, 1e-6);
    EXPECT_FLOAT_EQ(p->m[2][3], 1.0f);
    EXPECT_NEAR(p->m[3][2], -q * 0.15f, 1e-6);
    EXPECT_FLOAT_EQ(p->m[3][3], 0.0f);
    EXPECT_FLOAT_EQ(ZoCameraGetViewMtx()->m[3][2], 2.0f);
    float sx, sy, gx, gy;
    ZoCameraGetFrustumSlopes(&sx, &sy);
    ZoCameraGetGuardSlopes(&gx, &gy);
    EXPECT_NEAR(sx, t / 0.75f, 1e-6);
    EXPECT_NEAR(sy, t, 1e-6);
    EXPECT_NEAR(gx, sx * 4096.0f / 512.0f, 1e-5);
    EXPECT_NEAR(gy, sy * 4096.0f / 448.0f, 1e-5);
    // The frustum plane matrix keeps x <= sx z: a point on that edge is at 0.
    const VuMtx *f = ZoCameraGetFrustumPlaneMtx();
    // Column 0 holds one plane, its coefficients down the rows. Dividing by the normal's length
    // makes the result a true distance, positive inside.
    const float a = 1.0f / std::sqrt(1.0f + sx * sx);
    EXPECT_NEAR(f->m[0][0], -a, 1e-6);
    EXPECT_NEAR(f->m[2][0], sx * a, 1e-6);
    EXPECT_EQ(ZoRndrStatCurrent()->state.cameraVersion, changes + 1);
    // The renderer got the same world-screen matrix.
    EXPECT_EQ(std::memcmp(ZoRndrGetViewMatrix(0), ZoCameraGetWorldScreenMtx(), 64), 0);
}

TEST_F(CameraTest, ClipFarMovesOnlyTheClipMatrices) {
    camera_->clipfar = 500.0f;
    MakeCurrent();
    for (const VuMtx *m : {ZoCameraGetClipMtx()}) {
        float out[4];
        // With far at 500 this point maps almost exactly to 1; with the projection's 10000 it
        // would map to about 0.9997 and miss the 1e-4 tolerance.
        const ZoVec far = {0.0f, 0.0f, 499.9f};
        ZoVecMtxTransform4(out, &far, m);
        EXPECT_NEAR(out[2] / out[3], 1.0f, 1e-4);
    }
    EXPECT_NEAR(ZoCameraGetProjMtx()->m[2][2], 10000.0f / (10000.0f - 0.15f), 1e-6);
    const ZoVec lo = {-1, -1, 600}, hi = {1, 1, 601};
    float nearest;
    EXPECT_EQ(ZoCameraClipBox(&lo, &hi, nullptr, 0, &nearest, 0.0f), 1); // farclip 10000
    // A last argument other than zero replaces the far distance for this call: the box starts at
    // 600, beyond 550.
    EXPECT_EQ(ZoCameraClipBox(&lo, &hi, nullptr, 0, &nearest, 550.0f), 0);
}

TEST_F(CameraTest, BoxBeforeTheNearPlaneAndTheNearFlag) {
    MakeCurrent();
    // The box ends at z = 0.1, short of the near plane at 0.15, so it is culled until flag value 2
    // leaves the near test out.
    const ZoVec lo = {-0.01f, -0.01f, -1.0f}, hi = {0.01f, 0.01f, 0.1f};
    float nearest = 0;
    EXPECT_EQ(ZoCameraClipBox(&lo, &hi, nullptr, 0, &nearest, 0.0f), 0);
    EXPECT_FLOAT_EQ(nearest, -1.0f); // stored even when culled
    EXPECT_EQ(ZoCameraClipBox(&lo, &hi, nullptr, 2, &nearest, 0.0f), 2);
    // Wholly behind: the side planes still cull it without the near test.
    const ZoVec blo = {-0.1f, -0.1f, -5.0f}, bhi = {0.1f, 0.1f, -4.0f};
    EXPECT_EQ(ZoCameraClipBox(&blo, &bhi, nullptr, 0, &nearest, 0.0f), 0);
    EXPECT_EQ(ZoCameraClipBox(&blo, &bhi, nullptr, 2, &nearest, 0.0f), 0);
    EXPECT_EQ(ZoCameraClipBox(&blo, &bhi, &ZoMtxIdentityConst, 0, &nearest, 0.0f), 0);
}

TEST_F(CameraTest, GuardBandByFlagBitZero) {
    MakeCurrent();
    float sx, sy;
    ZoCameraGetFrustumSlopes(&sx, &sy);
    // At depth 10 the left view edge lies near x = -5.25, and the box reaches half a unit to
    // either side. The guard edge is eight times further out, so the box is inside the guard band
    // but crosses the true frustum, which flag value 1 selects.
    const float edge = -sx * 10.0f;
    const ZoVec lo = {edge - 0.5f, -0.1f, 10.0f}, hi = {edge + 0.5f, 0.1f, 10.5f};
    float nearest;
    EXPECT_EQ(ZoCameraClipBox(&lo, &hi, nullptr, 0, &nearest, 0.0f), 1);
    EXPECT_EQ(ZoCameraClipBox(&lo, &hi, nullptr, 1, &nearest, 0.0f), 2);
    EXPECT_EQ(ZoCameraClipBox(&lo, &hi, &ZoMtxIdentityConst, 0, &nearest, 0.0f), 1);
    // The console test says the same with its exact flag.
    const float mn[3] = {lo.x, lo.y, lo.z}, mx[3] = {hi.x, hi.y, hi.z};
    EXPECT_EQ(ZoCameraClipTestBox(mn, mx, nullptr, 0), 1);
    EXPECT_EQ(ZoCameraClipTestBox(mn, mx, nullptr, 1), 2);
}

TEST_F(CameraTest, ConsoleBoxCodes) {
    MakeCurrent();
    // At z = 9000 the guard band reaches about 37800 sideways, well short of 1e5. No corner is
    // inside, yet the box must not be culled.
    const float huge[3] = {-1e5f, -1e5f, 1.0f}, hugeMax[3] = {1e5f, 1e5f, 9000.0f};
    EXPECT_EQ(ZoCameraClipTestBox(huge, hugeMax, nullptr, 0), 2); // holds the guard volume
    // A thin slab across the view, its ends beyond opposite sides: not all beyond one.
    const float slabMin[3] = {-100, -0.1f, 10}, slabMax[3] = {100, 0.1f, 10.1f};
    EXPECT_EQ(ZoCameraClipTestBox(slabMin, slabMax, nullptr, 1), 2);
    const float behindMin[3] = {-1, -1, -10}, behindMax[3] = {1, 1, -9};
    EXPECT_EQ(ZoCameraClipTestBox(behindMin, behindMax, nullptr, 0), 0);
    const float farMin[3] = {-1, -1, 20000}, farMax[3] = {1, 1, 20001};
    EXPECT_EQ(ZoCameraClipTestBox(farMin, farMax, nullptr, 0), 0);
    const float inMin[3] = {-0.5f, -0.5f, 10}, inMax[3] = {0.5f, 0.5f, 11};
    EXPECT_EQ(ZoCameraClipTestBox(inMin, inMax, nullptr, 1), 1);
    // A local matrix moves the box first: pushed behind the camera it is culled.
    VuMtx back = ZoMtxIdentityConst;
    back.m[3][2] = -30.0f;
    EXPECT_EQ(ZoCameraClipTestBox(inMin, inMax, &back, 1), 0);
}

TEST_F(CameraTest, CentreExtentIgnoresNearCrossingAndTakesFar) {
    MakeCurrent();
    const ZoVec c = {0, 0, 0.3f}, e = {0.01f, 0.01f, 0.2f}; // 0.1 to 0.5 deep
    // The near plane at 0.15 cuts this depth range, yet the answer stays 1; a box wholly behind
    // the camera still gives 0 below.
    EXPECT_EQ(ZoCameraClipCentreExtent(&c, &e, 0.0f), 1);
    const ZoVec farC = {0, 0, 700}, farE = {1, 1, 1};
    EXPECT_EQ(ZoCameraClipCentreExtent(&farC, &farE, 0.0f), 1);
    EXPECT_EQ(ZoCameraClipCentreExtent(&farC, &farE, 500.0f), 0);
    EXPECT_EQ(ZoCameraClipCentreExtent(&farC, &farE, 0.0f), 1); // restored
    const ZoVec behind = {0, 0, -10};
    EXPECT_EQ(ZoCameraClipCentreExtent(&behind, &farE, 0.0f), 0);
}

TEST_F(CameraTest, OutcodesDistancesAndSpheres) {
    MakeCurrent();
    EXPECT_EQ(ZoCameraPointsOutcode(nullptr, 0, nullptr), -1);
    const ZoVec left[2] = {{-100, 0, 1}, {-50, 0, 2}};
    EXPECT_EQ(ZoCameraPointsOutcode(left, 2, nullptr), 1);
    const ZoVec p = {0, 3, 0};
    // This is the squared distance, 3 * 3 = 9, with no root taken; ZoCameraRangeTo gives the plain
    // 3.
    EXPECT_FLOAT_EQ(ZoCameraDistanceTo(&p), 9.0f);
    EXPECT_FLOAT_EQ(ZoCameraRangeTo(&p), 3.0f);
    const ZoVec ahead = {0, 0, 10};
    EXPECT_EQ(ZoCameraSphereCulled(&ahead, &ZoMtxIdentityConst, 1.0f), 0);
    const ZoVec back = {0, 0, -10};
    EXPECT_EQ(ZoCameraSphereCulled(&back, &ZoMtxIdentityConst, 1.0f), 1);
    EXPECT_EQ(ZoCameraPointInView(&ahead), 1);
    EXPECT_EQ(ZoCameraPointInView(&back), 0);
}

TEST_F(CameraTest, ViewReferenceIsThePointAndTheUnitVectorFromTheCamera) {
    camera_->mtx.m[3][0] = 1, camera_->mtx.m[3][1] = 2, camera_->mtx.m[3][2] = 3;
    MakeCurrent();
    // In the second case (-2, 6, 3) - (1, 2, 3) = (-3, 4, 0) has length 5, hence (-0.6, 0.8, 0).
    // At the camera's own position there is no direction to normalise, so the forward axis stands
    // in, as it does when no point is given.
    struct {
        const char *what;
        bool given;
        ZoVec position, point, vector;
    } const cases[] = {
        {"a point ahead", true, {1, 2, 7}, {1, 2, 7}, {0, 0, 1}},
        {"a point aside", true, {-2, 6, 3}, {-2, 6, 3}, {-0.6f, 0.8f, 0}},
        {"the camera's own position", true, {1, 2, 3}, {1, 2, 3}, {0, 0, 1}},
        {"none", false, {}, {1, 2, 3}, {0, 0, 1}},
    };
    for (const auto &c : cases) {
        ZoViewReferenceSet(c.given ? &c.position : nullptr);
        ZoVec point, vector;
        ZoViewReferenceGet(&point, &vector);
        EXPECT_FLOAT_EQ(point.x, c.point.x) << c.what;
        EXPECT_FLOAT_EQ(point.y, c.point.y) << c.what;
        EXPECT_FLOAT_EQ(point.z, c.point.z) << c.what;
        EXPECT_NEAR(vector.x, c.vector.x, 1e-6f) << c.what;
        EXPECT_NEAR(vector.y, c.vector.y, 1e-6f) << c.what;
        EXPECT_NEAR(vector.z, c.vector.z, 1e-6f) << c.what;
    }
    ZoViewReferenceGet(nullptr, nullptr);
    ZoCameraResetAll();
    ZoVec point, vector;
    ZoViewReferenceGet(&point, &vector);
    EXPECT_EQ(point.x + point.y + point.z + vector.x + vector.y + vector.z, 0.0f);
}

TEST_F(CameraTest, ViewOnlyModeKeepsTheProjectionSide) {
    MakeCurrent();
    const VuMtx proj = *ZoCameraGetProjMtx();
    // Both the lens and the position change, but mode 1 takes over the position alone, so the
    // projection must stay the same bit for bit.
    camera_->fov = 1.2f;
    camera_->mtx.m[3][0] = 4.0f;
    ZoCameraSetEx(camera_, 1);
    EXPECT_EQ(std::memcmp(ZoCameraGetProjMtx(), &proj, 64), 0);
    EXPECT_FLOAT_EQ(ZoCameraGetViewMtx()->m[3][0], -4.0f);
    // The clip matrix moved with the view: the camera's own position lies at x = 0.
    float out[4];
    const ZoVec ahead = {4.0f, 0.0f, 10.0f};
    ZoVecMtxTransform4(out, &ahead, ZoCameraGetClipMtx());
    EXPECT_NEAR(out[0], 0.0f, 1e-5);
    VuMtx other;
    ZoCameraClipMtxFor(&other, ZoCameraGetViewMtx(), camera_, 1);
    EXPECT_EQ(std::memcmp(&other, ZoCameraGetClipMtx(), 64), 0);
}

TEST_F(CameraTest, ProjectionRecordIsBuiltOnceWhenReused) {
    ZoCameraProjRec rec{};
    rec.farZ = 100.0f;
    rec.nearZ = 1.0f;
    rec.xScale = rec.yScale = 1.0f;
    // Reuse is asked for, but bit 0 of the flags is still clear, so the projection is built
    // anyway: 2 / (100 - 1).
    ZoCameraProjRecUpdate(&rec, camera_, 1);
    EXPECT_EQ(rec.flags & 1, 1u);
    EXPECT_FLOAT_EQ(rec.projection.m[2][2], 2.0f / 99.0f);
    EXPECT_FLOAT_EQ(rec.projection.m[3][2], -2.0f / 99.0f);
    rec.farZ = 50.0f;
    camera_->mtx.m[3][2] = -5.0f;
    ZoCameraProjRecUpdate(&rec, camera_, 1); // reused: projection kept, result follows the camera
    EXPECT_FLOAT_EQ(rec.projection.m[2][2], 2.0f / 99.0f);
    EXPECT_FLOAT_EQ(rec.result.m[3][3], 5.0f);
    ZoCameraProjRecUpdate(&rec, camera_, 0);
    EXPECT_FLOAT_EQ(rec.projection.m[2][2], 2.0f / 49.0f);
}

TEST_F(CameraTest, StackHoldsSixteenAndRestores) {
    MakeCurrent();
    for (int i = 1; i <= 16; i++)
        EXPECT_EQ(ZoCameraPushState(), i);
    EXPECT_EQ(ZoCameraPushState(), 0);
    camera_->mtx.m[3][0] = 5.0f;
    MakeCurrent();
    // State 1 was saved with x = 0, and restoring it must bring back the derived view matrix as
    // well as the camera. It does not pop: the depth is still 16 at the end.
    ZoCameraRestoreState(1);
    EXPECT_FLOAT_EQ(ZoCameraGetCurrent()->mtx.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(ZoCameraGetViewMtx()->m[3][0], 0.0f);
    ZoCameraRestoreState(17); // nothing
    EXPECT_EQ(ZoCameraStateDepth(), 16);
}

TEST_F(CameraTest, FreezeKeepsTheCameraOfTheFirstCall) {
    camera_->mtx.m[3][0] = 1.0f;
    MakeCurrent();
    ZoCameraCullFreeze(1);
    camera_->mtx.m[3][0] = 2.0f;
    MakeCurrent();
    // The second freeze puts the copy taken by the first back in force instead of taking a new
    // one, so x is 1 again.
    ZoCameraCullFreeze(1);
    EXPECT_FLOAT_EQ(ZoCameraGetCurrent()->mtx.m[3][0], 1.0f);
    ZoCameraUseLive();
    EXPECT_FLOAT_EQ(ZoCameraGetCurrent()->mtx.m[3][0], 2.0f);
    // Passing 0 drops the kept copy, so the next freeze captures x = 2.
    ZoCameraCullFreeze(0);
    ZoCameraCullFreeze(1);
    EXPECT_FLOAT_EQ(ZoCameraGetCurrent()->mtx.m[3][0], 2.0f);
    ZoCameraUseLive();
    ZoCameraCullFreeze(0);
}

TEST_F(CameraTest, ProjectionRefusesDegenerateInput) {
    zotest::FatalTrap trap;
    VuMtx m = ZoMtxIdentityConst;
    // Near equal to far would divide by zero in far / (far - near). The trap counts the fatal
    // report and the test runs on.
    ZoCameraBuildProjection(&m, 0.75f, 0.75f, 1.0f, 1.0f);
    EXPECT_EQ(trap.count(), 1);
    ZoCameraBuildProjection(&m, 0.0f, 0.75f, 1.0f, 100.0f);
    EXPECT_EQ(trap.count(), 2);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f); // nothing built
}

TEST(ClipPlanes, SphereAndBoxAgainstPlanes) {
    VuMtx planes[2];
    // Eight copies of the plane x >= 0.
    for (VuMtx &b : planes)
        for (int j = 0; j < 4; j++) {
            b.m[0][j] = 1;
            b.m[1][j] = b.m[2][j] = b.m[3][j] = 0;
        }
    // The fourth number is the radius. At x = -1 distance plus radius is 0, which still counts as
    // touching; at x = 1 distance minus radius is 0, which already counts as inside.
    const float touching[4] = {-1, 0, 0, 1}, inside[4] = {1, 0, 0, 1},
                crossing[4] = {0.5f, 0, 0, 1};
    EXPECT_EQ(ZoClipSpherePlanes(touching, planes), 2);
    EXPECT_EQ(ZoClipSpherePlanes(inside, planes), 1);
    EXPECT_EQ(ZoClipSpherePlanes(crossing, planes), 2);
    const float far[4] = {-1.5f, 0, 0, 1};
    EXPECT_EQ(ZoClipSpherePlanes(far, planes), 0);
    // Two planes of four floats each, x >= 0 and y >= 0. The first box ends at x = -1, wholly
    // outside the first plane; the second reaches x = 1.
    const float list[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    const float lo[3] = {-2, 1, 1}, hi[3] = {-1, 2, 2}, mid[3] = {1, 2, 2};
    EXPECT_EQ(ZoClipBoxPlanes(list, lo, hi, 2), 0);
    EXPECT_NE(ZoClipBoxPlanes(list, lo, mid, 2), 0);
}

TEST_F(CameraTest, FaceMatricesAndLens) {
    camera_->mtx.m[3][2] = -10.0f;
    MakeCurrent();
    VuMtx m;
    const ZoVec origin = {0, 0, 0};
    ZoCameraFaceMatrix(&m, &origin);
    EXPECT_NEAR(m.m[2][2], -1.0f, 1e-6); // Z points at the camera
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    EXPECT_NEAR(ZoCameraLensFromFov(ZoCameraFovFromLens(35.0f)), 35.0f, 1e-3);
    ZoVec ray;
    ZoCameraScreenRay(&ray, 0, 0);
    EXPECT_FLOAT_EQ(ray.z, 1.0f);
}

} // namespace
