// The grass editor driven by pad frames over a scene of static specials:
// Cross adds at the cursor, Circle drags, Triangle deletes, Square opens the
// options, whose save and load go through the level's grass file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra.h"
#include "zoobject.h"
#include "zowind.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/qfnt_fixture.h"
#include "zogscn.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zospecial.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Each test runs the real editor on a private memory pool and a scene of two named specials. Pad
// frames and cursor moves go in through the helpers, or settings and clumps are changed directly
// through the edgra calls, and the result is read back from the clump slots, the instance count or
// the message box. SetUp depends on its order: framework state is reset, the pool is carved, the
// scene and paths are set, and then the editor is initialised and entered. pad_ lives across
// frames, because a press is worked out from the buttons held in the frame before.
class GrassEditor : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        ZoTrigInit();
        Clear();
        // Rounding the start up to 16 skips at most 15 bytes, so the extra 16 keep kPool whole
        // bytes behind top_. An address ending in 4, for instance, loses 12. raw_ keeps the
        // unrounded pointer, which is the one ZO_FREE needs.
        raw_ = static_cast<uint8_t *>(ZO_MALLOC(kPool + 16));
        top_ = (uint32_t(reinterpret_cast<uintptr_t>(raw_)) + 15) & ~15u;
        end_ = top_ + kPool;
        // The set-up moves top_ past what it takes, so the editor pool on the next line starts
        // behind the clump slots and placement tables. Swapping the two calls would hand the same
        // bytes to both.
        edgraSetup(&top_, end_, 512, 32, 64);
        edgraSetEditorPool(&top_, end_);
        // The position in this list is the number a clump stores as its model: Tuft is 0, Flower
        // is 1.
        static const char *names[2] = {"Tuft", "Flower"};
        for (int i = 0; i < 2; i++)
            recs_[i] = ZoSpecialRec{}, recs_[i].name = names[i];
        scene_ = ZoGScn{};
        scene_.specials = recs_;
        scene_.specialCount = 2;
        edSetLevelScene(&scene_);
        edSetEditMode(1);
        edSetDataPaths(nullptr, nullptr, nullptr, "host0:", "Level", nullptr);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        // 128 is the middle of a byte's range and leaves the sticks at rest. The zero left by
        // memset would read as a stick pushed to one end.
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        d_ = edgraEditorDescriptor(nullptr);
        d_->init();
        d_->enter();
    }
    void TearDown() override {
        // The editor leaves while the pool is still allocated, and the framework state is cleared
        // before the memory under it is freed.
        d_->exit();
        Clear();
        ZO_FREE(raw_);
        Fonts::TearDown();
    }
    static void Clear() {
        fwtest::ResetFramework();
        ZoWindStateReset();
        ZoObjectStateReset();
    }
    // pressed holds the buttons that are down now but were up last frame, so it must be computed
    // before buttons is overwritten. With Cross held for two frames, the first gives pressed =
    // Cross and the second gives 0.
    int Frame(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return d_->update(&pad_, 1.0f / 60);
    }
    // The empty second frame releases the button. Without it, a second Press of the same button
    // would count as holding and give no new press.
    void Press(uint32_t b) {
        Frame(b);
        Frame(0);
    }
    // The idle frame lets the editor take in the new position and choose the clump under it. It
    // also releases every button, so this helper cannot be used in the middle of a drag.
    void MoveCursor(float x, float y, float z) {
        const float p[3] = {x, y, z};
        edcamSetPosition(p);
        Frame(0);
    }
    EduiItem *Find(EduiMenu *m, const char *label) {
        for (EduiItem *i = m ? m->first : nullptr; i; i = i->next)
            if (i->label && !std::strcmp(i->label, label))
                return i;
        return nullptr;
    }
    // Chooses the item labelled `label` of the deepest open menu.
    void Choose(const char *label) {
        EduiMenu *m = eduiMenuDeepest(edgraEditorOptions());
        EduiItem *i = Find(m, label);
        // A failed ASSERT returns from this helper alone, and the calling test carries on with its
        // next line.
        ASSERT_NE(i, nullptr) << label;
        // Setting the current item directly spares counting Down presses, so the tests do not
        // depend on the order of the menu items.
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    std::string Message() {
        EduiMenu *box = eduiGetMessageBox();
        return box && box->first && box->first->label ? box->first->label : "";
    }
    int InUse() { return edgraClumpsInUse(); }
    GrassClump *C(int i) { return edgraGetClump(i); }

    static constexpr uint32_t kPool = 2 * 1024 * 1024;
    uint8_t *raw_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
    ZoSpecialRec recs_[2];
    ZoGScn scene_;
    ZoPad pad_;
    EditorDescriptor *d_ = nullptr;
};

TEST_F(GrassEditor, CrossAddsOnlyWithABaseInstance) {
    MoveCursor(1, 0, 2);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(InUse(), 0);
    Press(ZOPAD_SQUARE);
    ASSERT_NE(edgraEditorOptions(), nullptr);
    Choose("Base Instance Select...");
    Choose("Flower");
    Press(ZOPAD_TRIANGLE); // back out of the menus
    Press(ZOPAD_TRIANGLE);
    ASSERT_EQ(edgraEditorOptions(), nullptr);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(InUse(), 1);
    EXPECT_EQ(C(0)->model, 1);
    // The test leaves the clump size alone, so 64 is the size the editor starts with.
    EXPECT_EQ(C(0)->count, 64);
    EXPECT_FLOAT_EQ(C(0)->centre[2], 2.0f);
    EXPECT_FLOAT_EQ(C(0)->radius, 0.5f);
    EXPECT_EQ(edgraCurrentClump(), 0);
    EXPECT_EQ(edgraInstancesRegistered(), 64);
}

TEST_F(GrassEditor, AddingStopsBefore4096AndIndividualsStillFit) {
    edgraEditSettings()->baseInstance = 0;
    // The cast to a const reference makes the temporary addressable. It lives until the end of the
    // full expression, so the pointer is good for the duration of the call.
    for (int i = 0; i < 64; i++)
        edgraAddClump(&(const ZoVec &)ZoVec{float(i) * 3, 0, 0});
    // 64 clumps of 64 instances fill the limit exactly. Deleting one leaves 4032, and a clump of
    // 58 brings the total to 4090.
    EXPECT_EQ(edgraInstancesRegistered(), 4096);
    edgraDeleteClump(0);
    edgraEditSettings()->clumpSize = 58; // 4090 registered
    ZoVec at{-10, 0, 0};
    EXPECT_EQ(edgraAddClump(&at), 0);
    EXPECT_EQ(edgraInstancesRegistered(), 4090);
    edgraEditSettings()->clumpSize = 64;
    at.x = -20;
    // 4090 + 64 would be 4154, past the limit, so no slot is returned. An individual clump starts
    // with one instance and still fits, which gives 4091.
    EXPECT_EQ(edgraAddClump(&at), -1);
    edgraEditSettings()->mode = GRASS_MODE_INDIVIDUAL;
    EXPECT_GE(edgraAddClump(&at), 0);
    EXPECT_EQ(edgraInstancesRegistered(), 4091);
}

TEST_F(GrassEditor, CircleDragsAndTriangleDeletes) {
    edgraEditSettings()->baseInstance = 0;
    MoveCursor(0, 0, 0);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(InUse(), 1);
    // Cursor move and held Circle go into the same frame, with no idle frame between steps, so the
    // drag runs unbroken from x = 1 to x = 5.
    for (int k = 1; k <= 5; k++) {
        const float p[3] = {float(k), 0, 0};
        edcamSetPosition(p);
        Frame(ZOPAD_CIRCLE);
    }
    Frame(0);
    EXPECT_FLOAT_EQ(C(0)->centre[0], 5.0f);
    EXPECT_EQ(edgraCurrentClump(), 0);
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(edgraCurrentClump(), -1);
    EXPECT_EQ(edgraInstancesRegistered(), 0);
    MoveCursor(50, 0, 0); // nothing left to pick
    EXPECT_EQ(edgraCurrentClump(), -1);
}

TEST_F(GrassEditor, ClumpSizeKeepsWithin4And256) {
    // The first two cases push against the ends of the range and must stay put. The third shows
    // that one press changes the size by one.
    struct Case {
        int start;
        uint32_t button;
        int expect;
    } cases[] = {{4, ZOPAD_LEFT, 4}, {256, ZOPAD_RIGHT, 256}, {64, ZOPAD_LEFT, 63}};
    for (const Case &c : cases) {
        edgraEditSettings()->clumpSize = c.start;
        Press(c.button);
        EXPECT_EQ(edgraEditSettings()->clumpSize, c.expect) << c.start;
    }
}

TEST_F(GrassEditor, SaveAndLoadRoundTripThroughTheLevelFile) {
    edgraEditSettings()->baseInstance = 1;
    MoveCursor(2, 0, 3);
    Press(ZOPAD_CROSS);
    // The seed is copied out now because slot 0 is emptied and filled again before the comparison.
    const uint32_t seed = C(0)->seed;
    Press(ZOPAD_SQUARE);
    Choose("Save Grass");
    EXPECT_EQ(Message(), "Saved OK");
    EXPECT_FALSE(zotest::ReadHostFile("LEVEL.GRA").empty());
    Press(ZOPAD_TRIANGLE); // the message box
    Press(ZOPAD_TRIANGLE);
    ASSERT_EQ(edgraEditorOptions(), nullptr);
    MoveCursor(30, 0, 0);
    edgraDeleteClump(0);
    ASSERT_EQ(InUse(), 0);
    Press(ZOPAD_SQUARE);
    Choose("Load Grass");
    EXPECT_EQ(Message(), "Loaded OK");
    ASSERT_EQ(InUse(), 1);
    EXPECT_EQ(C(0)->seed, seed);
    EXPECT_EQ(C(0)->model, 1);
    // The cursor is at z = 0 by now, so a 3 here must have come from the file.
    EXPECT_FLOAT_EQ(C(0)->centre[2], 3.0f);
}

// While it stands, the host refuses file bytes beyond `bytes`: the model's
// host files then take only part of a write.
class FileSizeLimit {
  public:
    // Lowering just the soft limit lets the destructor raise it again without privileges. SIGXFSZ
    // would by default end the process, so it is ignored before the limit drops; an oversized
    // write then fails with an error instead.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit r = old_;
        r.rlim_cur = bytes;
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old signal handling returns, the reverse of the
        // constructor, so no write can meet the limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    // A copy would restore the old limit a second time, perhaps while another object still relies
    // on its own.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit old_;
    void (*oldSignal_)(int);
};

TEST_F(GrassEditor, AShortWriteSaysFileSaveError) {
    edSetDataPaths(nullptr, nullptr, nullptr, "host0:", "Short", nullptr);
    edgraEditSettings()->baseInstance = 1;
    MoveCursor(2, 0, 3);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_SQUARE);
    {
        // The limit applies to the whole process, so the inner scope ends it right after the save,
        // before the checks run.
        FileSizeLimit limit(16);
        Choose("Save Grass");
    }
    EXPECT_EQ(Message(), "File Save Error");
    EXPECT_LE(zotest::ReadHostFile("SHORT.GRA").size(), 16u);
    // The cut file and any backup are removed so that they do not stay in the host folder.
    // Removing a file that does not exist merely returns an error, ignored here.
    std::remove((zotest::HostRoot() + "/SHORT.GRA").c_str());
    std::remove((zotest::HostRoot() + "/SHORT.GRA.BAK").c_str());
}

TEST_F(GrassEditor, LoadingAMissingFileSaysSo) {
    edSetDataPaths(nullptr, nullptr, nullptr, "host0:", "Nothing", nullptr);
    Press(ZOPAD_SQUARE);
    Choose("Load Grass");
    EXPECT_EQ(Message(), "File Load Error");
}

TEST_F(GrassEditor, FadeStartAndEndPushEachOther) {
    edgraEditSettings()->baseInstance = 0;
    MoveCursor(0, 0, 0);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_SQUARE);
    Choose("Clump Properties...");
    Choose("Clump Fading...");
    EduiMenu *m = eduiMenuDeepest(edgraEditorOptions());
    EduiItem *start = Find(m, "Start of Fade"), *end = Find(m, "End of Fade");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    // The start may not pass the end: raising it to 30 pulls the end up to 30, in the clump and in
    // the open menu's other item. Lowering the end to 10 then pulls the start down with it.
    eduiItemSetFloatEx(start, 30.0f, 0, 1);
    EXPECT_FLOAT_EQ(C(0)->fadeStart, 30.0f);
    EXPECT_FLOAT_EQ(C(0)->fadeEnd, 30.0f);
    EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(end)->value, 30.0f);
    eduiItemSetFloatEx(end, 10.0f, 0, 1);
    EXPECT_FLOAT_EQ(C(0)->fadeStart, 10.0f);
}

TEST_F(GrassEditor, AWindClumpCannotTurnIndividual) {
    edgraEditSettings()->baseInstance = 0;
    MoveCursor(0, 0, 0);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_SQUARE);
    Choose("Clump Mode...");
    EduiMenu *m = eduiMenuDeepest(edgraEditorOptions());
    EduiItem *ind = Find(m, "Individual FS Mode");
    ASSERT_NE(ind, nullptr);
    EXPECT_NE(ind->flags & EDUI_ITEM_DISABLED, 0u);
    // Making the disabled item current by hand brings Cross right onto it, so the test covers the
    // choice itself and not just the cursor skipping the item.
    m->current = ind;
    Press(ZOPAD_CROSS);
    EXPECT_EQ(C(0)->mode, GRASS_MODE_WIND);
}

TEST_F(GrassEditor, TheOnlyPlacementIsNotDeleted) {
    edgraEditSettings()->baseInstance = 0;
    edgraEditSettings()->mode = GRASS_MODE_INDIVIDUAL;
    MoveCursor(0, 0, 0);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(C(0)->count, 1);
    Press(ZOPAD_SELECT | ZOPAD_CROSS); // placement mode
    Frame(0);
    EXPECT_EQ(edgraEditorPlacementMode(), 1);
    MoveCursor(0.5f, 0, 0);
    // In placement mode Cross adds a placement to the current clump, so its count goes to 2
    // instead of a second clump appearing.
    Press(ZOPAD_CROSS);
    EXPECT_EQ(C(0)->count, 2);
    edgraSetCurrentPlacement(0);
    edgraDeletePlacement(0);
    EXPECT_EQ(C(0)->count, 1);
    edgraDeletePlacement(0);
    EXPECT_EQ(C(0)->count, 1);
    // Nothing is checked after this call; it exercises drawing in placement mode after a placement
    // has been removed.
    d_->draw(0, 0);
}

} // namespace
