#pragma once
// The radar's map of the level: square picture tiles of 73.2 world units,
// four held at a time (the 2 x 2 block nearest the centre), loaded through
// the owner's loader and drawn clipped to an octagonal window.
#include <cstdint>

struct ZoMtl;
struct VuMtx;

constexpr int32_t WORLDMAP_NO_TILE = 0x7FFFFFFF;
constexpr float WORLDMAP_TILE_SIZE = 73.2f;
constexpr int WORLDMAP_POLY_MAX = 12;
constexpr int WORLDMAP_SLOTS = 4; // the 2 x 2 block, walked as one row

struct WorldMapTile {
    int32_t id; // WORLDMAP_NO_TILE: empty
    int32_t ix, iz;
    int32_t delay; // updates to wait before the next load request
    int32_t inUse;
    int32_t texture; // 0 none
    ZoMtl *material; // null while loading, and for good when the load failed
    uint8_t *bufStart, *bufCursor, *bufEnd;
};
static_assert(sizeof(WorldMapTile) == 40);

typedef void (*WorldMapLoader)(int id, WorldMapTile *tile);

struct WorldMap {
    WorldMapLoader loader;
    float x, z;
    float headingDeg;
    float octagon[8][2];
    float radius;
    float screenX, screenY;
    float yScale;
    float zoom;
    float tileSizeX, tileSizeZ;
    float bufferKB; // 0: 11
    int32_t wanted[2][2];
    ZoMtl *materials[2][2];
    int32_t quadrant; // 1 to 4
    float fracX, fracZ;
    int32_t reloadDelay;
    WorldMapTile tiles[2][2];
    int32_t ready;
    const char *pathPrefix;
};

// One clipped polygon: points in window coordinates, each with the octagon
// vertex it came from (-1 for an inserted point).
struct WorldMapPoly {
    float pts[WORLDMAP_POLY_MAX][2];
    int32_t from[WORLDMAP_POLY_MAX];
    int32_t count;
};

void WorldMapInit(WorldMap *m, uint8_t **cursor, uint8_t *end, const char *dir, const char *name,
                  const char *suffix, WorldMapLoader loader, int mode);
void WorldMapAllocTiles(WorldMap *m, const char *prefix, uint8_t **cursor);
void WorldMapTileAlloc(WorldMap *m, WorldMapTile *slot, uint8_t **cursor, float kb);
void WorldMapSetPosition(WorldMap *m, int heading, float x, float z);
void WorldMapFrame(WorldMap *m);
void WorldMapUpdate(WorldMap *m);
void WorldMapLoadTile(WorldMap *m, int id, WorldMapTile *slot);
void WorldMapDraw(WorldMap *m, const VuMtx *mtx, float radius, float screenX, float screenY,
                  float yScale, float zoom);
void WorldMapRelease(WorldMap *m);
// The polygon of the octagon inside the square [x0, x1] x [y0, y1].
void WorldMapClipTile(const WorldMap *m, float x0, float y0, float x1, float y1, WorldMapPoly *out);
void WorldMapDrawTilePoly(const WorldMapPoly *poly, float screenX, float screenY, ZoMtl *mtl,
                          uint32_t colour, float angleDeg, float radius, float yScale, float refX0,
                          float refY0, float tileW, float tileH);

// Grid and names.
int WorldMapGridIndex(float v, float size); // floor(v / size)
int WorldMapTileId(int ix, int iz);
// The prefix followed by the tile's x and z parts; false when it does not fit.
bool WorldMapTileName(char *out, int size, const char *prefix, int ix, int iz);
