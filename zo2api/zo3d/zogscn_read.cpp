// Scene loading. A scene is built in memory its caller lends (a top word and
// the pool's end): the file image goes to the top, then the scene record and
// every table, all by bumping the top; nothing comes from the heap. The
// chunks are fixed up in place. The file is untrusted: every count, index,
// offset and chain read from it is checked against its chunk, table or the
// image before use, and a bad file is refused with a report (what it had
// registered is released again and the caller's top is left at the start).
// One load runs at a time (the buffer state is module-wide).
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "ps2packet.h"
#include "zoanim.h"
#include "zofile.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zogscn_local.h"
#include "zomemfile.h"
#include "zomtl.h"
#include "zoerror.h"
#include "zoscoped.h"
#include "zospecial.h"
#include "zostring.h"
#include "zotex.h"
#include "zotexanm.h"
#include "zodll.h"
#include "zodlist.h"
#include "zorndr.h"

// Builds a ZoGScn from a file image and releases it again. The reading entry points set the
// module-wide buffer state through SetUp and bring in the image; ZoGScnParse then keeps one
// ZoGScnLoad on its stack, which ChunkLoop and the chunk readers reach through parse. Chunks refer
// to what earlier chunks left in the scene, so their order in the file matters. A refusal goes
// through Bad, which marks the load failed, and returns false up to ZoGScnParse, which destroys
// the partial scene. ZoGScnDisplayFixUp runs the display-scene part alone, on a load without a
// scene.
struct ZoGScnLoad {
    // Null while ZoGScnDisplayFixUp runs. Bad words its report by this, and the chunk readers and
    // Name, which use the scene without a test, must not be reached from there.
    ZoGScn *scene;
    uint8_t *image, *imageEnd;
    int32_t version;
    // displaySeen picks the reader that a later IABL chunk gets, and texAnimRead makes a second
    // TAS0 chunk pass unread.
    bool displaySeen, texAnimRead;
    bool failed;
    const char *chunk;             // debug name of the chunk being read
    const char *name;              // the file's
    const ZoDisplayScene *display; // the display scene being fixed up, or null
    // Tells ZoGScnDisplayFixUp whether a refusal came before or after registration, and so whether
    // there is something to release.
    ZoDisplayScene *registered;    // that display scene once registered
};

namespace {

// Another version in the file brings a warning and the load goes on. ZoGScnDisplayFixUp uses this
// number for an image that comes without a scene header to read one from.
constexpr int GSC_VERSION = 6;

ZoGScnState &scn = ZoGScnData;
using Parse = ZoGScnLoad;
Parse *&parse = scn.parse; // the load under way, as every chunk reader names it

// Packs four characters with the first in the lowest byte, as IdAt reads them on a little-endian
// machine: "NTBL" gives 0x4C42544E. The uint8_t casts keep a character above 127 from spreading
// its sign over the other bytes, and constexpr lets the result serve as a case label.
constexpr uint32_t Id(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

uint32_t Addr(const void *p) {
    return ZoAddr(p);
}
template <typename T> T *Ptr(uint32_t a) {
    return ZoPtr<T>(a);
}

// The first report of a bad file; the parse then unwinds.
bool Bad(const char *what) {
    // A load without a scene can be named by its image alone, since no chunk is being read. The
    // failed flag lets the first call report and silences later ones, so a caller may wrap a
    // reader that has already failed in a Bad of its own; the more exact inner message is the one
    // shown.
    if (!parse->failed && !parse->scene)
        ZO_WARNING("Display scene of \"%s\" refused: %s", parse->name, what);
    else if (!parse->failed)
        ZO_WARNING("GSC file refused: %s in %s chunk", what, parse->chunk);
    parse->failed = true;
    // The constant false lets a reader write return Bad(...) and fail in one statement.
    return false;
}

// Inside the image: [p, p + size).
bool InImage(const void *p, uint32_t size) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    // Compares size with the bytes left instead of adding it to the pointer, so a huge size cannot
    // wrap round and pass. An address equal to imageEnd passes with size 0 and with no other.
    return b >= parse->image && b <= parse->imageEnd && size <= uint32_t(parse->imageEnd - b);
}

// Reads through one chunk's contents; a read past its end fails the parse.
struct Cursor {
    // at stays at or below end: BlockEnd gives an end no lower than the contents' start, and Take
    // moves at after its check. The unsigned conversions of end - at below depend on that. Readers
    // receive the cursor by value, so a helper that is handed it does not move its caller's.
    uint8_t *at, *end;
    // count records of size bytes used in place: their address in *out, or
    // false (the parse failed, *out null) when the chunk ends first.
    template <typename T> [[nodiscard]] bool Take(T **out, uint64_t count, uint32_t size = 1) {
        // The product is formed in 64 bits: 0x10000000 records of 32 bytes are 2^33 bytes, which
        // 32 bits would turn into 0 and let through.
        const uint64_t bytes = count * size;
        if (bytes > uint64_t(end - at)) {
            *out = nullptr;
            return Bad("data past the chunk's end");
        }
        *out = static_cast<T *>(static_cast<void *>(at));
        at += bytes;
        return true;
    }
    template <typename T> [[nodiscard]] bool Word(T *v) {
        static_assert(sizeof(T) == 4);
        const uint8_t *p;
        if (!Take(&p, 4))
            return false;
        // Copied rather than read through a pointer, because a texture image or element of odd
        // length can leave at off a word boundary.
        std::memcpy(v, p, 4);
        return true;
    }
    [[nodiscard]] bool Int(int32_t *v) { return Word(v); }
    [[nodiscard]] bool Float(float *v) { return Word(v); }
    [[nodiscard]] bool Skip(uint32_t n) {
        const uint8_t *p;
        return Take(&p, n);
    }
    // A count of records of size bytes that must fit in what is left.
    bool Count(int32_t *n, uint32_t size) {
        if (!Int(n))
            return false;
        // Dividing what is left avoids an overflowing product. With 100 bytes after the count and
        // a size of 40, a count of 2 passes and 3 does not. For records of varying length size is
        // a lower bound, so this keeps the table allocation in proportion to the chunk while the
        // later Takes check the real lengths.
        if (*n < 0 || (size && uint32_t(*n) > uint32_t(end - at) / size))
            return Bad("count beyond the chunk");
        return true;
    }
};

uint32_t RoundUp(uint32_t v, uint32_t a) {
    // Holds for powers of two only: 100 to a multiple of 16 is 115 with its low four bits cleared,
    // 112. A value close to 2^32 wraps to a small one, which ZoGScnBufferAllocAligned detects by
    // comparing the result with the old top.
    return (v + a - 1) & ~(a - 1);
}

void *Alloc(int32_t size, int32_t align = 4) {
    // The memory comes uncleared, so callers clear records whose other fields must read as zero. A
    // request for 0 bytes also gives null when the top has reached the limit, which is why callers
    // test their count before they take null for a full buffer.
    return Ptr<void>(ZoGScnBufferAllocAligned(size, align));
}

// A name-table offset as an address.
bool Name(int32_t offset, const char **out) {
    // The name table has to be read before a chunk that names something, or its names are refused
    // here. The result points into the image, so a name lives as long as the image does.
    const ZoGScn *s = parse->scene;
    if (!s->names || offset < 0 || offset >= s->namesSize)
        return Bad("name offset outside the name table");
    // The search for the terminator stops at the table's end, so a last name without one is
    // refused instead of being read on into the next chunk.
    if (!std::memchr(s->names + offset, 0, size_t(s->namesSize - offset)))
        return Bad("unterminated name");
    *out = s->names + offset;
    return true;
}

// Self-relative word: 0 stays 0, else the word's address plus its value,
// which must lie in the image with room for size bytes, on a multiple of
// align. The field is a word or a pointer of a declared record, read and
// written as 4 bytes.
bool RelocateField(void *field, uint32_t size, uint32_t align) {
    // The field itself is checked first, since callers pass fields of records whose place was
    // taken from the file.
    if (!InImage(field, 4))
        return Bad("relocated word outside the image");
    uint32_t word;
    std::memcpy(&word, field, 4);
    if (word == 0)
        return true;
    // A word of 0x40 at address 0x1000 becomes 0x1040. The sum wraps, so a word with its top bit
    // set points backwards: 0xFFFFFFF0 there gives 0xFF0. A field may go through this once; a
    // second pass would add its address again.
    const uint32_t a = Addr(field) + word;
    // With size 0 this proves just that the address lies in the image or at its end. Callers that
    // pass 0 must check the extent before they use what is there.
    if (!InImage(Ptr<void>(a), size))
        return Bad("offset outside the image");
    if (size && (a & 3))
        return Bad("record not word-aligned");
    if (a & (align - 1))
        return Bad("record not aligned for its type");
    // Written after the last check, so a refused field still holds its offset.
    std::memcpy(field, &a, 4);
    return true;
}
bool Relocate(uint32_t *word, uint32_t size = 0) {
    return RelocateField(word, size, 1);
}
// A pointer field: what it addresses is aligned for its type.
template <typename T> bool Relocate(T **field, uint32_t size = 0) {
    // The file stores 4 bytes per pointer and the address is written over them, so pointers must
    // be 32 bits wide. A void pointer has no type to align for and takes an alignment of 1.
    static_assert(sizeof *field == 4);
    if constexpr (std::is_void_v<T>)
        return RelocateField(field, size, 1);
    else
        return RelocateField(field, size, alignof(T));
}

// A counted table of records: its pointer relocated over count records,
// then each record's own pointers (fields(record) relocates them).
template <typename T, typename Fields>
bool RelocateRecords(T **table, int32_t count, Fields fields) {
    // The limit keeps the byte size passed to Relocate within 32 bits for records of less than
    // 4096 bytes.
    if (count < 0 || count > 0x100000)
        return Bad("display-scene count out of range");
    if (!Relocate(table, uint32_t(sizeof(T)) * uint32_t(count)))
        return false;
    // A zero word relocates to null without failing, so a table with a count but no address has to
    // be refused before it is indexed.
    if (count && !*table)
        return Bad("relocated word outside the image");
    for (int32_t i = 0; i < count; i++)
        if (!fields((*table)[i]))
            return false;
    return true;
}

// --- DMA chains --------------------------------------------------------

// NEXT tags of a geometry stream carry offsets from its start.
bool RelocateStream(uint8_t *start, uint32_t size) {
    return ZoGeomRelocateNext(start, size) ? true : Bad("NEXT chain leaves its stream");
}

// The display-list chain walk: offsets below the chain's start become
// addresses; the walk stays inside [start, limit) and ends at RET.
bool WalkChain(uint32_t start, uint8_t *limit, bool alignCheck) {
    // The alignment argument leads to a message and no refusal.
    if (alignCheck && (start & 127))
        ZO_DEBUGMSG("Geom DMASTREAM not 128 byte aligned");
    uint32_t at = start;
    const uint32_t end = Addr(limit);
    for (uint32_t steps = 0;; steps++) {
        // The test runs before the tag is touched. at < start also catches a step that wrapped
        // round, and 16 bytes must remain for the tag itself.
        if (at < start || at > end || end - at < 16 || (at & 15))
            return Bad("chain leaves its data");
        // A chain of 64 bytes has room for four tags, so a steps count of 5 means some tag was met
        // twice and the NEXT links form a loop.
        if (steps > (end - start) / 16)
            return Bad("endless chain");
        ZoDmaTag *tag = Ptr<ZoDmaTag>(at);
        const uint32_t qwc = tag->qwc;
        switch (tag->id) {
        case 0x30: // REF
            // A negative word is a self-relative offset: 0xFFFFF000 in a field at 0x200104 becomes
            // 0x1FF104. Other words are taken as addresses already in place and stay unchanged.
            if (int32_t(tag->addr) < 0) {
                const uint32_t a = Addr(&tag->addr) + tag->addr;
                if (!InImage(Ptr<void>(a), 16 * qwc))
                    return Bad("REF outside the image");
                tag->addr = a;
            }
            // The data of a REF lies elsewhere, so the walk moves past the tag alone; a CNT
            // carries its data behind the tag and is stepped over with it.
            at += 16;
            break;
        case ZODL_TAG_CNT:
            at += 16 + 16 * qwc;
            break;
        case ZODL_TAG_NEXT:
            // Values below the start are offsets and gain it: 0x80 in a chain at 0x200000 becomes
            // 0x200080. A value at or above the start is already an address, so walking the same
            // chain again from the same start leaves it alone.
            if (tag->addr < start)
                tag->addr += start;
            at = tag->addr;
            break;
        case ZODL_TAG_CALL:
            // The called chain gets its address fixed but is not followed; the walk goes on behind
            // the tag and its data.
            if (tag->addr < start)
                tag->addr += start;
            at += 16 + 16 * qwc;
            break;
        case ZODL_TAG_RET:
            return true;
        default:
            ZO_ERROR("Unknown Tag.");
            return Bad("unknown DMA tag");
        }
    }
}

// --- chunks ------------------------------------------------------------

bool TextureSet(Cursor c) {
    // After the count and an unused word, a texture is stored as its size, a skip length, the
    // skipped bytes and the image. Materials and texture animations look textures up by index, so
    // this chunk comes before theirs.
    ZoGScn *s = parse->scene;
    int32_t n, ignored;
    if (!c.Count(&n, 8) || !c.Int(&ignored))
        return false;
    if (s->textureCount) // the scene releases the textures of one set
        return Bad("second texture set");
    s->textureIds = static_cast<int32_t *>(Alloc(4 * n));
    if (n && !s->textureIds)
        return Bad("scene buffer full");
    // textureCount covers the whole table from here on, and ZoGScnDestroy releases that many ids
    // after a refusal. Clearing makes the ids not yet reached 0 instead of whatever the buffer
    // held.
    std::memset(s->textureIds, 0, 4u * uint32_t(n));
    s->textureCount = n;
    for (int32_t i = 0; i < n; i++) {
        int32_t size, skip;
        if (!c.Int(&size) || !c.Int(&skip))
            return false;
        if (size < 0 || skip < 0)
            return Bad("negative texture size");
        // A stored length of 0 stands for 8 bytes here, not for none.
        if (!c.Skip(skip ? uint32_t(skip) : 8))
            return false;
        uint8_t *image;
        if (!c.Take(&image, uint32_t(size)))
            return false;
        s->textureIds[i] = ZoTexCreateFromData(image, uint32_t(size));
    }
    return true;
}

// With these two effect types p[4] names a partner material: a 0-based index in the file, an
// address once MaterialSet is done.
constexpr uint8_t EFFECT_LIGHTING = 138, EFFECT_LIGHTING_TINT = 141;

bool MaterialSet(Cursor c) {
    ZoGScn *s = parse->scene;
    int32_t n, ignored;
    if (!c.Count(&n, sizeof(ZoMtl)) || !c.Int(&ignored))
        return false;
    ZO_DEBUGMSG("Reading Type 2 Material set...");
    if (s->materialCount) // the scene releases the materials of one set
        return Bad("second material set");
    // Reads the current hook by exchanging it for null and puts it straight back.
    const ZoMtlLoadHook hook = ZoMtlSetLoadHook(nullptr);
    ZoMtlSetLoadHook(hook);
    // The records are used where they lie in the image, so the chunk itself must supply their
    // alignment.
    if (Addr(c.at) & 15)
        return Bad("material records not 16-byte aligned");
    s->materials = static_cast<ZoMtl **>(Alloc(4 * n));
    if (n && !s->materials)
        return Bad("scene buffer full");
    ZoMtl *records;
    if (!c.Take(&records, uint32_t(n), sizeof(ZoMtl)))
        return false;
    // Indexes are checked before anything is registered.
    for (int32_t i = 0; i < n; i++) {
        // A link is a 1-based material number; a chain must end, every link
        // of it inside the set.
        for (uint32_t link = uint32_t(records[i].attr), steps = 0; link && link != 0xFFFFFFFFu;
             steps++) {
            if (link > uint32_t(n))
                return Bad("linked material outside the material set");
            // Three materials linked 1 to 2 to 3 to 1 pass at steps 0, 1 and 2 and are refused at
            // step 3. Without the count the walk would not end.
            if (steps >= uint32_t(n))
                return Bad("linked materials form a loop");
            link = uint32_t(records[link - 1].attr);
        }
        const int32_t tex = records[i].texture;
        if (tex != -1 && (tex < 0 || tex >= s->textureCount))
            return Bad("texture index outside the texture set");
        // The partner index counts from 0, unlike a link, which counts from 1, so n itself is out
        // of range here. The check also runs before records[m->p[4]] is formed in the last pass.
        const uint8_t fx = records[i].effectType;
        if ((fx == EFFECT_LIGHTING || fx == EFFECT_LIGHTING_TINT) && records[i].p[4] >= uint32_t(n))
            return Bad("partner material index outside the material set");
    }
    // Registers the records one by one and turns texture indexes into ids, -1 into 0. Links stay
    // numbers in this pass, because the materials they name may not be attached yet.
    for (int32_t i = 0; i < n; i++) {
        ZoMtl *m = &records[i];
        s->materials[i] = m;
        m->texture = m->texture == -1 ? 0 : s->textureIds[m->texture];
        // A low word of all ones also means no link. It is made 0 so that the code below has one
        // form to deal with; the upper half of attr holds other settings and is kept.
        if (uint32_t(m->attr) == 0xFFFFFFFFu)
            m->attr &= ~uint64_t(0xFFFFFFFFu);
        ZoScopedLock lock;
        m->flags |= ZOMTL_F_NOT_ANIMATED;
        // The link number shares attr with other fields. It is taken out before ZoMtlAttach and
        // put back after it, so that whatever attaching leaves in the low word does not replace
        // the number the next pass needs.
        const uint32_t link = uint32_t(m->attr);
        ZoMtlAttach(m);
        m->attr = (m->attr & ~uint64_t(0xFFFFFFFFu)) | link;
        s->materialCount = i + 1; // registered so far, for a refusal's release
        // A hook that returns non-zero has dealt with the material itself; without a hook, or on
        // 0, the material gets the ordinary update.
        if (!hook || hook(m) == 0)
            ZoMtlUpdate(m);
    }
    // With every record attached, link numbers become addresses, 2 giving the address of
    // records[1], and partner indexes do the same. Done earlier, a material could be led to one
    // that was not registered.
    for (int32_t i = 0; i < n; i++) {
        ZoMtl *m = &records[i];
        const uint32_t link = uint32_t(m->attr);
        if (link >= 1 && link <= 65535) {
            m->attr = (m->attr & ~uint64_t(0xFFFFFFFFu)) | Addr(&records[link - 1]);
        }
        if (m->effectType == EFFECT_LIGHTING || m->effectType == EFFECT_LIGHTING_TINT) {
            ZoMtl *partner = &records[m->p[4]];
            m->p[4] = Addr(partner);
            // The partner may already have been updated in the pass above, so it is updated again
            // to take in its new context.
            partner->context = 1;
            ZoMtlUpdate(partner);
        }
    }
    {
        // The flag was put on before each attach and comes off the whole set under one lock, once
        // links and partners are in place. No return lies between, so a set that got as far as
        // registering does not keep it.
        ZoScopedLock lock;
        for (int32_t i = 0; i < n; i++)
            records[i].flags &= ~ZOMTL_F_NOT_ANIMATED;
    }
    ZO_DEBUGMSG("Added %d scene materials", n);
    return true;
}

float Max3(float a, float b) {
    return a > b ? a : b;
}

// Centre and radii from the box, over its eight corners.
void BoxBounds(ZoGobj *g) {
    // A box from (0,0,0) to (2,4,4) has its centre at (1,2,2), a centre radius of 3 (1 + 4 + 4 =
    // 9) and an origin radius of 6 (4 + 16 + 16 = 36). The three bits of corner choose min or max
    // on each axis.
    float origin = 0, centre = 0;
    for (int k = 0; k < 3; k++)
        g->centre[k] = (g->min[k] + g->max[k]) * 0.5f;
    for (int corner = 0; corner < 8; corner++) {
        float o = 0, c = 0;
        for (int k = 0; k < 3; k++) {
            const float v = (corner >> k) & 1 ? g->max[k] : g->min[k];
            o += v * v;
            c += (v - g->centre[k]) * (v - g->centre[k]);
        }
        origin = Max3(origin, o);
        centre = Max3(centre, c);
    }
    g->originRadiusSq = origin;
    g->originRadius = __builtin_sqrtf(origin);
    g->centreRadiusSq = centre;
    g->centreRadius = __builtin_sqrtf(centre);
}

bool Near0(float v) {
    return v > -0.1f && v < 0.1f;
}

void FinishGroup(ZoGobj *head) {
    // Expects the head's box to have been widened over its group by LodGroups. The bounds are
    // computed once from it and handed down the chain, each member copying from the one before, so
    // the whole group shares one centre, one pair of radii and one centre flag.
    BoxBounds(head);
    head->lod.flags2 = (Near0(head->centre[0]) && Near0(head->centre[1]) && Near0(head->centre[2]))
                           ? head->lod.flags2 | ZOGOBJ_FLAG2_CENTRE_ORIGIN
                           : head->lod.flags2 & ~ZOGOBJ_FLAG2_CENTRE_ORIGIN;
    for (ZoGobj *prev = head, *g = head->nextObject; g; prev = g, g = g->nextObject) {
        std::memcpy(g->centre, prev->centre, sizeof g->centre);
        g->centreRadius = prev->centreRadius;
        g->centreRadiusSq = prev->centreRadiusSq;
        g->originRadius = prev->originRadius;
        g->originRadiusSq = prev->originRadiusSq;
        g->lod.flags2 = (g->lod.flags2 & ~ZOGOBJ_FLAG2_CENTRE_ORIGIN) |
                        (prev->lod.flags2 & ZOGOBJ_FLAG2_CENTRE_ORIGIN);
    }
    for (ZoGobj *g = head; g; g = g->nextObject) {
        // A range of 10 with a centre radius of 3 becomes 13, and lodDistance its square, 169, in
        // place of the value read from the file. Because the range is added to, a group may be
        // finished once only.
        g->lod.lodRange += g->centreRadius;
        g->lod.lodDistance = g->lod.lodRange * g->lod.lodRange;
    }
}

void LodGroups(ZoGScn *s) {
    ZoGobj *head = nullptr;
    // Flagged objects link to the object that follows them, and the first one without the flag
    // closes the group as its last member. With four objects of which 0 and 1 are flagged, the
    // chain is 0, 1, 2 and is finished at 2. The loop bound keeps objects[i + 1] inside the table.
    for (int32_t i = 0; i + 1 < s->objectCount; i++) {
        ZoGobj *g = s->objects[i];
        if (head && g != head)
            for (int k = 0; k < 3; k++) {
                // The group's box is gathered in the head alone; the other members keep their own
                // boxes.
                head->max[k] = Max3(head->max[k], g->max[k]);
                head->min[k] = g->min[k] < head->min[k] ? g->min[k] : head->min[k];
            }
        if (g->flags & ZOGOBJ_FLAG_LOD) {
            g->nextObject = s->objects[i + 1];
            if (!head)
                head = g;
        } else if (head) {
            FinishGroup(head);
            head = nullptr;
        }
    }
    if (head)
        FinishGroup(head);
}

// Colour-mix records {destination offset, count, count x 8 bytes}, closed
// by a count of 0, all inside the object's mix data.
bool ColourMix(ZoGobj *g, uint8_t *data, uint32_t size) {
    uint8_t *at = data;
    const uint8_t *end = data + size;
    for (;;) {
        // Room for a whole record head is needed even for the closing one, so a list that simply
        // stops is refused.
        if (end - at < 8)
            return Bad("colour-mix list not closed");
        uint32_t rec[2];
        std::memcpy(rec, at, 8);
        if (rec[1] == 0)
            break;
        // A count of 3 takes 8 + 24 = 32 bytes. Comparing by division keeps a huge count from
        // wrapping and makes the step below land inside the data.
        if (rec[1] > uint32_t(end - at - 8) / 8)
            return Bad("colour-mix record past its data");
        // The destination is an offset from the image's start, and each counted entry needs 4
        // bytes there. The first half of the test keeps the subtraction in the second from going
        // below zero.
        if (rec[0] > uint32_t(parse->imageEnd - parse->image) ||
            rec[1] > (uint32_t(parse->imageEnd - parse->image) - rec[0]) / 4)
            return Bad("colour-mix destination outside the image");
        rec[0] += Addr(scn.imageStart);
        // Replaces the offset with the address and leaves the count, which ZoGobjColourMix reads
        // at byte 4 of a record.
        std::memcpy(at, rec, 4);
        at += 8 + 8 * rec[1];
    }
    // Set after the whole list has passed, so an object does not carry a half-fixed list.
    g->colourMix = data;
    return true;
}

bool ObjectSet(Cursor c) {
    // Materials must have been read before, since elements refer to them by index. The object and
    // element records are built in the scene buffer, while streams, face-on data and mix data are
    // used where they lie in the image.
    ZoGScn *s = parse->scene;
    int32_t n, mix;
    if (!c.Count(&n, 40) || !c.Int(&mix))
        return false;
    s->objects = static_cast<ZoGobj **>(Alloc(4 * n));
    s->objectCount = 0; // a later set replaces an earlier one
    if (n && !s->objects)
        return Bad("scene buffer full");
    for (int32_t i = 0; i < n; i++) {
        ZoGobj *g = static_cast<ZoGobj *>(Alloc(sizeof(ZoGobj)));
        if (!g)
            return Bad("scene buffer full");
        std::memset(g, 0, sizeof *g);
        s->objects[i] = g;
        s->objectCount = i + 1;
        int32_t flags, type, m;
        if (!c.Int(&flags) || !c.Skip(12) || !c.Int(&type))
            return false;
        g->flags = uint32_t(flags);
        g->type = type;
        // The 16 bytes of a geometry list's own header differ in use from the face-on header, but
        // both branches end at the same place, where the box follows.
        if (type == ZOGOBJ_TYPE_GEOM) {
            int32_t extra;
            if (!c.Count(&m, 16) || !c.Float(&g->partOffset[0]) || !c.Float(&g->partOffset[1]) ||
                !c.Float(&g->partOffset[2]) || !c.Int(&extra) || !c.Skip(8))
                return false;
            g->extraSize = extra;
            // link is the address of the pointer that the next element goes into, so the list
            // keeps the file's order without a search for its tail.
            ZoGeom **link = &g->geom;
            for (int32_t k = 0; k < m; k++) {
                int32_t skip, mtl, q;
                if (!c.Skip(4) || !c.Int(&skip) || !c.Int(&mtl) || skip < 0 ||
                    !c.Skip(uint32_t(skip)) || !c.Int(&q))
                    return parse->failed ? false : Bad("negative skip");
                // q counts bytes and must make up whole quadwords, since the stream is a DMA
                // chain.
                if (q < 0 || (q & 15)) {
                    ZO_ERROR("invalid qwc");
                    return Bad("bad stream size");
                }
                if (mtl < 0 || mtl >= s->materialCount)
                    return Bad("material index outside the material set");
                uint8_t *stream;
                if (!c.Take(&stream, uint32_t(q)))
                    return false;
                ZoGeom *e = static_cast<ZoGeom *>(Alloc(sizeof(ZoGeom)));
                if (!e)
                    return Bad("scene buffer full");
                std::memset(e, 0, sizeof *e);
                e->mtl = s->materials[mtl];
                e->packet = stream;
                if (Addr(stream) & 15)
                    return Bad("geometry stream not on a quadword");
                if (Addr(stream) & 127)
                    ZO_DEBUGMSG("Geom DMASTREAM not 128 byte aligned");
                // Done while the stream's size is still at hand; the ZoGeom record keeps its
                // address but no length.
                if (!RelocateStream(stream, uint32_t(q)))
                    return false;
                *link = e;
                link = &e->next;
            }
        } else if (type == 1 || type == 2) {
            if (!c.Count(&m, 16))
                return false;
            // The same 8 bytes hold the two level-of-detail values or nothing, depending on the
            // flag. FinishGroup later works on the range read here and replaces the distance.
            if (flags & ZOGOBJ_FLAG_LOD) {
                if (!c.Float(&g->lod.lodRange) || !c.Float(&g->lod.lodDistance))
                    return false;
            } else if (!c.Skip(8)) {
                return false;
            }
            ZoFaceOnGeom **link = &g->faceOn;
            for (int32_t k = 0; k < m; k++) {
                int32_t mtl, value, d;
                float fvalue;
                if (!c.Int(&mtl) || !c.Int(&value) || !c.Float(&fvalue) || !c.Int(&d))
                    return false;
                if (mtl < 0 || mtl >= s->materialCount)
                    return Bad("material index outside the material set");
                if (d < 0)
                    return Bad("negative element size");
                uint8_t *data;
                if (!c.Take(&data, uint32_t(d)))
                    return false;
                ZoFaceOnGeom *f = static_cast<ZoFaceOnGeom *>(Alloc(sizeof(ZoFaceOnGeom)));
                if (!f)
                    return Bad("scene buffer full");
                std::memset(f, 0, sizeof *f);
                f->mtl = s->materials[mtl];
                f->fileValue = value;
                f->fileFloat = fvalue;
                f->packet = data;
                *link = f;
                link = &f->next;
            }
        } else {
            ZO_ERROR("Unknown geom type");
            return Bad("unknown geometry type");
        }
        for (int k = 0; k < 3; k++)
            if (!c.Float(&g->min[k]))
                return false;
        for (int k = 0; k < 3; k++)
            if (!c.Float(&g->max[k]))
                return false;
        if (!c.Skip(8))
            return false;
        // Gives the object bounds of its own. LodGroups, which runs when the whole set is in,
        // replaces them with shared ones for members of a group.
        BoxBounds(g);
        // mix belongs to the set's header: when it is 1, each object is followed by a mix size, 12
        // skipped bytes and the data, even if the size is 0. With size 0 colourMix stays null and
        // ZoGobjColourMix returns its budget unchanged.
        if (mix == 1) {
            int32_t y;
            if (!c.Int(&y) || !c.Skip(12))
                return false;
            if (y < 0)
                return Bad("negative colour-mix size");
            uint8_t *data;
            if (!c.Take(&data, uint32_t(y)))
                return false;
            g->extraSize = y;
            if (y && !ColourMix(g, data, uint32_t(y)))
                return false;
        }
    }
    LodGroups(s);
    return true;
}

bool InstanceSet(Cursor c) {
    // The records are used in place. Their object indexes are not checked here because the object
    // set may come later in the file; CheckIndexes does it when the last chunk is in.
    ZoGScn *s = parse->scene;
    int32_t n, ignored;
    if (!c.Count(&n, sizeof(ZoGScnInstance)) || !c.Int(&ignored))
        return false;
    if (Addr(c.at) & 15)
        return Bad("instance records not 16-byte aligned");
    ZoGScnInstance *inst;
    if (!c.Take(&inst, uint32_t(n), sizeof(ZoGScnInstance)))
        return false;
    for (int32_t i = 0; i < n; i++)
        inst[i].flags |= ZOGSCN_INST_VISIBLE;
    // Set once the records are known to be in the chunk. Specials and bounds test their own counts
    // and indexes against it, so those chunks belong after this one.
    s->instanceCount = n;
    s->instances = inst;
    return true;
}

bool NameTable(Cursor c) {
    // The table stays in the image and its content is not looked at here; Name checks the offset
    // and terminator each time one is used.
    int32_t size;
    if (!c.Count(&size, 1))
        return false;
    if (!c.Take(&parse->scene->names, uint32_t(size)))
        return false;
    parse->scene->namesSize = size;
    return true;
}

// A special as the file stores it, of which the reader takes two words.
struct SpecialFile {
    // SpecialSet fills the special's base matrix from the instance instead of from these bytes.
    uint8_t unread[64];
    int32_t instance; // scene instance index
    int32_t name;     // name-table offset
    uint32_t unread2[2];
};
static_assert(sizeof(SpecialFile) == 80 && offsetof(SpecialFile, instance) == 64 &&
              offsetof(SpecialFile, name) == 68);

bool SpecialSet(Cursor c) {
    // Converts the file's records to ZoSpecialRec in the same memory, the new array packed from
    // the chunk's start. Instances and names must already be there.
    ZoGScn *s = parse->scene;
    int32_t n, ignored;
    if (!c.Count(&n, sizeof(SpecialFile)) || !c.Int(&ignored))
        return false;
    uint8_t *records;
    if (!c.Take(&records, uint32_t(n), sizeof(SpecialFile)))
        return false;
    // In order, so record i (at 76 i) never overwrites file record i + 1 (at 80 (i + 1)) unread.
    for (int32_t i = 0; i < n; i++) {
        SpecialFile file;
        // The copy is taken first because the two layouts overlap: for i = 1 the new record covers
        // bytes 76 to 151, over file record 1 at 80 to 159, while record 2 at 160 is still
        // untouched.
        std::memcpy(&file, records + sizeof file * i, sizeof file);
        const int32_t index = file.instance, name = file.name;
        if (index < 0 || index >= s->instanceCount)
            return Bad("special's instance outside the instance set");
        ZoSpecialRec rec;
        // A copy of the matrix as it stands at load. Later changes to the instance, such as those
        // of ZoGScnTranslate, do not reach it.
        std::memcpy(rec.base, &s->instances[index].matrix, 64);
        // The special keeps a pointer into the instance array, so ZoGScnClipPassFixUp writes
        // straight into the scene's instance.
        rec.instance = reinterpret_cast<ZoSpecialInstRec *>(&s->instances[index]);
        if (!Name(name, &rec.name))
            return false;
        rec.flags = 0;
        std::memcpy(records + sizeof rec * i, &rec, sizeof rec);
    }
    // Published after the loop, so that specials is not seen with records still in the file's
    // layout.
    s->specialCount = n;
    s->specials = reinterpret_cast<ZoSpecialRec *>(records);
    return true;
}

bool SplineSet(Cursor c) {
    // Splits the packed splines into a table and separately allocated point lists. The packed
    // bytes are worked from a copy, and the splines' names come from the name table, which must
    // have been read.
    ZoGScn *s = parse->scene;
    int32_t n, size;
    if (!c.Count(&n, 8) || !c.Count(&size, 1))
        return false;
    const uint8_t *packed;
    if (!c.Take(&packed, uint32_t(size)))
        return false;
    ZoGScnSpline *splines = static_cast<ZoGScnSpline *>(Alloc(12 * n));
    if (n && !splines)
        return Bad("scene buffer full");
    // The copy lies at the far end of the buffer and lowers bufLimit, so the allocations in the
    // loop, which grow from the bottom, stop before they reach it.
    uint8_t *temp = Ptr<uint8_t>(ZoGScnTempAlloc(size, 4));
    if (!temp)
        return Bad("scene buffer full");
    std::memcpy(temp, packed, size_t(size));
    uint32_t at = 0;
    bool ok = true;
    for (int32_t i = 0; ok && i < n; i++) {
        uint16_t count;
        int32_t name;
        if (uint32_t(size) - at < 8) {
            ok = Bad("spline past the packed data");
            break;
        }
        // A packed spline is a 16-bit point count, two unused bytes, a name offset and 12 bytes
        // per point. One with 5 points takes 8 + 60 = 68 bytes.
        std::memcpy(&count, temp + at, 2);
        std::memcpy(&name, temp + at + 4, 4);
        at += 8;
        if (count > (uint32_t(size) - at) / 12) {
            ok = Bad("spline points past the packed data");
            break;
        }
        ZoGScnSpline &sp = splines[i];
        sp.count = int16_t(count);
        sp.stride = 12;
        // From here failures are gathered in ok instead of being returned, so the loop ends at its
        // next test and the limit below is put back in every case.
        ok = Name(name, &sp.name);
        sp.points = static_cast<float *>(Alloc(12 * count));
        if (count && !sp.points)
            ok = Bad("scene buffer full");
        if (ok)
            std::memcpy(sp.points, temp + at, 12u * count);
        at += 12u * count;
    }
    // Gives up the temporary copy by raising the limit to the buffer's end again. A return from
    // inside the loop would leave the rest of the load with less room.
    scn.bufLimit = scn.bufEnd;
    s->splineCount = n;
    s->splines = splines;
    return ok;
}

bool BoundsSet(Cursor c) {
    // The 48 bytes counted per entry are two tables, not one record: first the n spheres of 16
    // bytes, then the n boxes of 32. FixDisplay hands these fields on to the display scene, which
    // sees them only if this chunk comes first.
    ZoGScn *s = parse->scene;
    int32_t n;
    ZO_DEBUGMSG("Reading Bounds set...");
    if (!c.Skip(4) || !c.Count(&n, 48) || !c.Skip(8))
        return false;
    s->boundsCount = s->boundsCount2 = n;
    if (!c.Take(&s->spheres, uint32_t(n), 16) || !c.Take(&s->boxes, uint32_t(n), 32))
        return false;
    // Can be tested only when the instances were read before the bounds.
    if (s->instances && n > s->instanceCount)
        return Bad("more bounds than instances");
    return true;
}

bool BinHeader(Cursor c) {
    // Holds n name offsets followed by n words of room for addresses. The offsets become pointers
    // in place, and the second table is filled by the BIN0 chunks that follow.
    ZoGScn *s = parse->scene;
    int32_t n;
    if (!c.Count(&n, 8))
        return false;
    uint32_t *names;
    if (!c.Take(&names, uint32_t(n), 4))
        return false;
    for (int32_t i = 0; i < n; i++) {
        const char *name;
        if (!Name(int32_t(names[i]), &name))
            return false;
        names[i] = Addr(name);
    }
    s->binNames = reinterpret_cast<const char **>(names);
    if (!c.Take(&s->bins, uint32_t(n), 4))
        return false;
    s->binCapacity = n;
    // Counts the BIN0 chunks met so far, not the names, so ZoGScnFindBin does not return a slot
    // that still holds what the file had there.
    s->binCount = 0;
    return true;
}

bool Bin(Cursor c) {
    ZoGScn *s = parse->scene;
    if (s->binCount >= s->binCapacity)
        return Bad("more bins than the bin header names");
    // Bins pair with names by position: the third BIN0 chunk belongs to the third name. The
    // address alone is kept, without a length.
    s->bins[s->binCount++] = c.at;
    return true;
}

bool PortalSet(Cursor c) {
    ZO_DEBUGMSG("Reading Portal set...");
    ZoGScn *s = parse->scene;
    if (s->vis.portals)
        return Bad("second portal set");
    if (!ZoPortalSetFromChunk(&s->portalSet, c.at, uint32_t(c.end - c.at)))
        return Bad("bad portal set");
    // A non-null pointer here is what makes ZoGScnDestroy release the set, so it is set after the
    // set has been built. The set itself lies in the scene record, which has room for one; hence
    // the refusal of a second.
    s->vis.portals = &s->portalSet;
    return true;
}

bool Prelight(Cursor c) {
    // In file order: vertices of 32 bytes, words of vertex starts, up to ZOGSCN_LIGHT_SETS groups
    // of 48-byte lights, surfaces of 112 bytes and the gamma values. The tables are used in place,
    // and the counts are checked against the chunk as they are met.
    ZoGScn *s = parse->scene;
    ZO_DEBUGMSG("Reading Live Prelighting set...");
    int32_t a, b, g, d;
    if (!c.Count(&a, 32) || !c.Count(&b, 4) || !c.Skip(8))
        return false;
    s->prelightVertexCount = a;
    s->vertexStartCount = b;
    if ((a && !c.Take(&s->prelightVertices, uint32_t(a), 32)) ||
        (b && !c.Take(&s->vertexStarts, uint32_t(b), 4)))
        return false;
    if (!c.Skip(4) || !c.Int(&g) || !c.Skip(8))
        return false;
    // g runs the loop that fills lightCounts and lights, so it must not exceed the number of sets
    // the scene has room for.
    if (g < 0 || g > ZOGSCN_LIGHT_SETS)
        return Bad("light-set count above 4");
    s->lightSetCount = g;
    for (int32_t i = 0; i < g; i++) {
        int32_t count;
        if (!c.Count(&count, 48) || !c.Skip(12))
            return false;
        s->lightCounts[i] = count;
        if (!c.Take(&s->lights[i], uint32_t(count), 48))
            return false;
    }
    if (!c.Count(&d, 112) || !c.Skip(12))
        return false;
    s->surfaceCount = d;
    if (!c.Take(&s->surfaces, uint32_t(d), 112))
        return false;
    for (float &v : s->gamma)
        if (!c.Float(&v))
            return false;
    return !parse->failed;
}

// A texture-animation holder as the file stores it, in the place of the
// holder it becomes.
struct TexAnimHolderFile {
    uint32_t next, prev;
    // An index into the frame list here, and a pointer into it in the live holder at the same
    // offset. The assertions below keep the two layouts in step, since one is written over the
    // other.
    int32_t firstFrame; // in the frame list
    int16_t count;
    uint8_t heap, pad;
    int32_t material; // scene material index
    uint32_t instance;
    int32_t name, script; // name-table offsets
};
static_assert(sizeof(TexAnimHolderFile) == sizeof(ZoTexAnimHolder) &&
              offsetof(TexAnimHolderFile, firstFrame) == offsetof(ZoTexAnimHolder, table) &&
              offsetof(TexAnimHolderFile, count) == offsetof(ZoTexAnimHolder, count) &&
              offsetof(TexAnimHolderFile, heap) == offsetof(ZoTexAnimHolder, heap) &&
              offsetof(TexAnimHolderFile, material) == offsetof(ZoTexAnimHolder, mtl) &&
              offsetof(TexAnimHolderFile, instance) == offsetof(ZoTexAnimHolder, instance) &&
              offsetof(TexAnimHolderFile, name) == offsetof(ZoTexAnimHolder, name) &&
              offsetof(TexAnimHolderFile, script) == offsetof(ZoTexAnimHolder, scriptName));

// "TAS0"/"TAS2": the holders are checked and fixed up; the running
// instances come from the texture-animation scripts.
bool TexAnimSet(Cursor c, bool second) {
    // Needs the textures, materials and names already read. The holders are turned into live ones
    // where they lie, and each gets an instance in the scene buffer.
    ZoGScn *s = parse->scene;
    ZO_DEBUGMSG("Reading Animated texture set...");
    // TAS2 has one more word in front; when it is not 0 the rest of the chunk is passed over and
    // the load goes on.
    if (second) {
        int32_t zero;
        if (!c.Int(&zero))
            return false;
        if (zero)
            return true;
    }
    int32_t n;
    if (!c.Count(&n, 32) || !c.Skip(4))
        return false;
    ZoTexAnimHolder *holders;
    if (!c.Take(&holders, uint32_t(n), sizeof(ZoTexAnimHolder)) || !c.Skip(4))
        return false;
    uint8_t *frames = c.at;
    // The list has no count of its own: it is whatever 16-bit entries the rest of the chunk holds.
    const uint32_t frameCount = uint32_t(c.end - c.at) / 2;
    for (int32_t i = 0; i < n; i++) {
        TexAnimHolderFile file;
        std::memcpy(&file, &holders[i], sizeof file);
        const int32_t first = file.firstFrame;
        const int16_t count = file.count;
        // Testing first against the list's length before subtracting it keeps the difference from
        // going below zero. In a list of 10, first 8 with count 2 passes and count 3 does not.
        if (first < 0 || count < 0 || uint32_t(first) > frameCount ||
            uint32_t(count) > frameCount - uint32_t(first))
            return Bad("texture-animation frames outside the frame list");
        if (file.material < 0 || file.material >= s->materialCount)
            return Bad("material index outside the material set");
        const char *name, *script;
        if (!Name(file.name, &name) || !Name(file.script, &script))
            return false;
        int16_t *f = reinterpret_cast<int16_t *>(frames) + first;
        for (int16_t k = 0; k < count; k++) {
            // The index is checked against the texture set before the id it selects is written
            // over it.
            if (f[k] < 0 || f[k] >= s->textureCount)
                return Bad("texture index outside the texture set");
            f[k] = int16_t(s->textureIds[f[k]]);
        }
        ZoTexAnimHolder &h = holders[i];
        // Links the holders in file order, the first with no predecessor and the last with no
        // successor, so the set can be put on the list by its first holder.
        h.next = i + 1 < n ? &holders[i + 1] : nullptr;
        h.prev = i ? &holders[i - 1] : nullptr;
        h.table = f;
        h.heap = 0;
        h.mtl = s->materials[file.material];
        // Replaces the stored word, so the holder has no instance until the line that creates one.
        h.instance = nullptr;
        h.name = name;
        h.scriptName = script;
        uint8_t *at = static_cast<uint8_t *>(Alloc(sizeof(ZoTexAnim), 16));
        if (!at)
            return Bad("no room for the texture-animation instances");
        // The instance is built in the block just allocated, for the script with the holder's
        // stored name.
        h.instance = ZoTexAnimCreate(&at, h.mtl, h.table, count, ZoTexAnimFindScript(script));
    }
    if (n && s->texAnims)
        ZoTexAnimListRemove(static_cast<ZoTexAnimHolder *>(s->texAnims));
    // The set is published and put on the running list after its last holder is complete. A
    // refusal in the loop above therefore leaves none of these holders on it.
    s->texAnimCount = n;
    s->texAnims = n ? holders : nullptr;
    if (n)
        ZoTexAnimListAdd(holders);
    return true;
}

// "ALA3"/"ALIB": the table of self-relative words.
bool AnimTable(Cursor c, uint32_t **table, int32_t *n) {
    // Both animation chunks fill the same two scene fields, so the later one in a file stays. The
    // entries are addresses when this returns, and an entry of 0 stays null, which callers must
    // skip.
    ZoGScn *s = parse->scene;
    if (!c.Count(n, 4) || !c.Skip(4))
        return false;
    // animCount is a 16-bit signed field, and a larger count would turn negative in it.
    if (*n > 0x7FFF)
        return Bad("animation count above 32767");
    if (!c.Take(table, uint32_t(*n), 4))
        return false;
    // Room for one word is all that is proven about an animation here; the callers check the rest
    // by its layout.
    for (int32_t i = 0; i < *n; i++)
        if (!Relocate(&(*table)[i], 4))
            return false;
    s->animCount = int16_t(*n);
    s->anims = reinterpret_cast<void **>(*table);
    return true;
}

// Relocates count self-relative words at words, each addressing size bytes.
bool RelocateArray(uint32_t *words, int32_t count, uint32_t size) {
    // The pointer to the words must have been relocated already. With a count above 0 a null table
    // fails the image test below, as address 0 lies outside the image.
    if (count == 0)
        return true; // an empty table may be null
    if (count < 0 || !InImage(words, 4u * uint32_t(count)) || (Addr(words) & 3))
        return Bad("table outside the image");
    for (int32_t i = 0; i < count; i++)
        if (!Relocate(&words[i], size))
            return false;
    return true;
}

// "ALA3": each animation image is fixed up where it lies; what the fix-up
// writes and every address it leaves must stay inside the chunk. The images
// are checked again once all are done, as one may lie over another.
bool AnimImages(Cursor c) {
    // The limits are those of the whole chunk, taken from a cursor that AnimTable, having its own
    // copy, does not move.
    const uint8_t *lo = c.at, *hi = c.end;
    uint32_t *table;
    int32_t n;
    if (!AnimTable(c, &table, &n))
        return false;
    for (int32_t i = 0; i < n; i++)
        if (table[i] && !ZoAnimV3FixUpWithin(Ptr<void>(table[i]), table[i], lo, hi))
            return Bad("animation image outside its chunk");
    for (int32_t i = 0; i < n; i++)
        if (table[i] && !ZoAnimV3Within(Ptr<void>(table[i]), lo, hi))
            return Bad("animation images overlap");
    return true;
}

// The records of an animation library, their pointers self-relative words:
// the library, its sets, their nodes and the nodes' channels.
struct AnimLibraryRec {
    uint32_t unread[2];
    int32_t setCount;
    uint32_t sets; // setCount words, each a set
};
struct AnimSetRec {
    int32_t nodeCount;
    uint32_t unread;
    uint32_t nodes; // nodeCount words, each a node
};
struct AnimNodeRec {
    uint32_t unread;
    uint32_t data;
    uint32_t channels; // channelCount words, each a channel
    // Signed, so a stored value above 127 reads as negative and RelocateArray refuses it.
    int8_t channelCount;
};
struct AnimChannelRec {
    uint32_t unread;
    uint32_t data;
};
static_assert(sizeof(AnimLibraryRec) == 16 && offsetof(AnimLibraryRec, sets) == 12 &&
              sizeof(AnimSetRec) == 12 && offsetof(AnimSetRec, nodes) == 8 &&
              sizeof(AnimNodeRec) == 16 && offsetof(AnimNodeRec, channelCount) == 12 &&
              sizeof(AnimChannelRec) == 8 && offsetof(AnimChannelRec, data) == 4);

bool AnimLibrary(Cursor c) {
    // Goes down from libraries to sets, nodes and channels. At each level the pointer to a table
    // is relocated, then its entries, and only then is an entry followed, so the walk never uses
    // an offset as an address. Null entries are passed over.
    uint32_t *table;
    int32_t n;
    if (!AnimTable(c, &table, &n))
        return false;
    for (int32_t i = 0; i < n; i++) {
        AnimLibraryRec *lib = Ptr<AnimLibraryRec>(table[i]);
        if (!lib)
            continue;
        // AnimTable proved room for one word, so the whole record is checked before its fields are
        // read.
        if (!InImage(lib, sizeof *lib) || !Relocate(&lib->sets) ||
            !RelocateArray(Ptr<uint32_t>(lib->sets), lib->setCount, sizeof(AnimSetRec)))
            return Bad("bad animation library");
        for (int32_t a = 0; a < lib->setCount; a++) {
            AnimSetRec *set = Ptr<AnimSetRec>(Ptr<uint32_t>(lib->sets)[a]);
            if (!set)
                continue;
            if (!Relocate(&set->nodes) ||
                !RelocateArray(Ptr<uint32_t>(set->nodes), set->nodeCount, sizeof(AnimNodeRec)))
                return false;
            for (int32_t b = 0; b < set->nodeCount; b++) {
                AnimNodeRec *node = Ptr<AnimNodeRec>(Ptr<uint32_t>(set->nodes)[b]);
                if (!node)
                    continue;
                // Kept in a local so that the loop below runs over the number of channels
                // RelocateArray has checked, even if relocating wrote over the record.
                const int8_t c3 = node->channelCount;
                if (!Relocate(&node->data) || !Relocate(&node->channels) ||
                    !RelocateArray(Ptr<uint32_t>(node->channels), c3, sizeof(AnimChannelRec)))
                    return false;
                for (int8_t k = 0; k < c3; k++) {
                    AnimChannelRec *channel = Ptr<AnimChannelRec>(Ptr<uint32_t>(node->channels)[k]);
                    if (channel && !Relocate(&channel->data))
                        return false;
                }
            }
        }
    }
    return true;
}

// "IABL" and "INID": read by their own readers from a memory file over the
// chunk; the display-scene reader when a display list came first.
bool Attached(Cursor c, const char *(*reader)(ZoFileHandle, ZoGScn *)) {
    if (c.at == c.end)
        return Bad("data past the chunk's end");
    const ZoFileHandle f = ZoMemFileOpen(c.at, int(c.end - c.at), 0);
    if (!f)
        return Bad("no free memory file");
    // A reader answers null for success or a text that says what was wrong, which becomes the
    // refusal's report.
    const char *bad = reader(f, parse->scene);
    // Closed before the answer is looked at, so the memory file is given back on both ways out.
    ZoMemFileClose(f);
    return bad ? Bad(bad) : true;
}

bool RelocImage(Cursor c, void **field) {
    // The relocated image is what the scene keeps; the memory file is needed just while it is
    // fixed up and is closed whether that worked or not.
    ZoFileHandle f = ZoMemFileOpen(c.at, int(c.end - c.at), 0);
    if (!f)
        return Bad("no free memory file");
    *field = ZoMemFileRelocate(f);
    ZoMemFileClose(f);
    return *field ? true : Bad("bad relocatable image");
}

// The manager writes the bit arrays and streams of a registered scene and
// follows the indexes of its groups and slots: each must lie in the image.
// None of them may lie over the display-scene record, whose counts and
// tables everything else is checked against.
bool ApartFromDisplay(const void *p, uint32_t size) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    const uint8_t *d = reinterpret_cast<const uint8_t *>(parse->display);
    // Passes a block that starts at or after the record's end, or ends at or before its start.
    // With the record at 0x1000, 16 bytes at 0xFF0 pass and 32 bytes do not. Before parse->display
    // is set there is nothing to keep clear of.
    return !d || b >= d + sizeof(ZoDisplayScene) || (b < d && uint32_t(d - b) >= size);
}
bool Fits(const void *p, uint32_t size) {
    // An empty table passes whatever its pointer says, so callers must not follow the pointer when
    // the count is 0.
    return size == 0 || (InImage(p, size) && ApartFromDisplay(p, size));
}

// Display instances' level-of-detail records, one per non-zero distance and
// one more: their geometry tables relocated, every block and item index
// inside its table.
bool DisplayInstanceLods(const ZoDisplayScene *d) {
    for (int32_t i = 0; i < d->instanceCount; i++) {
        const ZoDisplayInstance &inst = d->instances[i];
        // Distances end with a 0, and there is one level more than there are non-zero distances:
        // 50, 100, 0 gives three levels. An instance without a list has one.
        uint32_t levels = 1;
        for (const float *f = inst.lodDistances; f; f++, levels++) {
            // Each float is checked before it is read, and the limit of 256 ends a list whose 0 is
            // missing.
            if (!InImage(f, 4) || levels > 256)
                return Bad("display instance's distances run off the image");
            if (*f == 0.0f)
                break;
        }
        if (!inst.lods)
            continue;
        if (!InImage(inst.lods, levels * sizeof(ZoDisplayLod)))
            return Bad("display instance's levels outside the image");
        for (uint32_t l = 0; l < levels; l++) {
            ZoDisplayLod &lod = inst.lods[l];
            if (lod.count < 0 || lod.count > 0x10000)
                return Bad("display instance's geometry count out of range");
            // RelocateRecords fixed the pointer to the levels but not the tables inside them,
            // because their number is known only from the distances.
            if (!Relocate(&lod.blocks, 4u * uint32_t(lod.count)) ||
                !Relocate(&lod.items, 4u * uint32_t(lod.count)))
                return false;
            if (lod.count && (!lod.blocks || !lod.items))
                return Bad("display instance's geometry tables missing");
            // The unsigned casts make a negative index large, so one comparison covers both ends.
            // The item must also be a geometry or face-on call, since an index inside the list
            // could still name an item of another kind.
            for (int32_t g = 0; g < lod.count; g++)
                if (uint32_t(lod.blocks[g]) >= uint32_t(d->blockCount) ||
                    uint32_t(lod.items[g]) >= uint32_t(d->itemCount))
                    return Bad("display instance's geometry outside the blocks or items");
                else if (d->items[lod.items[g]].mark != ZODL_GEOMCALL &&
                         d->items[lod.items[g]].mark != ZODL_FACEON)
                    return Bad("display instance's geometry item is no geometry call");
        }
    }
    return true;
}

bool DisplayTablesFit(const ZoDisplayScene *d) {
    // Runs when the header, record tables and blocks hold addresses, and before the item list is
    // walked. Blocks are not counted again, as FixDisplay has compared them with the materials.
    const uint32_t groups = uint32_t(d->groupCount), blocks = uint32_t(d->blockCount);
    if (d->groupCount < 0 || d->itemCount < 0 || d->slotCount < 0)
        return Bad("display-scene count out of range");
    // Two bits per group, rounded up to quadwords with one added: 100 groups take 26 bytes and so
    // 32, and 64 groups take 16 bytes and also 32. The block bits, one per block, follow the same
    // pattern. WrittenApart repeats both sums, so a change belongs in both places.
    const uint32_t clipBytes = (2 * ((groups + 7) / 8) / 16 + 1) * 16;
    const uint32_t bitBytes = ((blocks + 7) / 8 / 16 + 1) * 16;
    for (int k = 0; k < 2; k++) {
        if (groups && !Fits(d->clipStates[k], clipBytes))
            return Bad("clip states outside the image");
        if (blocks && !Fits(d->blockBits[k], bitBytes))
            return Bad("block-use bits outside the image");
    }
    if (!Fits(d->items, uint32_t(d->itemCount) * 16))
        return Bad("display items outside the image");
    if (!Fits(d->slots, uint32_t(d->slotCount) * sizeof(ZoDisplaySlot)) ||
        !Fits(d->instances, uint32_t(d->instanceCount) * sizeof(ZoDisplayInstance)))
        return Bad("display slots or instances over the display scene");
    // Four tables run side by side with one entry per group; the number of a group's items is in
    // groupItemCounts and not in the 12-byte group record.
    if (groups && (!Fits(d->groups, groups * 12) || !Fits(d->groupItemCounts, groups * 2) ||
                   !Fits(d->groupDistances, groups * 4) || !Fits(d->groupFar, groups * 4)))
        return Bad("clip-group tables outside the image");
    for (uint32_t g = 0; g < groups; g++) {
        const ZoDisplayClipGroup &c = d->groups[g];
        const uint32_t n = d->groupItemCounts[g];
        if (c.blockCount < 0 || !Fits(c.blocks, uint32_t(c.blockCount) * 4) ||
            !Fits(c.items, n * 4))
            return Bad("clip group's tables outside the image");
        for (int32_t k = 0; k < c.blockCount; k++)
            if (uint32_t(c.blocks[k]) >= blocks)
                return Bad("clip group's block index outside the block table");
        // Item 0 is refused as well as those beyond the list, so a group's item has another item
        // before it.
        for (uint32_t k = 0; k < n; k++)
            if (c.items[k] < 1 || c.items[k] >= d->itemCount)
                return Bad("clip group's item index outside the item list");
    }
    for (int32_t i = 0; i < d->slotCount; i++) {
        const ZoDisplaySlot &slot = d->slots[i];
        // slot.blockCount is added to an unsigned firstBlock, so a negative first block becomes
        // large and fails against the block count.
        if (uint32_t(slot.firstBlock) + slot.blockCount > blocks)
            return Bad("material slot's blocks outside the block table");
        // A slot may name no scene or this one. The same rule holds for the blocks below.
        if (slot.scene && slot.scene != d)
            return Bad("material slot of another scene");
    }
    if (d->savedState &&
        (!Fits(d->savedState, sizeof(ZoRndrStatRecord)) || (Addr(d->savedState) & 3)))
        return Bad("display scene's render-state record outside the image");
    for (uint32_t i = 0; i < blocks; i++) {
        const ZoDisplayBlock *b = d->blocks[i];
        if (b->streamSize < 0 || (b->tracker && !Fits(b->tracker, sizeof(ZoRndrStatState))))
            return Bad("display block's tracker outside the image");
        for (const ZoDmaTag *t : {b->entry, b->start, b->link})
            if (t && !Fits(t, 16))
                return Bad("display block's items outside the image");
        if (b->scene && b->scene != d)
            return Bad("display block of another scene");
        // The entry heads the eight-item material packet the frame patches.
        if (b->entry && (!Fits(b->entry, 8 * 16) || (Addr(b->entry) & 15)))
            return Bad("display block's material packet outside the image");
        // Read after the line above has shown that eight items fit and are aligned, as entry[4] is
        // the fifth of them.
        if (b->entry && b->entry[4].mark != ZODL_MTL_MICROCODE)
            return Bad("display block's material packet without its program item");
        // streamSize counts quadwords, and one more is required behind them: a size of 10 needs
        // 176 bytes.
        for (int k = 0; k < 2; k++)
            if (b->stream[k] && !Fits(b->stream[k], uint32_t(b->streamSize) * 16 + 16))
                return Bad("display block's stream outside the image");
    }
    return true;
}

// What the manager writes while the scene is registered lies apart: the
// record, the static item list (where each block's entry and link items
// are), slots, blocks, their trackers, start items and streams, the saved
// render state, clip states and block bits. A write through one of them
// never changes another (a slot's link or a block's pointers).
bool WrittenApart(const ZoDisplayScene *d) {
    struct Span {
        uint32_t lo, hi;
    };
    const uint32_t groups = uint32_t(d->groupCount), blocks = uint32_t(d->blockCount);
    // One span for each add below: the record, items, slots, saved state and two each of clip
    // states and block bits make 8; a block, its tracker, start item and two streams make 5. A new
    // add must raise this number, or the spans overrun their memory.
    const uint32_t most = 8 + 5 * blocks;
    Span *spans = Ptr<Span>(ZoGScnTempAlloc(int32_t(most * sizeof(Span)), 4));
    if (!spans)
        return Bad("scene buffer full");
    uint32_t n = 0;
    // Absent and empty areas are left out, so they cannot clash with anything.
    auto add = [&](const void *p, uint32_t size) {
        if (p && size)
            spans[n++] = {Addr(p), Addr(p) + size};
    };
    const uint32_t itemBytes = (uint32_t(d->itemCount) + 1) * 16; // and END ITEM
    add(d, sizeof *d);
    add(d->items, itemBytes);
    add(d->slots, uint32_t(d->slotCount) * sizeof(ZoDisplaySlot));
    add(d->savedState, sizeof(ZoRndrStatRecord));
    for (int k = 0; k < 2; k++) {
        add(groups ? d->clipStates[k] : nullptr, (2 * ((groups + 7) / 8) / 16 + 1) * 16);
        add(blocks ? d->blockBits[k] : nullptr, ((blocks + 7) / 8 / 16 + 1) * 16);
    }
    bool ok = true;
    const uint32_t items = Addr(d->items);
    // Entry and link items belong to the item list, whose span already covers them. They are
    // therefore tested for lying inside it and not added, which would count as an overlap.
    auto inItems = [&](const ZoDmaTag *t, uint32_t size) {
        return !t || (Addr(t) >= items && Addr(t) - items <= itemBytes &&
                      size <= itemBytes - (Addr(t) - items));
    };
    for (uint32_t i = 0; ok && i < blocks; i++) {
        const ZoDisplayBlock *b = d->blocks[i];
        add(b, sizeof *b);
        add(b->tracker, sizeof(ZoRndrStatState));
        add(b->start, 16);
        for (int k = 0; k < 2; k++)
            add(b->stream[k], uint32_t(b->streamSize) * 16 + 16);
        ok = inItems(b->entry, 8 * 16) && inItems(b->link, 16);
    }
    // Sorted by start, the spans are disjoint exactly when none begins before its predecessor
    // ends, so neighbours are enough to compare. Spans that just touch pass.
    std::sort(spans, spans + n, [](const Span &a, const Span &b) { return a.lo < b.lo; });
    for (uint32_t i = 1; ok && i < n; i++)
        ok = spans[i].lo >= spans[i - 1].hi;
    // Hands the temporary table back. The loops end through ok instead of returning, so this line
    // is reached after a clash too.
    scn.bufLimit = scn.bufEnd;
    return ok ? true : Bad("display-scene records share bytes");
}

// A display scene outside a scene file has no animation records to give
// its instances external matrices.
bool NoExternals(const ZoDisplayScene *d) {
    for (int32_t i = 0; i < d->instanceCount; i++) {
        // 0 and 0xFFFFFFFF both stand for no matrix, here and in CheckIndexes.
        const uint32_t external = d->instances[i].external;
        if (external && external != 0xFFFFFFFFu)
            return Bad("display instance's external matrix without an animation record");
    }
    return true;
}

// The display-scene image: header words, tables and items to addresses.
// Material indexes name materials[0 .. count); the scene s, when there is
// one, lends its bounds and owns the display scene.
bool FixDisplay(ZoDisplayScene *d, ZoMtl **materials, int32_t count, ZoGScn *s) {
    if (!InImage(d, sizeof *d) || (Addr(d) & 3))
        return Bad("display scene too short");
    // From here on Fits and ApartFromDisplay also refuse tables that overlap this record, whose
    // counts the following checks rely on.
    parse->display = d;
    // The header's pointers, in the file's order.
    if (!Relocate(&d->name) || !Relocate(&d->items) || !Relocate(&d->groupItemCounts) ||
        !Relocate(&d->alwaysVisible) || !Relocate(&d->spare8[0]) || !Relocate(&d->spare8[1]) ||
        !Relocate(&d->blockBits[0]) || !Relocate(&d->blockBits[1]) ||
        !Relocate(&d->clipStates[0]) || !Relocate(&d->clipStates[1]) ||
        !Relocate(&d->groupDistances) || !Relocate(&d->groupFar) || !Relocate(&d->savedState) ||
        !Relocate(&d->backEnd) || !Relocate(&d->objectFlags))
        return false;
    // Images of version 1 and below keep this word as it is, not as an offset.
    if (parse->version >= 2 && !Relocate(&d->spare33[1]))
        return false;
    if (!RelocateRecords(
            &d->groups, d->groupCount,
            [](ZoDisplayClipGroup &g) { return Relocate(&g.items) && Relocate(&g.blocks); }) ||
        !RelocateRecords(&d->instances, d->instanceCount,
                         [](ZoDisplayInstance &inst) {
                             return Relocate(&inst.name) && Relocate(&inst.lods) &&
                                    Relocate(&inst.lodDistances);
                         }) ||
        !RelocateRecords(&d->slots, d->slotCount, [](ZoDisplaySlot &slot) {
            return Relocate(&slot.first) && Relocate(&slot.self) && Relocate(&slot.scene);
        }))
        return false;
    // Block i is tied to material i further down, so there cannot be more blocks than materials.
    const int32_t blocks = d->blockCount;
    if (blocks < 0 || blocks > count)
        return Bad("more display blocks than scene materials");
    if (!Relocate(&d->blocks, 4u * uint32_t(blocks)))
        return false;
    if (blocks && !d->blocks)
        return Bad("relocated word outside the image");
    for (int32_t i = 0; i < blocks; i++) {
        if (!Relocate(&d->blocks[i], sizeof(ZoDisplayBlock)))
            return false;
        ZoDisplayBlock *b = d->blocks[i];
        if (!b)
            return Bad("null display block");
        // Tested before the first write into the block, since relocating its fields could
        // otherwise change the record's counts.
        if (!ApartFromDisplay(b, sizeof *b))
            return Bad("display block over the display scene");
        if (!Relocate(&b->scene) || !Relocate(&b->tracker) || !Relocate(&b->entry) ||
            !Relocate(&b->link) || !Relocate(&b->start) || !Relocate(&b->stream[0]) ||
            !Relocate(&b->stream[1]) || !Relocate(&b->writePos))
            return false;
        // Run-time positions, set from the relocated start and entry whatever the file stored in
        // them.
        b->current = b->start;
        b->packet = b->entry; // the material packet starts at the entry item
    }
    // The display scene borrows the caller's material table, which must stay in place as long as
    // the scene is registered.
    d->materials = materials;
    for (int32_t i = 0; i < blocks; i++)
        materials[i]->renderState[1] = Addr(d->blocks[i]);
    // The scene's four bounds fields as they stand.
    d->boundsCount = s ? s->boundsCount : 0;
    d->spare15[0] = s ? uint32_t(s->boundsCount2) : 0;
    d->spare15[1] = s ? Addr(s->spheres) : 0;
    d->objectBounds = s ? const_cast<float *>(s->boxes) : nullptr;
    // The order matters: the table sizes are proven first, then the levels that index into those
    // tables, and the overlap test last, on pointers already known to lie in the image. The item
    // walk below writes addresses, so it waits for all of them.
    if (!DisplayTablesFit(d) || !DisplayInstanceLods(d) || (!s && !NoExternals(d)) ||
        !WrittenApart(d))
        return false;
    // The item list, up to END ITEM.
    for (ZoDmaTag *item = d->items;; item++) { // ends: item stays in the image
        // The list has no count that is used here. It ends at END ITEM, and the image's end stops
        // a list without one.
        if (!item || !InImage(item, 16) || (Addr(item) & 15))
            return Bad("display-list items run off the image");
        const uint8_t code = item->mark;
        if (code == ZODL_END_ITEM)
            break;
        bool walk = true, align = false;
        switch (code) {
        case ZODL_MTL:
        case ZODL_MTL_MICROCODE: {
            // Material items carry an index in the address word. It is checked and then replaced
            // by an address outside the image, either the material's own or that of its program.
            const uint32_t index = item->addr;
            if (index >= uint32_t(count))
                return Bad("item's material outside the material set");
            ZoMtl *m = materials[index];
            if (code == ZODL_MTL) {
                item->addr = Addr(m);
                // The material's own chain is walked from the material's start up to the end of
                // its sbdata, not up to the image's end, because it does not lie in the image.
                if (!WalkChain(item->addr,
                               reinterpret_cast<uint8_t *>(m->sbdata + ZOMTL_SBDATASIZE), false))
                    return false;
            } else {
                item->addr = Addr(m->stream.program);
                // The program block is the renderer's own, already absolute.
            }
            walk = false;
            break;
        }
        case ZODL_TXTRLOAD:
        case ZODL_MTXLOAD:
        case ZODL_CLUT:
        case ZODL_DUMMY:
        case ZODL_FACEON_TRANSFORM:
            break;
        case ZODL_GEOMCALL:
        case ZODL_FACEON:
            align = true;
            break;
        case ZODL_TERMINATE:
            walk = false;
            break;
        case ZODL_MTL_CLIP:
        case ZODL_DYNAMIC_GEOMETRY:
            // These two kinds get their address but no walk, so what they point at is not read as
            // a tag chain here.
            if (!Relocate(&item->addr, 16))
                return false;
            walk = false;
            break;
        case ZODL_LIGHT_STATE:
            if (!Relocate(&item->addr, 16))
                return false;
            // A light-state item is stored under another tag and becomes a CALL, now that its
            // target has an address.
            item->id = ZODL_TAG_CALL;
            walk = false;
            break;
        default:
            ZO_ERROR("Unexpected tag in display list fixup.");
            return Bad("unexpected display-list item");
        }
        if (walk) {
            if (!Relocate(&item->addr, 16))
                return false;
            // An item with no target keeps its 0 and is not walked. The align flag, set for
            // geometry and face-on calls, adds a message about 128-byte alignment.
            if (item->addr && !WalkChain(item->addr, parse->imageEnd, align))
                return false;
        }
    }
    // The saved render state is the tracker's run-time record: what the file
    // holds in its pointers addresses nothing.
    if (auto *record = static_cast<ZoRndrStatRecord *>(d->savedState)) {
        // Resets the state and clears the record's packet pointers, so stored values are not taken
        // for live packets.
        ZoRndrStatResetState(&record->state);
        record->lightPacket = record->specPacket = record->fxPacket = nullptr;
        record->fadeInstance = record->cameraPacket = record->fadePacket = nullptr;
    }
    // Whether registering worked is seen from the scene count rising by exactly one; the call's
    // own result is not used.
    const int registered = ZoDisplayListsSceneCount();
    ZoDisplaySceneRegister(d);
    if (ZoDisplayListsSceneCount() != registered + 1)
        return Bad("display scene not registered");
    // The two ways to undo this start here: registered serves ZoGScnDisplayFixUp, and displayScene
    // serves ZoGScnDestroy. Both are set before the materials below, which can still fail.
    parse->registered = d;
    if (s)
        s->displayScene = d;
    d->flags &= ~ZODS_CENTRE_EXTENT;
    d->owner = s;
    // Each material slot gets a material of its own on the current plane.
    for (int32_t i = 0; i < d->slotCount; i++)
        d->slots[i].sortMtl = nullptr;
    // The loop above clears sortMtl in all slots first. If a material cannot be made halfway,
    // ZoGScnDisplayRelease goes through every slot and must find null in the rest, not a word from
    // the file.
    for (int32_t i = 0; i < d->slotCount; i++) {
        ZoDisplaySlot &slot = d->slots[i];
        ZoMtl *m = ZoMtlCreate(1);
        slot.sortMtl = m;
        if (!m)
            return Bad("no material for a display slot");
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2);
        m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_RELINK, 1);
        std::memcpy(&m->sortLevel, &slot.key, 2); // the key's low 16 bits
        ZoMtlUpdate(m);
    }
    return true;
}

bool DisplayList(Cursor c) {
    ZoGScn *s = parse->scene;
    ZO_DEBUGMSG("Reading Display List ...");
    if (s->displayScene) // the first would stay registered, its scene gone
        return Bad("second display list");
    // Block and item indexes refer to the materials read so far, so the material set has to come
    // before this chunk. Offsets are checked against the whole image, since tables may lie outside
    // the chunk.
    if (!FixDisplay(reinterpret_cast<ZoDisplayScene *>(c.at), s->materials, s->materialCount, s))
        return false;
    // Makes a later IABL chunk use the reader for display scenes; one that came earlier has had
    // the other.
    parse->displaySeen = true;
    return true;
}

const char *DebugName(uint32_t id) {
    // Serves messages alone. A chunk that Chunk handles but this table lacks, such as DISP or
    // PORT, is reported as "unknown".
    static const struct {
        uint32_t id;
        const char *name;
    } names[] = {
        {Id("TST0"), "TEXSET"},      {Id("TST2"), "TEXSET2"},   {Id("MS00"), "MTLSET"},
        {Id("MS02"), "MTLSET2"},     {Id("MS03"), "MTLSET3"},   {Id("MS04"), "MTLSET4"},
        {Id("OBJ0"), "OBJSET"},      {Id("INST"), "INSTSET"},   {Id("NTBL"), "NAMETABLE"},
        {Id("SPEC"), "SPECIALSET"},  {Id("SST0"), "SPLINESET"}, {Id("TAS0"), "TEXANIMSET"},
        {Id("TAS2"), "TEXANIMSET2"}, {Id("ALIB"), "ANIMLIB"},   {Id("IABL"), "INSTANIMBLOCK"},
        {Id("INID"), "INSTIDS"}};
    for (const auto &n : names)
        if (n.id == id)
            return n.name;
    return "unknown";
}

// Dispatches on the id and imposes no order of its own. The order comes from the readers: textures
// before materials, materials before objects and display lists, names and instances before
// specials. An index into a set that has not been read yet fails against its count of 0.
bool Chunk(uint32_t id, Cursor c) {
    ZoGScn *s = parse->scene;
    switch (id) {
    case Id("TST0"):
    case Id("TST2"):
        return TextureSet(c);
    case Id("MS00"):
    case Id("MS02"):
        return MaterialSet(c);
    case Id("OBJ0"):
        return ObjectSet(c);
    case Id("INST"):
        return InstanceSet(c);
    case Id("NTBL"):
        return NameTable(c);
    case Id("SPEC"):
        return SpecialSet(c);
    case Id("SST0"):
        return SplineSet(c);
    case Id("TAS0"):
        // A second TAS0 is passed over without failing the load. TAS2 does not take part in this
        // flag.
        if (parse->texAnimRead) {
            ZO_DEBUGMSG("More than one texanimset - ignoring");
            return true;
        }
        parse->texAnimRead = true;
        return TexAnimSet(c, false);
    case Id("TAS2"):
        return TexAnimSet(c, true);
    case Id("ALA3"):
        return AnimImages(c);
    case Id("ALIB"):
        return AnimLibrary(c);
    case Id("IABL"):
        return Attached(c, parse->displaySeen ? ZoGScnReadIablDisplay : ZoGScnReadIabl);
    case Id("INID"):
        return Attached(c, ZoGScnReadInid);
    case Id("PORT"):
        return PortalSet(c);
    case Id("PLGT"):
        return Prelight(c);
    case Id("BNDS"):
        return BoundsSet(c);
    case Id("DISP"):
        return DisplayList(c);
    case Id("BINH"):
        return BinHeader(c);
    case Id("BIN0"):
        return Bin(c);
    case Id("ABSP"):
        return RelocImage(c, &s->absp);
    case Id("NKDT"):
        return RelocImage(c, &s->terrain);
    case Id("KOVO"):
        return RelocImage(c, &s->physics);
    case Id("KVO2"):
        return RelocImage(c, &s->physics2);
    case Id("SOTD"):
        return RelocImage(c, &s->sotd);
    case Id("OCLU"):
        s->vis.grid = ZoVisGridRelocate(c.at, uint32_t(c.end - c.at));
        return s->vis.grid ? true : Bad("bad occluder image");
    case Id("ITRE"):
        s->vis.tree = ZoVisTreeRelocate(c.at, uint32_t(c.end - c.at));
        return s->vis.tree ? true : Bad("bad instance tree");
    default:
        return true; // unknown, MS03, MS04: skipped
    }
}

// Where the block whose header is at header ends, as the block reader ends
// it, so that no two chunks share bytes: its stored size (negative sizes
// count as positive) cut to limit, and never before the header's own end (a
// size below a header, or a header across the limit, leaves no contents).
uint8_t *BlockEnd(uint8_t *header, uint8_t *limit) {
    if (limit - header < 8)
        return header + 8;
    int32_t stored;
    std::memcpy(&stored, header + 4, 4);
    // Negated in 64 bits, as the most negative 32-bit value has no positive counterpart. A stored
    // size of -40 in a header at offset 16 ends the block at 56, if the limit allows it.
    const int64_t size = stored < 0 ? -int64_t(stored) : stored;
    return size < 8 ? header + 8 : size > limit - header ? limit : header + size;
}

// Whether the block whose header is at header keeps inside limit: a whole
// header, and its stored size (negative sizes count as positive) from the
// header's own end up to limit. The block reader would cut any other to fit
// and read on; a scene refuses it.
bool SizeFits(const uint8_t *header, const uint8_t *limit) {
    if (limit - header < 8)
        return false;
    int32_t stored;
    std::memcpy(&stored, header + 4, 4);
    const int64_t size = stored < 0 ? -int64_t(stored) : stored;
    // A size of 8 is a header with no contents and passes.
    return size >= 8 && size <= limit - header;
}

uint32_t IdAt(const uint8_t *p) {
    uint32_t id;
    std::memcpy(&id, p, 4);
    return id;
}

// The chunk loop over the image's outer block. Every block it opens is
// ended on the way out, refused or not, so the next file starts at depth 1.
bool ChunkLoop(ZoFileHandle f) {
    const uint8_t *head = static_cast<uint8_t *>(ZoMemFileGetPtr(f));
    // Looked at before the block is opened, because the block reader would cut an overlong size to
    // fit. A different id is left to the test below, which has a better message for it.
    if (parse->imageEnd - head >= 8 && IdAt(head) == Id("ZO20") && !SizeFits(head, parse->imageEnd))
        return Bad("scene block runs past the end of the file");
    const ZoScopedBlockRead file(f, int(Id("ZO20")));
    if (file.id() != int(Id("ZO20")))
        return Bad("not a scene file");
    // The file pointer is just behind the 8-byte header, so 8 is taken off to get back to it.
    // Chunks are held against this end and not the image's, so bytes after the scene block are not
    // read as chunks.
    uint8_t *const outerEnd =
        BlockEnd(static_cast<uint8_t *>(ZoMemFileGetPtr(f)) - 8, parse->imageEnd);
    parse->chunk = "header";
    parse->version = ZoFileReadInt(f);
    // A non-zero word means that 112 more header bytes lie before the first chunk.
    const int32_t extra = ZoFileReadInt(f);
    if (extra)
        ZoMemFileSeek(f, 112, ZOFILE_SEEK_CUR);
    // A version that does not match is reported, and the chunks are read all the same.
    if (parse->version < GSC_VERSION)
        ZO_WARNING("GSC File out of date - need newer \"%s\" file", parse->name);
    else if (parse->version > GSC_VERSION)
        ZO_WARNING("Loader out of date - need newer 3D");
    bool ok = true;
    for (int n = 0; ok; n++) {
        const uint8_t *next = static_cast<uint8_t *>(ZoMemFileGetPtr(f));
        // A zero id closes the list, and what follows it need not be a size, so it is let through
        // to the break below. Reaching outerEnd exactly is allowed too.
        if (next < outerEnd && !(outerEnd - next >= 4 && IdAt(next) == 0) &&
            !SizeFits(next, outerEnd))
            return Bad("chunk size runs past the end of the scene block");
        // Lives for one pass, so the chunk is ended before the next pass asks for the file
        // pointer, including on break and on refusal.
        const ZoScopedBlockRead chunk(f, 0);
        const uint32_t id = uint32_t(chunk.id());
        if (!id)
            break;
        uint8_t *at = static_cast<uint8_t *>(ZoMemFileGetPtr(f));
        parse->chunk = DebugName(id);
        ZO_DEBUGMSG("Chunk %d Block Type = %s", n, parse->chunk);
        // Readers use their chunk's words and records in place.
        if (Addr(at) & 3)
            return Bad("chunk not word-aligned");
        // The cursor covers the contents alone. The failed flag is tested beside the result, so a
        // reader that reported a fault but returned true still stops the load.
        ok = Chunk(id, Cursor{at, BlockEnd(at - 8, outerEnd)}) && !parse->failed;
    }
    return ok && !parse->failed;
}

// Instance object indexes, whichever chunk came first.
bool IsInstAnim(const ZoGScn *s, uint32_t a) {
    // The address must be the start of one of the 96-byte records: first + 192 is record 2, while
    // first + 100 lies inside record 1 and is refused.
    const uint32_t first = Addr(s->instAnims);
    return s->instAnims && a >= first && a < first + 96u * uint32_t(s->instAnimCount) &&
           (a - first) % 96 == 0;
}

// What a chunk could not check alone: instances' object indexes, and
// external matrices, which only the animation block may set.
bool CheckIndexes(const ZoGScn *s) {
    // Runs after the last chunk, so reports made here would otherwise carry the last chunk's name.
    parse->chunk = "scene";
    for (int32_t i = 0; i < s->instanceCount; i++) {
        const ZoGScnInstance &inst = s->instances[i];
        // Without an object set the indexes are left unchecked, and drawing skips such instances
        // because it finds no object table.
        if (s->objects && (inst.objectIndex < 0 || inst.objectIndex >= s->objectCount))
            return Bad("instance's object index outside the object set");
        if (inst.external && !IsInstAnim(s, Addr(inst.external)))
            return Bad("instance's external matrix without its animation record");
    }
    if (const ZoDisplayScene *d = s->displayScene) {
        for (int32_t i = 0; i < d->instanceCount; i++) {
            const uint32_t external = d->instances[i].external;
            if (external && external != 0xFFFFFFFFu && !IsInstAnim(s, external))
                return Bad("display instance's external matrix without its animation record");
        }
    }
    return true;
}

// Gives back what a refused parse registered so far.
void Unwind(ZoGScn *s) {
    ZoGScnDestroy(s);
}

} // namespace

ZoGScn *ZoGScnParse(uint8_t *image, int32_t size, bool inBuffer, const char *name) {
    // Stays null when the load is refused and names the scene after a success.
    scn.current = nullptr;
    if (size <= 0)
        return nullptr;
    // Remembered so that a refusal returns the buffer as it was, image included.
    const uint32_t start = *scn.bufTop;
    // An image loaded at the top is claimed here after the fact: the top is already on 128, so the
    // allocation starts at the image and moves the top past it. Without this the scene record
    // would be written over the image. An image elsewhere needs no room.
    if (inBuffer && !ZoGScnBufferAllocAligned(size, 16))
        return nullptr;
    ZoGScn *s = static_cast<ZoGScn *>(Alloc(sizeof(ZoGScn)));
    if (!s) {
        *scn.bufTop = start;
        return nullptr;
    }
    // Zero counts and null pointers are what ZoGScnDestroy relies on when a load stops early: sets
    // that were not reached look empty.
    std::memset(s, 0, sizeof *s);
    scn.current = s;
    scn.imageStart = image;
    Parse p{};
    p.scene = s;
    p.image = image;
    p.imageEnd = image + size;
    p.chunk = "header";
    p.name = name;
    parse = &p;
    ZoFileHandle f = ZoMemFileOpen(image, size, 0);
    bool ok;
    if (!f) {
        ok = Bad("no free memory file");
    } else {
        ok = ChunkLoop(f) && CheckIndexes(s);
        ZoMemFileClose(f);
    }
    // p lies on this stack frame, so the module must not keep its address after the return.
    parse = nullptr;
    if (!ok) {
        ZO_WARNING("Failed to load scene \"%s\"", name);
        // Comes before the top is put back, because the scene record and its tables lie above
        // start and are still needed to release what was registered.
        Unwind(s);
        scn.current = nullptr;
        *scn.bufTop = start;
        return nullptr;
    }
    *scn.bufTop = RoundUp(*scn.bufTop, 16);
    ZoRndrStencilSplinesAdd(s);
    return s;
}

namespace {
// First step of every entry point: the top to 16, the limit to the end, and
// for images placed in the buffer the image start on 128.
bool SetUp(uint32_t *top, uint32_t end, bool placeImage) {
    *top = RoundUp(*top, 16);
    // Keeps the address of the caller's variable, not its value. Allocations move that variable
    // directly, and for a staggered load it has to stay valid until the parse.
    scn.bufTop = top;
    scn.bufEnd = scn.bufLimit = end;
    if (placeImage) {
        const uint32_t start = RoundUp(*top, 128);
        // Geometry streams are expected on 128 bytes, and their offsets in the file can give that
        // only if the image starts there. The limit is tested before the top moves.
        if (start >= scn.bufLimit) {
            ZO_ERROR("ZoGScnBufferAllocAligned failed, scene buffer overrun. ");
            return false;
        }
        *top = start;
    }
    return true;
}

} // namespace

uint32_t ZoGScnBufferAllocAligned(int32_t size, int32_t align) {
    const uint32_t a = RoundUp(*scn.bufTop, uint32_t(align));
    // The first comparison after the size catches a round-up that wrapped, and the 64-bit sum
    // catches a size that would. Reaching the limit exactly also counts as full. On refusal the
    // top is unchanged.
    if (size < 0 || a < *scn.bufTop || uint64_t(a) + uint32_t(size) >= scn.bufLimit) {
        ZO_ERROR("ZoGScnBufferAllocAligned failed, scene buffer overrun. ");
        return 0;
    }
    *scn.bufTop = a + uint32_t(size);
    // With the top at 0x1001, 32 bytes on 16 come back as 0x1010 and leave the top at 0x1030. The
    // gap of 15 bytes is not reused.
    return a;
}

uint32_t ZoGScnTempAlloc(int32_t size, int32_t align) {
    // Room for align is asked for besides the size, so rounding the address down cannot bring it
    // below the top.
    if (size < 0 || uint64_t(*scn.bufTop) + uint32_t(size) + uint32_t(align) >= scn.bufLimit) {
        ZO_ERROR("Temp buffer underrun");
        return 0;
    }
    // Takes memory downwards from the limit and leaves the top alone: with the limit at 0x9000,
    // 100 bytes on 4 come back as 0x8F9C. There is no single free; the user sets bufLimit back to
    // bufEnd, which drops all temporary blocks together.
    scn.bufLimit = (scn.bufLimit - uint32_t(size)) & ~(uint32_t(align) - 1);
    return scn.bufLimit;
}

ZoGScn *ZoGScnRead(uint32_t *top, uint32_t end, const char *name) {
    if (!SetUp(top, end, true))
        return nullptr;
    uint8_t *image = Ptr<uint8_t>(*top);
    // Reads straight to the place the image will keep, with the rest of the buffer as the size
    // limit. The top does not move until ZoGScnParse claims the image.
    const int32_t size = ZoFileLoadBuffer(name, image, int(end - *top));
    if (size <= 0)
        return nullptr;
    ZoGScn *s = ZoGScnParse(image, size, true, name);
    // Runs on a complete scene, as it needs the specials, their names and their instances.
    if (s)
        ZoGScnClipPassFixUp(s);
    return s;
}

ZoGScn *ZoGScnReadFromMem(uint32_t *top, uint32_t end, const void *image, int32_t size) {
    if (!SetUp(top, end, true))
        return nullptr;
    if (size <= 0)
        return nullptr;
    if (uint32_t(size) > end - *top) {
        ZO_ERROR("GSC File too large, \"%s\" ", "From Direct Mem");
        return nullptr;
    }
    uint8_t *at = Ptr<uint8_t>(*top);
    // The scene is built on this copy, so the caller's image is not changed and may go once this
    // returns.
    std::memcpy(at, image, size_t(size));
    ZoGScn *s = ZoGScnParse(at, size, true, "From Direct Mem");
    if (s)
        ZoGScnClipPassFixUp(s);
    return s;
}

ZoGScn *ZoGScnReadDirect(uint32_t *top, uint32_t end, void *image, int32_t size) {
    // The result can be ignored: without an image to place, SetUp returns true on every path.
    SetUp(top, end, false);
    if (size <= 0)
        return nullptr;
    // The image is fixed up where it is and the scene points into it, so it must be writable,
    // outlive the scene and bring its own alignment; material and instance records are refused off
    // 16 bytes.
    ZoGScn *s = ZoGScnParse(static_cast<uint8_t *>(image), size, false, "From Direct Mem");
    if (s)
        ZoGScnClipPassFixUp(s);
    return s;
}

int32_t ZoGScnStaggeredRead(uint32_t *top, uint32_t end, const char *name, int32_t slice) {
    ZoGScnStaggered &st = scn.staggered;
    // The first call opens the file and also reads the first slice. While bytes remain, later
    // calls carry on from the module state and ignore their arguments. 0 comes back when the file
    // is complete and also when a step failed.
    if (!st.remaining) {
        if (!SetUp(top, end, true))
            return 0;
        const int size = ZoFileSize(name);
        if (size <= 0) {
            ZO_ERROR("Unable to open staggered gsc file \"%s\" for file size", name);
            return 0;
        }
        if (uint32_t(size) > end - *top) {
            ZO_ERROR("GSC File too large, \"%s\" ", name);
            return 0;
        }
        st.file = ZoFileOpen(name, ZOFILE_MODE_READ);
        if (!st.file) {
            ZO_ERROR("Unable to open staggered gsc file \"%s\" for reading", name);
            return 0;
        }
        st.remaining = st.size = size;
        st.image = st.cursor = Ptr<uint8_t>(*top);
        // The pointer is kept, not the text, so the name must stay valid until
        // ZoGScnStaggeredParse has used it.
        st.name = name;
        // Whole multiples of 65536, and at least one of them: 1 becomes 65536 and 100000 becomes
        // 131072.
        st.slice = int32_t(RoundUp(uint32_t(slice < 1 ? 1 : slice), 65536));
    }
    const int32_t want = st.remaining < st.slice ? st.remaining : st.slice;
    const int got = ZoFileRead(st.file, st.cursor, want);
    // A short read ends the load. With size set to 0, ZoGScnParse refuses the image if it is asked
    // to parse it anyway.
    if (got != want) {
        ZO_ERROR("failed to read entire gsc file for some reason");
        ZoFileClose(st.file);
        st.remaining = 0;
        st.size = 0;
        return 0;
    }
    st.remaining -= got;
    st.cursor += got;
    if (!st.remaining)
        ZoFileClose(st.file);
    return st.remaining;
}

ZoGScn *ZoGScnStaggeredParse() {
    const ZoGScnStaggered &st = scn.staggered;
    // Parses once no bytes are outstanding. It allocates from the buffer that the first
    // ZoGScnStaggeredRead set up, so no other load may use the module between that call and this
    // one.
    if (st.remaining || !st.image)
        return nullptr;
    return ZoGScnParse(st.image, st.size, true, st.name);
}

void ZoGScnDestroy(ZoGScn *scene) {
    if (!scene)
        return;
    // The renderer's effect lists point into scenes.
    ZoRndrEffectReset();
    // The animation holders point at the scene's materials and textures, so they leave the running
    // list before either is released.
    if (scene->texAnims)
        ZoTexAnimListRemove(static_cast<ZoTexAnimHolder *>(scene->texAnims));
    scene->texAnims = nullptr;
    // After a refusal the count covers just the materials that were attached, because MaterialSet
    // raises it one by one. What is undone here is registration; the scene's memory belongs to the
    // caller's buffer and is not freed.
    for (int32_t i = 0; i < scene->materialCount; i++) {
        ZoMtl *m = scene->materials[i];
        if (!m) // a refused parse stops inside the material set
            continue;
        // Releases the chain behind the material first, until nothing is linked any more, and then
        // the material itself.
        while (ZoMtlLinked(m))
            ZoMtlChainRelease(m);
        ZoMtlRelease(m);
    }
    ZO_DEBUGMSG("Removed %d scene materials", scene->materialCount);
    for (int32_t i = 0; i < scene->textureCount; i++)
        ZoTexRelease(scene->textureIds[i]);
    ZoGScnDisplayRelease(scene->displayScene);
    if (scene->vis.portals)
        ZoPortalSetRelease(&scene->portalSet);
    scene->vis.portals = nullptr;
}

void ZoGScnDisplayRelease(ZoDisplayScene *d) {
    if (!d)
        return;
    // Unregistered first, so the display scene is no longer in use when its slot materials go. The
    // slot table is read afterwards and lies in the image, which must therefore still be there.
    ZoDisplaySceneDestroy(d);
    for (int32_t i = 0; i < d->slotCount; i++)
        if (ZoMtl *m = d->slots[i].sortMtl)
            ZoMtlRelease(m);
}

bool ZoGScnDisplayFixUp(ZoDisplayScene *d, uint8_t *image, uint32_t size, ZoMtl **materials,
                        int32_t count, uint32_t *top, uint32_t end, const char *name) {
    // The scene buffer state is lent for the fix-up and given back.
    ZoGScnLoad *const outer = parse;
    // Put back at the end on success and refusal alike, so a call may come in the middle of a
    // scene's parse or between staggered reads without disturbing them.
    uint32_t *const bufTop = scn.bufTop;
    const uint32_t bufEnd = scn.bufEnd, bufLimit = scn.bufLimit;
    // scene stays null, which makes Bad report the image's name and, through the null passed to
    // FixDisplay, leaves the bounds empty and refuses external matrices.
    Parse p{};
    p.image = image;
    p.imageEnd = image + size;
    p.version = GSC_VERSION;
    p.chunk = "display list";
    p.name = name;
    parse = &p;
    scn.bufTop = top;
    scn.bufEnd = scn.bufLimit = end;
    const bool ok = FixDisplay(d, materials, count, nullptr) && !p.failed;
    // A refusal before registration has nothing to undo. After it, the release also covers the
    // slot materials made up to that point.
    if (!ok && p.registered)
        ZoGScnDisplayRelease(d);
    parse = outer;
    scn.bufTop = bufTop;
    scn.bufEnd = bufEnd;
    scn.bufLimit = bufLimit;
    return ok;
}

void *ZoGScnFindBin(const ZoGScn *scene, const char *name) {
    if (!scene)
        return nullptr;
    // Runs over the bins that were read, not the names in the header, and gives the first whose
    // name matches. A name whose BIN0 chunk did not come is not found.
    for (int32_t i = 0; i < scene->binCount; i++)
        if (!ZoStrICmp(scene->binNames[i], name))
            return scene->bins[i];
    return nullptr;
}

int32_t ZoGScnSplineStride(const char *) {
    // Three floats per point, the stride SplineSet gives its splines, whatever name is passed.
    return 12;
}

void ZoGScnTranslate(ZoGScn *scene, const float v[3]) {
    // Moves the translation row of the instances' own matrices. The copies that specials took at
    // load and external matrices keep their place.
    for (int32_t i = scene->instanceCount - 1; i >= 0; i--)
        for (int k = 0; k < 3; k++)
            scene->instances[i].matrix.m[3][k] += v[k];
}

void ZoGScnClipPassFixUp(ZoGScn *scene) {
    int found = 0;
    // Stops after 1024 matching names. Names that match count towards this even if they give no
    // value.
    for (int32_t i = 0; i < scene->specialCount && found < 1024; i++) {
        ZoSpecialRec &sp = scene->specials[i];
        if (!sp.name || !ZoStrIStr(sp.name, "clippass"))
            continue;
        found++;
        ZoSpecialInstRec *inst = sp.instance;
        // A value that is already there wins over the one in the name.
        if (!inst || inst->clipPass)
            continue;
        const char *us = nullptr;
        const size_t length = std::strlen(sp.name);
        // Starts at 8, the length of "clippass", so an underscore nearer the name's start is
        // passed over: in "wall_clippass_20" the one at 4 is skipped and the one at 13 is used.
        // Names are searched up to index 254.
        for (size_t k = 8; k <= 254 && k < length; k++)
            if (sp.name[k] == '_') {
                us = sp.name + k;
                break;
            }
        if (!us)
            continue;
        int n = 0;
        for (const char *p = us + 1; *p >= '0' && *p <= '9'; p++)
            n = n * 10 + (*p - '0');
        // Stored in sixteenths, as drawing divides by 16: "clippass_20" gives 320 and a clip
        // distance of 20. Numbers up to 2047 fit the 16-bit field. No digit after the underscore
        // gives 0, which leaves the camera's own distance in force.
        inst->clipPass = int16_t(n * 16);
    }
}
