// File handles and native files. Names without a device prefix are built
// onto the current device, the built-in host record ("host0:") until the
// file system starts; paths are upper-cased with '\' separators.
#include "zofile.h"

#include <cassert>
#include <cstring>

#include "zoerror.h"
#include "zofile_ps2.h"

namespace {

constexpr int kPathSize = 256;
constexpr int kNativeHandleMax = 1023;

// One per native descriptor; cleared at open and at close.
struct ZoNativeFile {
    int32_t descriptor;
    int32_t position;
    int32_t devicePosition;
    int32_t size;
    int32_t blockStart;
    int32_t blockLength;
    int32_t buffered;
    int32_t discSector;
    int32_t mode;
    void *cacheSlot;
};

ZoNativeFile nativeFiles[ZOFILE_NATIVE_MAX];

const char kHostRoot[] = "host0:";

// root + name, normalised: a-z upper-cased, '/' as '\'.
bool BuildHostPath(char *out, const char *name, int outSize) {
    char work[512];
    int n = 0;
    for (const char *p = kHostRoot; *p && n < 511; ++p)
        work[n++] = *p;
    for (const char *p = name; *p && n < 511; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (c == '/')
            c = '\\';
        work[n++] = c;
    }
    work[n] = 0;
    if (n >= outSize)
        return false;
    std::memcpy(out, work, n + 1);
    return true;
}

ZoNativeFile *Native(ZoFileHandle h) {
    if (h < 1 || h > kNativeHandleMax || h - 1 >= ZOFILE_NATIVE_MAX)
        return nullptr;
    return &nativeFiles[h - 1];
}

} // namespace

ZoFileHandle ZoFileOpen(const char *name, int mode) {
    assert(mode < ZOFILE_MODE_CNT && "mode<ZOFILE_MODE_CNT");
    char path[kPathSize];
    if (!name || !BuildHostPath(path, name, sizeof path))
        return 0;
    int fd = ZoFileOpenPs2(path, mode);
    if (fd < 0) {
        ZO_DEBUGMSG("!!!!!!!!!!!!!!!!!!! opening file %s failed!!!!!!!!!!!!!!!!!!!!1", path);
        return 0;
    }
    ZoFileHandle h = fd + 1;
    ZO_DEBUGMSG("opening file %s ok!(%d)", path, h);
    ZoNativeFile &f = nativeFiles[fd];
    f = ZoNativeFile{};
    f.descriptor = fd;
    f.mode = mode;
    if (mode != ZOFILE_MODE_WRITE) {
        while ((f.size = ZoFileSeekPs2(fd, 0, ZOFILE_SEEK_END)) < 0)
            ZO_DEBUGMSG("ZoFileOpen - size seek failed - retrying");
        while (ZoFileSeekPs2(fd, 0, ZOFILE_SEEK_SET) < 0)
            ZO_DEBUGMSG("ZoFileOpen - size seek restore failed - retrying");
    }
    return h;
}

void ZoFileClose(ZoFileHandle handle) {
    ZO_DEBUGMSG("closing file (%d)", handle);
    if (ZoNativeFile *f = Native(handle)) {
        ZoFileClosePs2(f->descriptor);
        *f = ZoNativeFile{};
    }
}

int ZoFileWrite(ZoFileHandle handle, const void *src, int count) {
    ZoNativeFile *f = Native(handle);
    return f ? ZoFileWritePs2(f->descriptor, src, count) : 0;
}

int ZoFileSeek(ZoFileHandle handle, int offset, int origin) {
    ZoNativeFile *f = Native(handle);
    return f ? ZoFileSeekPs2(f->descriptor, offset, origin) : -1;
}
