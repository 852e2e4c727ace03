#pragma once
// Inside the renderer's VU1 programs: how an uploaded block names itself.
#include <cstdint>

// Instructions the block's MPGs upload (0 outside 1-29).
int ZoRndrProgramBlockCount(int block);

#include "platform/vu1/vu1.h"

// The particle program (zorndr_vu1particle.cpp): the envelope table's set-up
// continues at next; a chunk draws its slots (false: the data at TOP is no
// particle chunk).
void ZoVuParticleSetup(hw::Vu1::Context &ctx, uint32_t next);
bool ZoVuParticleProgram(hw::Vu1::Context &ctx);

// The joint shadows' shape programs (zorndr_vu1shadow.cpp), run by programs 1
// and 5 while data-memory quadword ZORNDR_VU_SHADOW_FLAG holds a nonzero x.
void ZoVuShadowFixedShape(hw::Vu1::Context &ctx);
void ZoVuShadowProjectedShape(hw::Vu1::Context &ctx);
void ZoVuShadowMeshes(hw::Vu1::Context &ctx);
