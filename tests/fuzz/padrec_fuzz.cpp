// Pad recordings as a host file: a replay takes the file's header and
// entries as they are, so whatever they say, the replay must stay inside the
// caller's buffer while a scripted pad is updated past the recording's end
// and the frame is moved about.
#include <cstdint>
#include <vector>

#include "harness.h"
#include "tests/common/iop_modules.h"
#include "platform/machine.h"
#include "zopad.h"

namespace {

constexpr int kFrames = 24;
int pads = 1;
int jump = 0; // where the replay's frame is put part way

void Run() {
    hw::Pads &ports = hw::Current()->pads;
    ports.Reset();
    hw::PadInput input;
    input.connected = true;
    ports.SetInput(0, 0, input);
    zotest::WriteIopModules(); // the first open loads them
    ZoPad *pad = ZoPadOpen(0, 0);
    if (!pad)
        return;
    for (int i = 0; i < 20 && pad->state != ZOPAD_READY; i++)
        ZoPadUpdate(pad);
    // The header and room for every frame of every pad, and a guard after it.
    std::vector<uint8_t> buffer(16 + size_t(kFrames) * size_t(pads) * ZOPAD_RAW_SIZE + 64, 0xEE);
    const size_t used = buffer.size() - 64;
    ZoPadRecordInit("FUZZ.REC", ZOPAD_REPLAY, kFrames, buffer.data(), pads);
    for (int i = 0; i < kFrames + 4; i++) {
        if (i == kFrames / 2)
            ZoPadRecordSetFrame(jump);
        ZoPadUpdate(pad);
        ZoPadRecordGetFrame();
        ZoPadReplayAtEnd();
    }
    ZoPadRecordStop();
    ZoPadClose(pad);
    ports.Reset();
    for (size_t k = used; k < buffer.size(); k++)
        if (buffer[k] != 0xEE)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    pads = 1 + (data[0] & 3);
    jump = int(int8_t(data[1]));
    zofuzz::WriteHostFile("FUZZ.REC", data + 2, size - 2);
    zofuzz::OnConsole(Run);
    return 0;
}
