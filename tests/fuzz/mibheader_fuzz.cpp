// A ".mib" sample's header file as the sound layer's sample-list load reads
// it through the running sound module: a file of at most 2048 bytes is read,
// and the record's end offset is what the header reader makes of it (zeros
// past a short file), or -1 when nothing was read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zo2api/zosound3/ps2/zosound_local.h"
#include "zofile.h"
#include "zosound.h"
#include "zostream.h"

namespace {

const uint8_t *input;
size_t inputSize;
bool started = false;

// The module and the layer start once for the process, as the program has them.
void Start() {
    static const uint8_t none = 0;
    zofuzz::WriteHostFile("usr/local/sce/iop/modules/ZOSND3G.IRX", &none, 0);
    zofuzz::WriteHostFile("usr/local/sce/iop/modules/CDVDSTM.IRX", &none, 0);
    ZoSoundSetDataBufferSize(0x32000);
    started = ZoSoundInitV(nullptr, 0, 4, 2, 300, 5, 0, 0) == 1;
}

void Run() {
    if (!started)
        Start();
    if (!started)
        __builtin_trap();
    static ZoSoundSample list[] = {{"host0:FUZZ.MIB", 4096, 0, 1, 0}, {nullptr, 0, 0, -1, 0}};
    // Each input hands the list over again, as a first start would.
    zoSound.sampleList = nullptr;
    zoSound.loadedCount = 0;
    ZoSoundInitEx(list);
    int32_t expected = -1; // nothing read: an empty file, or one the buffer cannot hold
    if (inputSize > 0 && inputSize <= SOUND_HEADER_WORDS * 4) {
        uint32_t header[SOUND_HEADER_WORDS] = {};
        std::memcpy(header, input, inputSize < sizeof header ? inputSize : sizeof header);
        uint32_t info[8] = {};
        SOUND_GetMIHInfo(header, info, 0);
        expected = int32_t(info[7]);
    }
    if (!ZoFilePackedFiles && list[0].mibEnd != expected)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::WriteHostFile("FUZZ.MIH", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
