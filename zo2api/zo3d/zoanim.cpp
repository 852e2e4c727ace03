// Animation start-up and the fix-up of loaded animation images: the
// bit-count table the key counting reads, the default joint buffer, and the
// relocation of V3 data and "ANI3" images in place. Images from files are
// untrusted: the checked fix-up writes and leaves addresses only inside the
// bounds its caller gives.
#include "zoanim.h"

#include <cstring>

#include "zo3d_state.h"
#include "zoanim_local.h"
#include "zoanimbuf.h"

constinit ZoAnimState ZoAnimData{};
uint8_t (&ZoAnimBitCount)[256] = ZoAnimData.bitCount;

namespace {
ZoAnimState &st = ZoAnimData;

void FillBitCount() {
    for (int i = 0; i < 256; i++)
        ZoAnimBitCount[i] = uint8_t(__builtin_popcount(unsigned(i)));
    st.counted = true;
}

// The address fields of V3 data.
constexpr int kV3Fields[] = {36, 40, 44, 48, 52, 56};
constexpr uint32_t kV3Header = 60, kAni3Header = 12, kRecord = 24;
// The three table addresses of a new-format record.
constexpr int kRecordFields[] = {12, 16, 20};

uint32_t Word(const void *p, int offset) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t *>(p) + offset, 4);
    return v;
}
void AddTo(void *p, int offset, uint32_t add) {
    const uint32_t v = Word(p, offset);
    if (!v)
        return;
    const uint32_t moved = v + add;
    std::memcpy(static_cast<uint8_t *>(p) + offset, &moved, 4);
}
// [a, a + size) inside [lo, hi), counted in 64 bits so no sum wraps.
bool Inside(uint64_t a, uint64_t size, const void *lo, const void *hi) {
    return a >= uintptr_t(lo) && a + size <= uintptr_t(hi);
}
// The image's tag word and the header its format has lie in [lo, hi).
bool HeaderInside(const void *data, const void *lo, const void *hi) {
    if (!Inside(uintptr_t(data), 4, lo, hi))
        return false;
    const uint32_t tag = Word(data, 0);
    const uint32_t header = tag == ZOANIM_ANI4 ? kV3Header : tag == ZOANIM_ANI3 ? kAni3Header : 4;
    return Inside(uintptr_t(data), header, lo, hi);
}
// What an "ANI3" image's addresses move by: its address less its saved base.
uint32_t Ani3Shift(const void *data) {
    return uint32_t(uintptr_t(data)) - Word(data, 4);
}
// Where an "ANI3" image's record lies once moved (0: none).
uint64_t Ani3Record(const void *data) {
    const uint32_t record = Word(data, 8);
    return record ? uint64_t(uint32_t(record + Ani3Shift(data))) : 0;
}
} // namespace

void ZoAnimInit(int count, uint32_t *poolTop, uint32_t) {
    FillBitCount();
    st.started = 1;
    uintptr_t cursor = *poolTop;
    ZoAnimBufferCreate(count, &cursor);
    *poolTop = uint32_t(cursor);
}

int ZoAnimStarted() {
    return st.started;
}

void ZoAnimModuleReset() {
    Zo3dStateRenew(st);
}

void ZoAnimV3FixUp(void *data, uint32_t base) {
    if (!st.counted)
        FillBitCount();
    const uint32_t tag = Word(data, 0);
    if (tag == ZOANIM_ANI4) {
        for (int f : kV3Fields)
            AddTo(data, f, base);
    } else if (tag == ZOANIM_ANI3) {
        const uint32_t diff = Ani3Shift(data);
        AddTo(data, 8, diff);
        if (const uint32_t record = Word(data, 8))
            for (int f : kRecordFields)
                AddTo(reinterpret_cast<void *>(uintptr_t(record)), f, diff);
    }
}

bool ZoAnimV3Within(const void *data, const void *lo, const void *hi) {
    if (!HeaderInside(data, lo, hi))
        return false;
    const uint32_t tag = Word(data, 0);
    if (tag == ZOANIM_ANI4) {
        for (int f : kV3Fields)
            if (const uint32_t a = Word(data, f); a && !Inside(a, 1, lo, hi))
                return false;
        // The data ends with one presence byte per node.
        const uint32_t presence = Word(data, 52);
        uint16_t nodes;
        std::memcpy(&nodes, static_cast<const uint8_t *>(data) + 4, 2);
        return !presence || Inside(presence, nodes, lo, hi);
    }
    if (tag == ZOANIM_ANI3) {
        const uint32_t record = Word(data, 8);
        if (!record)
            return true;
        if (!Inside(record, kRecord, lo, hi) || (record & 3))
            return false;
        const void *r = reinterpret_cast<const void *>(uintptr_t(record));
        for (int f : kRecordFields)
            if (const uint32_t a = Word(r, f); a && !Inside(a, 1, lo, hi))
                return false;
    }
    return true;
}

bool ZoAnimV3FixUpWithin(void *data, uint32_t base, const void *lo, const void *hi) {
    if (!HeaderInside(data, lo, hi))
        return false;
    if (Word(data, 0) == ZOANIM_ANI3) {
        // The record is written too: it must lie inside, apart from the header.
        const uint64_t record = Ani3Record(data);
        if (record &&
            (!Inside(record, kRecord, lo, hi) || (record & 3) ||
             (record < uintptr_t(data) + kAni3Header && record + kRecord > uintptr_t(data))))
            return false;
    }
    ZoAnimV3FixUp(data, base);
    return ZoAnimV3Within(data, lo, hi);
}
