// The effects manager's screen events as the VFX callbacks call them: the
// flash opens the interface's flash window only for a position in front.
#include <gtest/gtest.h>

#include <cstring>

#include "game/framework/gamesys.h"
#include "game/framework/things.h"
#include "game/services/EffectsManager.h"
#include "game/world/SceneMgr.h"
#include "tests/common/gui_fixture.h"
#include "tests/game/game_state.h"
#include "zocamera.h"

namespace {

// Searches the event table by exact name, case included, and returns the row's function, or null
// when no row matches.
void (*ScreenEvent(const char *wanted))(VuMtx *) {
    for (int i = 0; i < ScreenEventCount(); i++) {
        char *name = nullptr;
        void (*fn)(VuMtx *) = nullptr;
        ScreenEventGetRow(i, &name, &fn);
        if (name && std::strcmp(name, wanted) == 0)
            return fn;
    }
    return nullptr;
}

VuMtx At(float x, float y, float z) {
    VuMtx m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    // The position lies in the fourth row, the place the events read it from.
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

class FlashScreen : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ZoCameraGetCurrentRecord()->mtx = ZoMtxIdentityConst; // at the origin, looking down +z
        flash_ = ScreenEvent("FlashScreen");
        // A fatal failure in SetUp keeps the test body from running, so the tests can call flash_
        // without checking it.
        ASSERT_NE(flash_, nullptr);
    }
    void (*flash_)(VuMtx *) = nullptr;
};

// The limit is on the angle, not the distance: at (10, 0, 9) the sideways part exceeds the forward
// part, about 48 degrees, and the window stays shut.
TEST_F(FlashScreen, OpensTheFlashWindowOnlyWithin45DegreesOfTheView) {
    GUIMaker *gui = zotest::MakeGui();
    GUIWindow *w = zotest::AddGuiWindow(gui, 0, "flash");
    struct Case {
        float x, y, z;
        int state;
    } cases[] = {
        {0.0f, 0.0f, 10.0f, 1},  // straight ahead
        {5.0f, 0.0f, 10.0f, 1},  // about 27 degrees off
        {10.0f, 0.0f, 9.0f, 0},  // just beyond 45 degrees
        {0.0f, 0.0f, -10.0f, 0}, // behind
        {0.0f, 0.0f, 0.0f, 0},   // at the camera: no direction
    };
    for (const Case &c : cases) {
        // Closed again for each case, or a window opened by the previous one would pass for a new
        // flash.
        w->m_state = 0;
        VuMtx m = At(c.x, c.y, c.z);
        flash_(&m);
        EXPECT_EQ(w->m_state, c.state) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(FlashScreen, DoesNothingWithoutTheInterfaceOrAMatrix) {
    GUIMaker *gui = zotest::MakeGui();
    GUIWindow *w = zotest::AddGuiWindow(gui, 0, "flash");
    flash_(nullptr);
    EXPECT_EQ(w->m_state, 0);
    // Only the global pointer is cleared; the window lives on, so its state can still be read
    // afterwards.
    g_guiMaker = nullptr;
    VuMtx m = At(0.0f, 0.0f, 10.0f);
    flash_(&m); // no interface: no crash, nothing to open
    g_guiMaker = gui;
    EXPECT_EQ(w->m_state, 0);
}

TEST(ScreenEvents, TheTableHasThreeRowsInOrder) {
    EXPECT_EQ(ScreenEventCount(), 3);
    const char *names[] = {"Shockwave", "FlashScreen", "Tremor"};
    for (int i = 0; i < 3; ++i) {
        char *name = nullptr;
        void (*fn)(VuMtx *) = nullptr;
        ScreenEventGetRow(i, &name, &fn);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(fn, ScreenEventTable[i].function);
    }
    char *name = nullptr;
    // Row 3 is one past the end. The name stays null, and the function pointer may be null here.
    ScreenEventGetRow(3, &name, nullptr);
    EXPECT_EQ(name, nullptr);
}

class Tremor : public gametest::GameTest {};

TEST_F(Tremor, ShakesTheCameraWithinFiftyUnitsAndOnlyRaisesTheShake) {
    ZoCameraGetCurrentRecord()->mtx = ZoMtxIdentityConst;
    auto tremor = ScreenEvent("Tremor");
    ASSERT_NE(tremor, nullptr);
    VuMtx m = At(0.0f, 0.0f, 50.0f);
    tremor(&m); // no scene manager: nothing
    EXPECT_EQ(GameSys.cameraShake, 0.0f);
    UsePool();
    // The event does nothing until a scene manager is registered, so from here on the distance
    // alone decides.
    ThingsAdd(new SceneManager());
    struct Case {
        // Exactly 50 units still counts, 50.01 does not. Within reach the shake becomes the larger
        // of its old value and 1: 0.5 rises to 1, while 3 stays 3.
        float z, before, after;
    } cases[] = {
        {50.0f, 0.0f, 1.0f}, {50.01f, 0.0f, 0.0f}, {10.0f, 0.5f, 1.0f}, {10.0f, 3.0f, 3.0f}};
    for (const Case &c : cases) {
        GameSys.cameraShake = c.before;
        m = At(0.0f, 0.0f, c.z);
        tremor(&m);
        EXPECT_EQ(GameSys.cameraShake, c.after) << c.z << " " << c.before;
    }
}

} // namespace
