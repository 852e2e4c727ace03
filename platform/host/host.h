#pragma once
// The console's television, controller and speakers on the host: a window
// that shows the display's picture at each vertical blank, the keyboard and
// gamepads feeding the pad model, the sound processor's mix going to the
// audio device, and virtual time paced to the wall clock. Only the host
// program's entry starts it; nothing above the model knows it is there.
#include <string>

namespace hw {

class Machine;

struct HostOptions {
    bool pace = true;   // virtual time held back to the wall clock
    bool linear = false; // linear scaling instead of nearest
};

// Opens the window and the audio device and hooks the machine's vertical
// blanks. False (with one line on stderr) when no display can be opened.
bool HostStart(Machine &machine, const HostOptions &options);
void HostStop();

} // namespace hw
