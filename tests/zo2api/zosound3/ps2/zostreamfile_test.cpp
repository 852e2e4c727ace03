// Stream files read through the double buffer without the sound module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/fatal_trap.h"
#include "zo2api/zosound3/ps2/zosound3_state.h"
#include "zostreamfile.h"

namespace {

class StreamFileTest : public testing::Test {
  protected:
    // The first test expects an exact handle value, which depends on the last record taken, so the
    // module's state goes back to its start after each test.
    void TearDown() override { ZoSound3StateReset(); }
    std::string Bytes(int n) {
        std::string s(static_cast<size_t>(n), 0);
        // As 7 is odd, the pattern (1, 8, 15, ...) runs through 256 different byte values before
        // it repeats.
        for (int i = 0; i < n; i++)
            s[static_cast<size_t>(i)] = static_cast<char>(i * 7 + 1);
        return s;
    }
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(65536);
};

TEST_F(StreamFileTest, ReadsToTheEndThenZerosUntilTheFlagIsCleared) {
    const std::string data = Bytes(40000);
    zotest::WriteHostFile("STREAM.BIN", data);
    int h = StreamOpen("host0:STREAM.BIN", buffer_.data(), 65536);
    ASSERT_EQ(h, 0x10001); // the search starts after the last record taken (0)
    StreamPrime(h, 1);
    std::vector<uint8_t> out(16384);
    std::string got;
    // 40000 bytes make two full requests of 16384 and a rest of 7232, so the end of the file first
    // shows as a short count.
    for (int expect : {16384, 16384, 7232}) {
        int n = StreamRead(h, out.data(), 16384, 1);
        ASSERT_EQ(n, expect);
        got.append(reinterpret_cast<char *>(out.data()), static_cast<size_t>(n));
    }
    EXPECT_EQ(got, data);
    for (int i = 0; i < 2; i++) {
        // The 0xAA fill proves that the read itself writes the zeros; past the end it still
        // reports a full 16384.
        out.assign(16384, 0xAA);
        EXPECT_EQ(StreamRead(h, out.data(), 16384, 1), 16384);
        EXPECT_EQ(out, std::vector<uint8_t>(16384, 0));
    }
    // Once the flag is cleared, the next read starts over from the first byte of the file.
    StreamClearEndFlag(h);
    ASSERT_EQ(StreamRead(h, out.data(), 16384, 1), 16384);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out.data()), 16384), data.substr(0, 16384));
    StreamClose(h);
}

TEST_F(StreamFileTest, RefusesWhatDoesNotFit) {
    zotest::WriteHostFile("STREAM.BIN", Bytes(100));
    EXPECT_EQ(StreamOpen("host0:NOSUCH.BIN", buffer_.data(), 65536), 0);
    EXPECT_EQ(StreamOpen("host0:STREAM.BIN", buffer_.data(), 1000), 0); // too small a buffer
    std::vector<int> handles;
    for (int i = 0; i < 5; i++)
        handles.push_back(StreamOpen("host0:STREAM.BIN", buffer_.data(), 65536));
    EXPECT_EQ(handles.back(), 0); // four records
    zotest::FatalTrap trap;
    zotest::ConsoleCapture console;
    std::vector<uint8_t> out(16384);
    // A length of 100 springs the trap once and returns 0, where the other reads of this test file
    // ask for 16384.
    EXPECT_EQ(StreamRead(handles[0], out.data(), 100, 1), 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(StreamRead(0x10009, out.data(), 16384, 1), 0); // no such record
    for (int i = 0; i < 4; i++)
        StreamClose(handles[static_cast<size_t>(i)]);
}

} // namespace
