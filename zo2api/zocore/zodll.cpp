// Memory copy and fill, data-image relocation and code modules.
//
// The copies keep to whole 8- or 16-byte units where the addresses allow;
// the general copy falls back to single bytes for unaligned or overlapping
// ranges. Relocation trusts nothing in the image: every offset is checked
// against the image before a word is changed. This platform has no runtime
// for relocatable code modules, so a module load lays out its record and
// reports that the module could not be loaded.
#include "zodll.h"
#include "zodll_local.h"

#include "zoapi.h"

#include <cstring>

#include "zoerror.h"
#include "zomemfile.h"

ZoDllState zodll;

void ZoDllStateReset() {
    zodll = ZoDllState{};
}

namespace {

uintptr_t RoundUp(uintptr_t v, uintptr_t align) {
    return (v + align - 1) & ~(align - 1);
}

int32_t Word(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Checks the whole table first, then relocates, so a refused image is left
// untouched. Listed words lie in the data (4 to T) so that relocating one can
// never change the table while it is read.
void *Relocate(uint8_t *image, int64_t size, bool skipZero) {
    if (size < 8) {
        ZO_WARNING("relocatable image of %d bytes too small - refused", int(size));
        return nullptr;
    }
    const int64_t table = Word(image);
    if (table < 4 || table + 4 > size) {
        ZO_WARNING("relocation table offset %d outside image of %d bytes - refused", int(table),
                   int(size));
        return nullptr;
    }
    const int64_t count = Word(image + table);
    if (count > (size - table - 4) / 4) {
        ZO_WARNING("relocation count %d too large for image of %d bytes - refused", int(count),
                   int(size));
        return nullptr;
    }
    for (int pass = 0; pass < 2; pass++) {
        for (int64_t k = 0; k < count; k++) {
            const int64_t entry = table + 4 + 4 * k;
            const int64_t at = entry + Word(image + entry);
            if (pass == 0) {
                if (at < 4 || at + 4 > table) {
                    ZO_WARNING("relocation entry %d points outside the image data - refused",
                               int(k));
                    return nullptr;
                }
                const int64_t value = Word(image + at);
                if ((value != 0 || !skipZero) && (at + value < 0 || at + value > size)) {
                    ZO_WARNING("relocated word %d points outside the image - refused", int(k));
                    return nullptr;
                }
                continue;
            }
            const int32_t value = Word(image + at);
            if (value == 0 && skipZero)
                continue;
            const uint32_t address = uint32_t(reinterpret_cast<uintptr_t>(image + at)) + value;
            std::memcpy(image + at, &address, 4);
        }
    }
    return image + 4;
}

} // namespace

// Eight units a loop, four loaded before they are stored.
void ZoMemCopyQWords(void *destination, const void *source, int count) {
    uint64_t *d = static_cast<uint64_t *>(destination);
    const uint64_t *s = static_cast<const uint64_t *>(source);
    for (; count >= 8; count -= 8, d += 8, s += 8) {
        uint64_t a = s[0], b = s[1], c = s[2], e = s[3];
        d[0] = a, d[1] = b, d[2] = c, d[3] = e;
        a = s[4], b = s[5], c = s[6], e = s[7];
        d[4] = a, d[5] = b, d[6] = c, d[7] = e;
    }
    for (; count > 0; count--)
        *d++ = *s++;
}

void ZoMemCopy(void *destination, const void *source, int count) {
    auto *d = static_cast<uint8_t *>(destination);
    auto *s = static_cast<const uint8_t *>(source);
    if (count <= 0)
        return;
    if (s < d && d < s + count) {
        for (int k = count - 1; k >= 0; k--)
            d[k] = s[k];
        return;
    }
    if (((reinterpret_cast<uintptr_t>(d) ^ reinterpret_cast<uintptr_t>(s)) & 7) == 0) {
        // Same alignment: bytes up to an 8-byte boundary (16 when the two also
        // agree modulo 16, outside a vertical-blank handler), then whole units.
        const uintptr_t edge =
            (((reinterpret_cast<uintptr_t>(d) ^ reinterpret_cast<uintptr_t>(s)) & 15) == 0 &&
             !(ZoPlatform.inVBlank && ZoPlatform.inVBlank()))
                ? 15
                : 7;
        while (count > 0 && (reinterpret_cast<uintptr_t>(d) & edge)) {
            *d++ = *s++;
            count--;
        }
        if (count > 16) {
            const int units = count / 8;
            ZoMemCopyQWords(d, s, units);
            d += units * 8, s += units * 8, count -= units * 8;
        }
    }
    while (count-- > 0)
        *d++ = *s++;
}

void ZoMemFillQuad(void *destination, int value, int count) {
    if (count > 0)
        std::memset(destination, value & 0xFF, size_t(count) * 16);
}

void ZoMemCopyQuad(void *destination, const void *source, int count) {
    if (count > 0)
        std::memmove(destination, source, size_t(count) * 16);
}

void *ZoRelocateImage(void *image, int size) {
    return Relocate(static_cast<uint8_t *>(image), size, true);
}

void *ZoMemFileRelocate(ZoFileHandle memoryFile) {
    auto *image = static_cast<uint8_t *>(ZoMemFileGetPtr(memoryFile));
    if (!image)
        return nullptr;
    return Relocate(image, ZoMemFileSize(memoryFile) - ZoMemFilePos(memoryFile), false);
}

int ZoDllInit(ZoDat *archive) {
    zodll.archive = archive;
    zodll.count = 0;
    return 0;
}

ZoDllRecord *ZoDllLoad(const char *name, int, void **cursor, void **end) {
    (void)end;
    (void)zodll.archive;
    auto *record =
        reinterpret_cast<ZoDllRecord *>(RoundUp(reinterpret_cast<uintptr_t>(*cursor), 4));
    void *code = reinterpret_cast<void *>(RoundUp(reinterpret_cast<uintptr_t>(record) + 76, 128));
    *cursor = code;
    record->code = code;
    // The file would be "@dll" + name (or the name itself when it starts with
    // '@') in the module archive; with no runtime to link it nothing is loaded.
    ZO_DEBUGMSG("Could not load DLL %s", name);
    return nullptr;
}

int ZoDllRelease(ZoDllRecord *record) {
    ZO_DEBUGMSG("Releasing DLL - %s", record->name);
    ZO_DEBUGMSG("Released DLL - %s - OK", record->name);
    return --zodll.count;
}

void ZoDllReportError(int code, const char *file, int line) {
    static const char *const kWhat[] = {
        nullptr,         "DLL not a DLL",  "DLL bad version",      "DLL invalid",
        "DLL bad align", "DLL not loaded", "DLL too many modules",
    };
    if (code == 0)
        return;
    const bool known = code > 0 && code < int(sizeof kWhat / sizeof kWhat[0]);
    ZO_ERROR("DllError - %s in %s at %d", known ? kWhat[code] : "unknown error", file, line);
}
