/*
 * Builds scene files and the self-relative display images inside them, and offers helpers that
 * walk and alter finished files. GscWriter appends each chunk to one growing buffer, so chunks
 * land in call order, and the setters that need alignment first put in a filler chunk.
 * SelfRelImage hands out offsets from its own start, which callers then link with Pointer; links
 * to places elsewhere in the file wait until the image's position is known. The display functions
 * at the end lay out an item list first and then the block records that point into it.
 */
#include "gscfile.h"

#include <cassert>
#include <cstring>

namespace zotools {

namespace {

void Put32(std::vector<uint8_t> *out, uint32_t v) {
    const auto *b = reinterpret_cast<const uint8_t *>(&v);
    out->insert(out->end(), b, b + 4);
}
void PutF(std::vector<uint8_t> *out, float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    Put32(out, w);
}
void PutBytes(std::vector<uint8_t> *out, const std::vector<uint8_t> &b) {
    out->insert(out->end(), b.begin(), b.end());
}
void Fill(std::vector<uint8_t> *out, size_t n) {
    out->insert(out->end(), n, 0);
}
// Filler so that base + out->size() + after is a multiple of align.
size_t PadFor(size_t at, size_t align) {
    // The outer remainder turns a full step into none: at 20 with align 16 gives 12, and at 32
    // gives 0 instead of 16.
    return (align - at % align) % align;
}

} // namespace

// Alignment counts from phase_, the image's assumed start, while the returned offset counts from
// the image's first byte. With a phase of 8, adding on 16 to an empty image returns 8.
size_t SelfRelImage::Add(const void *bytes, size_t size, size_t align) {
    data_.resize(data_.size() + PadFor(phase_ + data_.size(), align), 0);
    const size_t at = data_.size();
    const auto *b = static_cast<const uint8_t *>(bytes);
    data_.insert(data_.end(), b, b + size);
    return at;
}

size_t SelfRelImage::Reserve(size_t size, size_t align) {
    data_.resize(data_.size() + PadFor(phase_ + data_.size(), align), 0);
    const size_t at = data_.size();
    data_.resize(at + size, 0);
    return at;
}

void SelfRelImage::Set(size_t at, uint32_t value) {
    assert(at + 4 <= data_.size());
    std::memcpy(&data_[at], &value, 4);
}

void SelfRelImage::SetFloat(size_t at, float value) {
    uint32_t w;
    std::memcpy(&w, &value, 4);
    Set(at, w);
}

// The stored value is the distance from the field itself, not from the image's start: a field at
// 100 with its target at 40 holds -60. Moving the whole image keeps such links valid.
void SelfRelImage::Pointer(size_t field, size_t target) {
    Set(field, uint32_t(int32_t(target) - int32_t(field)));
}

// Only noted here, because the distance depends on where the image ends up in the file; BytesAt
// fills the word in.
void SelfRelImage::FilePointer(size_t field, size_t fileOffset) {
    assert(field + 4 <= data_.size());
    filePointers_.emplace_back(field, fileOffset);
}

// The links are patched into a copy, so one image can be placed at several offsets. For an image
// at 1000, a field at 8 and a target at file offset 500, the word is -508.
std::vector<uint8_t> SelfRelImage::BytesAt(size_t fileOffset) const {
    std::vector<uint8_t> out = data_;
    for (const auto &[field, target] : filePointers_) {
        const uint32_t v = uint32_t(int32_t(target) - int32_t(fileOffset + field));
        std::memcpy(&out[field], &v, 4);
    }
    return out;
}

void PutQw(std::vector<uint8_t> *out, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    for (uint32_t v : {a, b, c, d})
        for (int i = 0; i < 4; i++)
            out->push_back(uint8_t(v >> (8 * i)));
}

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The id takes the top four bits and qwc is not masked, so it must stay below bit 28 or it would
// change the id. The two zero words fill the tag up to 16 bytes.
void PutTag(std::vector<uint8_t> *out, uint32_t id, uint32_t qwc, uint32_t address) {
    Put32(out, (id << 28) | qwc);
    Put32(out, address);
    Put32(out, 0);
    Put32(out, 0);
}

// The fixed header is 16 bytes, or 128 with the extra block, so the first chunk starts on 16
// either way.
GscWriter::GscWriter(int32_t version, bool extra) {
    Fill(&bytes_, 8); // the outer header, written by Bytes
    Put32(&bytes_, uint32_t(version));
    Put32(&bytes_, extra ? 1 : 0);
    if (extra)
        Fill(&bytes_, 112);
}

// Returns the byte offset of the name in the table, which is what specials and splines store.
// Equal names are not merged, and a name added after NameTable is not in the chunk already
// written.
int32_t GscWriter::Name(const std::string &name) {
    const int32_t at = int32_t(names_.size());
    names_ += name;
    names_.push_back('\0');
    return at;
}

// Makes the next chunk's contents start at phase modulo 128. For contents due at 24 and phase 8,
// the pad is 112, which moves them to 136. It must run directly before the chunk it serves, since
// a chunk in between would shift the position again.
void GscWriter::AlignNext(size_t phase) {
    size_t pad = PadFor(NextContents() + 128 - phase % 128, 128);
    if (!pad)
        return;
    // A filler chunk is at least 16 bytes and keeps the 16-byte rhythm.
    while (pad < 16)
        pad += 128;
    // The chunk's own 8-byte header is part of the pad.
    Chunk("PAD0", std::vector<uint8_t>(pad - 8, 0));
}

// The stored size covers the 8-byte header and the trailing filler, so adding it to a chunk's
// start gives the next one. Contents of 20 bytes make 28, padded to 32, and negativeSize stores
// that as -32. The size is patched in last because the filler isn't known before.
void GscWriter::Chunk(const std::string &id, const std::vector<uint8_t> &contents,
                      bool negativeSize) {
    assert(id.size() == 4);
    const size_t start = bytes_.size();
    bytes_.insert(bytes_.end(), id.begin(), id.end());
    Put32(&bytes_, 0);
    PutBytes(&bytes_, contents);
    Fill(&bytes_, PadFor(bytes_.size(), 16));
    const int32_t size = int32_t(bytes_.size() - start);
    const int32_t stored = negativeSize ? -size : size;
    std::memcpy(&bytes_[start + 4], &stored, 4);
}

void GscWriter::NameTable() {
    std::vector<uint8_t> c;
    // Holds the length of the names without the chunk's filler.
    Put32(&c, uint32_t(names_.size()));
    c.insert(c.end(), names_.begin(), names_.end());
    Chunk("NTBL", c);
}

void GscWriter::TextureSet(const std::vector<GscTexture> &textures, const char *id) {
    // The skips below are computed from this position, so no chunk may be written between here and
    // the Chunk call.
    const size_t base = NextContents();
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(textures.size()));
    Put32(&c, 0);
    textureAt_.clear();
    for (const GscTexture &t : textures) {
        Put32(&c, uint32_t(t.image.size()));
        size_t skip = size_t(t.skip);
        if (t.skip < 0) { // the image on 128, as its level packets need
            // The 4 is the skip word still to be written. If that word would end at 40, the skip
            // is 88 and the image starts at 128.
            skip = PadFor(base + c.size() + 4, 128);
            // A skip of 0 would bring the 8 filler bytes below and push the image off its
            // boundary, so a full 128 is used instead.
            if (!skip)
                skip = 128;
        }
        Put32(&c, uint32_t(skip));
        Fill(&c, skip ? skip : 8);
        // File offsets of the images of this set alone, as the list is cleared on each call.
        textureAt_.push_back(base + c.size());
        PutBytes(&c, t.image);
    }
    Chunk(id, c);
}

void GscWriter::MaterialSet(const std::vector<std::vector<uint8_t>> &records, const char *id) {
    AlignNext(8); // records on 16
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(records.size()));
    Put32(&c, 0);
    for (const auto &r : records) {
        // 464 is a multiple of 16, so once the first record is aligned the later ones are too.
        assert(r.size() == 464);
        PutBytes(&c, r);
    }
    Chunk(id, c);
}

void GscWriter::ObjectSet(const std::vector<GscObject> &objects, bool mix) {
    const size_t base = NextContents();
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(objects.size()));
    Put32(&c, mix ? 1 : 0);
    for (const GscObject &o : objects) {
        Put32(&c, uint32_t(o.flags));
        Fill(&c, 12);
        Put32(&c, uint32_t(o.type));
        // The type picks one of two bodies, geometry or face-on records; the bounds after them are
        // common to both.
        if (o.type == 0) {
            Put32(&c, uint32_t(o.geoms.size()));
            for (float v : o.offset)
                PutF(&c, v);
            Put32(&c, uint32_t(o.extra));
            Fill(&c, 8);
            for (const GscGeom &g : o.geoms) {
                Put32(&c, 0);
                // The skip puts the stream, after its size word, on 128.
                const size_t afterSkip = base + c.size() + 8;
                // Worked out afresh for each geometry, so a stream may have any length. If the
                // skip would begin at 100, it is 24: the size word sits at 124 and the stream at
                // 128.
                const size_t skip = PadFor(afterSkip + 4, 128);
                Put32(&c, uint32_t(skip));
                Put32(&c, uint32_t(g.material));
                Fill(&c, skip);
                Put32(&c, uint32_t(g.stream.size()));
                PutBytes(&c, g.stream);
            }
        } else {
            Put32(&c, uint32_t(o.faceOns.size()));
            for (float v : o.lod)
                PutF(&c, v);
            for (const GscFaceOn &f : o.faceOns) {
                Put32(&c, uint32_t(f.material));
                Put32(&c, uint32_t(f.value));
                PutF(&c, f.fvalue);
                Put32(&c, uint32_t(f.data.size()));
                PutBytes(&c, f.data);
            }
        }
        for (float v : o.min)
            PutF(&c, v);
        for (float v : o.max)
            PutF(&c, v);
        Fill(&c, 8);
        // With the set's mix word at 1, each object carries this 16-byte header, even with no
        // colour data, so that the layout stays uniform.
        if (mix) {
            Put32(&c, uint32_t(o.colourMix.size()));
            Fill(&c, 12);
            PutBytes(&c, o.colourMix);
        }
    }
    Chunk("OBJ0", c);
}

void GscWriter::InstanceSet(const std::vector<GscInstance> &instances) {
    AlignNext(8); // records on 16
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(instances.size()));
    Put32(&c, 0);
    for (const GscInstance &i : instances) {
        for (float v : i.matrix)
            PutF(&c, v);
        // The casts to 16 bits come before the widening, so a negative value can't spill into the
        // other half: object -1 with clip 2 gives 0x0002FFFF.
        Put32(&c, uint16_t(i.object) | uint32_t(uint16_t(i.clip)) << 16);
        Put32(&c, i.flags);
        Put32(&c, i.external);
        Put32(&c, uint16_t(i.sway1) | uint32_t(uint16_t(i.sway2)) << 16);
    }
    Chunk("INST", c);
}

void GscWriter::SpecialSet(const std::vector<GscSpecial> &specials) {
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(specials.size()));
    Put32(&c, 0);
    for (const GscSpecial &s : specials) {
        Fill(&c, 64);
        Put32(&c, uint32_t(s.instance));
        Put32(&c, uint32_t(s.name));
        Fill(&c, 8);
    }
    Chunk("SPEC", c);
}

void GscWriter::SplineSet(const std::vector<GscSpline> &splines) {
    // Packed separately first, because the total byte size goes in front of the splines.
    std::vector<uint8_t> packed;
    for (const GscSpline &s : splines) {
        Put32(&packed, uint16_t(s.points.size()));
        Put32(&packed, uint32_t(s.name));
        for (const auto &p : s.points)
            for (float v : p)
                PutF(&packed, v);
    }
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(splines.size()));
    Put32(&c, uint32_t(packed.size()));
    PutBytes(&c, packed);
    Chunk("SST0", c);
}

void GscWriter::BoundsSet(const std::vector<std::array<float, 4>> &spheres,
                          const std::vector<std::array<float, 8>> &boxes) {
    // One count serves both arrays: all spheres are written first, then all boxes, matched by
    // index.
    assert(spheres.size() == boxes.size());
    std::vector<uint8_t> c;
    Put32(&c, 0);
    Put32(&c, uint32_t(spheres.size()));
    Fill(&c, 8);
    for (const auto &s : spheres)
        for (float v : s)
            PutF(&c, v);
    for (const auto &b : boxes)
        for (float v : b)
            PutF(&c, v);
    Chunk("BNDS", c);
}

void GscWriter::InstAnimBlock(int32_t mode, const std::vector<uint16_t> &instances) {
    AlignNext(8); // records on 16
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(instances.size()));
    Put32(&c, uint32_t(mode));
    for (uint16_t i : instances) {
        Fill(&c, 92);
        // Each record is 96 bytes, with the instance number in the upper half of its last word.
        Put32(&c, uint32_t(i) << 16);
    }
    Chunk("IABL", c);
}

void GscWriter::AnimTable(const std::vector<std::vector<uint8_t>> &images, const char *id) {
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(images.size()));
    Put32(&c, 0);
    Fill(&c, 4 * images.size());
    for (size_t i = 0; i < images.size(); i++) {
        // An empty image keeps its table word at zero, so later images keep their indexes.
        if (images[i].empty())
            continue;
        Fill(&c, PadFor(c.size(), 16));
        // The offset counts from the table word itself. With two images the table ends at 16, so
        // the first image's word at 8 holds 8.
        const uint32_t word = uint32_t(8 + 4 * i), rel = uint32_t(c.size()) - word;
        std::memcpy(&c[word], &rel, 4);
        PutBytes(&c, images[i]);
    }
    Chunk(id, c);
}

std::vector<uint8_t> Ani4Image(uint16_t nodes, const std::array<uint32_t, 6> &fields, size_t size) {
    // 60 is the end of the sixth field word, 36 + 6 * 4, so a smaller size can't make the writes
    // below overrun.
    std::vector<uint8_t> b(size < 60 ? 60 : size, 0);
    const uint32_t tag = 0x414E4934;
    std::memcpy(&b[0], &tag, 4);
    std::memcpy(&b[4], &nodes, 2);
    for (size_t k = 0; k < fields.size(); k++)
        std::memcpy(&b[36 + 4 * k], &fields[k], 4);
    return b;
}

std::vector<uint8_t> Ani3Image(uint32_t base, const std::array<uint32_t, 3> &tables, size_t size) {
    std::vector<uint8_t> b(size < 36 ? 36 : size, 0);
    const uint32_t head[3] = {0x414E4933, base, base + 12};
    std::memcpy(&b[0], head, 12);
    for (size_t k = 0; k < tables.size(); k++) {
        // These are absolute addresses for an image loaded at base, and a zero table stays zero
        // instead of becoming base. Base 0x1000 with table 0x40 gives 0x1040.
        const uint32_t a = tables[k] ? base + tables[k] : 0;
        std::memcpy(&b[24 + 4 * k], &a, 4);
    }
    return b;
}

void GscWriter::BinHeader(const std::vector<int32_t> &names) {
    std::vector<uint8_t> c;
    Put32(&c, uint32_t(names.size()));
    for (int32_t n : names)
        Put32(&c, uint32_t(n));
    Fill(&c, 4 * names.size());
    Chunk("BINH", c);
}

void GscWriter::DisplayList(const SelfRelImage &image) {
    // The filler must be in place before NextContents is read, or the image's links into the file
    // would be off by its length.
    AlignNext(8);
    Chunk("DISP", image.BytesAt(NextContents()));
}

std::vector<uint8_t> GscWriter::Bytes() const {
    // The header is filled in on a copy, so chunks can still be added afterwards and Bytes called
    // again.
    std::vector<uint8_t> out = bytes_;
    std::memcpy(&out[0], "ZO20", 4);
    const int32_t size = int32_t(out.size());
    std::memcpy(&out[4], &size, 4);
    return out;
}

std::vector<GscChunkAt> GscChunksOf(const std::vector<uint8_t> &file) {
    std::vector<GscChunkAt> chunks;
    for (size_t at = 16; at + 8 <= file.size();) {
        uint32_t id;
        int32_t stored;
        std::memcpy(&id, &file[at], 4);
        std::memcpy(&stored, &file[at + 4], 4);
        // Widened before negating, since the lowest 32-bit value has no positive counterpart.
        const int64_t size = stored < 0 ? -int64_t(stored) : stored;
        // The walk ends at the first chunk that doesn't fit and keeps those found so far. Refusing
        // sizes below 8 also ensures that the loop advances.
        if (id == 0 || size < 8 || uint64_t(size) > file.size() - at)
            break;
        chunks.push_back({at, id, size_t(size)});
        at += size_t(size);
    }
    return chunks;
}

// The chunk must come from GscChunksOf on this same file. Contents are cut or extended with zeros,
// and both size words keep their sign. No filler is added, so an odd size shifts the later chunks
// off 16, and offsets that cross the change are not adjusted.
std::vector<uint8_t> GscResizeChunk(const std::vector<uint8_t> &file, const GscChunkAt &chunk,
                                    size_t contents) {
    std::vector<uint8_t> out(file.begin(), file.begin() + long(chunk.at + 8));
    const size_t had = chunk.size - 8;
    const auto from = file.begin() + long(chunk.at + 8);
    out.insert(out.end(), from, from + long(contents < had ? contents : had));
    out.resize(chunk.at + 8 + contents, 0);
    out.insert(out.end(), from + long(had), file.end());
    int32_t stored;
    std::memcpy(&stored, &file[chunk.at + 4], 4);
    const int32_t size = int32_t(8 + contents);
    GscSetWord(&out, chunk.at + 4, uint32_t(stored < 0 ? -size : size));
    std::memcpy(&stored, &file[4], 4);
    const int32_t outer = int32_t(out.size());
    GscSetWord(&out, 4, uint32_t(stored < 0 ? -outer : outer));
    return out;
}

void GscSetWord(std::vector<uint8_t> *file, size_t at, uint32_t value) {
    std::memcpy(&(*file)[at], &value, 4);
}

SelfRelImage DisplaySceneImage(const std::vector<std::array<uint32_t, 4>> &items, size_t *itemsAt) {
    SelfRelImage image;
    image.Reserve(36 * 4);
    size_t first = 0;
    // Runs one step past the items to add the end item, so even an empty list has a first item to
    // point at. The count word leaves the end item out.
    for (size_t k = 0; k <= items.size(); k++) {
        const std::array<uint32_t, 4> end = {GscItemWord(GSC_ITEM_END), 0, 0, 0};
        const auto &item = k < items.size() ? items[k] : end;
        const size_t at = image.Add(item.data(), 16, 16);
        if (k == 0)
            first = at;
    }
    image.Pointer(8, first);
    image.Set(4, uint32_t(items.size()));
    if (itemsAt)
        *itemsAt = first;
    return image;
}

SelfRelImage DisplayBlockSceneImage(DisplayBlockParts *parts,
                                    const std::vector<std::array<uint32_t, 4>> &geometry,
                                    const std::vector<std::array<uint32_t, 4>> &after) {
    std::vector<DisplayBlockParts> at;
    SelfRelImage d = DisplayBlocksSceneImage(&at, {{geometry, after}});
    if (parts)
        *parts = at[0];
    return d;
}

// Works in two passes: the item list has to be complete before the image exists, so the first pass
// keeps list indexes and the second turns them into image offsets. The table, slots and shared
// record come after all blocks, and the header words are linked last.
SelfRelImage DisplayBlocksSceneImage(std::vector<DisplayBlockParts> *parts,
                                     const std::vector<DisplayBlockSpec> &blocks) {
    auto item = [](uint8_t code, uint32_t tag) {
        return std::array<uint32_t, 4>{GscItemWord(code, tag), 0, 0, 0};
    };
    // Every block's items in one list: its material packet, geometry, link
    // and terminating item, then the items its chain never reaches.
    std::vector<std::array<uint32_t, 4>> list;
    std::vector<size_t> firstOf, linkOf;
    for (size_t b = 0; b < blocks.size(); b++) {
        const uint32_t material = uint32_t(b);
        firstOf.push_back(list.size());
        list.insert(list.end(),
                    {item(GSC_ITEM_MTL_CLIP, GSC_TAG_CNT), item(GSC_ITEM_DUMMY, GSC_TAG_CNT),
                     item(GSC_ITEM_DUMMY, GSC_TAG_CNT), item(GSC_ITEM_MTL, GSC_TAG_CALL),
                     item(GSC_ITEM_MTL_MICROCODE, GSC_TAG_CALL),
                     item(GSC_ITEM_LIGHT_STATE, GSC_TAG_CNT)});
        // Third and second from the end are the MTL and MTL_MICROCODE items just added, so these
        // two lines depend on the order above.
        list[list.size() - 3][1] = material;
        list[list.size() - 2][1] = material;
        list.insert(list.end(), blocks[b].geometry.begin(), blocks[b].geometry.end());
        linkOf.push_back(list.size());
        list.push_back(item(GSC_ITEM_DYNAMIC, GSC_TAG_NEXT));
        list.push_back(item(GSC_ITEM_TERMINATE, GSC_TAG_RET));
        list.insert(list.end(), blocks[b].after.begin(), blocks[b].after.end());
    }
    size_t items;
    SelfRelImage d = DisplaySceneImage(list, &items);
    std::vector<DisplayBlockParts> made;
    for (size_t b = 0; b < blocks.size(); b++) {
        // With two geometry items, block 0 has its link at index 8 and its terminating item at 9;
        // without after items, block 1 starts at 10.
        const size_t first = items + 16 * firstOf[b], link = items + 16 * linkOf[b],
                     terminate = link + 16;
        // These are the clip item, the light-state item five places on, and the link; all three
        // address the terminating item.
        for (size_t at : {first, first + 5 * 16, link})
            d.Pointer(at + 4, terminate);
        const size_t start = d.Reserve(16, 16), tracker = d.Reserve(52), block = d.Reserve(68);
        d.Set(start, GscItemWord(GSC_ITEM_NEXT, GSC_TAG_NEXT)); // to the frame's items
        d.Pointer(block, 0);
        d.Set(block + 4, uint32_t(b));
        d.Pointer(block + 8, tracker);
        d.Pointer(block + 12, first);
        d.Pointer(block + 16, start);
        d.Pointer(block + 24, link);
        // Without stream items the buffer words keep the zeros from Reserve.
        if (blocks[b].streamItems) {
            // Two buffers, each with room for the jump the frame ends it with.
            const size_t bytes = 16 * size_t(blocks[b].streamItems) + 16;
            const size_t streams[2] = {d.Reserve(bytes, 16), d.Reserve(bytes, 16)};
            d.Pointer(block + 40, streams[0]);
            d.Pointer(block + 44, streams[1]);
            d.Pointer(block + 48, streams[0]);
            d.Set(block + 56, blocks[b].streamItems);
        }
        // The two zeros are the shared record and the slot, which are not reserved yet; the last
        // loop sets them.
        made.push_back({first, block, 0, 0, link});
    }
    const size_t table = d.Reserve(4 * blocks.size());
    const size_t slots = d.Reserve(36 * blocks.size(), 16);
    const size_t bits[2] = {d.Reserve(16, 16), d.Reserve(16, 16)};
    const size_t record = d.Reserve(84, 16);
    d.Set(76, uint32_t(blocks.size()));
    d.Pointer(84, table);
    d.Pointer(88, bits[0]);
    d.Pointer(92, bits[1]);
    d.Pointer(128, record);
    // One material slot per block, each over its own block.
    d.Set(96, uint32_t(blocks.size()));
    d.Pointer(100, slots);
    for (size_t b = 0; b < blocks.size(); b++) {
        const size_t slot = slots + 36 * b;
        d.Pointer(table + 4 * b, made[b].block);
        d.Set(slot, uint32_t(blocks[b].sortKey));
        d.Pointer(slot + 4, made[b].items);
        d.Pointer(slot + 16, slot);
        d.Pointer(slot + 28, 0);
        // The upper half is the first block and the lower half the count, so block 2 gives
        // 0x00020001.
        d.Set(slot + 32, uint32_t(b) << 16 | 1); // one block from block b
        made[b].record = record;
        made[b].slot = slot;
    }
    if (parts)
        *parts = made;
    return d;
}

} // namespace zotools
