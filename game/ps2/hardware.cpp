// The start-up's engine side: the launcher's parameters and the engine's
// directories, the big buffer, the engine's start from the game's token
// list, the character system's token list, and the exit to the launcher.
#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "game/player/DownloadManager.h"
#include "game/player/GenWeapon.h"
#include "game/creatures/creaturedata.h"
#include "game/framework/GlobalAllocator.h"
#include "game/creatures/CreatureSounds.h"
#include "game/creatures/creature.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/charsys/charfx.h"
#include "game/framework/gamesys.h"
#include "hardware.h"
#include "ps2api.h"
#include "ps2dma.h"
#include "ps2demo.h"
#include "ps2video.h"
#include "game/framework/readcfg.h"
#include "vu1man.h"
#include "zoapi.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zofpar.h"
#include "zomem.h"
#include "zopad.h"

namespace {

// Static, so the pointer that EngineBootPaths returns stays valid for the whole run.
LauncherParams launcherParams;
uint32_t engineOutputWord;  // written by the engine's start-up
uint32_t timeBarOutputWord; // written by the time bars
// The token list carries the address of this variable, not the table's, so it must outlive the
// call that builds the list.
const uint32_t *colourTablePointer;
uint32_t displayOffsetSettings[2]; // both 0
constexpr uint32_t kFallbackBigBuffer = 0x400000;

// Keeps the low 32 bits of an address, which is all of it on the console.
uint32_t Word(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

template <class F> uint32_t FunctionWord(F *f) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
}

// Appends words to a bounded list.
struct TokenWriter {
    uint32_t *out;
    int max, n;
    // Words past max are dropped and n stops at max, so a list that is too long reports a length
    // of max. The callers find this by comparing the length with the exact count they expect.
    void Put(std::initializer_list<uint32_t> words) {
        for (uint32_t w : words)
            if (n < max)
                out[n++] = w;
    }
};

} // namespace

LauncherParams *EngineBootPaths(const char *currentDir, const char *systemDir, const char *altDir,
                                int argc, char **argv) {
    // A null directory leaves the engine's current setting as it is; the same holds for the two
    // below.
    if (currentDir)
        ZoFileSetCurrentDir(currentDir);
    if (systemDir)
        ZoFileSetSystemDir(systemDir);
    if (altDir)
        ZoFileSetAltDir(altDir);
    uint16_t *const values[ZODEMO_PARAMS] = {&launcherParams.values[0], &launcherParams.values[1],
                                             &launcherParams.values[2], &launcherParams.values[3],
                                             &launcherParams.values[4]};
    ZoDemoStart(argc, argv, values);
    return &launcherParams;
}

void RaiseLauncherLimits(LauncherParams *p) {
    // The limits are compared as signed 16-bit numbers, so a stored 0xFFFF counts as -1 and is
    // raised too, while 600 stays.
    if (static_cast<int16_t>(p->values[3]) < 300)
        p->values[3] = 300;
    if (static_cast<int16_t>(p->values[4]) < 1800)
        p->values[4] = 1800;
}

void AllocBigBuffer() {
    int size = Startup.bigBufferSize;
    // A size of zero or less is not tried at all and goes straight to the fallback.
    void *buffer = size > 0 ? ZoMemTryAllocFileLine(size, __FILE__, __LINE__) : nullptr;
    if (!buffer) {
        ZO_WARNING("Failed to alloc big buffer of %d bytes", size);
        buffer = ZoMemTryAllocFileLine(static_cast<int>(kFallbackBigBuffer), __FILE__, __LINE__);
        // Set as soon as the requested size fails, before it is known whether the fallback
        // succeeds.
        GameSys.emergency = 1;
        if (!buffer) {
            ZO_ERROR("Failed to alloc big buffer of %d bytes", size);
            return;
        }
        // The size must follow the buffer really obtained, or BigBufferEnd would be worked out
        // from the request that failed.
        size = static_cast<int>(kFallbackBigBuffer);
    }
    BigBufferStart = Word(buffer);
    BigBufferEnd = BigBufferStart + static_cast<uint32_t>(size);
    // Top equal to start means that nothing has been taken yet. With the fallback, the end lies
    // 0x400000 bytes above both.
    BigBufferTop = BigBufferStart;
}

int GameHardwareTokens(uint32_t *out, int max, PoolRecord *poolTop, uint32_t poolEnd,
                       const uint32_t *colourTable) {
    // Stored before the list is built, since the time bar token below passes this variable's
    // address.
    colourTablePointer = colourTable;
    const StartSettings &s = Startup;
    const uint32_t archiveName = Word(s.archiveName);
    TokenWriter t{out, max, 0};
    // These three words fill t[0] to t[2], so the first token proper is at t[3].
    t.Put({Word(poolTop), poolEnd, 0});
    t.Put({ZOHW_DEVICE_MODE, static_cast<uint32_t>(s.deviceMode)});
    t.Put({ZOHW_DEFAULT_ARCHIVE, archiveName});
    t.Put({ZOHW_IOP_REBOOT, static_cast<uint32_t>(s.bootstrapped)});
    t.Put({ZOHW_PROFILER, static_cast<uint32_t>(s.profiler)});
    t.Put({ZOHW_SOUND_ARCHIVE, archiveName});
    t.Put({ZOHW_PACKET_BUFFER_SIZE, 0x100000});
    // The video mode and the screen height on the next line both follow the PAL flag and must
    // change together: 256 lines for PAL, 224 otherwise.
    t.Put({ZOHW_VIDEO_MODE, s.pal ? 4u : 5u});
    t.Put({ZOHW_SCREEN_SIZE, 512, s.pal ? 256u : 224u});
    t.Put({ZOHW_TEXTURE_COUNT, 1538});
    t.Put({ZOHW_DISPLAY_OFFSET, displayOffsetSettings[0] * 4, displayOffsetSettings[1] * 2});
    t.Put({ZOHW_FACE_PATCH, 1});
    t.Put({ZOHW_DISC_TYPE_OUT, Word(&engineOutputWord)});
    t.Put({ZOHW_TIME_BAR_SET, Word(&timeBarOutputWord), Word(&colourTablePointer)});
    // Both keywords are followed by the same four words, so the list has the same length with
    // sound on or off, as the exact count in GameInitHardware requires.
    t.Put({s.soundOff ? ZOHW_NO_SOUND : ZOHW_SOUND, 0, 300, 0, 0});
    t.Put({ZOHW_SOUND_STREAMS, 4});
    t.Put({ZOHW_SOUND_EX, 5, 8191});
    t.Put({ZOHW_PAD0, Word(&GamePadRecords[0])});
    t.Put({ZOHW_PAD1, Word(&GamePadRecords[1])});
    t.Put({ZOHW_STREAM_BUFFER_MONO, 0x10000});
    t.Put({ZOHW_STREAM_BUFFER_KIND3, 204800});
    t.Put({ZOHW_SOUND_OPTION, 0});
    t.Put({ZOHW_END});
    return t.n;
}

// The token list's words after the pool's three, passed one by one.
constexpr int kGameTokenWords = 53;

void GameInitHardware(const uint32_t *colourTable) {
    uint32_t t[GAME_HARDWARE_TOKENS_MAX];
    int n = GameHardwareTokens(t, GAME_HARDWARE_TOKENS_MAX, GlobalAllocator.top, BigBufferEnd,
                               colourTable);
    // The call below names each word by its index, so a list of another length would pass unset
    // words or lose its end token. Adding a token means changing this count and the arguments as
    // well. On a mismatch the engine is not started.
    if (n != kGameTokenWords) {
        ZO_ERROR("token list of %d words", n);
        return;
    }
    // The count of 53 includes the pool's three words, which are given here directly, the end by
    // address; t[3] to t[52] are the other 50.
    ZoInitHardware(GlobalAllocator.top, &BigBufferEnd, 0, t[3], t[4], t[5], t[6], t[7], t[8], t[9],
                   t[10], t[11], t[12], t[13], t[14], t[15], t[16], t[17], t[18], t[19], t[20],
                   t[21], t[22], t[23], t[24], t[25], t[26], t[27], t[28], t[29], t[30], t[31],
                   t[32], t[33], t[34], t[35], t[36], t[37], t[38], t[39], t[40], t[41], t[42],
                   t[43], t[44], t[45], t[46], t[47], t[48], t[49], t[50], t[51], t[52]);
    ZoFParInit();
    ZoConsolePrintf("Hardware Init Complete!\n");
}

// Twenty-three pairs and the closing CB_END make the 47 words that InitCharBase checks for.
int CharBaseTokens(uint32_t *out, int max) {
    TokenWriter t{out, max, 0};
    t.Put({CB_MAXCHARS, 90});
    t.Put({MAXCHARANIMS, 1400});
    t.Put({CB_MAXANIMNEXTS, 400});
    t.Put({CB_MAXACTIVESEMS, 128});
    t.Put({CB_MAXANIMENTRIES, 1100});
    t.Put({CB_MAXANIMGROUPS, 1000});
    t.Put({CB_MAXPOIDEFS, 600});
    t.Put({CB_POIDATAHANDLERS, 32});
    t.Put({CB_SEMHANDLERS, 32});
    t.Put({CB_MAXACTIVELAYERS, 800});
    t.Put({CB_MAXJOINTDEFS, 80});
    t.Put({CB_MAXINSTANCES, 78});
    t.Put({CB_MAXJOINTCALLBACKS, 384});
    t.Put({CB_MAXACTIVEPOIS, 1400});
    // Both allocators draw on the fixed data pool of DATAPOOL_SIZE bytes, where single blocks are
    // never given back and running out is fatal.
    t.Put({CB_ALLOC, FunctionWord(DataPoolAlloc)});
    t.Put({CB_STRINGALLOC, FunctionWord(DataPoolStrDup)});
    t.Put({CB_APPDATACREATE, FunctionWord(CreatureAppDataAlloc)});
    t.Put({CB_APPDATAPARSE, FunctionWord(ReadCreatureAppData)});
    t.Put({CB_PAKREQUIRED, static_cast<uint32_t>(GameSys.forcePak)});
    t.Put({CB_NOPAK, static_cast<uint32_t>(GameSys.noPak)});
    // The attachment modules take indexes 0, 1 and 2 and their handlers come first.
    t.Put({CB_MODULE, Word(&charsfxModule)});
    t.Put({CB_MODULE, Word(&charptlModule)});
    t.Put({CB_MODULE, Word(&charvfxModule)});
    t.Put({CB_END});
    return t.n;
}

// The token list's words, passed one by one.
constexpr int kCharBaseTokenWords = 47;

void InitCharBase() {
    uint32_t t[GAME_HARDWARE_TOKENS_MAX];
    const int n = CharBaseTokens(t, GAME_HARDWARE_TOKENS_MAX);
    // As with the engine's list, every word is passed by index, so the length must match exactly.
    // On a mismatch neither the character system nor the handlers below are set up.
    if (n != kCharBaseTokenWords) {
        ZO_ERROR("token list of %d words", n);
        return;
    }
    // The modules' slot counts fix their descriptors' sizes, so they come first.
    charptlSetMaxSlots(8);
    charsfxSetMaxSlots(1);
    charbaseInit(GlobalAllocator.top, GlobalAllocator.end, t[0], t[1], t[2], t[3], t[4], t[5], t[6],
                 t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15], t[16], t[17], t[18],
                 t[19], t[20], t[21], t[22], t[23], t[24], t[25], t[26], t[27], t[28], t[29], t[30],
                 t[31], t[32], t[33], t[34], t[35], t[36], t[37], t[38], t[39], t[40], t[41], t[42],
                 t[43], t[44], t[45], t[46]);
    // The handlers are registered after charbaseInit, which receives the handler limits and the
    // modules whose own handlers come first.
    DownloadManager::RegisterPOIHandlers();
    CreatureAnimDataRegister(&CreatureDefs);
    RegisterGenWeaponPoiHandlers();
}
