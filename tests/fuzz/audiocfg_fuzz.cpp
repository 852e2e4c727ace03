// The sound-effect table's configuration as a host file, with the game's
// stream table: whatever the file says, the table, the sample list, the
// groups and the pool stay inside their bounds, and a save reads back.
#include <cstdint>
#include <vector>

#include "game/services/SoundManager.h"
#include "gameapi/gamelib/audio.h"
#include "harness.h"

namespace {

void Check(uint32_t start, uint32_t top, uint32_t end) {
    if (top != start + 512 || top > end)
        __builtin_trap();
    if (Audio_GetNumSfx() < 0 || Audio_GetNumSfx() > AUDIO_MAX_SFX ||
        Audio_GetSampleCount() < kMusicTrackCount || Audio_GetSampleCount() > AUDIO_MAX_SFX)
        __builtin_trap();
    if (Audio_GetSampleList()[Audio_GetSampleCount()].id != -1)
        __builtin_trap();
    for (int i = 0; i < Audio_GetNumSfx(); i++) {
        const AudioSample *e = Audio_GetSfx(i);
        if (e->group >= 0)
            for (int k = 0; k < GroupBuffer_GetNumInGroup(e->group); k++)
                if (GroupBuffer_GetMember(e->group, k) < 0 ||
                    GroupBuffer_GetMember(e->group, k) >= Audio_GetNumSfx())
                    __builtin_trap();
        Audio_PlaySfx(i, nullptr);
        Audio_MarkSfxNeeded(i);
        Audio_FindSfx(e->name);
    }
}

void Run() {
    static std::vector<uint8_t> pool(1024 + 16);
    const uint32_t start =
        (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    uint32_t top = start;
    Audio_Reset();
    Audio_SetStreamTable(MusicTrackTable);
    Audio_LoadConfig(&top, start + 1024, "host0:FUZZ.CFG");
    Check(start, top, start + 1024);
    const int count = Audio_GetNumSfx();
    Audio_SaveConfigAs("host0:FUZZOUT.CFG");
    top = start;
    Audio_Reset();
    Audio_SetStreamTable(MusicTrackTable);
    Audio_LoadConfig(&top, start + 1024, "host0:FUZZOUT.CFG");
    Check(start, top, start + 1024);
    if (Audio_GetNumSfx() != count)
        __builtin_trap();
    Audio_Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.CFG", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
