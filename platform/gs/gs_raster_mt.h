#pragma once
// A raster back end drawing on worker threads: primitives are queued in
// order, and the bands of screen rows go round lanes that each draw every
// primitive into their own bands, the workers taking whichever lanes have
// work, so every pixel receives its primitives in the same order as from
// one rasteriser and the pictures are the same bit for bit.
#include <memory>

#include "platform/gs/gs_raster.h"

namespace hw {

constexpr int kGsMaxThreads = 12;

// The machine's rasterising threads: ZO_GS_THREADS when set (1 to
// kGsMaxThreads), else the host's cores but two (the register side's and
// the one feeding the workers) up to kGsMaxThreads.
int GsDefaultThreads();

class GsThreadedRaster final : public GsRasterBackend {
  public:
    explicit GsThreadedRaster(int threads); // 2 to kGsMaxThreads workers
    ~GsThreadedRaster() override;
    void Init(GsMemory *mem);
    void Draw(const GsPrimitive &prim) override;
    void Sync() override;
    bool PagesFree(uint32_t first, uint32_t last, bool write) override;
    bool PagesKnownFree(uint32_t first, uint32_t last, bool write) override;
    void Order(uint32_t first, uint32_t last, std::function<void()> work) override;
    void OrderParts(uint32_t first, uint32_t last, uint64_t key,
                    std::function<void(uint32_t, uint32_t)> work) override;
    uint64_t DrawTicket() override;
    bool DrawnSince(uint32_t first, uint32_t last, uint64_t ticket) override;
    int threads() const;

    struct Impl;

  private:
    bool PaintsDone(uint32_t first, uint32_t last) const;
    std::unique_ptr<Impl> impl_;
};

} // namespace hw
