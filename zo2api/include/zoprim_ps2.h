#pragma once
// Immediate primitives: vertices given one by one between a begin and an
// end call, either in 3D (batches unpacked into VU1 memory and drawn by the
// clipping program in a material's own stream) or in 2D (synthesiser
// registers straight into the 2D stream, through a stack of coordinate
// modes). One form is open at a time.
#include <cstdint>

struct ZoMtl;
struct VuMtx;

// Kinds.
constexpr int ZOPRIM_TRIANGLES = 0, ZOPRIM_TRISTRIP = 1, ZOPRIM_LINES = 2, ZOPRIM_LINESTRIP = 3,
              ZOPRIM_SPRITES = 4;
// 2D coordinate modes: 0 reference pixels (640 x 224), 1 -1..1 across the
// reference screen (-1 left and top), 2 0..1 across it.
constexpr int ZOPRIM_COORD_PIXELS = 0, ZOPRIM_COORD_SIGNED = 1, ZOPRIM_COORD_UNIT = 2;
constexpr int ZOPRIM_COORD_DEPTH = 8;
constexpr int ZOPRIM_BATCH = 40; // vertices of a 3D batch (39 for triangle lists)

void ZoPrimBegin(int kind, ZoMtl *mtl, const VuMtx *matrix); // null: default 3D material, identity
void ZoPrimEnd();
void ZoPrimBegin2D(int kind, ZoMtl *mtl); // null: the default 2D material
void ZoPrimEnd2D();
void ZoPrimBatchStart(int carry); // carry: the last two vertices begin the batch
void ZoPrimBatchFinish();
void ZoPrimPushCoordMode(int mode); // a ninth entry is fatal
void ZoPrimPopCoordMode();          // an empty stack stays empty
void ZoPrimResetCoordModes();       // one entry, mode 0

// The vertex writer. Colour 0xAABBGGRR (alpha 0x80 opaque).
// 3D: (x, y, z) in the begin's model space and (u, v) texture coordinates;
// a vertex is two quadwords of the batch, {x, y, z, 1.0 with its low byte the
// no-kick mark} and {u, v, 0, 1} x 4096 as integers, its colour in the
// batch's colour list. Marks follow the kind: triangle lists 1, 1, 0 per
// triangle, line lists 1, 0 per line, strips the first two vertices (one for
// a line strip). A full batch is finished and the next begun, strips
// carrying their last two vertices over.
// 2D: (x, y) in the current coordinate mode, z the integer depth, (u, v)
// as ST with Q 1: RGBAQ {R, G, B, A}, ST {u, v, 1}, XYZ2 {X, Y, z} with X, Y
// mapped to the current target.
void ZoPrimVertex(float x, float y, float z, uint32_t colour, float u, float v);
