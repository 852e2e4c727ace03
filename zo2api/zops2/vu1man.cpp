// VU1 microprogram loading (two chains of MPG uploads put the renderer's default
// programs in place, then set VIF1's double buffering) and the register dumps.
#include "vu1man.h"

#include <cstring>

#include "platform/api.h"
#include "ps2dma.h"
#include "zoerror.h"

#include "vu1man_local.h"

Vu1ManState vu1man;

namespace {

struct Upload {
    uint32_t address; // micro memory, in instructions
    uint32_t count;   // instructions
};
struct ChainSpec {
    int qwc;
    Upload uploads[3];
    int block; // the renderer's program block these uploads are
};
constexpr ChainSpec kChains[2] = {
    {350, {{0x000, 256}, {0x100, 256}, {0x200, 185}}, ZORNDR_PROGRAM_DEFAULT_LOWER},
    {284, {{0x300, 256}, {0x400, 256}, {0x500, 52}}, ZORNDR_PROGRAM_DEFAULT_UPPER},
};

// One RET tag whose second VIF word is the first MPG, then VIF codes: each
// MPG followed by its instructions (the renderer's own code is registered at
// these addresses; the payload is the block's mark, then zero words), a NOP
// before an MPG where its instructions would not start 8-byte aligned, then
// BASE and OFFSET.
// Returns the words used, writing them when w is not null.
constexpr int Lay(const ChainSpec &c, uint32_t *w) {
    int i = 3;
    for (const Upload &u : c.uploads) {
        if ((i & 1) == 0) {
            if (w)
                w[i] = 0;
            i++;
        }
        if (w)
            w[i] = ZoVifMpg(u.count, u.address);
        i += 1 + 2 * int(u.count);
    }
    if (w) {
        w[i] = ZoVifBase(0x100);
        w[i + 1] = ZoVifOffset(0x180);
    }
    return i + 2;
}
static_assert(Lay(kChains[0], nullptr) <= 4 * (kChains[0].qwc + 1) &&
              Lay(kChains[1], nullptr) <= 4 * (kChains[1].qwc + 1));

uint32_t *Build(const ChainSpec &c) {
    const int bytes = 16 * (c.qwc + 1);
    uint32_t *w = static_cast<uint32_t *>(ZoDmaAllocPermanent(bytes));
    if (!w)
        return nullptr;
    std::memset(w, 0, size_t(bytes));
    w[0] = ZoDmaTag0(uint32_t(c.qwc), 0, ZODMA_RET);
    Lay(c, w);
    w[4] = ZORNDR_PROGRAM_MARK;
    w[5] = uint32_t(c.block);
    return w;
}

void Load() {
    for (int n = 0; n < 2; n++)
        if (!vu1man.chains[n])
            vu1man.chains[n] = Build(kChains[n]);
    if (!vu1man.chains[0] || !vu1man.chains[1]) {
        ZO_ERROR("no memory for the default microprograms");
        return;
    }
    // Memory is coherent in the model; the write-back is the DMA's view already.
    ZoDmaVif1SendChain(vu1man.chains[0], 1);
    ZoDmaVif1SendChain(vu1man.chains[1], 1);
    ZO_DEBUGMSG("Loaded default mpg");
}

} // namespace

void ZoVu1LoadDefault() {
    Load();
}
void ZoVu1LoadDefaultB() {
    Load();
}

const void *ZoVu1DefaultChain(int which, int *qwc) {
    if (which < 0 || which > 1 || !vu1man.chains[which]) {
        *qwc = 0;
        return nullptr;
    }
    *qwc = kChains[which].qwc;
    return vu1man.chains[which];
}

// Through VU0's window onto VU1 (the model reads the same registers).
void ZoVu1DumpFloatRegs() {
    for (int n = 0; n < 32; n++) {
        float v[4] = {};
        hw::vu1::ReadFloatRegister(n, v);
        ZO_DEBUGMSG("vf%02d:%f %f %f %f", n, double(v[0]), double(v[1]), double(v[2]),
                    double(v[3]));
    }
}

void ZoVu1DumpIntRegs() {
    for (int n = 0; n < 16; n++) {
        uint32_t q[4] = {};
        hw::vu1::ReadIntRegisterQword(n, q);
        ZO_DEBUGMSG("vs%02d : %08x %08x %08x %08x", n, q[0], q[1], q[2], q[3]);
    }
}
