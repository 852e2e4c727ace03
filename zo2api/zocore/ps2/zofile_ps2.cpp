// Native files on the console's file service. Descriptors 0-15 belong to
// the file service.
#include "zofile_ps2.h"

#include "platform/machine.h"
#include "zofile.h"

namespace {

// Console file-service flags per open mode.
constexpr int kModeFlags[ZOFILE_MODE_CNT] = {
    hw::kFioRead,                                      // read
    hw::kFioWrite | hw::kFioCreate | hw::kFioTruncate, // write
    hw::kFioReadWrite | hw::kFioAppend,                // append
    hw::kFioRead | hw::kFioNoWait,                     // read without waiting
    hw::kFioRead,
};

hw::HostFileService *Service() {
    hw::Machine *m = hw::Current();
    return m ? &m->hostfs : nullptr;
}

} // namespace

int ZoFileOpenPs2(const char *path, int mode) {
    hw::HostFileService *s = Service();
    if (!s || mode < 0 || mode >= ZOFILE_MODE_CNT)
        return -1;
    return s->Open(path, kModeFlags[mode]);
}

int ZoFileClosePs2(int descriptor) {
    hw::HostFileService *s = Service();
    return s ? s->Close(descriptor) : -1;
}

int ZoFileWritePs2(int descriptor, const void *src, int count) {
    hw::HostFileService *s = Service();
    return s ? s->Write(descriptor, src, count) : -1;
}

int ZoFileSeekPs2(int descriptor, int offset, int origin) {
    hw::HostFileService *s = Service();
    return s ? s->Lseek(descriptor, offset, origin) : -1;
}
