#pragma once
// Shared by the memory tests: an engine heap laid over a buffer of the system
// heap, installed for the test and removed afterwards, and a check that a
// report with exactly this message text was printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "zoheap.h"
#include "zomem.h"
#include "zosysheap_ps2.h"

namespace zotest {

// True when text holds a printed report line whose message is exactly msg.
inline bool Said(const std::string &text, const std::string &msg) {
    return text.find(" : " + msg + "\n") != std::string::npos;
}

inline uint32_t Addr(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// The heap's self-check, for after each operation: the fault it stopped at
// is the failure's message.
inline testing::AssertionResult HeapSound(const ZoHeap *heap) {
    if (const char *fault = ZoHeapCheck(heap))
        return testing::AssertionFailure() << "heap check: " << fault;
    return testing::AssertionSuccess();
}

// A heap of the given size over system-heap memory; not installed.
class SysHeapRegion {
  public:
    explicit SysHeapRegion(uint32_t size) : memory_(ZoSysAlloc(size)) {
        uint32_t cursor = Addr(memory_);
        heap_ = memory_ ? ZoHeapCreate(&cursor, 0, size) : nullptr;
    }
    ~SysHeapRegion() { ZoSysFree(memory_); }
    ZoHeap *heap() const { return heap_; }

  private:
    void *memory_;
    ZoHeap *heap_;
};

// Tracked memory served by an engine heap of its own; every test must leave
// the live list as it found it, and the global settings are restored.
class TrackedMemory : public testing::Test {
  protected:
    explicit TrackedMemory(uint32_t heapSize = 0x10000) : region_(heapSize) {}
    void SetUp() override {
        ASSERT_NE(region_.heap(), nullptr);
        newest_ = ZoMemCheckTail();
        ZoMemSetHeap(region_.heap());
    }
    void TearDown() override {
        EXPECT_TRUE(HeapSound(region_.heap()));
        ZoMemExternalSet(nullptr, nullptr);
        ZoMemStackCurrent = nullptr;
        ZoMemSetHeap(nullptr);
        EXPECT_EQ(ZoMemCheckTail(), newest_) << "a tracked block was left live";
    }
    ZoHeap *heap() const { return region_.heap(); }

    SysHeapRegion region_;
    char *newest_ = nullptr; // tail guard of the newest live block before the test
};

} // namespace zotest
