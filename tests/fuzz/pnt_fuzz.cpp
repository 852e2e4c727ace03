// Texture images (".pnt") made into textures in place: the counts, block
// sizes and pads are the file's, so whatever they say, every packet the slot
// keeps must lie inside the image, and the image written again from the slot
// must make the same texture.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zomem.h"
#include "zotex.h"

namespace {

const uint8_t *image;
uint32_t imageSize;

bool Inside(const uint8_t *p, uint32_t bytes) {
    return p >= image && bytes <= imageSize && uint32_t(p - image) <= imageSize - bytes;
}

void Run() {
    void *pool = ZO_MALLOC(2 * int(sizeof(ZoTex)) + 16);
    uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(pool));
    ZoTexInit(&cursor, 2);
    const int id = ZoTexCreateFromData(image, imageSize);
    ZoTexGs *gs = nullptr;
    if (id && ZoTexGetRecords(id, nullptr, &gs)) {
        if (gs->levels > ZOTEX_LEVELS)
            __builtin_trap();
        for (int n = 0; n < gs->levels; n++)
            if (!Inside(gs->levelPacket[n], gs->levelSize[n]))
                __builtin_trap();
        if (gs->palettePacket && !Inside(gs->palettePacket, gs->paletteSize))
            __builtin_trap();
        const int room = int(imageSize) + 128 * (ZOTEX_LEVELS + 1) + 64;
        std::vector<uint32_t> copy(size_t(room) / 4 + 4);
        const int bytes = ZoTexWriteImage(id, copy.data(), room, 1, 1, 1, 0);
        const int again = bytes > 0 ? ZoTexCreateFromData(copy.data(), uint32_t(bytes)) : 0;
        ZoTexGs *gs2 = nullptr;
        if (!again || !ZoTexGetRecords(again, nullptr, &gs2) || gs2->levels != gs->levels ||
            gs2->req != gs->req)
            __builtin_trap();
    }
    ZoTexReleaseAll();
    uint32_t none = 0;
    ZoTexInit(&none, 0);
    ZO_FREE(pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint32_t> words;
    zofuzz::CopyAligned(data, size, &words);
    image = reinterpret_cast<const uint8_t *>(words.data());
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
