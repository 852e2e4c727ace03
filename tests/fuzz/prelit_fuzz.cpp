// Prelighting over a scene file's prelight set ("PLGT"): whatever its
// vertex starts, surface indexes, light sets and counts say, opening a
// context on every set, lighting, taking a light out and putting it back,
// storing into colour blocks over every object and saving the light sets
// stay inside the scene's tables and the harness's own buffers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomemfile.h"
#include "zoprelit.h"

namespace {

std::vector<uint32_t> words;
uint32_t imageSize;

constexpr int kPool = 256 * 1024, kSlots = 8, kColours = 16;

void Run() {
    zofuzz::StartRenderer();
    const zofuzz::TextureSlots textures(kSlots);
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    const uint32_t lo = uint32_t(reinterpret_cast<uintptr_t>(pool));
    uint32_t top = lo;
    ZoGScn *s = ZoGScnReadFromMem(&top, lo + kPool, words.data(), int32_t(imageSize));
    if (s) {
        // One colour block per object over the harness's colours, its records
        // naming vertices in and beyond the table.
        uint32_t colours[kColours] = {};
        std::vector<uint32_t> blocks = {uint32_t(reinterpret_cast<uintptr_t>(colours)), kColours};
        for (uint32_t k = 0; k < kColours; k++)
            blocks.insert(blocks.end(), {0, k < 12 ? k : 0xFFFFFFF0u + k});
        blocks.insert(blocks.end(), {0, 0});
        for (int32_t i = 0; i < s->objectCount; i++)
            if (s->objects[i])
                s->objects[i]->prelightBlocks = blocks.data();
        for (int32_t set = 0; set <= s->lightSetCount; set++) {
            ZoPrelitContext c;
            ZoPrelitBegin(&c, s, 2, set);
            ZoPrelitWriteBack(&c);
            if (ZoPrelitSelectLight(&c, 0)) {
                ZoPrelitRelightEntry(&c);
                ZoPrelitApplyOffsets(&c);
            }
            uint8_t saved[4096];
            const ZoFileHandle h = ZoMemFileOpen(saved, sizeof saved, 1);
            if (h && s->lightSetCount <= 4) {
                int32_t bytes = 64;
                for (int32_t k = 0; k < s->lightSetCount; k++)
                    bytes += 16 + 48 * s->lightCounts[k];
                if (bytes <= int32_t(sizeof saved))
                    ZoPrelitSave(&c, h);
                ZoMemFileClose(h);
            }
            ZoPrelitEnd(&c);
        }
        ZoGScnDestroy(s);
    }
    ZO_FREE(pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &words);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
