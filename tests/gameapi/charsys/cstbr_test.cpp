// Time-based rendering's objects and slots: bands carved from the window,
// objects taken by instances, and the ranking that gives the nearest
// impostors the largest slots.
#include <gtest/gtest.h>

#include <vector>

#include "fatal_trap.h"
#include "gameapi/charsys/cstbr_local.h"
#include "inst_fixture.h"
#include "zotex.h"
#include "placement.h"
#include "view_camera.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

class TbrSlots : public testing::Test {
  protected:
    // The window is plain zeroed memory of 64 KB, from which tbrInit carves its tables through
    // cursor_. Each test calls tbrInit itself with its own bands.
    void SetUp() override {
        materials_.Up();
        fwtest::ResetFramework();
        camera_ = zotest::ViewCameraUp();
        window_.assign(64 * 1024, 0);
        cursor_ = zotest::Addr(window_.data());
        records_.reserve(64); // objects keep their records' addresses
    }
    void TearDown() override {
        // The slots go first, then the camera and the materials, the reverse of the set-up.
        tbrShutdown();
        zotest::ViewCameraDown(camera_);
        materials_.Down();
    }
    chartest::Materials materials_;
    // Records of size 1 placed at the given depths ahead of the camera.
    void Place(const std::vector<float> &depths) {
        // Fresh records have tbr 0, no object yet; the first update gives each one an object. Up
        // to 64 records fit the reserved storage, so assigning them does not move it.
        records_.assign(depths.size(), CharTbrRecord{});
        for (size_t i = 0; i < depths.size(); i++) {
            CharTbrRecord &r = records_[i];
            r.tbrScale = {1, 1, 1};
            r.boundsMin = {-0.5f, -0.5f, -0.5f};
            r.boundsMax = {0.5f, 0.5f, 0.5f};
            depth_.push_back(depths[i]);
        }
        Update(depths);
    }
    void Update(const std::vector<float> &depths) {
        for (size_t i = 0; i < depths.size(); i++) {
            const VuMtx at = zotest::At(0, 0, depths[i]);
            tbrUpdateObject(&at, &records_[i]);
        }
    }
    // tbr counts from 1 and 0 means no object, so this may be called just for a record that holds
    // one.
    TbrObject &Object(size_t i) { return Tbr.objects[records_[i].tbr - 1]; }
    ZoCamera *camera_ = nullptr;
    std::vector<uint8_t> window_;
    uint32_t cursor_ = 0;
    std::vector<CharTbrRecord> records_;
    std::vector<float> depth_;
};

TEST_F(TbrSlots, OneBandGivesEachObjectItsOwnSlotForGood) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 8, 0);
    // The render target and its two materials.
    EXPECT_GT(Tbr.target, 0);
    EXPECT_TRUE(Tbr.reserved);
    ASSERT_NE(Tbr.drawMaterial, nullptr);
    EXPECT_EQ(Tbr.drawMaterial->texture, Tbr.target);
    ASSERT_NE(Tbr.copyMaterial, nullptr);
    Place({20, 30, 40, 50, 60, 70, 80, 90});
    // With a single band the slots are handed out in order at the first update, without a call to
    // ManageSlots.
    for (size_t i = 0; i < 8; i++)
        EXPECT_EQ(Object(i).slot, &Tbr.bands[0].slots[i]);
    // The depths are reversed, yet nothing moves: one band has a single slot size, so a nearer
    // object gains nothing from another slot.
    Update({90, 80, 70, 60, 50, 40, 30, 20});
    ManageSlots();
    for (size_t i = 0; i < 8; i++)
        EXPECT_EQ(Object(i).slot, &Tbr.bands[0].slots[i]);
}

TEST_F(TbrSlots, TheFifthNearestOfFourEightAndSixteenRanksIntoBandOne) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 4, CSTBR_BAND, 8, CSTBR_BAND, 16, 0);
    // 4 + 8 + 16 slots, with an object for each. Band 1 starts at rank 4, behind the four ranks of
    // band 0, whose four slots of 64 fill a row of 256.
    EXPECT_EQ(Tbr.objectCount, 28);
    EXPECT_EQ(Tbr.bands[1].firstRank, 4);
    EXPECT_EQ(Tbr.bands[1].slots[0].y, 64); // the row below band 0
    Place({50, 10, 40, 20, 30});
    for (const CharTbrRecord &r : records_)
        EXPECT_TRUE(r.tbrFlags & TBR_IMPOSTOR);
    ManageSlots();
    // By depth the objects rank 1, 3, 4, 2, 0, so object 0 at depth 50 is fifth, rank 4, and lands
    // in the first place of band 1.
    EXPECT_EQ(Object(0).band, 1); // the farthest of five
    EXPECT_EQ(Object(0).slot->w, 32);
    for (size_t i = 1; i < 5; i++) {
        EXPECT_EQ(Object(i).band, 0) << i;
        EXPECT_EQ(Object(i).slot->w, 64);
        EXPECT_TRUE(records_[i].tbrFlags & TBR_FRESH);
    }
    // A new nearest object: the farthest of the four moves out first and leaves it its slot.
    records_.push_back(CharTbrRecord{});
    // The reference and the addresses held by the objects stay valid because the push_back stays
    // within the reserved storage.
    CharTbrRecord &r = records_.back();
    r.tbrScale = {1, 1, 1};
    const VuMtx at = zotest::At(0, 0, 9);
    tbrUpdateObject(&at, &r);
    ManageSlots();
    // The order is now 9, 10, 20, 30, 40, 50, so band 0 takes the first four and object 2 joins
    // object 0 in band 1.
    EXPECT_EQ(Object(5).band, 0);
    EXPECT_EQ(Object(0).band, 1);
    EXPECT_EQ(Object(2).band, 1); // depth 40: now fifth
    // The newcomer did not have to steal, because object 2 had already given up its slot.
    EXPECT_FALSE(Object(5).rank & TBR_STOLE);
    EXPECT_EQ(Object(2).slot->w, 32);
}

TEST_F(TbrSlots, AHolderWithTheSameDepthRatioIsNoVictim) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 1, CSTBR_BAND, 1, 0);
    Place({20, 20});
    ManageSlots();
    TbrObject *holder = Tbr.bands[0].slots[0].owner;
    ASSERT_NE(holder, nullptr);
    // Both objects have the same depth, so either may have won the slot; the test asks the slot
    // for its owner instead of assuming an order.
    TbrObject *other = holder == &Object(0) ? &Object(1) : &Object(0);
    // Made to want band 0 with the low 16 bits of its rank cleared, the other object still gets
    // nothing. A tie must not count as nearer, or two equal objects could trade one slot back and
    // forth.
    other->wantedBand = 0;
    other->rank &= ~0xFFFFu;
    EXPECT_EQ(tbrStealSlot(other, Tbr.sorted, 2), nullptr);
}

TEST_F(TbrSlots, NeverAnImpostor) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 4, 0);
    CharTbrRecord r{};
    r.tbrScale = {1, 1, 1};
    r.tbrFlags = TBR_NEVER;
    const VuMtx far = zotest::At(0, 0, 100);
    // With TBR_NEVER set the update returns 0 and takes no object, however far away the record is.
    // Once the flag is cleared, the same matrix makes it an impostor.
    EXPECT_EQ(tbrUpdateObject(&far, &r), 0);
    EXPECT_EQ(r.tbr, 0);
    r.tbrFlags = 0;
    EXPECT_EQ(tbrUpdateObject(&far, &r), 2);
    EXPECT_EQ(r.tbrFlags & (TBR_IMPOSTOR | TBR_BECAME), TBR_IMPOSTOR | TBR_BECAME);
    EXPECT_EQ(r.tbrStamp, 0x6FFF);
    tbrReleaseObject(r.tbr);
    EXPECT_EQ(Tbr.bands[0].slots[0].owner, nullptr);
}

TEST_F(TbrSlots, AWiderViewBringsImpostorsNearer) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 2, 0);
    ZoCamera wide = *camera_;
    wide.fov = 1.5f;
    tbrSetCamera(&wide);
    EXPECT_EQ(Tbr.globalScale, 0.5f);
    EXPECT_EQ(ZoCameraGetCurrent()->fov, 1.5f);
    // The limit is 4.25 here, so depth 5 lies beyond it; at a scale of 1 it would be 8.5 and the
    // object would still be drawn in full.
    Place({5.0f}); // beyond 8.5 x 1 x 0.5
    EXPECT_TRUE(records_[0].tbrFlags & TBR_IMPOSTOR);
    Object(0).rendered = 1;
    tbrEndSlotRender(&records_[0]);
    EXPECT_EQ(Object(0).rendered, 0);
}

TEST_F(TbrSlots, ConfigurationErrorsAreFatal) {
    struct Case {
        const char *message;
        int tokens;
    } cases[] = {{"Too many bands - max 3", 0},
                 {"tbrInit - No Objects Requested", 1},
                 {"ManageSlots() - no bands have been set up", 2},
                 {"Unknown token 9 in tbrInit", 3},
                 {"the bands need 256 x 640 pixels, the render target is 256 x 512", 4}};
    for (const Case &c : cases) {
        zotest::ConsoleCapture out;
        zotest::FatalTrap trap;
        // A copy, so that each case carves from the same place and cursor_ stays put.
        uint32_t cursor = cursor_;
        if (c.tokens == 0)
            tbrInit(&cursor, 0, CSTBR_BAND, 1, CSTBR_BAND, 1, CSTBR_BAND, 1, CSTBR_BAND, 1, 0);
        else if (c.tokens == 1)
            tbrInit(&cursor, 0, 0);
        else if (c.tokens == 2)
            ManageSlots();
        else if (c.tokens == 3)
            tbrInit(&cursor, 0, 9, 0);
        else
            tbrInit(&cursor, 0, CSTBR_BAND, 40, 0); // ten rows of 64

        // At least one, since the trapped code runs on after a fatal error and may raise more; the
        // message is what tells the cases apart.
        EXPECT_GE(trap.count(), 1) << c.message;
        EXPECT_NE(out.text().find(c.message), std::string::npos) << out.text();
        // Clears what a failed init left behind. The ManageSlots case depends on it, as it must
        // find no bands.
        tbrShutdown();
    }
}

TEST_F(TbrSlots, OnlyTheBandsSlotsAreTakenAndListsKeepToTheObjects) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 2, CSTBR_BAND, 2, 0);
    Place({20, 30, 40});
    ManageSlots();
    TbrObject &o = Object(0);
    TbrSlot *held = o.slot;
    ASSERT_NE(held, nullptr);
    TbrSlot foreign{};
    // A slot outside the tables, no slot at all, and the address just past the two slots of band
    // 1. Each is refused, and object and slot keep pointing at each other.
    TbrSlot *const targets[] = {&foreign, nullptr, &Tbr.bands[1].slots[0] + 2};
    for (TbrSlot *t : targets) {
        tbrMigrate(&o, t, held);
        EXPECT_EQ(o.slot, held);
        EXPECT_EQ(held->owner, &o);
    }
    EXPECT_EQ(foreign.owner, nullptr);
    // A source that is no slot counts as none; the object still moves.
    TbrSlot *room = nullptr;
    // Three objects share four slots, so one slot of band 1 is free.
    for (int i = 0; i < 2 && !room; i++)
        if (!Tbr.bands[1].slots[i].owner)
            room = &Tbr.bands[1].slots[i];
    ASSERT_NE(room, nullptr);
    tbrMigrate(&o, room, &foreign);
    EXPECT_EQ(o.slot, room);
    // A count beyond the object table stops at its end.
    o.wantedBand = 0;
    o.rank &= ~0xFFFFu;
    // The result does not matter here; the call has to stop at the four objects although the count
    // says 1000.
    tbrStealSlot(&o, Tbr.sorted, 1000);
    EXPECT_EQ(tbrStealSlot(nullptr, Tbr.sorted, 3), nullptr);
}

} // namespace
