// Sun glints on an object's "carshine" paths: the heading window, the glint's
// place and end fades, the one-segment streak and the path limit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/levels/sunflare.h"
#include "golden.h"
#include "gscfile.h"
#include "gscsample.h"
#include "platform/display/display.h"
#include "ps2video.h"
#include "samplelevel.h"
#include "tests/game/game_frame.h"
#include "zocamera.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zotrig.h"

namespace {

using gametest::GameFrameTest;

// An object scene of glint paths, each with its own points.
struct PathScene {
    std::vector<std::vector<ZoVec>> points;
    std::vector<std::string> names;
    std::vector<ZoGScnSpline> splines;
    ZoGScn scene{};
    void Add(const std::string &name, std::vector<ZoVec> p) {
        names.push_back(name);
        points.push_back(std::move(p));
    }
    ZoGScn *Build() {
        splines.clear();
        for (size_t i = 0; i < points.size(); i++)
            splines.push_back({int16_t(points[i].size()), int16_t(sizeof(ZoVec)), names[i].c_str(),
                               &points[i][0].x});
        scene.splineCount = int32_t(splines.size());
        scene.splines = splines.data();
        return &scene;
    }
};

// A path of n points along -x at z = 2, facing +z with a facing offset of length len.
std::vector<ZoVec> Path(int n, float len = 1.0f) {
    std::vector<ZoVec> p(static_cast<size_t>(n));
    for (int i = 1; i < n; i++)
        p[size_t(i)] = {0.5f - float(i - 1), 0.0f, 2.0f};
    p[0] = {p[1].x, p[1].y, p[1].z + len};
    return p;
}

class SunFlareTest : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        level_.scene = &levelScene_;
        LevelWorld = &level_;
        ZoMtxIdentity(&ZoCameraGetCurrent()->mtx);
        ZoMtxIdentity(&at_);
        // Every heading the engine's arc tangent gives, with a direction that gives it.
        for (int k = 0; k < 65536; k++) {
            const float a = float(k) * 6.2831853f / 65536.0f;
            const ZoVec d = {std::sin(a), 0.0f, std::cos(a)};
            const int h = ZoAtan2Angle(d.x, d.z) & 0xFFFF;
            if (!have_[size_t(h)])
                have_[size_t(h)] = 1, dirs_[size_t(h)] = d;
        }
    }
    void TearDown() override {
        LevelWorld = nullptr;
        GameFrameTest::TearDown();
    }
    // A sun direction and a facing whose headings differ by delta (modulo a turn).
    bool Aim(int delta, ZoVec *face) {
        for (int s = 0; s < 65536; s++) {
            const int f = (s - delta) & 0xFFFF;
            if (have_[size_t(s)] && have_[size_t(f)]) {
                SunFlare.sun = dirs_[size_t(s)];
                *face = dirs_[size_t(f)];
                return true;
            }
        }
        return false;
    }
    // A fresh one-path scene facing face; the glints of one draw.
    int Glints(int n, const ZoVec &face, SunFlareGlint *g, ZoPrimVtx *v, float len = 1.0f) {
        scene_ = PathScene{};
        std::vector<ZoVec> p = Path(n);
        p[0] = {p[1].x + face.x * len, p[1].y + face.y * len, p[1].z + face.z * len};
        scene_.Add("body_carshine", p);
        SunFlareReset(); // the per-level reset under test
        return SunFlareGlints(&at_, scene_.Build(), g, v);
    }
    LevelRecord level_{};
    ZoGScn levelScene_{};
    VuMtx at_{};
    PathScene scene_;
    std::vector<uint8_t> have_ = std::vector<uint8_t>(65536);
    std::vector<ZoVec> dirs_ = std::vector<ZoVec>(65536);
};

// Near the window's edges the glint has already faded off the path's ends, so
// the window is read on its own as well as through the draw.
TEST_F(SunFlareTest, TheHeadingWindowIsOpenBelowFortyFiveDegrees) {
    struct Case {
        int delta, open, glints;
    } const cases[] = {{8192, 0, 0}, {57344, 0, 0}, {8191, 1, 0},  {57345, 1, 0},
                       {0, 1, 1},    {2000, 1, 1},  {63000, 1, 1}, {32768, 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(SunFlareHeadingOpen(c.delta), c.open) << c.delta;
        ZoVec face{};
        ASSERT_TRUE(Aim(c.delta, &face)) << c.delta;
        SunFlareGlint g[SUNFLARE_PATHS];
        ZoPrimVtx v[SUNFLARE_VERTICES];
        EXPECT_EQ(Glints(4, face, g, v), c.glints) << c.delta;
    }
}

TEST_F(SunFlareTest, TheGlintSitsMidPathAndFadesJustBeyondTheEnds) {
    SunFlareGlint g[SUNFLARE_PATHS];
    ZoPrimVtx v[SUNFLARE_VERTICES];
    ZoVec face{};
    ASSERT_TRUE(Aim(0, &face));
    ASSERT_EQ(Glints(5, face, g, v), 1);
    EXPECT_FLOAT_EQ(g[0].t, 1.5f);
    EXPECT_NEAR(g[0].intensity, 0.3f, 1e-5f); // the path lies along the camera's X axis
    EXPECT_EQ(g[0].at.m[0][0], g[0].intensity);
    // t = (sin delta + 0.5) (n - 2): -0.025 and -0.05 with one segment.
    struct Case {
        float t;
        float share; // of the full intensity; < 0: nothing drawn
    } const cases[] = {{-0.025f, 0.5f}, {-0.05f, -1.0f}, {-0.2f, -1.0f}};
    for (const Case &c : cases) {
        const float s = c.t - 0.5f;
        int best = -1;
        float err = 1.0f;
        for (int d = 65536 - 8191; d < 65536; d++) {
            const float sine = ZoSinTable[(d >> 1) & 0x7FFF];
            if (const float e = std::fabs(sine - s); e < err && (c.share >= 0 || sine <= s))
                err = e, best = d;
        }
        ASSERT_TRUE(Aim(best, &face));
        const float raw = ZoSinTable[(best >> 1) & 0x7FFF] + 0.5f;
        const int n = Glints(3, face, g, v);
        if (c.share < 0) {
            EXPECT_EQ(n, 0) << c.t;
            continue;
        }
        ASSERT_EQ(n, 1) << c.t;
        EXPECT_EQ(g[0].t, 0.0f);
        EXPECT_NEAR(g[0].intensity, 0.3f * (0.05f + raw) / 0.05f, 1e-4f);
        EXPECT_NEAR(g[0].intensity / 0.3f, c.share, 0.01f);
    }
}

// With one segment the streak runs along the chord, shrunk by t and 1 - t,
// whatever the intensity.
TEST_F(SunFlareTest, AOneSegmentPathUsesItsChord) {
    SunFlareGlint g[SUNFLARE_PATHS];
    ZoPrimVtx v[SUNFLARE_VERTICES];
    ZoVec face{};
    for (float len : {1.0f, 3.0f}) {
        ASSERT_TRUE(Aim(2000, &face));
        ASSERT_EQ(Glints(3, face, g, v, len), 1);
        const float t = g[0].t;
        ASSERT_GT(t, 0.0f);
        ASSERT_LT(t, 1.0f);
        const ZoVec along = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
        EXPECT_NEAR(along.x, -2 * 0.215f * t * (1 - t), 1e-5f) << len; // the chord runs along -x
        EXPECT_NEAR(along.y, 0.0f, 1e-6f);
        EXPECT_NEAR(along.z, 0.0f, 1e-6f);
        const ZoVec across = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
        EXPECT_NEAR(std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z),
                    2 * 0.01f * t * (1 - t), 1e-5f);
    }
}

TEST_F(SunFlareTest, OnlyTheFirstThirtyTwoPathsAndNoShortOnes) {
    ZoVec face{};
    ASSERT_TRUE(Aim(0, &face));
    PathScene many;
    many.Add("carshine_short", {{0, 0, 1}, {0, 0, 0}}); // two points: skipped
    for (int i = 0; i < 40; i++)
        many.Add("CarShine" + std::to_string(i), Path(4));
    SunFlareReset(); // the per-level reset under test
    SunFlareGlint g[SUNFLARE_PATHS];
    ZoPrimVtx v[SUNFLARE_VERTICES];
    const int n = SunFlareGlints(&at_, many.Build(), g, v);
    EXPECT_EQ(SunFlare.pathCount, 32);
    EXPECT_EQ(n, 31);
    EXPECT_EQ(many.points[0][0].z, 1.0f); // its facing point is left as it was
    // Prepared once: the facing offsets stay, a second scene is not looked at.
    EXPECT_EQ(many.points[1][0].z, 1.0f);
    PathScene other;
    other.Add("carshine", Path(4));
    EXPECT_EQ(SunFlareGlints(&at_, other.Build(), g, v), 31);
    EXPECT_EQ(many.points[1][0].z, 1.0f);
    EXPECT_EQ(other.points[0][0].z, 3.0f);
}

TEST_F(SunFlareTest, NothingWithoutALevelSceneOrAnObjectScene) {
    SunFlareGlint g[SUNFLARE_PATHS];
    ZoPrimVtx v[SUNFLARE_VERTICES];
    PathScene s;
    s.Add("carshine", Path(4));
    SunFlareReset(); // the per-level reset under test
    EXPECT_EQ(SunFlareGlints(&at_, nullptr, g, v), 0);
    level_.scene = nullptr;
    EXPECT_EQ(SunFlareGlints(&at_, s.Build(), g, v), 0);
    EXPECT_EQ(SunFlare.prepared, 0);
    LevelWorld = nullptr;
    SunFlareDraw(&at_, s.Build());
    EXPECT_EQ(SunFlare.prepared, 0);
}

// Three paths across the view, their glints at three places along them: the
// streaks as drawn (no "sunflare" special in the level scene).
TEST_F(SunFlareTest, TheStreaksOfThreeGlints) {
    // One heading for all; paths of one, two and three segments put their
    // glints at different places along them.
    ZoVec face{};
    ASSERT_TRUE(Aim(1500, &face));
    PathScene s;
    const int points[3] = {3, 4, 5};
    for (int k = 0; k < 3; k++) {
        std::vector<ZoVec> p = Path(points[k]);
        for (ZoVec &v : p) // near the camera, so that the thin streaks show
            v = {0.4f * v.x + 0.3f, v.y + 0.06f * float(k - 1), v.z - 1.4f};
        p[0] = {p[1].x + face.x, p[1].y + face.y, p[1].z + face.z};
        s.Add("carshine" + std::to_string(k), p);
    }
    SunFlareReset(); // the per-level reset under test
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80201008, 1.0f);
    SunFlareDraw(&at_, s.Build());
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    EXPECT_EQ(SunFlare.pathCount, 3);
    SunFlareGlint g[SUNFLARE_PATHS];
    ZoPrimVtx v[SUNFLARE_VERTICES];
    ASSERT_EQ(SunFlareGlints(&at_, &s.scene, g, v), 3);
    EXPECT_LT(g[0].t, g[1].t);
    EXPECT_LT(g[1].t, g[2].t);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, px.data());
    EXPECT_GOLDEN("sunflare_streaks.bmp", std::string(bmp.begin(), bmp.end()));
}

// The same glints with the level's "sunflare" special: a glow square at
// each glint, scaled by its intensity, over the streaks.
TEST_F(SunFlareTest, TheFlareGlowsAtEachGlint) {
    std::vector<uint8_t> bytes;
    const std::vector<zotools::GscStripVertex> glow = {{-0.2f, -0.2f, 0, 0, 0, 0xFF, 0xC0, 0x40},
                                                       {0.2f, -0.2f, 0, 0, 0, 0xFF, 0xC0, 0x40},
                                                       {-0.2f, 0.2f, 0, 0, 0, 0xFF, 0xF0, 0xA0},
                                                       {0.2f, 0.2f, 0, 0, 0, 0xFF, 0xF0, 0xA0}};
    zotools::GscStripBatch(&bytes, glow, false);
    zotools::PutTag(&bytes, zotools::GSC_TAG_RET, 0, 0);
    void *packet = ZO_MALLOC(int(bytes.size()));
    std::memcpy(packet, bytes.data(), bytes.size());
    ZoMtl *mtl = ZoMtlCreate(1);
    mtl->texture = 0;
    mtl->attr = ZoMtlSet(mtl->attr, ZOMTL_A_LIGHTING, 2);
    ZoMtlUpdate(mtl);
    ZoGeom geom{};
    geom.mtl = mtl;
    geom.packet = packet;
    ZoGobj object{};
    object.geom = &geom;
    for (int k = 0; k < 3; k++)
        object.min[k] = -0.2f, object.max[k] = 0.2f;
    ZoGobj *objects[1] = {&object};
    ZoGScnInstance instance{};
    ZoMtxIdentity(&instance.matrix);
    ZoSpecialRec special{};
    special.name = "sunflare";
    special.instance = reinterpret_cast<ZoSpecialInstRec *>(&instance);
    levelScene_.objectCount = 1;
    levelScene_.objects = objects;
    levelScene_.instanceCount = 1;
    levelScene_.instances = &instance;
    levelScene_.specialCount = 1;
    levelScene_.specials = &special;
    ZoVec face{};
    ASSERT_TRUE(Aim(1500, &face));
    PathScene s;
    const int points[3] = {3, 4, 5};
    for (int k = 0; k < 3; k++) {
        std::vector<ZoVec> p = Path(points[k]);
        for (ZoVec &v : p)
            v = {0.4f * v.x + 0.3f, v.y + 0.06f * float(k - 1), v.z - 1.4f};
        p[0] = {p[1].x + face.x, p[1].y + face.y, p[1].z + face.z};
        s.Add("carshine" + std::to_string(k), p);
    }
    SunFlareReset(); // the per-level reset under test
    ASSERT_NE(SunFlare.flare.scene, nullptr);
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginScene(-1, -2, 0); // no field offset: the same rows every frame
    ZoRndrClear(0xB00, 0x80201008, 1.0f);
    SunFlareDraw(&at_, s.Build());
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    int glowing = 0;
    for (uint32_t p : px)
        glowing += (p & 0xFF) == 0xFF; // the glow's full red
    EXPECT_GT(glowing, 20);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, px.data());
    EXPECT_GOLDEN("sunflare_glints.bmp", std::string(bmp.begin(), bmp.end()));
    levelScene_ = ZoGScn{};
    ZO_FREE(packet);
}

// The sample level is its own polished object: its "carshine" path before
// the wall, seen across from the walk, glints halfway along it under the
// level's "sunflare" glow; the level's face-on glint is one the scene draws.
TEST_F(SunFlareTest, TheSampleLevelsGlintPathDraws) {
    const std::vector<uint8_t> file = zotools::SampleLevelScene();
    constexpr int kSceneBytes = 1 << 20;
    auto *memory = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
    uint32_t sceneTop = uint32_t(uintptr_t(memory));
    ZoGScn *scene =
        ZoGScnReadFromMem(&sceneTop, sceneTop + kSceneBytes, file.data(), int32_t(file.size()));
    ASSERT_NE(scene, nullptr);
    level_.scene = scene;
    ZoHSpecial glint{};
    ASSERT_EQ(ZoSpecialFind(scene, &glint, "FaceOnGlint01", 0), 1);
    EXPECT_EQ(ZoSpecialGetVisible(&glint), 1);
    // Looking along +x at the path's middle, the camera's X axis along -z.
    ZoCamera camera = *ZoCameraGetCurrent();
    ZoMtxIdentity(&camera.mtx);
    camera.mtx.m[0][0] = 0, camera.mtx.m[0][2] = -1;
    camera.mtx.m[2][0] = 1, camera.mtx.m[2][2] = 0;
    camera.mtx.m[3][0] = 7.0f, camera.mtx.m[3][1] = 2.0f, camera.mtx.m[3][2] = -1.6f;
    ZoCameraSet(&camera);
    SunFlareReset(); // the per-level reset under test
    ASSERT_NE(SunFlare.flare.scene, nullptr);
    SunFlareGlint g[SUNFLARE_PATHS];
    ZoPrimVtx v[SUNFLARE_VERTICES];
    ASSERT_EQ(SunFlareGlints(&ZoMtxIdentityConst, scene, g, v), 1);
    EXPECT_EQ(SunFlare.pathCount, 1);
    EXPECT_NEAR(g[0].t, 1.0f, 1e-3f);                  // the path faces the sun's heading
    EXPECT_NEAR(g[0].intensity, 0.3f * 3.0f, 1e-3f);   // across the view, a facing offset of 3
    EXPECT_NEAR(g[0].at.m[3][0], 9.8f - 0.02f, 1e-4f); // lifted towards the camera
    EXPECT_NEAR(g[0].at.m[3][2], -1.6f, 1e-4f);
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginScene(-1, -2, 0); // no field offset: the same rows every frame
    ZoRndrClear(0xB00, 0x80201008, 1.0f);
    SunFlareDraw(&ZoMtxIdentityConst, scene); // the paths as prepared above
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    int glowing = 0;
    for (uint32_t p : px)
        glowing += (p & 0xFF) > 0x80; // the glow's red over the dark clear
    EXPECT_GT(glowing, 20);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, px.data());
    EXPECT_GOLDEN("sunflare_sample.bmp", std::string(bmp.begin(), bmp.end()));
    level_.scene = &levelScene_;
    ZoGScnDestroy(scene);
    ZO_FREE(memory);
}

} // namespace
