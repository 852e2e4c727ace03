// The sample character from the sample disc's pack and script, drawn
// through the model graphics synthesiser at two times of its walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "char_fixture.h"
#include "charpak.h"
#include "frame_fixture.h"
#include "golden.h"
#include "placement.h"
#include "platform/display/display.h"
#include "tests/zo2api/zo3d/anim_fixture.h"
#include "zofpar.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Set by the keyword handler, which has no other way to hand the definition to the fixture.
CHARDEF *readDef;

void CmdCharacter(ZoFPar *p) {
    ZoFParGetWord(p);
    readDef = charbaseReadCharacter(p, p->word, nullptr, 0);
}
const ZoFParCommand kSection[] = {{"CHARACTER", CmdCharacter}, {nullptr, nullptr}};

// Loads the sample, stands it in a lit scene and leaves a frame open, so a test can draw at once
// and call Picture to close the frame and get its image.
class SamplePicture : public zotest::FrameSystem, protected animtest::AnimPool {
  protected:
    static constexpr int kW = 128, kH = 96, kTables = 256 * 1024, kAssets = 256 * 1024;
    SamplePicture() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        StartAnim();
        fwtest::ResetFramework();
        chartest::Strings.used = 0;
        tables_ = static_cast<uint8_t *>(ZO_MALLOC(kTables));
        assets_ = static_cast<uint8_t *>(ZO_MALLOC(kAssets));
        // The definition tables and the loaded assets get separate blocks, both of which must
        // outlive the instance.
        uint32_t cursor = zotest::Addr(tables_);
        charbaseInit(&cursor, cursor + kTables, CB_STRINGALLOC,
                     zotest::Addr(reinterpret_cast<void *>(chartest::PoolCopy)), 0);
        std::filesystem::create_directories(zotest::HostRoot() + "/Chars");
        const std::vector<uint8_t> pak = zotools::SampleCharPak();
        zotest::WriteHostFile("Chars/Sample_PS2.pak", std::string(pak.begin(), pak.end()));
        std::ifstream in(std::string(ZO_DATA_DIR) + "/Chars/Sample.cfg");
        std::stringstream text;
        text << in.rdbuf();
        const std::string script = text.str();
        // Cleared first, so that the check after parsing cannot pass on a definition from an
        // earlier test.
        readDef = nullptr;
        ZoFPar *p = ZoFParCreateFromMemory("Sample.cfg", script.data(), int(script.size()));
        ASSERT_NE(p, nullptr);
        ZoFParPushCommands(p, kSection);
        while (ZoFParGetLine(p))
            if (ZoFParGetWord(p))
                ZoFParInterpretWord(p);
        ZoFParDestroy(p);
        ASSERT_NE(readDef, nullptr);
        uint32_t at = zotest::Addr(assets_);
        ASSERT_EQ(charbaseLoadAssets(readDef, &at, at + kAssets), 1);
        inst = charbaseCreateInstanceByName("Sample");
        ASSERT_NE(inst, nullptr);
        // One over the square root of two, which gives the light direction length 1. The other two
        // lights get black and add nothing.
        const float s = 0.70710678f;
        const float dir[3] = {-s, 0, -s}, col[3] = {0.9f, 0.8f, 0.5f}, off[3] = {0, 0, 1},
                    none[3] = {0, 0, 0}, amb[3] = {0.15f, 0.2f, 0.35f};
        ZoRndrSetDirLights(dir, col, off, none, off, none);
        ZoRndrSetAmbient(amb);
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80201008, 1.0f);
    }
    // Goes from user to owner: the instance, then the assets it draws from, then the framework,
    // and only then the memory under them.
    void TearDown() override {
        charbaseDestroyInstance(inst);
        // SetUp can stop at an assertion before anything was read or loaded, so both are checked.
        if (readDef && readDef->model)
            charbaseReleaseAssets(readDef);
        fwtest::ResetFramework();
        std::remove((zotest::HostRoot() + "/Chars/Sample_PS2.pak").c_str());
        ZO_FREE(assets_);
        ZO_FREE(tables_);
        StopAnim();
        FrameSystem::TearDown();
    }
    // Closes the frame that SetUp or NextFrame opened, so each call needs one of them before it.
    // The register value in draw was taken when that frame began and says where its picture lies.
    std::string Picture() {
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        return std::string(bmp.begin(), bmp.end());
    }
    // Clears with the same values as SetUp, so two pictures differ only by what was drawn.
    void NextFrame() {
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80201008, 1.0f);
    }
    uint8_t *tables_ = nullptr, *assets_ = nullptr;
    CHARINST *inst = nullptr;
    uint64_t draw = 0;
};

TEST_F(SamplePicture, TheWalkAtTwoTimes) {
    inst->matrix = zotest::At(-0.5f, 0.2f, 6.0f);
    ASSERT_EQ(inst->cur.time, 1.0f);
    EXPECT_NE(charbaseDraw(inst, nullptr), 0);
    const std::string first = Picture();
    // Two frames on (the drawing offset alternates), a third of a second later.
    NextFrame();
    // Ends an empty frame; its picture is not used.
    Picture();
    NextFrame();
    charbaseUpdate(inst, 1.0f / 3.0f);
    // 1 + 24 / 3 = 9, the time that names the second golden picture.
    EXPECT_FLOAT_EQ(inst->cur.time, 9.0f); // 24 frames a second
    EXPECT_NE(charbaseDraw(inst, nullptr), 0);
    const std::string later = Picture();
    // Without this, a walk that stands still could pass once both golden files held the same
    // picture.
    EXPECT_FALSE(first == later);
    EXPECT_GOLDEN("sample_walk_1.bmp", first);
    EXPECT_GOLDEN("sample_walk_9.bmp", later);
}

} // namespace
