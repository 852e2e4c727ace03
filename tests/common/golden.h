#pragma once
// Golden pictures: a test's output compared byte for byte with a file kept
// beside the test under golden/. ZO_REBASELINE=1 rewrites the kept file from
// this run and skips the comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace zotest {

// The kept file's path: golden/<name> in the folder of testFile (__FILE__).
inline std::string GoldenPath(const char *testFile, const char *name) {
    std::string f = testFile;
    return f.substr(0, f.rfind('/')) + "/golden/" + name;
}

// Use as EXPECT_GOLDEN(name, bytes) so the path is the calling test's.
inline void ExpectGolden(const char *testFile, const char *name, const std::string &bytes) {
    const std::string path = GoldenPath(testFile, name);
    const char *rebase = std::getenv("ZO_REBASELINE");
    if (rebase && *rebase == '1') {
        std::ofstream(path, std::ios::binary) << bytes;
        GTEST_SKIP() << "rebaselined " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden " << path << " (run with ZO_REBASELINE=1)";
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(kept == bytes) << "picture differs from " << path;
}

} // namespace zotest

#define EXPECT_GOLDEN(name, bytes) zotest::ExpectGolden(__FILE__, name, bytes)
