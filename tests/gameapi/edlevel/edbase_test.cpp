// The editors' input record, the old-format block writer and the debug
// shapes with the ground query.
#include <cstring>

#include "edlevel_fixture.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/eddraw.h"
#include "line_fixture.h"
#include "zopad.h"
#include "zorndr2d.h"

namespace {

using edtest::EdLevelTest;
using edtest::Report;
using edtest::Trapped;

using EdBase = EdLevelTest;

// Holds one button for 14 frames at 60 per second. The press fires at frame 0 and the repeats at 6
// and 12, which gives the string below; a '?' would mean that repeat held some other mask.
TEST_F(EdBase, RepeatFiresOnThePressAndEverySixthFrame) {
    ZoPad pad{};
    EdInput in;
    const uint32_t cross = 0x40;
    std::string fired;
    for (int frame = 0; frame < 14; frame++) {
        pad.buttons = cross;
        // The press edge is set in the first frame only, so the later marks can come only from the
        // held button.
        pad.pressed = frame == 0 ? cross : 0;
        in.Build(VuVec{1, 2, 3, 1}, &pad, 1 / 60.0f);
        fired += in.repeat == cross ? 'x' : (in.repeat ? '?' : '.');
    }
    EXPECT_EQ(fired, "x.....x.....x.");
    EXPECT_EQ(in.cursor.y, 2);
}

// Build is given the pad itself, and Consume clears the bits there as well, so code reading the
// pad later in the frame does not act on the same press. Of 0x50, consuming 0x40 leaves 0x10.
TEST_F(EdBase, ConsumeHidesButtonsFromThePadToo) {
    ZoPad pad{};
    pad.buttons = pad.pressed = 0x40 | 0x10;
    EdInput in;
    in.Build(VuVec{}, &pad, 0);
    in.Consume(0x40);
    EXPECT_EQ(in.held, 0x10u);
    EXPECT_EQ(in.pressed, 0x10u);
    EXPECT_EQ(pad.buttons, 0x10u);
    EXPECT_EQ(pad.pressed, 0x10u);
}

// The size word counts the header and the padding. An empty block takes 16 bytes; five letters
// after a 16-byte header make 21, padded to 32, so the file ends at 16 + 32 = 48.
TEST_F(EdBase, OldBlocksArePaddedToSixteen) {
    std::vector<uint8_t> buf(256, 0);
    ZoFileHandle f = ZoMemFileOpen(buf.data(), int(buf.size()), 1);
    EdBeginBlock(f, 7);
    EdEndBlock(f);
    EdBeginBlock(f, 9);
    ZoFileWrite(f, "abcde", 5);
    EdEndBlock(f);
    EXPECT_EQ(ZoFilePos(f), 48);
    ZoMemFileClose(f);
    int32_t w[2];
    memcpy(w, &buf[0], 8);
    EXPECT_EQ(w[0], 7);
    EXPECT_EQ(w[1], 16);
    memcpy(w, &buf[16], 8);
    EXPECT_EQ(w[0], 9);
    EXPECT_EQ(w[1], 32);
    // The letters end at 16 + 16 + 5 = 37, so bytes 37 to 47 are filler.
    for (int i = 16 + 16 + 5; i < 48; i++)
        EXPECT_EQ(buf[size_t(i)], 0xFE) << i;
}

// Eight blocks may be open at once. The ninth begin traps without opening a block, so eight ends
// bring the depth to zero and one more traps.
TEST_F(EdBase, NinthOldBlockAndEndWithoutBlockAreFatal) {
    std::vector<uint8_t> buf(512, 0);
    ZoFileHandle f = ZoMemFileOpen(buf.data(), int(buf.size()), 1);
    Report deep = Trapped([&] {
        for (int i = 0; i < 9; i++)
            EdBeginBlock(f, i);
    });
    EXPECT_EQ(deep.traps, 1);
    EXPECT_NE(deep.text.find("MAX_BLOCKDEPTH reached"), std::string::npos);
    for (int i = 0; i < 8; i++)
        EdEndBlock(f);
    Report none = Trapped([&] { EdEndBlock(f); });
    EXPECT_EQ(none.traps, 1);
    EXPECT_NE(none.text.find("blockDepth>0"), std::string::npos);
    ZoMemFileClose(f);
}

// With the last Init argument 0 the slot is pointed at the image itself and nothing is copied;
// with 1 the slot stays and the bytes go into the buffer it points to.
TEST_F(EdBase, LoadDataCopiesOnlyWhenEditing) {
    BaseEditor e;
    const uint8_t image[4] = {1, 2, 3, 4};
    uint8_t own[4] = {};
    void *slot = own;
    e.Init(nullptr, nullptr, 0);
    e.LoadData(&slot, image, 4);
    EXPECT_EQ(slot, image);
    EXPECT_EQ(own[0], 0);
    slot = own;
    e.Init(nullptr, nullptr, 1);
    e.LoadData(&slot, image, 4);
    EXPECT_EQ(slot, own);
    EXPECT_EQ(own[3], 4);
}

class Shapes : public zotest::LineScene {
  protected:
    void SetUp() override {
        LineScene::SetUp();
        ZoTrigInit();
    }
};

TEST_F(Shapes, QueueTheirLineCounts) {
    const ZoVec p = {1, 2, 3};
    const VuMtx m = ZoMtxIdentityConst;
    const struct {
        std::function<void()> draw;
        int lines;
    } cases[] = {
        {[&] { EdDrawLine(p, {4, 5, 6}, 1); }, 1}, {[&] { EdDrawAxisCross(p, 1, 2); }, 3},
        {[&] { EdDrawCircle(p, 1, 0); }, 8},       {[&] { EdDrawArrow(m, 1, 2); }, 4},
        {[&] { EdDrawMarkerBox(m, 1, 2); }, 16},   {[&] { EdDrawSphere(p, 1, 2, 0); }, 120}};
    for (const auto &c : cases) {
        // Lines pile up across the cases, so each shape is measured by the difference in the
        // count.
        const int before = ZoRndrDebugLineCount();
        c.draw();
        EXPECT_EQ(ZoRndrDebugLineCount() - before, c.lines);
    }
    // The centre has z 3 and the radius is 2, so the first line starts at z 5, and the eighth ends
    // there, closing the circle.
    const int at = ZoRndrDebugLineCount();
    EdDrawCircle(p, 1, 2);
    EXPECT_FLOAT_EQ(ZoRndrDebugLineAt(at)->z1, 5); // the first vertex at c + (0, 0, r)
    EXPECT_FLOAT_EQ(ZoRndrDebugLineAt(at + 7)->z2, 5);
}

TEST_F(EdBase, GroundHeightThroughTheGroundGeom) {
    RigidBody *floor = KovoCreateBoxBody(100, 1, 100, 0); // top face at y = 1
    EdSetGroundGeom(floor->geom);
    struct {
        // The ray starts at y + h. For y = 901 and h = 100 that is 1001, exactly 1000 above the
        // top face, and a hit at that distance no longer counts.
        float y, h, expected;
    } cases[] = {
        {5, 100, 1},                         // above the ground
        {0.5f, 100, 1},                      // just below, within h: the ray starts above
        {1000 + 1 - 100, 100, ED_NO_GROUND}, // a hit at exactly 1000
        {5000, 100, ED_NO_GROUND},           // nothing within h + 1000
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(EdGetGroundHeight({0, c.y, 0}, 0, 0, c.h), c.expected) << c.y;
    // Cleared before the body is deleted, so that the ground query does not keep a pointer to its
    // geom.
    EdSetGroundGeom(nullptr);
    delete floor;
}

} // namespace
