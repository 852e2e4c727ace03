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

// The programs: registers the routines that run the resident blocks at their
// entries with VU1 (the renderer's start-up does this once; again is harmless),
// and takes them away again.
void ZoRndrVu1Register();
void ZoRndrVu1Unregister();
