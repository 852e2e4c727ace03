// Compact material records of both versions, read from a memory file: each
// makes a material (or nothing, cut short) that is updated and released.
#include <cstdint>
#include <vector>

#include "harness.h"
#include "zomemfile.h"
#include "zomtl.h"

namespace {

std::vector<uint32_t> file;
int fileSize = 0;

void Run() {
    zofuzz::StartRenderer();
    const zofuzz::TextureSlots textures(4);
    for (int version = 1; version <= 2; version++) {
        const ZoFileHandle h = ZoMemFileOpen(file.data(), fileSize, 0);
        ZoMtl *m = version == 2 ? ZoMtlReadV2(h) : ZoMtlRead(h);
        ZoMemFileClose(h);
        if (m)
            ZoMtlRelease(m);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &file);
    fileSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
