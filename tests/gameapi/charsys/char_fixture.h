#pragma once
// Shared by the character tests: a buffer the tables are carved from, a
// string pool that copies strings one after another with their zeros, a
// section keyword table of the test's own whose CHARACTER line starts a
// definition, and the reports each read caused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/charsys/charbase_local.h"
#include "zofpar.h"
#include "tests/gameapi/framework_fixture.h"

namespace chartest {

constexpr int kStringPool = 8192;
struct StringPool {
    char bytes[kStringPool];
    int used;
};
extern StringPool Strings;
char *PoolCopy(const char *s); // null when the pool is full

class CharTest : public testing::Test {
  protected:
    void SetUp() override {
        fwtest::ResetFramework();
        Strings.used = 0;
        buffer_.assign(1 << 20, 0);
        cursor_ = Addr(buffer_.data());
        end_ = Addr(buffer_.data() + buffer_.size());
    }
    void TearDown() override { fwtest::ResetFramework(); }

    static uint32_t Addr(const void *p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

    // charbaseInit with the test's string pool and a few handler slots, then rows.
    template <class... W> void Init(W... words) {
        charbaseInit(&cursor_, end_, CB_STRINGALLOC, Addr(reinterpret_cast<void *>(PoolCopy)),
                     CB_POIDATAHANDLERS, 8, CB_SEMHANDLERS, 8, CB_MAXACTIVESEMS, 64,
                     CB_MAXACTIVELAYERS, 64, words..., 0);
    }

    // Reads the script text; the traps, the console text and the last definition.
    int Read(const std::string &text, uint32_t *relocCursor = nullptr, uint32_t relocEnd = 0);
    bool Saw(const std::string &part) const { return reports_.find(part) != std::string::npos; }
    CHARDEF *Def() const { return def_; }
    const char *Str(int offset) const { return def_->strings + offset; }

  public:
    std::vector<uint8_t> buffer_;
    uint32_t cursor_ = 0, end_ = 0;
    CHARDEF *def_ = nullptr;
    std::string reports_;
};

// A CHARACTER block "T" with one POI and the groups Walk and Run around body,
// written inside the entry "W" of Walk.
std::string InEntry(const std::string &body);

} // namespace chartest
