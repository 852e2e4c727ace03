#include "controlsrec.h"

#include <cstring>

namespace zotools {

namespace {

void PutFloat(uint8_t *at, float v) {
    std::memcpy(at, &v, 4);
}
void PutWord(uint8_t *at, uint32_t v) {
    std::memcpy(at, &v, 4);
}

} // namespace

std::vector<uint8_t> ControlsRecording(const std::vector<ControlsFrame> &frames) {
    std::vector<uint8_t> out(size_t(kControlsRecFrames) * kControlsRecFrameBytes, 0);
    for (int i = 0; i < kControlsRecFrames; i++) {
        uint8_t *f = &out[size_t(i) * kControlsRecFrameBytes];
        PutFloat(f, float(i) / 30.0f);
        PutWord(f + 16, uint32_t(i));
        if (size_t(i) >= frames.size())
            continue;
        const ControlsFrame &c = frames[size_t(i)];
        PutFloat(f + 32, c.moveX);
        PutFloat(f + 36, c.moveY);
        PutFloat(f + 40, c.shoulder);
        PutFloat(f + 44, c.lookX);
        PutFloat(f + 48, c.lookY);
        PutWord(f + 52, c.buttons);
    }
    return out;
}

std::vector<ControlsFrame> ControlsScript(const std::vector<ControlsSpan> &spans) {
    std::vector<ControlsFrame> frames;
    for (const ControlsSpan &s : spans)
        for (int i = 0; i < s.frames; i++)
            frames.push_back(s.controls);
    return frames;
}

namespace {
std::vector<ControlsFrame> ControlsScript(const std::vector<ControlsSpan> &spans,
                                          const std::vector<ControlsSpan> &more) {
    std::vector<ControlsSpan> all = spans;
    all.insert(all.end(), more.begin(), more.end());
    return ControlsScript(all);
}

// From the frame-300 state (facing +x by the wall): turn left towards the
// crate, fire at it, wait, and turn back to face +x; 70 frames.
std::vector<ControlsSpan> CrateSpans() {
    ControlsFrame still, turnLeft, turnRight, fire;
    turnLeft.moveX = -1.0f;
    turnRight.moveX = 1.0f;
    fire.buttons = kControlsFire;
    return {{14, turnLeft}, {1, fire}, {30, still}, {14, turnRight}, {11, still}};
}
} // namespace

std::vector<uint8_t> SampleControlsRecording() {
    // The sample level's start faces +Z with the wall at x = 10 on the
    // right: walk forward, turn left a quarter turn so that the back faces
    // the wall, back into it, stand and fire at what stands ahead, then turn
    // round to face the wall and fire at it (300 frames), then shoot the crate.
    ControlsFrame still, forward, turnLeft, backward, fire, turnRight, turnFire;
    forward.moveY = 1.0f;
    turnLeft.moveX = -1.0f;
    backward.moveY = -1.0f;
    fire.buttons = kControlsFire;
    turnRight.moveX = 1.0f;
    turnFire = turnRight;
    turnFire.buttons = kControlsFire;
    // The intro cut-scene starts as the hero backs into its area (frame
    // 87) and holds the hero for 64 frames; the walk goes on after it.
    return ControlsRecording(ControlsScript({{10, still},
                                             {40, forward},
                                             {24, turnLeft},
                                             {13, backward},
                                             {64, still},
                                             {22, backward},
                                             {1, fire},
                                             {50, backward},
                                             {4, still},
                                             {1, fire},
                                             {3, still},
                                             {46, turnRight},
                                             {1, turnFire},
                                             {21, turnRight}},
                                            CrateSpans()));
}

} // namespace zotools
