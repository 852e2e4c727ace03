#pragma once
// A fixture whose tests each get a fresh folder under /tmp (base_), removed
// with everything in it once the test's own members are gone (so a service
// member closes its files first).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zotest {

class TempFolderTest : public testing::Test {
  protected:
    explicit TempFolderTest(const char *prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            base_ = pattern;
        else
            ADD_FAILURE() << "no temporary folder " << pattern;
    }
    ~TempFolderTest() override {
        std::error_code ec;
        if (!base_.empty())
            std::filesystem::remove_all(base_, ec);
    }
    std::string base_;
};

} // namespace zotest
