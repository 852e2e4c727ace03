// Memory files. Twenty process-wide slots, unlocked: one loader or writer
// uses them at a time. Positions never leave the buffer, so a seek before the
// start or past the end cannot lead a later read or write outside it.
#include "zomemfile.h"

#include <cstring>

namespace {

ZoMemFile memFiles[ZOMEMFILE_SLOTS];

ZoMemFile *Slot(ZoFileHandle h) {
    const int slot = h - ZOMEMFILE_HANDLE_BASE;
    if (slot < 0 || slot >= ZOMEMFILE_SLOTS || !memFiles[slot].inUse)
        return nullptr;
    return &memFiles[slot];
}

int Available(const ZoMemFile &f, int count) {
    const intptr_t left = f.last + 1 - f.current;
    if (count <= 0 || left <= 0)
        return 0;
    return count < left ? count : int(left);
}

} // namespace

void ZoMemFileInit() {
    std::memset(memFiles, 0, sizeof memFiles);
}

ZoFileHandle ZoMemFileOpen(void *buffer, int size, int mode) {
    if (size <= 0 || (mode != 0 && mode != 1))
        return 0;
    for (int k = 0; k < ZOMEMFILE_SLOTS; k++) {
        ZoMemFile &f = memFiles[k];
        if (f.inUse)
            continue;
        f.start = static_cast<uint8_t *>(buffer);
        f.last = f.start + size - 1;
        f.current = f.start;
        f.mode = mode;
        f.inUse = 1;
        return ZOMEMFILE_HANDLE_BASE + k;
    }
    return 0;
}

void ZoMemFileClose(ZoFileHandle handle) {
    if (ZoMemFile *f = Slot(handle))
        *f = ZoMemFile{};
}

int ZoMemFileRead(ZoFileHandle handle, void *destination, int count) {
    ZoMemFile *f = Slot(handle);
    if (!f)
        return 0;
    const int n = Available(*f, count);
    std::memcpy(destination, f->current, size_t(n));
    f->current += n;
    return n;
}

int ZoMemFileWrite(ZoFileHandle handle, const void *source, int count) {
    ZoMemFile *f = Slot(handle);
    if (!f)
        return 0;
    const int n = Available(*f, count);
    std::memcpy(f->current, source, size_t(n));
    f->current += n;
    return n;
}

int ZoMemFileSeek(ZoFileHandle handle, int offset, int origin) {
    ZoMemFile *f = Slot(handle);
    if (!f)
        return 0;
    const int64_t size = f->last + 1 - f->start;
    int64_t to;
    if (origin == ZOFILE_SEEK_CUR)
        to = (f->current - f->start) + int64_t(offset);
    else if (origin == ZOFILE_SEEK_END)
        to = size - offset;
    else
        to = offset;
    if (to < 0)
        to = 0;
    if (to > size)
        to = size;
    f->current = f->start + to;
    return int(to);
}

int ZoMemFilePos(ZoFileHandle handle) {
    ZoMemFile *f = Slot(handle);
    return f ? int(f->current - f->start) : 0;
}

void *ZoMemFileGetPtr(ZoFileHandle handle) {
    ZoMemFile *f = Slot(handle);
    return f ? f->current : nullptr;
}

int ZoMemFileSize(ZoFileHandle handle) {
    ZoMemFile *f = Slot(handle);
    return f ? int(f->last + 1 - f->start) : 0;
}
