// The particle positioner driven by pad frames over a Level list: placing
// with the render kind's priority, cycling the selection, the D-pad's
// limits, the info box's warnings, the card files and the switch ids.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptledit.h"
#include "gameapi/gamelib/ptlfile.h"
#include "ptlfile.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/qfnt_fixture.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zotrig.h"

namespace {

using zotools::PtlEmitterDesc;
using zotools::PtlTypeDesc;

constexpr int kUp = ZOPAD_RAW_PRESSURE + 2, kDown = ZOPAD_RAW_PRESSURE + 3;

class Positioner : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        ZoTrigInit();
        Clear();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 32, 64);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        d_ = ptleditDescriptor(nullptr);
        d_->init();
        d_->enter();
    }
    void TearDown() override {
        d_->exit();
        Clear();
        ZO_FREE(pool_);
        Fonts::TearDown();
    }
    static void Clear() {
        ptleditReset();
        PtlReset();
        DebrisReset();
        edfileReset();
        edbitsReset();
        eduiReset();
        edcamReset();
        Audio_Reset();
    }
    void Level(const std::vector<PtlTypeDesc> &types, const std::vector<PtlEmitterDesc> &e) {
        const std::vector<uint8_t> b = zotools::WritePtlFile(types, true, e);
        zotest::WriteHostFile("LEVEL.PTL", std::string(b.begin(), b.end()));
        const int page = PtlReadFile("host0:LEVEL.PTL", PTL_LIST_LEVEL, nullptr);
        ASSERT_GE(page, 0);
        PtlStartList(page);
    }
    int Frame(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return d_->update(&pad_, 1.0f / 60);
    }
    void Press(uint32_t b) {
        Frame(b);
        Frame(0);
    }
    void MoveCursor(float x, float y, float z) {
        const float p[3] = {x, y, z};
        edcamSetPosition(p);
        Frame(0);
    }
    void Choose(const char *label) {
        EduiMenu *m = eduiMenuDeepest(ptleditActiveMenu());
        ASSERT_NE(m, nullptr);
        EduiItem *i = m->first;
        while (i && (!i->label || std::strcmp(i->label, label)))
            i = i->next;
        ASSERT_NE(i, nullptr) << label;
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    static PtlTypeDesc Type(const char *name, int8_t kind = 0) {
        PtlTypeDesc t;
        t.name = name;
        t.renderKind = kind;
        return t;
    }
    static PtlEmitterDesc At(const char *type, float x) {
        PtlEmitterDesc e;
        e.type = type;
        e.pos[0] = x;
        return e;
    }
    static constexpr int kPool = 1024 * 1024;
    uint8_t *pool_ = nullptr;
    ZoPad pad_;
    EditorDescriptor *d_ = nullptr;
};

TEST_F(Positioner, CrossPlacesWithTheRenderKindsPriority) {
    Level({Type("Pane", DEBRIS_KIND_GLASS), Type("Puff")}, {});
    MoveCursor(1, 2, 3);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(PtlEmittersInUse(), 0); // no current type
    PtlSetCurrentType(DebrisFindType("Pane"));
    Press(ZOPAD_CROSS);
    ASSERT_EQ(PtlEmittersInUse(), 1);
    const PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->basePriority, 20000);
    EXPECT_FLOAT_EQ(e->pos[2], 3.0f);
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(PtlEmittersInUse(), 0);
}

TEST_F(Positioner, SelectWithR1AndR2Cycles) {
    Level({Type("Puff")}, {At("Puff", 0), At("Puff", 10), At("Puff", 20)});
    MoveCursor(50, 0, 0);
    Frame(ZOPAD_SELECT); // the nearest at any distance
    const int first = PtlSelectedEmitter();
    ASSERT_GE(first, 0);
    EXPECT_FLOAT_EQ(PtlGetEmitter(first)->pos[0], 20.0f);
    Frame(ZOPAD_SELECT | ZOPAD_R1);
    Frame(ZOPAD_SELECT);
    EXPECT_NE(PtlSelectedEmitter(), first);
    Frame(ZOPAD_SELECT | ZOPAD_R2);
    Frame(ZOPAD_SELECT);
    EXPECT_EQ(PtlSelectedEmitter(), first);
    Frame(0);
}

TEST_F(Positioner, GravityRotateKeepsRotZAtZeroOrBelow) {
    ptleditSetDpadMode(PTLEDIT_ROTATE_GRAVITY);
    pad_.raw[kUp] = 255;
    for (int i = 0; i < 10; i++)
        Frame(0);
    EXPECT_EQ(ptleditAngles()->rotZ, 0);
    pad_.raw[kUp] = 0;
    pad_.raw[kDown] = 255;
    for (int i = 0; i < 200; i++)
        Frame(0);
    EXPECT_EQ(ptleditAngles()->rotZ, -32768);
}

TEST_F(Positioner, TheMultipleCopyBoxStaysWithinLimits) {
    Press(ZOPAD_SELECT | ZOPAD_CIRCLE);
    ASSERT_EQ(ptleditMultipleCopy(), 1);
    pad_.raw[kDown] = 255;
    for (int i = 0; i < 100; i++)
        Frame(0);
    EXPECT_FLOAT_EQ(ptleditBoxHalf(), 0.05f);
    pad_.raw[kDown] = 0;
    pad_.raw[kUp] = 255;
    for (int i = 0; i < 100; i++)
        Frame(0);
    EXPECT_FLOAT_EQ(ptleditBoxHalf(), 2.0f);
}

TEST_F(Positioner, TheTitleAlternatesDuplicatesAndOrphans) {
    Level({Type("Puff")}, {At("Puff", 0), At("Puff", 0), At("Gone", 5)});
    uint32_t colour = 0;
    std::vector<std::string> seen(200);
    for (int f = 0; f < 200; f++) {
        const uint32_t phase = DebrisFrameCounter() % 200;
        seen[phase] = ptleditTitle(&colour);
        DebrisUpdate(false);
    }
    EXPECT_EQ(seen[0], "WARNING: 1 Duplicate(s)");
    EXPECT_EQ(seen[100], "WARNING: 1 Duplicate(s)");
    EXPECT_EQ(seen[101], "WARNING: 1 Orphan(s)");
    EXPECT_EQ(seen[199], "WARNING: 1 Orphan(s)");
    EXPECT_EQ(colour, 0x80202080u);
}

TEST_F(Positioner, CardSaveAndLoadAll) {
    Level({Type("Puff")}, {At("Puff", 1)});
    PtlSetCurrentList(PTL_LIST_LEVEL);
    Press(ZOPAD_SQUARE);
    ASSERT_NE(ptleditActiveMenu(), nullptr);
    Choose("Effect List...");
    Choose("General");
    Choose("Data Menu...");
    Choose("Mem Card...");
    Choose("Save General List");
    EduiMenu *box = eduiGetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->first->label, "Saved OK");
    edfileSetDevice(EDFILE_DEVICE_CARD);
    ASSERT_EQ(edfileOpen("VASTEK-00001Editor/general.ptl", 0), 1);
    EXPECT_EQ(edfileReadInt(), PTL_VERSION);
    edfileClose();
    Press(ZOPAD_TRIANGLE);
    Choose("Load All from Card");
    box = eduiGetMessageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->first, nullptr);
    ASSERT_NE(box->first->next, nullptr);
    EXPECT_STREQ(box->first->label, "General List Loaded OK");
    EXPECT_STREQ(box->first->next->label, "No Char List Loaded");
    Press(ZOPAD_TRIANGLE);
    Choose("Merge Level Types from Clipboard");
    box = eduiGetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->first->label, "Merge Failed");
}

TEST_F(Positioner, SwitchIdsStayInsideTheTable) {
    Level({Type("Puff")}, {At("Puff", 0)});
    MoveCursor(0, 0, 0);
    Frame(ZOPAD_SELECT);
    Frame(0);
    ASSERT_GE(PtlSelectedEmitter(), 0);
    Press(ZOPAD_SQUARE);
    Choose("Switch Menu...");
    EduiMenu *m = eduiMenuDeepest(ptleditActiveMenu());
    EduiItem *id = m->first;
    while (id && (!id->label || std::strcmp(id->label, "Switch ID")))
        id = id->next;
    ASSERT_NE(id, nullptr);
    auto *n = static_cast<EduiNumberItem *>(id);
    EXPECT_FLOAT_EQ(n->min + n->range, 127.0f);
    eduiItemSetFloatEx(id, 200.0f, 0, 1);
    EXPECT_LE(PtlGetEmitter(PtlSelectedEmitter())->switchId, 127);
}

TEST_F(Positioner, GenSortChangesHalveDoubleOrClear) {
    struct Case {
        int from, to;
        float third; // of each start vector after the change, from 4
        float first; // from 2
    } cases[] = {{6, 11, 2.0f, 2.0f},
                 {11, 6, 8.0f, 2.0f},
                 {6, 12, 4.0f, 2.0f},
                 {0, 6, 0.0f, 0.0f},
                 {8, 0, 0.0f, 0.0f}};
    for (const Case &c : cases) {
        DebrisType t;
        DebrisTypeBlank(&t);
        t.genSort = uint8_t(c.from);
        for (float *v : {t.randEmit, t.randStart, t.startVel})
            v[0] = 2.0f, v[2] = 4.0f;
        t.numGhosts = 3;
        ptleditChangeGenSort(&t, c.to);
        EXPECT_EQ(t.genSort, c.to);
        for (const float *v : {t.randEmit, t.randStart, t.startVel}) {
            EXPECT_FLOAT_EQ(v[2], c.third) << c.from << " to " << c.to;
            EXPECT_FLOAT_EQ(v[0], c.first) << c.from << " to " << c.to;
        }
        EXPECT_EQ(t.numGhosts, c.first == 0.0f ? 0 : 3);
    }
}

TEST_F(Positioner, EqualRotationsStoreAKeyAboveTheLower) {
    DebrisType t;
    DebrisTypeBlank(&t);
    EduiItem *g = eduiItemCreateGreyGradient(nullptr, nullptr, nullptr, "Rotation Envelope");
    ASSERT_NE(g, nullptr);
    eduiGradientInsertKey(g, 0.0f, 0.0f, 0.0f, 0.0f);
    eduiGradientInsertKey(g, 1.0f, 0.0f, 0.0f, 1.0f);
    ptleditStoreRotation(&t, g, 90.0f, 90.0f);
    EXPECT_FLOAT_EQ(t.rotationEnvelope[1].value, 16402.0f);
    EXPECT_FLOAT_EQ(t.maxRotation, 90.1f);
    eduiItemDestroy(nullptr, g);
}

TEST_F(Positioner, ParticlesPerSecondStopsAtTheFieldsLimit) {
    EXPECT_EQ(ptleditRateLimit(1), 1200);
    EXPECT_EQ(ptleditRateLimit(2), 2400);
    EXPECT_EQ(ptleditRateLimit(100), 32767);
}

TEST_F(Positioner, TypeMenusEditTheSelectedEmittersType) {
    Level({Type("Puff")}, {At("Puff", 0)});
    MoveCursor(0, 0, 0);
    Frame(ZOPAD_SELECT);
    Frame(0);
    const PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
    ASSERT_NE(e, nullptr);
    DebrisType *t = DebrisGetType(e->typeIndex);
    ASSERT_NE(t, nullptr);
    t->cutOffRad = 10.0f;
    Press(ZOPAD_SQUARE);
    Choose("Emitter Settings...");
    Choose("Repeat / Radii...");
    EduiMenu *m = eduiMenuDeepest(ptleditActiveMenu());
    EduiItem *on = m->first;
    while (on && (!on->label || std::strcmp(on->label, "CutOn Rad")))
        on = on->next;
    ASSERT_NE(on, nullptr);
    eduiItemSetFloatEx(on, 12.0f, 0, 1);
    EXPECT_FLOAT_EQ(t->cutOffRad, 12.0f);
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    Choose("Particle Texture...");
    Choose("Glass");
    EXPECT_EQ(ptleditActiveMenu(), nullptr); // the tree closed
    EXPECT_EQ(t->renderKind, DEBRIS_KIND_GLASS);
    EXPECT_EQ(t->drawFlag, 2);
    EXPECT_EQ(PtlGetEmitter(PtlSelectedEmitter())->basePriority, 20000);
}

TEST_F(Positioner, TheDataMenuCutsAndQuickDeletesTypes) {
    Level({Type("Puff"), Type("Drip")}, {});
    PtlSetCurrentList(PTL_LIST_LEVEL);
    PtlSetCurrentType(DebrisFindType("Puff"));
    Press(ZOPAD_SQUARE);
    Choose("Data Menu...");
    Choose("Clipboard...");
    Choose("Cut Puff from Level List");
    EXPECT_GT(PtlClipboardType(), 0);
    Choose("Quick Delete Types...");
    Choose("Drip");
    EXPECT_LE(DebrisFindType("Drip"), 0);
}

TEST_F(Positioner, SizeKeysLieBetweenTheMinimumAndMaximum) {
    Level({Type("Puff")}, {At("Puff", 0)});
    MoveCursor(0, 0, 0);
    Frame(ZOPAD_SELECT);
    Frame(0);
    DebrisType *t = DebrisGetType(PtlGetEmitter(PtlSelectedEmitter())->typeIndex);
    ASSERT_NE(t, nullptr);
    Press(ZOPAD_SQUARE);
    Choose("Particle Size...");
    EduiMenu *m = eduiMenuDeepest(ptleditActiveMenu());
    ASSERT_NE(m, nullptr);
    auto find = [m](const char *label) {
        EduiItem *i = m->first;
        while (i && (!i->label || std::strcmp(i->label, label)))
            i = i->next;
        return i;
    };
    EduiItem *width = find("Width Envelope");
    ASSERT_NE(width, nullptr);
    auto *g = static_cast<EduiGradientItem *>(width);
    for (int k = 0; k < 16 && g->keys; k++)
        eduiGradientRemoveKey(width, g->keys);
    eduiGradientInsertKey(width, 0.0f, 0.0f, 0.0f, 0.5f);
    eduiGradientInsertKey(width, 1.0f, 0.0f, 0.0f, 1.0f);
    eduiItemSetFloatEx(find("Min Size"), 10.0f, 0, 0);
    eduiItemSetFloatEx(find("Max Size"), 30.0f, 0, 0);
    ptleditStoreSizes();
    EXPECT_FLOAT_EQ(t->widthEnvelope[0].value, 20.0f);
    EXPECT_FLOAT_EQ(t->widthEnvelope[1].value, 30.0f);
    EXPECT_FLOAT_EQ(t->minSize, 10.0f);
}

} // namespace
