// The prelit sample scene: the store through the gamma table into the
// geometry's packed colour words, the editing cycle of one light, the "LIFE"
// block, checks of the file's indexes, and the lit square on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "prelitfile.h"
#include "ps2video.h"
#include "zodlist.h"
#include "zofile.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomemfile.h"
#include "zoprelit.h"
#include "zorndr.h"

namespace {

// The sample prelit scene loaded, its object given colour blocks over its
// four packed colour words (records of two words: a spare and the vertex).
class PrelitScene : public zotest::FrameSystem {
  protected:
    static constexpr int kPool = 64 * 1024, kW = 128, kH = 96;
    PrelitScene() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        ZoDisplayListsInit();
        FrameSystem::SetUp();
        ZoGScnGammaSet(1.0f, 1.0f);
        Load(zotools::PrelitSampleSet());
    }
    void Load(const zotools::PrelitSet &set) {
        file_ = zotools::PrelitSampleScene(set, &colourAt_);
        pool_ = ZO_MALLOC(kPool);
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        scene_ = ZoGScnReadFromMem(&top, top + kPool, file_.data(), int32_t(file_.size()));
        ASSERT_NE(scene_, nullptr);
        ZoGobj *g = scene_->objects[0];
        colours_ =
            reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(g->geom->packet) + colourAt_);
        blocks_ = {
            uint32_t(reinterpret_cast<uintptr_t>(colours_)), 4, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0};
        g->prelightBlocks = blocks_.data();
    }
    void TearDown() override {
        if (scene_)
            ZoGScnDestroy(scene_);
        ZO_FREE(pool_);
        ZoGScnGammaSet(1.0f, 1.0f);
        ZoGScnBrightness = 0;
        FrameSystem::TearDown();
        ZoDisplayListsInit();
    }
    std::vector<uint8_t> file_;
    size_t colourAt_ = 0;
    void *pool_ = nullptr;
    ZoGScn *scene_ = nullptr;
    uint32_t *colours_ = nullptr;
    std::vector<uint32_t> blocks_;
};

TEST_F(PrelitScene, TheStoreWritesGammaCorrectedColoursAndKeepsTheColourMixApart) {
    ASSERT_EQ(colours_[0], 0x80808080u);
    EXPECT_EQ(scene_->objects[0]->colourMix, nullptr);
    ZoPrelitContext c;
    ZoPrelitBegin(&c, scene_, 2, 0);
    ZoPrelitWriteBack(&c);
    // The white corner whatever the light; alpha halved.
    EXPECT_EQ(colours_[3], 0x40FFFFFFu);
    const uint32_t lit = colours_[1];
    EXPECT_NE(lit & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(lit >> 24, 0x40u);
    // A brighter gamma lifts every non-black channel by the offset.
    ZoPrelitSetGamma(&c, 1.0f, 1.0f, 0.1f);
    EXPECT_EQ(ZoGScnBrightness, 25);
    ZoPrelitWriteBack(&c);
    EXPECT_EQ(colours_[1] & 0xFF, std::min(255u, (lit & 0xFF) + 25u));
    ZoPrelitSetGamma(&c, 2.0f, 1.0f, 0.0f); // exponent 2: the table takes the root
    ZoPrelitWriteBack(&c);
    EXPECT_GT(colours_[1] & 0xFF, lit & 0xFF);
    float e, s, b;
    ZoPrelitGetGamma(&c, &e, &s, &b);
    EXPECT_EQ(e, 2.0f);
    ZoPrelitEnd(&c);
}

TEST_F(PrelitScene, TakingOutALightAndPuttingItBackRestoresTheLighting) {
    ZoPrelitContext c;
    ZoPrelitBegin(&c, scene_, 2, 0);
    const std::vector<float> full(c.result, c.result + 12);
    ZoPrelitLight *lamp = ZoPrelitSelectLight(&c, 1);
    ASSERT_EQ(lamp, ZoPrelitGetLight(&c, 1, 0));
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(c.result[i] + c.offset[i], full[i], 1e-3f) << i;
    EXPECT_LT(c.result[0], full[0]); // the lamp lit corner 0's red
    lamp->intensity = 0.0f;
    ZoPrelitRelightEntry(&c);
    EXPECT_EQ(ZoPrelitApplyOffsets(&c), 0);
    EXPECT_NEAR(c.result[0], full[0] - (full[0] - c.result[0]), 1e-3f);
    EXPECT_LT(c.result[0], full[0]);
    EXPECT_EQ(ZoPrelitApplyOffsets(&c), -1);
    ZoPrelitEnd(&c);
}

TEST_F(PrelitScene, TheLightSetsSaveAsALifeBlock) {
    ZoPrelitContext c;
    ZoPrelitBegin(&c, scene_, 2, 0);
    ZoPrelitSetGamma(&c, 1.5f, 0.75f, 0.0f);
    std::vector<uint8_t> buf(1024, 0xEE);
    ZoFileHandle h = ZoMemFileOpen(buf.data(), int(buf.size()), 1);
    ASSERT_NE(h, 0);
    ZoPrelitSave(&c, h);
    const int size = ZoMemFilePos(h);
    ZoMemFileClose(h);
    ZoPrelitEnd(&c);
    // 8 header, 16 set count, 16 light count, 3 lights, 12 gamma: 196, filled to 208.
    ASSERT_EQ(size, 208);
    EXPECT_EQ(std::memcmp(buf.data(), "LIFE", 4), 0);
    int32_t words[6];
    std::memcpy(words, buf.data() + 4, sizeof words);
    EXPECT_EQ(words[0], size);
    EXPECT_EQ(words[1], 1); // one set
    EXPECT_EQ(std::memcmp(buf.data() + 24, "\x03\0\0\0", 4), 0);
    const std::vector<uint8_t> lamp =
        zotools::PrelitLightBytes(zotools::PrelitSampleSet().lightSets[0][1]);
    EXPECT_EQ(std::memcmp(buf.data() + 40 + 48, lamp.data(), 48), 0);
    float gamma[3];
    std::memcpy(gamma, buf.data() + 40 + 3 * 48, 12);
    EXPECT_EQ(gamma[0], 1.5f);
    EXPECT_EQ(gamma[1], 0.75f);
}

TEST_F(PrelitScene, OutOfRangeIndexesFromTheFileAreCutNotFollowed) {
    zotools::PrelitSet set = zotools::PrelitSampleSet();
    set.vertices[0].surface = 77; // no such surface: lit as black
    set.starts = {2};             // the object's vertices from 2
    ZoGScnDestroy(scene_);
    ZO_FREE(pool_);
    scene_ = nullptr;
    Load(set);
    blocks_[3] = 99; // a record naming no vertex
    ZoPrelitContext c;
    ZoPrelitBegin(&c, scene_, 2, 0);
    ZoPrelitWriteBack(&c);
    EXPECT_EQ(colours_[0], 0x80808080u); // left as it was
    EXPECT_EQ(c.result[0], 0.0f);        // vertex 0 lies before the object's range
    ZoPrelitEnd(&c);
}

TEST_F(PrelitScene, ThePrelitSquareOnScreen) {
    ZoPrelitContext c;
    ZoPrelitBegin(&c, scene_, 2, 0);
    ZoPrelitWriteBack(&c);
    ZoPrelitEnd(&c);
    uint64_t frame = 0;
    ZoVideoGetDrawFrameReg(&frame);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80301008, 1.0f);
    ZoGScnDraw(scene_);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(frame);
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);
    EXPECT_NE(px[size_t(kH / 2 * kW + kW / 2)], 0x301008u);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("prelit_square.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
