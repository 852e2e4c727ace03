#pragma once
// The game's controls recording ("Test.Rec"), which the game plays back in
// place of pad 0: 5400 frames of 56 bytes, each the head of the controls
// record {f32 play time, 3 words, i32 level frame, 3 words, f32 left X,
// left Y, shoulder axis, right X, right Y (all -1..1, up positive), u32
// buttons}. Frames past the script are zero: no input.
#include <cstdint>
#include <vector>

namespace zotools {

constexpr int kControlsRecFrames = 5400;
constexpr int kControlsRecFrameBytes = 56;
constexpr uint32_t kControlsFire = 0x4;                          // the fire button's bit
constexpr uint32_t kControlsAccept = 0x400;                      // the accept (cross) press's bit
constexpr uint32_t kControlsRight = 0x80, kControlsDown = 0x100; // two direction buttons' bits

struct ControlsFrame {
    float moveX = 0, moveY = 0, shoulder = 0, lookX = 0, lookY = 0;
    uint32_t buttons = 0;
};

// `frames` frames of the same input.
struct ControlsSpan {
    int frames;
    ControlsFrame controls;
};

// The whole file; frames beyond kControlsRecFrames are dropped. Frame i
// carries level frame i and the play time i / 30 s.
std::vector<uint8_t> ControlsRecording(const std::vector<ControlsFrame> &frames);
std::vector<ControlsFrame> ControlsScript(const std::vector<ControlsSpan> &spans);
// The sample disc's walk through the start level: forward, a turn, backwards
// against the wall, a shot at what stands ahead, a look up turning round
// and a shot at the wall.
std::vector<uint8_t> SampleControlsRecording();
// The hub run's recording ("Hub.Rec"): from the hub's start a walk into
// the map's exit area straight ahead, then on the map right, down and right
// to the Water zone's level and a press of cross there (frame
// kHubRecAccept).
constexpr int kHubRecAccept = 80;
std::vector<uint8_t> HubControlsRecording();
// The construction's part of it, after the walk's 300 frames (128 frames).
std::vector<ControlsSpan> ConstructionSpans();
// The walk into the wall that only a fire walker crosses and back: 160
// frames, to follow the first walk.
std::vector<ControlsSpan> EdgeWalkSpans();

} // namespace zotools
