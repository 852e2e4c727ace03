// Hierarchical objects: reading ".ghg" images, copies and release. The
// whole image is checked before anything is registered, so that a damaged
// file is refused without leaving textures or materials behind.
#include "zohgobj.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ps2packet.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zogscn_local.h"
#include "zomem.h"
#include "zomtl.h"
#include "zoscoped.h"
#include "zospecial.h"
#include "zotex.h"
#include "zotexanm.h"

namespace {

// Turns a loaded ".ghg" image into a usable object in place: offsets inside the image become
// addresses, and textures, materials and texture animations are registered. Build is the core. It
// runs the Check functions over a byte map of claims, then takes the object record and its tables
// from a cursor, then fixes up the records by adding the image base. ZoHGobjRelocate repeats the
// last two steps on a moved copy, adding the distance of the move instead. Destruction undoes
// registrations by the counts in the object, so those counts must match what has been registered
// so far.
constexpr uint32_t kLinkNone = 0xFFFFFFFFu;

// The image of one load and the name its reports give. While it is
// checked, every byte the reader will change is claimed once, so that no
// fix-up can change a record another one has been checked against.
struct Image {
    uint8_t *base;
    uint32_t size; // the header's length, within what was loaded
    const char *name;
    std::vector<uint8_t> *claims = nullptr; // per byte: 0 free, 1 a record, 2 a name
    bool display = false;                   // parts address special handles
    std::vector<int32_t> *scenes = nullptr; // the handles' scene records, claimed once each
};

// Returns false in every case, so that a check can report and refuse in one return statement.
bool Bad(const Image &im, const char *what) {
    ZO_WARNING("GHG file refused: %s in \"%s\"", what, im.name);
    return false;
}

// [offset, offset + bytes) inside the image.
bool Span(const Image &im, int32_t offset, uint64_t bytes) {
    // The size is compared with what is left after the offset, since offset + bytes could wrap.
    // With a size of 100, offset 96 takes 4 bytes but not 5, and offset 100 still takes 0 bytes,
    // which lets an empty table sit at the very end.
    return offset >= 0 && uint32_t(offset) <= im.size && bytes <= im.size - uint32_t(offset);
}
// The same, at an address aligned to align.
bool Records(const Image &im, int32_t offset, uint64_t count, uint32_t size, uint32_t align) {
    // The count is 64 bits wide, so the product of a 32-bit count and a record size cannot wrap
    // before Span sees it. Alignment is tested on the final address, not on the offset, so the
    // same image can pass at one base and fail at another; align must be a power of two.
    return Span(im, offset, count * size) &&
           ((ZoAddr(im.base) + uint32_t(offset)) & (align - 1)) == 0;
}
// Claims [offset, offset + bytes); names may share bytes with names only.
bool Claim(const Image &im, int32_t offset, uint64_t bytes, uint8_t kind = 1) {
    // Without a claim map every claim succeeds. With one, reaching this return means the range
    // left the image, and the comparison gives false.
    if (!im.claims || !Span(im, offset, bytes))
        return im.claims == nullptr;
    uint8_t *c = im.claims->data() + offset;
    for (uint64_t i = 0; i < bytes; i++) {
        // Names are read but not changed, so two of them may share a string or the tail of one. A
        // failed claim leaves the bytes before the clash marked; that does no harm, as the callers
        // then refuse the whole image.
        if (c[i] && (c[i] != 2 || kind != 2))
            return false;
        c[i] = kind;
    }
    return true;
}
// Offset 0 stands for no name and passes. Any other offset needs a terminator before the image
// ends, and the text is claimed with it: a name at 40 whose zero byte is at 45 claims 6 bytes.
bool NameAt(const Image &im, int32_t offset) {
    if (!offset)
        return true;
    if (!Span(im, offset, 1))
        return false;
    const void *end = std::memchr(im.base + offset, 0, im.size - uint32_t(offset));
    return end &&
           Claim(im, offset, uint32_t(static_cast<const uint8_t *>(end) - im.base - offset) + 1, 2);
}
// Records that the reader changes, claimed.
bool Owned(const Image &im, int32_t offset, uint64_t count, uint32_t size, uint32_t align) {
    // Bounds and alignment come first, so a misplaced table is refused before any of its bytes are
    // marked.
    return Records(im, offset, count, size, align) && Claim(im, offset, count * size);
}

// Does no checking of its own, so the offset must have passed Span or Records. Offset 0 gives the
// start of the image and not null, which is why optional fields are tested for 0 before they get
// here.
template <typename T> T *At(const Image &im, int32_t offset) {
    return ZoPtr<T>(ZoAddr(im.base) + uint32_t(offset));
}
// Reads a pointer field that still holds a 32-bit offset or index, before the fix-up has made it a
// real pointer.
uint32_t Word(const void *field) {
    uint32_t v;
    std::memcpy(&v, field, 4);
    return v;
}

// Needs a whole header in memory; Build compares the loaded size with the header size before its
// first use.
const ZoGHGHeader &Header(const Image &im) {
    return *reinterpret_cast<const ZoGHGHeader *>(im.base);
}

// Version words: fatal either way.
bool VersionOk(int32_t version) {
    if (version < ZOGHG_VERSION) {
        ZO_ERROR("GHG file is out of date - needs to be reconverted (FILE VER:%d SYS VER:%d)",
                 version, ZOGHG_VERSION);
        return false;
    }
    if (version > ZOGHG_VERSION) {
        ZO_ERROR("GHG loader is out of date - need newer 3d system (FILE VER:%d SYS VER:%d)",
                 version, ZOGHG_VERSION);
        return false;
    }
    return true;
}

// A table offset of 0 makes the count 0 whatever the count field says. The field is signed, and a
// negative count is left for CheckTextures to refuse.
int32_t TextureCount(const ZoGHGHeader &h) {
    return h.textures ? h.textureCount : 0;
}
int32_t MaterialCount(const ZoGHGHeader &h) {
    return h.materials ? h.materialCount : 0;
}
// Only the low byte counts, as in FillFixed: a count word of 0x103 means 3 points.
int32_t PointCount(const ZoGHGHeader &h) {
    return h.pointCount ? uint8_t(h.pointCount) : 0;
}

// The table is claimed although Build only reads it, because ZoHGobjRelocate reads the same
// offsets again from the copy and they must still be as they were in the file. For the texture
// data only the first byte is placed here; the reader of the data is later given the bytes left up
// to the image's end.
bool CheckTextures(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    const int32_t n = TextureCount(h);
    if (n < 0 || !Owned(im, h.textures, uint32_t(n), 4, 4))
        return Bad(im, "texture table outside the image");
    for (int32_t i = 0; i < n; i++) {
        const int32_t at = At<int32_t>(im, h.textures)[i];
        // Offset 0 is the header, so it cannot be a texture.
        if (at <= 0 || !Span(im, at, 1))
            return Bad(im, "texture image outside the image");
    }
    return true;
}

// Works in two passes: all records are bounded and claimed first, because following a link in the
// second pass reads other records of the table, also later ones.
bool CheckMaterials(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    const int32_t n = MaterialCount(h), textures = TextureCount(h);
    if (n < 0 || !Owned(im, h.materials, uint32_t(n), 4, 4))
        return Bad(im, "material table outside the image");
    const int32_t *table = At<int32_t>(im, h.materials);
    for (int32_t i = 0; i < n; i++) {
        if (table[i] <= 0 || !Records(im, table[i], 1, sizeof(ZoMtl), 16))
            return Bad(im, "material record outside the image");
        if (!Claim(im, table[i], sizeof(ZoMtl)))
            return Bad(im, "material records share bytes");
    }
    for (int32_t i = 0; i < n; i++) {
        const ZoMtl *m = At<ZoMtl>(im, table[i]);
        // Texture numbers start at 1, and 0 means no texture; with 4 textures the range is 0 to 4.
        if (m->texture < 0 || m->texture > textures)
            return Bad(im, "material texture outside the texture table");
        // A link names a material of the table by number; a chain must end.
        uint32_t link = uint32_t(m->attr);
        for (uint32_t steps = 0; link && link != kLinkNone; steps++) {
            if (link > uint32_t(n))
                return Bad(im, "linked material outside the material table");
            // A chain without a loop follows fewer than n links here. With n = 3 and links 1 to 2
            // to 3 to 1, the fourth turn arrives with steps = 3 and the image is refused.
            if (steps >= uint32_t(n))
                return Bad(im, "linked materials form a loop");
            link = uint32_t(At<ZoMtl>(im, table[link - 1])->attr);
        }
    }
    return true;
}

// Counts are taken from the low byte, so there are at most 255 joints, and the three tables run in
// parallel with one entry per joint.
bool CheckJoints(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    const uint32_t j = uint8_t(h.jointCount);
    if (!Owned(im, h.joints, j, sizeof(ZoHGobjJoint), 16) ||
        !Owned(im, h.restLocal, j, sizeof(VuMtx), 16) ||
        !Owned(im, h.invBind, j, sizeof(VuMtx), 16))
        return Bad(im, "joints outside the image");
    const ZoHGobjJoint *joint = At<ZoHGobjJoint>(im, h.joints);
    for (uint32_t i = 0; i < j; i++) {
        if (!NameAt(im, int32_t(Word(&joint[i].name))))
            return Bad(im, "joint name outside the image");
        // A parent with a lower index rules out loops and lets one forward pass over the joints
        // meet each parent before its children.
        if (joint[i].parent != ZOHGOBJ_NONE && joint[i].parent >= i)
            return Bad(im, "joint parent does not precede it");
    }
    const uint32_t maps = uint8_t(h.jointMapCount);
    if (!Owned(im, h.jointMap, maps, 1, 1))
        return Bad(im, "joint map outside the image");
    for (uint32_t i = 0; i < maps; i++) {
        const uint8_t e = At<uint8_t>(im, h.jointMap)[i];
        // An entry of the map is either the none mark or the index of an existing joint, so a
        // lookup needs to test for the none mark only.
        if (e != ZOHGOBJ_NONE && e >= j)
            return Bad(im, "joint map names no joint");
    }
    return true;
}

// The map is tested by its whole count word and the points by theirs, the same conditions under
// which FillFixed takes them over; a map can therefore be present without points, but then its
// entries must all be the none mark.
bool CheckPoints(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    const uint32_t j = uint8_t(h.jointCount), n = uint32_t(PointCount(h));
    if (h.pointMapCount) {
        const uint32_t maps = uint8_t(h.pointMapCount);
        if (!Owned(im, h.pointMap, maps, 1, 1))
            return Bad(im, "point map outside the image");
        for (uint32_t i = 0; i < maps; i++) {
            const uint8_t e = At<uint8_t>(im, h.pointMap)[i];
            if (e != ZOHGOBJ_NONE && e >= n)
                return Bad(im, "point map names no point");
        }
    }
    if (!h.pointCount) // a count word with a low byte of 0 still addresses its points
        return true;
    if (!Owned(im, h.points, n, sizeof(ZoHGobjPoint), 16))
        return Bad(im, "points outside the image");
    const ZoHGobjPoint *p = At<ZoHGobjPoint>(im, h.points);
    for (uint32_t i = 0; i < n; i++) {
        if (!NameAt(im, int32_t(Word(&p[i].name))))
            return Bad(im, "point name outside the image");
        if (p[i].joint != ZOHGOBJ_NONE && p[i].joint >= j)
            return Bad(im, "point joint outside the joints");
    }
    return true;
}

// A DMA chain's tags that the fix-up moves: the leading NEXT tags of a
// geometry stream, or a skin packet's tags up to its RET.
bool ClaimTags(const Image &im, int32_t at, bool skin) {
    if (!Records(im, at, 1, 16, 16))
        return false;
    for (uint32_t steps = 0, tag = uint32_t(at);; steps++) {
        // The step limit is the number of 16-byte tags the image could hold. A chain that comes
        // back to a tag also fails earlier, in Claim, since that tag is already marked.
        if (steps > im.size / 16 || !Span(im, int32_t(tag), 16))
            return false;
        const uint32_t *t = At<uint32_t>(im, int32_t(tag));
        const uint32_t top = t[0] >> 24;
        // The first tag that is not NEXT ends the run and stays unclaimed, because the fix-up does
        // not move it.
        if (!skin && top != 0x20)
            return true;
        if (!Claim(im, int32_t(tag), 16))
            return false;
        if (skin) {
            // The RET tag has been claimed by now, so it belongs to this packet alone.
            if (top == 0x60)
                return true;
            tag += 16;
        } else {
            // The second word is a distance from the start of the stream, not from this tag, and
            // must be a multiple of 16. For a stream at 0x400, a value of 0x40 leads to the tag at
            // 0x440.
            if (t[1] & 15 || t[1] > im.size - uint32_t(at))
                return false;
            tag = uint32_t(at) + t[1];
        }
    }
}

// A geometry word of a part: the object chain it addresses, every record of
// it claimed before ZoGobjFixUp changes them.
bool CheckGeometryWord(const Image &im, uint32_t word) {
    // Three nested lists are walked by their offsets: objects, and for each its geometry and its
    // face-on geometry. Word 0 ends a list, so an empty slot passes at once. As every record is
    // claimed, a list that loops or joins another is refused, which keeps the fix-up from adding
    // the base to a field twice.
    for (uint32_t steps = 0; word; steps++) {
        if (steps > im.size / sizeof(ZoGobj) || !Owned(im, int32_t(word), 1, sizeof(ZoGobj), 4))
            return false;
        const ZoGobj *g = At<ZoGobj>(im, int32_t(word));
        for (uint32_t e = Word(&g->geom), n = 0; e; n++) {
            if (n > im.size / sizeof(ZoGeom) || !Owned(im, int32_t(e), 1, sizeof(ZoGeom), 4))
                return false;
            const ZoGeom *ge = At<ZoGeom>(im, int32_t(e));
            const uint32_t packet = Word(&ge->packet), skin = Word(&ge->skinPacket);
            if ((packet && !ClaimTags(im, int32_t(packet), false)) ||
                (skin && !ClaimTags(im, int32_t(skin), true)))
                return false;
            e = Word(&ge->next);
        }
        for (uint32_t f = Word(&g->faceOn), n = 0; f; n++) {
            if (n > im.size / sizeof(ZoFaceOnGeom) ||
                !Owned(im, int32_t(f), 1, sizeof(ZoFaceOnGeom), 4))
                return false;
            f = Word(&At<ZoFaceOnGeom>(im, int32_t(f))->next);
        }
        word = Word(&g->nextObject);
    }
    return true;
}

// A special handle of the display form, rewritten in place: its scene
// record (which handles may share) gets the display scene; its instance is
// one of the display scene's, as the image's instance table places them.
bool CheckHandle(const Image &im, uint32_t word) {
    if (!word)
        return true;
    if (!Owned(im, int32_t(word), 1, sizeof(ZoHSpecial), 4))
        return false;
    const uint32_t *handle = At<uint32_t>(im, int32_t(word));
    const int32_t scene = int32_t(handle[0]);
    if (!scene || !Records(im, scene, 1, sizeof(ZoGScn), 4))
        return false;
    std::vector<int32_t> &seen = *im.scenes;
    // Handles may share a scene record, but a second claim of it would fail. The list of scenes
    // already claimed lets the later handles through.
    if (std::find(seen.begin(), seen.end(), scene) == seen.end()) {
        if (!Claim(im, scene, sizeof(ZoGScn)))
            return false;
        seen.push_back(scene);
    }
    // An instance of 0 is allowed and stays null after the fix-up.
    const uint32_t instance = handle[2];
    if (!instance)
        return true;
    const uint32_t d = uint32_t(Header(im).displayScene);
    const uint32_t count = Word(im.base + d + offsetof(ZoDisplayScene, instanceCount));
    // The table's position is the offset of the instances field plus the value in it. The instance
    // must then lie a whole number of records from there: first + 2 records gives k = 2, which
    // needs a count of at least 3. An instance before the table wraps to a large unsigned
    // difference instead of a negative index.
    const uint32_t first = d + uint32_t(offsetof(ZoDisplayScene, instances)) +
                           Word(im.base + d + offsetof(ZoDisplayScene, instances)); // self-relative
    const uint32_t k = (instance - first) / sizeof(ZoDisplayInstance);
    return count <= 0x100000 && (instance - first) % sizeof(ZoDisplayInstance) == 0 && k < count;
}

// What a part's geometry word addresses, checked as its form reads it.
bool CheckPartWord(const Image &im, uint32_t word) {
    // The same word is an object chain in the ordinary form and a special handle in the display
    // form, so the form must be set in the image before the parts are checked.
    return im.display ? CheckHandle(im, word) : CheckGeometryWord(im, word);
}

bool CheckParts(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    // This has to come before the parts, because CheckHandle reads the instance count and table
    // from the display scene without a bounds test of its own.
    if (im.display && (!h.displayScene || !Span(im, h.displayScene, sizeof(ZoDisplayScene))))
        return Bad(im, "display scene outside the image");
    const uint32_t j = uint8_t(h.jointCount), n = uint8_t(h.partCount);
    if (!Owned(im, h.parts, n, sizeof(ZoHGobjPart), 4))
        return Bad(im, "parts outside the image");
    const ZoHGobjPart *part = At<ZoHGobjPart>(im, h.parts);
    for (uint32_t i = 0; i < n; i++) {
        if (!NameAt(im, int32_t(Word(&part[i].name))))
            return Bad(im, "part name outside the image");
        // A rigid table has one word per joint and may be left out with offset 0. Claiming it
        // keeps two parts from sharing a table, whose words would otherwise be moved twice.
        for (const void *table : {&part[i].rigid, &part[i].rigid2}) {
            const int32_t at = int32_t(Word(table));
            if (!at)
                continue;
            if (!Owned(im, at, j, 4, 4))
                return Bad(im, "rigid-object table outside the image");
            for (uint32_t k = 0; k < j; k++)
                if (!CheckPartWord(im, At<uint32_t>(im, at)[k]))
                    return Bad(im, "rigid object outside the image");
        }
        if (!CheckPartWord(im, Word(&part[i].skinned)) ||
            !CheckPartWord(im, Word(&part[i].skinned2)))
            return Bad(im, "skinned object outside the image");
    }
    return true;
}

// A count of 0 or less skips the shapes. Spheres are claimed and their joint is tested, while for
// the other kinds only the start must lie inside the image. A sphere with offset 0 is refused, as
// the header there is already claimed.
bool CheckCollision(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    if (!h.collision)
        return true;
    if (!Owned(im, h.collision, 1, sizeof(ZoHGobjCollision), 4))
        return Bad(im, "collision list outside the image");
    const ZoHGobjCollision *c = At<ZoHGobjCollision>(im, h.collision);
    const int32_t at = int32_t(Word(&c->shapes));
    if (c->count > 0 && (!at || !Owned(im, at, uint32_t(c->count), sizeof(ZoHGobjShape), 4)))
        return Bad(im, "collision shapes outside the image");
    for (int32_t i = 0; i < c->count; i++) {
        const ZoHGobjShape &s = At<ZoHGobjShape>(im, at)[i];
        const int32_t shape = int32_t(Word(&s.shape));
        if (s.kind == ZOHGOBJ_SHAPE_SPHERE) {
            if (!Owned(im, shape, 1, sizeof(ZoHGobjSphere), 4))
                return Bad(im, "collision sphere outside the image");
            if (At<ZoHGobjSphere>(im, shape)->joint >= uint8_t(h.jointCount))
                return Bad(im, "collision sphere joint outside the joints");
        } else if (shape && !Span(im, shape, 1)) {
            return Bad(im, "collision shape outside the image");
        }
    }
    return true;
}

// Frames and materials are numbered from 0 here, unlike the texture numbers in materials, which
// start at 1. With 4 textures a frame may be 0 to 3.
bool CheckTexAnims(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    const int32_t n = h.texAnimCount;
    if (!n)
        return true;
    if (n < 0 || !Owned(im, h.texAnims, uint32_t(n), sizeof(ZoTexAnimHolder), 4))
        return Bad(im, "texture animations outside the image");
    const ZoTexAnimHolder *holder = At<ZoTexAnimHolder>(im, h.texAnims);
    for (int32_t i = 0; i < n; i++) {
        const ZoTexAnimHolder &t = holder[i];
        const int32_t frames = int32_t(Word(&t.table));
        // Each holder needs a frame table of its own: Build replaces the indices by texture ids in
        // place, and a shared table would have its ids taken for indices the second time.
        if (!Owned(im, frames, t.count, 2, 2))
            return Bad(im, "texture-animation frames outside the image");
        for (uint32_t k = 0; k < t.count; k++) {
            const int16_t f = At<int16_t>(im, frames)[k];
            if (f < 0 || f >= TextureCount(h))
                return Bad(im, "texture-animation frame outside the texture table");
        }
        // The material field holds an index at this stage. The cast of the count relies on
        // CheckMaterials having refused a negative one.
        if (uint32_t(Word(&t.mtl)) >= uint32_t(MaterialCount(h)))
            return Bad(im, "texture-animation material outside the material table");
        if (!NameAt(im, int32_t(Word(&t.name))) || !NameAt(im, int32_t(Word(&t.scriptName))))
            return Bad(im, "texture-animation name outside the image");
    }
    return true;
}

bool CheckShadowCasters(const Image &im) {
    const ZoGHGHeader &h = Header(im);
    if (!h.shadowCasters)
        return true;
    // The list has no count; a record with the none joint ends it and is claimed as well. Without
    // that record the walk stops with a refusal once it runs into claimed bytes or the end of the
    // image.
    for (int32_t at = h.shadowCasters;; at += int32_t(sizeof(ZoHGobjShadowCaster))) {
        if (!Owned(im, at, 1, sizeof(ZoHGobjShadowCaster), 4))
            return Bad(im, "shadow casters outside the image");
        const ZoHGobjShadowCaster &s = *At<ZoHGobjShadowCaster>(im, at);
        if (s.joint == ZOHGOBJ_NONE)
            return true;
        if (s.joint >= uint8_t(h.jointCount))
            return Bad(im, "shadow caster joint outside the joints");
        // The shadow pass reads whole shapes and whole mesh triangles.
        constexpr uint64_t kShape = sizeof(ZoRndrShadowShape), kTri = sizeof(ZoRndrShadowTriangle);
        if ((s.countA && !Span(im, int32_t(Word(&s.shapesA)), s.countA * kShape)) ||
            (s.countB && !Span(im, int32_t(Word(&s.shapesB)), s.countB * kShape)))
            return Bad(im, "shadow shapes outside the image");
        // Each entry is a pair of offsets, the first to the triangles and the second to a word
        // with their number, so 2 entries take 16 bytes. The number is read only after its own
        // position has been tested.
        if (s.entryCount) {
            const int32_t e = int32_t(Word(&s.entries));
            if (!Owned(im, e, s.entryCount, 8, 4))
                return Bad(im, "shadow entries outside the image");
            for (uint32_t k = 0; k < s.entryCount; k++) {
                const int32_t tris = At<int32_t>(im, e)[2 * k],
                              count = At<int32_t>(im, e)[2 * k + 1];
                if (!Records(im, count, 1, 4, 4) ||
                    !Records(im, tris, *At<uint32_t>(im, count), kTri, 4))
                    return Bad(im, "shadow entry outside the image");
            }
        }
    }
}

// Build has claimed the header before this, so no record can lie over it. The auxiliary block has
// no known length here; only its start is held inside the image.
bool CheckImage(const Image &im) {
    if (!Span(im, Header(im).aux, 0))
        return Bad(im, "auxiliary block outside the image");
    return CheckTextures(im) && CheckMaterials(im) && CheckJoints(im) && CheckPoints(im) &&
           CheckParts(im) && CheckCollision(im) && CheckTexAnims(im) && CheckShadowCasters(im);
}

// The display-scene image runs from its offset up to the next record the
// reader claimed (or the image's end), so that its fix-up changes none of
// them; its bytes are claimed in turn. Its size in bytes, or 0 when refused.
uint32_t DisplaySpan(const Image &im) {
    // Must run after CheckImage, when all the other claims are in the map. With the scene at 0x800
    // and the next claimed byte at 0x2000 it spans 0x1800 bytes. If its first byte is already
    // claimed the span is 0, which is below the record size and is refused.
    const uint32_t at = uint32_t(Header(im).displayScene);
    const uint8_t *c = im.claims->data();
    const uint32_t end =
        uint32_t(std::find_if(c + at, c + im.size, [](uint8_t k) { return k != 0; }) - c);
    if (end - at < sizeof(ZoDisplayScene) || !Claim(im, int32_t(at), end - at)) {
        Bad(im, "display scene over the object's records");
        return 0;
    }
    return end - at;
}

// Takes bytes at the cursor (first aligned); the end passed is fatal.
struct Buffer {
    uint32_t *cursor;
    uint32_t end;
    // The cursor moves only when the block fits. From 0x1005 with an alignment of 16 the block
    // starts at 0x1010; a rounded address below the cursor means the addition wrapped. Taking 0
    // bytes just aligns the cursor.
    void *Take(uint32_t bytes, uint32_t align) {
        const uint32_t at = (*cursor + align - 1) & ~(align - 1);
        if (at < *cursor || at > end || bytes > end - at) {
            ZO_ERROR("ZoGHGReadEx - buffer overflow by %d bytes",
                     int(uint64_t(at) + bytes - uint64_t(end)));
            return nullptr;
        }
        *cursor = at + bytes;
        return ZoPtr<void>(at);
    }
};

// Registers one material record under the lock.
void AttachMaterial(ZoMtl *m, int plane) {
    // The current hook is found by swapping in null and putting the old one straight back, so the
    // setting is unchanged afterwards.
    const ZoMtlLoadHook hook = ZoMtlSetLoadHook(nullptr);
    ZoMtlSetLoadHook(hook);
    ZoScopedLock lock;
    // The low word of the attributes still carries the link. It is kept over the attach call and
    // written back, so that the later step that resolves links finds it as it was.
    const uint32_t link = uint32_t(m->attr);
    if (plane < 0)
        ZoMtlAttach(m);
    else
        ZoMtlAttachOnPlane(m, plane);
    m->attr = (m->attr & ~uint64_t(0xFFFFFFFFu)) | link;
    // A hook that returns something other than 0 takes the place of the update.
    if (!hook || hook(m) == 0)
        ZoMtlUpdate(m);
}

// Replaces the low 32 bits and keeps the upper ones: attributes 0x0000002A00000003 with link 0x100
// become 0x0000002A00000100.
void SetLink(ZoMtl *m, uint32_t link) {
    m->attr = (m->attr & ~uint64_t(0xFFFFFFFFu)) | link;
}

// The display form registers a material held from texture animation while
// it loads, and without the load hook.
void AttachDisplayMaterial(ZoMtl *m) {
    // The flag set here stays on when this returns. Build clears it for all materials at once,
    // after their links have become addresses.
    ZoScopedLock lock;
    const uint32_t link = uint32_t(m->attr);
    m->flags |= ZOMTL_F_NOT_ANIMATED;
    ZoMtlAttach(m);
    ZoMtlUpdate(m);
    SetLink(m, link);
}

// The holders linked in order, each with its running instance.
bool StartTexAnims(ZoHGobj *o, Buffer *buf) {
    ZoTexAnimHolder *h = o->texAnims;
    for (int32_t i = 0; i < o->texAnimCount; i++) {
        uint8_t *at = static_cast<uint8_t *>(buf->Take(sizeof(ZoTexAnim), 16));
        if (!at)
            return false;
        // Take makes sure there is room for the instance record; the creation call then advances
        // the address it is handed, and the cursor continues from there.
        h[i].instance = ZoTexAnimCreate(&at, h[i].mtl, h[i].table, h[i].count,
                                        ZoTexAnimFindScript(h[i].scriptName));
        *buf->cursor = ZoAddr(at);
        h[i].next = i + 1 < o->texAnimCount ? &h[i + 1] : nullptr;
        h[i].prev = i ? &h[i - 1] : nullptr;
    }
    if (o->texAnimCount)
        ZoTexAnimListAdd(h);
    return true;
}

// Copies values and turns the header's table offsets into addresses. Fields inside the tables are
// left to the Move functions. Optional tables are skipped, so they stay null with a count of 0,
// which relies on the caller having cleared the record. Nothing is written to the header, so the
// same offsets serve for a relocated copy.
void FillFixed(ZoHGobj *o, const Image &im) {
    const ZoGHGHeader &h = Header(im);
    o->auxValue = h.auxValue;
    o->value132 = h.value132;
    o->aux = At<void>(im, h.aux);
    o->jointCount = uint8_t(h.jointCount);
    o->joints = At<ZoHGobjJoint>(im, h.joints);
    o->restLocal = At<VuMtx>(im, h.restLocal);
    o->invBind = At<VuMtx>(im, h.invBind);
    o->jointMapCount = uint8_t(h.jointMapCount);
    o->jointMap = At<uint8_t>(im, h.jointMap);
    if (h.pointMapCount) {
        o->pointMapCount = uint8_t(h.pointMapCount);
        o->pointMap = At<uint8_t>(im, h.pointMap);
    }
    if (h.pointCount) {
        o->pointCount = uint8_t(h.pointCount);
        o->points = At<ZoHGobjPoint>(im, h.points);
    }
    o->partCount = uint8_t(h.partCount);
    o->parts = At<ZoHGobjPart>(im, h.parts);
    o->radius = h.radius;
    o->height = h.height;
    o->min = {h.min[0], h.min[1], h.min[2]};
    o->max = {h.max[0], h.max[1], h.max[2]};
    o->cylBase = h.cylBase;
    o->cylHeight = h.cylHeight;
    o->cylRadius = h.cylRadius;
    if (h.collision)
        o->collision = At<ZoHGobjCollision>(im, h.collision);
    if (h.texAnimCount) {
        o->texAnimCount = h.texAnimCount;
        o->texAnims = At<ZoTexAnimHolder>(im, h.texAnims);
    }
    if (h.shadowCasters)
        o->shadowCasters = At<ZoHGobjShadowCaster>(im, h.shadowCasters);
}

// Addresses of the image in the records the reader fixes up: names, parts'
// tables, the collision list, holders' names and frames, shadow casters.
// Each is moved by delta when not 0 (the image base at load, the distance
// of the copy in a relocation).
template <typename T> void Move(T *&field, uint32_t delta) {
    // Null stays null. The sum is taken in 32 bits, so a move downwards works by wrapping: from
    // 0x2000 to 0x1800 the delta is 0xFFFFF800, and 0x2010 becomes 0x1810.
    const uint32_t v = uint32_t(reinterpret_cast<uintptr_t>(field));
    if (v)
        field = reinterpret_cast<T *>(uintptr_t(v + delta));
}

// Uses the counts and tables of the object, so FillFixed has to run first.
void MoveNames(ZoHGobj *o, uint32_t delta) {
    for (uint32_t i = 0; i < o->jointCount; i++)
        Move(o->joints[i].name, delta);
    for (uint32_t i = 0; i < o->pointCount; i++)
        Move(o->points[i].name, delta);
    for (uint32_t i = 0; i < o->partCount; i++)
        Move(o->parts[i].name, delta);
}

void MoveCollision(ZoHGobj *o, uint32_t delta) {
    if (!o->collision)
        return;
    // The list address must be moved before its elements are reached through it.
    Move(o->collision->shapes, delta);
    for (int32_t i = 0; i < o->collision->count; i++)
        Move(o->collision->shapes[i].shape, delta);
}

void MoveShadowCasters(ZoHGobj *o, uint32_t delta) {
    ZoHGobjShadowCaster *s = o->shadowCasters;
    if (!s)
        return;
    // The none joint ends the walk, as in CheckShadowCasters. Each address is moved only when its
    // count is not 0, because the check has looked at it only in that case.
    for (; s->joint != ZOHGOBJ_NONE; s++) {
        if (s->countA)
            Move(s->shapesA, delta);
        if (s->countB)
            Move(s->shapesB, delta);
        if (s->entryCount) {
            Move(s->entries, delta);
            // Both words of each pair are addresses, hence twice the entry count; the table's own
            // address has to be moved before.
            for (uint32_t k = 0; k < 2u * s->entryCount; k++)
                Move(s->entries[k], delta);
        }
    }
}

// Every geometry word of every part, in order.
template <typename Fn> bool ForEachGeometry(ZoHGobj *o, Fn fn) {
    // Passes the address of each slot, not its value, so that the function can rewrite the slot.
    // Empty slots are skipped, and a false result ends the walk. The rigid tables are read through
    // their addresses, so MoveParts has to come first.
    for (uint32_t i = 0; i < o->partCount; i++) {
        ZoHGobjPart &p = o->parts[i];
        for (ZoGobj **table : {p.rigid, p.rigid2})
            if (table)
                for (uint32_t k = 0; k < o->jointCount; k++)
                    if (table[k] && !fn(&table[k]))
                        return false;
        for (ZoGobj **w : {&p.skinned, &p.skinned2})
            if (*w && !fn(w))
                return false;
    }
    return true;
}

// Moves the addresses of the tables only; the words in them are moved by the function given to
// ForEachGeometry.
void MoveParts(ZoHGobj *o, uint32_t delta) {
    for (uint32_t i = 0; i < o->partCount; i++) {
        Move(o->parts[i].rigid, delta);
        Move(o->parts[i].rigid2, delta);
    }
}

// A special handle's words to addresses, its scene record given the
// object's display scene.
void FixHandle(ZoHSpecial *handle, uint32_t base, ZoDisplayScene *display) {
    // The scene address must be made real before the next line writes through it. Handles that
    // share a scene write the same display scene to it again.
    Move(handle->scene, base);
    handle->scene->displayScene = display;
    handle->special = nullptr;
    Move(handle->instance, base);
}

// The bytes an image of the file at image may span: up to the cursor when
// the image lies before it, else up to the end.
uint32_t Room(const void *image, uint32_t cursor, uint32_t end) {
    // With the image at 0x1000, a cursor at 0x5000 gives 0x4000 bytes; a cursor at or below the
    // image with the end at 0x9000 gives 0x8000. If neither lies behind the image the result is 0,
    // which Build refuses as a short header.
    const uint32_t at = ZoAddr(image);
    return cursor > at ? cursor - at : end > at ? end - at : 0;
}

// Builds the object of an image of size bytes from the cursor on; null for
// an image refused. With top, the display-scene form: *top follows the
// cursor once the display scene is registered.
ZoHGobj *Build(uint8_t *image, uint32_t loaded, uint32_t *cursor, uint32_t end, const char *name,
               uint32_t *top) {
    // The size stays 0 until the header's length has been tested, and a non-null top is what
    // selects the display form.
    Image im{image, 0, name ? name : "GHG image"};
    im.display = top != nullptr;
    if (loaded < sizeof(ZoGHGHeader)) {
        Bad(im, "header cut short");
        return nullptr;
    }
    const ZoGHGHeader &h = *reinterpret_cast<const ZoGHGHeader *>(image);
    if (!im.display && !VersionOk(h.version)) // the display form's caller checked it
        return nullptr;
    // The length is signed, so the first test also refuses negative values and the cast in the
    // second one is then exact.
    if (h.length < int32_t(sizeof(ZoGHGHeader)) || uint32_t(h.length) > loaded) {
        Bad(im, "image length outside the file");
        return nullptr;
    }
    // From here on the limit is the header's length, not the loaded size; bytes behind it are not
    // part of the image.
    im.size = uint32_t(h.length);
    std::vector<uint8_t> claims(im.size, 0);
    std::vector<int32_t> scenes;
    im.claims = &claims;
    im.scenes = &scenes;
    if (!Claim(im, 0, sizeof(ZoGHGHeader)) || !CheckImage(im))
        return nullptr;
    const uint32_t displaySize = im.display ? DisplaySpan(im) : 0;
    if (im.display && !displaySize)
        return nullptr;
    // The checks are over. Up to this line the image is unchanged and nothing has been registered,
    // so a refusal needed no clean-up.
    im.claims = nullptr;
    ZoDisplayScene *const display = im.display ? At<ZoDisplayScene>(im, h.displayScene) : nullptr;

    const uint32_t oldTop = top ? *top : 0;
    Buffer buf{cursor, end};
    // The display form takes the record where the image's length leaves it.
    ZoHGobj *o = static_cast<ZoHGobj *>(buf.Take(sizeof(ZoHGobj), im.display ? 4 : 16));
    if (!o)
        return nullptr;
    // Clearing matters for the failure paths: ZoHGobjDestroy goes by the counts, which must be 0
    // until something has been registered. The buffer type makes it release registrations without
    // freeing memory.
    std::memset(o, 0, sizeof *o);
    o->type = ZOHGOBJ_TYPE_BUFFER;

    if (h.textures) {
        // Sets 4 bytes aside per texture although an id fills only 2: for 5 textures it takes 20
        // bytes and the ids use the first 10. A relocated copy takes the same amount.
        o->textureIds = static_cast<uint16_t *>(buf.Take(4 * uint32_t(h.textureCount), 4));
        if (!o->textureIds)
            return nullptr;
        for (int32_t i = 0; i < h.textureCount; i++) {
            const int32_t at = At<int32_t>(im, h.textures)[i];
            ZoScopedLock lock;
            // The data is given all bytes up to the image's end as its limit. The count is raised
            // right after each creation, so a later failure releases just the textures that exist.
            o->textureIds[i] = uint16_t(ZoTexCreateFromData(image + at, im.size - uint32_t(at)));
            o->textureCount = i + 1;
        }
    }
    if (h.materials) {
        o->materials = static_cast<ZoMtl **>(buf.Take(4 * uint32_t(h.materialCount), 4));
        if (!o->materials) {
            ZoHGobjDestroy(o);
            return nullptr;
        }
        for (int32_t i = 0; i < h.materialCount; i++) {
            ZoMtl *m = At<ZoMtl>(im, At<int32_t>(im, h.materials)[i]);
            o->materials[i] = m;
            // Texture number 3 becomes the id in slot 2, and 0 stays 0 for no texture. The ids
            // must therefore exist before the materials are registered.
            if (m->texture)
                m->texture = int16_t(o->textureIds[m->texture - 1]);
            if (im.display)
                AttachDisplayMaterial(m);
            else
                AttachMaterial(m, -1);
            o->materialCount = i + 1;
        }
        // Links are resolved in a pass of their own, since a link may name a later material whose
        // slot was still empty in the loop above. Link 2 becomes the address in slot 1; 0 and the
        // none value both end as 0.
        for (int32_t i = 0; i < h.materialCount; i++) {
            ZoMtl *m = o->materials[i];
            const uint32_t link = uint32_t(m->attr);
            SetLink(m, link == kLinkNone ? 0 : link ? ZoAddr(o->materials[link - 1]) : 0);
        }
        if (im.display) {
            ZoScopedLock lock;
            for (int32_t i = 0; i < o->materialCount; i++)
                o->materials[i]->flags &= ~ZOMTL_F_NOT_ANIMATED;
        }
    }
    if (!buf.Take(0, 16)) {
        ZoHGobjDestroy(o);
        return nullptr;
    }
    FillFixed(o, im);
    // The offsets in the records become addresses by adding the base. This may happen only once
    // per field, which the claims have made sure of.
    const uint32_t base = ZoAddr(image);
    MoveNames(o, base);
    MoveParts(o, base);
    // The slot is moved first and its content fixed up second. A fix-up that returns 0 stops the
    // walk, and the object is then given up.
    const bool fixed = ForEachGeometry(o, [&](ZoGobj **w) {
        Move(*w, base);
        if (display) {
            FixHandle(reinterpret_cast<ZoHSpecial *>(*w), base, display);
            return true;
        }
        return ZoGobjFixUp(image, im.size, *w, o->materials, o->materialCount) != 0;
    });
    if (!fixed) {
        Bad(im, "geometry object damaged");
        ZoHGobjDestroy(o);
        return nullptr;
    }
    if (o->collision)
        MoveCollision(o, base);
    // Turns indices into what they stand for: frame indices into texture ids, the material index
    // into an address. The script name must be moved in this loop as well, because StartTexAnims
    // looks the script up by it.
    for (int32_t i = 0; i < o->texAnimCount; i++) {
        ZoTexAnimHolder &t = o->texAnims[i];
        t.next = t.prev = nullptr;
        t.heap = 0;
        Move(t.table, base);
        for (uint32_t k = 0; k < t.count; k++)
            t.table[k] = int16_t(o->textureIds[t.table[k]]);
        t.mtl = o->materials[Word(&t.mtl)];
        Move(t.name, base);
        Move(t.scriptName, base);
        t.instance = nullptr;
    }
    if (!StartTexAnims(o, &buf)) {
        // The holders have not joined the list when starting them fails, so the count is cleared
        // to keep ZoHGobjDestroy from removing them.
        o->texAnimCount = 0;
        ZoHGobjDestroy(o);
        return nullptr;
    }
    MoveShadowCasters(o, base);
    if (!buf.Take(0, 16)) {
        ZoHGobjDestroy(o);
        return nullptr;
    }
    // The two ends enclose the image and, when the cursor started behind it, the blocks taken
    // since; ZoHGobjRelocate copies this range.
    o->imageStart = image;
    o->imageEnd = *cursor;
    if (display) {
        ZO_DEBUGMSG("Read %s Used %d bytes", im.name, int(*cursor - oldTop));
        // Temporary tables of the fix-up go behind the object, as far as the end.
        uint32_t scratch = *cursor;
        // Works with a copy of the cursor, so its temporary tables take no lasting room. The
        // object gets its display scene only on success, and a failed one is destroyed without it.
        if (!ZoGScnDisplayFixUp(display, image + h.displayScene, displaySize, o->materials,
                                o->materialCount, &scratch, end, im.name)) {
            Bad(im, "display scene damaged");
            ZoHGobjDestroy(o);
            return nullptr;
        }
        o->displayScene = display;
        *top = *cursor;
    }
    return o;
}

} // namespace

// Loads at the next multiple of 128, so a top of 0x1001 puts the image at 0x1080; a wrapped
// address or one at the end gives null. In both forms *top moves only when an object is returned,
// so after a failure the same memory can be used again.
ZoHGobj *ZoGHGRead(const char *name, uint32_t *top, uint32_t end) {
    const uint32_t at = (*top + 127) & ~127u;
    if (at < *top || at >= end)
        return nullptr;
    uint8_t *image = ZoPtr<uint8_t>(at);
    const int32_t loaded = ZoFileLoadBuffer(name, image, int(end - at));
    if (loaded <= 0)
        return nullptr;
    if (uint32_t(loaded) < sizeof(ZoGHGHeader)) {
        ZO_WARNING("GHG file refused: header cut short in \"%s\"", name);
        return nullptr;
    }
    const ZoGHGHeader &h = *reinterpret_cast<const ZoGHGHeader *>(image);
    if (!VersionOk(h.version))
        return nullptr;
    ZO_DEBUGMSG("Reading %s", name);
    // Build tests the length too, but it is needed here already: the cursor behind the image is
    // computed from it.
    if (h.length < int32_t(sizeof(ZoGHGHeader)) || h.length > loaded) {
        ZO_WARNING("GHG file refused: image length outside the file in \"%s\"", name);
        return nullptr;
    }
    uint32_t cursor = at + uint32_t(h.length);
    // A display-scene offset in the header selects the display form, which moves *top itself. The
    // version was tested above, as that form requires.
    if (h.displayScene)
        return ZoGHGReadDisplay(image, &cursor, end, top, name);
    ZoHGobj *o = Build(image, uint32_t(loaded), &cursor, end, name, nullptr);
    if (o)
        *top = cursor;
    return o;
}

// The image is already in memory, and its room is worked out from the cursor and the end. The
// cursor advances with each block taken, also in a build that fails later on.
ZoHGobj *ZoGHGReadEx(void *image, uint32_t *cursor, uint32_t end) {
    return Build(static_cast<uint8_t *>(image), Room(image, *cursor, end), cursor, end, nullptr,
                 nullptr);
}

// The caller must have tested the version word, and top must not be null, as Build tells the
// display form by it.
ZoHGobj *ZoGHGReadDisplay(void *image, uint32_t *cursor, uint32_t end, uint32_t *top,
                          const char *name) {
    return Build(static_cast<uint8_t *>(image), Room(image, *cursor, end), cursor, end, name, top);
}

namespace {

// The NEXT tags a geometry stream starts with, and the CALL tags of a skin
// packet up to its RET, moved by delta.
void MoveStreamTags(ZoGeom *e, uint32_t delta) {
    // By now the tags hold addresses, not distances. Each one is moved before it is followed, so
    // the walk goes through the copy and not through the old image. The packet address itself must
    // have been moved already.
    uint32_t *tag = static_cast<uint32_t *>(e->packet);
    for (int steps = 0; tag && (tag[0] >> 24) == 0x20 && steps < 65536; steps++) {
        tag[1] += delta;
        tag = ZoPtr<uint32_t>(tag[1]);
    }
    // The tags of a skin packet follow each other every 4 words. Only CALL tags have their address
    // moved, and the RET tag ends the loop, which ClaimTags has found to be there.
    if (uint32_t *skin = static_cast<uint32_t *>(e->skinPacket))
        for (;; skin += 4) {
            const uint32_t top = skin[0] >> 24;
            if (top == 0x50)
                skin[1] += delta;
            if (top == 0x60)
                break;
        }
}

// Expects the address of the first object to be moved already. Every next field is moved before
// the loop steps along it; otherwise the walk would carry on in the old image.
void MoveChain(ZoGobj *g, uint32_t delta) {
    for (; g; g = g->nextObject) {
        Move(g->geom, delta);
        for (ZoGeom *e = g->geom; e; e = e->next) {
            Move(e->next, delta);
            Move(e->mtl, delta);
            Move(e->packet, delta);
            Move(e->skinPacket, delta);
            MoveStreamTags(e, delta);
        }
        Move(g->faceOn, delta);
        for (ZoFaceOnGeom *f = g->faceOn; f; f = f->next) {
            Move(f->next, delta);
            Move(f->mtl, delta);
            Move(f->packet, delta);
        }
        Move(g->nextObject, delta);
    }
}

// After a build, materials and frames hold ids instead of indices. This finds the index again, so
// that the id at the same place in the copy can be used; -1 means the id is not one of the
// object's.
int IndexOfTexture(const ZoHGobj *o, int id) {
    for (int32_t i = 0; i < o->textureCount; i++)
        if (o->textureIds[i] == id)
            return i;
    return -1;
}

} // namespace

ZoHGobj *ZoHGobjRelocate(ZoHGobj *old, uint32_t *top) {
    if (old->type != ZOHGOBJ_TYPE_BUFFER) {
        ZO_ERROR("Attempted to relocate a dynamically allocated HGO");
        return nullptr;
    }
    // Its parts address special handles, which a copy would take for chains.
    if (old->displayScene) {
        ZO_WARNING("Display-scene HGO not relocated");
        return nullptr;
    }
    const uint32_t oldStart = ZoAddr(old->imageStart);
    const uint32_t at = (*top + 15) & ~15u;
    uint8_t *image = ZoPtr<uint8_t>(at);
    std::memmove(image, old->imageStart, old->imageEnd - oldStart);
    // Records in the image hold addresses of the old place by now, so they are moved by this
    // distance and not by the new base.
    const uint32_t delta = at - oldStart;
    const ZoGHGHeader &h = *reinterpret_cast<const ZoGHGHeader *>(image);
    const Image im{image, uint32_t(h.length), "GHG copy"};

    uint32_t cursor = at + uint32_t(h.length);
    // No end is passed in, so providing enough room behind *top is up to the caller.
    Buffer buf{&cursor, 0xFFFFFFFFu};
    ZoHGobj *o = static_cast<ZoHGobj *>(buf.Take(sizeof(ZoHGobj), 16));
    std::memset(o, 0, sizeof *o);
    o->type = ZOHGOBJ_TYPE_BUFFER;
    if (old->textureCount) {
        o->textureIds = static_cast<uint16_t *>(buf.Take(4 * uint32_t(old->textureCount), 4));
        std::memset(o->textureIds, 0, 4 * size_t(old->textureCount));
        for (int32_t i = 0; i < old->textureCount; i++) {
            const int32_t off = At<int32_t>(im, h.textures)[i];
            ZoScopedLock lock;
            // The copy registers textures of its own from its own data, using the offsets that are
            // unchanged in its table. The old object keeps its registrations; this function does
            // not release them.
            o->textureIds[i] = uint16_t(ZoTexCreateFromData(image + off, im.size - uint32_t(off)));
        }
        o->textureCount = old->textureCount;
    }
    if (old->materialCount) {
        o->materials = static_cast<ZoMtl **>(buf.Take(4 * uint32_t(old->materialCount), 4));
        for (int32_t i = 0; i < old->materialCount; i++)
            o->materials[i] = At<ZoMtl>(im, At<int32_t>(im, h.materials)[i]);
        o->materialCount = old->materialCount;
        for (int32_t i = 0; i < o->materialCount; i++) {
            ZoMtl *m = o->materials[i];
            // The copied record still has the old texture id: it is looked up in the old object,
            // and the new id of the same index replaces it. An id not found there gives 0, no
            // texture.
            const int k = m->texture ? IndexOfTexture(old, m->texture) : -1;
            m->texture = k < 0 ? 0 : o->textureIds[k];
            const uint32_t link = uint32_t(m->attr);
            // Attaches the copy on the plane its record gives. The link still holds an old address
            // at this point; the next line adds the distance to it and leaves 0 as the end of a
            // chain.
            AttachMaterial(m, ZoMtlPlane(m));
            SetLink(m, link ? link + delta : 0);
        }
    }
    buf.Take(0, 16);
    // The header in the copy still has plain offsets, so the tables' addresses come out right at
    // once; only what lies inside the tables needs the distance added.
    FillFixed(o, im);
    MoveNames(o, delta);
    MoveParts(o, delta);
    ForEachGeometry(o, [&](ZoGobj **w) {
        Move(*w, delta);
        MoveChain(*w, delta);
        return true;
    });
    MoveCollision(o, delta);
    for (int32_t i = 0; i < o->texAnimCount; i++) {
        ZoTexAnimHolder &t = o->texAnims[i];
        t.next = t.prev = nullptr;
        Move(t.table, delta);
        for (uint32_t k = 0; k < t.count; k++) {
            const int f = IndexOfTexture(old, t.table[k]);
            if (f < 0) {
                ZO_ERROR("Could not find tid - lawks a lordy!");
                return nullptr;
            }
            t.table[k] = int16_t(o->textureIds[f]);
        }
        int found = -1;
        // The holder has the address of the old material, so its index is found by comparing
        // addresses and then used in the copy's table.
        for (int32_t k = 0; k < old->materialCount && found < 0; k++)
            if (old->materials[k] == t.mtl)
                found = k;
        if (found < 0) {
            ZO_ERROR("Could not find material - lawks a lordy!");
            return nullptr;
        }
        t.mtl = o->materials[found];
        Move(t.name, delta);
        Move(t.scriptName, delta);
        // The copied value points to the old object's instance; StartTexAnims creates a new one
        // for the copy.
        t.instance = nullptr;
    }
    StartTexAnims(o, &buf);
    MoveShadowCasters(o, delta);
    buf.Take(0, 16);
    ZO_DEBUGMSG("Used %d bytes", int(cursor - *top));
    *top = cursor;
    o->imageStart = image;
    o->imageEnd = cursor;
    return o;
}

namespace {
// Every material with its linked ones, then every texture id.
void ReleaseMaterialsAndTextures(ZoHGobj *o) {
    for (int32_t i = 0; i < o->materialCount; i++) {
        ZoMtl *m = o->materials[i];
        while (ZoMtlLinked(m))
            ZoMtlChainRelease(m);
        ZoMtlRelease(m);
    }
    for (int32_t i = 0; i < o->textureCount; i++)
        ZoTexRelease(o->textureIds[i]);
}
} // namespace

void ZoHGobjDestroy(ZoHGobj *o) {
    if (!o)
        return;
    // Read before anything is released, because ZoHGobjFree frees the object itself.
    ZoDisplayScene *scene = o->displayScene;
    if (o->type != ZOHGOBJ_TYPE_BUFFER) {
        ZoHGobjFree(o);
    } else {
        // The blocks of a buffer object lie in memory that its caller handed in, so only the
        // registrations are undone and no memory is freed.
        if (o->texAnimCount && o->texAnims)
            ZoTexAnimListRemove(o->texAnims);
        ReleaseMaterialsAndTextures(o);
    }
    ZoGScnDisplayRelease(scene);
}

namespace {
// Heap-built objects may leave any of their blocks out.
void FreeIf(void *p) {
    if (p)
        ZO_FREE(p);
}
} // namespace

// For objects whose blocks were allocated one by one; ZoHGobjDestroy chooses it by the type.
// Contents go before the block that leads to them, and the object record goes last.
void ZoHGobjFree(ZoHGobj *o) {
    if (o->texAnimCount && o->texAnims) {
        ZoTexAnimListRemove(o->texAnims);
        // The instances go here; the holders' block is freed below.
        for (int32_t i = 0; i < o->texAnimCount; i++)
            ZoTexAnimFree(o->texAnims[i].instance);
    }
    if (ZoHGobjShadowCaster *s = o->shadowCasters) {
        for (; s->joint != ZOHGOBJ_NONE; s++) {
            FreeIf(s->shapesA);
            FreeIf(s->shapesB);
            if (s->entries) {
                // Both words of a pair are blocks of their own, so the loop frees twice the entry
                // count before the table.
                for (uint32_t k = 0; k < 2u * s->entryCount; k++)
                    FreeIf(s->entries[k]);
                FreeIf(s->entries);
            }
        }
        FreeIf(o->shadowCasters);
    }
    FreeIf(o->aux);
    FreeIf(o->joints);
    FreeIf(o->restLocal);
    FreeIf(o->invBind);
    for (uint32_t i = 0; i < o->partCount && o->parts; i++) {
        ZoHGobjPart &p = o->parts[i];
        for (ZoGobj **table : {p.rigid, p.rigid2}) {
            if (!table)
                continue;
            // The tables have one slot per joint, and empty slots are passed over. The joints
            // themselves are already freed, but the count is in the object record and still valid.
            for (uint32_t k = 0; k < o->jointCount; k++)
                if (table[k])
                    ZoGobjDestroy(table[k]);
            FreeIf(table);
        }
        if (p.skinned)
            ZoGobjDestroy(p.skinned);
        if (p.skinned2)
            ZoGobjDestroy(p.skinned2);
    }
    FreeIf(o->parts);
    // Has to come before the next two lines, since it reads the materials and texture ids from the
    // arrays they free.
    ReleaseMaterialsAndTextures(o);
    FreeIf(o->materials);
    FreeIf(o->textureIds);
    FreeIf(o->texAnims);
    FreeIf(o->pointMap);
    FreeIf(o->jointMap);
    FreeIf(o->points);
    FreeIf(o->collision);
    FreeIf(o);
}
