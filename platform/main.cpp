// The host program's entry, where the console's start code stands: boots the
// machine and runs the program's entry routine on the main console thread
// with the host's arguments; the routine's status ends the process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#ifdef ZO_HOST_WINDOW
#include "platform/host/host.h"
#endif

// The program's entry routine (the game defines it).
int BootstrapMain(int argc, char **argv);

namespace {

// The data root the program is started with, a folder of the host's.
constexpr char kDataFolder[] = "TARNEVOX";

bool WordSet(const char *name) {
    const char *value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

// A pad feed: pad 0's controller as lines "BLANK BUTTONS LX LY RX RY"
// (buttons in hex as the pad model holds them, 1 = down; sticks 0-255),
// each set in the pad model at that vertical blank's start and held until
// the next line's; the pressure-sensitive buttons at full pressure. The
// same input a window's keyboard gives, without a window.
struct PadFeedLine {
    unsigned long long blank;
    hw::PadInput input;
};

bool ReadPadFeed(const char *path, std::vector<PadFeedLine> *out) {
    FILE *f = std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "pad feed %s cannot be read\n", path);
        return false;
    }
    char line[128];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, f)) {
        number++;
        if (line[0] == '\n' || line[0] == '#')
            continue;
        unsigned long long blank = 0;
        unsigned buttons = 0, lx = 0, ly = 0, rx = 0, ry = 0;
        char rest = 0;
        ok = std::sscanf(line, "%llu %x %u %u %u %u %c", &blank, &buttons, &lx, &ly, &rx, &ry,
                         &rest) == 6 &&
             buttons <= 0xFFFF && lx <= 255 && ly <= 255 && rx <= 255 && ry <= 255 &&
             (out->empty() || out->back().blank <= blank);
        if (!ok) {
            std::fprintf(stderr,
                         "pad feed %s line %d: not \"BLANK BUTTONS LX LY RX RY\" in blank order\n",
                         path, number);
            break;
        }
        PadFeedLine l{blank, hw::PadInput{}};
        l.input.connected = true;
        l.input.buttons = uint16_t(buttons);
        l.input.leftX = uint8_t(lx);
        l.input.leftY = uint8_t(ly);
        l.input.rightX = uint8_t(rx);
        l.input.rightY = uint8_t(ry);
        hw::SetFullPressures(&l.input);
        out->push_back(l);
    }
    std::fclose(f);
    return ok;
}

// Feeds the lines at their blanks; lives as long as the run.
struct PadFeed {
    std::vector<PadFeedLine> lines;
    size_t next = 0;
    unsigned long long blank = 0; // blank starts since the feed was hooked, as the window counts
    void Start(hw::Machine &machine) {
        machine.timing.AddListener([this, &machine](bool start, int) {
            if (!start)
                return;
            blank++;
            while (next < lines.size() && lines[next].blank <= blank) {
                hw::PadInput in = machine.pads.Input(0, 0);
                const hw::PadInput &fed = lines[next++].input;
                in.connected = fed.connected;
                in.buttons = fed.buttons;
                in.leftX = fed.leftX;
                in.leftY = fed.leftY;
                in.rightX = fed.rightX;
                in.rightY = fed.rightY;
                std::memcpy(in.pressure, fed.pressure, sizeof in.pressure);
                machine.pads.SetInput(0, 0, in);
            }
        });
    }
};

} // namespace

int main(int argc, char **argv) {
    hw::Config config;
    if (const char *wav = std::getenv("ZO_SOUND_WAV")) // the run's mix, as a WAV file
        config.soundWav = wav;
    if (const char *marks = std::getenv("ZO_SOUND_MARKS")) // the printed lines at the mix's frames
        config.soundMarks = marks;
    if (const char *cards = std::getenv("ZO_CARD_ROOT")) // the memory cards' folder
        if (*cards)
            config.cardRoot = cards;
    // The host folder ("host0:", where pictures and logs are written), so that
    // a play leaves the run's pictures alone.
    if (const char *host = std::getenv("ZO_HOST_ROOT"))
        if (*host)
            config.hostRoot = host;
    // The engine's debug messages go to a log beside the run's pictures, in
    // the program's data folder on the host, unless ZO_DEBUG_TERMINAL keeps
    // them on the terminal.
    if (!WordSet("ZO_DEBUG_TERMINAL"))
        config.debugLog = config.hostRoot + "/" + kDataFolder + "/DEBUG.LOG";
    // ZO_WINDOW: the console's screen, controller and speaker on the host;
    // ZO_WINDOW_PACE=0 lets virtual time run as fast as it goes.
    const bool window = WordSet("ZO_WINDOW");
#ifndef ZO_HOST_WINDOW
    if (window) {
        std::fprintf(stderr, "no window: this build has no host front end (SDL2 was not found)\n");
        return 2;
    }
#endif
    // ZO_PAD_FEED: pad 0 fed at given blanks (see ReadPadFeed).
    PadFeed padFeed;
    const char *feed = std::getenv("ZO_PAD_FEED");
    if (feed && *feed && !ReadPadFeed(feed, &padFeed.lines))
        return 2;
    hw::Machine &machine = hw::Boot(config);
    if (feed && *feed)
        padFeed.Start(machine);
#ifdef ZO_HOST_WINDOW
    if (window) {
        hw::HostOptions options;
        const char *pace = std::getenv("ZO_WINDOW_PACE");
        options.pace = !(pace && std::strcmp(pace, "0") == 0);
        options.linear = WordSet("ZO_WINDOW_LINEAR");
        // ZO_WINDOW_SCALE=0: the picture pixel for pixel in a window of its size.
        const char *scale = std::getenv("ZO_WINDOW_SCALE");
        options.scale = !(scale && std::strcmp(scale, "0") == 0);
        if (const char *dir = std::getenv("ZO_WINDOW_HOLD_DIR"))
            options.holdDir = dir;
        if (const char *keys = std::getenv("ZO_WINDOW_KEYS"))
            options.keyLog = keys;
        if (const char *log = std::getenv("ZO_WINDOW_PAD_LOG"))
            options.padLog = log;
        const hw::HostUnits units = {&machine.clock,          &machine.timing, &machine.gs,
                                     &machine.display,        &machine.pads,   &machine.spu,
                                     !config.soundWav.empty()};
        if (!hw::HostStart(units, options)) {
            hw::Halt();
            return 2;
        }
    }
#else
    (void)machine;
#endif
    int status = hw::RunOnMainThread(BootstrapMain, argc, argv);
#ifdef ZO_HOST_WINDOW
    hw::HostStop();
#endif
    hw::Halt();
    return status;
}
