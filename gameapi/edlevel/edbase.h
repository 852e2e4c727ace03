#pragma once
// The level editor's editors and the class editor's tools, the per-frame
// input record handed to them, and the block writer of the older file
// format (16-byte headers {type, size, 0, 0}, content padded with 0xFE to
// a multiple of 16).
#include <cstdint>

#include "gameapi/edlevel/edlist.h"
#include "gameapi/edlevel/edstream.h"
#include "zofile.h"
#include "zomath.h"

struct EduiMenu;
struct ZoPad;

struct EdInput {
    EdInput();
    void Build(const VuVec &cursor, ZoPad *pad, float frameTime);
    void Consume(uint32_t mask); // gone from the record and the pad for the rest of the frame

    VuVec cursor;
    int32_t objectUnderCursor = 0;
    ZoPad *pad = nullptr;
    float frameTime = 0;
    float repeatTimer = 0;
    uint32_t pressed;
    uint32_t released;
    uint32_t held;
    uint32_t repeat; // held on the frames the auto-repeat fires, else 0
};

class BaseEditor : public CSListLink<BaseEditor> {
  public:
    virtual ~BaseEditor() = default;
    virtual void Init(uintptr_t *, uintptr_t *, int mode) { editMode = mode; }
    virtual const char *GetName() { return ""; }
    virtual int ReadBlock(uint8_t **) { return 0; }
    virtual void WriteBlock(ZoFileHandle) {}
    virtual void Serialise(EdStream *) {}
    virtual void Refresh() {}
    virtual void Update(EdInput *) {}
    virtual void Draw() {}
    virtual void AddMenuItems(EduiMenu *) {}

    // With editing on, copies count bytes into the buffer *slot points at;
    // otherwise *slot points into the loaded image.
    void LoadData(void **slot, const void *source, int count);

    int32_t editMode = 0;
};

class EdTool : public CSListLink<EdTool> {
  public:
    virtual ~EdTool() = default;
    virtual const char *GetName() { return ""; }
    virtual void Update(EdInput *) {}
    virtual void Draw() {}
};

constexpr int MAX_BLOCKDEPTH = 8;
void EdBlockWriterReset(); // no block open
void EdBeginBlock(ZoFileHandle file, int type);
void EdEndBlock(ZoFileHandle file);
void EdWriteMetadata(ZoFileHandle file, int elementSize, int elementCount, int lastWord);
