// The prelight editor over a scene of two light sets: the light table and
// the cursor, locking, the pad's yaw and pitch, the Options menu, a light
// set change, and the "LIFE" block of the light file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fatal_trap.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edprelit.h"
#include "mtl_fixture.h"
#include "zogscn.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoprelit.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// A draw trace is installed as a lambda without captures, so the count has to live outside the
// test body. It persists between tests and must be set to 0 before use.
int &DrawCount() {
    static int n = 0;
    return n;
}

class Prelit : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
        fwtest::ResetFramework();
        lights_[0] = ZoPrelitLight{};
        lights_[0].direction[0] = 1.0f;
        lights_[0].intensity = 1.0f;
        lights_[0].type = ZOPRELIT_DIRECTIONAL;
        lights_[0].position[0] = 2.0f;
        lights_[1] = ZoPrelitLight{};
        lights_[1].type = 2; // spot, read from the scene
        lights_[1].position[0] = 6.0f;
        lights_[1].direction[2] = 1.0f;
        lights_[1].colour[1] = 0.5f;
        scene_ = ZoGScn{};
        // Two sets are declared but only set 0 gets lights. Set 1 keeps a count of 0 from the
        // scene's initialisation, which the empty-table and file tests rely on.
        scene_.lightSetCount = 2;
        scene_.lightCounts[0] = 2;
        // The scene points at the fixture's own array, so moving a light in the editor changes
        // lights_ directly and the tests can check it there.
        scene_.lights[0] = lights_;
        scene_.gamma[0] = 1.0f, scene_.gamma[1] = 1.5f, scene_.gamma[2] = 0.25f;
        edSetLevelScene(&scene_);
        edprelitInit();
    }
    void TearDown() override {
        // Leaves the editor while the scene and lights it works on are still alive.
        edprelitLeave();
        fwtest::ResetFramework();
        std::remove((zotest::HostRoot() + "/TEST.LIT").c_str());
        MtlSystem::TearDown();
    }
    static ZoPad Pad(uint32_t held, uint32_t pressed) {
        ZoPad p{};
        p.buttons = held;
        p.pressed = pressed;
        return p; // not valid: the editor camera stays
    }
    static void CursorAt(float x, float y, float z) {
        const float at[3] = {x, y, z};
        edcamSetPosition(at);
    }
    // Runs one update of 0.02 seconds. Held and newly pressed buttons are separate masks, so a
    // button press passes the same bit in both. The result is the update's own and turns 1 when
    // START asks to leave.
    static int Frame(uint32_t held = 0, uint32_t pressed = 0) {
        ZoPad p = Pad(held, pressed);
        return edprelitUpdate(&p, 0.02f);
    }
    ZoPrelitLight lights_[2];
    ZoGScn scene_;
};

TEST_F(Prelit, TheTableHoldsEveryLightWithItsAngles) {
    edprelitEnter();
    ASSERT_EQ(edprelitLightCount(), 2);
    EXPECT_EQ(edprelitEntry(0)->yaw, 0);
    // A full turn is 65536. The light points along z, so atan2(1, 0) is a quarter turn, 16384, and
    // its negative is stored unsigned as 49152.
    EXPECT_EQ(edprelitEntry(1)->yaw, uint16_t(-16384)); // -atan2(z, x) a quarter turn round
    float g, b, a;
    edprelitSceneSettings(&g, &b, &a);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.5f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    // 0.5 from light 1 and 3.5 from light 0, so light 1 is picked. At x 20 the nearer light is 14
    // away, beyond the normal limit.
    CursorAt(5.5f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(edprelitCurrent(), 1);
    CursorAt(20.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(edprelitCurrent(), -1);
    Frame(ZOPAD_SELECT); // the pick with SELECT held has no limit
    EXPECT_EQ(edprelitCurrent(), 1);
    EXPECT_EQ(Frame(0, ZOPAD_START), 1);
}

TEST_F(Prelit, LockingMovesAndAimsTheLight) {
    edprelitEnter();
    CursorAt(2.0f, 0.0f, 0.0f);
    Frame();
    ASSERT_EQ(edprelitCurrent(), 0);
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    EXPECT_EQ(edprelitLocked(), 1);
    CursorAt(3.0f, 1.0f, 0.0f);
    // While a light is locked, holding CIRCLE brings it to the cursor.
    Frame(ZOPAD_CIRCLE);
    EXPECT_FLOAT_EQ(lights_[0].position[0], 3.0f);
    EXPECT_FLOAT_EQ(lights_[0].position[1], 1.0f);
    EXPECT_EQ(edprelitCurrent(), 0); // locked: the cursor is not followed
    // Pitch stops at a quarter turn however long DOWN or UP is pressed.
    ZoPad down = Pad(0, 0);
    // Pitch is driven by the raw pressure bytes and not by the button masks: offset 3 is DOWN and
    // offset 2 is UP, each at full pressure here.
    down.raw[ZOPAD_RAW_PRESSURE + 3] = 255;
    for (int i = 0; i < 100; i++)
        edprelitUpdate(&down, 0.02f);
    EXPECT_EQ(edprelitPitch(), 16384);
    EXPECT_NEAR(lights_[0].direction[1], 1.0f, 1e-4f);
    ZoPad up = Pad(0, 0);
    up.raw[ZOPAD_RAW_PRESSURE + 2] = 255;
    // Twice as many updates as before, because the pitch now has to travel from one limit to the
    // other, a half turn instead of a quarter.
    for (int i = 0; i < 200; i++)
        edprelitUpdate(&up, 0.02f);
    EXPECT_EQ(edprelitPitch(), -16384);
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    EXPECT_EQ(edprelitLocked(), 0);
}

TEST_F(Prelit, OptionsOfferWhatTheLockAllows) {
    edprelitEnter();
    Frame(ZOPAD_SQUARE, ZOPAD_SQUARE);
    auto *m = static_cast<EduiMenu *>(edprelitOpenMenu());
    ASSERT_NE(m, nullptr);
    std::string labels;
    for (EduiItem *i = m->first; i; i = i->next)
        labels += std::string(i->label) + ";";
    // No light is locked at this point, so only the entries that need none are offered.
    EXPECT_EQ(labels, "Light Set...;Scene Settings...;Save Data;");
    DrawCount() = 0;
    const EduiDrawTrace old = eduiSetDrawTrace([](const EduiDrawOp &) { DrawCount()++; });
    edprelitDraw(0, 0); // the markers, the info box and the open menu
    // The trace is global, so the previous one goes back before any further frames draw.
    eduiSetDrawTrace(old);
    EXPECT_GT(DrawCount(), 0);
    // Light Set: choosing the set in use only closes the menus.
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    ASSERT_NE(m->child, nullptr);
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    EXPECT_EQ(edprelitOpenMenu(), nullptr);
    EXPECT_EQ(edprelitLightCount(), 2);
    // Set 1 has no lights: an empty table, and back to set 0.
    Frame(ZOPAD_SQUARE, ZOPAD_SQUARE);
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    // DOWN moves from set 0 to set 1 in the submenu. Without it the CROSS would choose the set
    // already in use, as above.
    Frame(ZOPAD_DOWN, ZOPAD_DOWN);
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    EXPECT_EQ(edprelitOpenMenu(), nullptr);
    EXPECT_EQ(edprelitLightSet(), 1);
    EXPECT_EQ(edprelitLightCount(), 0);
    // SELECT lifts the distance limit, so finding nothing shows that the table is empty and not
    // merely out of reach.
    Frame(ZOPAD_SELECT);
    EXPECT_EQ(edprelitCurrent(), -1);
}

TEST_F(Prelit, TheLightFileHoldsOneLifeBlock) {
    edprelitEnter();
    char name[200];
    edprelitFileName(name, sizeof name);
    EXPECT_STREQ(name, ".\\prelight.lit");
    edSetDataPaths(nullptr, nullptr, nullptr, "Levels\\Water1", "Water1", "xyz");
    edprelitFileName(name, sizeof name);
    EXPECT_STREQ(name, "Levels\\Water1\\Water1.lit");
    ASSERT_EQ(edprelitSaveFile("host0:TEST.LIT"), 1);
    const std::string f = zotest::ReadHostFile("TEST.LIT");
    // An 8-byte block header, a 16-byte set count, then for each set a 16-byte light count
    // followed by its lights at 48 bytes each, and three floats at the end: 164 bytes, which gives
    // the offsets used below.
    ASSERT_GE(f.size(), 8u + 16u + 16u + 96u + 16u + 12u);
    // Copies the bytes out because the string's data need not be aligned for a 4-byte read.
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, f.data() + at, 4);
        return v;
    };
    auto real = [&](size_t at) {
        float v;
        std::memcpy(&v, f.data() + at, 4);
        return v;
    };
    EXPECT_EQ(f.substr(0, 4), "LIFE");
    // The size word covers the whole file, including the 8 bytes of tag and size.
    EXPECT_EQ(size_t(word(4)), f.size());
    EXPECT_EQ(word(8), 2);
    // The or is 0 only when all three padding words are 0.
    EXPECT_EQ(word(12) | word(16) | word(20), 0);
    EXPECT_EQ(word(24), 2);
    EXPECT_EQ(word(28) | word(32) | word(36), 0);
    EXPECT_EQ(std::memcmp(f.data() + 40, lights_, 96), 0);
    EXPECT_EQ(word(136), 0); // set 1: no lights
    EXPECT_EQ(word(140) | word(144) | word(148), 0);
    EXPECT_FLOAT_EQ(real(152), 1.0f);
    EXPECT_FLOAT_EQ(real(156), 1.5f);
    EXPECT_FLOAT_EQ(real(160), 0.25f);
    EXPECT_EQ(edprelitSaveFile(nullptr), 0);
}

} // namespace
