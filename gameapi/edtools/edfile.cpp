// The editors' file I/O. One state and one buffer serve the whole program
// (the level-load readers on the background thread, the editors' saves on
// the main thread), so at most one file is open through it at a time.
// Writes go out in whole 4096-byte blocks and the rest at close, all of them
// into an engine save (ZoFileSaveOpen), so the file a save replaces stays as
// it was until the new one is whole and checked. A write that falls short
// (a full or removed card) sets an error flag that every later writer and
// the close report, so a save can tell its user it failed. Reads refill the
// buffer block by block up to the file's end, through the engine's retried
// reads; what lies past the end reads as zeros.
#include "gameapi/edtools/edfile.h"

#include <cstring>

#include "ps2mc.h"
#include "zodat.h"
#include "zomem.h"
#include "zofile.h"
#include "zofilepak.h"
#include "zomemfile.h"

namespace {

constexpr int kCardPort = 0, kCardSlot = 0;

struct EdfileState {
    int device = EDFILE_DEVICE_NONE;
    const ZoFilePak *pak = nullptr;
    // Engine file handle (device 1, and every write), or the card
    // descriptor of a read on device 2.
    int handle = -1;
    int writing = 0;
    int position = 0;         // bytes of the buffer filled (writing) or consumed (reading)
    int error = 0;            // a write of the open file fell short
    int swap = 0;             // byte-order switch; nothing turns it on
    int valid = 0;            // reading: bytes of the buffer that came from the file
    int64_t left = 0;         // reading: bytes of the file not yet in the buffer
    int64_t offset = 0;       // reading: where the next refill starts
    int64_t size = 0;         // reading: the file's size
    void *unpacked = nullptr; // a packed archive entry read whole, freed at the close
    uint8_t buffer[EDFILE_BUFFER_SIZE] = {};
};
EdfileState st;

bool IsOpen() {
    return st.handle != -1;
}

// Writes count bytes of the buffer to the open file; a short write sets the flag.
void WriteOut(int count) {
    if (ZoFileWrite(st.handle, st.buffer, count) != count)
        st.error = 1;
}

// Reads the next block into the buffer, no further than the file's end;
// the rest of the buffer is zeroed. A read of the file system that fails is
// retried as every load is; a card read that fails ends the file there.
void ReadIn() {
    const int want = st.left < EDFILE_BUFFER_SIZE ? int(st.left) : EDFILE_BUFFER_SIZE;
    int got = 0;
    if (want > 0 && st.device == EDFILE_DEVICE_FILE)
        got = ZoFileReadRetried(st.handle, st.buffer, want, int(st.offset),
                                {"edfileRead - recoverable read failure %d - retrying",
                                 "edfileRead - recoverable seek failure %d - retrying"});
    else if (want > 0 && st.device == EDFILE_DEVICE_CARD)
        got = ZoMcRead(st.handle, st.buffer, want, 0);
    if (got < 0)
        got = 0;
    if (got < want)
        st.left = 0; // the file ended early or the card went: nothing more comes
    else
        st.left -= got;
    st.offset += got;
    st.valid = got;
    std::memset(st.buffer + got, 0, size_t(EDFILE_BUFFER_SIZE - got));
}

// The first block of a file opened for reading, of size bytes.
void ReadAhead(int64_t size) {
    st.size = size > 0 ? size : 0;
    st.left = st.size;
    st.offset = 0;
    ReadIn();
    st.position = 0;
}

int OpenFileSystem(const char *name, int write) {
    if (write) {
        st.writing = 1;
        const ZoFileHandle h = ZoFileSaveOpen(name);
        if (h <= 0)
            return 0;
        st.handle = h;
        return 1;
    }
    ZoFileHandle h = 0;
    if (st.pak) {
        const int entry = ZoFilePakFind(st.pak, name);
        void *data = nullptr;
        int size = 0;
        if (entry > 0 && ZoFilePakGetEntry(st.pak, entry, &data, &size))
            h = ZoMemFileOpen(data, size, 0);
    }
    // An archive entry stored packed reads as its stored bytes: it is loaded
    // unpacked and read from memory instead.
    const ZoDat *dat = h <= 0 ? ZoDatGetCurrent() : nullptr;
    const int entry = dat && name ? ZoDatFindFile(dat, name) : -1;
    if (entry >= 0 && (dat->entries[entry].flags & ZODAT_ENTRY_PACKED)) {
        const int size = dat->entries[entry].size;
        void *data = size > 0 ? ZO_MALLOC(size + ZOPP_MARGIN) : nullptr;
        if (data && ZoFileLoadBuffer(name, data, size + ZOPP_MARGIN) == size)
            h = ZoMemFileOpen(data, size, 0);
        if (h > 0)
            st.unpacked = data;
        else if (data)
            ZO_FREE(data);
        if (h <= 0)
            return 0;
    }
    if (h <= 0)
        h = ZoFileOpen(name, ZOFILE_MODE_READ);
    if (h <= 0)
        return 0;
    st.handle = h;
    ReadAhead(ZoFileHandleSize(h));
    return 1;
}

int OpenCard(const char *name, int write) {
    if (write) {
        const ZoFileHandle h = ZoFileSaveOpenCard(kCardPort, kCardSlot, name);
        if (h <= 0)
            return 0;
        st.handle = h;
        st.writing = 1;
        return 1;
    }
    const int fd = ZoMcOpen(kCardPort, kCardSlot, name, ZOFILE_MODE_READ, 0);
    if (fd < 0)
        return 0;
    st.handle = fd;
    ReadAhead(ZoMcGetSize(fd));
    return 1;
}

void Reverse(uint8_t *bytes, int size) {
    for (int i = 0, j = size - 1; i < j; i++, j--) {
        const uint8_t t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

template <typename T> int WriteValue(T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (st.swap)
        Reverse(bytes, sizeof(T));
    return edfileWrite(bytes, sizeof(T));
}

template <typename T> T ReadValue() {
    uint8_t bytes[sizeof(T)];
    edfileRead(bytes, sizeof(T));
    if (st.swap)
        Reverse(bytes, sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// A card close that fails is issued again, so its descriptor comes back.
void CloseCard(int fd) {
    for (int tries = 0; tries < 3 && ZoMcClose(fd, 0) < 0; tries++) {
    }
}

} // namespace

void edfileReset() {
    if (IsOpen()) {
        if (st.writing)
            ZoFileSaveCancel(st.handle); // a save cut off keeps the old file
        else if (st.device == EDFILE_DEVICE_FILE)
            ZoFileClose(st.handle);
        else if (st.device == EDFILE_DEVICE_CARD)
            CloseCard(st.handle);
    }
    if (st.unpacked)
        ZO_FREE(st.unpacked);
    st = EdfileState{};
}

void edfileSetDevice(int device) {
    st.device = device;
}

void edfileSetPak(const ZoFilePak *pak) {
    st.pak = pak;
}

int edfileOpen(const char *name, int write) {
    if (IsOpen())
        return 0;
    std::memset(st.buffer, 0, sizeof st.buffer);
    st.position = 0;
    st.writing = 0;
    st.error = 0;
    if (write != 0 && write != 1)
        return 0;
    if (st.device == EDFILE_DEVICE_FILE)
        return OpenFileSystem(name, write);
    if (st.device == EDFILE_DEVICE_CARD)
        return OpenCard(name, write);
    return 0;
}

int edfileClose() {
    st.pak = nullptr;
    if (!IsOpen())
        return 0;
    if (st.device != EDFILE_DEVICE_FILE && st.device != EDFILE_DEVICE_CARD)
        return 0;
    if (st.writing && st.position > 0) {
        WriteOut(st.position);
        st.position = 0;
    }
    if (st.writing) {
        if (!ZoFileSaveClose(st.handle))
            st.error = 1;
    } else if (st.device == EDFILE_DEVICE_FILE) {
        ZoFileClose(st.handle);
        if (st.unpacked)
            ZO_FREE(st.unpacked);
        st.unpacked = nullptr;
    } else {
        CloseCard(st.handle);
    }
    st.device = EDFILE_DEVICE_NONE;
    st.handle = -1;
    st.writing = 0;
    const int failed = st.error;
    st.error = 0;
    return failed ? 0 : 1;
}

int edfileWrite(const void *source, int size) {
    const uint8_t *from = static_cast<const uint8_t *>(source);
    while (size > 0) {
        int n = EDFILE_BUFFER_SIZE - st.position;
        if (n > size)
            n = size;
        std::memcpy(st.buffer + st.position, from, n);
        st.position += n;
        from += n;
        size -= n;
        if (st.position == EDFILE_BUFFER_SIZE) {
            if (IsOpen())
                WriteOut(EDFILE_BUFFER_SIZE);
            st.position = 0;
        }
    }
    return st.error ? 0 : 1;
}

void edfileRead(void *destination, int size) {
    uint8_t *to = static_cast<uint8_t *>(destination);
    while (size > 0) {
        int n = EDFILE_BUFFER_SIZE - st.position;
        if (n > size)
            n = size;
        std::memcpy(to, st.buffer + st.position, n);
        st.position += n;
        to += n;
        size -= n;
        if (st.position == EDFILE_BUFFER_SIZE) {
            if (IsOpen())
                ReadIn();
            st.position = 0;
        }
    }
}

int edfileWriteFloat(float value) {
    return WriteValue(value);
}
int edfileWriteInt(int32_t value) {
    return WriteValue(value);
}
int edfileWriteUInt(uint32_t value) {
    return WriteValue(value);
}
int edfileWriteShort(int16_t value) {
    return WriteValue(value);
}
int edfileWriteUShort(uint16_t value) {
    return WriteValue(value);
}
int edfileWriteByte(int8_t value) {
    return WriteValue(value);
}
int edfileWriteUByte(uint8_t value) {
    return WriteValue(value);
}
int edfileWriteVector(const float *xyz) {
    WriteValue(xyz[0]);
    WriteValue(xyz[1]);
    return WriteValue(xyz[2]);
}

float edfileReadFloat() {
    return ReadValue<float>();
}
int32_t edfileReadInt() {
    return ReadValue<int32_t>();
}
uint32_t edfileReadUInt() {
    return ReadValue<uint32_t>();
}
int32_t edfileReadShort() {
    return ReadValue<int16_t>();
}
uint32_t edfileReadUShort() {
    return ReadValue<uint16_t>();
}
int32_t edfileReadByte() {
    return ReadValue<int8_t>();
}
uint32_t edfileReadUByte() {
    return ReadValue<uint8_t>();
}
void edfileReadVector(float *xyz) {
    for (int i = 0; i < 3; i++)
        xyz[i] = ReadValue<float>();
}

int edfileSaveBlock(const char *name, int size, const void *data) {
    edfileSetDevice(EDFILE_DEVICE_CARD);
    if (!edfileOpen(name, 1))
        return 0;
    edfileWrite(data, size);
    return edfileClose();
}

int edfileLoadBlock(const char *name, int size, void *data) {
    edfileSetDevice(EDFILE_DEVICE_CARD);
    if (!edfileOpen(name, 0))
        return 0;
    edfileRead(data, size);
    return edfileClose();
}

int edfileCopy(const char *source, const char *destination) {
    int remaining = ZoFileSize(source);
    if (remaining < 1)
        return 0;
    const ZoFileHandle out = ZoFileOpen(destination, ZOFILE_MODE_WRITE);
    const ZoFileHandle in = ZoFileOpen(source, ZOFILE_MODE_READ);
    if (out <= 0 || in <= 0) {
        if (out > 0)
            ZoFileClose(out);
        if (in > 0)
            ZoFileClose(in);
        return 0;
    }
    int ok = 1;
    while (remaining > 0) {
        const int n = remaining < EDFILE_BUFFER_SIZE ? remaining : EDFILE_BUFFER_SIZE;
        const int got = ZoFileRead(in, st.buffer, n);
        if (got != n || ZoFileWrite(out, st.buffer, n) != n)
            ok = 0;
        remaining -= EDFILE_BUFFER_SIZE;
    }
    ZoFileClose(in);
    ZoFileClose(out);
    return ok;
}

void edfileNop() {}

void edfileClearBuffer() {
    std::memset(st.buffer, 0, sizeof st.buffer);
    st.position = 0;
}

void edfileRefill() {
    if (!IsOpen() || st.writing)
        return;
    ReadIn();
    st.position = 0;
}

void edfileFlush() {
    if (!IsOpen() || st.position <= 0)
        return;
    WriteOut(st.position);
    st.position = 0;
}

int edfileHasError() {
    return st.error;
}

int edfileRewind() {
    if (!IsOpen() || st.writing)
        return 0;
    const int at = st.device == EDFILE_DEVICE_FILE
                       ? ZoFileSeekRetried(st.handle, 0, ZOFILE_SEEK_SET,
                                           "edfileRewind - recoverable seek failure %d - retrying")
                       : ZoMcSeek(st.handle, 0, ZOFILE_SEEK_SET, 0);
    if (at != 0)
        return 0;
    ReadAhead(st.size);
    return 1;
}

int64_t edfileRemaining() {
    if (!IsOpen() || st.writing)
        return 0;
    const int inBuffer = st.valid > st.position ? st.valid - st.position : 0;
    return st.left + inBuffer;
}
