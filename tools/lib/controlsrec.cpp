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

// From the end of the walk (at about (4.35, 0.3)): back away from the wall,
// strafe onto the damaging ground beside the pickups, stand on it for a
// second, and come back the same way to where the walk ended; 232 frames.
std::vector<ControlsSpan> DamGroundSpans() {
    ControlsFrame still, forward, backward, left, right;
    forward.moveY = 1.0f;
    backward.moveY = -1.0f;
    left.shoulder = -1.0f;
    right.shoulder = 1.0f;
    return {{68, backward}, {47, right}, {30, still}, {47, left}, {40, forward}};
}

// From the frame-300 place, facing +x: a quarter turn right to face -z,
// forward into the construction's area south of the walk, standing while
// both stages build, back out and a quarter turn left to face +x again.
std::vector<ControlsSpan> ConstructionSpans() {
    ControlsFrame still, forward, backward, turnLeft, turnRight;
    forward.moveY = 1.0f;
    backward.moveY = -1.0f;
    turnLeft.moveX = -1.0f;
    turnRight.moveX = 1.0f;
    return {{17, turnRight}, {12, forward}, {70, still}, {12, backward}, {17, turnLeft}};
}

std::vector<ControlsSpan> EdgeWalkSpans() {
    // From the end of the first walk: turn to face +x, walk into the wall
    // across the walk at x 6.5 that only a fire walker crosses (it holds the
    // hero from about frame 70 of the segment to the end of the walk at
    // frame 100), stand, and back off to where the segment began, facing
    // +x; 160 frames.
    ControlsFrame still, forward, backward, turnLeft;
    forward.moveY = 1.0f;
    backward.moveY = -1.0f;
    turnLeft.moveX = -1.0f;
    return {{18, turnLeft}, {22, still}, {60, forward}, {10, still}, {40, backward}, {10, still}};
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

std::vector<uint8_t> SampleControlsRecording() {
    // The sample level's start faces +Z with the wall at x = 10 on the
    // right: walk forward, turn left a quarter turn so that the back faces
    // the wall, back into it, stand and fire at what stands ahead, then turn
    // round to face the wall and fire at it (300 frames), then shoot the crate.
    ControlsFrame still, forward, turnLeft, backward, fire, turnRight, turnFire, backwardAccept;
    forward.moveY = 1.0f;
    turnLeft.moveX = -1.0f;
    backward.moveY = -1.0f;
    backwardAccept = backward;
    backwardAccept.buttons = kControlsAccept;
    fire.buttons = kControlsFire;
    turnRight.moveX = 1.0f;
    turnFire = turnRight;
    turnFire.buttons = kControlsFire;
    // The intro cut-scene starts as the hero backs into its area (frame
    // 87) and holds the hero for 64 frames; the walk goes on after it. The
    // front end plays the same frames: its walk ends in the map room, the
    // hero's selection sequence asks for the chosen level, and the press at
    // frame 83, the change's last frame there, accepts the level row.
    std::vector<ControlsSpan> spans = {
        {10, still},         {40, forward},   {24, turnLeft}, {9, backward},
        {1, backwardAccept}, {3, backward},   {64, still},    {22, backward},
        {1, fire},           {50, backward},  {4, still},     {1, fire},
        {3, still},          {46, turnRight}, {1, turnFire},  {21, turnRight}};
    for (const auto &segment :
         {CrateSpans(), DamGroundSpans(), ConstructionSpans(), EdgeWalkSpans()})
        for (const ControlsSpan &span : segment)
            spans.push_back(span);
    return ControlsRecording(ControlsScript(spans));
}

std::vector<uint8_t> HubControlsRecording() {
    ControlsFrame still, forward, right, down, accept;
    forward.moveY = 1.0f;
    right.buttons = kControlsRight;
    down.buttons = kControlsDown;
    accept.buttons = kControlsAccept;
    // The walk reaches the area two units ahead of the start (and the map
    // takes the controls) within its 26 frames; each map step is a single
    // press.
    return ControlsRecording(ControlsScript({{10, still},
                                             {26, forward},
                                             {2, still},
                                             {1, right},
                                             {2, still},
                                             {1, down},
                                             {2, still},
                                             {1, right},
                                             {kHubRecAccept - 45, still},
                                             {1, accept}}));
}

} // namespace zotools
