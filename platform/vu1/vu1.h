#pragma once
// VU1: 16 KB data memory and 16 KB micro memory. Its microprograms are C++
// routines registered at the micro-memory address (64-bit instruction
// units) where their MPG upload lands; MSCAL/MSCALF/MSCNT run them at once
// on the data memory, and what they kick goes to the GIF on path 1. The
// micro memory keeps the uploaded bytes, but nothing decodes them.
#include <cstdint>
#include <functional>
#include <map>

#include "platform/vif/vu_port.h"

namespace hw {

class Gif;

constexpr uint32_t kVu1DataBytes = 0x4000;
constexpr uint32_t kVu1MicroBytes = 0x4000;
constexpr uint32_t kVu1DataQwords = kVu1DataBytes / 16;
constexpr uint32_t kVu1MicroBase = 0x11008000; // console addresses of the two memories
constexpr uint32_t kVu1DataBase = 0x1100C000;

class Vu1 : public VuPort {
  public:
    // What a program sees while it runs.
    class Context {
      public:
        uint8_t *data;        // data memory (kVu1DataBytes)
        const uint8_t *micro; // micro memory (kVu1MicroBytes): what MPG uploaded
        uint32_t top;         // the VIF's TOP at the start (quadword address)
        uint32_t itop;        // the VIF's ITOP at the start
        uint32_t address;     // where it was started (instruction units)
        // The quadword at a data-memory address (wraps at 16 KB).
        uint32_t *Qword(uint32_t qwAddr) const {
            return reinterpret_cast<uint32_t *>(data + 16 * (qwAddr % kVu1DataQwords));
        }
        float *Vec(uint32_t qwAddr) const { return reinterpret_cast<float *>(Qword(qwAddr)); }
        // The register files: vf n (x, y, z, w) and vi n (its 16 bits in the
        // quadword's first word, as VU0's window shows them).
        float *Vf(int n) const { return vu_->vf_[n & 31]; }
        uint32_t *ViQword(int n) const { return vu_->vi_[n & 15]; }
        // XGKICK: sends the GIF packet at qwAddr on path 1.
        void Kick(uint32_t qwAddr) const;
        // Where a following MSCNT resumes (default: this program's address).
        void SetContinue(uint32_t address) const;

      private:
        friend class Vu1;
        Vu1 *vu_ = nullptr;
    };
    using Program = std::function<void(Context &)>;

    void Init(Gif *gif);
    void Reset(); // clears both memories and the program counter; programs stay registered
    void RegisterProgram(uint32_t address, Program fn);
    void UnregisterProgram(uint32_t address) { programs_.erase(address); }
    void UnregisterAll() { programs_.clear(); }

    uint8_t *DataMemory() override { return data_; }
    uint32_t DataQwords() const override { return kVu1DataQwords; }
    uint8_t *MicroMemory() override { return micro_; }
    uint32_t MicroBytes() const override { return kVu1MicroBytes; }
    void Start(uint32_t address, uint32_t top, uint32_t itop) override;
    void Continue(uint32_t top, uint32_t itop) override;
    uint32_t pc() const { return pc_; } // instruction address a MSCNT would run
    // VU0's window onto the registers (VU0 data quadwords 0x400-0x41F and
    // 0x420-0x42F): the float register n and integer-register quadword n.
    const float *FloatRegister(int n) const { return vf_[n & 31]; }
    const uint32_t *IntRegisterQword(int n) const { return vi_[n & 15]; }

  private:
    void Run(uint32_t address, uint32_t top, uint32_t itop);

    alignas(16) uint8_t data_[kVu1DataBytes] = {};
    alignas(16) uint8_t micro_[kVu1MicroBytes] = {};
    alignas(16) float vf_[32][4] = {};
    alignas(16) uint32_t vi_[16][4] = {};
    std::map<uint32_t, Program> programs_;
    Gif *gif_ = nullptr;
    uint32_t pc_ = 0;
    uint32_t nextPc_ = 0;
    bool running_ = false;
};

} // namespace hw
