// The debug bar of the SPU memory map: the module lays its used and free
// blocks into the status block once asked, the layer draws them in order.
#include <cstring>

#include "zorndr2d.h"
#include "zosound.h"
#include "zosound_local.h"
#include "zostream.h"

namespace {

constexpr int kLastEntry = 1020; // 16-bit index that ends the map
constexpr int kUnit = 128;
constexpr uint32_t kUsedColour = 0x8000FF00, kFreeColour = 0x80FF0000;

int ToX(float fraction) {
    return int(fraction * float(ZORNDR_REF_WIDTH) * 16.0f);
}
int ToY(float fraction) {
    return int(fraction * float(ZORNDR_REF_HEIGHT) * 16.0f);
}

} // namespace

int ZoSoundMapEntry(const void *status, int offset, int k, ZoSoundMapBlock *out) {
    // The offset comes from the block itself: it must lie inside it.
    if (!status || offset <= 0 || offset >= SOUND_STATUS_WORDS || k < 0 ||
        k >= kLastEntry - 2 * offset)
        return 0;
    uint16_t entry;
    std::memcpy(&entry, static_cast<const uint8_t *>(status) + 2 * (2 * offset + k), sizeof entry);
    if (entry == 0)
        return 0;
    *out = ZoSoundMapBlock{(entry & 0x7FFF) * kUnit, (entry & 0x8000) ? 0 : 1};
    return 1;
}

int ZoSoundReadMemoryMap(const void *status, int offset, ZoSoundMapBlock *out, int max) {
    int count = 0;
    while (count < max && ZoSoundMapEntry(status, offset, count, &out[count]))
        count++;
    return count;
}

void ZoSoundDrawMemoryMap() {
    ZoSoundState &S = zoSound;
    if (!S.initialised)
        return;
    if (!S.mapOffset && S.mapRequested)
        S.mapOffset = SOUND_GetMapOffset();
    if (!S.mapOffset) {
        ZoSoundRequestMemoryMap();
        return;
    }
    const void *status = SOUND_GetStatusBuffer();
    ZoSoundMapBlock b;
    long long total = 0;
    for (int k = 0; ZoSoundMapEntry(status, S.mapOffset, k, &b); k++)
        total += b.size;
    if (total <= 0)
        return;
    const float scale = 0.75f / float(total);
    long long start = 0;
    for (int k = 0; ZoSoundMapEntry(status, S.mapOffset, k, &b); k++) {
        const int x0 = ToX(0.05f + float(start) * scale);
        start += b.size;
        const int x1 = ToX(0.05f + float(start) * scale);
        ZoRndr2DRect(x0, ToY(0.95f), x1 - x0, ToY(0.975f) - ToY(0.95f),
                     b.used ? kUsedColour : kFreeColour, nullptr);
    }
}
