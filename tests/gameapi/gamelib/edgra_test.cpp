// Grass: the carving of the set-up, the grass file's versions and limits,
// round trips through the writer and the reader, the generator's areas and
// seeds, and the building of sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra.h"
#include "zoobject.h"
#include "zowind.h"
#include "grafile.h"
#include "tests/common/fatal_trap.h"
#include "zogscn.h"
#include "zomem.h"
#include "zoplane.h"
#include "zotrig.h"
#include "zospecial.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::GraClumpDesc;

// Each test describes clumps with GraClumpDesc, has zotools write them as a host file, and reads
// that file into a fresh pool through edgraReadFile. The checks then look at the clump slots, the
// matrices and how far the pool's top has moved. start_ stays at the pool's aligned beginning
// while top_ advances with the set-up and each successful read. SetUp and TearDown both reset the
// framework, wind and object state, so no set or clump passes from one test to the next.
class Grass : public ::testing::Test {
  protected:
    void SetUp() override {
        ZoTrigInit();
        fwtest::ResetFramework();
        ZoWindStateReset();
        ZoObjectStateReset();
        raw_ = static_cast<uint8_t *>(ZO_MALLOC(kPool + 16));
        // The start is rounded up to a multiple of 16; the 16 spare bytes in the allocation cover
        // the loss. The 32-bit cast needs the allocation to lie in the low 4 GB.
        start_ = (uint32_t(reinterpret_cast<uintptr_t>(raw_)) + 15) & ~15u;
        top_ = start_;
        end_ = start_ + kPool;
        edgraSetup(&top_, end_, 512, 32, 64);
        static const char *names[3] = {"Tuft", "Flower", "Pebble"};
        for (int i = 0; i < 3; i++)
            recs_[i] = ZoSpecialRec{}, recs_[i].name = names[i];
        scene_ = ZoGScn{};
        scene_.specials = recs_;
        scene_.specialCount = 3;
        edSetLevelScene(&scene_);
    }
    void TearDown() override {
        fwtest::ResetFramework();
        ZoWindStateReset();
        ZoObjectStateReset();
        ZO_FREE(raw_);
    }
    void Put(const char *name, const std::vector<uint8_t> &bytes) {
        zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Returns the index of the set that took the file, or -1 when it was refused. Because top_ is
    // passed by address, successive reads stack up in the pool.
    int Read(const char *name) {
        return edgraReadFile(("host0:" + std::string(name)).c_str(), &scene_, nullptr, &top_,
                             &end_);
    }
    // Area 2 is the circle and area 4 the grid in the tests below. The fixed seed makes the
    // generated layout repeatable.
    static GraClumpDesc Clump(const char *model, int count, uint8_t area = 2) {
        GraClumpDesc c;
        c.model = model;
        c.count = count;
        c.areaType = area;
        c.seed = 777;
        c.terraining = 0;
        return c;
    }
    // Empty slots are skipped, so a position in the result need not equal the slot number. The
    // pointers lead into the live slots and show whatever a later clear or read puts there.
    std::vector<const GrassClump *> InUse() {
        std::vector<const GrassClump *> out;
        for (int i = 0; i < edgraClumpCount(); i++)
            if (edgraGetClump(i)->count > 0)
                out.push_back(edgraGetClump(i));
        return out;
    }

    static constexpr uint32_t kPool = 2 * 1024 * 1024;
    uint8_t *raw_ = nullptr;
    uint32_t start_ = 0, top_ = 0, end_ = 0;
    ZoSpecialRec recs_[3];
    ZoGScn scene_;
};

TEST_F(Grass, SetupCarvesClumpsTablesFlagsThenTheServices) {
    // The expected size is 512 clump slots, 32 tables of 64 placements, and 4 bytes for each
    // table.
    const uint32_t own = 512 * sizeof(GrassClump) + 32 * 64 * sizeof(GrassPlacement) + 32 * 4;
    EXPECT_EQ(uint32_t(reinterpret_cast<uintptr_t>(edgraGetClump(0))), start_);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(edgraGetPlacements(1)) -
                  reinterpret_cast<uint8_t *>(edgraGetPlacements(0)),
              64 * 20);
    EXPECT_GT(top_, start_ + own); // the wind and object records follow
    uint32_t small = start_;
    // The trap records the fatal error and lets the test go on, so it can also check that a
    // refused set-up leaves the caller's pointer where it was.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    fwtest::ResetFramework();
    edgraSetup(&small, start_ + 100, 512, 32, 64);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("edgraSetup - Buffer is too small by"), std::string::npos);
    EXPECT_EQ(small, start_);
}

TEST_F(Grass, VersionsOutsideOneToEightAreRefused) {
    // 0 and 9 are the nearest values on either side of the accepted range. A refused file must
    // leave no trace: same pool top, no active set, no clump.
    for (int v : {0, 9}) {
        Put("bad.gra", zotools::WriteGraFile({Clump("Tuft", 8)}, v));
        const uint32_t before = top_;
        EXPECT_EQ(Read("bad.gra"), -1) << v;
        EXPECT_EQ(top_, before);
        EXPECT_EQ(edgraSetActive(0), 0);
        EXPECT_EQ(edgraClumpsInUse(), 0);
    }
    EXPECT_EQ(Read("missing.gra"), -1);
}

TEST_F(Grass, WriteThenReadGivesTheSameClumps) {
    GraClumpDesc a = Clump("Flower", 10, 4);
    a.tiltZ = 100, a.tiltY = -200, a.fadeStart = 12.5f, a.fadeEnd = 40.0f, a.terrainOffset = 0.25f;
    a.terraining = 1;
    for (int i = 0; i < 10; i++)
        a.samples.push_back({float(i), 0.5f * float(i), -float(i)});
    GraClumpDesc b = Clump("Pebble", 3);
    b.mode = 3;
    // Three placements match the count of 3. This clump of mode 3 takes placement table 0, while
    // the grid clump takes none.
    b.placements = {{{1, 0, 2}, 0.5f, 10, 20}, {{-1, 0, 0}, 1.0f, 0, 0}, {{0, 0, 3}, 0.1f, 5, 6}};
    Put("one.gra", zotools::WriteGraFile({a, b}));
    const int set = Read("one.gra");
    ASSERT_EQ(set, 0);
    EXPECT_EQ(edgraSetSamplesValid(0), 1);
    ASSERT_EQ(InUse().size(), 2u);
    // This copies the clump record, but its matrices and samples pointers still lead into the
    // pool.
    const GrassClump first = *InUse()[0];
    EXPECT_EQ(first.model, 1);
    EXPECT_EQ(first.count, 10);
    EXPECT_EQ(first.seed, 777u);
    EXPECT_EQ(first.tiltY, -200);
    EXPECT_FLOAT_EQ(first.fadeEnd, 40.0f);
    EXPECT_FLOAT_EQ(first.samples[9].height, 4.5f);
    EXPECT_EQ(InUse()[1]->table, 0);
    EXPECT_EQ(edgraTablesInUse(), 1);
    // The first instance of a version-8 file stands on its stored sample.
    EXPECT_FLOAT_EQ(first.matrices[9].m[3][1], 4.5f + 0.25f);

    // Writing the loaded clumps must give the same bytes as the file they came from, so nothing
    // may be lost or altered on the way in.
    EXPECT_EQ(edgraWriteFile("host0:two.gra"), 1);
    EXPECT_EQ(zotest::ReadHostFile("TWO.GRA"), zotest::ReadHostFile("one.gra"));
    // 13 is the 10 matrices of the first clump plus the 3 of the second, which lie directly behind
    // them. They are copied by value so that clearing and reading again cannot change the expected
    // side.
    std::vector<VuMtx> before(first.matrices, first.matrices + 13);
    edgraClearAll();
    ASSERT_EQ(Read("two.gra"), 0);
    const GrassClump again = *InUse()[0];
    EXPECT_EQ(std::memcmp(again.matrices, before.data(), 13 * sizeof(VuMtx)), 0);
    const GrassPlacement *p = edgraGetPlacements(InUse()[1]->table);
    EXPECT_FLOAT_EQ(p[0].size, 0.5f);
    EXPECT_EQ(p[2].turnY, 6);
}

TEST_F(Grass, OlderVersionsTakeTheirDefaults) {
    Put("v7.gra", zotools::WriteGraFile({Clump("Tuft", 8)}, 7));
    const uint32_t base = top_;
    ASSERT_EQ(Read("v7.gra"), 0);
    // A version 7 file leaves the samples marked as not valid, whereas the version 8 file above
    // sets the mark.
    EXPECT_EQ(edgraSetSamplesValid(0), 0);
    // 4096 matrices reserved, then the samples of the one clump.
    EXPECT_EQ(top_, ((base + 15) & ~15u) + 4096 * 64 + 8 * 12);
    // After clearing, the next file gets set 0 again. The version 1 file further down is read
    // without a clear, so it becomes set 1 and its clump comes second in InUse().
    edgraClearAll();
    Put("v5.gra", zotools::WriteGraFile({Clump("Tuft", 8)}, 5));
    ASSERT_EQ(Read("v5.gra"), 0);
    const GrassClump &c = *InUse()[0];
    EXPECT_EQ(c.mode, 1);
    EXPECT_FLOAT_EQ(c.fadeStart, 20.0f);
    EXPECT_FLOAT_EQ(c.fadeEnd, 20.0f);
    EXPECT_EQ(c.terraining, 0);
    EXPECT_EQ(c.tilting, 0);
    Put("v1.gra", zotools::WriteGraFile({Clump("Tuft", 2)}, 1));
    ASSERT_EQ(Read("v1.gra"), 1);
    EXPECT_EQ(InUse()[1]->count, 4); // raised to 4
    EXPECT_FLOAT_EQ(InUse()[1]->maxSize, 1.7625f);
}

TEST_F(Grass, AMissingModelKeepsCountZeroAndTheSlotIsTaken) {
    Put("m.gra", zotools::WriteGraFile({Clump("Nothing", 8), Clump("Tuft", 8)}));
    ASSERT_EQ(Read("m.gra"), 0);
    EXPECT_EQ(edgraClumpsInUse(), 1);
    EXPECT_EQ(edgraGetClump(0)->count, 8);
    EXPECT_EQ(edgraGetClump(1)->count, 0);
    EXPECT_EQ(edgraGetClump(0)->model, 0); // the second record took slot 0
}

TEST_F(Grass, GridOfTenIsAThreeByFourLattice) {
    GraClumpDesc g = Clump("Tuft", 10, 4);
    g.radius = 3.0f;
    Put("g.gra", zotools::WriteGraFile({g}));
    ASSERT_EQ(Read("g.gra"), 0);
    const GrassClump &c = *InUse()[0];
    for (int i = 0; i < 10; i++) {
        // Ten instances fill a lattice of 3 by 4 from -3 to 3, with steps of 6 / 2 = 3 in x and 6
        // / 3 = 2 in z. Instance 9 has 9 / 4 = 2 and 9 % 4 = 1, so it stands at x = 3, z = -1.
        EXPECT_FLOAT_EQ(c.matrices[i].m[3][0], float(i / 4) * 3.0f - 3.0f) << i;
        EXPECT_NEAR(c.matrices[i].m[3][2], float(i % 4) * 2.0f - 3.0f, 1e-5f) << i;
    }
}

TEST_F(Grass, ThinnedGridOfSideOneIsASinglePoint) {
    GraClumpDesc g = Clump("Tuft", 8, 4);
    g.centre = {1, 2, 3};
    Put("g.gra", zotools::WriteGraFile({g}));
    // Thinning has to be set before the read, which fixes the count. With a side of 1, a step of
    // width / (side - 1) would divide by zero, so both instances must land on the centre instead.
    edgraSetThinning(1, 4); // 8 / 4 = 2: side 1
    ASSERT_EQ(Read("g.gra"), 0);
    const GrassClump &c = *InUse()[0];
    ASSERT_EQ(c.count, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_TRUE(std::isfinite(c.matrices[i].m[3][0]));
        EXPECT_FLOAT_EQ(c.matrices[i].m[3][0], 1.0f);
        EXPECT_FLOAT_EQ(c.matrices[i].m[3][2], 3.0f);
    }
}

TEST_F(Grass, CountsAreClampedToWhatWasStoredAndKept) {
    // 300 is cut to 256, the most a clump may hold. The mode 3 clump of 70 is cut to 64, the size
    // of one placement table.
    GraClumpDesc big = Clump("Tuft", 300);
    GraClumpDesc ind = Clump("Flower", 70);
    ind.mode = 3;
    GraClumpDesc few = Clump("Pebble", 2); // raised to 4, only 2 samples stored
    // The stored total is smaller than the sum: the matrices still fit.
    Put("c.gra", zotools::WriteGraFile({big, ind, few}, 8, 10));
    const uint32_t base = (top_ + 15) & ~15u;
    ASSERT_EQ(Read("c.gra"), 0);
    const auto c = InUse();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]->count, 256);
    EXPECT_EQ(c[1]->count, 64);
    EXPECT_EQ(c[2]->count, 2);
    // The kept counts add up to 322, so the matrices need 322 * 64 = 20608 bytes, although the
    // total given to the writer is just 10. Samples starting below this address would overlap
    // them.
    const uint32_t matricesEnd = base + (256 + 64 + 2) * 64;
    for (const GrassClump *k : c)
        EXPECT_GE(uint32_t(reinterpret_cast<uintptr_t>(k->samples)), matricesEnd);
    // The clump under the cursor was opened: its samples lie at the top.
    EXPECT_EQ(edgraCurrentClump(), 0);
    EXPECT_EQ(top_, uint32_t(reinterpret_cast<uintptr_t>(c[0]->samples + 256)));
    EXPECT_LE(top_, end_);
}

TEST_F(Grass, DataPastThePoolEndStops) {
    Put("big.gra", zotools::WriteGraFile({Clump("Tuft", 64)}, 7));
    // Local copies of the bounds offer 1000 bytes, far less than the 4096 * 64 that a version 7
    // file reserves for matrices. The fixture's own pool stays untouched.
    uint32_t top = top_, end = top_ + 1000;
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(edgraReadFile("host0:big.gra", &scene_, nullptr, &top, &end), -1);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Insufficient buffer space to load grass data"), std::string::npos);
    EXPECT_EQ(top, top_);
    EXPECT_EQ(edgraClumpsInUse(), 0);
}

TEST_F(Grass, SetsFillInOrderAndEightAreTheLimit) {
    Put("s.gra", zotools::WriteGraFile({Clump("Tuft", 4)}));
    // The eight reads take sets 0 to 7 and the ninth finds none free. Removing set 3 opens a gap,
    // and the next read fills it.
    for (int s = 0; s < 8; s++)
        EXPECT_EQ(Read("s.gra"), s);
    EXPECT_EQ(Read("s.gra"), -1);
    edgraRemoveSet(3);
    EXPECT_EQ(edgraSetActive(3), 0);
    EXPECT_EQ(Read("s.gra"), 3);
}

TEST_F(Grass, BuildingRegistersAtMost4096Instances) {
    std::vector<GraClumpDesc> many;
    // 20 clumps of 256 make 5120 instances. Sixteen of them already reach 4096, so the rest cannot
    // register.
    for (int i = 0; i < 20; i++)
        many.push_back(Clump("Tuft", 256));
    Put("r.gra", zotools::WriteGraFile(many));
    const int set = Read("r.gra");
    ASSERT_EQ(set, 0);
    edgraBuildSet(set);
    EXPECT_EQ(edgraSetBuilt(set), 1);
    EXPECT_EQ(edgraInstancesRegistered(), 4096);
    edgraUnbuildSet(set);
    EXPECT_EQ(edgraSetBuilt(set), 0);
    EXPECT_EQ(edgraInstancesRegistered(), 0);
    // The set was unbuilt just above, so rebuilding has to bring back unbuilt sets too, with their
    // samples still valid.
    edgraRebuildAll();
    EXPECT_EQ(edgraSetBuilt(set), 1);
    EXPECT_EQ(edgraSetSamplesValid(set), 1);
}

TEST_F(Grass, TheSameSeedGivesTheFirstHeadingOfACircleClump) {
    Put("h.gra", zotools::WriteGraFile({Clump("Tuft", 4)}));
    ASSERT_EQ(Read("h.gra"), 0);
    const GrassClump &c = *InUse()[0];
    // ZoRandIntSeed advances the seed it is given, so it works on a copy. The low 16 bits of the
    // first draw are the angle, and halving them gives a table index from 0 to 32767.
    uint32_t seed = c.seed;
    const int a = ZoRandIntSeed(&seed) & 0xFFFF;
    // The heading's sine is the placement angle's: x of the rotated z axis.
    const float s = ZoSinTable[a >> 1];
    // The length of the first row in x and z is the instance's scale. Dividing by it leaves the
    // plain sine, compared without regard to sign.
    const float scale = std::sqrt(c.matrices[0].m[0][0] * c.matrices[0].m[0][0] +
                                  c.matrices[0].m[0][2] * c.matrices[0].m[0][2]);
    EXPECT_NEAR(std::fabs(c.matrices[0].m[2][0] / scale), std::fabs(s), 1e-4f);
}

} // namespace

namespace {

// A file that ends before its records, placements or samples do is refused
// whole: no clump of it is taken.
TEST_F(Grass, AFileCutShortIsRefusedWhole) {
    GraClumpDesc one = Clump("Tuft", 5), two = Clump("Flower", 7);
    const std::vector<uint8_t> file = zotools::WriteGraFile({one, two});
    // Measured in 12-byte samples, the cuts remove a third of one, two and a half, and exactly
    // three, so a file ending on a whole sample is tried as well as one that breaks off inside.
    for (size_t cut : {size_t(4), size_t(30), size_t(12 * 3)}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(file.begin(), file.end() - long(cut));
        Put("cut.gra", bytes);
        EXPECT_EQ(Read("cut.gra"), -1);
        EXPECT_TRUE(InUse().empty());
    }
    // The uncut file loads under the same name, which shows that the missing bytes caused the
    // refusals and that these did not block a later read.
    Put("cut.gra", file);
    EXPECT_GE(Read("cut.gra"), 0);
    EXPECT_EQ(InUse().size(), 2u);
}

} // namespace
