// One memfd holds main memory; it is mapped at the console's cached address
// and at both uncached aliases, so a write through one view shows in all.
// The program is linked without PIE at 0x08048000, clear of all of these.
#include "platform/mem/memory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/core/log.h"

namespace hw {

namespace {

constexpr LogCategory kLog{"mem"};

// A negative fd asks for private zeroed memory, any other fd for a shared view starting at offset.
// MAP_FIXED_NOREPLACE fails where something is already mapped instead of replacing it; a kernel
// that does not know the flag takes the address as a mere hint, hence the comparison of got with
// want.
bool MapAt(uint32_t addr, uint32_t size, int fd, uint32_t offset) {
    int flags = MAP_FIXED_NOREPLACE | (fd >= 0 ? MAP_SHARED : (MAP_PRIVATE | MAP_ANONYMOUS));
    void *want = reinterpret_cast<void *>(static_cast<uintptr_t>(addr));
    void *got = mmap(want, size, PROT_READ | PROT_WRITE, flags, fd, offset);
    if (got == MAP_FAILED || got != want) {
        Log(kLog, LogKind::kHost, "cannot map 0x%08x (+0x%x): %s", addr, size,
            std::strerror(errno));
        if (got != MAP_FAILED)
            munmap(got, size);
        return false;
    }
    return true;
}

void *At(uint32_t addr) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(addr));
}

} // namespace

bool Memory::Init(bool mapAliases) {
    if (mapped_)
        return true;
    fd_ = memfd_create("hw-main-memory", 0);
    if (fd_ < 0 || ftruncate(fd_, kMainMemSize) != 0) {
        std::perror("hw: main memory");
        return false;
    }
    const uint32_t len = kMainMemEnd - kMainMemBase;
    // The file offset equals the console address, so the object's first 1 MB exists but is not
    // mapped by any view.
    if (!MapAt(kMainMemBase, len, fd_, kMainMemBase))
        return false;
    aliases_ = false;
    if (mapAliases) {
        // The same offset is used again: 0x20100000 and 0x30100000 both show the byte at
        // 0x00100000.
        if (!MapAt(kUncachedAlias + kMainMemBase, len, fd_, kMainMemBase) ||
            !MapAt(kUncachedAccelAlias + kMainMemBase, len, fd_, kMainMemBase))
            return false;
        aliases_ = true;
    }
    if (!MapAt(kScratchpadBase, kScratchpadSize, -1, 0))
        return false;
    // A stack overflow of the main thread faults instead of writing the heap.
    mprotect(At(kStackGuard), kPageSize, PROT_NONE);
    mapped_ = true;
    return true;
}

void Memory::Shutdown() {
    if (!mapped_)
        return;
    const uint32_t len = kMainMemEnd - kMainMemBase;
    munmap(At(kMainMemBase), len);
    if (aliases_) {
        munmap(At(kUncachedAlias + kMainMemBase), len);
        munmap(At(kUncachedAccelAlias + kMainMemBase), len);
    }
    munmap(At(kScratchpadBase), kScratchpadSize);
    close(fd_);
    fd_ = -1;
    mapped_ = aliases_ = false;
}

void Memory::Reset() {
    // Stops at the guard page, 0x01FEF000: writing on would fault there, and the main stack lies
    // above it. The aliases read as zero too, since they share the memory.
    std::memset(At(kMainMemBase), 0, kStackGuard - kMainMemBase);
    std::memset(At(kScratchpadBase), 0, kScratchpadSize);
}

uint8_t *Memory::Translate(uint32_t addr, uint32_t size) const {
    if (!mapped_)
        return nullptr;
    // Comparing size with the room left avoids computing addr + size, which could wrap. For
    // 0x70003FF0 the room is 0x10, so 16 bytes pass and 17 give null.
    if (addr >= kScratchpadBase && addr - kScratchpadBase <= kScratchpadSize &&
        size <= kScratchpadSize - (addr - kScratchpadBase))
        return static_cast<uint8_t *>(At(addr));
    // The top four bits choose the view and the rest is the main-memory address: 0x20100000 splits
    // into the alias 0x20000000 and 0x00100000.
    uint32_t seg = addr & 0xF0000000u;
    if (seg != 0 && !(aliases_ && (seg == kUncachedAlias || seg == kUncachedAccelAlias)))
        return nullptr;
    uint32_t phys = addr & 0x0FFFFFFFu;
    if (phys < kMainMemBase || phys > kMainMemEnd || size > kMainMemEnd - phys)
        return nullptr;
    return static_cast<uint8_t *>(At(phys)); // always through the cached view
}

// Pure arithmetic on the address, with no Memory object consulted: unlike Translate it accepts
// both aliases whether or not they were mapped.
bool IsConsoleAddress(const void *p, uint32_t size) {
    uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    if (a >= kScratchpadBase && a - kScratchpadBase <= kScratchpadSize)
        return size <= kScratchpadSize - (a - kScratchpadBase);
    uint32_t phys = a & 0x0FFFFFFFu;
    uint32_t seg = a & 0xF0000000u;
    if (seg != 0 && seg != kUncachedAlias && seg != kUncachedAccelAlias)
        return false;
    return phys >= kMainMemBase && phys <= kMainMemEnd && size <= kMainMemEnd - phys;
}

} // namespace hw
