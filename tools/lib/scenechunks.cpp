/*
 * Serialises the grid, tree and portal specs into chunk images. Each writer appends to one byte
 * vector with Put, and where an address is known only later it reserves zeroed space and fills it
 * with PutAt. The grid and tree images link their parts by offsets from the image start, while the
 * portal image uses counts and first indices into pooled arrays. Values are copied in the host's
 * byte order, and the specs' counts and indices are written as given.
 */
#include "scenechunks.h"

#include <cstring>
#include <initializer_list>

namespace zotools {

namespace {
// The argument's type decides how many bytes are written, so the casts at the calls are part of
// the file layout.
template <typename T> void Put(std::vector<uint8_t> &out, T v) {
    const size_t at = out.size();
    out.resize(at + sizeof v);
    std::memcpy(out.data() + at, &v, sizeof v);
}
// Overwrites bytes that must already exist; it never grows the vector.
template <typename T> void PutAt(std::vector<uint8_t> &out, size_t at, T v) {
    std::memcpy(out.data() + at, &v, sizeof v);
}
void Align(std::vector<uint8_t> &out, size_t to) {
    while (out.size() % to)
        out.push_back(0);
}
// A box takes 32 bytes, since centre and extent are each padded to four floats.
void PutBox(std::vector<uint8_t> &out, const TreeBox &b) {
    for (float c : b.centre)
        Put(out, c);
    Put(out, 0.0f);
    for (float e : b.extent)
        Put(out, e);
    Put(out, 0.0f);
}
} // namespace

// Each control byte holds a count in its upper six bits and a kind in its lower two: 0 for a run
// of 0x00, 1 for a run of 0xFF, 2 for literals that follow. The row 00 00 00 12 34 FF FF packs to
// 0C, 0A 12 34, 09.
std::vector<uint8_t> PackRow(const std::vector<uint8_t> &row) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < row.size()) {
        const uint8_t b = row[i];
        size_t n = 1;
        // 63 is the largest count six bits can hold, so 70 zeros become a run of 63 and one of 7.
        while (i + n < row.size() && row[i + n] == b && n < 63)
            n++;
        if ((b == 0x00 || b == 0xFF) && n > 1) {
            out.push_back(uint8_t(n << 2 | (b ? 1 : 0)));
        } else {
            // The count starts again because the run measured above may be of some other byte. The
            // current byte is taken whatever it is, so a lone 0x00 or 0xFF opens a literal group
            // instead of stalling the loop; a later one ends the group.
            n = 1;
            while (i + n < row.size() && n < 63 && row[i + n] != 0x00 && row[i + n] != 0xFF)
                n++;
            out.push_back(uint8_t(n << 2 | 2));
            out.insert(out.end(), row.begin() + long(i), row.begin() + long(i + n));
        }
        i += n;
    }
    return out;
}

std::vector<uint8_t> WriteGridChunk(const GridSpec &g) {
    std::vector<uint8_t> out;
    Put(out, uint32_t(0));
    Put(out, g.columns);
    Put(out, g.minX);
    Put(out, g.maxX);
    Put(out, g.minZ);
    Put(out, g.maxZ);
    // The maximum must exceed the minimum. Four columns over 0 to 8 give 0.5 cells per unit. The
    // row count itself is not stored, only this scale for z.
    Put(out, float(g.columns) / (g.maxX - g.minX));
    Put(out, float(g.rows) / (g.maxZ - g.minZ));
    Put(out, g.packing);
    Put(out, g.rowSize);
    Put(out, uint32_t(0));
    Put(out, uint32_t(48)); // the cell table follows
    const size_t table = out.size();
    // The table is zero-filled, so an empty cell keeps offset 0, which no real row can have after
    // the 48-byte header.
    out.resize(table + 4 * g.cells.size());
    for (size_t i = 0; i < g.cells.size(); i++) {
        if (g.cells[i].empty())
            continue;
        PutAt(out, table + 4 * i, uint32_t(out.size()));
        // Rows go in as they come: `packing` is only recorded, so the caller must have run PackRow
        // on them already when it is 1.
        out.insert(out.end(), g.cells[i].begin(), g.cells[i].end());
    }
    Align(out, 4);
    return out;
}

std::vector<uint8_t> WriteTreeChunk(const TreeSpec &t) {
    std::vector<uint8_t> out(40, 0);
    PutAt(out, 4, uint32_t(t.objects.size()));
    PutAt(out, 16, uint32_t(t.nodes.size()));
    PutAt(out, 28, uint16_t(t.roots.size()));
    // Must be called just before a block's data is appended: it pads to 16 bytes and stores the
    // resulting position in the given header field. An empty block still gets a non-zero offset.
    auto block = [&](size_t field) {
        Align(out, 16);
        PutAt(out, field, uint32_t(out.size()));
    };
    block(8);
    for (uint16_t o : t.objects)
        Put(out, o);
    block(12);
    for (const TreeBox &b : t.objectBoxes)
        PutBox(out, b);
    block(20);
    // Six 16-bit values make a 12-byte node, in the order the struct declares them.
    for (const TreeNode &n : t.nodes)
        for (uint16_t v :
             {n.box, n.subtreeCount, n.childCount, n.firstChild, n.ownCount, n.firstObject})
            Put(out, v);
    block(24);
    for (const TreeBox &b : t.nodeBoxes)
        PutBox(out, b);
    block(32);
    for (uint16_t r : t.roots)
        Put(out, r);
    block(36);
    for (float f : t.fars)
        Put(out, f);
    Align(out, 4);
    return out;
}

std::vector<uint8_t> WritePortalChunk(const std::vector<PortalRoomSpec> &rooms,
                                      const std::vector<PortalSpec> &portals, int32_t version) {
    std::vector<uint16_t> objRefs, portalRefs;
    std::vector<std::array<float, 4>> planes;
    std::vector<std::array<float, 3>> verts;
    std::vector<std::array<int32_t, 3>> firsts;
    for (const PortalRoomSpec &r : rooms) {
        // The pool sizes are taken before this room's lists are appended, so they are the indices
        // of its first entries. Rooms with 3 and 2 objects start at 0 and 3.
        firsts.push_back(
            {int32_t(objRefs.size()), int32_t(planes.size()), int32_t(portalRefs.size())});
        objRefs.insert(objRefs.end(), r.objects.begin(), r.objects.end());
        planes.insert(planes.end(), r.planes.begin(), r.planes.end());
        portalRefs.insert(portalRefs.end(), r.portals.begin(), r.portals.end());
    }
    std::vector<int32_t> firstVertex;
    for (const PortalSpec &p : portals) {
        firstVertex.push_back(int32_t(verts.size()));
        verts.insert(verts.end(), p.vertices.begin(), p.vertices.end());
    }
    std::vector<uint8_t> out;
    Put(out, version);
    // The counts come in a different order from the arrays below: vertices are counted before
    // portal references but stored after them. Each count must fit in 16 signed bits.
    for (size_t n : {portals.size(), rooms.size(), objRefs.size(), planes.size(), verts.size(),
                     portalRefs.size()})
        Put(out, int16_t(n));
    for (uint16_t o : objRefs)
        Put(out, o);
    for (const auto &p : planes)
        for (float f : p)
            Put(out, f);
    for (uint16_t r : portalRefs)
        Put(out, r);
    for (const auto &v : verts)
        for (float f : v)
            Put(out, f);
    for (size_t i = 0; i < rooms.size(); i++) {
        const PortalRoomSpec &r = rooms[i];
        for (int32_t f : firsts[i])
            Put(out, f);
        Put(out, int16_t(r.objects.size()));
        // Plane and portal counts have one byte each, so a room can hold at most 255 of either.
        Put(out, uint8_t(r.planes.size()));
        Put(out, uint8_t(r.portals.size()));
        Put(out, r.flags);
        Put(out, r.priority);
        // Pads the room record to 24 bytes.
        for (int k = 0; k < 3; k++)
            Put(out, uint8_t(0));
    }
    for (size_t i = 0; i < portals.size(); i++) {
        const PortalSpec &p = portals[i];
        for (float f : p.plane)
            Put(out, f);
        Put(out, firstVertex[i]);
        Put(out, int16_t(p.vertices.size()));
        Put(out, p.backRoom);
        Put(out, p.frontRoom);
        Put(out, int16_t(0));
        Put(out, p.flags);
    }
    return out;
}

} // namespace zotools
