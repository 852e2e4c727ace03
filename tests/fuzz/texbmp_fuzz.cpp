// Bitmaps (".bmp") read into texture descriptions, from a host file and
// from memory: the sizes and the bit count are the file's, so whatever they
// say, the texels taken must come from inside the file, and a description
// must make a texture.
#include <cstdint>
#include <cstring>

#include "harness.h"
#include "ps2txtr.h"
#include "zomem.h"
#include "zotex.h"

namespace {

const uint8_t *input;
size_t inputSize;

void Check(ZoTexDesc *d) {
    if (!d)
        return;
    if (d->width < 1 || d->height < 1 ||
        size_t(ZoTexImageBytes(d->type, d->width, d->height)) > inputSize)
        __builtin_trap();
    void *pool = ZO_MALLOC(int(sizeof(ZoTex)) + 16);
    uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(pool));
    ZoTexInit(&cursor, 1);
    if (!ZoTexCreateUnlocked(d))
        __builtin_trap();
    ZoTexReleaseAll();
    uint32_t none = 0;
    ZoTexInit(&none, 0);
    ZO_FREE(pool);
    ZO_FREE(d->pixels);
    ZO_FREE(d);
}

void Run() {
    Check(ZoTexLoadBitmapDefault("host0:FUZZ.BMP"));
    Check(ZoTexLoadBitmapMem(input, uint32_t(inputSize)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::WriteHostFile("FUZZ.BMP", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
