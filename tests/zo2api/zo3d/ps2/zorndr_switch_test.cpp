// Material and texture switches inside a stream, and the attribute update's
// steps that follow the stream's material.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mtl_fixture.h"
#include "ps2dma.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

struct Tag {
    uint32_t id, kind, addr;
    bool operator==(const Tag &o) const { return id == o.id && kind == o.kind && addr == o.addr; }
};
// Keeps only the low 32 bits of a pointer, because a tag's address is one 32-bit word.
uint32_t A(const void *p) {
    return uint32_t(uintptr_t(p));
}

class Switch : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        // Read before a test changes anything, so TearDown can put back both halves: the
        // register's low word and the mask above it.
        savedFrame = ZoRndrGetFrameReg();
        m1 = ZoMtlCreateOnPlane(1, 3);
        m2 = ZoMtlCreateOnPlane(1, 3);
    }
    void TearDown() override {
        ZoMtlRelease(m1);
        ZoMtlRelease(m2);
        // The mask sits in the upper 32 bits of the saved value. The override goes off here too,
        // so a later test does not start with its materials' masks in force.
        ZoRndrSetFrameMask(uint32_t(savedFrame >> 32), 0);
        ZoRndrSetFrameReg(savedFrame);
        MtlSystem::TearDown();
    }
    ZoRndrStream *Stream(uint32_t attributes) {
        ZoRndrStream *s = ZoRndrStreamCreate(5, nullptr, attributes);
        ZoPacketChainLink(s);
        return s;
    }
    // The tags written at the stream's tail by one call.
    template <typename F> std::vector<Tag> Written(ZoRndrStream *s, F &&call) {
        // The walk starts where the tail stood before the call, so earlier packets are not seen.
        // It needs the call to keep writing in the same run of memory.
        const uint32_t *t = s->tail;
        call();
        std::vector<Tag> v;
        while (t < s->tail) {
            const uint32_t id = t[0] >> 28 & 7;
            v.push_back({id, t[0] >> 16 & 0xFF, t[1]});
            // A CNT tag carries its data right behind it, so a count of 3 skips four quadwords, 16
            // words. With the other ids the next tag follows at once.
            t += 4 * (id == ZODMA_CNT ? 1 + (t[0] & 0xFFFF) : 1);
        }
        // A count that disagrees with the data written would carry the walk past the tail.
        EXPECT_EQ(t, s->tail);
        return v;
    }
    int Texture() {
        ZoTexDesc d = Desc(3, 16, 16, 1, std::vector<uint8_t>(16 * 16 * 4, 7));
        return ZoTexCreateEmpty(&d);
    }
    uint64_t savedFrame = 0;
    ZoMtl *m1 = nullptr, *m2 = nullptr;
};

TEST_F(Switch, TextureOnChangePacketOnMaterialChangeAndNothingForInvalid) {
    ZoRndrSetDepthPacket(0x1000, 0, 0);
    const int tex = Texture();
    m1->texture = m2->texture = tex;
    m2->flags |= ZOMTL_F_DEPTH_WRITE;
    ZoRndrStream *s = Stream(0x3C);
    // A material's packet is called at the address of the material itself, so the tag shows which
    // material was sent.
    const Tag call1{ZODMA_CALL, 0, A(m1)}, call2{ZODMA_CALL, 0, A(m2)};
    const Tag zbuf{ZODMA_CNT, ZODMA_BEGINSCENE_ZBS, 0};
    const std::vector<Tag> first =
        Written(s, [&] { EXPECT_EQ(ZoRndrStreamSetMaterial(s, m1), 1); });
    // Only the last three tags are fixed, so they are counted from the end and the texture switch
    // may write others ahead of them.
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[first.size() - 3].kind, uint32_t(ZODMA_TXTRSET));
    EXPECT_EQ(first[first.size() - 2], call1);
    EXPECT_EQ(first.back(), zbuf);
    EXPECT_EQ(s->texture, tex);
    // Same material: nothing. Same texture: only the packet and depth registers.
    EXPECT_TRUE(Written(s, [&] { ZoRndrStreamSetMaterial(s, m1); }).empty());
    EXPECT_EQ(Written(s, [&] { ZoRndrStreamSetMaterial(s, m2); }), (std::vector<Tag>{call2, zbuf}));
    EXPECT_EQ(s->mtl, m2);

    ZoMtl *gone = ZoMtlCreateOnPlane(1, 3);
    ZoMtlRelease(gone);
    // Null and a released material both return 0 and write no tags, and the stream keeps m2.
    for (ZoMtl *bad : {static_cast<ZoMtl *>(nullptr), gone})
        EXPECT_TRUE(Written(s, [&] { EXPECT_EQ(ZoRndrStreamSetMaterial(s, bad), 0); }).empty());
    EXPECT_EQ(s->mtl, m2);

    // A stream without the material attribute only records the material.
    ZoRndrStream *plain = Stream(0x2C);
    // 0x2C is 0x3C without bit 0x10, and that bit makes the switch send the packet.
    EXPECT_TRUE(Written(plain, [&] { EXPECT_EQ(ZoRndrStreamSetMaterial(plain, m1), 1); }).empty());
    EXPECT_EQ(plain->mtl, m1);
}

TEST_F(Switch, FrameMaskFollowsTheMaterialOnlyWithTheOverride) {
    ZoRndrSetFrameReg(0x00012345);
    ZoRndrSetFrameMask(0xFF000000u, 0);
    m1->frameMask = 0;
    ZoRndrStream *s = Stream(0x3C);
    // Set directly, not through ZoRndrStreamSetMaterial, so that the attribute update alone writes
    // the packets measured here.
    s->mtl = m1;
    auto update = [&] {
        const uint32_t *at = s->tail;
        ZoRndrStreamUpdateAttributes(s);
        return at;
    };
    const uint32_t *frame = update();
    // Words 8 and 9 are the low and high halves of the register value, the high half being the
    // mask.
    EXPECT_EQ(frame[8], 0x00012345u);
    EXPECT_EQ(frame[9], 0xFF000000u); // override off: the screen's mask
    EXPECT_EQ(ZoRndrGetFrameReg() >> 32, 0xFF000000u);

    ZoRndrSetFrameMask(0xFF000000u, 1);
    frame = update();
    EXPECT_EQ(s->tail - frame, 4 * 4) << "a new frame packet";
    // With the override on, the material's mask of 0 replaces 0xFF000000, so the whole 64-bit
    // value shrinks to 0x00012345.
    EXPECT_EQ(frame[9], 0u);
    EXPECT_EQ(ZoRndrGetFrameReg(), 0x00012345u);
    frame = update();
    EXPECT_EQ(s->tail - frame, 4) << "same mask: the flush packet only";
}

TEST_F(Switch, SpecularScaleComesFromTheStreamsMaterial) {
    alignas(16) float base[28], now[28];
    ZoRndrSpecStateCopy(base, sizeof base);
    ZoRndrStream *s = Stream(0x3E);
    s->mtl = m1;
    // A p0 of 0 counts as scale 1. The scales run 2, 1, 0.5, 1, so neighbours differ and each
    // update has a changed packet to copy. Putting 0 next to 1 would break the check on stateData.
    const struct {
        float p0, scale;
    } cases[] = {{2.0f, 2.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    const void *lastCopy = nullptr;
    for (const auto &c : cases) {
        std::memcpy(&m1->p[0], &c.p0, 4);
        ZoRndrStreamUpdateAttributes(s);
        EXPECT_NE(s->stateData, lastCopy) << c.p0 << ": the changed packet is copied anew";
        lastCopy = s->stateData;
        ZoRndrSpecStateCopy(now, sizeof now);
        // Words 4 to 15 are scaled and 16 to 23 must stay as they were. For p0 0.5 a base word of
        // 0.8 becomes 0.4.
        for (int i = 4; i < 24; i++)
            EXPECT_EQ(now[i], i < 16 ? base[i] * c.scale : base[i]) << c.p0 << " word " << i;
    }
}

} // namespace
