/*
 * Starts a character system whose renderer, sound, POI and SEM callbacks only record what they are
 * given, so a test can compare the calls afterwards. SetUp brings up the base fixture, materials
 * and animation, then Restart configures the character system over one asset buffer. A test writes
 * a pack with WritePack, builds a script with Character and passes it to Load, which moves the
 * asset cursor on. TearDown releases it all and deletes the written files.
 */
#include "inst_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "animfile.h"
#include "gameapi/charsys/charfx.h"
#include "zohgobj.h"
#include "zomem.h"
#include "tests/gameapi/framework_fixture.h"

namespace chartest {

// Static because the callbacks are free functions with no fixture pointer; SetUp clears them so
// that no test sees another's calls.
std::vector<RenderCall> InstTest::renders;
std::vector<FireCall> InstTest::fires;
std::vector<std::pair<uint32_t, ZoVec>> InstTest::sounds;

namespace {

constexpr int kAssets = 512 * 1024;

// Parts and joints are copied, n and jointCount entries long, so they can be checked after the
// call; for blends only the pointer is kept.
int Record(ZoHGobj *obj, const VuMtx *matrix, int n, const int16_t *parts, const VuMtx *joints,
           const void *const *blends, int) {
    RenderCall c{obj, *matrix, std::vector<int16_t>(parts, parts + n),
                 std::vector<VuMtx>(joints, joints + obj->jointCount), blends};
    InstTest::renders.push_back(c);
    return 1;
}

void FirePoi(CHARINST *inst, const VuMtx *m, void *, ACTIVEPOI *poi) {
    InstTest::fires.push_back({inst, *m, poi, false});
}

// A SEM comes without a matrix, so identity is stored, and the true flag tells readers which
// record type the pointer has.
void FireSem(CHARINST *inst, ACTIVESEM *sem, void *) {
    InstTest::fires.push_back({inst, ZoMtxIdentityConst, sem, true});
}

void PlaySfx(uint32_t sound, const ZoVec *pos, float) {
    InstTest::sounds.push_back({sound, *pos});
}

// Names starting with S resolve to sound 7 and others to -1, which gives tests both a found and a
// missing sound.
int LookupSfx(const char *name) {
    return name[0] == 'S' ? 7 : -1;
}

// Zero-filled memory of a pool of the tests' own; a negative size empties it.
void *PoolAlloc(int size, int align) {
    static uint8_t bytes[16384];
    static int used;
    if (size < 0)
        return used = 0, nullptr;
    // Rounds the offset up to align, a power of two: with 20 used and align 16, (20 + 15) & ~15
    // gives 32.
    used = (used + align - 1) & ~(align - 1);
    if (used + size > int(sizeof bytes))
        return nullptr;
    void *p = bytes + used;
    used += size;
    // Cleared on each allocation, since emptying the pool only rewinds the offset and leaves old
    // bytes behind.
    return std::memset(p, 0, size_t(size));
}

uint32_t Fn(const void *f) {
    return uint32_t(reinterpret_cast<uintptr_t>(f));
}

} // namespace

void InstTest::SetUp() {
    CharTest::SetUp();
    materials_.Up();
    StartAnim();
    renders.clear();
    fires.clear();
    sounds.clear();
    std::filesystem::create_directories(zotest::HostRoot() + "/Chars");
    assets_ = static_cast<uint8_t *>(ZO_MALLOC(kAssets));
    Restart();
}

// A test that changes modules_ must call this again, because the flag is read only here.
void InstTest::Restart() {
    fwtest::ResetFramework();
    PoolAlloc(-1, 0);
    cursor_ = Addr(buffer_.data());
    Strings.used = 0;
    // With modules off, each of the three slots repeats CB_MAXCHARS 16, which keeps the argument
    // list of Init the same length.
    const uint32_t sfxModule = modules_ ? uint32_t(CB_MODULE) : uint32_t(CB_MAXCHARS);
    const uint32_t sfxValue = modules_ ? Fn(&charsfxModule) : 16;
    const uint32_t ptlModule = modules_ ? uint32_t(CB_MODULE) : uint32_t(CB_MAXCHARS);
    const uint32_t ptlValue = modules_ ? Fn(&charptlModule) : 16;
    const uint32_t vfxModule = modules_ ? uint32_t(CB_MODULE) : uint32_t(CB_MAXCHARS);
    const uint32_t vfxValue = modules_ ? Fn(&charvfxModule) : 16;
    Init(CB_MAXPLAYSFX, 16, CB_PLAYSFX, Fn(reinterpret_cast<void *>(PlaySfx)), CB_SFXLOOKUP,
         Fn(reinterpret_cast<void *>(LookupSfx)), CB_CHARMAXANIMFLAGS, 64, CB_ALLOC,
         Fn(reinterpret_cast<void *>(PoolAlloc)), sfxModule, sfxValue, ptlModule, ptlValue,
         vfxModule, vfxValue);
    // Handlers and renderer are set after Init on every restart, because the framework reset above
    // comes first.
    charbaseAddPOIDataHandler("REC", nullptr, FirePoi);
    charbaseAddSEMHandler("Bang", nullptr, FireSem);
    charbaseSetRenderer(Record);
    // Assets already loaded stay where they are (their materials are registered).
    if (!assetCursor)
        assetCursor = animtest::Addr(assets_) + 4;
    assetEnd = animtest::Addr(assets_) + kAssets;
}

void InstTest::TearDown() {
    fwtest::ResetFramework();
    for (const std::string &n : hostFiles_)
        std::remove((zotest::HostRoot() + "/" + n).c_str());
    hostFiles_.clear();
    ZO_FREE(assets_);
    // Zero makes the next Restart begin at the start of its own buffer instead of inside the freed
    // one.
    assetCursor = 0;
    StopAnim();
    materials_.Down();
    CharTest::TearDown();
}

std::vector<zotools::PakItem> InstTest::Items() {
    std::vector<zotools::PakItem> items = zotools::SampleCharItems();
    zotools::V3Anim ten = zotools::SampleWalkV3(3);
    ten.frames = 10;
    items.push_back({"TEN.an3", zotools::WriteV3Anim(ten), 16, false});
    return items;
}

void InstTest::WritePack(const std::string &name, const std::vector<zotools::PakItem> &items) {
    const std::vector<uint8_t> pak = zotools::WritePak(2, items);
    const std::string file = "Chars/" + name + "_PS2.pak";
    zotest::WriteHostFile(file, std::string(pak.begin(), pak.end()));
    hostFiles_.push_back(file);
}

// Returns null if the script fails to read, defines nothing or a fatal error is trapped while
// loading. Console text is added to reports_ in the failed loading case too, so tests can check
// the message.
CHARDEF *InstTest::Load(const std::string &script) {
    if (Read(script) != 0 || !Def())
        return nullptr;
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    charbaseLoadAssets(Def(), &assetCursor, assetEnd);
    reports_ += out.text();
    return trap.count() ? nullptr : Def();
}

std::string InstTest::Character(const std::string &groups) {
    return "CHARACTER T\nPATH Chars\nOBJECT SAMPLE.GHG\nDEFINEPOI Hand 1\nDEFINEJOINT Arm 1\n" +
           groups + "\nENDCHARACTER\n";
}

} // namespace chartest
