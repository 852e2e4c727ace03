// Animation data: each format written by the tools, loaded, and evaluated to
// values worked out by hand; time records; hostile images refused.
#include "anim_fixture.h"
#include "zoanimv3.h"
#include "zomemfile.h"

namespace {

using namespace animtest;
using zotools::AnimKey;

// One row of the time table: frames, blocks and time go in, and want is compared field by field
// with the record that comes back.
struct TimeCase {
    float frames;
    int blocks;
    float time;
    ZoAnimTime want;
};

// A time is clamped to run from frame 1 to 0.01 short of the frame count, then split into a
// 32-frame block and a bit in it. Frame 39.99 is 7.99 into block 1 and so falls on bit 6; that bit
// is in mask byte 0, and keyMask 0x7F keeps bits 0 to 6 of the byte. With one frame the lower
// bound wins: 1.0, not 0.99.
TEST_F(Anim, TimeRecordsClampAndSelectTheBlockBits) {
    const TimeCase cases[] = {
        {40, 2, 0.5f, {1.0f, 1.0f, 0, 1, 0, 0}},         // before frame 1
        {40, 2, 50.0f, {39.99f, 7.99f, 1, 0x7F, 0, 6}},  // at or past the end
        {1, 1, 5.0f, {1.0f, 1.0f, 0, 1, 0, 0}},          // one frame
        {40, 2, 32.5f, {32.5f, 32.5f, 0, 0xFF, 3, 31}},  // last bit of block 0
        {40, 2, 33.0f, {33.0f, 1.0f, 1, 1, 0, 0}},       // first bit of block 1
        {100, 1, 40.0f, {40.0f, 40.0f, 0, 0xFF, 4, 39}}, // past the blocks held
    };
    for (const TimeCase &c : cases) {
        zotools::NewAnim a = Constants({}, {}, c.frames);
        a.blocks = int16_t(c.blocks);
        ZoAnimData2 rec{};
        rec.frames = c.frames;
        rec.blockCount = int16_t(c.blocks);
        ZoAnimTime t{};
        ZoAnimData2CalcTime(&rec, &t, c.time);
        EXPECT_NEAR(t.frame, c.want.frame, 1e-4) << c.time;
        EXPECT_NEAR(t.blockTime, c.want.blockTime, 1e-4) << c.time;
        EXPECT_EQ(t.block, c.want.block) << c.time;
        EXPECT_EQ(t.keyMask, c.want.keyMask) << c.time;
        EXPECT_EQ(t.maskByte, c.want.maskByte) << c.time;
        EXPECT_EQ(t.frameBit, c.want.frameBit) << c.time;
    }
    // Past the blocks held, the mask counts nothing.
    ZoAnimTime t{};
    ZoAnimData2 rec{};
    rec.frames = 100, rec.blockCount = 1;
    ZoAnimData2CalcTime(&rec, &t, 40.0f);
    // The block stops at the last one held while blockTime goes on, so frame 40 is bit 39, in byte
    // 4. A 32-bit mask has bytes 0 to 3 only, and even one of all ones must give 0.
    EXPECT_EQ(ZoAnimMaskCount(0xFFFFFFFF, &t), 0);
    ZoAnimData2CalcTime(&rec, &t, 9.5f);
    // Frame 9.5 is bit 8. The mask has bits 0, 8 and 9 set; bit 9 stands for frame 10, still to
    // come, so two keys count.
    EXPECT_EQ(ZoAnimMaskCount(0x00000301, &t), 2);
}

// masks has one word per block with a bit set for each frame that has a key, and first has the
// index of each block's first key in keys. The three must agree, since a count of mask bits is
// turned into a key index. Type 4 takes no keys: its bits are its values.
zotools::NewAnimChannel Curve(uint8_t type, std::vector<uint32_t> masks,
                              std::vector<uint16_t> first, Bytes keys) {
    zotools::NewAnimChannel c;
    c.type = type;
    c.masks = std::move(masks);
    c.firstKey = std::move(first);
    c.keys = std::move(keys);
    return c;
}

// One node of one channel.
zotools::NewAnim OneCurve(const zotools::NewAnimChannel &c, float frames, int blocks) {
    zotools::NewAnim a;
    a.frames = frames;
    a.nodes = 1;
    a.channels = 1;
    a.blocks = int16_t(blocks);
    a.entries = {c};
    a.flags = {0};
    return a;
}

// Reads channel 0 of node 0 and no other. anim must be a loaded new-format record and not null, as
// it is cast and read at once; a time out of range is clamped by the time record.
float Value(const void *anim, float time) {
    const ZoAnimData2 *a = static_cast<const ZoAnimData2 *>(anim);
    ZoAnimTime t;
    ZoAnimData2CalcTime(a, &t, time);
    return ZoAnimChannel2(a->channelTable, a->keyTypes[0], &t);
}

TEST_F(Anim, NewFormatCurvesEvaluateByKeyType) {
    // Hermite 0 at frame 1 to 4 at frame 5, flat tangents: 2 halfway.
    const Bytes hermite = zotools::HermiteKeys({{1, 0.25f, 0, 0}, {5, 0, 0, 4}});
    // Mask 0x11 sets bits 0 and 4, for the keys at frames 1 and 5. The 0.25 in the first key is 1
    // / (5 - 1), the inverse of the span to the next key.
    const void *h =
        Load(zotools::WriteNewAnimImage(OneCurve(Curve(1, {0x11}, {0}, hermite), 5, 1)));
    ASSERT_NE(h, nullptr);
    EXPECT_NEAR(Value(h, 3.0f), 2.0f, 1e-5);
    // A quarter along, u = 0.25: 4 x (3 x 0.0625 - 2 x 0.015625) = 0.625. A straight line would
    // give 1.
    EXPECT_NEAR(Value(h, 2.0f), 0.625f, 1e-5);
    EXPECT_NEAR(Value(h, 0.0f), 0.0f, 1e-5);
    // Equal packed frames: type 2 keeps the earlier key, type 6 puts them a frame apart.
    const std::vector<std::array<int, 3>> keys = {{0, 0, 0}, {100, 0, 1}, {200, 0, 1}, {300, 0, 3}};
    const void *p2 = Load(zotools::WriteNewAnimImage(
        OneCurve(Curve(2, {0xF}, {0}, zotools::PackedKeys(1, 0.5f, keys)), 4, 1)));
    ASSERT_NE(p2, nullptr);
    // Frame 2.5 has two mask bits at or below it, so key 1 is current: 100 x 0.5 = 50. Key 2 has
    // the same packed frame, which leaves no span to interpolate over.
    EXPECT_NEAR(Value(p2, 2.5f), 50.0f, 1e-4);
    const void *p6 = Load(zotools::WriteNewAnimImage(
        OneCurve(Curve(6, {0xF}, {0}, zotools::PackedOffsetKeys(1, 0.5f, 10, 1, keys)), 4, 1)));
    ASSERT_NE(p6, nullptr);
    // With the offset of 10, keys 1 and 2 are 100 x 0.5 + 10 = 60 and 200 x 0.5 + 10 = 110. Set a
    // frame apart, they give 85 halfway.
    EXPECT_NEAR(Value(p6, 2.5f), 85.0f, 1e-4);
    // Packed long keys: 0-based u16 frames, value offset.
    const void *p5 = Load(zotools::WriteNewAnimImage(OneCurve(
        Curve(5, {0x11}, {0}, zotools::PackedLongKeys(1, 1, 5, {{0, 0, 0}, {8, 0, 4}})), 5, 1)));
    ASSERT_NE(p5, nullptr);
    EXPECT_NEAR(Value(p5, 3.0f), 9.0f, 1e-4); // 5 + 8 x (3/4 - 1/4)
    // Step keys hold; a boolean reads its own frame's bit.
    const void *s = Load(zotools::WriteNewAnimImage(
        OneCurve(Curve(3, {0x5}, {0}, zotools::StepKeys({7, 9})), 4, 1)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Value(s, 2.9f), 7.0f);
    EXPECT_EQ(Value(s, 3.0f), 9.0f);
    // The mask is the whole curve here. In 0x5 the bits of frames 1 and 3 are set and that of
    // frame 2 is clear.
    const void *b = Load(zotools::WriteNewAnimImage(OneCurve(Curve(4, {0x5}, {0}, {}), 4, 1)));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Value(b, 1.5f), 1.0f);
    EXPECT_EQ(Value(b, 2.5f), 0.0f);
    EXPECT_EQ(Value(b, 3.0f), 1.0f);
}

TEST_F(Anim, AFrameBeforeItsBlocksFirstKeyFallsBackOnAnEarlierBlock) {
    // Keys at frame 1 (0) and frame 40 (10): frame 35 lies in block 1,
    // which has no key at or before it.
    const Bytes keys = zotools::HermiteKeys({{1, 1.0f / 39, 0, 0}, {40, 0, 0, 10}});
    const void *a =
        Load(zotools::WriteNewAnimImage(OneCurve(Curve(1, {0x1, 0x80}, {0, 1}, keys), 40, 2)));
    ASSERT_NE(a, nullptr);
    const float u = 34.0f / 39.0f;
    // Block 1's only bit is 7, for frame 40, while frame 35 is bit 2. Key 0 of block 0 must be
    // found instead, with u measured over the full 39 frames between the keys: 10 x (3 x u x u - 2
    // x u x u x u).
    EXPECT_NEAR(Value(a, 35.0f), 30 * u * u - 20 * u * u * u, 1e-4);
    EXPECT_NEAR(Value(a, 99.0f), 10.0f, 1e-2); // frame 39.99
}

// Two blocks of two nodes. Node 0 has the same nine constants in both, with a Hermite curve on
// channel 1 and a step curve on channel 5. Node 1 has constants alone and is present just in block
// 0, so that readers meet a missing node.
zotools::OldAnim OldSample() {
    zotools::OldAnim a;
    a.name = "walk";
    a.frames = 40;
    for (int b = 0; b < 2; b++) {
        zotools::OldAnimBlock k;
        k.present = {true, b == 0};
        zotools::OldAnimNode n;
        n.flags = ZOANIM_ROT;
        n.constants = {1, 2, 3, 0, 0, 0, 1, 1, 1};
        // Each number is an index into this block's own curve list, and -1 leaves the channel to
        // its constant. The two curves pushed below are 0 and 1, so their order matters.
        n.curves = {-1, 0, -1, -1, -1, 1, -1, -1, -1};
        k.nodes = {n, n};
        k.nodes[1].curves = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        const float f = float(32 * b);
        // Key frames count from the start of the animation: block 1 has keys at 33 and 64, though
        // the animation ends at 40. The mask bits, 0 and 31, count within the block.
        k.curves.push_back({0x80000001u, 0, {{f + 1, 1.0f / 31, 0, 0}, {f + 32, 0, 0, 31}}});
        k.curves.push_back({0x1u, ZOANIM_CURVE_STEP, {{f + 1, 0, 0, 0.5f}}});
        a.blocks.push_back(k);
    }
    return a;
}

TEST_F(Anim, TheOldStreamRoundTripsThroughTheWriter) {
    Bytes stream = zotools::WriteOldAnimStream(OldSample());
    const ZoFileHandle in = ZoMemFileOpen(stream.data(), int(stream.size()), 0);
    ZoAnimData *a = ZoAnimDataRead(in);
    ZoMemFileClose(in);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "walk");
    EXPECT_EQ(a->frames, 40.0f);
    ASSERT_EQ(a->blockCount, 2);
    const ZoAnimNode *n = a->blocks[0]->nodes[0];
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->channels, 9);
    EXPECT_EQ(n->constants[0], 1.0f);
    EXPECT_EQ(a->blocks[0]->curveCount, 2);
    ASSERT_NE(n->curves[1], nullptr);
    EXPECT_EQ(n->curves[1]->keyCount, 2);
    EXPECT_EQ(n->curves[1]->keys[1].value, 31.0f);
    EXPECT_EQ(a->blocks[1]->nodes[1], nullptr); // a missing node reads back as none
    // Evaluated: frame 16.5 halfway along the first curve, the step curve held.
    ZoAnimTime t;
    ZoAnimDataCalcTime(a, &t, 16.5f);
    EXPECT_NEAR(ZoAnimChannel(n, 1, &t), 15.5f, 1e-4);
    EXPECT_EQ(ZoAnimChannel(n, 5, &t), 0.5f);
    EXPECT_EQ(ZoAnimChannel(n, 2, &t), 3.0f);
    // Written back and read again, it holds the same.
    Bytes again(stream.size() + 16, 0xEE);
    // The buffer has 16 bytes to spare, so a writer that runs long shows up as a wrong position
    // and is not stopped by the end of the file.
    const ZoFileHandle out = ZoMemFileOpen(again.data(), int(again.size()), 1);
    ZoAnimDataWrite(out, a);
    EXPECT_EQ(ZoMemFilePos(out), int(stream.size()));
    ZoMemFileClose(out);
    const ZoFileHandle back = ZoMemFileOpen(again.data(), int(stream.size()), 0);
    ZoAnimData *b = ZoAnimDataRead(back);
    ZoMemFileClose(back);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "walk");
    for (int k = 0; k < 2; k++) {
        const ZoAnimNode *x = a->blocks[k]->nodes[0], *y = b->blocks[k]->nodes[0];
        EXPECT_EQ(std::memcmp(x->constants, y->constants, 36), 0);
        EXPECT_EQ(std::memcmp(x->curves[1]->keys, y->curves[1]->keys, 32), 0);
        EXPECT_EQ(x->curves[5]->flags, y->curves[5]->flags);
    }
    ZoAnimDataDestroy(b);
    ZoAnimDataDestroy(a);
}

TEST_F(Anim, AShortOrInconsistentOldStreamIsRefused) {
    const Bytes stream = zotools::WriteOldAnimStream(OldSample());
    for (size_t cut = 0; cut < stream.size(); cut += 5) {
        Bytes part(stream.begin(), stream.begin() + long(cut));
        part.resize(std::max<size_t>(cut, 1)); // a memory file holds a byte at least
        zotest::ConsoleCapture console;
        const ZoFileHandle in = ZoMemFileOpen(part.data(), int(part.size()), 0);
        ZoAnimData *a = ZoAnimDataRead(in);
        ZoMemFileClose(in);
        EXPECT_EQ(a, nullptr) << cut;
        EXPECT_NE(console.text().find("refused"), std::string::npos) << cut;
    }
}

TEST_F(Anim, AnOldImageLoadsRelocatedAndEvaluates) {
    const Bytes image = zotools::WriteOldAnimImage(OldSample(), 0x00500000);
    // The image is written as if it lay at 0x00500000 but is loaded where top points, so its name,
    // nodes and curves are found only if its addresses were moved.
    ZoAnimData *a = ZoAnimDataLoadBuff(Host(image).c_str(), &top, end);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "walk");
    ZoAnimTime t;
    ZoAnimDataCalcTime(a, &t, 38.5f); // block 1: 5.5 frames along its curve
    const ZoAnimNode *n = a->blocks[1]->nodes[0];
    const float u = 5.5f / 31;
    EXPECT_NEAR(ZoAnimChannel(n, 1, &t), 31 * (3 * u * u - 2 * u * u * u), 1e-4);
    EXPECT_EQ(a->blocks[1]->nodes[1], nullptr);
    // Cut short anywhere, it is refused with a message.
    for (size_t cut = 12; cut < image.size(); cut += 8) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        // A copy of the cursor, so that no refused load can shift top for the next cut.
        uint32_t at = top;
        EXPECT_EQ(ZoAnimDataLoadBuff(Host(Bytes(image.begin(), image.begin() + long(cut))).c_str(),
                                     &at, end),
                  nullptr)
            << cut;
        EXPECT_EQ(trap.count(), 0) << cut;
        EXPECT_NE(console.text().find("refused"), std::string::npos) << cut;
    }
}

TEST_F(Anim, ImagesOfEveryNewGenerationLoad) {
    zotools::NewAnim n = Constants({{1, 2, 3, 0, 0, 0, 1, 1, 1}}, {ZOANIM_ROT}, 5);
    n.entries[1] = Curve(1, {0x11}, {0}, zotools::HermiteKeys({{1, 0.25f, 0, 0}, {5, 0, 0, 4}}));
    // Format 2: word 0 becomes the size, word 1 the image's own address.
    void *image = nullptr;
    const Bytes two = zotools::WriteNewAnimImage(n, false, 0x00700000);
    void *rec = Load(two, &image);
    ASSERT_NE(rec, nullptr);
    const ZoAnimImageHeader *h = static_cast<ZoAnimImageHeader *>(image);
    EXPECT_EQ(h->format, two.size());
    EXPECT_EQ(h->base, Addr(image));
    EXPECT_EQ(h->record, Addr(rec));
    EXPECT_NEAR(Value(rec, 3.0f), 1.0f, 1e-5); // channel 0 stays the constant
    // "ANI3": the record comes back, its curves moved with it.
    void *rec3 = Load(zotools::WriteNewAnimImage(n, true, 0x00700000));
    ASSERT_NE(rec3, nullptr);
    const ZoAnimData2 *r3 = static_cast<const ZoAnimData2 *>(rec3);
    ZoAnimTime t;
    ZoAnimData2CalcTime(r3, &t, 3.0f);
    // Channel 1 sits one entry on in the table. Its keys lie behind addresses written for
    // 0x00700000, so the halfway value of 2 needs them moved.
    EXPECT_NEAR(ZoAnimChannel2(r3->channelTable + 1, r3->keyTypes[1], &t), 2.0f, 1e-5);
    // "ANI4" and "ANI5" V3 data.
    zotools::V3Anim v;
    v.nodes = 1;
    v.constants = {300};
    v.constScale = 0.5f;
    for (int c = 0; c < 9; c++)
        v.entries.push_back({});
    v.presence = {ZOANIM_TRANS};
    const void *v4 = Load(zotools::WriteV3Anim(v));
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(ZoAnimDataNumNodes(v4), 1);
    void *image5 = nullptr;
    void *v5 = Load(zotools::WriteAni5Image(v), &image5);
    ASSERT_NE(v5, nullptr);
    EXPECT_EQ(v5, image5);
    EXPECT_EQ(*static_cast<uint32_t *>(v5), ZOANIM_ANI5);
    const Bytes before(static_cast<uint8_t *>(v5), static_cast<uint8_t *>(v5) + 60);
    // Loading has already fixed the addresses. A second fix-up must change nothing in these 60
    // bytes, or an address would be shifted twice.
    ZoAnimV3FixUp(v5, Addr(v5));
    EXPECT_EQ(Bytes(static_cast<uint8_t *>(v5), static_cast<uint8_t *>(v5) + 60), before);
    float out[9];
    ZoAnimV3EvalNodeChannels(static_cast<ZoAnimV3 *>(v5), out, 0, nullptr, 0.0f);
    EXPECT_EQ(out[0], 150.0f);
}

TEST_F(Anim, AFileOfExactlyTheWindowsSizeLoads) {
    const Bytes image = zotools::WriteNewAnimImage(Constants({{1, 2, 3, 0, 0, 0, 1, 1, 1}}, {0}));
    // Rounded up to 16, so that an aligning loader gives away no byte of a window exactly as large
    // as the file.
    top = (top + 15) & ~15u;
    uint32_t cursor = top;
    void *img = nullptr;
    EXPECT_NE(
        ZoAnimDataLoadNamedEx(Host(image).c_str(), &cursor, top + uint32_t(image.size()), &img),
        nullptr);
    EXPECT_EQ(cursor, top + image.size());
}

TEST_F(Anim, AnAni5ImageHandedToTheBufferLoaderIsTheOldFormatError) {
    zotools::V3Anim v;
    v.nodes = 1;
    v.entries.resize(9);
    v.constants = {0};
    v.presence = {0};
    Bytes image = zotools::WriteAni5Image(v);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture console;
    void *at = image.data();
    EXPECT_EQ(ZoAnimData2LoadBuff(int(image.size()), &at), nullptr);
    // This one is a fatal error, unlike the refusals in the other tests, which leave the count at
    // 0.
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("ZoAnimDataLoadBuff: Is in old format, expecting new format."),
              std::string::npos)
        << console.text();
}

TEST_F(Anim, MovingANewFormatImageTwiceEqualsMovingItOnce) {
    zotools::NewAnim n = Constants({{1, 2, 3, 0, 0, 0, 1, 1, 1}}, {0}, 5);
    n.entries[1] = Curve(1, {0x11}, {0}, zotools::HermiteKeys({{1, 0.25f, 0, 0}, {5, 0, 0, 4}}));
    void *image = nullptr;
    ASSERT_NE(Load(zotools::WriteNewAnimImage(n), &image), nullptr);
    uint32_t cursor = top + 100;
    void *once = ZoAnimDataRelocate(&image, &cursor);
    EXPECT_EQ(static_cast<ZoAnimImageHeader *>(image)->base, Addr(image));
    EXPECT_NEAR(Value(once, 3.0f), 1.0f, 1e-6);
    const ZoAnimData2 *r = static_cast<const ZoAnimData2 *>(once);
    ZoAnimTime t;
    ZoAnimData2CalcTime(r, &t, 3.0f);
    EXPECT_NEAR(ZoAnimChannel2(r->channelTable + 1, r->keyTypes[1], &t), 2.0f, 1e-6);
    cursor += 1000;
    void *twice = ZoAnimDataRelocate(&image, &cursor);
    r = static_cast<const ZoAnimData2 *>(twice);
    // t is used again, as it holds frame and mask numbers that do not depend on where the image
    // lies. A second move that started from the first addresses would miss the keys here.
    EXPECT_NEAR(ZoAnimChannel2(r->channelTable + 1, r->keyTypes[1], &t), 2.0f, 1e-6);
    EXPECT_EQ(ZoAnimDataEndTime(twice), 5.0f);
}

TEST_F(Anim, HostileNewFormatImagesAreRefusedWithAMessage) {
    zotools::NewAnim n = Constants({{1, 2, 3, 0, 0, 0, 1, 1, 1}}, {0}, 5);
    n.entries[1] = Curve(1, {0x11}, {0}, zotools::HermiteKeys({{1, 0.25f, 0, 0}, {5, 0, 0, 4}}));
    const Bytes good = zotools::WriteNewAnimImage(n);
    ASSERT_NE(Load(good), nullptr);
    auto patched = [&](size_t at, uint32_t v) {
        Bytes b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // The header is three words, so the record starts at byte 12. Each patch hits one word: 8 is
    // the header's record address, 12 + 4 packs two 16-bit numbers with the node count in the
    // upper half, and 12 + 12 gets an address far past the image.
    const Bytes cases[] = {
        patched(8, 0x00100000 + 100000), // record far outside
        patched(12 + 4, 0x7FFF0009),     // 32767 nodes
        patched(12 + 8, 0x00000000),     // no blocks
        patched(12 + 12, 0x00100000 + 9999999),
    };
    for (const Bytes &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        EXPECT_EQ(Load(c), nullptr);
        EXPECT_EQ(trap.count(), 0);
        EXPECT_NE(console.text().find("refused"), std::string::npos) << console.text();
    }
    for (size_t cut = 4; cut < good.size(); cut += 4) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        EXPECT_EQ(Load(Bytes(good.begin(), good.begin() + long(cut))), nullptr) << cut;
        EXPECT_EQ(trap.count(), 0) << cut;
    }
}

} // namespace

namespace {

using namespace animtest;

TEST_F(Anim, AnAni3ImageStaysWhereItIsWhenMoved) {
    void *image = nullptr;
    const void *rec = Load(
        zotools::WriteNewAnimImage(Constants({{1, 2, 3, 0, 0, 0, 1, 1, 1}}, {0}), true, 0x00600000),
        &image);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(ZoAnimDataNumNodes(rec), 1);
    zotest::ConsoleCapture console;
    uint32_t cursor = top + 64;
    const uint32_t before = cursor;
    // The plain format moves to the cursor. An ANI3 record stays, so the same pointer comes back,
    // the cursor gives up no space, and a message says so.
    EXPECT_EQ(ZoAnimDataRelocate(&image, &cursor), rec);
    EXPECT_EQ(cursor, before);
    EXPECT_NE(console.text().find("not moved"), std::string::npos);
}

} // namespace
