#pragma once
// The renderer's VU1 program image: 29 program blocks, numbered 1 to 29 in
// image order (a stream's program is one of them; program kind 0 uses block
// 10). Each block is one DMA RET tag whose QWC is the block's size and whose
// second VIF word is the first MPG with the block's load address, followed by
// the upload: CALL the block to put its program into micro memory.
#include <cstdint>

#include "vu1man.h" // the program mark and the default blocks

constexpr int ZORNDR_PROGRAM_BLOCKS = 29;
constexpr uint32_t ZORNDR_PROGRAM_LOWER = 0;   // micro-memory instruction of the lower program
constexpr uint32_t ZORNDR_PROGRAM_UPPER = 768; // and of the upper one
// The block's RET tag (16-byte aligned, in DMA-visible memory), built on first
// use; null, with an error report, for a number outside 1-29 or without memory.
const uint32_t *ZoRndrProgramBlock(int block);
// The block's size in quadwords after its tag (the tag's QWC); 0 outside 1-29.
int ZoRndrProgramBlockSize(int block);
// The micro-memory instruction address the block loads at; -1 outside 1-29.
int ZoRndrProgramBlockAddress(int block);

// The batches the clipped-primitive programs draw (MSCAL 0x300 triangles,
// 0x306 quads), relative to the double-buffer base:
//   2     header: x the vertex quadwords (stride x vertex count), y layout bits
//   3+    vertices of stride quadwords: position (x, y, z, w word: kick flag),
//         u, v x 4096 (integers), colour R, G, B, A (integers, 0x80 full);
//         with NORMALS then the normal (x, y, z, object space); with SKIN then
//         four weights (floats whose lowest byte is the palette slot of
//         their joint; a weight of 0 takes no slot)
//   128+4s  SKIN: palette slot s, the skin matrix of its joint (object space)
//   210   the GIF tag template (NLOOP the vertex count)
// LIST batches are triangle lists: the program marks the first two vertices
// of every three as closing no triangle. The light mode (VU 23) picks what a
// NORMALS batch does with its normals: DIRECTIONAL colours each vertex by
// the three lights and the ambient (VU 12-18) and the material colour
// (VU 19, 128 = 1); MAPPED makes its texture coordinates from the normal by
// the specular or effect matrix (VU 12-15); 0 leaves the vertex colours.
constexpr uint32_t ZORNDR_BATCH_LIST = 1, ZORNDR_BATCH_NORMALS = 2, ZORNDR_BATCH_SKIN = 4;
constexpr int ZORNDR_LIT_MAX_VERTICES = 42, ZORNDR_SKIN_MAX_VERTICES = 25;
constexpr uint32_t ZORNDR_SKIN_PALETTE = 128, ZORNDR_SKIN_SLOTS = 20;
constexpr int ZORNDR_LIGHT_DIRECTIONAL = 1, ZORNDR_LIGHT_MAPPED = 4;
// A skinned element's skin packet (ZoGeom), 16-byte tags only: per batch a
// REF tag per palette slot (QWC 4, address = joint x 64 into the frame's skin
// matrices, VIF1 UNPACK V4-32 x4 to 128 + 4s relative), then a CALL of the
// batch's chain in the image (its vertices, header and GIF tag unpacked as
// above, MSCAL 0x300, RET); a RET tag ends the packet.

// The data-memory quadword whose x switches programs 1 and 5 (blocks 12 and
// 20) to the joint shadows' shape programs while it is not 0.
constexpr uint32_t ZORNDR_VU_SHADOW_FLAG = 33;

// The programs: registers the routines that run the resident blocks at their
// entries with VU1 (the renderer's start-up does this once; again is harmless),
// and takes them away again.
void ZoRndrVu1Register();
void ZoRndrVu1Unregister();
