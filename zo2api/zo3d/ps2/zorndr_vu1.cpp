// The renderer's VU1 program image. Each block is a RET tag carrying MPG
// uploads of its program's instructions. The programs themselves are C++
// routines registered with VU1 (zorndr_vu1prog.cpp); the uploaded words only
// mark which program is resident: the first instruction of every block is
// {ZORNDR_PROGRAM_MARK, block number}, and the routine registered at a load
// address reads that mark from micro memory to run the program actually
// uploaded there. The other instruction words are zero.
#include "zorndr_vu1.h"

#include <cstring>

#include "ps2dma.h"
#include "zoerror.h"
#include "zorndr_local.h"
#include "zorndr_vu1_local.h"

using namespace zorndr;

namespace {

struct BlockSpec {
    uint16_t size;    // quadwords after the tag
    uint16_t address; // load address, instructions
    uint16_t count;   // instructions uploaded; 0: as many as the block holds
};

constexpr uint16_t U = ZORNDR_PROGRAM_UPPER, L = ZORNDR_PROGRAM_LOWER;
constexpr BlockSpec kBlocks[ZORNDR_PROGRAM_BLOCKS] = {
    {151, U, 0}, {151, U, 0}, {350, L, 0},  {568, U, 0}, {284, U, 0}, // 1-5
    {454, U, 0}, {594, U, 0}, {51, U, 100}, {468, U, 0}, {468, U, 0}, // 6-10
    {563, L, 0}, {576, U, 0}, {322, U, 0},  {314, U, 0}, {278, U, 0}, // 11-15
    {462, U, 0}, {152, U, 0}, {597, U, 0},  {609, U, 0}, {229, U, 0}, // 16-20
    {326, U, 0}, {339, U, 0}, {327, L, 0},  {312, U, 0}, {230, U, 0}, // 21-25
    {553, U, 0}, {511, U, 0}, {595, U, 0},  {580, U, 0},              // 26-29
};

uint32_t *(&blocks)[ZORNDR_PROGRAM_BLOCKS] = rndr.vu1.blocks;

// Lays out the VIF words of a block after its tag's first two words: MPGs of
// up to 256 instructions, a NOP before an MPG whose instructions would not
// start 8-byte aligned, NOPs after the last. Returns the instructions
// uploaded; writes the words when w is not null (zeroed beforehand).
constexpr int Lay(const BlockSpec &b, uint32_t *w) {
    const int end = 4 * (b.size + 1);
    int left = b.count ? b.count : end; // capped below by the room
    int i = 3, done = 0;
    while (left > 0 && end - (i + 1) >= 2) {
        int n = (end - (i + 1)) / 2;
        if (n > 256)
            n = 256;
        if (n > left)
            n = left;
        if (w) {
            w[i] = ZoVifMpg(uint32_t(n), b.address + uint32_t(done));
            if (done == 0) {
                w[i + 1] = ZORNDR_PROGRAM_MARK;
                w[i + 2] = uint32_t(&b - kBlocks) + 1;
            }
        }
        i += 1 + 2 * n;
        done += n;
        left -= n;
        if (!b.count)
            left = end;
        if ((i & 1) == 0)
            i++; // NOP: the next MPG's instructions start on an even word
    }
    return done;
}

constexpr bool Fits() {
    for (const BlockSpec &b : kBlocks)
        if (b.address + Lay(b, nullptr) > 2048 || (b.count && Lay(b, nullptr) != b.count))
            return false;
    return true;
}
static_assert(Fits(), "every program fits micro memory");

bool Valid(int block) {
    return block >= 1 && block <= ZORNDR_PROGRAM_BLOCKS;
}

// The image's words in static storage, which DMA reads as it reads main
// memory: built again in place after a reset, never taken from the heap (a
// reset would otherwise leave every block it had built behind).
constexpr int StorageWords(int upTo) {
    int n = 0;
    for (int i = 0; i < upTo; i++)
        n += 4 * (kBlocks[i].size + 1);
    return n;
}
alignas(16) uint32_t storage[StorageWords(ZORNDR_PROGRAM_BLOCKS)];

} // namespace

const uint32_t *ZoRndrProgramBlock(int block) {
    if (!Valid(block)) {
        ZO_ERROR("No VU1 program block %d", block);
        return nullptr;
    }
    uint32_t *&w = blocks[block - 1];
    if (!w) {
        const BlockSpec &b = kBlocks[block - 1];
        const int bytes = 16 * (b.size + 1);
        uint32_t *p = storage + StorageWords(block - 1);
        std::memset(p, 0, size_t(bytes));
        p[0] = ZoDmaTag0(b.size, 0, ZODMA_RET);
        Lay(b, p);
        w = p;
    }
    return w;
}

int ZoRndrProgramBlockSize(int block) {
    return Valid(block) ? kBlocks[block - 1].size : 0;
}

int ZoRndrProgramBlockAddress(int block) {
    return Valid(block) ? kBlocks[block - 1].address : -1;
}

int ZoRndrProgramBlockCount(int block) {
    return Valid(block) ? Lay(kBlocks[block - 1], nullptr) : 0;
}
