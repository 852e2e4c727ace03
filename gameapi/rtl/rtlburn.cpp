// Burnouts: the level's burnset (level-wide defaults, up to 32 zones that
// override them near their centres, the transition rates) read from its
// ".bur" file field by field.
#include <cstring>

#include "rtl.h"
#include "rtl_local.h"
#include "zoerror.h"
#include "zofile.h"

namespace {
constexpr int BURN_OLD_RATES = 2; // versions below have no rates

void Defaults(Burnset *b) {
    std::memset(static_cast<void *>(b), 0, sizeof *b);
    b->snap = 1;
    b->normalRate = 1.0f;
    b->overshootRate = 4.0f;
    b->overshootCutin = 0.2f;
    b->overshootAmount = 0.5f;
    b->overbrightCap = 1.9f;
    b->overdarkCap = 0.0f;
    b->selected = -1;
    b->defaultRadius = 1.0f;
    b->defaultFalloff = 0.2f;
}

// Reads count four-byte fields; false at the file's end.
bool ReadWords(ZoFileHandle h, void *dst, int count) {
    return ZoFileRead(h, dst, 4 * count) == 4 * count;
}
} // namespace

int rtlReadBurnset(const char *fileName, Burnset *b) {
    ZoFileHandle h = b && fileName ? ZoFileOpen(fileName, ZOFILE_MODE_READ) : 0;
    if (!h)
        return 0;
    int32_t version = 0, count = 0;
    float defaults[3] = {};
    if (!ReadWords(h, &version, 1) || version > RTL_BURN_VERSION || !ReadWords(h, &count, 1) ||
        !ReadWords(h, defaults, 3)) {
        ZoFileClose(h);
        return 0;
    }
    std::memcpy(b->defaults, defaults, sizeof defaults);
    if (version >= BURN_OLD_RATES) {
        float rates[6];
        if (ReadWords(h, rates, 6)) {
            b->normalRate = rates[0];
            b->overshootRate = rates[1];
            b->overshootCutin = rates[2];
            b->overshootAmount = version == 2 ? rates[3] - 1.0f : rates[3];
            b->overbrightCap = rates[4];
            b->overdarkCap = rates[5];
        }
    }
    if (count > RTL_BURN_ZONES - b->zonesUsed)
        count = RTL_BURN_ZONES - b->zonesUsed;
    int slot = 0;
    for (int i = 0; i < count; i++) {
        while (slot < RTL_BURN_ZONES && b->zones[slot].used)
            slot++;
        float f[8];
        if (slot >= RTL_BURN_ZONES || !ReadWords(h, f, 8))
            break;
        BurnZone &z = b->zones[slot];
        z.used = 1;
        std::memcpy(z.position, f, sizeof z.position);
        z.threshold = f[3];
        z.intensity = f[4];
        z.flare = f[5];
        z.radius = f[6];
        z.falloff = f[7];
        b->zonesUsed++;
    }
    ZoFileClose(h);
    // The editor's selection follows its cursor, which has none here.
    b->selected = -1;
    b->snap = 1;
    return 1;
}

Burnset *rtlLoadBurnouts(const char *fileName, uint32_t *bufferTop, uint32_t bufferEnd) {
    const uint32_t top = (*bufferTop + 63) & ~63u;
    if (top + sizeof(Burnset) > bufferEnd || top + sizeof(Burnset) < top) {
        ZoErrorProlog("rtl", __LINE__)("Buffer not big enough for the burnouts %s", fileName);
        return nullptr;
    }
    auto *b = reinterpret_cast<Burnset *>(uintptr_t(top));
    Defaults(b);
    b->loaded = uint32_t(rtlReadBurnset(fileName, b));
    Rtl.current = b;
    *bufferTop = top + sizeof(Burnset);
    return b;
}
