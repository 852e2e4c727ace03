// Cut-scene images: loading and relocation across versions, the checks of
// damaged images, the stream buffers, the target list, the fix-up and moves.
#include "cutscene_fixture.h"

namespace {

using namespace cuttest;
using zotools::Cu2Scene;

// Every table of a scene, an animated camera and a locator with its animation.
Cu2Scene Full(int version) {
    // Each table below is present so that one scene reaches the relocation of the whole layout
    // except triggers, which stay out on purpose: a table without its flag must load as null.
    Cu2Scene s = TwoCameras();
    s.version = version;
    s.cameras[0].flags = 1;
    s.cameraAnim = 0;
    // Animations are referred to by their index here: 0 drives the camera, 1 the first locator.
    // The two use different channels, 0 and 7.
    s.anims = {Channel(9, 11, 0, {0, 10}), Channel(9, 11, 7, {1})};
    // Frame 1 starts on camera 0 and frame 5 cuts to camera 1. Both cameras must exist, or the
    // image counts as damaged.
    s.cuts = zotools::Cu2Steps({{1, 0}, {5, 1}});
    s.locatorTable = true;
    // Bit 1 marks a debris kind and bit 8 a target kind. The locators pick a kind by its index in
    // this list.
    s.kinds = {{"spark", 1}, {"target", 8}};
    zotools::Cu2Locator l;
    l.anim = 1;
    // Left without an animation, this locator stores a zero word, which relocation must not turn
    // into an address.
    zotools::Cu2Locator plain;
    plain.kind = 1;
    s.locators = {l, plain};
    s.rigidTable = true;
    zotools::Cu2Rigid r;
    r.name = "Door";
    s.rigids = {r};
    s.charTable = true;
    zotools::Cu2Char c;
    c.name = "Hero";
    s.chars = {c};
    s.hasBounds = true;
    s.bounds = {-1, -2, -3, 1, 2, 3};
    return s;
}

TEST_F(CutScene, EveryVersionRelocatesItsTablesAndAnimations) {
    // Versions 3 to 9 are refused by the loader, so the values stand on both sides of that gap.
    for (int version : {0, 1, 2, 10}) {
        SCOPED_TRACE(version);
        // The tests of the damaged, moved and stream images start from this same scene, so a
        // failure here explains failures there.
        ZoGCutSceneData *h = Load(Full(version));
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(Inside(h->cameras, h));
        EXPECT_EQ(h->cameras->count, 2u);
        // The last matrix row holds the translation; 2 is the x of the second camera and shows
        // that its record was read at the right stride.
        EXPECT_EQ(h->cameras->cameras[1].rest.m[3][0], 2.0f);
        // Version 1 moves its animations by the structure delta, 2 and up by their own base.
        ASSERT_TRUE(Inside(h->cameras->anim, h));
        EXPECT_TRUE(ZoAnimIsV3(h->cameras->anim));
        ASSERT_TRUE(Inside(h->cameras->cuts, h));
        EXPECT_EQ(h->cameras->cuts->times[1], 5.0f);
        EXPECT_STREQ(h->locators->kinds[1].name, "target");
        EXPECT_TRUE(Inside(h->locators->locators[0].anim, h));
        EXPECT_EQ(h->locators->locators[1].anim, nullptr); // a stored 0 stays 0
        EXPECT_STREQ(h->rigids->records[0].name, "Door");
        EXPECT_EQ(h->rigids->records[0].anim, nullptr);
        EXPECT_EQ(h->rigids->records[0].visibility, nullptr);
        EXPECT_STREQ(h->chars->records[0].name, "Hero");
        // The scene has no trigger table, so its header word was zero and has to stay null.
        EXPECT_EQ(h->triggers, nullptr);
        EXPECT_EQ(h->bounds[5], 3.0f);
    }
}

// Only the animation words are exempt: the camera table is still relocated, as it is followed here
// to reach them.
TEST_F(CutScene, APreloadableImageLeavesItsAnimationsAsStored) {
    Cu2Scene s = Full(10);
    s.flags = ZOGCUT_PRELOAD;
    // The bytes are kept beside the loaded image, so the word in the file can be compared with the
    // pointer in memory.
    const Bytes file = zotools::WriteCu2(s);
    uint32_t stored;
    ZoGCutSceneData *h = LoadBytes(file);
    ASSERT_NE(h, nullptr);
    // The difference of the two addresses, taken in 32 bits, is the camera table's offset in the
    // file; the animation word lies 8 bytes into that table.
    std::memcpy(&stored, &file[uint32_t(uintptr_t(h->cameras)) - uint32_t(uintptr_t(h)) + 8], 4);
    EXPECT_EQ(uint32_t(uintptr_t(h->cameras->anim)), stored);
    EXPECT_EQ(stored - s.animBase, uint32_t(uintptr_t(h->cameras->anim)) - s.animBase);
    // A word still counted from the file's own base points outside the loaded image, so it may not
    // be followed before a later step relocates it.
    EXPECT_FALSE(Inside(h->cameras->anim, h));
}

// The trap takes the fatal call and counts it, which lets the test go on to see that the load
// returns null afterwards.
TEST_F(CutScene, VersionsThreeToNineAreFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    Cu2Scene s;
    s.version = 5;
    EXPECT_EQ(Load(s, "old.cu2"), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(
        out.text().find("Out of date version of cutscene <host0:old.cu2>, you have version <5>"),
        std::string::npos)
        << out.text();
}

// The last argument of LoadBytes tells a chunk (1) from a main file (0). A chunk is itself read
// into a stream buffer, so it gets no buffers of its own.
TEST_F(CutScene, AStreamedImageCarvesBothBuffersUnlessLoadedAsAChunk) {
    Cu2Scene s = Full(10);
    s.flags = ZOGCUT_STREAMED;
    s.chunkSize = 256;
    const Bytes file = zotools::WriteCu2(s);
    ZoGCutSceneData *h = LoadBytes(file, "s.cu2", 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->bufferA, nullptr);
    // For a chunk the cursor stops right behind the file's bytes: nothing else was carved.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(h) + file.size(), cursor);

    h = LoadBytes(file, "s.cu2", 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->bufferA, nullptr);
    // The swap alternates between the two, so both exist in the first mode too.
    ASSERT_NE(h->bufferB, nullptr);
    // Each buffer is the chunk size plus 1024 spare bytes, here 1280.
    EXPECT_EQ(h->bufferB - h->bufferA, 256 + 1024);
    // The header keeps the start of the first buffer as an offset from the image as well as in the
    // pointer.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(h) + h->streamOffset, h->bufferA);
    EXPECT_STREQ(h->fileName, "host0:s.cu2");
    // The copy of the name follows the second buffer, so it begins 2560 bytes after the first one.
    EXPECT_EQ(h->fileName, reinterpret_cast<char *>(h->bufferB + 256 + 1024));
}

TEST_F(CutScene, StreamBuffersThatDoNotFitAreAnOverrunWithNothingWritten) {
    Cu2Scene s = Full(10);
    s.flags = ZOGCUT_STREAMED;
    s.chunkSize = 4096;
    const Bytes file = zotools::WriteCu2(s);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Starting from a multiple of 16 keeps alignment padding out of the count of free bytes below.
    uint8_t *start = ZoAlignUp(cursor, 16);
    end = start + file.size() + 2048; // room for the file and buffer A only
    // These 64 bytes lie beyond the limit given to the loader; the copy shows later whether it
    // wrote past it.
    std::vector<uint8_t> after(end, end + 64);
    // With 2048 bytes free behind the file, this painted tail lies wholly after the file's data,
    // so reading the file cannot disturb it.
    std::memset(end - 1024, 0xAB, 1024);
    EXPECT_EQ(LoadBytes(file, "big.cu2"), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Cutscene host0:big.cu2 buffer overrun by"), std::string::npos);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), end));
    for (uint8_t *p = end - 1024; p < end; ++p)
        ASSERT_EQ(*p, 0xAB); // no name copy was written
}

// Entry 0 of the list is 65535, meaning no target, and the locators of a target kind follow it. A
// value in the target track can thus be 0 for none.
TEST_F(CutScene, WithoutTargetLocatorsTheListIsTheSingleNone) {
    Cu2Scene s = Full(10);
    // Turning the only target kind into a debris kind leaves the list with no locator to name.
    s.kinds[1].bits = 1;
    s.targets = zotools::Cu2Steps({{1, 0}});
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->targets, nullptr);
    EXPECT_EQ(h->targets[0], 65535);
    // The list is carved behind the image and is one 16-bit entry long here, so the cursor stops
    // right after it.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(h->targets + 1), cursor);

    // With the bit back the list grows by one entry; locator 0 is of the debris kind and is passed
    // over.
    s.kinds[1].bits = 8;
    h = Load(s);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->targets[0], 65535);
    EXPECT_EQ(h->targets[1], 1); // locator 1 has the target kind
}

// Offsets of stored words in a written image, found by the loaded layout.
struct Damage {
    // Names the case in the trace of a failure, as the checks are the same for the whole table.
    const char *what;
    // A plain function pointer, so the edits can be lambdas only while they capture nothing. They
    // get the scene because stored words are counted from its bases.
    void (*edit)(Bytes &file, const Cu2Scene &s);
};

// Copying the bytes avoids an unaligned read, as the offset can be any position in the file.
uint32_t Word(const Bytes &f, size_t at) {
    uint32_t v;
    std::memcpy(&v, &f[at], 4);
    return v;
}
void SetWord(Bytes &f, size_t at, uint32_t v) {
    std::memcpy(&f[at], &v, 4);
}
// A header word holds the structure base plus an offset, so taking the base away gives a position
// in the file. Animation data is counted from animBase and can't go through here.
size_t Off(const Bytes &f, size_t headerWord, const Cu2Scene &s) {
    return Word(f, headerWord) - s.structBase;
}

// Damage is told by a console message and a null result, so no fatal trap is set up.
TEST_F(CutScene, ADamagedImageIsReportedAndLoadsAsNothing) {
    const Damage cases[] = {
        {"camera table outside", [](Bytes &f, const Cu2Scene &) { SetWord(f, 16, 0x7FFFFFF0); }},
        {"camera count", [](Bytes &f, const Cu2Scene &s) { SetWord(f, Off(f, 16, s), 200); }},
        {"start camera", [](Bytes &f, const Cu2Scene &s) { f[Off(f, 16, s) + 16] = 2; }},
        {"cut to a missing camera",
         [](Bytes &f, const Cu2Scene &s) {
             // The cut track is counted from the animation base though the word that leads to it
             // sits in the camera table.
             const uint32_t track = Word(f, Off(f, 16, s) + 12) - s.animBase;
             // The values are bytes, one for each key, so this changes the camera of the second
             // cut to 7 while the scene has cameras 0 and 1.
             f[Word(f, track + 8) - s.animBase + 1] = 7;
         }},
        {"kind name offset",
         [](Bytes &f, const Cu2Scene &s) {
             const size_t kinds = Word(f, Off(f, 28, s) + 4) - s.structBase;
             // The first word of a kind record leads to its name; this value points far beyond the
             // end of the file.
             SetWord(f, kinds, 0x00FFFFFF);
         }},
        {"locator kind index",
         [](Bytes &f, const Cu2Scene &s) {
             const size_t recs = Word(f, Off(f, 28, s)) - s.structBase;
             // The scene has two kinds, so an index of 9 has no record to refer to.
             f[recs + 89] = 9;
         }},
        {"rigid locators",
         [](Bytes &f, const Cu2Scene &s) {
             const size_t recs = Word(f, Off(f, 20, s)) - s.structBase;
             // The scene holds two locators, so the values 1 and 4 in the record's two locator
             // fields cannot describe a run that fits.
             SetWord(f, recs + 84, 1);
             f[recs + 89] = 4;
         }},
        {"character locator",
         [](Bytes &f, const Cu2Scene &s) {
             const size_t recs = Word(f, Off(f, 24, s)) - s.structBase;
             // Locators 0 and 1 exist, which makes 2 the first bad index and tests the edge of the
             // range check.
             f[recs + 96] = 2;
         }},
        {"animation outside",
         [](Bytes &f, const Cu2Scene &s) { SetWord(f, Off(f, 16, s) + 8, s.animBase + 0x100000); }},
        {"bounds outside", [](Bytes &f, const Cu2Scene &) { SetWord(f, 32, 0xFFFFFFF0); }},
        {"size", [](Bytes &f, const Cu2Scene &) { SetWord(f, 88, 0x10000000); }},
        {"short header", [](Bytes &f, const Cu2Scene &) { f.resize(40); }},
    };
    // The full scene is needed, since the edits walk through the camera, locator, rigid and
    // character tables.
    const Cu2Scene s = Full(10);
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.what);
        // A new image for each case keeps one edit from hiding the effect of the next.
        Bytes f = zotools::WriteCu2(s);
        d.edit(f, s);
        zotest::ConsoleCapture out;
        EXPECT_EQ(LoadBytes(f, "bad.cu2"), nullptr);
        EXPECT_NE(out.text().find("Cutscene host0:bad.cu2 is damaged"), std::string::npos)
            << out.text();
    }
}

// A missing object or kind is only reported: the fix-up goes on, and the record is left marked as
// unresolved.
TEST_F(CutScene, TheFixUpFindsObjectsAndLocatorsOrReportsThem) {
    ASSERT_NE(LoadScene({"Crate", "Door"}), nullptr);
    Cu2Scene s = Full(10);
    // Locator 1 is used rather than 0, so that a pointer left at the start of the table would
    // show.
    s.rigids[0].firstLocator = 1;
    s.rigids[0].locatorCount = 1;
    zotools::Cu2Rigid missing;
    missing.name = "Gone";
    s.rigids.push_back(missing);
    s.kinds.push_back({"halo", 2});
    // Without a kind bit there is no list to search, so the 7 given here has to come through
    // unchanged.
    s.kinds.push_back({"kept", 0, 7});
    // The empty last entry ends the table. The name differs in case from the scene's "halo", and
    // the match at position 1 shows that case is ignored.
    static const ZoGCutLocatorType types[] = {
        {"shake", 0, nullptr, 0, nullptr}, {"HALO", 0, nullptr, 0, nullptr}, {}};
    ZoGCutSceneInit(types);
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);
    zotest::ConsoleCapture out;
    ZoGCutSceneFixUp(h, scene, nullptr, 0);
    const ZoGCutRigid &door = h->rigids->records[0];
    EXPECT_TRUE(door.flags & ZOGCUTRIGID_FIXED);
    EXPECT_EQ(door.scene, scene);
    EXPECT_EQ(door.firstLocator, 1);
    // The record keeps the locator's address in 32 bits, which is why the expected pointer is cut
    // down before the comparison.
    EXPECT_EQ(door.locator, uint32_t(uintptr_t(&h->locators->locators[1])));
    EXPECT_FALSE(h->rigids->records[1].flags & ZOGCUTRIGID_FIXED);
    // 255 marks a rigid object without a locator.
    EXPECT_EQ(h->rigids->records[1].firstLocator, 255);
    EXPECT_NE(out.text().find("ZoGCutRigidSysFixUp: cannot fixup rigid object <Gone> in cutscene"),
              std::string::npos);
    EXPECT_EQ(h->locators->kinds[0].index, 65535); // no debris list holds it
    EXPECT_NE(out.text().find("ZoGCutLocatorSysFixUp: cannot fixup locator <spark> in cutscene"),
              std::string::npos);
    EXPECT_EQ(h->locators->kinds[2].index, 1);
    EXPECT_EQ(h->locators->kinds[3].index, 7); // no kind bit: the stored index stays
    EXPECT_EQ(h->scene, scene);
}

// The fix-up runs before the move on purpose: the move has to shift the addresses written by the
// fix-up as well as those set at load.
TEST_F(CutScene, AMovedImageFollowsByTheDistanceMoved) {
    Cu2Scene s = Full(10);
    s.rigids[0].firstLocator = 0;
    s.rigids[0].locatorCount = 1;
    ASSERT_NE(LoadScene({"Door"}), nullptr);
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);
    ZoGCutSceneFixUp(h, scene, nullptr, 0);
    const float before = ZoGCutSceneFrames(h);
    VuMtx at5;
    // A sample taken before the move is the reference for the moved animation at the same frame.
    ZoAnimV3NodeMatrix(static_cast<const ZoAnimV3 *>(h->cameras->anim), 0, &at5, 5.0f);
    // Beyond the cursor, so the new place doesn't overlap the old image.
    uint8_t *to = cursor + 1000;
    ZoGCutSceneData *m = ZoGCutSceneRelocate(h, &to);
    ASSERT_NE(m, h);
    EXPECT_EQ(uint32_t(uintptr_t(m)) % 4, 0u);
    // The destination pointer is advanced to the end of the moved image, ready for the next one.
    EXPECT_EQ(to, reinterpret_cast<uint8_t *>(m) + m->size);
    // This clears the header up to and including the size word at 88, so a pointer that still
    // leads through the old header finds zeros.
    std::memset(h, 0, 92); // the old place is gone
    EXPECT_EQ(ZoGCutSceneFrames(m), before);
    ASSERT_TRUE(Inside(m->cameras, m));
    EXPECT_GE(reinterpret_cast<uint8_t *>(m->cameras), reinterpret_cast<uint8_t *>(m));
    EXPECT_LT(reinterpret_cast<uint8_t *>(m->cameras), reinterpret_cast<uint8_t *>(m) + m->size);
    EXPECT_STREQ(m->locators->kinds[1].name, "target");
    EXPECT_STREQ(m->rigids->records[0].name, "Door");
    EXPECT_EQ(m->cameras->cuts->times[1], 5.0f);
    // Had the move skipped this address it would still lead to the record in the old image.
    EXPECT_EQ(m->rigids->records[0].locator, uint32_t(uintptr_t(&m->locators->locators[0])));
    VuMtx moved;
    ZoAnimV3NodeMatrix(static_cast<const ZoAnimV3 *>(m->cameras->anim), 0, &moved, 5.0f);
    // Bits are compared, not near values: a move changes pointers and leaves the samples alone.
    EXPECT_EQ(std::memcmp(&moved, &at5, sizeof moved), 0);
}

// Unlike a missing object or locator kind, a missing trigger is fatal. Names are matched without
// regard to case, so "DoorOpen" finds record 1.
TEST_F(CutScene, TheTriggerFixUpNamesTheTriggersOrIsFatal) {
    Cu2Scene s;
    s.triggerTable = true;
    s.triggers = {{"DoorOpen", zotools::Cu2Steps({{1, 0}})}, {"Missing", {}}};
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);
    TriggerRec records[2] = {};
    records[0].name = "lamp";
    records[1].name = "dooropen";
    const TriggerFile file{1, 0, 2, records};
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // The first trigger is still resolved, and the one without a match gets -1 before the test
    // goes on past the trapped error.
    ZoGCutSceneFixUp(h, nullptr, &file, 0);
    EXPECT_EQ(h->triggers->records[0].index, 1);
    EXPECT_EQ(h->triggers->records[1].index, -1);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("ZoGCutTriggerSysFixUp: Unable to find trigger <Missing>"),
              std::string::npos);
}

TEST_F(CutScene, TheTextDescriptionWritesTheSameImage) {
    // The words after "anim" are the nodes, channels and frames; "channel" takes node and channel,
    // then its samples. The lines belong to the animation above them.
    const std::string text = "version 10\nframes 11\ncamerastart 0\ncamera 1 0 0 1 0 0\n"
                             "camera 0 0 0 2 0 0\ncameraanim 0\nanim 1 9 11\nchannel 0 0 0 10\n"
                             "cut 1 0\ncut 5 1\n";
    Cu2Scene s;
    std::string error;
    ASSERT_TRUE(zotools::ReadCu2Text(text, &s, &error)) << error;
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->cameras->count, 2u);
    EXPECT_EQ(h->cameras->start, 0);
    EXPECT_EQ(h->cameras->cuts->count, 2);
    EXPECT_TRUE(ZoAnimIsV3(h->cameras->anim));
    // The reader stops at an unknown word and names its line, counted from 1.
    EXPECT_FALSE(zotools::ReadCu2Text("bogus 1\n", &s, &error));
    EXPECT_EQ(error, "line 1: unknown keyword bogus");
}

} // namespace

namespace {

using namespace cuttest;

// The index is the key given to the compaction, so slot 0 stays empty.
ZoGCutSceneInst *compactInstances[3];
// Written by the callbacks, which are plain functions without captures and so can reach only
// static data like this.
ZoGCutSceneData *keptImage;
uint32_t dropped;

TEST_F(CutScene, CompactionMovesTheKeptImagesAndMarksTheDroppedOnes) {
    // The frame counts 11 and 12 tell the two images apart after the move.
    ZoGCutSceneData *keep = Load(TwoCameras(11), "keep.cu2");
    ZoGCutSceneData *drop = Load(TwoCameras(12), "drop.cu2");
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(drop, nullptr);
    compactInstances[1] = Make(keep, "keep");
    compactInstances[2] = Make(drop, "drop");
    keptImage = nullptr;
    dropped = 0;
    // The destination lies beyond both images and their instances, so the kept image must really
    // be copied.
    uint8_t *dest = cursor + 64;
    // The first callback finds an instance by key, the second hears where a kept image went, and
    // the third hears which key was dropped.
    ZoGCutSceneCompactBegin(
        &dest, nullptr, [](uint32_t key, int, uint32_t, uint32_t) { return compactInstances[key]; },
        [](uint32_t, ZoGCutSceneData *image, uint8_t **) { keptImage = image; },
        [](uint32_t key) { dropped = key; });
    // An instance that plays would go on using the image while it moves, so adding it has to fail
    // until it is stopped.
    instZoGCutSceneStart(compactInstances[1]);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoGCutSceneCompactAdd(1, 1, 0, 0), 0); // playing: refused
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Can not cleanup a playing cutscene"), std::string::npos);
    instZoGCutSceneStopAtStart(compactInstances[1]);
    EXPECT_EQ(ZoGCutSceneCompactAdd(1, 1, 0, 0), 1);
    // A second argument of 0 gives this image up, where the 1 above keeps it.
    EXPECT_EQ(ZoGCutSceneCompactAdd(2, 0, 0, 0), 2);
    ZoGCutSceneCompact();
    // The mark goes over the first bytes of the header, so a stale use of a dropped image is easy
    // to recognise in memory.
    EXPECT_EQ(std::memcmp(drop, "DEAD", 4), 0);
    EXPECT_EQ(dropped, 2u);
    ASSERT_NE(keptImage, nullptr);
    EXPECT_NE(keptImage, keep);
    EXPECT_EQ(keptImage->frames, 11.0f);
    EXPECT_EQ(keptImage->cameras->cameras[1].rest.m[3][0], 2.0f);
    EXPECT_GE(reinterpret_cast<uint8_t *>(keptImage->cameras),
              reinterpret_cast<uint8_t *>(keptImage));
    EXPECT_EQ(ZoGCutScene.active, nullptr);
}

} // namespace
