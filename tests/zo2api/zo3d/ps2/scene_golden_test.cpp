// The tool's sample scene, loaded into a lent pool and drawn through its
// display lists with a camera in a scene: the picture in video memory.
#include <gtest/gtest.h>

#include <set>
#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "gscsample.h"
#include "frame_fixture.h"
#include "platform/core/log.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr_vu1.h"
#include "zospecial.h"
#include "zotex.h"
#include "zoviewport.h"

namespace {

constexpr int kW = 128, kH = 96;

class SceneDraw : public zotest::FrameSystem {
  protected:
    static constexpr int kScenePool = 256 * 1024;
    SceneDraw() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        ZoDisplayListsInit();
        FrameSystem::SetUp();
        lent_ = ZO_MALLOC(kScenePool);
    }
    void TearDown() override {
        ZO_FREE(lent_);
        FrameSystem::TearDown();
        ZoDisplayListsInit();
    }
    void *lent_ = nullptr;
    std::vector<uint8_t> file_;
    uint32_t top_ = 0, end_ = 0; // the lent pool's free part after a load

    // The sample scene read into the lent pool.
    ZoGScn *Load(bool textured = false) {
        file_ = zotools::GscSampleScene(textured);
        top_ = uint32_t(reinterpret_cast<uintptr_t>(lent_));
        end_ = top_ + kScenePool;
        return ZoGScnReadFromMem(&top_, end_, file_.data(), int32_t(file_.size()));
    }

    // A frame cleared, drawn by draw and finished: the picture.
    template <typename Fn> std::vector<uint32_t> Picture(Fn draw) {
        uint64_t frame = 0;
        ZoVideoGetDrawFrameReg(&frame);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80301008, 1.0f);
        draw();
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        return FinishedPicture(frame);
    }

    // The sample scene loaded, drawn after a clear and finished: the picture.
    std::vector<uint32_t> Draw(bool textured) {
        ZoGScn *s = Load(textured);
        EXPECT_NE(s, nullptr);
        if (!s || !s->displayScene)
            return {};
        const std::vector<uint32_t> px = Picture([&] { ZoDisplaySceneRender(s->displayScene); });
        ZoGScnDestroy(s);
        return px;
    }

    static void ExpectGoldenPicture(const char *name, const std::vector<uint32_t> &px) {
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        EXPECT_GOLDEN(name, std::string(bmp.begin(), bmp.end()));
    }
};

TEST_F(SceneDraw, TheSampleSceneDrawsThroughItsDisplayLists) {
    const std::vector<uint32_t> px = Draw(false);
    ASSERT_EQ(px.size(), size_t(kW * kH));
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);                   // the clear outside the square
    EXPECT_NE(px[size_t(kH / 2 * kW + kW / 2)], 0x301008u); // the square at the centre
    ExpectGoldenPicture("sample_scene.bmp", px);
}

TEST_F(SceneDraw, TheTexturedSampleUploadsItsTextureThroughItsList) {
    const std::vector<uint32_t> px = Draw(true);
    ASSERT_EQ(px.size(), size_t(kW * kH));
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);
    // The square's white corner texels and its checker colours.
    std::set<uint32_t> colours(px.begin(), px.end());
    EXPECT_TRUE(colours.count(0xFFFFFFu)) << colours.size();
    ExpectGoldenPicture("sample_scene_textured.bmp", px);
}

// The sample's "Door_1" display instance drawn as a special at two matrices
// beside the scene's own square: each draw a per-frame region of the block.
TEST_F(SceneDraw, ASpecialDrawsAtTwoMatricesInAFrame) {
    ZoGScn *s = Load();
    ASSERT_NE(s, nullptr);
    ZoHSpecial door;
    ASSERT_EQ(ZoSpecialFind(s, &door, "door_1", 0), 1);
    ASSERT_NE(door.instance, nullptr);
    VuMtx at[2] = {ZoMtxIdentityConst, ZoMtxIdentityConst};
    at[0].m[3][0] = -2.5f;
    at[0].m[3][2] = 4.0f;
    at[1].m[3][0] = 2.5f;
    at[1].m[3][2] = 4.0f;
    int r0 = 0, r1 = 0;
    const std::vector<uint32_t> px = Picture([&] {
        ZoDisplaySceneRender(s->displayScene);
        r0 = ZoSpecialDrawAt(&door, &at[0]);
        r1 = ZoSpecialDrawAt(&door, &at[1]);
    });
    ZoGScnDestroy(s);

    EXPECT_NE(r0, 0);
    EXPECT_NE(r1, 0);
    for (int x : {kW / 5, kW - kW / 5}) // a square each side, behind the scene's own
        EXPECT_NE(px[size_t(kH / 2 * kW + x)], 0x301008u) << x;
    ExpectGoldenPicture("special_two_matrices.bmp", px);
}

// The sample's static specials draw through the renderer's object draw and
// burst batches; every burst is closed again.
TEST_F(SceneDraw, StaticSpecialsDrawThroughTheObjectDrawAndBursts) {
    ZoGScn *s = Load();
    ASSERT_NE(s, nullptr);
    ZoHSpecial door;
    ASSERT_EQ(ZoSpecialGetFirst(s, &door, 0), 1);
    ASSERT_NE(door.special, nullptr);
    VuMtx ahead[3] = {ZoMtxIdentityConst, ZoMtxIdentityConst, ZoMtxIdentityConst};
    ahead[1].m[3][2] = -20; // behind the camera
    ahead[2].m[3][0] = -4;  // at the special's own place, the origin
    ZoRndrBeginSceneTarget(-1);
    const ZoGobj *o = s->objects[0];
    const int r = ZoSpecialDrawAt(&door, &ahead[0]);
    EXPECT_NE(r, 0);
    EXPECT_EQ(r, ZoCameraClipTestBox(o->min, o->max, &ahead[0], 0));
    EXPECT_EQ(ZoSpecialDrawAt(&door, &ahead[1]), 0);
    EXPECT_EQ(ZoSpecialClipTest(&door, &ahead[1]), 0);
    EXPECT_NE(ZoSpecialDrawAtLocal(&door, &ahead[2]), 0); // its base matrix (x = 4), then x - 4
    for (int clip : {1, 0}) {
        ZoSpecialDrawManyAt(&door, 3, ahead, clip);
        EXPECT_EQ(ZoRndrBurstObjOpen(), nullptr);
    }
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    ZoGScnDestroy(s);
}

// A line of text leaves the fonts' glyph records in VU1 memory; then, in the
// same frame, the sample scene is drawn by a camera beside its square, looking
// along it, so the square's triangles cross the near plane and are clipped
// into fans, each kicked as a whole packet.
TEST_F(SceneDraw, TheSceneAcrossTheNearPlaneAfterTextIsClippedIntoWholeFans) {
    ZoGScn *s = Load();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->displayScene, nullptr);
    uint8_t *at = reinterpret_cast<uint8_t *>(uintptr_t(top_)); // the font after the scene
    ZoQFntInitDefault(&at, reinterpret_cast<uint8_t *>(uintptr_t(end_)));
    ZoQFntSetCoordMode(1);
    const uint32_t before = hw::LogCount(hw::LogKind::kMisuse);
    // Looking along +x from half a unit before the square's edge, beside its
    // plane (z 4): the square runs from 0.5 behind the camera to 1.5 ahead.
    const VuMtx view = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {-0.5f, 0, 4.5f, 1}}};
    camera_->mtx = view;
    ZoCameraSet(camera_);
    const std::vector<uint32_t> px = Picture([&] {
        ZoQFntSetRenderState(nullptr);
        ZoQFntSetColour(nullptr, 0x80808080);
        ZoQFntSetPos(nullptr, 16.0f * 8, 16.0f * 8, 0.0f);
        ZoQFntPrint(nullptr, "Gg");
        ZoDisplaySceneRender(s->displayScene);
    });
    ZoGScnDestroy(s);
    ZoQFntShutdown();

    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before);
    ASSERT_EQ(px.size(), size_t(kW * kH));
    for (int y : {kH / 2, kH - 1}) // the square's near part at the right edge, the clear left of it
        EXPECT_NE(px[size_t(y * kW + kW - 1)], 0x301008u) << y;
    EXPECT_EQ(px[size_t((kH - 1) * kW + kW / 2)], 0x301008u);
    ExpectGoldenPicture("scene_across_near_plane.bmp", px);
}

TEST_F(SceneDraw, ACopyOfTheSampleSceneDrawsTheSamePictureAndLeavesTheOriginal) {
    ZoGScn *s = Load();
    ASSERT_NE(s, nullptr);
    ZoDisplayScene *original = s->displayScene;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top_));
    ZoDisplayScene *copy = ZoDisplaySceneCopy(original, &cursor);
    ASSERT_NE(copy, nullptr);
    ASSERT_LE(uintptr_t(cursor), end_);
    const std::vector<ZoDmaTag> items(original->items, original->items + original->itemCount);
    const std::vector<uint32_t> px = Picture([&] { ZoDisplaySceneRender(copy); });
    EXPECT_EQ(std::memcmp(items.data(), original->items, items.size() * sizeof(ZoDmaTag)), 0);
    ZoDisplaySceneDestroy(copy);
    for (int k = 0; k < copy->blockCount; k++)
        ZoMtlRelease(copy->materials[k]);
    ZoGScnDestroy(s);
    ExpectGoldenPicture("sample_scene.bmp", px);
}

} // namespace
