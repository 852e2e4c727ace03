// Animation start-up, loading and relocation of animation images, time
// records and curve evaluation. Images from files are untrusted: every
// loader checks, before it writes an address, that the field lies inside
// the image, and after the fix-up that everything an evaluation can read
// does (ZoAnimDataCheck); what does not fit is refused with a warning. The
// evaluators then trust the data, apart from cheap clamps of key indices.
#include "zoanim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ps2packet.h"
#include "zo3d_state.h"
#include "zoanim_local.h"
#include "zoanimbuf.h"
#include "zoanimv3.h"
#include "zodll.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"

// Loads animation images, turns their stored addresses into real ones and evaluates their curves.
// A loader picks the format by its tag word, checks what it will write, adds the move to the
// address fields and checks the result before handing out the record. For playback a CalcTime
// function first fills a ZoAnimTime, from which the channel functions count the keys passed and
// interpolate. Both halves share the bit-count table, filled at start-up or by the first fix-up.
// Addresses are added to in place, so an image must be fixed up once per move.
constinit ZoAnimState ZoAnimLocal{};
uint8_t (&ZoAnimBitCount)[256] = ZoAnimLocal.bitCount;

namespace {
ZoAnimState &st = ZoAnimLocal;

// The address fields of V3 data.
constexpr int kV3Fields[] = {36, 40, 44, 48, 52, 56};
// Sizes in bytes: the last V3 address at 56 ends at 60, and the last table address of a record at
// 20 ends at 24. An ANI3 header is its tag, saved base and record address.
constexpr uint32_t kV3Header = 60, kAni3Header = 12, kRecord = 24;
// The three table addresses of a new-format record.
constexpr int kRecordFields[] = {12, 16, 20};

// Zero means no address and stays zero. The sum wraps at 32 bits, so a move downwards works too:
// base 0x500000 loaded at 0x300000 gives 0xFFE00000, and 0x500040 becomes 0x300040.
void AddTo(void *p, int offset, uint32_t add) {
    const uint32_t v = ZoAnimWord(p, offset);
    if (!v)
        return;
    const uint32_t moved = v + add;
    std::memcpy(static_cast<uint8_t *>(p) + offset, &moved, 4);
}
template <typename T> void Move(T *&field, uint32_t add) {
    if (field)
        field = ZoPtr<T>(ZoAddr(field) + add);
}
// The image's tag word and the header its format has lie in [lo, hi).
bool HeaderInside(const void *data, const void *lo, const void *hi) {
    // The tag may be read only once its four bytes are known to lie inside; it then decides how
    // long a header to require. An unknown tag needs no more than the four bytes.
    if (!ZoAnimInside(data, 4, lo, hi))
        return false;
    const uint32_t tag = ZoAnimWord(data);
    const uint32_t header = tag == ZOANIM_ANI4 ? kV3Header : tag == ZOANIM_ANI3 ? kAni3Header : 4;
    return ZoAnimInside(data, header, lo, hi);
}
// What an "ANI3" image's addresses move by: its address less its saved base.
uint32_t Ani3Shift(const void *data) {
    return uint32_t(uintptr_t(data)) - ZoAnimWord(data, 4);
}
// Where an "ANI3" image's record lies once moved (0: none).
uint64_t Ani3Record(const void *data) {
    // Works out the moved address without writing. It is returned in 64 bits so that a caller's
    // record + kRecord cannot wrap round to a small number.
    const uint32_t record = ZoAnimWord(data, 8);
    return record ? uint64_t(uint32_t(record + Ani3Shift(data))) : 0;
}

// The curve entries of a new-format record (tables already moved) and
// their three addresses move by diff.
void MoveCurves(ZoAnimData2 *r, uint32_t diff) {
    const int n = int(r->nodeCount) * int(r->channels);
    for (int i = 0; i < n; i++) {
        // An entry of type 0 holds a constant float in place of an address, as ZoAnimChannel2
        // reads it, so adding the difference would corrupt the value.
        if (!r->keyTypes[i] || !r->channelTable[i])
            continue;
        // The entry is moved first, because the curve's own three addresses are reached through
        // it.
        r->channelTable[i] += diff;
        ZoAnimCurve2 *c = ZoPtr<ZoAnimCurve2>(r->channelTable[i]);
        Move(c->masks, diff);
        Move(c->firstKey, diff);
        Move(c->keys, diff);
    }
}

// Whether moving the record at r (its fields still as stored) by diff writes
// only inside [lo, hi) and writes each curve once: the tables inside, every
// curve inside, curves apart from each other and from the record and tables.
bool Record2MoveSafe(const ZoAnimData2 *r, uint32_t diff, const void *lo, const void *hi) {
    if (!ZoAnimInside(r, kRecord, lo, hi) || (uintptr_t(r) & 3))
        return false;
    // Negative counts are refused before the conversion to unsigned, where they would turn into
    // huge ones.
    if (r->nodeCount < 0 || r->channels < 0)
        return false;
    const uint32_t n = uint32_t(r->nodeCount) * uint32_t(r->channels);
    if (!n)
        return true;
    // The record still has its stored fields, so the moved addresses are computed here and nothing
    // is written.
    const uint32_t table = ZoAddr(r->channelTable) + diff, types = ZoAddr(r->keyTypes) + diff;
    if (!r->channelTable || !r->keyTypes || (table & 3) || !ZoAnimInside(table, 4ull * n, lo, hi) ||
        !ZoAnimInside(types, n, lo, hi))
        return false;
    // 64-bit members keep at + size from wrapping near the top of the address space.
    struct Span {
        uint64_t at, size;
    };
    // Entries 0 to 2 are the record and its two tables; curves start at index 3, which the sort
    // and the loops below depend on.
    std::vector<Span> spans = {{uintptr_t(r), kRecord}, {table, 4ull * n}, {types, n}};
    const uint32_t *entries = ZoPtr<uint32_t>(table);
    const uint8_t *kinds = ZoPtr<uint8_t>(types);
    for (uint32_t i = 0; i < n; i++) {
        // The same test as in MoveCurves. The two must stay alike, or a curve could be moved that
        // was not checked here.
        if (!kinds[i] || !entries[i])
            continue;
        const uint32_t c = entries[i] + diff;
        if ((c & 3) || !ZoAnimInside(c, sizeof(ZoAnimCurve2), lo, hi))
            return false;
        spans.push_back({c, sizeof(ZoAnimCurve2)});
    }
    // Once sorted by address, comparing neighbours is enough to find overlapping curves. Two
    // entries naming the same curve also fail, since that curve's addresses would be moved twice.
    std::sort(spans.begin() + 3, spans.end(),
              [](const Span &a, const Span &b) { return a.at < b.at; });
    for (size_t i = 3; i < spans.size(); i++) {
        if (i > 3 && spans[i].at < spans[i - 1].at + spans[i - 1].size)
            return false;
        // Two spans overlap when each begins before the other ends. A curve lying on a table would
        // change entries that are still to be read.
        for (size_t k = 0; k < 3; k++)
            if (spans[i].at < spans[k].at + spans[k].size &&
                spans[k].at < spans[i].at + spans[i].size)
                return false;
    }
    return true;
}

// The tables move first because MoveCurves reads through them. Without both tables there are no
// curves to follow and just the addresses present are moved.
void FixUpRecord2(ZoAnimData2 *r, uint32_t diff) {
    Move(r->channelTable, diff);
    Move(r->keyTypes, diff);
    Move(r->nodeFlags, diff);
    if (r->channelTable && r->keyTypes)
        MoveCurves(r, diff);
}

void Refuse(const char *what, const char *name) {
    ZO_WARNING("Animation %s refused: %s", name ? name : "data", what);
}

// The ANI5 image's V3 data, generically relocated, or null.
void *LoadAni5(void *image, int size, const char *name) {
    uint8_t *data = static_cast<uint8_t *>(ZoRelocateImage(image, size));
    if (!data)
        return nullptr;
    if (!ZoAnimDataCheck(data, image, static_cast<uint8_t *>(image) + size)) {
        Refuse("V3 data does not fit its image", name);
        return nullptr;
    }
    return data;
}
} // namespace

// Entry i is the number of bits set in i, so 0x0B gives 3. The flag lets a fix-up that runs before
// ZoAnimInit fill the table itself, and spares later ones the work.
void ZoAnimFillBitCount() {
    for (int i = 0; i < 256; i++)
        ZoAnimBitCount[i] = uint8_t(__builtin_popcount(unsigned(i)));
    st.counted = true;
}

// The buffers are carved from the pool at *poolTop, which is advanced past them for the next user.
void ZoAnimInit(int count, uint32_t *poolTop, uint32_t) {
    ZoAnimFillBitCount();
    st.started = 1;
    uintptr_t cursor = *poolTop;
    ZoAnimBufferCreate(count, &cursor);
    *poolTop = uint32_t(cursor);
}

int ZoAnimStarted() {
    return st.started;
}

// Clears the bit table along with both flags, so the next start-up or fix-up fills it again.
void ZoAnimModuleReset() {
    Zo3dStateRenew(st);
}

// ---- V3 and ANI3 fix-up ----

void ZoAnimV3FixUp(void *data, uint32_t base) {
    if (!st.counted)
        ZoAnimFillBitCount();
    // ANI4 fields are offsets from the data, so base is the data's own address: 0x40 in data at
    // 0x300000 becomes 0x300040. ANI3 ignores base and uses its saved one. An ANI5 tag matches
    // neither branch and is left alone, as its addresses were already moved by ZoRelocateImage.
    const uint32_t tag = ZoAnimWord(data);
    if (tag == ZOANIM_ANI4) {
        for (int f : kV3Fields)
            AddTo(data, f, base);
    } else if (tag == ZOANIM_ANI3) {
        // The curve entries move with the tables: an image loaded anywhere
        // but its saved base would otherwise address its curves there.
        const uint32_t diff = Ani3Shift(data);
        // The header's record address must move before it is followed. The saved base is not
        // rewritten, so a second run on the same image would add the difference again.
        AddTo(data, 8, diff);
        if (const uint32_t record = ZoAnimWord(data, 8))
            FixUpRecord2(ZoPtr<ZoAnimData2>(record), diff);
    }
}

// Meant for data whose addresses are already moved. Apart from the presence bytes and the ANI3
// record, just the first byte of each table is tested here; the loaders follow up with
// ZoAnimDataCheck for the table sizes.
bool ZoAnimV3Within(const void *data, const void *lo, const void *hi) {
    if (!HeaderInside(data, lo, hi))
        return false;
    const uint32_t tag = ZoAnimWord(data);
    if (tag == ZOANIM_ANI4) {
        for (int f : kV3Fields)
            if (const uint32_t a = ZoAnimWord(data, f); a && !ZoAnimInside(a, 1, lo, hi))
                return false;
        // The data ends with one presence byte per node.
        const uint32_t presence = ZoAnimWord(data, 52);
        // The node count is the 16-bit value at byte 4, and the presence array must hold that many
        // bytes inside the range.
        uint16_t nodes;
        std::memcpy(&nodes, static_cast<const uint8_t *>(data) + 4, 2);
        return !presence || ZoAnimInside(presence, nodes, lo, hi);
    }
    if (tag == ZOANIM_ANI3) {
        const uint32_t record = ZoAnimWord(data, 8);
        // An ANI3 image without a record passes here; ZoAnimData2LoadBuff refuses it afterwards
        // because it has nothing to return.
        if (!record)
            return true;
        if (!ZoAnimInside(record, kRecord, lo, hi) || (record & 3))
            return false;
        const void *r = ZoPtr<const void>(record);
        for (int f : kRecordFields)
            if (const uint32_t a = ZoAnimWord(r, f); a && !ZoAnimInside(a, 1, lo, hi))
                return false;
    }
    return true;
}

// For ANI4 the header check already covers the six fields that get written. False can also come
// after the fix-up has changed the addresses, so a refused image must not be passed in a second
// time.
bool ZoAnimV3FixUpWithin(void *data, uint32_t base, const void *lo, const void *hi) {
    if (!HeaderInside(data, lo, hi))
        return false;
    if (ZoAnimWord(data) == ZOANIM_ANI3) {
        // The record is written too: it must lie inside, apart from the header.
        const uint64_t record = Ani3Record(data);
        // Example for a header at 0x1000: a record at 0x1008 starts before the header ends at
        // 0x100C and is refused, since moving its fields would overwrite the header. One at 0x100C
        // is accepted.
        if (record &&
            (!ZoAnimInside(record, kRecord, lo, hi) || (record & 3) ||
             (record < uintptr_t(data) + kAni3Header && record + kRecord > uintptr_t(data))))
            return false;
        if (record &&
            !Record2MoveSafe(ZoPtr<ZoAnimData2>(uint32_t(record)), Ani3Shift(data), lo, hi))
            return false;
    }
    ZoAnimV3FixUp(data, base);
    return ZoAnimV3Within(data, lo, hi);
}

// ---- Loading ----

void *ZoAnimData2LoadBuff(int size, void **image) {
    // Works in place on an image already in memory and returns the record inside it, or null once
    // the reason has been reported. The image pointer itself is not changed.
    uint8_t *p = static_cast<uint8_t *>(*image);
    const uint8_t *end = p + size;
    if (size < 4) {
        Refuse("image too short", nullptr);
        return nullptr;
    }
    const uint32_t word0 = ZoAnimWord(p);
    if (word0 == ZOANIM_ANI3 || word0 == ZOANIM_ANI4) {
        if (!ZoAnimV3FixUpWithin(p, ZoAddr(p), p, end)) {
            Refuse("addresses outside the image", nullptr);
            return nullptr;
        }
        // An ANI3 image hands back its record, which the evaluators read.
        void *use = word0 == ZOANIM_ANI3 ? ZoPtr<void>(ZoAnimWord(p, 8)) : p;
        // The record address of an ANI3 image may be zero, which is caught here before the tables
        // are examined.
        if (!use || !ZoAnimDataCheck(use, p, end)) {
            Refuse("tables do not fit the image", nullptr);
            return nullptr;
        }
        return use;
    }
    // Old-format images have their own loader, ZoAnimDataLoadBuff, and are turned away here.
    if (word0 != ZOANIM_FORMAT_NEW) {
        ZO_ERROR("ZoAnimDataLoadBuff: Is in old format, expecting new format.");
        return nullptr;
    }
    if (size < int(sizeof(ZoAnimImageHeader))) {
        Refuse("image too short", nullptr);
        return nullptr;
    }
    ZoAnimImageHeader *h = reinterpret_cast<ZoAnimImageHeader *>(p);
    // How far the image lies from the address it was saved for, modulo 2^32.
    const uint32_t diff = ZoAddr(p) - h->base;
    void *record = ZoAnimDataFixUpWithin(h->record, diff, p, end);
    if (!record)
        return nullptr;
    // The format word is replaced by the image's size, which ZoAnimDataRelocate reads back as the
    // number of bytes to move. The base becomes the present address, so a later difference
    // measures just the next move.
    h->format = uint32_t(size);
    h->record = ZoAddr(record);
    h->base = ZoAddr(p);
    return record;
}

// Does no range checks; ZoAnimDataFixUpWithin is the variant that does. A stored address of 0
// gives null.
void *ZoAnimDataFixUp(uint32_t stored, uint32_t difference) {
    if (!stored)
        return nullptr;
    if (!st.counted)
        ZoAnimFillBitCount();
    void *p = ZoPtr<void>(stored + difference);
    const uint32_t tag = ZoAnimWord(p);
    // V3 data is relative to its own start, so it gets its own address as base and not the
    // difference that applies to the image around it.
    if (tag == ZOANIM_ANI4 || tag == ZOANIM_ANI5) {
        ZoAnimV3FixUp(p, ZoAddr(p));
        return p;
    }
    FixUpRecord2(static_cast<ZoAnimData2 *>(p), difference);
    return p;
}

void *ZoAnimDataFixUpWithin(uint32_t stored, uint32_t difference, const void *lo, const void *hi) {
    if (!stored)
        return nullptr;
    const uint32_t at = stored + difference;
    if (!ZoAnimInside(at, 4, lo, hi) || (at & 3)) {
        Refuse("record outside the image", nullptr);
        return nullptr;
    }
    const uint32_t tag = ZoAnimWord(ZoPtr<void>(at));
    // ANI4 is checked and fixed up in one call, ANI5 has nothing to move, and the rest is taken as
    // a new-format record that is checked here and moved below.
    if (tag == ZOANIM_ANI4   ? !ZoAnimV3FixUpWithin(ZoPtr<void>(at), at, lo, hi)
        : tag == ZOANIM_ANI5 ? false
                             : !Record2MoveSafe(ZoPtr<ZoAnimData2>(at), difference, lo, hi)) {
        Refuse("addresses outside the image", nullptr);
        return nullptr;
    }
    // ANI4 data was fixed up by the check above; sending it through ZoAnimDataFixUp as well would
    // add its address twice.
    void *p = tag == ZOANIM_ANI4 ? ZoPtr<void>(at) : ZoAnimDataFixUp(stored, difference);
    if (!ZoAnimDataCheck(p, lo, hi)) {
        Refuse("tables do not fit the image", nullptr);
        return nullptr;
    }
    return p;
}

void *ZoAnimDataLoadNamedEx(const char *name, uint32_t *cursor, uint32_t end, void **image) {
    *cursor = ZoAlignUp(*cursor, 16);
    uint8_t *at = ZoPtr<uint8_t>(*cursor);
    // A cursor at or past the end gives no room, and the file is then not read at all instead of
    // being given a negative size.
    const int room = end > *cursor ? int(end - *cursor) : 0;
    const int size = room ? ZoFileLoadBuffer(name, at, room) : 0;
    if (size <= 0) {
        ZO_WARNING("******** MISSING ANIMATION %s ***********\n", name);
        return nullptr;
    }
    *cursor += uint32_t(size);
    void *result;
    // ANI5 has its tag in the second word, hence the eight bytes needed and the test before those
    // on the first word. For this format *image receives the relocated data, not the start of the
    // file.
    if (size >= 8 && ZoAnimWord(at, 4) == ZOANIM_ANI5) {
        result = LoadAni5(at, size, name);
        if (image)
            *image = result;
        return result;
    }
    void *img = at;
    // The old format is let through on purpose of the message: ZoAnimData2LoadBuff refuses it with
    // an error that names the format mismatch.
    if (size >= 4 && ZoAnimWord(at) != ZOANIM_FORMAT_NEW && ZoAnimWord(at) != ZOANIM_ANI3 &&
        ZoAnimWord(at) != ZOANIM_ANI4 && ZoAnimWord(at) != ZOANIM_FORMAT_OLD) {
        Refuse("unknown format", name);
        return nullptr;
    }
    result = ZoAnimData2LoadBuff(size, &img);
    // Set to the start of the file's bytes even when the image was refused. The cursor, too, has
    // moved past the file by then.
    if (image)
        *image = img;
    if (!result)
        Refuse("image does not fit", name);
    return result;
}

void *ZoAnimDataLoadNamed(const char *name, uint32_t *cursor, uint32_t end) {
    void *image = nullptr;
    return ZoAnimDataLoadNamedEx(name, cursor, end, &image);
}

namespace {
// The address fields an old-format image's relocation moves, found by
// reading the image as it will be once moved, without writing: every
// record must lie inside, and no field may be moved twice (a table shared
// by two owners would be). Null, or what does not fit.
const char *OldFields(const uint8_t *lo, const uint8_t *hi, uint32_t diff,
                      std::vector<uint32_t> *out) {
    auto word = [](uint32_t at) { return ZoAnimWord(ZoPtr<void>(at)); };
    // The size is passed in 64 bits and the address must be a multiple of 4, as these records are
    // read and written in words.
    auto inside = [&](uint32_t a, uint64_t n) {
        return (a & 3) == 0 && ZoAnimInside(a, n, lo, hi);
    };
    // A field's target once moved (0 stays 0).
    auto target = [&](uint32_t field) {
        const uint32_t v = word(field);
        return v ? v + diff : 0u;
    };
    // Collects the place of an address, not its value; empty fields are left out because they do
    // not move.
    auto field = [&](uint32_t at) {
        if (word(at))
            out->push_back(at);
    };
    const uint32_t header = ZoAddr(lo);
    const uint32_t record = target(header + 8);
    if (!record || !inside(record, sizeof(ZoAnimData)))
        return "record outside the image";
    field(header + 8);
    field(record + 4);
    const int32_t blockCount = int32_t(word(record + 8));
    const uint32_t blocks = target(record + 12);
    // The 64-bit product matters: a count of 0x40000001 times 4 would wrap to 4 in 32 bits and
    // pass. A count below 1 is refused as well.
    if (blockCount < 1 || !inside(blocks, 4ull * uint32_t(blockCount)))
        return "block table outside the image";
    field(record + 12);
    for (int b = 0; b < blockCount; b++) {
        const uint32_t block = target(blocks + 4 * uint32_t(b));
        if (!inside(block, sizeof(ZoAnimBlock)))
            return "block outside the image";
        field(blocks + 4 * uint32_t(b));
        const int32_t nodeCount = int32_t(word(block));
        const uint32_t nodes = target(block + 8);
        if (nodeCount < 1 || !inside(nodes, 4ull * uint32_t(nodeCount)))
            return "node table outside the image";
        field(block + 8);
        for (int n = 0; n < nodeCount; n++) {
            const uint32_t node = target(nodes + 4 * uint32_t(n));
            // A missing node is allowed: its entry stays zero and nothing below it is visited.
            if (!node)
                continue;
            if (!inside(node, sizeof(ZoAnimNode)))
                return "node outside the image";
            field(nodes + 4 * uint32_t(n));
            // The channel count is a single byte, so a node's two tables have at most 255 entries
            // each.
            const uint32_t channels = ZoPtr<uint8_t>(node)[12];
            const uint32_t constants = target(node + 4), curves = target(node + 8);
            if (!inside(constants, 4ull * channels) || !inside(curves, 4ull * channels))
                return "channel tables outside the image";
            field(node + 4);
            field(node + 8);
            for (uint32_t c = 0; c < channels; c++) {
                const uint32_t curve = target(curves + 4 * c);
                if (!curve)
                    continue;
                if (!inside(curve, sizeof(ZoAnimCurve)))
                    return "curve outside the image";
                field(curves + 4 * c);
                field(curve + 4);
            }
        }
    }
    // With the places sorted, a gap below 4 means one address would be moved twice. Two nodes
    // sharing a curve at 0x300100 both list 0x300104, a gap of 0.
    std::sort(out->begin(), out->end());
    for (size_t i = 1; i < out->size(); i++)
        if ((*out)[i] - (*out)[i - 1] < 4)
            return "tables shared or overlapping";
    return nullptr;
}
} // namespace

ZoAnimData *ZoAnimDataLoadBuff(const char *name, uint32_t *cursor, uint32_t end) {
    *cursor = ZoAlignUp(*cursor, 16);
    uint8_t *at = ZoPtr<uint8_t>(*cursor);
    const int room = end > *cursor ? int(end - *cursor) : 0;
    const int size = room ? ZoFileLoadBuffer(name, at, room) : 0;
    if (size <= 0) {
        ZO_ERROR("Could not read from <%s>, either file is not there or the buffer may be full",
                 name);
        return nullptr;
    }
    *cursor += uint32_t(size);
    if (size < int(sizeof(ZoAnimImageHeader)) || ZoAnimWord(at) != ZOANIM_FORMAT_OLD) {
        ZO_ERROR("ZoAnimDataLoadBuff: Is in new format, expecting old format. %s", name);
        return nullptr;
    }
    // The evaluation of old curves counts mask bits as well, and this loader goes through neither
    // of the fix-ups that would fill the table.
    if (!st.counted)
        ZoAnimFillBitCount();
    const uint8_t *hi = at + size;
    ZoAnimImageHeader *h = reinterpret_cast<ZoAnimImageHeader *>(at);
    const uint32_t diff = ZoAddr(at) - h->base;
    std::vector<uint32_t> fields;
    const char *why = OldFields(at, hi, diff, &fields);
    if (why) {
        Refuse(why, name);
        return nullptr;
    }
    // Writing starts only after OldFields has accepted the whole image, so an image refused there
    // keeps its stored addresses.
    for (uint32_t f : fields)
        AddTo(ZoPtr<void>(f), 0, diff);
    // The header's record address is among the fields just moved, so it must be read after the
    // loop.
    ZoAnimData *a = ZoPtr<ZoAnimData>(h->record);
    if (!ZoAnimDataCheckOld(a, at, hi)) {
        Refuse("tables do not fit the image", name);
        return nullptr;
    }
    return a;
}

// Loads into a memory block of its own, not a pool. On success the block belongs to the caller; on
// refusal it is freed here and null is returned.
ZoAnimV3 *ZoAnimV3Load(const char *name) {
    const ZoFileHandle f = ZoFileOpen(name, 0);
    if (!f)
        return nullptr;
    // The size comes from seeking to the end, after which the position is put back to the start
    // for the read.
    const int size = ZoFileSeek(f, 0, 2);
    ZoFileSeek(f, 0, 0);
    void *block = size > 0 ? ZoMemTryAllocFileLine(size, __FILE__, __LINE__) : nullptr;
    if (!block) {
        ZoFileClose(f);
        return nullptr;
    }
    const int got = ZoFileRead(f, block, size);
    ZoFileClose(f);
    uint8_t *p = static_cast<uint8_t *>(block);
    // The order of the tests matters: a short read or a file below 60 bytes is rejected before its
    // tag and address fields are looked at.
    if (got != size || size < int(kV3Header) || ZoAnimWord(p) != ZOANIM_ANI4 ||
        !ZoAnimV3FixUpWithin(p, ZoAddr(p), p, p + size) || !ZoAnimDataCheck(p, p, p + size)) {
        Refuse("not V3 data that fits its file", name);
        ZO_FREE(block);
        return nullptr;
    }
    return static_cast<ZoAnimV3 *>(block);
}

// The presence bytes come last, so the data ends one byte per node after them: data at 0x300000
// with presence at 0x300400 and 20 nodes is 0x414 bytes long. The address must already be fixed
// up.
int ZoAnimV3BlockSize(const ZoAnimV3 *data) {
    if (!data->presence) {
        ZO_ERROR("Cant calculate anim data block size");
        return 0;
    }
    return int(ZoAddr(data->presence) + data->nodeCount - ZoAddr(data));
}

void *ZoAnimDataRelocate(void **image, uint32_t *cursor) {
    uint8_t *old = static_cast<uint8_t *>(*image);
    const uint32_t word0 = ZoAnimWord(old);
    uint8_t *to = ZoPtr<uint8_t>(ZoAlignUp(*cursor, 16));
    if (word0 == ZOANIM_ANI4 || word0 == ZOANIM_ANI5) {
        const int size = ZoAnimV3BlockSize(reinterpret_cast<ZoAnimV3 *>(old));
        // The old and new places may overlap when an image slides down in its pool, which memmove
        // allows. From here on just the copy is read.
        std::memmove(to, old, size_t(size));
        *cursor = ZoAddr(to) + uint32_t(size);
        const uint32_t diff = ZoAddr(to) - ZoAddr(old);
        AddTo(to, 24, diff);
        for (int f : kV3Fields)
            AddTo(to, f, diff);
        *image = to;
        return to;
    }
    if (word0 == ZOANIM_ANI3) {
        // An "ANI3" image keeps its tag and so no size: it stays where it is.
        ZO_WARNING("ZoAnimDataRelocate: an ANI3 image is not moved");
        return ZoPtr<void>(ZoAnimWord(old, 8));
    }
    // The load replaced the format word by the size, so the first word of an image that is not
    // tagged is its length.
    const uint32_t size = word0;
    std::memmove(to, old, size);
    *image = to;
    *cursor = ZoAddr(to) + size;
    ZoAnimImageHeader *h = reinterpret_cast<ZoAnimImageHeader *>(to);
    // The header's base is where the image lay before this move, so the difference is the distance
    // moved, not the distance from the address in the file.
    const uint32_t diff = ZoAddr(to) - h->base;
    // The record was fixed up at load: it moves by the difference alone (V3
    // data inside a new-format image included, whose fields a fix-up would
    // add its own address to again).
    void *record = h->record ? ZoPtr<void>(h->record + diff) : nullptr;
    if (record && ZoAnimIsV3(record))
        for (int f : kV3Fields)
            AddTo(record, f, diff);
    else if (record)
        FixUpRecord2(static_cast<ZoAnimData2 *>(record), diff);
    h->record = ZoAddr(record);
    // Record and base now describe the new place, which lets the image be moved again later.
    h->base = ZoAddr(to);
    return record;
}

uint32_t ZoAnimFileFormat(const char *name) {
    const ZoFileHandle f = ZoFileOpen(name, 0);
    if (!f)
        return 0xFFFFFFFFu;
    uint32_t head[3] = {};
    const int got = ZoFileRead(f, head, 12);
    ZoFileClose(f);
    // A file too short for one word is reported like a missing one, with 0xFFFFFFFF.
    return got >= 4 ? head[0] : 0xFFFFFFFFu;
}

// ---- Queries ----

bool ZoAnimIsV3(const void *anim) {
    const uint32_t tag = ZoAnimWord(anim);
    return tag == ZOANIM_ANI4 || tag == ZOANIM_ANI5;
}

int ZoAnimDataNumNodes(const void *anim) {
    if (ZoAnimIsV3(anim))
        return static_cast<const ZoAnimV3 *>(anim)->nodeCount;
    return static_cast<const ZoAnimData2 *>(anim)->nodeCount;
}

float ZoAnimDataEndTime(const void *anim) {
    if (ZoAnimIsV3(anim)) {
        const ZoAnimV3 *v = static_cast<const ZoAnimV3 *>(anim);
        return float(v->frameCount + v->firstFrame);
    }
    return static_cast<const ZoAnimData2 *>(anim)->frames;
}

// ---- Time ----

namespace {
void CalcTime(float count, int blockCount, ZoAnimTime *t, float time) {
    float frame;
    if (count <= time) {
        if (count == 1.0f) {
            *t = {1.0f, 1.0f, 0, 1, 0, 0};
            return;
        }
        // Times at or past the end stop 0.01 short of the count, so a key on the last frame is
        // still ahead and can serve as the end of the final interval.
        frame = count - 0.01f;
    } else {
        frame = time < 1.0f ? 1.0f : time;
    }
    // A time that is no number, or a count below 1, evaluates frame 1; a
    // frame past any block count stays a whole number of blocks away.
    if (!(frame >= 1.0f))
        frame = 1.0f;
    // Keeps the conversion to int below within range for very large frame counts.
    frame = std::min(frame, 1.0e7f);
    // Frames start at 1 and come in blocks of 32. Frame 45.5 lies in block (45 - 1) >> 5 = 1, at
    // block time 45.5 - 32 = 13.5.
    int block = (int(frame) - 1) >> 5;
    if (block >= blockCount)
        block = blockCount - 1;
    if (block < 0)
        block = 0;
    t->frame = frame;
    t->block = block;
    t->blockTime = frame - 32.0f * float(block);
    // Continuing with block time 13.5: the bit is 13 - 1 = 12, in mask byte 1. The shift is 12 - 8
    // + 1 = 5, so keyMask is 0x1F and takes in the current frame and those before it in that byte.
    t->frameBit = int(std::floor(t->blockTime)) - 1;
    t->maskByte = (t->frameBit / 8) & 0xFF;
    const int shift = t->frameBit - 8 * (t->frameBit / 8) + 1;
    t->keyMask = shift <= 0 ? 0u : ((1u << shift) - 1u) & 0xFFu;
}
} // namespace

void ZoAnimData2CalcTime(const void *anim, ZoAnimTime *t, float time) {
    // For V3 data just the frame is set; the block and mask members keep whatever they held.
    if (ZoAnimIsV3(anim)) {
        const float frames = static_cast<const ZoAnimV3 *>(anim)->frameCount;
        t->frame = time < 1.0f ? 1.0f : frames <= time ? frames - 0.01f : time;
        return;
    }
    const ZoAnimData2 *a = static_cast<const ZoAnimData2 *>(anim);
    CalcTime(a->frames, a->blockCount, t, time);
}

void ZoAnimDataCalcTime(const ZoAnimData *anim, ZoAnimTime *t, float time) {
    CalcTime(anim->frames, anim->blockCount, t, time);
}

// Counts the keys in the block up to the current frame, one mask bit per frame. Mask 0x1011 with
// byte 1 and keyMask 0x1F gives 2 from the low byte and 1 from the next, so 3.
int ZoAnimMaskCount(uint32_t mask, const ZoAnimTime *t) {
    const uint32_t b = uint32_t(t->maskByte);
    // The mask has four bytes. A frame beyond the last block's 32 frames gives a higher index,
    // which counts no keys and would otherwise shift by 32 bits or more.
    if (b > 3)
        return 0;
    int count = 0;
    for (uint32_t i = 0; i < b; i++)
        count += ZoAnimBitCount[(mask >> (8 * i)) & 0xFF];
    return count + ZoAnimBitCount[(mask >> (8 * b)) & t->keyMask & 0xFF];
}

// ---- Curves ----

float ZoAnimCurveCalcVal(const ZoAnimCurve *curve, const ZoAnimTime *t) {
    // Keys before the first and after the last are held.
    const int c = ZoAnimMaskCount(curve->mask, t);
    // With c keys passed, key c - 1 is the one behind the frame and key c the one ahead. Where
    // both clamp to the same key, d is 0, the tangents vanish and its value is held.
    const int last = curve->keyCount - 1;
    const ZoAnimKey &a = curve->keys[std::clamp(c - 1, 0, last)];
    const ZoAnimKey &b = curve->keys[std::clamp(c, 0, last)];
    if (!(curve->flags & ZOANIM_CURVE_STEP)) {
        const float d = b.frame - a.frame;
        const float u = (t->frame - a.frame) * a.recip;
        return ZoAnimHermite(a.value, b.value, a.tangent * d, b.tangent * d, u);
    }
    // Takes the next key when it is strictly nearer: with keys at 10 and 20, frame 16 gives the
    // later one, while frame 15 is a tie and keeps the earlier. Past the last key there is no next
    // one to compare.
    if ((curve->flags & ZOANIM_CURVE_NEAREST) && c <= last &&
        b.frame - t->frame < t->frame - a.frame)
        return b.value;
    return a.value;
}

namespace {
struct Packed {
    int16_t value;
    int8_t tangent;
    uint8_t frame;
};
struct PackedLong {
    int16_t value;
    int8_t tangent;
    uint8_t spare;
    uint16_t frame;
};
// KeyAt steps through the file's keys by these sizes, so padding added by a changed member would
// misread every key after the first.
static_assert(sizeof(Packed) == 4 && sizeof(PackedLong) == 6);
template <typename T> T KeyAt(const uint8_t *keys, int offset, int index) {
    T k;
    // Copying the bytes lets a key start at any address, whatever the alignment of its type.
    std::memcpy(&k, keys + offset + index * int(sizeof(T)), sizeof(T));
    return k;
}
float F32(const uint8_t *p, int offset) {
    float v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
} // namespace

float ZoAnimCurve2CalcVal(const uint32_t *entry, const ZoAnimTime *t, int keyType) {
    // Types 7 and up read nothing, not even their curve.
    if (keyType > ZOANIMKEYTYPE_PACKED_OFFSET)
        return 0.0f;
    if (keyType == ZOANIMKEYTYPE_NONE) {
        ZO_ERROR("ZoAnimCurve2CalcVal: should have already evaluated ZOANIMKEYTYPE_NONE");
        return 0.0f;
    }
    const ZoAnimCurve2 *curve = ZoPtr<const ZoAnimCurve2>(*entry);
    const uint32_t mask = curve->masks[t->block];
    if (keyType == ZOANIMKEYTYPE_BOOLEAN) {
        // A boolean curve has no keys: the mask bit of the frame is the value itself, with bit 0
        // for the block's first frame. Bits outside the block read as 0.
        const int bit = int(std::floor(t->blockTime)) - 1;
        return bit >= 0 && bit < 32 && ((mask >> bit) & 1) ? 1.0f : 0.0f;
    }
    // firstKey holds the number of keys before this block, and the mask adds those passed within
    // it.
    const int c = curve->firstKey[t->block] + ZoAnimMaskCount(mask, t);
    // A frame before every key holds the first.
    const int ia = c > 0 ? c - 1 : 0, ib = c;
    const uint8_t *k = curve->keys;
    const float tf = t->frame;
    float p0, p1, m0, m1, u;
    switch (keyType) {
    case ZOANIMKEYTYPE_HERMITE: {
        const ZoAnimKey a = KeyAt<ZoAnimKey>(k, 0, ia), b = KeyAt<ZoAnimKey>(k, 0, ib);
        // Hermite keys hold the value before the tangent.
        const float d = b.frame - a.frame;
        u = (tf - a.frame) * a.recip;
        p0 = a.tangent, p1 = b.tangent, m0 = a.value * d, m1 = b.value * d;
        break;
    }
    case ZOANIMKEYTYPE_STEP:
        // Step keys are eight bytes apart with the value first; the key's frame is not needed, as
        // the mask has already chosen it.
        return F32(k, ia * 8);
    case ZOANIMKEYTYPE_PACKED: {
        const Packed a = KeyAt<Packed>(k, 8, ia), b = KeyAt<Packed>(k, 8, ib);
        const float ts = F32(k, 0), vs = F32(k, 4);
        const float f0 = a.frame, d = float(b.frame) - f0;
        // Packed frames start at 0 while time starts at 1, hence the extra 1: between keys at 9
        // and 19, time 15 gives (15 - 1 - 9) / 10 = 0.5. Two keys on one frame give u = 0.
        u = (tf - 1.0f - f0) * (d != 0.0f ? 1.0f / d : 0.0f);
        p0 = a.value * vs, p1 = b.value * vs, m0 = a.tangent * ts * d, m1 = b.tangent * ts * d;
        break;
    }
    case ZOANIMKEYTYPE_PACKED_LONG: {
        const PackedLong a = KeyAt<PackedLong>(k, 18, ia), b = KeyAt<PackedLong>(k, 18, ib);
        // Three floats lead the data: tangent scale, value scale and an offset added to the values
        // but not to the tangents, since shifting a curve does not change its slope.
        const float ts = F32(k, 0), vs = F32(k, 4), vo = F32(k, 8);
        const float f0 = a.frame, d = float(b.frame) - f0;
        // Equal frames would divide by zero: they give the earlier key.
        u = (tf - 1.0f - f0) * (d != 0.0f ? 1.0f / d : 0.0f);
        p0 = a.value * vs + vo, p1 = b.value * vs + vo, m0 = a.tangent * ts * d,
        m1 = b.tangent * ts * d;
        break;
    }
    default: { // ZOANIMKEYTYPE_PACKED_OFFSET
        const Packed a = KeyAt<Packed>(k, 16, ia), b = KeyAt<Packed>(k, 16, ib);
        // The fourth float scales the one-byte frames, so keys can lie beyond frame 255: with a
        // scale of 4, a stored 100 means frame 400.
        const float ts = F32(k, 0), vs = F32(k, 4), vo = F32(k, 8), fs = F32(k, 12);
        const float f0 = a.frame * fs;
        float f1 = b.frame * fs;
        // Keys on the same frame are set one frame apart, which keeps the division below away from
        // zero.
        if (f1 == f0)
            f1 = f0 + 1.0f;
        const float d = f1 - f0;
        u = (tf - 1.0f - f0) / d;
        p0 = a.value * vs + vo, p1 = b.value * vs + vo, m0 = a.tangent * ts * d,
        m1 = b.tangent * ts * d;
        break;
    }
    }
    return ZoAnimHermite(p0, p1, m0, m1, u);
}

// Type 0 means the entry is the constant value itself; for other types it is the address of a
// curve.
float ZoAnimChannel2(const uint32_t *entry, uint8_t keyType, const ZoAnimTime *t) {
    if (!keyType) {
        float v;
        std::memcpy(&v, entry, 4);
        return v;
    }
    return ZoAnimCurve2CalcVal(entry, t, keyType);
}

// A channel the node does not have evaluates to 0. One without a curve takes its value from the
// node's constants.
float ZoAnimChannel(const ZoAnimNode *node, int channel, const ZoAnimTime *t) {
    if (channel >= node->channels)
        return 0.0f;
    if (const ZoAnimCurve *c = node->curves[channel])
        return ZoAnimCurveCalcVal(c, t);
    return node->constants[channel];
}
