#pragma once
// Read faults a test aims at the reads of one file on a service (the disc
// drive, the host file service): from a chosen read of that file on, once,
// a number of times or for ever, the read fails, returns short (half the
// bytes asked for) or returns its bytes flipped (each one inverted).
#include <cstdint>
#include <mutex>
#include <string>

namespace hw {

enum class ReadFaultKind { kFail, kShort, kFlip };

struct ReadFault {
    static constexpr int kForEver = -1;
    std::string file; // the end of the file's path, any case, '/' as '\' ("" any file)
    int64_t at = -1;  // only reads that cover this byte of the file count (-1: every read)
    int skip = 0;     // reads of the file let through first
    int times = 1;    // reads hit after them; kForEver
    ReadFaultKind kind = ReadFaultKind::kFail;
};

class ReadFaults {
  public:
    void Aim(const ReadFault &fault); // one fault at a time: replaces the last
    void Clear();
    int Hits(); // reads hit since the fault was aimed
    int Seen(); // reads of the file counted since then (hit or not)

    // A read of count bytes at offset of the file at path. True when the
    // read is hit, with the kind to apply.
    bool Take(const std::string &path, int64_t offset, int64_t count, ReadFaultKind *kind);

    // The bytes a short read delivers; inverts the bytes of a flipped one.
    static int Shortened(int count) { return count / 2; }
    static void Flip(void *data, int count);

  private:
    std::mutex mu_;
    bool aimed_ = false;
    ReadFault fault_;
    int seen_ = 0, hits_ = 0;
};

} // namespace hw
