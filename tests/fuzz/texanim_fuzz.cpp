// Texture-animation scripts: the input's first byte picks the reader (bit 0:
// the rest is an assembled script file, else script text, assembled into a
// buffer that bit 1 makes small); the script then runs on two materials for
// a few updates with trigger bits and states taken from the input, so that
// jumps, loops, calls and exports of a hostile script are all reached.
#include <string>
#include <vector>

#include "harness.h"
#include "zomtl.h"
#include "zotexanm.h"

namespace {

std::vector<uint8_t> input;
alignas(16) uint8_t buffer[1 << 16];
alignas(16) uint8_t holders[1024];

void Run() {
    const uint8_t mode = input[0];
    zofuzz::WriteHostFile(mode & 1 ? "fuzz.tsb" : "fuzz.tas", input.data() + 1, input.size() - 1);
    ZoTexAnimInit();
    uint8_t *cursor = buffer;
    uint8_t *end = mode & 2 ? buffer + 600 : buffer + sizeof buffer;
    ZoTexAnimScript *s = mode & 1 ? ZoTexAnimScriptLoad(&cursor, end, "fuzz.tsb")
                                  : ZoTexAnimAssemble("fuzz.tas", &cursor, end);
    if (s) {
        static ZoMtl mtl[2];
        const int16_t table[4] = {1, 2, 3, 4};
        uint8_t *at = holders;
        ZoTexAnimHolder *a = ZoTexAnimHolderCreate(&at, s, &mtl[0], table, 4);
        ZoTexAnimHolder *b = ZoTexAnimHolderCreate(&at, s, &mtl[1], table, 4);
        a->next = b;
        b->prev = a;
        ZoTexAnimListAdd(a);
        for (size_t i = 0; i < 24; i++) {
            const uint8_t v = input[(i * 7) % input.size()];
            ZoTexAnimSetTriggers(v & 0x0F ? 1u << (v & 31) : 0);
            ZoTexAnimSetGlobalState(v & 0x80 ? 0xFFFF : v);
            ZoTexAnimUpdate(float(v & 15) / 60.0f);
            if (v == 0x55)
                ZoTexAnimResetAll();
        }
        ZoTexAnimListRemove(a);
    }
    ZoTexAnimInit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    input.assign(data, data + size);
    zofuzz::OnConsole(Run);
    return 0;
}
