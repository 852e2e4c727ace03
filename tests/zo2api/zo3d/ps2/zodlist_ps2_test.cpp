#include <gtest/gtest.h>

#include <vector>

#include "zodlist.h"

namespace {

uint32_t A(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// One block with its material packet, and a private packet cursor.
class DisplayBackEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ZoDListPS2Cursor;
        cursor_ = buffer_;
        ZoDListPS2Cursor = &cursor_;
        ZoDlistItem(&packet_[0], ZODL_MTL_CLIP, ZODL_TAG_NEXT, 0);
        ZoDListPS2DummyTag(&packet_[1]);
        ZoDListPS2DummyTag(&packet_[2]);
        ZoDlistItem(&packet_[3], ZODL_MTL, ZODL_TAG_CALL, 0x1230);
        ZoDlistItem(&packet_[4], ZODL_MTL_MICROCODE, ZODL_TAG_CALL, 0x4560);
        ZoDlistItem(&packet_[5], ZODL_LIGHT_STATE, ZODL_TAG_CALL, 0x7890);
        ZoDlistItem(&packet_[6], ZODL_DYNAMIC_GEOMETRY, ZODL_TAG_NEXT, 0);
        ZoDlistItem(&packet_[7], ZODL_TERMINATE, ZODL_TAG_RET, 0);
        ZoDlistItem(&start_, ZODL_NEXT, ZODL_TAG_NEXT, 0);
        block_.packet = packet_;
        block_.start = block_.current = &start_;
        block_.tracker = &tracker_;
        table_[0] = &block_;
        scene_.blockCount = 1;
        scene_.blocks = table_;
        slot_.scene = &scene_;
        slot_.blockCount = 1;
        slot_.key = 77;
    }
    void TearDown() override { ZoDListPS2Cursor = saved_; }
    alignas(16) uint8_t buffer_[4096]{};
    uint8_t *cursor_ = nullptr, **saved_ = nullptr;
    alignas(16) ZoDmaTag packet_[8]{};
    alignas(16) ZoDmaTag start_{};
    ZoRndrStatState tracker_{};
    ZoDisplayBlock block_{};
    ZoDisplayBlock *table_[1];
    ZoDisplayScene scene_{};
    ZoDisplaySlot slot_{};
};

TEST_F(DisplayBackEnd, RegionsChainInOrderAndTheFrameListCopiesOnlyCalls) {
    EXPECT_EQ(ZoDListPS2BuildFrameList(&slot_, ZoDListPS2Cursor), nullptr); // no regions
    ZoDListPS2OpenBlock(&block_, 2);
    ZoDListPS2AddCallTag(&block_, ZODL_TRANSFORM_REF, reinterpret_cast<void *>(0x100));
    ZoDListPS2AddCallTag(&block_, ZODL_GEOMCALL, reinterpret_cast<void *>(0x200));
    EXPECT_EQ(block_.current->addr, A(&packet_[7])); // the open region ends at TERMINATE
    EXPECT_EQ(block_.current->mark, ZODL_NEXT);
    ZoDListPS2AppendCall(&block_, ZODL_CAMERA, reinterpret_cast<void *>(0x300));
    ZoDmaTag *list = ZoDListPS2BuildFrameList(&slot_, ZoDListPS2Cursor);
    ASSERT_NE(list, nullptr);
    const uint32_t *head = reinterpret_cast<const uint32_t *>(list);
    EXPECT_EQ(head[0], 77u);
    EXPECT_EQ(head[1], A(list + 3));
    EXPECT_EQ(head[5], 2u);
    std::vector<uint8_t> codes, ids;
    for (const ZoDmaTag *t = list + 3; t->mark != ZODL_TERMINATE; t++) {
        codes.push_back(t->mark);
        ids.push_back(t->id);
    }
    const std::vector<uint8_t> want = {ZODL_MTL_CLIP,      ZODL_DUMMY,         ZODL_DUMMY,
                                       ZODL_MTL,           ZODL_MTL_MICROCODE, ZODL_LIGHT_STATE,
                                       ZODL_TRANSFORM_REF, ZODL_GEOMCALL,      ZODL_CAMERA};
    EXPECT_EQ(codes, want);
    EXPECT_EQ(ids[0], ZODL_TAG_CNT); // never a live jump
    EXPECT_EQ(ids[5], ZODL_TAG_CNT); // nor a live light-state call
    EXPECT_EQ(ids[8], ZODL_TAG_CALL);
    EXPECT_EQ(list[3 + 8].addr, 0x300u);
    // Building empties the block's list and forgets what it loaded.
    EXPECT_EQ(block_.current, &start_);
    EXPECT_EQ(tracker_.texture, -1);
    EXPECT_EQ(ZoDListPS2BuildFrameList(&slot_, ZoDListPS2Cursor), nullptr);
}

TEST_F(DisplayBackEnd, ItemNamesOfTheBackEnd) {
    char text[40];
    ZoDmaTag t{};
    t.mark = ZODL_MTL_MICROCODE;
    t.id = ZODL_TAG_CNT;
    EXPECT_EQ(ZoDListPS2ItemName(&t, text), 0);
    EXPECT_STREQ(text, "MTL_MICROCODE(CLIPPED)");
    t.id = ZODL_TAG_CALL;
    ZoDListPS2ItemName(&t, text);
    EXPECT_STREQ(text, "MTL_MICROCODE");
    t.mark = ZODL_LIGHT_STATE;
    ZoDListPS2ItemName(&t, text);
    EXPECT_STREQ(text, "LIGHT_STATE      ");
    t.mark = ZODL_GEOMCALL;
    EXPECT_EQ(ZoDListPS2ItemName(&t, text), 1);
}

} // namespace
