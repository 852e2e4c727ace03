/*
 * Gathers the pad's state into an input record, loads editor data by copy or by pointer, and
 * writes nested file blocks. A block's size is unknown when its header goes out, so EdBeginBlock
 * stacks the header's position and EdEndBlock goes back to fill it in.
 */
#include "gameapi/edlevel/edbase.h"

#include <cstring>

#include "zoerror.h"
#include "zomemfile.h"
#include "zopad.h"

namespace {

struct BlockWriter {
    int blockDepth;
    int32_t starts[MAX_BLOCKDEPTH];
};
BlockWriter bw;

} // namespace

EdInput::EdInput() : cursor{}, pressed(0), released(0), held(0), repeat(0) {}

void EdInput::Build(const VuVec &c, ZoPad *p, float time) {
    cursor = c;
    pad = p;
    frameTime = time;
    pressed = p ? p->pressed : 0;
    released = p ? p->released : 0;
    held = p ? p->buttons : 0;
    // The timer counts calls, not frameTime: from 0 it passes 1.0 on the sixth call. A new press
    // fires at once and restarts it.
    repeatTimer += 0.2f;
    repeat = 0;
    if (repeatTimer > 1.0f || pressed) {
        repeatTimer = 0;
        repeat = held;
    }
}

void EdInput::Consume(uint32_t mask) {
    pressed &= ~mask;
    released &= ~mask;
    held &= ~mask;
    repeat &= ~mask;
    if (pad) {
        pad->buttons &= ~mask;
        pad->pressed &= ~mask;
        pad->released &= ~mask;
    }
}

void BaseEditor::LoadData(void **slot, const void *source, int count) {
    if (editMode) {
        if (*slot && count > 0)
            memcpy(*slot, source, size_t(count));
    } else {
        *slot = const_cast<void *>(source);
    }
}

void EdBlockWriterReset() {
    bw = BlockWriter{};
}

void EdBeginBlock(ZoFileHandle file, int type) {
    if (bw.blockDepth >= MAX_BLOCKDEPTH) {
        ZO_ERROR("MAX_BLOCKDEPTH reached");
        return;
    }
    bw.starts[bw.blockDepth++] = ZoFilePos(file);
    int32_t header[4] = {type, 0, 0, 0};
    ZoFileWrite(file, header, sizeof header);
}

void EdEndBlock(ZoFileHandle file) {
    if (bw.blockDepth <= 0) {
        ZoAssert(__FILE__, __LINE__, "blockDepth>0");
        return;
    }
    int32_t start = bw.starts[--bw.blockDepth];
    // Padding goes in before the end is taken, so the size covers it and the header: 20 bytes in a
    // block begun at 32 end at 68, pad to 80, and 48 is stored at 36.
    ZoFileAlign(file, 15);
    int end = ZoFilePos(file);
    ZoFileSeek(file, start + 4, 0);
    ZoFileWriteInt(file, end - start);
    ZoFileSeek(file, end, 0);
}

void EdWriteMetadata(ZoFileHandle file, int elementSize, int elementCount, int lastWord) {
    int32_t words[4] = {1, elementSize, elementCount, lastWord};
    ZoFileWrite(file, words, sizeof words);
}
