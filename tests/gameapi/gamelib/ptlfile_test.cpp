// The particle file: sizes of the written records, the version history the
// reader still accepts, pages, sounds by name, round trips through the
// writer and the checks on what a file may hold.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "mtl_fixture.h"
#include "platform/machine.h"
#include "ptlfile.h"
#include "tests/common/fatal_trap.h"
#include "zomem.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::PtlTypeDesc;

// Keeps zero bytes, since the length comes from the iterators. As a string, a written file can be
// patched, cut and compared in place.
std::string Str(const std::vector<uint8_t> &b) {
    return std::string(b.begin(), b.end());
}

// Little-endian pieces of a hand-made older record.
struct Bytes {
    // Grows by appending, with no padding between fields, so the order of calls is the file
    // layout.
    std::string s;
    // Appends the object bytes of v, so the width comes from T. Callers name T for integers
    // because a bare literal would go in as a 4-byte int.
    template <class T> Bytes &Put(T v) {
        s.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    Bytes &Floats(int n, float v = 0.0f) {
        for (int i = 0; i < n; i++)
            Put(v);
        return *this;
    }
    // Always adds 16 bytes. At most 15 characters are copied into a zeroed buffer, so the last
    // byte stays zero and a longer name is cut.
    Bytes &Name(const char *n) {
        char b[16] = {};
        std::strncpy(b, n, 15);
        s.append(b, 16);
        return *this;
    }
};

// A version-20 type record: rate per frame, timings in frames, no later fields.
std::string Version20Type(const char *name, int16_t ratePerFrame) {
    Bytes b;
    b.Name(name).Put<int16_t>(ratePerFrame).Put<int16_t>(10);
    // The second of these five timings is 60 frames, which the test expects back as an onTime of
    // 1.0 second.
    b.Put<int16_t>(0).Put<int16_t>(60).Put<int16_t>(0).Put<int16_t>(0).Put<int16_t>(0);
    b.Put<int8_t>(0).Put<int8_t>(0).Put<int8_t>(0).Put<int8_t>(0); // sort, code, kind, byte
    b.Floats(4);                                                   // float48, cutOn, cutOff, draw
    b.Floats(1, 1.0f);                                             // emitter velocity
    b.Floats(6);                                                   // variation, start
    b.Floats(12).Floats(1).Floats(1, 1.0f);                        // motion, gravity, life
    b.Put<int16_t>(0).Put<int8_t>(0).Put<int8_t>(0).Floats(5);
    b.Floats(8 * 4).Floats(16).Floats(2).Floats(16 * 2).Floats(2).Floats(16 * 3).Floats(4);
    b.Floats(16).Put<int8_t>(0).Put<int8_t>(0); // spheres, count, draw flag
    // Four fixed slots of three integers, the first one -1. There is no count before them, unlike
    // the sound list of the newer record.
    for (int i = 0; i < 4; i++)
        b.Put<int32_t>(-1).Put<int32_t>(0).Put<int32_t>(0);
    b.Put<int32_t>(0).Floats(1); // ghosts
    return b.s;
}

class PtlFile : public zotest::MtlSystem {
  protected:
    // The framework is reset before the particle system is set up on the new pool. Addresses are
    // passed as 32-bit numbers, so the pool has to lie where its address fits in 32 bits.
    void SetUp() override {
        MtlSystem::SetUp();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        fwtest::ResetFramework();
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 16, 310);
    }
    // Undoes SetUp in reverse. The reset comes before the free, so the framework is cleared while
    // the pool it was given still exists.
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        MtlSystem::TearDown();
    }
    // Stores the bytes under an upper-case host name, then opens them through the host0: path with
    // the name as given. Returns what PtlReadFile returns: -1 for a refused file, otherwise the
    // page, which the tests expect to be 0 for general, 2 for level and 3 for the clipboard.
    int Read(const std::string &bytes, int list, const char *name = "test.ptl") {
        std::string upper = name;
        for (char &c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        zotest::WriteHostFile(upper, bytes);
        return PtlReadFile(("host0:" + std::string(name)).c_str(), list, nullptr);
    }
    // Writes one list and returns the bytes that reached the host. EXPECT is used because ASSERT
    // would need a void function.
    std::string Written(int list) {
        EXPECT_EQ(PtlWriteFile("host0:out.ptl", list), 1);
        return zotest::ReadHostFile("OUT.PTL");
    }
    // Goes from name to index to record. The result can be null, so a test that dereferences it
    // relies on the load having worked.
    const DebrisType *Found(const char *name) { return DebrisGetType(DebrisFindType(name)); }
    static constexpr int kPool = 1024 * 1024;
    uint8_t *pool_ = nullptr;
};

TEST_F(PtlFile, RecordSizesAndARoundTrip) {
    PtlTypeDesc one;
    one.name = "One";
    // The 8 bytes are the version and the type count, and 989 is one type without sounds. The flag
    // adds a 4-byte emitter count, present even when there are no emitters.
    EXPECT_EQ(zotools::WritePtlFile({one}, false).size(), 8u + 989u);
    EXPECT_EQ(zotools::WritePtlFile({one}, true).size(), 8u + 989u + 4u);
    const std::string sample = Str(zotools::WritePtlFile(zotools::SampleGeneralTypes(), false));
    EXPECT_EQ(Read(sample, PTL_LIST_GENERAL), 0);
    // One slot already counts as used before anything is loaded, so 5 means four types came in.
    EXPECT_EQ(PtlTypeSlotsUsed, 5);
    ASSERT_NE(Found("sparks"), nullptr);
    EXPECT_EQ(Found("Sparks")->rate, 300);
    EXPECT_TRUE(Written(PTL_LIST_GENERAL) == sample); // the tool writes what the game writes
    // Nothing was loaded into this list, so only the 8-byte header is written.
    EXPECT_EQ(Written(PTL_LIST_CHAR).size(), 8u);
}

TEST_F(PtlFile, Version20RatesPerFrameBecomeRatesPerSecond) {
    std::string file = Bytes().Put<int32_t>(20).Put<int32_t>(2).s;
    file += Version20Type("Slow", -3) + Version20Type("Fast", 2);
    ASSERT_EQ(Read(file, PTL_LIST_GENERAL), 0);
    // A negative rate means frames per particle: -3 is one particle every 3 frames, 60 / 3 = 20 a
    // second. A positive one is particles per frame: 2 * 60 = 120.
    EXPECT_EQ(Found("Slow")->rate, 20);
    EXPECT_EQ(Found("Fast")->rate, 120);
    EXPECT_FLOAT_EQ(Found("Fast")->onTime, 1.0f);
    // The old record holds neither star points nor damage flags, so 5 and 3 are values the reader
    // fills in.
    EXPECT_EQ(Found("Fast")->starPoints, 5);
    EXPECT_EQ(Found("Fast")->damageFlags, 3);
}

TEST_F(PtlFile, MaximumThinningOfVersion36IsRaised) {
    PtlTypeDesc t;
    t.name = "Thin";
    t.maxThinning = 2.5f;
    std::string file = Str(zotools::WritePtlFile({t}, false));
    ASSERT_EQ(Read(file, PTL_LIST_GENERAL), 0);
    EXPECT_FLOAT_EQ(Found("Thin")->maxThinning, 2.5f);
    // Clears the first "Thin" so the lookup below can only find the one from the second read. The
    // pool is then handed over again from its start.
    fwtest::ResetFramework();
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
    DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 16, 310);
    // The version is a little-endian integer at offset 0, so changing its low byte is enough. The
    // same 2.5 in the record now loads as 4.0.
    file[0] = 36;
    ASSERT_EQ(Read(file, PTL_LIST_GENERAL), 0);
    EXPECT_FLOAT_EQ(Found("Thin")->maxThinning, 4.0f);
}

TEST_F(PtlFile, GlassDrawsInItsOwnCategoryAndBadIndicesAreRefused) {
    PtlTypeDesc glass, wild, zero;
    glass.name = "Glass";
    glass.renderKind = 7;
    glass.drawFlag = 1;
    wild.name = "WildWildWildWild"; // 16 bytes, no terminator
    wild.genSort = 40;
    wild.genCode = -3;
    wild.renderKind = 9;
    wild.drawFlag = 7;
    wild.sphereCount = 50;
    zero.name = "Zero";
    zero.particlesPerSecond = 0;
    zero.timing[1] = 0.0f;
    ASSERT_EQ(Read(Str(zotools::WritePtlFile({glass, wild, zero}, false)), PTL_LIST_GENERAL), 0);
    EXPECT_EQ(Found("Glass")->drawFlag, 2);
    // Fetched by index because the name does not survive whole. Loaded types start at index 1, so
    // the second in the file is 2.
    const DebrisType *w = DebrisGetType(2);
    EXPECT_STREQ(w->name, "WildWildWildWil");
    // Sort 40, code -3, kind 9 and draw flag 7 are out of range and each becomes 0. The sphere
    // count of 50 is instead cut to at most 8.
    EXPECT_EQ(w->genSort, 0);
    EXPECT_EQ(w->genCode, 0);
    EXPECT_EQ(w->renderKind, 0);
    EXPECT_EQ(w->drawFlag, 0);
    EXPECT_LE(w->numSpheres, 8);
    EXPECT_EQ(Found("Zero")->onTime, 0.0f); // 1 / 0 particles a second: the file's value
}

TEST_F(PtlFile, SoundsByNameBeyondFourAreDroppedAndUnknownOnesAreNone) {
    zotest::WriteHostFile("AUDIO.CFG", "Sample name \"a\" fname \"sfx\\a\"\n"
                                       "Sample name \"c\" fname \"sfx\\c\"\n"
                                       "Sample name \"d\" fname \"sfx\\d\"\n");
    alignas(16) static char audioPool[1024];
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(audioPool));
    Audio_LoadConfig(&top, top + sizeof audioPool, "host0:audio.cfg");
    ASSERT_GE(Audio_FindSfx("d"), 0);
    PtlTypeDesc t, after;
    t.name = "Loud";
    t.sounds = {{"a", 1, 0}, {"nobody", 2, 0}, {"c", 3, 0}, {"d", 4, 7}};
    after.name = "After";
    std::string file = Str(zotools::WritePtlFile({t, after}, false));
    ASSERT_EQ(Read(file, PTL_LIST_GENERAL), 0);
    const DebrisType *l = Found("Loud");
    EXPECT_EQ(l->sounds[0].sound, Audio_FindSfx("a"));
    // "nobody" is not in the audio configuration, so its slot stays in place with -1 and "d" is
    // still found at index 3.
    EXPECT_EQ(l->sounds[1].sound, -1);
    EXPECT_EQ(l->sounds[3].control, 4);
    EXPECT_EQ(l->sounds[3].extra, 7);
    const std::string out = Written(PTL_LIST_GENERAL);
    // 24 bytes a sound: a 16-byte name and two integers. The unknown one is left out, giving 8 +
    // 1978 + 72 = 2058.
    EXPECT_EQ(out.size(), 8u + 989u * 2 + 24u * 3); // three sounds go back
    // Six sounds in the file: two are read and dropped, the next type reads right.
    fwtest::ResetFramework();
    uint32_t top2 = uint32_t(reinterpret_cast<uintptr_t>(pool_));
    DebrisInitEx(&top2, top2 + kPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 16, 310);
    PtlTypeDesc many = t;
    // Without sounds the first record is exactly 989 bytes, which is what makes the offset below
    // valid.
    many.sounds.clear();
    std::string manyFile = Str(zotools::WritePtlFile({many, after}, false));
    // The record ends with the sound count and 20 bytes of ghosts and star.
    const size_t count = 8 + 989 - 24;
    int32_t six32 = 6;
    std::memcpy(&manyFile[count], &six32, 4);
    std::string extra;
    for (int i = 0; i < 6; i++)
        extra += Bytes().Name(i % 2 ? "c" : "a").Put<int32_t>(1).Put<int32_t>(0).s;
    // Goes straight after the 4-byte count, at offset 977, and pushes the record's last 20 bytes
    // and the "After" record back by 6 * 24 = 144 bytes.
    manyFile.insert(count + 4, extra);
    ASSERT_EQ(Read(manyFile, PTL_LIST_GENERAL), 0);
    EXPECT_NE(Found("After"), nullptr);
    // Odd entries are "c", so index 3, the last one kept, must be "c".
    EXPECT_EQ(Found("Loud")->sounds[3].sound, Audio_FindSfx("c"));
}

TEST_F(PtlFile, BadVersionsChangeNothingAndPagesFollowTheLists) {
    PtlTypeDesc t;
    t.name = "Paged";
    std::string file = Str(zotools::WritePtlFile({t}, true));
    // Version 38 is one past the 37 accepted below. Each refused read must leave the slot count
    // and the level page as they were.
    for (int32_t v : {4, 38, -1}) {
        std::memcpy(&file[0], &v, 4);
        EXPECT_EQ(Read(file, PTL_LIST_LEVEL), -1);
    }
    EXPECT_EQ(PtlTypeSlotsUsed, 1);
    EXPECT_EQ(PtlPageLoaded(2), 0);
    int32_t v37 = 37;
    std::memcpy(&file[0], &v37, 4);
    EXPECT_EQ(Read(file, PTL_LIST_LEVEL), 2);
    EXPECT_EQ(PtlLevelPage(), 2);
    const std::string clip = Str(zotools::WritePtlFile({t}, false));
    EXPECT_EQ(Read(clip, PTL_LIST_CLIPBOARD, "clipboard.ptl"), 3);
    // Loading the clipboard takes page 3 and must not replace the current level page.
    EXPECT_EQ(PtlLevelPage(), 2);
    // Both pages hold a type called "Paged", so the clipboard copy is reached by index: the level
    // one is 1, this one is 2.
    EXPECT_EQ(DebrisGetType(2)->listKind, 1);
}

TEST_F(PtlFile, EmittersFindTheirTypesAndOrphansKeepTheirNames) {
    PtlTypeDesc t;
    t.name = "Fountain";
    // The reader recomputes this count, so any other value here would make the written file differ
    // from the input at the end.
    t.particleCount = 60; // the count the reader works out
    zotools::PtlEmitterDesc a, b;
    a.type = "Fountain";
    a.pos[1] = 2.0f;
    b.type = "Nowhere";
    const std::string file = Str(zotools::WritePtlFile({t}, true, {a, b}));
    EXPECT_EQ(file.size(), 8u + 989u + 4u + 2u * 72u);
    ASSERT_EQ(Read(file, PTL_LIST_LEVEL), 2);
    EXPECT_EQ(PtlEmittersInUse(), 2);
    EXPECT_EQ(PtlOrphanCount(), 1);
    EXPECT_EQ(PtlGetEmitter(0)->typeIndex, DebrisFindType("Fountain"));
    EXPECT_EQ(PtlGetEmitter(0)->key, PTL_KEY_UNSTARTED);
    EXPECT_EQ(PtlGetEmitter(1)->typeIndex, -1);
    // Byte equality also covers the orphan: its type index is -1, so "Nowhere" can only come back
    // from the name that was kept.
    EXPECT_TRUE(Written(PTL_LIST_LEVEL) == file);
}

// A huge count over a file that ends early reads no further than the file
// and refuses it whole.
TEST_F(PtlFile, ATruncatedFileIsRefusedWhole) {
    zotest::FatalTrap trap;
    PtlTypeDesc t;
    t.name = "Cut";
    std::string file = Str(zotools::WritePtlFile({t, t}, false));
    int32_t huge = 0x7fffffff;
    std::memcpy(&file[4], &huge, 4);
    // Leaves the header, one whole record and 100 bytes of the second. The complete first type
    // must not stay loaded either.
    file.resize(8 + 989 + 100);
    const int used = PtlTypeSlotsUsed;
    EXPECT_EQ(Read(file, PTL_LIST_GENERAL), -1);
    EXPECT_EQ(PtlTypeSlotsUsed, used);
    EXPECT_EQ(DebrisFindTypeNoFallback("Cut", 0), -1);
}

} // namespace

namespace {

// DebrisTypeCount is only the upper bound of the indices. Slots inside it may be null, so they are
// tested one by one, starting at 1 where loaded types begin.
int TypesLoaded() {
    int n = 0;
    for (int i = 1; i < DebrisTypeCount(); i++)
        n += DebrisGetType(i) != nullptr;
    return n;
}

// A list that ends before its counts say is refused whole, on the file
// system and on the card (whose file end the reader knows too): an 8-byte
// file claiming five types loads none of them.
TEST_F(PtlFile, AListCutShortIsRefusedOnTheCardAndTheHost) {
    PtlTypeDesc one;
    one.name = "One";
    const std::string whole = Str(zotools::WritePtlFile({one, one}, false));
    Bytes head;
    head.Put<int32_t>(PTL_VERSION).Put<int32_t>(5);
    // The first case is a header with no records. The second lacks only the final 20 bytes of its
    // second type, so it ends right after that type's sound count.
    const std::string cases[] = {head.s, whole.substr(0, whole.size() - 20)};
    const std::string card = hw::Current()->mc.CardFolder(0, 0) + "/cut.ptl";
    for (int onCard = 0; onCard < 2; onCard++)
        for (const std::string &bytes : cases) {
            SCOPED_TRACE(testing::Message() << onCard << " " << bytes.size());
            const int before = TypesLoaded();
            PtlSetCardMode(onCard);
            if (onCard) {
                std::filesystem::create_directories(hw::Current()->mc.CardFolder(0, 0));
                // The temporary stream closes at the end of this statement, so the bytes are on
                // disk before the read. Opening it again truncates the previous case.
                std::ofstream(card, std::ios::binary) << bytes;
                EXPECT_EQ(PtlReadFile("cut.ptl", PTL_LIST_GENERAL, nullptr), -1);
            } else {
                EXPECT_EQ(Read(bytes, PTL_LIST_GENERAL, "cut.ptl"), -1);
            }
            // Card mode outlasts the call, so it is switched off on every pass. The EXPECT checks
            // above do not leave the loop, so this line is reached even when one fails.
            PtlSetCardMode(0);
            EXPECT_EQ(TypesLoaded(), before);
        }
    std::filesystem::remove(card);
}

} // namespace
