#pragma once
// A private graphics path for tests: its own DMAC, VIFs, VUs and GIF wired
// by the machine's own assembly, with the GIF feeding a recording sink.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/machine.h"

namespace zotest {

struct RecordingSink : hw::GsSink {
    struct Write {
        uint32_t reg;
        uint64_t value;
        bool operator==(const Write &o) const { return reg == o.reg && value == o.value; }
    };
    std::vector<Write> writes;
    std::vector<uint64_t> image;
    std::vector<uint64_t> toHost; // what ReadImage hands out

    void WriteRegister(uint32_t reg, uint64_t value) override { writes.push_back({reg, value}); }
    void WriteImage(const uint64_t *data, uint32_t count) override {
        image.insert(image.end(), data, data + count);
    }
    uint32_t ReadImage(uint64_t *data, uint32_t count) override {
        uint32_t n = count < toHost.size() ? count : static_cast<uint32_t>(toHost.size());
        std::memcpy(data, toHost.data(), 8 * n);
        toHost.erase(toHost.begin(), toHost.begin() + n);
        return n;
    }
};

struct GfxRig {
    hw::Gif gif;
    hw::Vu0 vu0;
    hw::Vu1 vu1;
    hw::Vif vif0, vif1;
    hw::Dmac dmac;
    RecordingSink sink;
    std::vector<int> intc;

    GfxRig() {
        hw::AssembleGraphicsPath(hw::GraphicsPath{&dmac, &vif0, &vif1, &vu0, &vu1, &gif},
                                 &hw::Current()->mem, &sink);
        dmac.raiseIntc = [this](int cause) { intc.push_back(cause); };
    }
    static std::unique_ptr<GfxRig> Make() { return std::make_unique<GfxRig>(); }

    uint32_t Reg(uint32_t addr) { return dmac.IoRead32(addr); }
    void SetReg(uint32_t addr, uint32_t v) { dmac.IoWrite32(addr, v); }
    uint32_t Chcr(int ch) { return Reg(hw::kDmaChannelBase[ch] + hw::kDmaChcr); }
    // Starts a channel as the engine does: QWC, address, D_STAT, then CHCR.
    void StartChain(int ch, const void *chain, uint32_t chcr) {
        uint32_t base = hw::kDmaChannelBase[ch];
        SetReg(base + hw::kDmaQwc, 0);
        SetReg(base + hw::kDmaTadr, Addr(chain));
        SetReg(hw::kDStat, 1u << ch);
        SetReg(base + hw::kDmaChcr, chcr);
    }
    void StartNormal(int ch, const void *data, uint32_t qwc, uint32_t chcr) {
        uint32_t base = hw::kDmaChannelBase[ch];
        SetReg(base + hw::kDmaQwc, qwc);
        SetReg(base + hw::kDmaMadr, Addr(data));
        SetReg(hw::kDStat, 1u << ch);
        SetReg(base + hw::kDmaChcr, chcr);
    }
    // VIF1 words through its FIFO, padded with NOPs to whole quadwords.
    void Vif1Fifo(std::vector<uint32_t> words) {
        while (words.size() % 4)
            words.push_back(0);
        for (size_t i = 0; i < words.size(); i += 4)
            vif1.IoWrite128(hw::kVif1FifoBase, &words[i]);
    }
    uint32_t *VuQword(uint32_t qaddr) {
        return reinterpret_cast<uint32_t *>(vu1.DataMemory() + 16 * qaddr);
    }
    static uint32_t Addr(const void *p) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    }
};

// Packet words.
constexpr uint32_t DmaTag(uint32_t id, uint32_t qwc, uint32_t kind = 0, bool irq = false) {
    return (irq ? 0x80000000u : 0) | id << 28 | kind << 16 | qwc;
}
constexpr uint64_t GifTagLo(uint32_t nloop, bool eop, uint32_t flg, uint32_t nreg, bool pre = false,
                            uint32_t prim = 0) {
    return nloop | (eop ? 1ull << 15 : 0) | (pre ? 1ull << 46 : 0) |
           static_cast<uint64_t>(prim) << 47 | static_cast<uint64_t>(flg) << 58 |
           static_cast<uint64_t>(nreg) << 60;
}
constexpr uint32_t VifCode(uint32_t cmd, uint32_t num = 0, uint32_t imm = 0, bool irq = false) {
    return (irq ? 0x80000000u : 0) | cmd << 24 | num << 16 | imm;
}

} // namespace zotest
