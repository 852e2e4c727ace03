// Definitions in the shared pools, moved into blocks of their own, released,
// and their asset references dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "char_fixture.h"
#include "ghgfile.h"
#include "zohgobj.h"

namespace {

using chartest::CharTest;

// Follows finished definitions through their life: records first lie in pools shared by all
// definitions, may then be moved into one caller-supplied block, and are released in the end. The
// same script is read repeatedly, so two definitions can be compared array by array with ArraysOf,
// while PoolCountSum shows what the pools still hold. Passing a cursor and an end address to Read
// asks for the move; without them the records stay pooled. Asset references are counted separately
// and have to reach zero before the definition itself can be released.
const char kScript[] =
    "CHARACTER Mover\nDEFINEPOI Hand 3\nDEFINEJOINT Neck 1\nANIMGROUP Walk\n"
    "ANIMENTRY W walk b.bsa\nNEXTANIM Run BLEND 0.2\nACTIVATEPOI Hand 2 4\n"
    "ACTIVATESEM S 0.5\nSETANIMFLAG 0 1\nACTIVELAYERS 0 1 3\nENDANIMENTRY\nENDANIMGROUP\n"
    "ANIMGROUP Run\nANIMENTRY R run\nENDANIMENTRY\nENDANIMGROUP\nENDCHARACTER\n";

// Each array of a definition with its record count and size.
struct Arrays {
    // Both arrays use the same order, so index i names one record array and its size in bytes.
    const void *at[12];
    size_t bytes[12];
};
// The strings must stay at index 0 because a test below treats that index differently. A new
// record array has to be added to both lists and to the loops that count to 12.
Arrays ArraysOf(const CHARDEF *d) {
    return {{d->strings, d->groups, d->entries, d->animFiles, d->poiDefs, d->jointDefs,
             d->activePois, d->activeSems, d->animFlagSets, d->nextAnims, d->sfxs, d->layers},
            {size_t(d->stringBytes), d->groupCount * sizeof(CHARANIMGROUP),
             d->entryCount * sizeof(CHARANIMENTRY), d->animFileCount * sizeof(CHARANIMFILE),
             d->poiDefCount * sizeof(POIDEF), d->jointDefCount * sizeof(JOINTDEF),
             d->activePoiCount * sizeof(ACTIVEPOI), d->activeSemCount * sizeof(ACTIVESEM),
             d->animFlagSetCount * sizeof(ACTIVEANIMFLAG), d->nextAnimCount * sizeof(CHARANIMNEXT),
             d->sfxCount * sizeof(CHARANIMSFX), d->layerCount * sizeof(ACTIVELAYER)}};
}

// Adds up the record pools only; string bytes and the definitions themselves are not counted.
int PoolCountSum() {
    const CharBaseState &s = CharBase;
    return s.groups.count + s.entries.count + s.animFiles.count + s.nexts.count + s.poiDefs.count +
           s.jointDefs.count + s.pois.count + s.sems.count + s.animFlags.count + s.layers.count +
           s.sfxs.count;
}

class Store : public CharTest {
  protected:
    void SetUp() override {
        CharTest::SetUp();
        Init();
        // The script names S in an ACTIVATESEM line, and an unknown handler there would make the
        // read fail.
        charbaseAddSEMHandler("S", nullptr, nullptr);
    }
};

TEST_F(Store, DefinitionsWithoutRelocationFollowOneAnotherInEveryPool) {
    CHARDEF *defs[3];
    for (CHARDEF *&d : defs) {
        ASSERT_EQ(Read(kScript), 0) << reports_;
        d = Def();
    }
    // One script adds two groups, two entries and one layer, so the third definition's entries
    // start 4 after those of the first.
    EXPECT_EQ(defs[1]->groups, defs[0]->groups + 2);
    EXPECT_EQ(defs[2]->entries, defs[0]->entries + 4);
    EXPECT_EQ(defs[2]->layers, defs[1]->layers + 1);
    EXPECT_EQ(CharBase.groups.count, 6);
    EXPECT_EQ(CharBase.entries.count, 6);
    // Three files per script, walk, b and run, even though the three definitions use the same
    // names: files are shared within a definition, not between them.
    EXPECT_EQ(CharBase.animFiles.count, 9);
    EXPECT_EQ(CharBase.pois.count, 3);
    // The list of used definitions has the newest at its head, and prev points towards newer ones.
    EXPECT_EQ(CharBase.usedDefs, defs[2]);
    EXPECT_EQ(defs[2]->next, defs[1]);
    EXPECT_EQ(defs[1]->prev, defs[2]);
}

TEST_F(Store, RelocationMovesTheRecordsAndFreesThePools) {
    ASSERT_EQ(Read(kScript), 0);
    const CHARDEF *pooled = Def();
    const Arrays want = ArraysOf(pooled);
    std::vector<uint8_t> block(4096);
    // An odd start forces the block to be aligned: offset 1 is rounded up to 4, as checked below.
    uint32_t cursor = Addr(block.data()) + 1;
    // The free positions are noted before the read, because that is where the records will stand
    // until they are moved out.
    const Arrays old{{CharBase.groups.FirstFree()}, {}};
    const void *oldEntries = CharBase.entries.FirstFree();
    const void *oldLayers = CharBase.layers.FirstFree();
    ASSERT_EQ(Read(kScript, &cursor, Addr(block.data() + block.size())), 0) << reports_;
    const CHARDEF *moved = Def();
    EXPECT_EQ(PoolCountSum(), 0);
    EXPECT_EQ(Addr(moved->blockStart), Addr(block.data()) + 4);
    EXPECT_EQ(Addr(moved->blockEnd), cursor);
    EXPECT_EQ(cursor % 4, 0u);
    const Arrays got = ArraysOf(moved);
    for (int i = 0; i < 12; i++) {
        // The pooled definition came from the same script, so it serves as the expected content.
        EXPECT_EQ(got.bytes[i], want.bytes[i]) << i;
        EXPECT_EQ(Addr(got.at[i]) % 4, 0u) << i;
        EXPECT_GE(Addr(got.at[i]), Addr(moved->blockStart));
        EXPECT_LE(Addr(got.at[i]) + got.bytes[i], cursor);
        // The script has no sounds, so that array is empty. Its pointer must still be aligned and
        // inside the block, but there is nothing to compare.
        if (want.bytes[i]) {
            EXPECT_EQ(std::memcmp(got.at[i], want.at[i], want.bytes[i]), 0) << i;
        }
    }
    // Names are offsets from strings and cross references are indices, so the records can be
    // copied unchanged and still resolve in the new place.
    EXPECT_STREQ(moved->strings + moved->groups[1].name, "Run");
    // The records it left read 0xFF.
    for (const void *p : {old.at[0], oldEntries, oldLayers})
        EXPECT_EQ(*static_cast<const uint8_t *>(p), 0xFF);
    // The next definition reuses the pool space from its start.
    const void *freeGroups = CharBase.groups.FirstFree();
    ASSERT_EQ(Read(kScript), 0);
    EXPECT_EQ(Def()->groups, freeGroups);
}

TEST_F(Store, ABufferOneByteShortIsRefusedAndTheRecordsStay) {
    std::vector<uint8_t> block(4096);
    uint32_t cursor = Addr(block.data());
    ASSERT_EQ(Read(kScript, &cursor, Addr(block.data() + block.size())), 0);
    // A real move measures the exact size; the buffers below are then cut to it.
    const uint32_t needed = cursor - Addr(block.data());
    ASSERT_EQ(Read(kScript), 0);
    const Arrays want = ArraysOf(Def());
    // Copies are taken because the refused read could damage the pooled records themselves, and
    // comparing those with themselves would prove nothing.
    std::vector<uint8_t> copy[12];
    for (int i = 0; i < 12; i++)
        copy[i].assign(static_cast<const uint8_t *>(want.at[i]),
                       static_cast<const uint8_t *>(want.at[i]) + want.bytes[i]);
    const int pooled = PoolCountSum();
    std::vector<uint8_t> small(needed);
    uint32_t at = Addr(small.data());
    reports_.clear();
    EXPECT_EQ(Read(kScript, &at, Addr(small.data()) + needed - 1), 1);
    EXPECT_TRUE(Saw("Inufficient buffer size for CHARDEF relocation - needs at least an extra 1 "
                    "bytes"))
        << reports_;
    // A refused move leaves the caller's cursor alone, so the same buffer can be offered again.
    EXPECT_EQ(at, Addr(small.data()));
    EXPECT_EQ(Def()->blockStart, nullptr);
    // Both definitions are still pooled, so the sum is twice that of one.
    EXPECT_EQ(PoolCountSum(), 2 * pooled);
    // Both the refused definition and the one before it read as they were.
    const Arrays kept = ArraysOf(Def());
    for (int i = 0; i < 12; i++) {
        if (!want.bytes[i])
            continue;
        EXPECT_EQ(std::memcmp(want.at[i], copy[i].data(), want.bytes[i]), 0) << i;
        // For the refused definition the string block is left out of the comparison; the other
        // arrays must match byte for byte.
        if (i) {
            EXPECT_EQ(std::memcmp(kept.at[i], copy[i].data(), want.bytes[i]), 0) << i;
        }
    }
    // Exactly enough is accepted.
    at = Addr(small.data());
    // The refused definition can still be moved later. Here 1 means success, unlike the result of
    // Read, where it reports an error.
    EXPECT_EQ(charbaseRelocateCharDef(Def(), &at, Addr(small.data()) + needed), 1);
    EXPECT_EQ(at, Addr(small.data()) + needed);
}

TEST_F(Store, ReleasingADefinition) {
    ASSERT_EQ(Read(kScript), 0);
    CHARDEF *pooled = Def();
    std::vector<uint8_t> block(4096);
    uint32_t cursor = Addr(block.data());
    ASSERT_EQ(Read(kScript, &cursor, Addr(block.data() + block.size())), 0);
    CHARDEF *moved = Def();
    charbaseReleaseCharDef(nullptr);
    {
        zotest::ConsoleCapture capture;
        // The trap counts fatal errors and lets the test run on, so both refused releases can be
        // checked together.
        zotest::FatalTrap trap;
        charbaseReleaseCharDef(pooled);
        // A use count above zero blocks the release, even though this definition has a block of
        // its own.
        moved->useCount = 1;
        charbaseReleaseCharDef(moved);
        moved->useCount = 0;
        EXPECT_EQ(trap.count(), 2);
        EXPECT_NE(capture.text().find("Destroying a chardef with pooled data will not free the "
                                      "data"),
                  std::string::npos);
        EXPECT_NE(capture.text().find("Destroying a chardef which is still referenced will not "
                                      "release its asset data"),
                  std::string::npos);
    }
    // Neither refused call has unlinked anything: the moved definition still leads the used list.
    EXPECT_EQ(CharBase.usedDefs, moved);
    charbaseReleaseCharDef(moved);
    EXPECT_EQ(CharBase.usedDefs, pooled);
    EXPECT_EQ(pooled->prev, nullptr);
    EXPECT_EQ(CharBase.freeDefs, moved);
    EXPECT_EQ(moved->flags & CHARDEF_IN_USE, 0u);
    zotest::ConsoleCapture capture;
    zotest::FatalTrap trap;
    charbaseReleaseCharDef(moved);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("Attempted to release an already free CHARDEF"),
              std::string::npos);
    EXPECT_EQ(CharBase.freeDefs, moved);
    // Slots 0 and 1 were in use, so slot 2 is the next free one. Pushing the definition a second
    // time would have made it point to itself.
    EXPECT_EQ(moved->next, CharBase.defs + 2); // not pushed twice
}

TEST_F(Store, AssetReleasesCountDown) {
    ASSERT_EQ(Read(kScript), 0);
    CHARDEF *d = Def();
    std::vector<uint8_t> pool(64 * 1024);
    zotools::GhgModel m;
    const std::vector<uint8_t> file = zotools::GhgFile(m);
    zotest::WriteHostFile("m.ghg", std::string(file.begin(), file.end()));
    uint32_t top = Addr(pool.data()), end = Addr(pool.data() + pool.size());
    // The model comes from a file that the test builds and writes itself, so the release works on
    // a properly read object.
    ZoHGobj *model = ZoGHGRead("host0:m.ghg", &top, end);
    std::remove((zotest::HostRoot() + "/m.ghg").c_str());
    ASSERT_NE(model, nullptr);
    int anim = 0;
    d->model = model;
    // Only the address matters here, as the checks ask whether the pointer was cleared.
    d->animFiles[0].data = reinterpret_cast<ZoAnimData *>(&anim);
    d->useCount = 2;
    // The result is the number of users left. With one remaining, model and animations must stay.
    EXPECT_EQ(charbaseReleaseAssets(d), 1);
    EXPECT_EQ(d->model, model);
    EXPECT_NE(d->animFiles[0].data, nullptr);
    // The name is matched without regard to case, and the last user's release clears both
    // pointers.
    EXPECT_EQ(charbaseReleaseAssetsByName("mover"), 0);
    EXPECT_EQ(d->model, nullptr);
    EXPECT_EQ(d->animFiles[0].data, nullptr);
    // A further release stays at zero and does not count below it.
    EXPECT_EQ(charbaseReleaseAssets(d), 0);
    EXPECT_EQ(d->useCount, 0);
    EXPECT_EQ(charbaseReleaseAssets(nullptr), 0);
    // An unknown name gives -1, which sets it apart from 0 for no users left.
    EXPECT_EQ(charbaseReleaseAssetsByName("Nobody"), -1);
}

TEST_F(Store, AssetsWithoutModelOrAnimationsMoveNothing) {
    ASSERT_EQ(Read(kScript), 0);
    // The cursor is a plain number, not a real buffer. With no model or animation loaded nothing
    // is copied, so the asset range is empty and starts and ends at the cursor.
    uint32_t cursor = 0x1000;
    charbaseRelocateAssets(Def(), &cursor, 0x2000);
    EXPECT_EQ(cursor, 0x1000u);
    EXPECT_EQ(Addr(Def()->assetStart), 0x1000u);
    EXPECT_EQ(Addr(Def()->assetEnd), 0x1000u);
}

} // namespace
