// Placed scenery objects: set-up, creation and its handle entries, the box,
// platforms near a pusher, clear-all, the programs, the fade packet and a
// translucent field fading out with distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "golden.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "zoobject.h"
#include "gscsample.h"
#include "line_fixture.h"
#include "platform/display/display.h"
#include "ps2packet.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr_vu1.h"
#include "zospecial.h"
#include "zotrig.h"

namespace {

// A scene of one object, two instances and a special on the second.
struct ObjectScene {
    ZoGScn scene{};
    ZoGobj *objects[1];
    ZoGScnInstance instances[2]{};
    ZoSpecialRec special{};
    ZoHSpecial h{};
    explicit ObjectScene(ZoGobj *g) {
        objects[0] = g;
        scene.objectCount = 1;
        scene.objects = objects;
        scene.instanceCount = 2;
        scene.instances = instances;
        // The second instance, so that a created record has to find index 1 and a default of 0
        // would show.
        special.instance = reinterpret_cast<ZoSpecialInstRec *>(&instances[1]);
        // The handle points into this same struct; a copied ObjectScene would still refer to the
        // original's scene and special.
        h.scene = &scene;
        h.special = &special;
    }
};

VuMtx Place(float x, float y, float z) {
    VuMtx m;
    ZoMtxIdentity(&m);
    // Row 3 of the matrix holds the translation; the rest stays identity.
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

class PlacedObjects : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
        ZoObjectStateReset();
        // Kept because the platform test makes its own blocks current; TearDown puts this one
        // back.
        savedTerrain_ = NewTerrainGetCurrent();
        memory_.assign(8192, 0);
        mtl_ = ZoMtlCreate(1);
        mtl_->texture = 0;
        ZoMtlUpdate(mtl_);
        // The geometry has no packet here, which is enough as long as these tests create and
        // update but do not draw.
        geom_.mtl = mtl_;
        obj_.geom = &geom_;
    }
    void TearDown() override {
        ZoObjectStateReset();
        NewTerrainSetCurrent(savedTerrain_);
        ZoErrorStatus = 0;
        MtlSystem::TearDown();
    }
    void Setup(int tableSize, int count) {
        // Starts 4 bytes in, so the set-up has to align the address itself before it places the
        // records.
        uint32_t top = ZoAddr(memory_.data()) + 4;
        ZoObjectSetup(&top, ZoAddr(memory_.data() + memory_.size()), tableSize, count);
        ZoObjectClearAll();
    }
    std::vector<uint8_t> memory_;
    ZoMtl *mtl_ = nullptr;
    ZoGeom geom_{};
    ZoGobj obj_{};
    KdTerrain *savedTerrain_ = nullptr;
};

TEST_F(PlacedObjects, SetUpCarvesRecordsAndHandlesOrIsFatal) {
    uint32_t top = ZoAddr(memory_.data()) + 4;
    const uint32_t end = ZoAddr(memory_.data()) + 200;
    // 16-aligned: 3 records (180 bytes), aligned again, 40 handle entries (80 bytes).
    const uint32_t at = ZoAlignUp(top, 16);
    // With memory_ on a 16-byte boundary b, the records start at b + 16 and end at b + 196, the
    // handles start at b + 208 and end at b + 288. The end given is b + 200, so the message has to
    // report 88 bytes missing.
    const uint32_t need = ZoAlignUp(at + 3 * uint32_t(sizeof(ZoObjectInst)), 16) + 80;
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    ZoObjectSetup(&top, end, 40, 3);
    EXPECT_EQ(trap.count(), 1);
    const std::string want =
        "ZoWindSetup - Buffer is too small by " + std::to_string(need - end) + " bytes";
    EXPECT_NE(console.text().find(want), std::string::npos) << console.text();
    // A set-up that does not fit leaves the caller's pointer where it was, so the same top can be
    // used for the second call.
    EXPECT_EQ(top, ZoAddr(memory_.data()) + 4);
    ZoObjectSetup(&top, ZoAddr(memory_.data() + memory_.size()), 40, 3);
    EXPECT_EQ(top, need);
}

TEST_F(PlacedObjects, ACreationAskingForExactlyTheRemainingEntriesFails) {
    // Ten handle entries, one taken for each position. A creation passes while used + asked stays
    // below 10, so the tenth entry cannot be handed out: 4 + 6 fails, 4 + 3 passes the count, 7 +
    // 3 fails and 7 + 2 passes.
    Setup(10, 4);
    ObjectScene s(&obj_);
    VuMtx p[6] = {Place(0, 0, 0), Place(1, 0, 0), Place(2, 0, 0),
                  Place(3, 0, 0), Place(4, 0, 0), Place(5, 0, 0)};
    ZoObjectInst *a = ZoObjectCreate(&s.h, p, 4, 0, 1, 10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ZoObjectCreate(&s.h, p, 6, 0, 1, 10), nullptr); // 4 + 6 is not below 10
    // Null positions fail but keep the entries they were handed: 2 of the 6 left.
    EXPECT_EQ(ZoObjectCreate(&s.h, nullptr, 3, 0, 1, 10), nullptr);
    EXPECT_EQ(ZoObjectCreate(&s.h, p, 3, 0, 1, 10), nullptr); // 7 + 3
    ZoObjectInst *b = ZoObjectCreate(&s.h, p, 2, 0, 1, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // 4 entries of the first record plus the 3 that the failed null creation kept.
    EXPECT_EQ(b->platforms, a->platforms + 7);
    EXPECT_EQ(a->instanceIndex, 1);
    EXPECT_EQ(a->inUse, 1);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(a->platforms[k], -1);
    // A scene without an object table, a special outside its scene's instances.
    ObjectScene bare(&obj_);
    bare.scene.objects = nullptr;
    // Nine of the ten entries are taken by now. Without clearing, one more position would fail on
    // the count alone (9 + 1 = 10) and say nothing about the absent object table.
    ZoObjectClearAll();
    EXPECT_EQ(ZoObjectCreate(&bare.h, p, 1, 0, 1, 10), nullptr);
    // An instance outside the scene's array has no index, so the lookup answers -1, as it does for
    // null.
    ZoGScnInstance elsewhere{};
    s.special.instance = reinterpret_cast<ZoSpecialInstRec *>(&elsewhere);
    EXPECT_EQ(ZoGScnFindInstanceIndex(s.special.instance, &s.scene), -1);
    s.special.instance = reinterpret_cast<ZoSpecialInstRec *>(&s.instances[0]);
    EXPECT_EQ(ZoGScnFindInstanceIndex(s.special.instance, &s.scene), 0);
    EXPECT_EQ(ZoGScnFindInstanceIndex(nullptr, &s.scene), -1);
}

TEST_F(PlacedObjects, TheBoxIgnoresPositionsThatFoundNoSurface) {
    Setup(64, 2);
    ObjectScene s(&obj_);
    VuMtx p[3] = {Place(-2, 0, 0), Place(2, 1, 4), Place(0, 2000000.0f, 0)};
    ZoObjectInst *r = ZoObjectCreate(&s.h, p, 3, 0, 1, 10);
    ASSERT_NE(r, nullptr);
    // The box spans x -2 to 2, y 0 to 1 and z 0 to 4. Had the third position counted, the centre's
    // y would be 1000000.
    EXPECT_EQ(r->centre.x, 0.0f);
    EXPECT_EQ(r->centre.y, 0.5f);
    EXPECT_EQ(r->centre.z, 2.0f);
    // The squared half sizes 2, 0.5 and 2, plus 1, give 9.25; the active distance is kept squared
    // as well, 10 * 10 + 9.25 = 109.25.
    EXPECT_FLOAT_EQ(r->boundRadiusSq, 4 + 0.25f + 4 + 1);
    EXPECT_FLOAT_EQ(r->activeDistSq, 100 + r->boundRadiusSq);
    // Far distance minus near distance, 10 - 1; the fade later divides by it.
    EXPECT_EQ(r->fadeRange, 9.0f);
}

TEST_F(PlacedObjects, APositionExactlyTwoUnitsAwayIsNotNear) {
    Setup(64, 2);
    ObjectScene s(&obj_);
    VuMtx p[3] = {Place(2, 0, 0), Place(0, 0, 1.9f), Place(0, 2, 0)};
    // Two zeroed stretches of memory_ stand as terrains. They must lie beyond what Setup carves
    // from the front, here 2 records and 64 two-byte handles, well short of offset 4096.
    KdTerrain *mine = reinterpret_cast<KdTerrain *>(&memory_[4096]);
    KdTerrain *caller = reinterpret_cast<KdTerrain *>(&memory_[6000]);
    NewTerrainSetCurrent(mine);
    ZoObjectInst *r = ZoObjectCreate(&s.h, p, 3, 1, 1, 10);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->terrain, mine);
    // The record remembers the terrain that was current at its creation. Changing it now shows
    // that the update leaves the caller's terrain current when it returns.
    NewTerrainSetCurrent(caller);
    const ZoVec player{0, 0, 0};
    ZoObjectUpdate(&player);
    EXPECT_EQ(r->visible, 1);
    EXPECT_EQ(r->platforms[0], -1);
    EXPECT_NE(r->platforms[1], -1); // registered with the terrain
    EXPECT_EQ(r->platforms[2], -1);
    EXPECT_EQ(NewTerrainGetCurrent(), caller);
    // Leaving takes the platform back; clear-all frees the record and puts
    // the caller's terrain back.
    const ZoVec away{0, 0, 5};
    // The second position is now 3.1 units from the player, outside the 2 unit reach, though the
    // record as a whole is still within its active distance.
    ZoObjectUpdate(&away);
    EXPECT_EQ(r->platforms[1], -1);
    // Registers the platform again so that clear-all has one to take back.
    ZoObjectUpdate(&player);
    ASSERT_NE(r->platforms[1], -1);
    ZoObjectClearAll();
    // The freed record can still be read, since it lies in memory_ and clearing does not release
    // that.
    EXPECT_EQ(r->inUse, 0);
    EXPECT_EQ(r->platforms[1], -1);
    EXPECT_EQ(NewTerrainGetCurrent(), caller);
    // Out of the active distance: not visible, nothing registered.
    r = ZoObjectCreate(&s.h, p, 3, 1, 1, 10);
    ASSERT_NE(r, nullptr);
    const ZoVec far{0, 0, 0};
    // The record works on the caller's matrices, not on copies, so p has to outlive it. Its centre
    // was computed at creation and does not follow them, hence the separate shift below.
    for (VuMtx &m : p)
        m.m[3][0] += 100.0f;
    r->centre.x += 100.0f;
    // The centre is now at x = 101, so its squared distance is over 10000 against an active limit
    // of about 104.
    ZoObjectUpdate(&far);
    EXPECT_EQ(r->visible, 0);
    EXPECT_EQ(r->platforms[1], -1);
}

TEST_F(PlacedObjects, OpaqueAndTranslucentMaterialsGetTheirPrograms) {
    Setup(64, 2);
    ObjectScene s(&obj_);
    VuMtx p[1] = {Place(0, 0, 0)};
    ASSERT_NE(ZoObjectCreate(&s.h, p, 1, 0, 1, 10), nullptr);
    EXPECT_EQ(mtl_->stream.program, ZoRndrProgramBlock(4));
    // Creation picks the program from the material's alpha setting at that moment, so a later
    // change of alpha takes effect on the program with the next creation.
    mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAMOD);
    ASSERT_NE(ZoObjectCreate(&s.h, p, 1, 0, 1, 10), nullptr);
    EXPECT_EQ(mtl_->stream.program, ZoRndrProgramBlock(16));
}

class ObjectPacket : public zotest::LineScene {};

TEST_F(ObjectPacket, TheFadeQuadwordMatchesTheGoldenBytes) {
    ZoObjectStateReset();
    // A DMA tag for one quadword, an empty word pair, then a VIF UNPACK of one V4-32 quadword to
    // address 0x13 = 19, followed by its four floats. FadeAlphas searches packet memory for this
    // same UNPACK word.
    const std::vector<uint32_t> golden = {0x10000001, 0, 0, 0x6C010013, kOne, kOne, kOne, kOne};
    EXPECT_EQ(NearFadeWords(ZoObjectDrawCallback), golden);
}

// Posts in front of the camera, drawn through the burst renderer; what the
// draw writes is read back from packet memory.
class ObjectPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 96, kPosts = 24;
    ObjectPicture() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoObjectStateReset();
        std::vector<uint8_t> bytes;
        // One strip of four vertices: an upright post 0.2 wide and 1 high, standing on y = 0.
        const std::vector<zotools::GscStripVertex> post = {{-0.1f, 0, 0, 0, 0, 0xF0, 0xC0, 0x40},
                                                           {0.1f, 0, 0, 0, 0, 0xF0, 0xC0, 0x40},
                                                           {-0.1f, 1, 0, 0, 0, 0xF0, 0xF0, 0x80},
                                                           {0.1f, 1, 0, 0, 0, 0xF0, 0xF0, 0x80}};
        zotools::GscStripBatch(&bytes, post, false);
        // The geometry packet is called from the draw's own chain, so it has to end in a RET tag
        // for the transfer to go on after it.
        zotools::PutTag(&bytes, zotools::GSC_TAG_RET, 0, 0);
        packet_ = ZO_MALLOC(int(bytes.size()));
        std::memcpy(packet_, bytes.data(), bytes.size());
        mtl_ = ZoMtlCreate(1);
        mtl_->texture = 0;
        mtl_->colour[0] = mtl_->colour[1] = mtl_->colour[2] = 1.0f;
        mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_LIGHTING, 2);
        mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAMOD);
        // Comes after the attribute changes, which would otherwise not be in what the material
        // sends.
        ZoMtlUpdate(mtl_);
        geom_.mtl = mtl_;
        geom_.packet = packet_;
        obj_.geom = &geom_;
        // The bounds leave a margin around the post, 0.2 against its half width of 0.1.
        obj_.min[0] = obj_.min[2] = -0.2f, obj_.max[0] = obj_.max[2] = 0.2f;
        obj_.min[1] = 0.0f, obj_.max[1] = 1.0f;
        memory_.assign(4096, 0);
        uint32_t top = ZoAddr(memory_.data());
        ZoObjectSetup(&top, ZoAddr(memory_.data() + memory_.size()), 256, 2);
        ZoObjectClearAll();
        // Two rows running away from the camera, from 2 to 13 units.
        for (int i = 0; i < kPosts; i++)
            posts_[i] = Place(i % 2 ? 0.6f : -0.6f, -0.8f, 2.0f + 0.5f * float(i));
    }
    void TearDown() override {
        // The records refer to posts_ and obj_, so they are dropped before the packet is freed and
        // the base fixture shuts down.
        ZoObjectStateReset();
        ZO_FREE(packet_);
        FrameSystem::TearDown();
    }
    ZoGobj obj_{};
    ZoGeom geom_{};
    ZoMtl *mtl_ = nullptr;
    void *packet_ = nullptr;
    VuMtx posts_[kPosts];
    std::vector<uint8_t> memory_;
};

// The half of packet memory in use, its free part cleared: the packets
// written next land there.
uint8_t *ClearedHalf() {
    const int size = ZoRndrPacketBufferHalfSize();
    for (int h = 0; h < 2; h++) {
        auto *at = static_cast<uint8_t *>(ZoRndrPacketBufferHalf(h));
        // The half in use is the one the write cursor lies in; the end is exclusive, as a cursor
        // there would already belong to what follows.
        if (ZoRndrPacketCursor >= at && ZoRndrPacketCursor < at + size) {
            // Clears from the cursor on, so packets left by an earlier frame are not found by the
            // search. What this frame has already written stays.
            std::memset(ZoRndrPacketCursor, 0, size_t(at + size - ZoRndrPacketCursor));
            return at;
        }
    }
    return nullptr;
}

// The alphas of the fade quadwords written into the half.
std::vector<float> FadeAlphas(const uint8_t *half) {
    std::vector<float> alphas;
    // One V4-32 quadword to address 19, the word the golden packet test pins down.
    const uint32_t unpack = ZoVifUnpack(ZOVIF_V4_32, 1, 19);
    const int size = ZoRndrPacketBufferHalfSize();
    // Packets start on quadwords, so the search steps by 16 bytes but looks at 32: the tag and the
    // data behind it. The bound keeps the last read inside the half.
    for (const uint8_t *q = half; q + 32 <= half + size; q += 16) {
        uint32_t w[8];
        std::memcpy(w, q, sizeof w);
        float f[4];
        std::memcpy(f, w + 4, sizeof f);
        // The three leading ones are part of the match, so a chance equal word elsewhere is not
        // taken for a fade; the fourth float is the alpha.
        if (w[3] == unpack && f[0] == 1.0f && f[1] == 1.0f && f[2] == 1.0f)
            alphas.push_back(f[3]);
    }
    return alphas;
}

TEST_F(ObjectPicture, ATranslucentFieldFadesOutWithDistance) {
    ObjectScene s(&obj_);
    // Posts straight ahead at 2 to 13.5 units; opaque to 4, gone from 10.
    for (int i = 0; i < kPosts; i++)
        posts_[i] = Place(0.0f, 0.0f, 2.0f + 0.5f * float(i));
    ZoObjectInst *r = ZoObjectCreate(&s.h, posts_, kPosts, 0, 4.0f, 10.0f);
    ASSERT_NE(r, nullptr);
    const ZoVec eye{0, 0, 0};
    // The draw depends on this update, which marks the record visible.
    ZoObjectUpdate(&eye);
    ASSERT_EQ(r->visible, 1);
    // Static because the hook is a plain function pointer and its lambda cannot capture; the value
    // is set by hand since a static outlives the test.
    static int hooks;
    hooks = 0;
    ZoObjectSetDrawHooks(nullptr, [](const ZoVec *) { hooks++; });
    ZoRndrBeginSceneTarget(-1);
    // Has to stand between opening the scene and drawing: the cursor must be in the half the draw
    // will write to, and nothing of the draw may be wiped.
    uint8_t *half = ClearedHalf();
    ASSERT_NE(half, nullptr);
    ZoObjectDraw();
    ZoRndrEndScene();
    EXPECT_EQ(hooks, 0); // translucent: no per-record hook
    EXPECT_EQ(r->drawn, 1);
    // Near posts carry m11 = 0, those in the fade band 1e-11, those at or
    // beyond the far distance are not submitted and keep theirs.
    EXPECT_EQ(posts_[0].m[2][3], 0.0f);
    // Post 8 stands at 2 + 0.5 * 8 = 6, inside the band from 4 to 10; its alpha is (10 - 6) / 6.
    EXPECT_EQ(posts_[8].m[2][3], 1e-11f);
    EXPECT_EQ(posts_[kPosts - 1].m[2][3], 0.0f);
    // (far - distance) / fadeRange in the band, 1 nearer: 4 posts in full,
    // then 4.0 .. 9.5 fading to 1/12; 10 and beyond none.
    std::vector<float> alphas = FadeAlphas(half);
    // Both lists are sorted, so the test does not depend on the order in which the posts are
    // submitted.
    std::sort(alphas.begin(), alphas.end());
    std::vector<float> want;
    for (int i = 0; i < kPosts; i++) {
        // Posts 0 to 3 give 1, posts 4 to 15 the band, and posts 16 to 23 nothing: 16 alphas. The
        // post at exactly 4 also comes to 1, as 6 / 6.
        const float z = 2.0f + 0.5f * float(i);
        if (z < 4.0f)
            want.push_back(1.0f);
        else if (z < 10.0f)
            want.push_back((10.0f - z) / 6.0f);
    }
    std::sort(want.begin(), want.end());
    ASSERT_EQ(alphas.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_FLOAT_EQ(alphas[i], want[i]) << i;
    ZoRndrFrameEnd(-1, nullptr);
    // Takes the hooks away again, so later draws do not call into this test's counter.
    ZoObjectSetDrawHooks(nullptr, nullptr);
}

// The two rows of posts drawn: the fade program draws the near ones in full
// and lets the farther ones fade into the grey until 10 units, where they end.
TEST_F(ObjectPicture, TheFadingFieldsPicture) {
    ObjectScene s(&obj_);
    ZoObjectInst *r = ZoObjectCreate(&s.h, posts_, kPosts, 0, 4.0f, 10.0f);
    ASSERT_NE(r, nullptr);
    const ZoVec eye{0, 0, 0};
    ZoObjectUpdate(&eye);
    uint64_t draw = 0;
    // Read before the frame ends, while the register still names the buffer this frame draws into.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80404040, 1.0f);
    ZoRndrEndScene();
    ZoRndrBeginSceneTarget(-1);
    ZoObjectDraw();
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    // Counts the pixels that differ from the clear colour, so an empty picture fails here even
    // before the golden comparison.
    int lit = 0;
    for (uint32_t p : px)
        lit += p != 0x404040u;
    EXPECT_GT(lit, 50);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("object_fade.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(ObjectPicture, AnOpaqueFieldGetsNoPerPositionPacket) {
    // Alpha has to be off before the creation, as that is where the program is chosen.
    mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAOFF);
    ZoMtlUpdate(mtl_);
    ObjectScene s(&obj_);
    ZoObjectInst *r = ZoObjectCreate(&s.h, posts_, 4, 0, 1.0f, 10.0f);
    ASSERT_NE(r, nullptr);
    const ZoVec eye{0, 0, 0};
    ZoObjectUpdate(&eye);
    static std::vector<ZoVec> firsts;
    firsts.clear();
    static int pre;
    pre = 0;
    ZoObjectSetDrawHooks([] { pre++; }, [](const ZoVec *v) { firsts.push_back(*v); });
    ZoRndrBeginSceneTarget(-1);
    uint8_t *half = ClearedHalf();
    ASSERT_NE(half, nullptr);
    ZoObjectDraw();
    ZoRndrEndScene();
    // The opaque draw writes no fade quadword, even though these posts, at 2 to 3.5 units, lie
    // between the near and far distances of 1 and 10.
    EXPECT_TRUE(FadeAlphas(half).empty());
    EXPECT_EQ(pre, 1);
    // Four posts but a single call: the second hook runs once for the record and is given its
    // first position, here z = 2.
    ASSERT_EQ(firsts.size(), 1u);
    EXPECT_EQ(firsts[0].z, 2.0f);
    EXPECT_EQ(r->drawn, 1);
    ZoRndrFrameEnd(-1, nullptr);
    ZoObjectSetDrawHooks(nullptr, nullptr);
}

} // namespace
