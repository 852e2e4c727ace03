/*
 * Builds animation data as byte images in three families: the old format as a stream or as an
 * image with addresses, the new format as an image, and V3 data with offsets, plain or wrapped for
 * relocation. Layout is the common tool: a record is reserved as zeros, the data it refers to is
 * appended, and the record's fields are then filled in by offset. The key helpers pack the curve
 * bytes that the new format copies unchanged. The sample functions at the end produce inputs for
 * the writers, and both walk samples draw on the same WalkChannels so that they describe one
 * motion.
 */
#include "animfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "relocimage.h"

namespace zotools {

namespace {

constexpr uint32_t kAni3 = 0x414E4933, kAni5 = 0x414E4935;
// The bit pattern of the largest finite float. The old stream writes it in place of a constant to
// say that a curve drives the channel, so no constant may have this value.
constexpr uint32_t kMark = 0x7F7FFFFF;

// A little-endian image being laid out; Address() is where an offset lands
// once the image sits at base.
struct Layout {
    AnimBytes b;
    uint32_t base = 0;
    // Pads with zeros, appends and returns the offset of the data. Callers hold offsets rather
    // than pointers because the buffer may move as it grows. Alignment is counted from the start
    // of the image, so addresses are aligned only if base is.
    size_t Add(const void *p, size_t n, size_t align = 4) {
        while (b.size() % align)
            b.push_back(0);
        const size_t at = b.size();
        const uint8_t *s = static_cast<const uint8_t *>(p);
        b.insert(b.end(), s, s + n);
        return at;
    }
    // Reserves a record to be filled with Set or Address; a field not filled later stays 0.
    size_t Zero(size_t n, size_t align = 4) {
        const AnimBytes z(n, 0);
        return Add(z.data(), n, align);
    }
    template <typename T> size_t Put(const T &v, size_t align = 4) {
        return Add(&v, sizeof(T), align);
    }
    // Overwrites bytes already laid out and never extends the image. The type of v decides how
    // many bytes change, which is why callers cast their values.
    template <typename T> void Set(size_t at, const T &v) { std::memcpy(&b[at], &v, sizeof(T)); }
    // With base 0x1000 and target 12 the field receives 0x100C.
    void Address(size_t field, size_t target) { Set(field, uint32_t(base + target)); }
};

void PutStream32(AnimBytes *out, uint32_t v) {
    for (int i = 0; i < 4; i++)
        out->push_back(uint8_t(v >> (8 * i)));
}
void PutStreamF(AnimBytes *out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutStream32(out, v);
}

// The curves a block's nodes use, in node and channel order.
std::vector<const OldAnimCurve *> UsedCurves(const OldAnimBlock &k) {
    // A curve used by two channels appears twice. The pointers lead into the block and hold only
    // while its curves are left alone.
    std::vector<const OldAnimCurve *> used;
    for (size_t n = 0; n < k.nodes.size(); n++) {
        if (n < k.present.size() && !k.present[n])
            continue;
        for (int c : k.nodes[n].curves)
            if (c >= 0)
                used.push_back(&k.curves[size_t(c)]);
    }
    return used;
}
bool Present(const OldAnimBlock &k, size_t n) {
    // Nodes past the end of the list count as present, so an empty list means that none is left
    // out.
    return n >= k.present.size() || k.present[n];
}

} // namespace

AnimBytes WriteOldAnimStream(const OldAnim &a) {
    AnimBytes out;
    // The length counts the terminator; 0 means no name, and nothing follows it.
    PutStream32(&out, a.name.empty() ? 0 : uint32_t(a.name.size() + 1));
    if (!a.name.empty())
        out.insert(out.end(), a.name.c_str(), a.name.c_str() + a.name.size() + 1);
    PutStreamF(&out, a.frames);
    PutStream32(&out, uint32_t(a.blocks.size()));
    for (const OldAnimBlock &k : a.blocks) {
        PutStream32(&out, uint32_t(k.nodes.size()));
        const auto used = UsedCurves(k);
        // Keys are counted once per use. The first block of OldAnimSample has curves of 2, 1 and 2
        // keys, so it writes 5 keys and 3 curves.
        uint32_t keys = 0;
        for (const OldAnimCurve *c : used)
            keys += uint32_t(c->keys.size());
        PutStream32(&out, keys);
        for (const OldAnimCurve *c : used)
            for (const AnimKey &key : c->keys)
                for (float f : {key.frame, key.recip, key.tangent, key.value})
                    PutStreamF(&out, f);
        PutStream32(&out, uint32_t(used.size()));
        for (const OldAnimCurve *c : used) {
            PutStream32(&out, c->mask);
            PutStream32(&out, 0); // the key address, not read back
            PutStream32(&out, uint32_t(c->keys.size()));
            PutStream32(&out, c->flags);
        }
        for (size_t n = 0; n < k.nodes.size(); n++) {
            const OldAnimNode &node = k.nodes[n];
            if (!Present(k, n)) {
                // An absent node is a single zero byte with no flags after it. A present node
                // needs at least one constant, or its count would look the same.
                out.push_back(0);
                continue;
            }
            out.push_back(uint8_t(node.constants.size()));
            PutStream32(&out, node.flags);
            for (size_t c = 0; c < node.constants.size(); c++) {
                // The mark carries no index: marked channels pair up with the curves above purely
                // by order. A node must therefore not name a curve beyond its last constant, since
                // UsedCurves would list it without a mark. Channels past the end of curves are
                // plain constants.
                const bool curve = c < node.curves.size() && node.curves[c] >= 0;
                if (curve)
                    PutStream32(&out, kMark);
                else
                    PutStreamF(&out, node.constants[c]);
            }
        }
    }
    return out;
}

AnimBytes WriteOldAnimImage(const OldAnim &a, uint32_t base) {
    Layout l;
    l.base = base;
    l.Put(uint32_t(1));
    l.Put(base);
    // The 12-byte head ends with the address of the record, which can be set only once the record
    // has been laid out.
    const size_t recordField = l.Put(uint32_t(0));
    const size_t record = l.Zero(16);
    l.Address(recordField, record);
    l.Set(record, a.frames);
    l.Set(record + 8, int32_t(a.blocks.size()));
    // An unnamed animation keeps 0 in the name field. The name itself is unaligned; the next item
    // pads up to four bytes again.
    if (!a.name.empty())
        l.Address(record + 4, l.Add(a.name.c_str(), a.name.size() + 1, 1));
    // The address table is reserved in one piece before the blocks, because its entries must be
    // adjacent while the blocks vary in size.
    const size_t blocks = l.Zero(4 * a.blocks.size());
    l.Address(record + 12, blocks);
    for (size_t bi = 0; bi < a.blocks.size(); bi++) {
        const OldAnimBlock &k = a.blocks[bi];
        // Only the first 12 bytes are filled: the node count, the curve count and the address of
        // the node table. The rest stays zero.
        const size_t block = l.Zero(20);
        l.Address(blocks + 4 * bi, block);
        l.Set(block, int32_t(k.nodes.size()));
        l.Set(block + 4, int32_t(UsedCurves(k).size()));
        const size_t nodes = l.Zero(4 * k.nodes.size());
        l.Address(block + 8, nodes);
        for (size_t n = 0; n < k.nodes.size(); n++) {
            // The node's entry in the address table stays 0.
            if (!Present(k, n))
                continue;
            const OldAnimNode &src = k.nodes[n];
            const size_t node = l.Zero(16);
            l.Address(nodes + 4 * n, node);
            l.Set(node, src.flags);
            l.Set(node + 12, uint8_t(src.constants.size()));
            const size_t constants = l.Add(src.constants.data(), 4 * src.constants.size());
            l.Address(node + 4, constants);
            // One address per constant, 0 where the constant holds.
            const size_t curves = l.Zero(4 * src.constants.size());
            l.Address(node + 8, curves);
            for (size_t c = 0; c < src.curves.size() && c < src.constants.size(); c++) {
                if (src.curves[c] < 0)
                    continue;
                const OldAnimCurve &cv = k.curves[size_t(src.curves[c])];
                // Each use lays out its own copy of the curve, in step with the count from
                // UsedCurves.
                const size_t curve = l.Zero(16);
                l.Address(curves + 4 * c, curve);
                l.Set(curve, cv.mask);
                l.Set(curve + 8, int32_t(cv.keys.size()));
                l.Set(curve + 12, cv.flags);
                // Keys are copied as they lie in memory, 16 bytes each, so AnimKey's layout is
                // part of this format.
                l.Address(curve + 4, l.Add(cv.keys.data(), 16 * cv.keys.size()));
            }
        }
    }
    return l.b;
}

// ---- New format ----

AnimBytes WriteNewAnimImage(const NewAnim &a, bool ani3, uint32_t base) {
    Layout l;
    l.base = base;
    l.Put(ani3 ? kAni3 : uint32_t(2));
    l.Put(base);
    const size_t recordField = l.Put(uint32_t(0));
    const size_t record = l.Zero(24);
    l.Address(recordField, record);
    l.Set(record, a.frames);
    l.Set(record + 4, a.nodes);
    l.Set(record + 6, a.channels);
    l.Set(record + 8, a.blocks);
    const size_t n = a.entries.size();
    // Each entry has four bytes that hold either the constant itself or the address of a curve;
    // the type byte at the same index tells which.
    const size_t table = l.Zero(4 * n);
    l.Address(record + 12, table);
    std::vector<uint8_t> types;
    for (const auto &e : a.entries)
        types.push_back(e.type);
    // With no entries the address of the types stays 0, as does that of the flags when there are
    // none.
    if (n)
        l.Address(record + 16, l.Add(types.data(), n, 1));
    if (!a.flags.empty())
        l.Address(record + 20, l.Add(a.flags.data(), a.flags.size(), 1));
    for (size_t i = 0; i < n; i++) {
        const NewAnimChannel &e = a.entries[i];
        if (!e.type) {
            l.Set(table + 4 * i, e.constant);
            continue;
        }
        const size_t curve = l.Zero(12);
        l.Address(table + 4 * i, curve);
        l.Address(curve, l.Add(e.masks.data(), 4 * e.masks.size()));
        l.Address(curve + 4, l.Add(e.firstKey.data(), 2 * e.firstKey.size(), 2));
        // A curve without keys still gets a nonzero address: the next aligned offset, with no
        // bytes of its own behind it.
        l.Address(curve + 8, e.keys.empty() ? l.Zero(0) : l.Add(e.keys.data(), e.keys.size()));
    }
    return l.b;
}

namespace {
void Append(AnimBytes *out, const void *p, size_t n) {
    const uint8_t *s = static_cast<const uint8_t *>(p);
    out->insert(out->end(), s, s + n);
}
template <typename T> void Append(AnimBytes *out, const T &v) {
    // Copies sizeof(T) bytes, so the casts at the callers fix the width of each field.
    Append(out, &v, sizeof(T));
}
AnimBytes Header(std::initializer_list<float> values, size_t to) {
    AnimBytes out;
    for (float f : values)
        Append(&out, f);
    // Fills the header with zeros up to the offset where the keys must begin.
    out.resize(to, 0);
    return out;
}
AnimBytes Packed4(AnimBytes out, const std::vector<std::array<int, 3>> &keys) {
    // Four bytes per key: {100, 3, 9} becomes 64 00 03 09 in hex on a little-endian host.
    for (const auto &k : keys) {
        Append(&out, int16_t(k[0]));
        Append(&out, int8_t(k[1]));
        Append(&out, uint8_t(k[2]));
    }
    return out;
}
} // namespace

AnimBytes HermiteKeys(const std::vector<AnimKey> &keys) {
    AnimBytes out;
    // The value comes before the tangent here, while the old stream writes the tangent first.
    for (const AnimKey &k : keys)
        for (float f : {k.frame, k.recip, k.value, k.tangent})
            Append(&out, f);
    return out;
}

AnimBytes PackedKeys(float ts, float vs, const std::vector<std::array<int, 3>> &keys) {
    return Packed4(Header({ts, vs}, 8), keys);
}

AnimBytes PackedLongKeys(float ts, float vs, float vo,
                         const std::vector<std::array<int, 3>> &keys) {
    // Three floats take 12 bytes, and the keys begin at 18. Each key has six bytes, as its third
    // number is 16 bits wide here: {100, 3, 9} becomes 64 00 03 00 09 00.
    AnimBytes out = Header({ts, vs, vo}, 18);
    for (const auto &k : keys) {
        Append(&out, int16_t(k[0]));
        Append(&out, int8_t(k[1]));
        Append(&out, uint8_t(0));
        Append(&out, uint16_t(k[2]));
    }
    return out;
}

AnimBytes PackedOffsetKeys(float ts, float vs, float vo, float fs,
                           const std::vector<std::array<int, 3>> &keys) {
    return Packed4(Header({ts, vs, vo, fs}, 16), keys);
}

AnimBytes StepKeys(const std::vector<float> &values) {
    AnimBytes out;
    for (float v : values) {
        // Each step takes eight bytes, its value and a zero word.
        Append(&out, v);
        Append(&out, uint32_t(0));
    }
    return out;
}

// ---- V3 ----

uint32_t V3Rows(uint16_t samples) {
    // top is the last sample an interpolation can start from. A row covers four samples and needs
    // the next row as its far end, hence top / 4 + 2 rows; if top is the last of its four, the
    // sample after it lies in the next row, which needs one more. For 9 samples top is 7, giving 1
    // + 3 = 4 rows; for 6 it is 4, giving 3.
    const int top = samples > 1 ? int(float(samples) - 1.0001f) : 0;
    return uint32_t(top / 4) + (top % 4 == 3 ? 3 : 2);
}

namespace {
// Bytes per row for codes 0 to 8. LayV3 adds these up for the stride, so Slice must produce
// exactly as many.
constexpr uint8_t kWidth[9] = {3, 4, 4, 3, 4, 3, 4, 8, 4};

AnimBytes Slice(const V3Channel &c, uint32_t row) {
    std::array<uint32_t, 5> r = {0, 0, 0, 0, 0};
    if (row < c.rows.size())
        r = c.rows[row];
    else if (!c.rows.empty())
        r[0] = c.rows.back()[0];
    AnimBytes out;
    if (c.code == 6) {
        // Eight bits of base and four fields of six bits fill the word exactly: 8 + 4 * 6 = 32.
        uint32_t w = r[0] & 0xFF;
        for (int k = 0; k < 4; k++)
            w |= (r[1 + k] & 63) << (8 + 6 * k);
        Append(&out, w);
    } else if (c.code == 7) {
        // The fourth 12-bit number has no word of its own; its three nibbles fill the top bits of
        // the other three. The row {1000, 0, 1365, 2730, 4095} gives 1000, 0xF000, 0xF555 and
        // 0xFAAA.
        const uint32_t q3 = r[4];
        Append(&out, uint16_t(r[0]));
        Append(&out, uint16_t((r[1] & 0xFFF) | (q3 & 0xF) << 12));
        Append(&out, uint16_t((r[2] & 0xFFF) | ((q3 >> 4) & 0xF) << 12));
        Append(&out, uint16_t((r[3] & 0xFFF) | ((q3 >> 8) & 0xF) << 12));
    } else {
        for (int k = 0; k < 4; k++)
            out.push_back(uint8_t(r[1 + k]));
        // Codes with a width of 3 lose the fourth byte, and codes 9 to 15 yield nothing, as in the
        // stride.
        out.resize(c.code <= 8 ? kWidth[c.code] : 0, 0);
    }
    return out;
}

// Lays the V3 data out with its address fields as offsets from its start;
// fields lists those offsets' positions.
AnimBytes LayV3(const V3Anim &a, uint32_t tag, std::vector<std::pair<size_t, size_t>> *fields) {
    Layout l;
    const size_t head = l.Zero(60);
    l.Set(head, tag);
    // The header sits at offset 0, so field offsets are written directly. The members' own types
    // set the widths.
    l.Set(4, a.nodes);
    l.Set(6, a.samples);
    l.Set(10, a.frames);
    l.Set(12, a.channels);
    l.Set(14, a.firstFrame);
    l.Set(16, a.endOffset);
    l.Set(17, a.constBias);
    l.Set(28, a.constOffset);
    l.Set(32, a.constScale);
    std::vector<float> pairs;
    uint16_t stride = 0;
    for (const V3Channel &c : a.entries) {
        // Codes from 16 up name a constant, code minus 16, and take no room in the rows. Only
        // codes 6 and 7 add a scale and offset pair, in entry order.
        if (c.code < 16) {
            stride = uint16_t(stride + (c.code <= 8 ? kWidth[c.code] : 0));
            if (c.code == 6 || c.code == 7)
                pairs.push_back(c.scale), pairs.push_back(c.offset);
        }
    }
    l.Set(8, stride);
    // Each offset is also noted for WriteAni5Image, which turns it into a pointer. Parts that are
    // left out stay 0 and are not noted.
    auto field = [&](size_t at, size_t target) {
        l.Set(at, uint32_t(target));
        fields->push_back({at, target});
    };
    if (!pairs.empty())
        field(36, l.Add(pairs.data(), 4 * pairs.size()));
    if (!a.constants.empty())
        field(40, l.Add(a.constants.data(), 2 * a.constants.size(), 2));
    std::vector<uint16_t> codes;
    std::vector<uint8_t> holds;
    for (const V3Channel &c : a.entries)
        codes.push_back(c.code), holds.push_back(c.hold);
    if (!codes.empty()) {
        field(44, l.Add(codes.data(), 2 * codes.size(), 2));
        // The holds have no offset field; they lie directly behind the codes and must stay there.
        l.Add(holds.data(), holds.size(), 1);
    }
    if (stride) {
        AnimBytes stream;
        // The stream goes row by row, with a slice of each animated channel in every row, so row r
        // starts at r * stride. V3AnimSample has a stride of 32 and 4 rows, 128 bytes in all.
        for (uint32_t r = 0; r < V3Rows(a.samples); r++)
            for (const V3Channel &c : a.entries)
                if (c.code < 16) {
                    const AnimBytes s = Slice(c, r);
                    stream.insert(stream.end(), s.begin(), s.end());
                }
        field(48, l.Add(stream.data(), stream.size()));
    }
    field(52, l.Add(a.presence.data(), a.presence.size(), 1));
    return l.b;
}
} // namespace

AnimBytes WriteV3Anim(const V3Anim &a) {
    std::vector<std::pair<size_t, size_t>> fields;
    return LayV3(a, a.tag, &fields);
}

AnimBytes WriteAni5Image(const V3Anim &a) {
    std::vector<std::pair<size_t, size_t>> fields;
    // The tag is always kAni5 here; a.tag is not used.
    const AnimBytes data = LayV3(a, kAni5, &fields);
    RelocImageWriter w;
    w.Add(data.data(), data.size());
    for (const auto &[at, target] : fields)
        w.Pointer(at, target);
    return w.Image();
}

V3Channel V3Code6(const std::vector<float> &samples) {
    V3Channel c;
    c.code = 6;
    // The samples must not be empty, since the smallest and largest are read at once.
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    c.offset = *lo;
    // Flat samples get the scale 1, which avoids a division by zero in level.
    c.scale = *hi > *lo ? (*hi - *lo) / 255.0f : 1.0f;
    auto level = [&](size_t s) {
        // Samples past the end repeat the last one, so the closing rows have something to refer
        // to.
        const float v = samples[std::min(s, samples.size() - 1)];
        return std::clamp((v - c.offset) / c.scale, 0.0f, 255.0f);
    };
    for (uint32_t g = 0; g < V3Rows(uint16_t(samples.size())); g++) {
        // A row stores sample 4g and, for the three samples after it, how far each lies on the way
        // to sample 4g + 4, in 63 steps. For {0, 1, 2, 3, 4, ...} row 0 runs from 0 to 255; sample
        // 1 is at 63.75, so it gets 15.75, rounded to 16.
        const uint32_t b = uint32_t(std::lround(level(4 * g)));
        const uint32_t next = uint32_t(std::lround(level(4 * g + 4)));
        std::array<uint32_t, 5> row = {b, 0, 0, 0, 0};
        // When both ends round to the same level there is no span to divide, and the samples
        // between take that level. A sample outside the span is clamped to its nearer end.
        for (int k = 1; k < 4 && next != b; k++) {
            const float q =
                (level(4 * g + size_t(k)) - float(b)) / (float(next) - float(b)) * 63.0f;
            row[1 + size_t(k)] = uint32_t(std::clamp(std::lround(q), 0l, 63l));
        }
        c.rows.push_back(row);
    }
    return c;
}

OldAnim OldAnimSample() {
    OldAnim a;
    a.name = "sample";
    a.frames = 40;
    for (int b = 0; b < 2; b++) {
        OldAnimBlock k;
        // The second node is missing from the second block, which exercises the absent case in
        // both writers.
        k.present = {true, b == 0};
        OldAnimNode n;
        n.flags = 1 | 2 | 8 | 16;
        n.constants = {1, 2, 3, 0, 0, 0, 1, 1, 1};
        n.curves = {-1, 0, -1, -1, -1, 1, 2, -1, -1};
        k.nodes = {n, n};
        k.nodes[1].curves.assign(9, -1);
        // Blocks span 32 frames, and bit i of a mask marks a key on frame f + 1 + i: 0x80000001
        // goes with keys on f + 1 and f + 32, and 0x10001 with f + 1 and f + 17.
        const float f = float(32 * b);
        k.curves.push_back({0x80000001u, 0, {{f + 1, 1.0f / 31, 0, 0}, {f + 32, 0, 0.5f, 31}}});
        k.curves.push_back({0x1u, 1, {{f + 1, 0, 0, 0.5f}}});
        k.curves.push_back({0x10001u, 3, {{f + 1, 0, 0, 1}, {f + 17, 0, 0, 2}}});
        a.blocks.push_back(k);
    }
    return a;
}

NewAnim NewAnimSample() {
    NewAnim a;
    a.frames = 40;
    a.nodes = 1;
    a.blocks = 2;
    a.flags = {1 | 8 | 16 | 32};
    const std::vector<std::array<int, 3>> packed = {{0, 0, 0}, {100, 3, 9}, {-50, -2, 39}};
    auto curve = [](uint8_t type, AnimBytes keys) {
        NewAnimChannel c;
        c.type = type;
        // One mask per block of 32 frames: bits 0 and 9 are frames 1 and 10, and bit 7 of the
        // second is frame 40. The first block has two keys, so the second starts at key 2.
        c.masks = {0x201, 0x80};
        c.firstKey = {0, 2};
        c.keys = std::move(keys);
        return c;
    };
    a.entries.push_back({});
    a.entries.push_back(
        curve(1, HermiteKeys({{1, 0.1f, 0, 0}, {10, 1.0f / 30, 1, 2}, {40, 0, 0, 3}})));
    a.entries.push_back(curve(2, PackedKeys(0.01f, 0.1f, packed)));
    a.entries.push_back(curve(3, StepKeys({1, 2, 3})));
    // Types 4 and 7 carry masks but no key bytes.
    a.entries.push_back(curve(4, {}));
    a.entries.push_back(curve(5, PackedLongKeys(0.01f, 0.1f, 1, packed)));
    a.entries.push_back(curve(6, PackedOffsetKeys(0.01f, 0.1f, 1, 1, packed)));
    a.entries.push_back(curve(7, {}));
    NewAnimChannel one;
    one.constant = 1;
    a.entries.push_back(one);
    return a;
}

V3Anim V3AnimSample() {
    V3Anim a;
    a.samples = 9, a.frames = 9, a.nodes = 2;
    a.constants = {500, 0, 7, 3, 1000};
    a.constScale = 0.01f, a.constOffset = -1.0f;
    V3Channel c6 = V3Code6({0, 1, 2, 3, 4, 3, 2, 1, 0});
    V3Channel c7;
    c7.code = 7, c7.scale = 0.01f;
    // Only two of the four rows are given; Slice fills the others from the last one.
    c7.rows = {{1000, 0, 1365, 2730, 4095}, {4000, 5, 6, 7, 8}};
    V3Channel c8;
    c8.code = 8;
    c8.rows = {{0, 0, 1, 2, 3}, {0, 4, 3, 2, 1}};
    V3Channel k;
    for (int n = 0; n < 2; n++) {
        a.entries.push_back(c6);
        a.entries.push_back(c7);
        a.entries.push_back(c8);
        for (int c = 3; c < 9; c++) {
            // The constant channels share indices 0 to 3, so several channels read the same
            // constant.
            k.code = uint16_t(16 + c % 4);
            k.hold = uint8_t(c & 1);
            a.entries.push_back(k);
        }
        a.presence.push_back(uint8_t(n ? 0x02 : 0x0B));
    }
    return a;
}

namespace {

// The walk's channels, node-major, nine per joint: a constant, or 33 samples
// over the 32 frames of the cycle (sample 32 closes it).
struct WalkChannel {
    float constant = 0;
    std::vector<float> samples; // empty: the constant
};

std::vector<WalkChannel> WalkChannels(int joints) {
    auto wave = [](float amplitude, float phase, int cycles = 1) {
        WalkChannel c;
        // Sample 32 lies a whole number of turns after sample 0, so the cycle closes only if
        // cycles is an integer.
        for (int i = 0; i < 33; i++)
            c.samples.push_back(amplitude *
                                std::sin(6.2831853f * float(cycles * i) / 32.0f + phase));
        return c;
    };
    auto constant = [](float v) {
        WalkChannel c;
        c.constant = v;
        return c;
    };
    std::vector<WalkChannel> out;
    for (int j = 0; j < joints; j++) {
        // The root bobs twice a cycle and sways; the limbs hang where the
        // object's rest pose puts them and swing in turn.
        const bool root = j == 0;
        const float x = j == 1 ? 1.5f : 0.0f, y = root ? 0.0f : j == 1 ? 0.5f : -1.5f;
        out.push_back(constant(x));
        out.push_back(root ? wave(0.05f, 0.0f, 2) : constant(y));
        out.push_back(constant(0.0f));
        // Odd and even joints swing half a turn apart.
        out.push_back(root ? constant(0.0f) : wave(0.5f, j % 2 ? 0.0f : 3.14159265f));
        out.push_back(root ? wave(0.1f, 0.0f) : constant(0.0f));
        out.push_back(constant(0.0f));
        for (int s = 0; s < 3; s++)
            out.push_back(constant(1.0f));
    }
    return out;
}

} // namespace

V3Anim SampleWalkV3(int joints) {
    V3Anim a;
    a.samples = 33;
    a.frames = 33;
    a.nodes = uint16_t(joints);
    // Constants in thousandths about zero.
    a.constScale = 0.001f;
    // Stored numbers run from 0 to 65535, which covers -32.768 to 32.767; 0 is stored as 32768 and
    // 1 as 33768.
    a.constOffset = -32.768f;
    for (const WalkChannel &w : WalkChannels(joints)) {
        if (!w.samples.empty()) {
            a.entries.push_back(V3Code6(w.samples));
            continue;
        }
        a.constants.push_back(uint16_t(std::lround((w.constant + 32.768f) / 0.001f)));
        V3Channel c;
        // The constant has just been added, so its index is the size minus one. Equal constants
        // are not shared.
        c.code = uint16_t(16 + a.constants.size() - 1);
        a.entries.push_back(c);
    }
    a.presence.assign(size_t(joints), uint8_t(0x01 | 0x02));
    return a;
}

OldAnim SampleWalkOld(int joints) {
    OldAnim a;
    a.name = "walk";
    a.frames = 33;
    OldAnimBlock b;
    b.present.assign(size_t(joints), true);
    const std::vector<WalkChannel> channels = WalkChannels(joints);
    for (int j = 0; j < joints; j++) {
        OldAnimNode n;
        n.flags = 1 | 2;
        for (int c = 0; c < 9; c++) {
            const WalkChannel &w = channels[size_t(9 * j + c)];
            // Animated channels store a constant as well, which keeps constants and curves at nine
            // entries each.
            n.constants.push_back(w.constant);
            if (w.samples.empty()) {
                n.curves.push_back(-1);
                continue;
            }
            // A key on every frame of the block, sloped as the samples run.
            OldAnimCurve k;
            k.mask = 0xFFFFFFFFu;
            for (size_t i = 0; i < 32; i++) {
                // The slope is half the difference between both neighbours. Frame 0 takes sample
                // 31 as its left neighbour because the cycle wraps, and sample 32 serves only the
                // slope of the last key.
                const float slope = (w.samples[i + 1] - w.samples[i ? i - 1 : 31]) * 0.5f;
                // Frames count from 1, and 1.0 is the reciprocal of the one-frame gap to the next
                // key.
                k.keys.push_back({float(i + 1), 1.0f, slope, w.samples[i]});
            }
            // The index is taken before the curve is added, so it names the curve stored next.
            n.curves.push_back(int(b.curves.size()));
            b.curves.push_back(k);
        }
        b.nodes.push_back(n);
    }
    a.blocks.push_back(b);
    return a;
}

} // namespace zotools
