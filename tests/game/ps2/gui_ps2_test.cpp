// The interface's console layer: the faded draw's multiplier and packet, and
// the video-memory check's texel limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "game/ps2/gui_ps2.h"
#include "gameapi/gui/guimaker/guinamed.h"
#include "gui_fixture.h"
#include "placement.h"
#include "tests/game/game_state.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"

namespace {

using zotest::At;
using zotest::StreamTags;
using zotest::TagId;

// Each test runs inside an open scene: SetUp begins it once the frame system is up, and TearDown
// undoes things in reverse, clearing the special draw state while the scene is still open and
// ending the scene before the frame system goes.
class GuiPs2Test : public zotest::FrameSystem {
  protected:
    GuiPs2Test() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoRndrBeginSceneTarget(-1);
    }
    void TearDown() override {
        ZoSpecialResetDrawState();
        ZoRndrEndScene();
        gametest::ResetGameState();
        FrameSystem::TearDown();
    }
    ZoMtl *Mtl() {
        ZoMtl *m = ZoMtlCreate(1);
        m->texture = 0;
        ZoMtlUpdate(m);
        return m;
    }
};

TEST_F(GuiPs2Test, TheMultiplierByteAndTheFadeQuadword) {
    ZoMtl *m = Mtl();
    ZoGobj g{};
    ZoGeom geom{};
    for (int k = 0; k < 3; k++)
        g.min[k] = -1.0f, g.max[k] = 1.0f;
    geom.mtl = m;
    geom.packet = &geom;
    g.geom = &geom;
    ZoGScn scene{};
    ZoGobj *objects[1] = {&g};
    scene.objectCount = 1;
    scene.objects = objects;
    ZoSpecialInstRec instance{};
    ZoSpecialRec special{};
    special.instance = &instance;
    ZoHSpecial h{};
    h.scene = &scene;
    h.special = &special;
    struct Case {
        float alpha;
        uint8_t byte;
    } const cases[] = {{1.0f, 127}, {0.0f, 0}, {-0.5f, 0}, {2.0f, 127}, {0.5f, 63}};
    // The byte is alpha held to 0..1, times 127, with the fraction dropped: 0.5 gives 63.5, so 63.
    for (const Case &c : cases) {
        EXPECT_EQ(GuiPs2FadeByte(c.alpha), c.byte) << c.alpha;
        // The material's stream is emptied each round, so a tag found below comes from this draw
        // and not from the previous alpha.
        m->stream.head = nullptr;
        VuMtx at = At(0, 0, 6);
        EXPECT_NE(GuiPs2DrawSpecialFaded(&h, &at, c.alpha), 0);
        // Byte 44 is the first byte of m[2][3]. The draw writes into the caller's matrix, which is
        // why it is built anew for each case.
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(&at)[44], c.byte);
        const ZoDmaTag *fade = nullptr;
        for (const ZoDmaTag *t : StreamTags(&m->stream))
            if (TagId(t) == ZODMA_CNT && t->qwc == 1 && t->vif[1] == 0x6C010013u)
                fade = t;
        ASSERT_NE(fade, nullptr) << c.alpha;
        // The quadword's data starts right behind its tag.
        const float *q = reinterpret_cast<const float *>(fade + 1);
        EXPECT_EQ(q[0], 1.0f);
        EXPECT_EQ(q[1], 1.0f);
        EXPECT_EQ(q[2], 1.0f);
        // The factor is 1/128, a power of two, so the products are exact and can be compared
        // without a tolerance. Full alpha gives 127/128, just short of 1.
        EXPECT_EQ(q[3], float(c.byte) * 0.0078125f);
    }
    EXPECT_EQ(GuiPs2FadeByte(1.0f) * 0.0078125f, 0.9921875f);
    ZoHSpecial none{};
    VuMtx at = At(0, 0, 6);
    EXPECT_EQ(GuiPs2DrawSpecialFaded(&none, &at, 1.0f), 0);
}

TEST_F(GuiPs2Test, OverloadedVideoMemoryIsReportedAboveTheLimit) {
    GUIMaker *gui = zotest::MakeGui(2);
    ASSERT_NE(gui, nullptr);
    ZoMtl *m = Mtl();
    auto image = [&](int bank, float w, float h, int used) {
        GUIImage *i = GUINew<GUIImage>(&gui->Bank(bank)->m_pools[GUIPOOL_IMAGE]);
        i->m_width = w, i->m_height = h;
        i->m_refCount = uint8_t(used);
        i->m_material = m;
        gui->Bank(bank)->m_images.Append(i);
        return i;
    };
    // This image and the next hold 524288 texels each, 1048576 together, which is still accepted.
    image(0, 1024, 512, 1);
    GUIImage *second = image(1, 512, 1024, 1);
    image(1, 2048, 2048, 0); // not in use: not counted
    GUIImage *bare = image(1, 4096, 4096, 1);
    bare->m_material = nullptr; // no material: skipped
    {
        zotest::ConsoleCapture console;
        GuiPs2CheckVram(gui);
        EXPECT_EQ(console.text().find("Overloaded VRAM..."), std::string::npos);
    }
    // The extra width times the height of 1024 adds exactly 1 texel, for 1048577. A float holds
    // both the width and the sum without rounding.
    second->m_width = 512.0f + 1.0f / 1024.0f; // one texel more
    {
        zotest::ConsoleCapture console;
        GuiPs2CheckVram(gui);
        EXPECT_NE(console.text().find("Overloaded VRAM..."), std::string::npos);
    }
}

} // namespace
