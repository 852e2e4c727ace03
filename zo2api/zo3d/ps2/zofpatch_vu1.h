#pragma once
// The patch and patch-sphere programs on VU1. Each has an image of its own:
// a RET block whose MPG puts the program's mark into micro memory at its
// load address (the patch program at the lower program's address 0, started
// by MSCAL 0; the sphere's at the upper program's 768), so the routines that
// serve those addresses run it while it is resident.
#include <cstdint>
#include <cstring>

#include "platform/api.h"
#include "zofpatch.h"

constexpr uint32_t ZOFPATCH_PROGRAM_ID = 100, ZOSPHERE_PROGRAM_ID = 101;

const uint32_t *ZoSphereProgramImage();
void ZoFPatchVu1Run(hw::Vu1::Context &ctx); // MSCAL 0 with the patch program resident
void ZoSphereVu1Run(hw::Vu1::Context &ctx); // MSCAL 768 with the sphere's

// Floats into packets: one quadword of four, and a matrix's four rows.
inline uint32_t *ZoFPatchPutQw(uint32_t *p, const float *v) {
    std::memcpy(p, v, 16);
    return p + 4;
}
inline uint32_t *ZoFPatchPutRows(uint32_t *p, const VuMtx &m) {
    for (const auto &row : m.m)
        p = ZoFPatchPutQw(p, row);
    return p;
}
