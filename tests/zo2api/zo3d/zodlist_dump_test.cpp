/*
 * Builds one registered scene with a single slot and eight items, then checks the two ways its
 * display list can be dumped as text. ZoDlistDumpRequest followed by ZoDisplayListsDumpFrame
 * writes the page DLIST.HTM, while ZoDisplaySceneDumpItems prints chosen items to the console. The
 * dump level and the file outlive a test, so both are put back in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fatal_trap.h"
#include "zodlist.h"

namespace {

class DisplayDump : public ::testing::Test {
  protected:
    void SetUp() override {
        ZoDisplayListsInit();
        ZoDlistFrameListsReset();
        const struct {
            uint8_t code, id;
        } chain[] = {{ZODL_MTL_CLIP, ZODL_TAG_CNT},  {ZODL_MTL, ZODL_TAG_CALL},
                     {ZODL_GEOMCALL, ZODL_TAG_CALL}, {ZODL_TRANSFORM_REF, ZODL_TAG_CNT},
                     {152, ZODL_TAG_CALL},           {ZODL_MTL_MICROCODE, ZODL_TAG_CNT},
                     {ZODL_TERMINATE, ZODL_TAG_RET}};
        // The addresses 0x100 to 0x106 tell the items apart in the output, which prints them in
        // hex: item 4 shows as (104).
        for (int i = 0; i < 7; i++)
            ZoDlistItem(&items[i], chain[i].code, chain[i].id, uint32_t(0x100 + i));
        // This item lies behind the TERMINATE, and the page is expected to leave it out.
        ZoDlistItem(&items[7], ZODL_END_ITEM, ZODL_TAG_RET, 0);
        slot.key = 5;
        slot.scene = &scene;
        slot.first = items;
        scene.name = "rock";
        scene.items = items;
        scene.itemCount = 8;
        scene.slotCount = 1;
        scene.slots = &slot;
        ZoDisplaySceneRegister(&scene);
        scene.flags |= ZODS_DRAWN;
    }
    void TearDown() override {
        ZoDisplayListsInit();
        ZoDlistFrameListsReset();
        ZoDlistDumpLevel = 2;
        std::filesystem::remove(zotest::HostRoot() + "/DLIST.HTM");
    }
    // The request is the dump level plus one, so 3 dumps at level 2, 1 at level 0, and 0 asks for
    // nothing. Returns the page's text, or an empty string when no page was written.
    std::string Dump(int request) {
        zotest::ConsoleCapture quiet;
        ZoDlistDumpRequest = request;
        ZoDisplayListsDumpFrame();
        return zotest::ReadHostFile("DLIST.HTM");
    }
    alignas(16) ZoDmaTag items[8]{};
    ZoDisplaySlot slot{};
    ZoDisplayScene scene{};
};

TEST_F(DisplayDump, ARequestWritesDlistHtmWithEveryItemOfTheFrame) {
    const std::string page = Dump(3);
    EXPECT_EQ(ZoDlistDumpLevel, 2);
    EXPECT_EQ(ZoDlistDumpActive, 0);
    EXPECT_EQ(page.rfind("<body bgcolor=#C0C0C0>", 0), 0u);
    EXPECT_NE(page.find("Display Scene : rock (sort: 5)"), std::string::npos);
    EXPECT_NE(page.find("<font color = \"#00a000\">0: MTL_CLIP         (100)</br>\n"
                        "<font color = \"#000000\"><font color = \"#0000a0\">1: MTL              "
                        "(101)</br>\n"),
              std::string::npos);
    // Code 152 has no name in the dump, so the item is reported as unknown and the listing goes on
    // with item 5.
    EXPECT_NE(page.find("4: ERROR: Unknown item.(104)"), std::string::npos);
    EXPECT_NE(page.find("5: MTL_MICROCODE(CLIPPED)(105)"), std::string::npos);
    EXPECT_NE(page.find("6: TERMINATE"), std::string::npos);
    EXPECT_EQ(page.find("END ITEM"), std::string::npos);
    EXPECT_NE(page.find("bgcolor=#FF0000"), std::string::npos);
}

TEST_F(DisplayDump, LevelZeroWritesHeadingsOnlyAndNoRequestNoFile) {
    const std::string page = Dump(1);
    EXPECT_NE(page.find("Display Scene : rock"), std::string::npos);
    EXPECT_EQ(page.find("MTL_CLIP"), std::string::npos);
    // With the first page gone and the level back at 2, an empty result can only come from the
    // request being 0.
    std::filesystem::remove(zotest::HostRoot() + "/DLIST.HTM");
    ZoDlistDumpLevel = 2;
    EXPECT_EQ(Dump(0), "");
}

TEST_F(DisplayDump, FilteredSceneItemsGoToDebugMessages) {
    zotest::ConsoleCapture console;
    const int filter[] = {ZODL_GEOMCALL, ZODL_TRANSFORM_REF};
    ZoDisplaySceneDumpItems(&scene, 0, 2, filter);
    EXPECT_NE(console.text().find("2: GEOMCALL         (102)"), std::string::npos);
    EXPECT_NE(console.text().find("3: TRANSFORM_REF    (103)"), std::string::npos);
    // Items 0, 1 and 5 all have MTL in their names, so one match would mean the filter let another
    // code through.
    EXPECT_EQ(console.text().find("MTL"), std::string::npos);
}

} // namespace
