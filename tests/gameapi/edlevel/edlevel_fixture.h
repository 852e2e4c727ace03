#pragma once
// Level-editor tests: a physics pool and an editor memory over static
// buffers, the object model reset before and after, and a memory file
// that streams are written into and read back from.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/edlevel/edlevel_state.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edlevel/edstream.h"
#include "zoerror.h"
#include "zomemfile.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace edtest {

struct Report {
    int traps;
    std::string text;
};

// Console output and fatal traps of one call.
inline Report Trapped(const std::function<void()> &f) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    f();
    ZoErrorStatus = 0;
    return {trap.count(), out.text()};
}

class EdLevelTest : public testing::Test {
  protected:
    static constexpr uint32_t kPool = 1 << 20;
    static uint8_t *Buffer(int i) {
        alignas(16) static uint8_t buffers[3][kPool];
        return buffers[i];
    }
    void SetUp() override {
        ZoTrigInit();
        fwtest::ResetFramework();
        physTop_ = uint32_t(uintptr_t(Buffer(0)));
        KovoMemInit(&physTop_, physTop_ + kPool);
        top_ = uintptr_t(Buffer(1));
        end_ = top_ + kPool;
        fileTop_ = uintptr_t(Buffer(2));
        pool_ = {&fileTop_, fileTop_ + kPool, 0, int32_t(kPool)};
    }
    void TearDown() override {
        fwtest::ResetFramework();
        KovoMemInit(nullptr, 0);
        ZoErrorStatus = 0;
    }
    // The live registry with its base types.
    void LiveRegistry() {
        EdRegistryInit(&TheEdRegistry, &top_, &end_, 32, 32, 10);
        RegisterBaseTypes(&TheEdRegistry);
    }
    uint32_t physTop_ = 0;
    uintptr_t top_ = 0, end_ = 0, fileTop_ = 0;
    EdMemPool pool_{};
};

// A stream written into a memory file; bytes() is what was written.
class Writer {
  public:
    explicit Writer(int version = 3, int size = 1 << 16) : buffer_(size_t(size)) {
        handle_ = ZoMemFileOpen(buffer_.data(), size, 1);
        out.Open(handle_, version);
    }
    explicit Writer(std::nullptr_t, int size = 1 << 16) : buffer_(size_t(size)) {
        handle_ = ZoMemFileOpen(buffer_.data(), size, 1);
        out.handle = handle_;
    }
    ~Writer() { ZoMemFileClose(handle_); }
    std::vector<uint8_t> bytes() const {
        return {buffer_.begin(), buffer_.begin() + ZoFilePos(handle_)};
    }
    EdFileOutputStream out;

  private:
    std::vector<uint8_t> buffer_;
    ZoFileHandle handle_;
};

// A stream read from bytes.
class Reader {
  public:
    Reader(const std::vector<uint8_t> &bytes, EdMemPool *pool, int version = 3)
        : buffer_(bytes), in(pool, pool) {
        if (buffer_.empty())
            buffer_.push_back(0);
        handle_ = ZoMemFileOpen(buffer_.data(), int(bytes.size() ? bytes.size() : 1), 0);
        in.Open(handle_, version);
    }
    ~Reader() { ZoMemFileClose(handle_); }
    int pos() const { return ZoFilePos(handle_); }

  private:
    std::vector<uint8_t> buffer_;
    ZoFileHandle handle_;

  public:
    EdFileInputStream in;
};

} // namespace edtest
