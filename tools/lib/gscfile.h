#pragma once
// Scene files (".gsc"): the outer block "ZO20" {version, extra flag} and its
// chunks, each {id, size including the 8-byte header, contents, zero filler
// to 16}. The writer keeps absolute file offsets so that what the reader
// uses in place lands aligned: material and instance records on 16 bytes,
// geometry streams and display-scene images on 128.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zotools {

// Bytes whose pointer words hold the target's offset counted from the word
// itself (0 for none), as the display-list image stores them.
class SelfRelImage {
  public:
    // phase: the image's start modulo 128 in the file (chunk contents
    // start 8 bytes into a 16-byte line); alignments count from the file.
    explicit SelfRelImage(size_t phase = 8) : phase_(phase) {}
    size_t Add(const void *bytes, size_t size, size_t align = 4); // its offset
    size_t AddWord(uint32_t value) { return Add(&value, 4); }
    size_t Reserve(size_t size, size_t align = 4); // zeros
    void Set(size_t at, uint32_t value);
    void SetFloat(size_t at, float value);
    void Pointer(size_t field, size_t target);
    // A word holding the offset from itself to a byte of the file outside the
    // image (negative before it), known once the image is placed.
    void FilePointer(size_t field, size_t fileOffset);
    const std::vector<uint8_t> &bytes() const { return data_; }
    // The bytes with the file pointers resolved for contents at fileOffset.
    std::vector<uint8_t> BytesAt(size_t fileOffset) const;

  private:
    size_t phase_;
    std::vector<uint8_t> data_;
    std::vector<std::pair<size_t, size_t>> filePointers_;
};

// DMA tags as the scene's streams carry them.
constexpr uint32_t GSC_TAG_CNT = 1, GSC_TAG_NEXT = 2, GSC_TAG_REF = 3, GSC_TAG_CALL = 5,
                   GSC_TAG_RET = 6;
void PutTag(std::vector<uint8_t> *out, uint32_t id, uint32_t qwc, uint32_t address);
// One quadword of four little-endian words; a float's bits as a word.
void PutQw(std::vector<uint8_t> *out, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t FloatBits(float f);

struct GscTexture {
    std::vector<uint8_t> image; // a texture image (".pnt" layout)
    // 0: two ignored words follow; else that many bytes; -1: what puts
    // the image on a 128-byte boundary of the file.
    int32_t skip = -1;
};

struct GscGeom {
    int32_t material = 0;
    // A DMA chain ending in RET; NEXT addresses are offsets from its start.
    std::vector<uint8_t> stream;
};

struct GscFaceOn {
    int32_t material = 0, value = 0;
    float fvalue = 0;
    std::vector<uint8_t> data;
};

struct GscObject {
    int32_t flags = 0; // bit 1: level-of-detail member
    int32_t type = 0;  // 0 geometry, 1 or 2 face-on
    std::array<float, 3> offset{};
    int32_t extra = 0;
    std::array<float, 2> lod{}; // face-on level-of-detail members
    std::vector<GscGeom> geoms;
    std::vector<GscFaceOn> faceOns;
    std::array<float, 3> min{}, max{};
    // With the mix flag: colour-mix records {destination offset from the
    // file's start, count, count x 8 bytes}, the closing count 0 included.
    std::vector<uint8_t> colourMix;
};

struct GscInstance {
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int16_t object = 0, clip = 0;
    uint32_t flags = 0;
    uint32_t external = 0;
    int16_t sway1 = 0, sway2 = 0;
};

struct GscSpecial {
    int32_t instance = 0;
    int32_t name = 0; // name-table offset
};

struct GscSpline {
    int32_t name = 0; // name-table offset
    std::vector<std::array<float, 3>> points;
};

class GscWriter {
  public:
    explicit GscWriter(int32_t version = 6, bool extra = false);
    // Collects a name for the name table; its offset there.
    int32_t Name(const std::string &name);
    // The next chunk's contents start at phase modulo 128 (a skipped filler
    // chunk goes first when needed).
    void AlignNext(size_t phase);
    // Absolute file offset of the next chunk's contents.
    size_t NextContents() const { return bytes_.size() + 8; }
    void Chunk(const std::string &id, const std::vector<uint8_t> &contents,
               bool negativeSize = false);
    void NameTable(); // "NTBL" with every name collected so far
    void TextureSet(const std::vector<GscTexture> &textures, const char *id = "TST0");
    // File offset of texture i's image in the last texture set.
    size_t TextureAt(size_t i) const { return textureAt_.at(i); }
    // 464-byte material records in the engine's layout; texture and linked
    // material fields hold scene indexes (-1 none; links 1-based).
    void MaterialSet(const std::vector<std::vector<uint8_t>> &records, const char *id = "MS00");
    void ObjectSet(const std::vector<GscObject> &objects, bool mix = false);
    void InstanceSet(const std::vector<GscInstance> &instances);
    void SpecialSet(const std::vector<GscSpecial> &specials);
    void SplineSet(const std::vector<GscSpline> &splines);
    void BoundsSet(const std::vector<std::array<float, 4>> &spheres,
                   const std::vector<std::array<float, 8>> &boxes);
    // Animated instances: one 96-byte record per entry, its instance index
    // (+94) given, everything else 0.
    void InstAnimBlock(int32_t mode, const std::vector<uint16_t> &instances);
    // "ALA3" (or "ALIB"): count, an ignored word and one self-relative word
    // per image, each to its image laid out behind the table (an empty
    // image: a null word).
    void AnimTable(const std::vector<std::vector<uint8_t>> &images, const char *id = "ALA3");
    void BinHeader(const std::vector<int32_t> &names);
    void Bin(const std::vector<uint8_t> &contents) { Chunk("BIN0", contents); }
    // The display-scene image, its start 8 bytes past a 128-byte boundary.
    void DisplayList(const SelfRelImage &image);
    std::vector<uint8_t> Bytes() const; // the outer block closed
    const std::string &names() const { return names_; }

  private:
    std::vector<uint8_t> bytes_;
    std::string names_;
    std::vector<size_t> textureAt_;
};

// The chunk layout of a scene file, for editing whole files: each chunk's
// header offset, id and the bytes its size word claims (negative sizes as
// positive). The walk stops at the first header that does not fit the file
// or its claimed size; the outer block is not listed.
struct GscChunkAt {
    size_t at;
    uint32_t id;
    size_t size;
};
std::vector<GscChunkAt> GscChunksOf(const std::vector<uint8_t> &file);
// The file with chunk's contents cut or zero-extended to contents bytes, its
// size word and the outer one following; the chunks behind it move along.
std::vector<uint8_t> GscResizeChunk(const std::vector<uint8_t> &file, const GscChunkAt &chunk,
                                    size_t contents);
// Sets the 32-bit word at offset at (inside the file).
void GscSetWord(std::vector<uint8_t> *file, size_t at, uint32_t value);

// A display-scene image with the given items (16 bytes each, END ITEM
// appended) and every counted table empty; items' operands as the caller
// sets them. Item operands at item offsets are self-relative unless
// material indexes. Returns the image; *itemsAt gets the item list's offset.
SelfRelImage DisplaySceneImage(const std::vector<std::array<uint32_t, 4>> &items,
                               size_t *itemsAt = nullptr);

// Animation images: V3 data ("ANI4") whose address fields (offsets 36-56)
// hold the given offsets from its start (0: none), size bytes in all; and an
// "ANI3" image written at base, its record at offset 12 holding the base plus
// the given table offsets (0: none).
std::vector<uint8_t> Ani4Image(uint16_t nodes, const std::array<uint32_t, 6> &fields, size_t size);
std::vector<uint8_t> Ani3Image(uint32_t base, const std::array<uint32_t, 3> &tables, size_t size);
// A display-scene image of one block over material 0: its eight-item
// material packet (shown, at the item list's start; the given geometry items
// go before its link item), the block's start item, tracker, the scene's
// render-state record, and one slot of that block.
struct DisplayBlockParts {
    size_t items, block, record, slot; // offsets in the image
    size_t link;                       // the block's link item, behind the geometry
};
// `after`: items behind the block's terminating item, which its chain never
// reaches (geometry drawn only through display instances), from index
// 8 + geometry.size().
SelfRelImage DisplayBlockSceneImage(DisplayBlockParts *parts = nullptr,
                                    const std::vector<std::array<uint32_t, 4>> &geometry = {},
                                    const std::vector<std::array<uint32_t, 4>> &after = {});
// The same with several blocks, block b over material b, each with its
// own material slot of the given sort key; the items of block b follow
// those of block b - 1 (its `after` items included).
// `streamItems`: room per frame buffer for the items of the display
// instances the scene's render draws through the block (two each); 0 gives
// the block no stream, and such instances are skipped.
struct DisplayBlockSpec {
    std::vector<std::array<uint32_t, 4>> geometry, after;
    int32_t sortKey = 0;
    uint32_t streamItems = 0;
};
SelfRelImage DisplayBlocksSceneImage(std::vector<DisplayBlockParts> *parts,
                                     const std::vector<DisplayBlockSpec> &blocks);

// Display-list item codes.
constexpr uint8_t GSC_ITEM_MTL = 128, GSC_ITEM_TXTRLOAD = 129, GSC_ITEM_GEOMCALL = 130,
                  GSC_ITEM_MTXLOAD = 131, GSC_ITEM_TERMINATE = 132, GSC_ITEM_MTL_CLIP = 133,
                  GSC_ITEM_CLUT = 134, GSC_ITEM_DUMMY = 135, GSC_ITEM_MTL_MICROCODE = 137,
                  GSC_ITEM_LIGHT_STATE = 138, GSC_ITEM_DYNAMIC = 139, GSC_ITEM_NEXT = 141,
                  GSC_ITEM_END = 142, GSC_ITEM_FACEON = 143, GSC_ITEM_FACEON_TRANSFORM = 144;
// An item's first word: its code (byte 2) under its DMA tag's id (0: none).
constexpr uint32_t GscItemWord(uint8_t code, uint32_t tag = 0) {
    return uint32_t(code) << 16 | tag << 28;
}

} // namespace zotools
