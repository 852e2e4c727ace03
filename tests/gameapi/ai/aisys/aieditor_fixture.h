#pragma once
// The AI editor test fixture: a registered editor with its record and
// scratch range, entry on level data, scripted pad frames, and the level AI
// file written and read back through the level reader.
#include <cstring>
#include <filesystem>
#include <memory>

#include "ai_level_fixture.h"
#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "ps2video.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

namespace aitest {

class AIEditorTest : public AILevelTest {
  protected:
    void SetUp() override {
        AILevelTest::SetUp();
        ZoVideoInit(640, 224, 0, 0, 2); // the materials' packets read the screen
        fwtest::ResetFramework();
        record.reset(new AIEditorRecord());
        range.assign(1 << 20, 0);
        uint8_t *start = range.data(), *stop = range.data() + range.size();
        AISysRegisterEditors(record.get(), &start, &stop);
    }
    void TearDown() override {
        if (record->menu)
            aieditor_CloseMenu(nullptr, nullptr);
        fwtest::ResetFramework();
        std::filesystem::remove_all(zotest::HostRoot() + "/LEVELS");
        AILevelTest::TearDown();
    }
    // Entry on level data l (or none), the camera at the origin.
    void Enter(AILevelData *l, const char *dir = "Lev", const char *name = "Lev") {
        const ZoVec at = {0.0f, 0.0f, 0.0f};
        AISysEditorLevelStart(l, &at, nullptr, nullptr, dir, name, "ai");
    }
    void Target(float x, float y, float z) {
        const float p[3] = {x, y, z};
        edcamSetPosition(p);
    }
    int Press(uint32_t buttons, uint32_t held = 0) {
        pad.pressed = buttons;
        pad.buttons = buttons | held;
        const int r = AISysEditorUpdate(&pad, ZOPAD_START, 0.04f);
        aieditor_RenumberNodes();
        pad.pressed = pad.buttons = 0;
        return r;
    }
    EduiMenu *Deepest() { return record->menu ? eduiMenuDeepest(record->menu) : nullptr; }
    EduiItem *Item(const char *label) {
        for (EduiItem *i = Deepest() ? Deepest()->first : nullptr; i; i = i->next)
            if (i->label && std::strcmp(i->label, label) == 0)
                return i;
        return nullptr;
    }
    // Cross on the item of the deepest menu.
    bool Choose(const char *label) {
        EduiItem *item = Item(label);
        if (!item)
            return false;
        Deepest()->current = item;
        Press(ZOPAD_CROSS);
        return true;
    }
    AIEdPathNet *Net() { return record->currentNet; }
    AIEdPathNode *Node(int i) {
        auto *n = static_cast<AIEdPathNode *>(ZoListGetHead(&Net()->nodes));
        while (n && i--)
            n = static_cast<AIEdPathNode *>(ZoListGetNext(&Net()->nodes, n));
        return n;
    }
    AIEdPathNode *Add(float x, float z, AIEdPathNode *linkTo = nullptr) {
        const ZoVec at = {x, 0.0f, z};
        AIEdPathNode *n = aieditor_NewNode(Net(), &at);
        n->radius = 1.0f;
        if (linkTo)
            aieditor_Link(n, linkTo);
        return n;
    }
    AIPathNetwork *Compile() {
        uint8_t *top = record->compile, *end = top + sizeof record->compile;
        uint8_t *s = range.data(), *se = s + range.size();
        return aieditor_Compile(&top, end, &s, se);
    }
    // Writes the edited data as a file and reads it back as the level would.
    AILevelData *SaveAndRead() {
        std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/LEV/AI");
        EXPECT_EQ(AISysWriteLevelData(), 1);
        cursor = memory.data();
        return AISysReadLevelData(nullptr, &cursor, end, 131072, nullptr, "Lev", "Lev", "ai");
    }

    std::unique_ptr<AIEditorRecord> record;
    std::vector<uint8_t> range;
    ZoPad pad{};
};

} // namespace aitest
