#pragma once
// The console's file service for the host devices ("host0:" ...): one host
// folder stands for the development host's file system. A name can never
// reach outside that folder: no absolute host paths, no ".." past its root,
// no links leading out. Names match existing entries without regard to case,
// as on the development host; new entries take the case they are given.
#include <cstdint>
#include <mutex>
#include <string>

namespace hw {

// Open flags of the console's file service.
constexpr int kFioRead = 0x0001;
constexpr int kFioWrite = 0x0002;
constexpr int kFioReadWrite = 0x0003;
constexpr int kFioNoWait = 0x8000;
constexpr int kFioAppend = 0x0100;
constexpr int kFioCreate = 0x0200;
constexpr int kFioTruncate = 0x0400;

constexpr int kFioErrNoEntry = -2;   // no such file or directory
constexpr int kFioErrBadFd = -9;
constexpr int kFioErrAccess = -13;   // outside the host folder
constexpr int kFioErrTooMany = -24;  // every descriptor in use
constexpr int kFioErrInvalid = -22;

class HostFileService {
  public:
    static constexpr int kMaxFiles = 16;

    // The host folder that "host0:" names; created if missing.
    void SetRoot(const std::string &folder);
    const std::string &Root() const { return root_; }
    void Reset(); // closes every descriptor

    // path: a device path such as "host0:DIR\FILE.TXT". Returns a descriptor
    // 0..15 or a negative error.
    int Open(const char *path, int flags);
    int Close(int fd);
    int Read(int fd, void *dst, int count);
    int Write(int fd, const void *src, int count);
    int Lseek(int fd, int offset, int whence); // new position or negative

  private:
    // The host path below the root for a device path, or empty when refused.
    bool Resolve(const char *path, bool create, std::string *rel);
    int OpenRoot();

    std::string root_ = "build/disc";
    int rootFd_ = -1;
    int fds_[kMaxFiles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::mutex mu_;
};

} // namespace hw
