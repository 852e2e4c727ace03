#pragma once
// Block streams: named, nested, self-sizing blocks over an engine file
// handle (in practice a memory file). One set of virtual operations serves
// both directions, so an object serialises its members with one routine.
// Layout: every number a little-endian int32; a string is n (length + 1)
// and n bytes with the zero; a block is its size (from the size field to
// its end), its name as a string and its contents; a stream starts with a
// "StreamInfo" block holding the version.
#include <cstdint>

#include "edlist.h"
#include "zofile.h"

// The support memory pool: {word holding the top address, end, used, free}.
struct EdMemPool {
    uintptr_t *top;
    uintptr_t end;
    int32_t used;
    int32_t free;
};
// n zeroed bytes at the top rounded up to 16, or null when there is no room;
// a pool without a top word is fatal.
void *EdMemPoolAlloc(EdMemPool *pool, int n);

constexpr int EDSTREAM_INPUT = 1;
constexpr int EDSTREAM_OUTPUT = 2;
constexpr int EDSTREAM_MAX_DEPTH = 8;
constexpr int EDSTREAM_NAMES = 256;

class EdStream {
  public:
    virtual int Skip(int size, int count) = 0;
    virtual int Serialise(void *data, int size, int count) = 0;
    virtual int SerialiseString(char *buffer, int capacity) = 0;
    virtual int SerialiseAlloc(char **string) = 0;
    virtual int SerialiseStringPtr(char **string, int capacity) = 0;
    virtual const char *BeginBlock(const char *name) = 0;
    virtual void EndBlock() = 0;

    bool IsInput() const { return direction == EDSTREAM_INPUT; }
    int SerialiseInt(int32_t *v) { return Serialise(v, 4, 1); }

    int32_t version = 0;
    int32_t direction = 0;
    int32_t reserved = 0;
    EdMemPool *objectPool = nullptr;
    EdMemPool *filePool = nullptr;

  protected:
    ~EdStream() = default;
};

struct EdBlockEntry {
    int32_t start;
    int32_t size;
    int32_t nameOffset;
};

class EdInputStream : public EdStream {
  public:
    const char *BlockName() const; // the innermost open block's name, "" when none
    virtual int Remaining() = 0;   // bytes left in the innermost open block (or the stream)

    CStack<EdBlockEntry, EDSTREAM_MAX_DEPTH> blocks;
    char names[EDSTREAM_NAMES] = {};
    int32_t namesUsed = 0;
    EdBlockEntry pendingHeader = {};
    int32_t pending = 0;

  protected:
    ~EdInputStream() = default;
};

// Every read is kept inside the innermost open block and the file: a short
// or corrupt stream is reported and passed over, never read past its end.
class EdFileInputStream final : public EdInputStream {
  public:
    EdFileInputStream();
    explicit EdFileInputStream(EdMemPool *objects);
    EdFileInputStream(EdMemPool *objects, EdMemPool *file);
    void Open(ZoFileHandle h, int expectedVersion);

    int Skip(int size, int count) override;
    int Serialise(void *data, int size, int count) override;
    int SerialiseString(char *buffer, int capacity) override;
    int SerialiseAlloc(char **string) override;
    int SerialiseStringPtr(char **string, int capacity) override;
    const char *BeginBlock(const char *name) override;
    void EndBlock() override;
    int Remaining() override;

    ZoFileHandle handle = 0;

  private:
    int Limit();                    // the innermost open block's end, else the file's
    void PastEnd();                 // reports and moves to that end
    int ReadLength(int *n);         // a string's n; 0 (moved to the end) when it does not fit
    int ReadRaw(void *data, int n); // at most up to the limit; the rest zeroed
};

class EdOutputStream : public EdStream {
  public:
    CStack<int32_t, EDSTREAM_MAX_DEPTH> blocks;

  protected:
    ~EdOutputStream() = default;
};

class EdFileOutputStream final : public EdOutputStream {
  public:
    EdFileOutputStream();
    void Open(ZoFileHandle h, int version);

    int Skip(int size, int count) override;
    int Serialise(void *data, int size, int count) override;
    int SerialiseString(char *buffer, int capacity) override;
    int SerialiseAlloc(char **string) override;
    int SerialiseStringPtr(char **string, int capacity) override;
    const char *BeginBlock(const char *name) override;
    void EndBlock() override;

    ZoFileHandle handle = 0;
};
