// Input recordings as "Test.Rec" on the host: whatever the file holds (short,
// long, any floats), playback reads only its fixed buffer and fills only the
// recorded head of the controls record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/framework/GlobalAllocator.h"
#include "game/framework/gamesys.h"
#include "harness.h"

namespace {

void Run() {
    constexpr uint32_t kGuard = 64;
    std::vector<uint8_t> pool(RECORDING_BYTES + 16 + kGuard, 0xEE);
    PoolRecord top = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    const uint32_t end = top + RECORDING_BYTES;
    GameSys = GameSystem();
    GlobalAllocatorInit(&top, end);
    GameSys.recordMode = 2;
    GameSys.Init(&top);
    GameSys.StartLevel();
    for (int frame = 0; frame < 8; frame++) {
        GameControls c;
        std::memset(&c, 0xAB, sizeof c);
        GameSys.ReadControls(&c, nullptr);
        const uint8_t *tail = reinterpret_cast<const uint8_t *>(&c) + CONTROLS_RECORDED_BYTES;
        for (size_t i = 0; i < sizeof c - CONTROLS_RECORDED_BYTES; i++)
            if (tail[i] != 0xAB)
                __builtin_trap();
        GameSys.Update(&c, nullptr, 0);
    }
    const uint8_t *guard = reinterpret_cast<const uint8_t *>(end);
    for (uint32_t i = 0; i < kGuard - 16 && guard + i < pool.data() + pool.size(); i++)
        if (guard[i] != 0xEE)
            __builtin_trap();
    GameSys = GameSystem();
    GlobalAllocator = GlobalAllocatorState{};
    VpPoolTop = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("TEST.REC", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
