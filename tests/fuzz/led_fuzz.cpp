// The level editor's file at a level load: the first byte chooses the
// ".job" block stream or the older ".led" block file and whether the editor
// is set up for editing; the rest is the file. The game's Shootable class is
// registered, so its objects are read with the editing flags off.
#include <cstring>
#include <vector>

#include "game/editors/edshootable.h"
#include "game/framework/startup.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edlevel_state.h"
#include "gameapi/edlevel/edspline.h"
#include "harness.h"

namespace {

constexpr uint32_t kBytes = 2 << 20;
alignas(16) uint8_t physics[kBytes], level[kBytes], game[kBytes];

void Run(const uint8_t *data, size_t size) {
    const uint8_t mode = size ? data[0] : 0;
    const uint8_t *file = size ? data + 1 : data;
    const size_t n = size ? size - 1 : 0;
    EdLevelStateReset();
    EdShootableReset();
    uint32_t physTop = uint32_t(uintptr_t(physics));
    KovoMemInit(&physTop, physTop + kBytes);
    BigBufferTop = uint32_t(uintptr_t(game));
    BigBufferEnd = BigBufferTop + kBytes;
    TheSplineEditor.SetLimits(16, 16, 128);
    uintptr_t end = BigBufferEnd;
    EdLevelInit(&TheEdLevel, &BigBufferTop, &end, mode & 2 ? 1 : 0);
    RegisterShootableClass();
    // The other name empty: nothing is loaded from it.
    zofuzz::WriteHostFile(mode & 1 ? "FUZZ.LED" : "FUZZ.JOB", file, 0);
    zofuzz::WriteHostFile(mode & 1 ? "FUZZ.JOB" : "FUZZ.LED", file, n);
    uintptr_t top = uintptr_t(level), levelEnd = top + kBytes;
    EdLevelReadData(&TheEdLevel, "FUZZ.led", &top, &levelEnd);
    EdShootableReset();
    EdLevelStateReset();
    KovoMemInit(nullptr, 0);
    BigBufferTop = 0;
    BigBufferEnd = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::OnConsole([&] { Run(data, size); });
    return 0;
}
