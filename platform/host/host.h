#pragma once
// The console's television, controller and speakers on the host: a window
// that shows the display's picture at each vertical blank, the keyboard and
// gamepads feeding the pad model, the sound processor's mix going to the
// audio device, and virtual time paced to the wall clock. Only the host
// program's entry starts it; nothing above the model knows it is there.
#include <string>

namespace hw {

class Clock;
class Display;
class Gs;
class Pads;
class Spu;
class VideoTiming;

// What the front end talks to; the machine's layer hands them over.
struct HostUnits {
    Clock *clock;
    VideoTiming *timing;
    Gs *gs;
    Display *display;
    Pads *pads;
    Spu *spu;
    bool keepMix; // the run writes its whole mix: the captured sound stays
};

struct HostOptions {
    bool pace = true;    // virtual time held back to the wall clock
    bool linear = false; // linear scaling instead of nearest
    bool scale = true;   // false: a window of the picture's own size, shown pixel for pixel
    // Lines "FRAME down|up KEY" pushed into the window's events at that
    // blank; "FRAME close" closes the window there; "FRAME hold" stops the
    // process (SIGSTOP) once that blank's picture is in the window, so that
    // the window can be read from the X server, until it is continued.
    std::string keyLog;
    std::string padLog;  // a line per change of pad 0's buttons, as the pad model holds them
    std::string holdDir; // the display's picture of each held blank, as <holdDir>/blank<N>.bmp
};

// The disk audio driver (SDL_AUDIODRIVER=disk) is fed the whole mix, never
// dropping and never padding with silence before the end, so that what it
// writes is the run's mix sample for sample.
//
// Opens the window and the audio device and hooks the machine's vertical
// blanks. False (with one line on stderr) when no display can be opened.
bool HostStart(const HostUnits &units, const HostOptions &options);
void HostStop();

} // namespace hw
