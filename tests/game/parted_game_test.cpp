// The PART editor in the game: reached on pad 0 through the editor switch
// and the editor list, a type added and an emitter placed with the pad, and
// its main menu over the sample level as the overlay draws it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "game/gameloop.h"
#include "game_frame.h"
#include "game_pad_frame.h"
#include "iop_modules.h"
#include "platform/machine.h"
#include "game/editors/editors.h"
#include "game/framework/DebugSettings.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game_state.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/parted.h"
#include "golden.h"
#include "platform/display/display.h"
#include "samplelevel.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"

namespace {

class PartEditorPicture : public zotest::FrameSystem {
  protected:
    PartEditorPicture() : FrameSystem(kW, kH, true) {}
    static constexpr int kW = 640, kH = 224;
    static constexpr int kFontBytes = 128 * 1024, kSceneBytes = 1 << 20, kBigBytes = 2 << 20;
    void SetUp() override {
        FrameSystem::SetUp();
        gametest::ResetGameState();
        ZoDisplayListsInit();
        fontBuffer_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
        uint8_t *cursor = fontBuffer_;
        ZoQFntInitDefault(&cursor, fontBuffer_ + kFontBytes);
        GameDebugFont = ZoQFntDefault;
        sceneMemory_ = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
        std::memset(sceneMemory_, 0, kSceneBytes);
        uint32_t top = uint32_t(uintptr_t(sceneMemory_));
        const std::vector<uint8_t> file = zotools::SampleLevelScene();
        scene_ = ZoGScnReadFromMem(&top, top + kSceneBytes, file.data(), int32_t(file.size()));
        GameSys.genFlags = GenFlags;
        GameSys.genFlagCount = 114;
        // In console memory, as everything the frame's DMA may read.
        big_ = static_cast<uint8_t *>(ZO_MALLOC(kBigBytes + 16));
        BigBufferStart = BigBufferTop = (uint32_t(uintptr_t(big_)) + 15) & ~15u;
        BigBufferEnd = BigBufferStart + kBigBytes;
    }
    void TearDown() override {
        edmanClose(); // the editors' materials go back before the game's reset
        gametest::ResetGameState();
        BigBufferStart = BigBufferEnd = 0;
        BigBufferTop = 0;
        if (scene_)
            ZoGScnDestroy(scene_);
        ZO_FREE(sceneMemory_);
        ZO_FREE(big_);
        big_ = nullptr;
        ZoQFntShutdown();
        ZO_FREE(fontBuffer_);
        GameDebugFont = nullptr;
        ZoDisplayListsInit();
        FrameSystem::TearDown();
    }
    int Update(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        pad_.flags = ZOPAD_VALID;
        return edmanUpdate(&pad_, 1.0f / 60);
    }
    uint8_t *fontBuffer_ = nullptr;
    uint8_t *sceneMemory_ = nullptr;
    ZoGScn *scene_ = nullptr;
    uint8_t *big_ = nullptr;
    ZoPad pad_{};
};

TEST_F(PartEditorPicture, FxEditAloneRegistersTheEditor) {
    DebugSettings.debug = 1;
    GenFlags[GF_FxEdit] = 1;
    GameEditorsInit();
    std::vector<std::string> labels;
    for (const EduiItem *i = edmanGetOptionsMenu()->first; i; i = i->next)
        labels.push_back(i->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Game Changes", "Timings", "VFX Editor",
                                                "Particle Positioner", "PART Editor",
                                                "Editor Config", "Return To App"}));
    GenFlags[GF_FxEdit] = 0;
}

TEST_F(PartEditorPicture, TheMainMenuOverTheSampleLevel) {
    ASSERT_NE(scene_, nullptr);
    DebugSettings.debug = 1;
    GenFlags[GF_Editors] = 1;
    GameEditorsInit();
    for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
        pad_.raw[i] = 128;
    Update(0);
    EduiMenu *options = edmanGetOptionsMenu();
    ASSERT_NE(options, nullptr);
    for (EduiItem *i = options->first; i; i = i->next)
        if (i->label && std::strcmp(i->label, "PART Editor") == 0)
            options->current = i;
    ASSERT_STREQ(options->current->label, "PART Editor");
    Update(ZOPAD_CROSS);
    Update(0);
    ASSERT_EQ(edmanIsActive(), 1);
    Update(ZOPAD_SQUARE);
    Update(0);
    ASSERT_NE(PartEdRootMenu(), nullptr);
    ASSERT_STREQ(PartEdRootMenu()->title, "PART Editor");

    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80402010, 1.0f);
    ZoCameraSet(camera_);
    ZoGScnDraw(scene_);
    ZoRndrEndScene();
    ZoRndrBeginScene(-1, -2, 1);
    edmanDraw(0, 0);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("part_editor.bmp", std::string(bmp.begin(), bmp.end()));
}

// Pad 0 of the console model, read by the game's frame.
class PartEditorOnPad : public gametest::GamePadFrameTest {
  protected:
    void TearDown() override {
        edmanClose();
        GamePadFrameTest::TearDown();
    }
};

TEST_F(PartEditorOnPad, ATypeIsAddedAndAnEmitterPlacedFromPadZero) {
    ASSERT_NE(pad_, nullptr);
    ASSERT_EQ(pad_->state, ZOPAD_READY);
    DebugSettings.debug = 1;
    GenFlags[GF_Editors] = 1;
    GameEditorsInit();
    Hold(0);
    Hold(ZOPAD_SELECT);
    Hold(ZOPAD_SELECT | ZOPAD_START);
    Hold(0);
    ASSERT_EQ(EditorActive, 1);
    // "PART Editor" is the ninth entry of the editor list.
    Press(ZOPAD_DOWN, 8);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(edmanIsActive(), 1);
    ASSERT_STREQ(edmanGetCurrent()->name, "PART Editor");
    Press(ZOPAD_SQUARE);
    ASSERT_NE(PartEdRootMenu(), nullptr);
    Press(ZOPAD_CROSS); // "Emitter Type..."
    Press(ZOPAD_DOWN);
    Press(ZOPAD_CROSS); // "Level List..."
    ASSERT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "Emitter Type (Level)");
    Press(ZOPAD_CROSS); // "Add Type"
    EXPECT_STREQ(PartTypeName(0), "New0");
    Press(ZOPAD_TRIANGLE, 2);
    EXPECT_EQ(PartEdRootMenu(), nullptr);
    Press(ZOPAD_CROSS); // placed at the editor camera
    ASSERT_EQ(PartEmittersUsed(), 1);
    EXPECT_EQ(PartGetEmitter(0)->type, 0);
    Press(ZOPAD_TRIANGLE); // and deleted again
    EXPECT_EQ(PartEmittersUsed(), 0);
    Press(ZOPAD_START); // back to the editor list
    EXPECT_EQ(edmanIsActive(), 0);
}

} // namespace
