#pragma once
// Scoped guards for functions with many exits: a critical section or the
// lock hooks held from the guard's start to the end of its scope, and a
// setting changed for a scope and restored on every way out of it. Guards
// end in the reverse order of their start, so nested sections nest. A block
// read is begun for a scope and ended on every way out of it.
#include "ps2mc.h"
#include "zomemfile.h"
#include "zothread.h"

// Inside the critical section on lock while alive.
class ZoScopedCritSection {
  public:
    explicit ZoScopedCritSection(ZoCritSection lock) : lock_(lock) { ZoCritSectionBegin(lock_); }
    ~ZoScopedCritSection() { ZoCritSectionEnd(lock_); }
    ZoScopedCritSection(const ZoScopedCritSection &) = delete;
    ZoScopedCritSection &operator=(const ZoScopedCritSection &) = delete;

  private:
    ZoCritSection lock_;
};

// The lock hooks held while alive; the unlock hook is the one in force at
// the end of the scope.
class ZoScopedLock {
  public:
    ZoScopedLock() { ZoLockHook(); }
    ~ZoScopedLock() { ZoUnlockHook(); }
    ZoScopedLock(const ZoScopedLock &) = delete;
    ZoScopedLock &operator=(const ZoScopedLock &) = delete;
};

// The setting's value at the start is put back at the end of the scope.
template <typename T> class ZoScopedSetting {
  public:
    explicit ZoScopedSetting(T &setting) : setting_(setting), saved_(setting) {}
    ZoScopedSetting(T &setting, T value) : ZoScopedSetting(setting) { setting_ = value; }
    ~ZoScopedSetting() { setting_ = saved_; }
    ZoScopedSetting(const ZoScopedSetting &) = delete;
    ZoScopedSetting &operator=(const ZoScopedSetting &) = delete;

  private:
    T &setting_;
    T saved_;
};

// A block of a file read for the scope: begun at the start (any id when
// expectedId is 0); at the end every block opened since is ended, so the
// read depth comes back even when the header was refused.
class ZoScopedBlockRead {
  public:
    ZoScopedBlockRead(ZoFileHandle handle, int expectedId)
        : handle_(handle), depth_(ZoFileBlockReadDepth()),
          id_(ZoFileBeginBlkRead(handle, expectedId)) {}
    ~ZoScopedBlockRead() {
        while (ZoFileBlockReadDepth() > depth_)
            ZoFileendBlockRead(handle_);
    }
    ZoScopedBlockRead(const ZoScopedBlockRead &) = delete;
    ZoScopedBlockRead &operator=(const ZoScopedBlockRead &) = delete;
    int id() const { return id_; } // as ZoFileBeginBlkRead answered: 0 for none left

  private:
    ZoFileHandle handle_;
    int depth_;
    int id_;
};
