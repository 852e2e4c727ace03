// Each module of the core library is put away from its start state through
// its public names, and one library reset brings every one of them back.
#include "zo2api/zocore/zocore_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "fatal_trap.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zofiletype.h"
#include "zofpar.h"
#include "zomem.h"
#include "zomemfile.h"
#include "zomemhi.h"
#include "zostring.h"
#include "zostrtab.h"
#include "zosysheap_ps2.h"
#include "zothread.h"

namespace {

void Line(const char *) {}
// Put in place of a lock hook, it never reaches the platform, so CountLock is not called.
void Lock() {}

// The start-state hooks mask through what the platform layer lends.
int platformLocks;
void CountLock() {
    platformLocks++;
}
// Tells the start-state hooks by what they do, not by their addresses: both platform entries count
// for a moment, and one lock and one unlock must give 2. With Lock as the hooks the count stays 0.
// The platform's own entries are put back before returning, since the check runs several times in
// one test.
bool LockHooksReachThePlatform() {
    const ZoPlatformHooks saved = ZoPlatform;
    ZoPlatform.vblankLock = ZoPlatform.vblankUnlock = CountLock;
    platformLocks = 0;
    ZoLockHook();
    ZoUnlockHook();
    ZoPlatform = saved;
    return platformLocks == 2;
}
void Words(ZoFPar *) {}

// The flag alone makes the service count as started; its other five entries are null, so no file
// may be opened through it.
const int kStarted = 1;
const ZoFileSoundService kService = {&kStarted, nullptr, nullptr, nullptr, nullptr, nullptr};

alignas(16) uint8_t memFileBytes[64];
// Shared by two lambdas that cannot capture: dirty opens the handle, and atStart asks for its size
// again after the reset, when it must be 0.
ZoFileHandle memFile;

// Both members are plain function pointers, so the lambdas given for them capture nothing, and
// whatever a pair shares must be static or global.
struct ModuleCase {
    const char *module;
    void (*dirty)();
    bool (*atStart)();
};
// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ModuleCase &c, std::ostream *os) {
    *os << c.module;
}

const ModuleCase kModules[] = {
    {"zoapi",
     [] {
         ZoApiInit();
         ZoFrame.frameCount = 7;
         ZoFrame.depth = 1;
     },
     [] {
         return ZoFrame.videoMode == 0 && ZoFrame.swapMode == 0 && ZoFrame.frameRate == 0.0f &&
                ZoFrame.depth == 0 && ZoFrame.frameCount == 0;
     }},
    {"zodat",
     [] {
         // Static, because its address stays current after the lambda returns, until the reset.
         static ZoDat archive;
         ZoDatBaseOffset = 16;
         ZoFileLock = 3;
         ZoDatSetCurrent(&archive);
     },
     [] { return ZoDatBaseOffset == 0 && ZoFileLock == 0 && ZoDatGetCurrent() == nullptr; }},
    {"zoerror",
     [] {
         ZoDebugLogToFile = 1;
         ZoDebugConsoleOutput = 0;
         ZoDebugMsgDisabled = 1;
         ZoDebugMsgQuiet = 1;
         std::strcpy(ZoDebugMsgFilter, "zofile");
         ZoErrorHook = ZoWarningHook = ZoDebugMsgHook = Line;
         ZoErrorStatus = 2;
     },
     [] {
         return ZoDebugLogToFile == 0 && ZoDebugConsoleOutput == 1 && ZoDebugMsgDisabled == 0 &&
                ZoDebugMsgQuiet == 0 && ZoDebugMsgFilter[0] == 0 && !ZoErrorHook &&
                !ZoWarningHook && !ZoDebugMsgHook && ZoErrorStatus == 0;
     }},
    {"zofile",
     [] {
         ZoFileKeepCase = 1;
         ZoFileDirectSectorReads = 0;
         ZoFileBufferedReads = 1;
         ZoFilePackedFiles = 1;
         ZoFileWriteByteSwap = 1;
         ZoFileWatchAddress = 0x100000;
         std::strcpy(ZoFileIopImageName, "OTHER.IMG");
         ZoFileDevices[0] = ZoFileCdDevice;
         ZoFileDeviceCount = 1;
         ZoFileCurrentDevice = &ZoFileDevices[0];
     },
     [] {
         // With no devices in the table the current device must still be the host one, and not the
         // slot that dirty pointed it to.
         const ZoFileDevice *d = ZoFileCurrentDevice;
         return ZoFileKeepCase == 0 && ZoFileDirectSectorReads == 1 && ZoFileBufferedReads == 0 &&
                ZoFilePackedFiles == 0 && ZoFileWriteByteSwap == 0 && ZoFileWatchAddress == -1 &&
                std::strcmp(ZoFileIopImageName, "IOPRP300.IMG") == 0 && ZoFileDeviceCount == 0 &&
                ZoFileDevices[0].name[0] == 0 && d && d != &ZoFileDevices[0] &&
                d->type == ZOFILE_DEVICE_HOST && std::strcmp(d->name, "host0:") == 0;
     }},
    {"zofile_ps2", [] { ZoFileSetSoundService(&kService); }, [] { return !ZoFileSoundRunning(); }},
    {"zofiletype", [] { ZoFileInitExtensions(); },
     [] { return ZoFileGetType("level.gsc", 0) == -1 && ZoFileExtensions[0].length == 0; }},
    {"zofpar", [] { ZoFParSetUnknownWordHandler(Words); },
     [] { return ZoFParSetUnknownWordHandler(nullptr) == nullptr; }},
    {"zomem", [] { ZoMemStackCurrent = reinterpret_cast<ZoMemStack *>(memFileBytes); },
     [] { return ZoMemStackCurrent == nullptr; }},
    {"zomemfile",
     [] {
         memFile = ZoMemFileOpen(memFileBytes, sizeof memFileBytes, 0);
         ZoFileAddressTableInit(4);
     },
     [] { return MAX_FILE_ADDRESS == 0 && ZoMemFileSize(memFile) == 0; }},
    {"zomemhi",
     [] {
         static void *region = ZoSysAlloc(1024);
         ZoAllocHighInit(region, 1024);
     },
     // Nothing to allocate from until high memory is given a region again.
     [] { return ZoAllocHigh(16) == nullptr; }},
    {"zostring", [] { ZoStrCmpCounted("same", "same"); },
     [] { return ZoStrCmpCounted("same", "same") == 1; }},
    {"zostrtab", [] { ZoStringTableVerbose = 0; }, [] { return ZoStringTableVerbose == -1; }},
    {"zothread",
     [] {
         ZoLockHook = ZoUnlockHook = Lock;
         bgThreadEnabled = 0;
         bgLastSliceLines = bgLargestSliceLines = 9;
     },
     [] {
         return LockHooksReachThePlatform() && bgThreadEnabled == 1 && bgLastSliceLines == 0 &&
                bgLargestSliceLines == 0 && bgSliceActive == 0 && bgOnThread == 0 &&
                bgQueueLength() == 0;
     }},
};

class CoreStateReset : public testing::TestWithParam<ModuleCase> {};

// The first check stops the test if the module is already changed, since the rest would then prove
// nothing. The second shows only that some listed value moved; the third needs all of them back. A
// check may itself change state: ZoStrCmpCounted must give 1 on the first call after a reset and
// something else by the third, the calls being the check before dirty, dirty itself and the check
// after it.
TEST_P(CoreStateReset, BringsTheModuleBackToItsStartState) {
    const ModuleCase &c = GetParam();
    ASSERT_TRUE(c.atStart()) << c.module << " does not start at its start state";
    c.dirty();
    EXPECT_FALSE(c.atStart()) << c.module << " was not moved off its start state";
    ZoCoreStateReset();
    EXPECT_TRUE(c.atStart()) << c.module;
}

// Names each case by its module, so that one can be run alone; GoogleTest accepts only letters,
// digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Modules, CoreStateReset, testing::ValuesIn(kModules),
                         [](const testing::TestParamInfo<ModuleCase> &info) {
                             return std::string(info.param.module);
                         });

// Counters restart too: the first debug message after the reset is number 1.
TEST(CoreStateResetCounters, DebugMessagesAreNumberedFromOneAgain) {
    zotest::ConsoleCapture out;
    // Two messages show that the number moves; finding 00002 needs the counter at its start when
    // the test begins.
    ZO_DEBUGMSG("first");
    ZO_DEBUGMSG("second");
    EXPECT_NE(out.text().find("00002 ZoDebugMsg"), std::string::npos) << out.text();
    ZoCoreStateReset();
    // Otherwise the message numbered 00001 from before the reset would satisfy the search below.
    out.clear();
    ZO_DEBUGMSG("again");
    EXPECT_NE(out.text().find("00001 ZoDebugMsg"), std::string::npos) << out.text();
}

// High memory takes a region again after the reset, with no report that it
// was given one already.
TEST(CoreStateResetCounters, HighMemoryTakesARegionAgain) {
    static void *region = ZoSysAlloc(1024);
    ZoAllocHighInit(region, 1024);
    ZoCoreStateReset();
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoAllocHighInit(region, 1024);
    EXPECT_EQ(trap.count(), 0) << out.text();
    EXPECT_NE(ZoAllocHigh(16), nullptr);
    // Leaves no region in force, as the zomemhi case needs ZoAllocHigh to return null when it
    // starts.
    ZoCoreStateReset();
}

} // namespace
