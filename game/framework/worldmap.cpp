// The radar's streamed map tiles.
#include "worldmap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "zomath.h"
#include "zomtl.h"
#include "zorndr2d.h"
#include "zotex.h"
#include "zotrig.h"

namespace {

// Streams a moving 2 x 2 block of map tiles and draws it turned and clipped to an octagon.
// WorldMapInit places the path prefix and four tile buffers in the caller's memory and marks the
// map ready. Then, for each frame, WorldMapSetPosition stores the centre, WorldMapUpdate picks the
// wanted ids, matches them to slots and calls the loader for missing ones, and WorldMapDraw uses
// the fractions, ids and materials which that update left. WorldMapLoadTile fills one slot and
// publishes its material at the end.
float SinA(int a) {
    // The unsigned cast and the mask wrap negative and large angles into the table, which needs a
    // power-of-two size.
    return ZoSinTable[(uint32_t(a) >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}
float CosA(int a) {
    // A quarter turn, with 65536 units to a full turn.
    return SinA(a + 16384);
}

uint8_t *Align16(uint8_t *p) {
    return reinterpret_cast<uint8_t *>((uintptr_t(p) + 15) & ~uintptr_t(15));
}

void ClearSlotPicture(WorldMapTile *t) {
    if (t->texture)
        ZoTexRelease(t->texture);
    if (t->material)
        ZoMtlRelease(t->material);
    // Cleared handles make a second call on the same slot do nothing.
    t->texture = 0;
    t->material = nullptr;
}

} // namespace

int WorldMapGridIndex(float v, float size) {
    const float f = v / size;
    int i = int(f); // truncates; a negative remainder steps down once
    // For v = -10 and size 73.2 the quotient is about -0.14: it truncates to 0, the remainder is
    // negative, and the index becomes -1.
    if (f - float(i) < 0)
        i--;
    return i;
}

int WorldMapTileId(int ix, int iz) {
    // Tile (-2, 3) becomes 498503. One step in x is 1000 and one in z is 1, which WorldMapUpdate
    // relies on; ids stay distinct while both indices lie in -500 to 499.
    return (ix + 500) * 1000 + (iz + 500);
}

bool WorldMapTileName(char *out, int size, const char *prefix, int ix, int iz) {
    // Tile (-2, 3) adds "m002p003" to the prefix.
    const int n = std::snprintf(out, size_t(size), "%s%c%03d%c%03d", prefix ? prefix : "",
                                ix < 0 ? 'm' : 'p', std::abs(ix), iz < 0 ? 'm' : 'p', std::abs(iz));
    return n >= 0 && n < size;
}

void WorldMapInit(WorldMap *m, uint8_t **cursor, uint8_t *end, const char *dir, const char *name,
                  const char *suffix, WorldMapLoader loader, int) {
    m->loader = loader;
    m->zoom = 1.0f;
    m->tileSizeX = WORLDMAP_TILE_SIZE;
    m->tileSizeZ = -WORLDMAP_TILE_SIZE;
    m->radius = m->screenX = m->screenY = 0;
    m->reloadDelay = 0;
    // Stays 0 on the early returns below, which makes WorldMapFrame, WorldMapDraw and
    // WorldMapRelease do nothing.
    m->ready = 0;
    if (!dir || !cursor || !*cursor)
        return;
    // The text is written straight into the caller's memory and pathPrefix keeps pointing at it,
    // so that memory must outlive the map.
    char *prefix = reinterpret_cast<char *>(*cursor);
    // The owner reserves the room; a cursor already past the end writes nothing.
    const size_t room = end > *cursor ? size_t(end - *cursor) : 0;
    if (!room)
        return;
    int n =
        std::snprintf(prefix, room, "%s/map/%s_%s", dir, name ? name : "", suffix ? suffix : "");
    if (n < 0)
        n = 0;
    // snprintf returns the uncut length, so it is brought back to what was written. From an
    // aligned cursor, n = 20 then moves it on by 32, past the terminator at offset 20.
    if (size_t(n) >= room)
        n = int(room - 1);
    *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*cursor + n + 16) & ~uintptr_t(15));
    WorldMapAllocTiles(m, prefix, cursor);
}

void WorldMapTileAlloc(WorldMap *, WorldMapTile *slot, uint8_t **cursor, float kb) {
    std::memset(slot, 0, sizeof *slot);
    // The zero left by memset would be a real id, that of tile (-500, -500).
    slot->id = WORLDMAP_NO_TILE;
    slot->delay = 2;
    slot->bufStart = Align16(*cursor);
    // Holds the buffer's end only for the next line, 11264 bytes on for 11 KB; WorldMapLoadTile
    // sets it back to bufStart before reading.
    slot->bufCursor = slot->bufStart + uint32_t(kb * 1024.0f);
    slot->bufEnd = Align16(slot->bufCursor);
    *cursor = slot->bufEnd;
}

void WorldMapAllocTiles(WorldMap *m, const char *prefix, uint8_t **cursor) {
    if (m->bufferKB == 0)
        m->bufferKB = 11;
    m->pathPrefix = prefix;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            WorldMapTileAlloc(m, &m->tiles[i][j], cursor, m->bufferKB);
    m->ready = 1;
}

void WorldMapSetPosition(WorldMap *m, int heading, float x, float z) {
    m->x = x;
    m->z = z;
    // A heading of 16384 gives 90 + 180 = 270 degrees.
    m->headingDeg = float(heading) * (360.0f / 65536.0f) + 180.0f;
}

void WorldMapFrame(WorldMap *m) {
    if (m->ready)
        WorldMapUpdate(m);
}

void WorldMapUpdate(WorldMap *m) {
    // Dividing z by the negative size makes the grid's z index grow as world z falls.
    const float fx = m->x / WORLDMAP_TILE_SIZE, fz = m->z / -WORLDMAP_TILE_SIZE;
    const int ix = WorldMapGridIndex(m->x, WORLDMAP_TILE_SIZE);
    const int iz = WorldMapGridIndex(m->z, -WORLDMAP_TILE_SIZE);
    m->fracX = fx - float(ix);
    m->fracZ = fz - float(iz);
    // Fractions of 0.7 in x and 0.2 in z give quadrant 2.
    m->quadrant = 1 + (m->fracX >= 0.5f ? 1 : 0) + (m->fracZ >= 0.5f ? 2 : 0);
    const int c = WorldMapTileId(ix, iz);
    // Each row lists the three neighbours on the side of the nearer edges. Quadrant 2 takes the
    // tiles at -z (-1), +x -z (999) and +x (1000).
    static const int kOthers[4][3] = {
        {-1000, -1001, -1}, {-1, 999, 1000}, {1, -999, -1000}, {1000, 1001, 1}};
    const int *o = kOthers[m->quadrant - 1];
    m->wanted[0][0] = c;
    m->wanted[0][1] = c + o[0];
    m->wanted[1][0] = c + o[1];
    m->wanted[1][1] = c + o[2];

    WorldMapTile *slots = &m->tiles[0][0];
    const int *wanted = &m->wanted[0][0];
    // All slots are marked before one is emptied, so a tile that is still wanted keeps its slot.
    for (int s = 0; s < WORLDMAP_SLOTS; s++) {
        slots[s].inUse = 0;
        for (int w = 0; w < WORLDMAP_SLOTS; w++)
            if (slots[s].id == wanted[w])
                slots[s].inUse = 1;
    }
    ZoMtl **materials = &m->materials[0][0];
    for (int w = 0; w < WORLDMAP_SLOTS; w++) {
        WorldMapTile *held = nullptr;
        for (int s = 0; s < WORLDMAP_SLOTS && !held; s++)
            if (slots[s].id == wanted[w])
                held = &slots[s];
        if (held) {
            // May still be null while the picture is loading; WorldMapDraw skips such a tile.
            materials[w] = held->material;
            continue;
        }
        materials[w] = nullptr;
        WorldMapTile *free = nullptr;
        for (int s = 0; s < WORLDMAP_SLOTS && !free; s++)
            if (!slots[s].inUse)
                free = &slots[s];
        if (!free)
            continue;
        // Each missing tile takes one step here: empty the free slot, count its delay down, or
        // call the loader. With a reloadDelay of 2 the loader is reached on the fourth step for
        // that slot.
        if (free->id != WORLDMAP_NO_TILE) {
            ClearSlotPicture(free);
            free->id = WORLDMAP_NO_TILE;
            free->delay = m->reloadDelay;
        } else if (free->delay > 0) {
            free->delay--;
        } else if (m->loader) {
            m->loader(wanted[w], free);
        }
    }
}

void WorldMapLoadTile(WorldMap *m, int id, WorldMapTile *slot) {
    // Set before the read, so a tile whose picture fails to load still counts as held and is not
    // requested again while it stays wanted.
    slot->id = id;
    // Undoes WorldMapTileId: 498503 gives -2 and 3.
    slot->ix = id / 1000 - 500;
    slot->iz = id % 1000 - 500;
    char name[256];
    if (!WorldMapTileName(name, sizeof name, m->pathPrefix, slot->ix, slot->iz))
        return;
    slot->bufCursor = slot->bufStart;
    const int tex = ZoTexReadPnt(name, &slot->bufCursor, slot->bufEnd);
    if (!tex)
        return;
    ZoMtl *mtl = ZoMtlCreate(1);
    uint64_t a = mtl->attr;
    a = ZoMtlSet(a, ZOMTL_A_ALPHA, 1);
    a = ZoMtlSet(a, ZOMTL_A_KEPT, 2);
    a = ZoMtlSet(a, ZOMTL_A_DEPTH, 3);
    a = ZoMtlSet(a, ZOMTL_A_LIGHTING, 2);
    a = ZoMtlSet(a, ZOMTL_A_ATST, 1);
    a = ZoMtlSet(a, ZOMTL_A_AREF, 0);
    mtl->attr = a;
    mtl->texture = tex;
    // Called once the attribute word and the texture are both in place.
    ZoMtlUpdate(mtl);
    // The main thread reads the material: it is stored last.
    slot->texture = tex;
    slot->material = mtl;
}

void WorldMapRelease(WorldMap *m) {
    if (!m->ready)
        return;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            ClearSlotPicture(&m->tiles[i][j]);
}

void WorldMapClipTile(const WorldMap *m, float x0, float y0, float x1, float y1,
                      WorldMapPoly *out) {
    out->count = 0;
    const float r = m->radius;
    // The corner of the square nearest the window's centre (r, r); its two edges are the ones that
    // cut through the octagon.
    const float qx = std::fabs(x0 - r) < std::fabs(x1 - r) ? x0 : x1;
    const float qy = std::fabs(y0 - r) < std::fabs(y1 - r) ? y0 : y1;
    int taken[8], takenCount = 0;
    for (int k = 0; k < 8; k++) {
        const float vx = m->octagon[k][0], vy = m->octagon[k][1];
        // The bounds are inclusive, so a vertex on a shared border belongs to both tiles.
        if (vx >= x0 && vx <= x1 && vy >= y0 && vy <= y1)
            taken[takenCount++] = k;
    }
    auto push = [&](float x, float y, int from) {
        if (out->count >= WORLDMAP_POLY_MAX)
            return;
        out->pts[out->count][0] = x;
        out->pts[out->count][1] = y;
        out->from[out->count] = from;
        out->count++;
    };
    auto clampX = [&](float v) { return v < x0 ? x0 : v > x1 ? x1 : v; };
    auto clampY = [&](float v) { return v < y0 ? y0 : v > y1 ? y1 : v; };
    for (int j = 0; j < takenCount; j++) {
        const int k = taken[j];
        push(m->octagon[k][0], m->octagon[k][1], k);
        const bool last = j == takenCount - 1;
        // The number of octagon edges to the next taken vertex, wrapping round after the last:
        // with 0, 1 and 7 taken, vertex 1 has a gap of 6 and vertex 7 a gap of 1.
        const int gap = last ? taken[0] + 8 - k : taken[j + 1] - k;
        if (!last && gap < 2)
            continue;
        for (int e = 0; e < gap; e++) {
            const int a = (k + e) & 7, b = (k + e + 1) & 7;
            const ZoVec p0{m->octagon[a][0], m->octagon[a][1], 0};
            const ZoVec d0{m->octagon[b][0] - p0.x, m->octagon[b][1] - p0.y, 0};
            const ZoVec q{qx, qy, 0};
            const ZoVec lines[2] = {{0, 1, 0}, {1, 0, 0}}; // vertical, then horizontal
            float px[2], py[2];
            int found = 0;
            for (const ZoVec &d1 : lines) {
                float t = 0, s = 0;
                // A t outside 0 to 1 means the line misses this octagon edge.
                if (!ZoLineLineClosest(&p0, &d0, &q, &d1, &t, &s) || t < 0 || t > 1)
                    continue;
                // The clamp also brings in the square's inner corner. With r = 100 and a square
                // from (90, 90) to (290, 290), the line x = 90 meets the octagon near y = 4, which
                // is clamped to the corner (90, 90).
                px[found] = clampX(p0.x + d0.x * t);
                py[found] = clampY(p0.y + d0.y * t);
                found++;
            }
            if (found == 2 && out->count > 0) {
                const float bx = out->pts[out->count - 1][0];
                // When one edge meets both lines, the crossing nearer in x to the last point goes
                // first, which keeps the outline from folding back.
                if (std::fabs(px[1] - bx) < std::fabs(px[0] - bx)) {
                    std::swap(px[0], px[1]);
                    std::swap(py[0], py[1]);
                }
            }
            for (int f = 0; f < found; f++)
                push(px[f], py[f], -1);
        }
    }
}

void WorldMapDrawTilePoly(const WorldMapPoly *poly, float screenX, float screenY, ZoMtl *mtl,
                          uint32_t colour, float angleDeg, float radius, float yScale, float refX0,
                          float refY0, float tileW, float tileH) {
    if (!mtl || poly->count <= 0 || poly->count > WORLDMAP_POLY_MAX)
        return;
    const int n = poly->count;
    float cx = 0, cy = 0;
    for (int i = 0; i < n; i++) {
        cx += poly->pts[i][0];
        cy += poly->pts[i][1];
    }
    // The mean of the points is the hub of a triangle fan and is kept in the extra last slot of
    // pts and uvs.
    cx /= float(n);
    cy /= float(n);
    const int a = int(angleDeg * 65536.0f / 360.0f);
    const float ca = CosA(a), sa = SinA(a);
    int pts[WORLDMAP_POLY_MAX + 1][2];
    float uvs[WORLDMAP_POLY_MAX + 1][2];
    auto place = [&](int slot, float x, float y) {
        const float dx = x - radius, dy = y - radius;
        const float xr = radius + dx * ca - dy * sa, yr = radius + dx * sa + dy * ca;
        pts[slot][0] = int(xr + screenX);
        pts[slot][1] = int(yr * yScale + screenY);
        // Taken from the point before it is turned, so the picture turns with the outline. The
        // reference is the centre tile's corner, so its neighbour at +x gets u from 1 to 2.
        uvs[slot][0] = (x - refX0) / tileW;
        uvs[slot][1] = (y - refY0) / tileH;
    };
    place(WORLDMAP_POLY_MAX, cx, cy);
    for (int i = 0; i < n; i++)
        place(i, poly->pts[i][0], poly->pts[i][1]);
    for (int i = 0; i < n; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        const int tri[6] = {pts[WORLDMAP_POLY_MAX][0],
                            pts[WORLDMAP_POLY_MAX][1],
                            pts[i][0],
                            pts[i][1],
                            pts[j][0],
                            pts[j][1]};
        const float tuv[6] = {uvs[WORLDMAP_POLY_MAX][0],
                              uvs[WORLDMAP_POLY_MAX][1],
                              uvs[i][0],
                              uvs[i][1],
                              uvs[j][0],
                              uvs[j][1]};
        ZoRndr2DPolygon(tri, tuv, 3, colour, mtl);
    }
}

void WorldMapDraw(WorldMap *m, const VuMtx *, float radius, float screenX, float screenY,
                  float yScale, float zoom) {
    if (!m->ready)
        return;
    m->radius = radius;
    m->screenX = screenX;
    m->screenY = screenY;
    m->yScale = yScale;
    m->zoom = zoom;
    for (int k = 0; k < 8; k++) {
        // Vertices are 45 degrees apart: vertex 0 lies at (radius, 0), vertex 2 at (2 x radius,
        // radius).
        m->octagon[k][0] = radius + radius * SinA(k * 8192);
        m->octagon[k][1] = radius - radius * CosA(k * 8192);
    }
    const float s = zoom * 2 * radius;
    // Puts the map position at the window's centre: with radius 50, zoom 1 and fracX 0.25, s is
    // 100 and the centre tile starts at 25.
    const float cx0 = radius - m->fracX * s, cy0 = radius - m->fracZ * s;
    const int c = m->wanted[0][0];
    for (int w = 0; w < WORLDMAP_SLOTS; w++) {
        const int id = (&m->wanted[0][0])[w];
        ZoMtl *mtl = (&m->materials[0][0])[w];
        if (!mtl)
            continue;
        // Ids are compared part by part, as their plain difference mixes the axes: 501499 against
        // 500500 differs by 999 but means +1 in x and -1 in z.
        const float dx = float(id / 1000 - c / 1000), dz = float(id % 1000 - c % 1000);
        const float x0 = cx0 + dx * s, y0 = cy0 + dz * s;
        WorldMapPoly poly;
        WorldMapClipTile(m, x0, y0, x0 + s, y0 + s, &poly);
        WorldMapDrawTilePoly(&poly, screenX, screenY, mtl, 0x80808080u, m->headingDeg, radius,
                             yScale, cx0, cy0, s, s);
    }
}
