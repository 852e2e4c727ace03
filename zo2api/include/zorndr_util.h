#pragma once
// Small renderer services of no drawing path of their own: a textured
// screen line, loose clipped quads, two geometric helpers, a packet of
// random terrain points and the stop for unsupported calls.
#include <cstdint>

struct ZoMtl;
struct ZoVec;
struct ZoScreenVtx;
struct ZoPrimVtx;
struct ZoRndrStream;

// One segment between two screen vertices, textured and coloured per
// vertex, on the 2D stream (material null: the 2D default). Returns 1.
int ZoRndrScreenLine(const ZoScreenVtx *v, ZoMtl *mtl);

// Loose quads (four vertices each) as a clipped-primitive packet in a
// stream, in batches of at most 40 vertices; a remainder of fewer than four
// is not drawn. Returns 1.
int ZoRndrClipQuads(const ZoPrimVtx *v, int count, int ignored, ZoRndrStream *stream);

// (a - camera position) . ((b - a) x (c - a)): negative when the current
// camera lies on the side the triangle's normal points to.
float ZoTriCameraSide(const ZoVec *a, const ZoVec *b, const ZoVec *c);
// A direction's pitch and yaw in angle units (65536 a turn).
void ZoDirToPitchYaw(const ZoVec *dir, float *pitch, float *yaw);

// The terrain's height query as the terrain lends it: the ground's height
// below p, or 2,000,000 or more where there is none. Without one nothing is
// ground.
typedef float (*ZoRndrTerrainHeightFn)(const ZoVec *p, uint32_t skipMask, float a, float b,
                                       float c);
void ZoRndrSetTerrainHeight(ZoRndrTerrainHeightFn fn);
// A RET packet at p of up to 1024 random ground points for VU1 (room for
// 24,592 bytes); returns p.
void *ZoRndrTerrainPointsPacket(int ignored, void *p);

// Stops the program: "unsupported guff".
void ZoRndrUnsupported();
