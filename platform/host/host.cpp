// The host front end. SDL runs on a host thread of its own (window, events,
// audio queue); the console side meets it only at vertical-blank start, where
// the listener hands over the picture and the mix, takes the pads' inputs
// and waits for the wall clock. So the console sees input change only at
// blanks, as a controller polled once a frame would.
#include "platform/host/host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/video.h"
#include "platform/display/display.h"
#include "platform/gs/gs.h"
#include "platform/pad/pad.h"
#include "platform/spu/spu.h"

namespace hw {
namespace {

// The pad model's button bits (1 = down).
constexpr uint16_t kL2 = 0x1, kR2 = 0x2, kL1 = 0x4, kR1 = 0x8;
constexpr uint16_t kTriangle = 0x10, kCircle = 0x20, kCross = 0x40, kSquare = 0x80;
constexpr uint16_t kSelect = 0x100, kL3 = 0x200, kR3 = 0x400, kStart = 0x800;
constexpr uint16_t kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000;

struct KeyButton {
    SDL_Scancode key;
    uint16_t button;
};
// The keyboard's default table (the README lists it).
constexpr KeyButton kKeyButtons[] = {
    {SDL_SCANCODE_K, kCross},
    {SDL_SCANCODE_SPACE, kCross},
    {SDL_SCANCODE_L, kCircle},
    {SDL_SCANCODE_J, kSquare},
    {SDL_SCANCODE_I, kTriangle},
    {SDL_SCANCODE_Q, kL1},
    {SDL_SCANCODE_E, kR1},
    {SDL_SCANCODE_Z, kL2},
    {SDL_SCANCODE_C, kR2},
    {SDL_SCANCODE_X, kL3},
    {SDL_SCANCODE_V, kR3},
    {SDL_SCANCODE_RETURN, kStart},
    {SDL_SCANCODE_BACKSPACE, kSelect},
    {SDL_SCANCODE_T, kUp},
    {SDL_SCANCODE_G, kDown},
    {SDL_SCANCODE_F, kLeft},
    {SDL_SCANCODE_H, kRight},
};

struct GamepadButton {
    SDL_GameControllerButton button;
    uint16_t bit;
};
constexpr GamepadButton kGamepadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kCross},         {SDL_CONTROLLER_BUTTON_B, kCircle},
    {SDL_CONTROLLER_BUTTON_X, kSquare},        {SDL_CONTROLLER_BUTTON_Y, kTriangle},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kL1}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kR1},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kL3},    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kR3},
    {SDL_CONTROLLER_BUTTON_START, kStart},     {SDL_CONTROLLER_BUTTON_BACK, kSelect},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kUp},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight},
};
constexpr int kTriggerDown = 8000; // of 32767: a trigger past this is a pressed L2 or R2

// The mix queued ahead of the device, at most: beyond it new sound is dropped.
constexpr uint32_t kAudioQueueBytes = 48000 / 60 * 4 * 6; // six frames

uint8_t AxisToStick(int value) {
    return uint8_t((value + 32768) >> 8);
}

// The speaker of the disk driver: the device takes the mix from here and
// waits for more rather than writing silence, so nothing is dropped or
// padded until the end.
struct Speaker {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int16_t> samples;
    size_t head = 0;
    bool ending = false;

    static void Pull(void *user, Uint8 *stream, int len) {
        auto &s = *static_cast<Speaker *>(user);
        auto *out = reinterpret_cast<int16_t *>(stream);
        const size_t want = size_t(len) / sizeof(int16_t);
        size_t got = 0;
        std::unique_lock<std::mutex> lock(s.mutex);
        while (got < want) {
            s.changed.wait(lock, [&s] { return s.head < s.samples.size() || s.ending; });
            const size_t n = std::min(want - got, s.samples.size() - s.head);
            if (n == 0)
                break; // the end: the rest is silence
            std::memcpy(out + got, s.samples.data() + s.head, n * sizeof(int16_t));
            got += n;
            s.head += n;
            if (s.head == s.samples.size()) {
                s.samples.clear();
                s.head = 0;
            }
            s.changed.notify_all(); // a drain may be waiting for this
        }
        std::memset(out + got, 0, (want - got) * sizeof(int16_t));
        s.changed.notify_all();
    }
    void Add(const std::vector<int16_t> &mix) {
        std::lock_guard<std::mutex> lock(mutex);
        samples.insert(samples.end(), mix.begin(), mix.end());
        changed.notify_all();
    }
    // Waits for the device to have taken everything, then lets it go. A
    // device that stops taking (a minute without a sample) is not waited
    // for: the disk driver's writes can stall for seconds on a busy disk.
    void Drain() {
        std::unique_lock<std::mutex> lock(mutex);
        size_t left = samples.size() - head;
        while (left > 0) {
            if (!changed.wait_for(lock, std::chrono::seconds(60),
                                  [&] { return samples.size() - head != left; })) {
                std::fprintf(stderr,
                             "the audio device stopped taking sound: %zu samples not played\n",
                             left);
                break;
            }
            left = samples.size() - head;
        }
        ending = true;
        changed.notify_all();
    }
};

class FrontEnd {
  public:
    bool Start(const HostUnits &units, const HostOptions &options);
    void Stop();

  private:
    void Run(std::promise<bool> *started);
    bool Open();
    void Close();
    void HandleEvent(const SDL_Event &e);
    void Present();
    PadInput KeyboardInput() const;
    PadInput GamepadInput(SDL_GameController *pad) const;
    void UpdateInputs();
    void OnBlank(); // console side
    void Pace();
    void Audio(bool atBlank);
    void Hold();

    HostUnits units_{};
    HostOptions options_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    int listener_ = 0;

    // Host thread only.
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    bool fullScreen_ = false;
    bool showStats_ = false;
    uint64_t shown_ = 0;
    SDL_GameController *gamepads_[2] = {};
    SDL_AudioDeviceID audio_ = 0;
    Speaker speaker_;
    bool keepAll_ = false; // the disk driver: every sample reaches it

    // Shared, under mutex_.
    std::mutex mutex_;
    std::vector<uint32_t> picture_;
    int pictureW_ = 0, pictureH_ = 0;
    uint64_t frame_ = 0;
    uint64_t presented_ = 0; // the last frame in the window
    PadInput inputs_[2];
    double frameMs_ = 0, fps_ = 0;

    // Console side only.
    std::vector<int16_t> mix_;
    size_t mixRead_ = 0;
    std::chrono::steady_clock::time_point wallBase_{}, lastBlank_{};
    bool paced_ = false;
    double msSum_ = 0;
    int msCount_ = 0;
    FILE *padLog_ = nullptr;
    enum class KeyAction { kDown, kUp, kClose, kHold };
    struct KeyEvent {
        uint64_t blank;
        KeyAction action;
        SDL_Scancode key;
    };
    bool holdNow_ = false;         // console side
    std::vector<KeyEvent> keyLog_; // console side
    size_t keyNext_ = 0;
    bool ReadKeyLog(const std::string &path);
    void PushKeys(); // console side: the blank's keys, then waits for them to be seen
    bool keys_[SDL_NUM_SCANCODES] = {}; // host thread
    std::condition_variable seen_;
    uint32_t pushed_ = 0, handled_ = 0; // under mutex_
    uint32_t userEvent_ = 0;
    uint16_t loggedButtons_ = 0;
    uint64_t blanks_ = 0;
};

bool FrontEnd::Start(const HostUnits &units, const HostOptions &options) {
    units_ = units;
    options_ = options;
    std::promise<bool> started;
    std::future<bool> ok = started.get_future();
    thread_ = std::thread([this, &started] { Run(&started); });
    if (!ok.get()) {
        thread_.join();
        return false;
    }
    if (!units_.keepMix)
        units_.spu->StartCapture(); // the mix is only summed while captured
    if (!options_.keyLog.empty() && !ReadKeyLog(options_.keyLog)) {
        Stop();
        return false;
    }
    if (!options_.padLog.empty())
        padLog_ = std::fopen(options_.padLog.c_str(), "w");
    listener_ = units_.timing->AddListener([this](bool start, int) {
        if (start)
            OnBlank();
    });
    return true;
}

void FrontEnd::Stop() {
    if (!thread_.joinable())
        return;
    units_.timing->RemoveListener(listener_);
    // The program has ended: what was mixed after the last blank goes out too.
    Audio(false);
    if (keepAll_)
        speaker_.Drain();
    quit_ = true;
    thread_.join();
    if (padLog_)
        std::fclose(padLog_);
    padLog_ = nullptr;
}

bool FrontEnd::Open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool named = asked && *asked;
    auto set = [](const char *name) {
        const char *value = SDL_getenv(name);
        return value && *value;
    };
    // Looked at first, so the drivers' own probing says nothing.
    if (!named && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "no display to open a window on (DISPLAY is not set)\n");
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "no display to open a window on (%s)\n", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back on drivers that show nothing; only a
    // driver asked for by name may be one of those.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver ||
        (!named && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "evdev") == 0))) {
        std::fprintf(stderr, "no display to open a window on (DISPLAY is not set)\n");
        SDL_Quit();
        return false;
    }
    window_ = SDL_CreateWindow("tarnevox", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                               480, SDL_WINDOW_RESIZABLE);
    if (window_)
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        std::fprintf(stderr, "no window could be opened (%s)\n", SDL_GetError());
        Close();
        return false;
    }
    // Sound is a bonus: a host without a device plays silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        const char *audioDriver = SDL_GetCurrentAudioDriver();
        keepAll_ = audioDriver && std::strcmp(audioDriver, "disk") == 0;
        if (keepAll_) {
            want.callback = Speaker::Pull;
            want.userdata = &speaker_;
        }
        // The mix's own format or nothing: SDL converts what differs.
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_)
            SDL_PauseAudioDevice(audio_, 0);
        else
            keepAll_ = false;
    }
    return true;
}

void FrontEnd::Close() {
    if (audio_)
        SDL_CloseAudioDevice(audio_);
    for (SDL_GameController *&pad : gamepads_)
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    audio_ = 0;
    SDL_Quit();
}

void FrontEnd::Run(std::promise<bool> *started) {
    if (!Open()) {
        started->set_value(false);
        return;
    }
    userEvent_ = SDL_RegisterEvents(1);
    UpdateInputs();
    started->set_value(true);
    while (!quit_) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 4)) {
            HandleEvent(e);
            while (SDL_PollEvent(&e))
                HandleEvent(e);
        }
        UpdateInputs();
        Present();
    }
    Close();
}

void FrontEnd::HandleEvent(const SDL_Event &e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event != SDL_WINDOWEVENT_CLOSE)
            break;
        [[fallthrough]];
    case SDL_QUIT:
        // Closing the window ends the program as the power switch would; what
        // it printed so far is kept.
        std::fflush(nullptr);
        std::_Exit(0);
    case SDL_KEYUP:
        keys_[e.key.keysym.scancode] = false;
        break;
    case SDL_KEYDOWN:
        keys_[e.key.keysym.scancode] = true;
        if (e.key.repeat)
            break;
        if (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
            (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
            fullScreen_ = !fullScreen_;
            SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        } else if (e.key.keysym.scancode == SDL_SCANCODE_F10) {
            options_.linear = !options_.linear;
            if (texture_)
                SDL_DestroyTexture(texture_);
            texture_ = nullptr; // made again with the other scaling
        } else if (e.key.keysym.scancode == SDL_SCANCODE_F12) {
            showStats_ = !showStats_;
            if (!showStats_)
                SDL_SetWindowTitle(window_, "tarnevox");
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        for (SDL_GameController *&pad : gamepads_)
            if (!pad) {
                pad = SDL_GameControllerOpen(e.cdevice.which);
                break;
            }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (SDL_GameController *&pad : gamepads_)
            if (pad &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                SDL_GameControllerClose(pad);
                pad = nullptr;
            }
        // The second gamepad moves up when the first goes.
        if (!gamepads_[0] && gamepads_[1])
            std::swap(gamepads_[0], gamepads_[1]);
        break;
    default:
        if (userEvent_ && e.type == userEvent_) {
            UpdateInputs();
            std::lock_guard<std::mutex> lock(mutex_);
            handled_ = uint32_t(e.user.code);
            seen_.notify_all();
        }
        break;
    }
}

bool FrontEnd::ReadKeyLog(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) {
        std::fprintf(stderr, "key log %s cannot be read\n", path.c_str());
        return false;
    }
    char line[128];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, f)) {
        number++;
        unsigned long long blank = 0;
        char what[8] = "", name[32] = "";
        if (line[0] == '\n' || line[0] == '#')
            continue;
        KeyEvent k{};
        const int words = std::sscanf(line, "%llu %7s %31s", &blank, what, name);
        const bool key = std::strcmp(what, "down") == 0 || std::strcmp(what, "up") == 0;
        const bool close = std::strcmp(what, "close") == 0, hold = std::strcmp(what, "hold") == 0;
        ok = (key && words == 3) || ((close || hold) && words == 2);
        if (ok) {
            k.blank = blank;
            k.action = close            ? KeyAction::kClose
                       : hold           ? KeyAction::kHold
                       : what[0] == 'd' ? KeyAction::kDown
                                        : KeyAction::kUp;
            k.key = key ? SDL_GetScancodeFromName(name) : SDL_SCANCODE_UNKNOWN;
            ok = (!key || k.key != SDL_SCANCODE_UNKNOWN) &&
                 (keyLog_.empty() || keyLog_.back().blank <= k.blank);
        }
        if (!ok)
            std::fprintf(stderr,
                         "key log %s line %d: not \"FRAME down|up KEY\", \"FRAME close\" or "
                         "\"FRAME hold\" in frame order\n",
                         path.c_str(), number);
        else
            keyLog_.push_back(k);
    }
    std::fclose(f);
    return ok;
}

void FrontEnd::PushKeys() {
    bool any = false;
    while (keyNext_ < keyLog_.size() && keyLog_[keyNext_].blank <= blanks_) {
        const KeyEvent &k = keyLog_[keyNext_++];
        if (k.action == KeyAction::kHold) {
            holdNow_ = true;
            continue;
        }
        SDL_Event e{};
        if (k.action == KeyAction::kClose) {
            // As the window manager's close button sends it.
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = SDL_GetWindowID(window_);
        } else {
            const bool down = k.action == KeyAction::kDown;
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.windowID = SDL_GetWindowID(window_);
            e.key.keysym.scancode = k.key;
            e.key.keysym.sym = SDL_GetKeyFromScancode(k.key);
        }
        SDL_PushEvent(&e);
        any = true;
    }
    if (!any)
        return;
    // A mark behind the keys: once the host thread reaches it, they are seen.
    std::unique_lock<std::mutex> lock(mutex_);
    SDL_Event mark{};
    mark.type = userEvent_;
    mark.user.code = Sint32(++pushed_);
    SDL_PushEvent(&mark);
    seen_.wait(lock, [this] { return handled_ >= pushed_ || quit_; });
}

PadInput FrontEnd::KeyboardInput() const {
    PadInput in;
    in.connected = true;
    const bool *keys = keys_;
    for (const KeyButton &k : kKeyButtons)
        if (keys[k.key])
            in.buttons |= k.button;
    auto axis = [&](SDL_Scancode minus, SDL_Scancode plus) {
        return uint8_t(keys[minus] && !keys[plus] ? 0 : keys[plus] && !keys[minus] ? 255 : 128);
    };
    in.leftX = axis(SDL_SCANCODE_A, SDL_SCANCODE_D);
    in.leftY = axis(SDL_SCANCODE_W, SDL_SCANCODE_S);
    in.rightX = axis(SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT);
    in.rightY = axis(SDL_SCANCODE_UP, SDL_SCANCODE_DOWN);
    return in;
}

PadInput FrontEnd::GamepadInput(SDL_GameController *pad) const {
    PadInput in;
    in.connected = true;
    for (const GamepadButton &b : kGamepadButtons)
        if (SDL_GameControllerGetButton(pad, b.button))
            in.buttons |= b.bit;
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerDown)
        in.buttons |= kL2;
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerDown)
        in.buttons |= kR2;
    in.leftX = AxisToStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    in.leftY = AxisToStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    in.rightX = AxisToStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    in.rightY = AxisToStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return in;
}

void FrontEnd::UpdateInputs() {
    // Pad 0: the keyboard, with the first gamepad's sticks where they are
    // moved and its buttons added.
    PadInput p0 = KeyboardInput();
    if (gamepads_[0]) {
        const PadInput g = GamepadInput(gamepads_[0]);
        p0.buttons |= g.buttons;
        auto merge = [](uint8_t key, uint8_t pad) { return key != 128 ? key : pad; };
        p0.leftX = merge(p0.leftX, g.leftX);
        p0.leftY = merge(p0.leftY, g.leftY);
        p0.rightX = merge(p0.rightX, g.rightX);
        p0.rightY = merge(p0.rightY, g.rightY);
    }
    SetFullPressures(&p0);
    PadInput p1; // no controller in port 1 until a second gamepad is there
    if (gamepads_[1]) {
        p1 = GamepadInput(gamepads_[1]);
        SetFullPressures(&p1);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // What the pad model already knows of a slot (capabilities, a fault a
    // test set) stays; only the controller's state is ours.
    inputs_[0] = p0;
    inputs_[1] = p1;
}

void FrontEnd::Present() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    double ms = 0, fps = 0;
    uint64_t frame = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (frame_ == shown_)
            return;
        shown_ = frame = frame_;
        pixels = picture_;
        w = pictureW_;
        h = pictureH_;
        ms = frameMs_;
        fps = fps_;
    }
    auto presented = [this, frame] {
        std::lock_guard<std::mutex> lock(mutex_);
        presented_ = frame;
        seen_.notify_all();
    };
    if (w <= 0 || h <= 0) {
        presented();
        return;
    }
    if (!options_.scale) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww != w || wh != h)
            SDL_SetWindowSize(window_, w, h);
    }
    if (!texture_ || w != textureW_ || h != textureH_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, options_.linear ? "1" : "0");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XBGR8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
        textureW_ = w;
        textureH_ = h;
        // The television's 4:3, letterboxed in whatever the window is; unscaled,
        // the picture's own pixels.
        if (options_.scale)
            SDL_RenderSetLogicalSize(renderer_, h * 4 / 3, h);
    }
    if (!texture_) {
        presented();
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), w * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    if (showStats_) {
        char title[96];
        std::snprintf(title, sizeof title, "tarnevox  %.1f ms  %.1f fps", ms, fps);
        SDL_SetWindowTitle(window_, title);
    }
    presented();
}

void FrontEnd::OnBlank() {
    units_.gs->Sync();
    Display &display = *units_.display;
    display.Capture();
    blanks_++;
    PushKeys();
    PadInput inputs[2];
    {
        std::lock_guard<std::mutex> lock(mutex_);
        picture_ = display.pixels();
        pictureW_ = display.width();
        pictureH_ = display.height();
        frame_++;
        inputs[0] = inputs_[0];
        inputs[1] = inputs_[1];
    }
    for (int port = 0; port < 2; port++) {
        PadInput in = units_.pads->Input(port, 0);
        const PadInput &host = inputs[port];
        in.connected = host.connected;
        in.buttons = host.buttons;
        in.leftX = host.leftX;
        in.leftY = host.leftY;
        in.rightX = host.rightX;
        in.rightY = host.rightY;
        std::memcpy(in.pressure, host.pressure, sizeof in.pressure);
        units_.pads->SetInput(port, 0, in);
    }
    if (padLog_) {
        const uint16_t held = units_.pads->Input(0, 0).buttons;
        if (held != loggedButtons_) {
            std::fprintf(padLog_, "blank %llu: pad 0 buttons %04x\n",
                         static_cast<unsigned long long>(blanks_), held);
            std::fflush(padLog_);
            loggedButtons_ = held;
        }
    }
    if (holdNow_)
        Hold();
    Audio(true);
    Pace();
}

void FrontEnd::Hold() {
    holdNow_ = false;
    uint64_t frame = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        frame = frame_;
        seen_.wait(lock, [this, frame] { return presented_ >= frame || quit_; });
    }
    if (!options_.holdDir.empty())
        units_.display->WriteBmp(options_.holdDir + "/blank" + std::to_string(blanks_) + ".bmp");
    // Whoever reads the window continues the process (SIGCONT).
    std::fflush(nullptr);
    std::raise(SIGSTOP);
}

void FrontEnd::Audio(bool atBlank) {
    Spu &spu = *units_.spu;
    if (atBlank) {
        // The blank's listener may run after the blank's own cycle, before
        // sound events due in between: mixing up to the clock would make
        // their changes late. Up to the blank's cycle every earlier event
        // has acted.
        const Spu::EventTime at(spu, units_.timing->BlankStartCycle());
        spu.Sync();
    } else {
        spu.Sync();
    }
    // A run that writes its mix keeps all of it; otherwise what is sent is dropped.
    const bool keep = units_.keepMix;
    if (keep) {
        const std::vector<int16_t> &all = spu.Captured();
        mix_.assign(all.begin() + long(std::min(mixRead_, all.size())), all.end());
        mixRead_ = all.size();
    } else {
        spu.TakeCaptured(&mix_);
    }
    if (mix_.empty())
        return;
    if (keepAll_) {
        speaker_.Add(mix_);
        return;
    }
    // Too far behind: this frame's sound is dropped rather than the game held.
    if (audio_ && SDL_GetQueuedAudioSize(audio_) < kAudioQueueBytes)
        SDL_QueueAudio(audio_, mix_.data(), Uint32(mix_.size() * sizeof(int16_t)));
}

void FrontEnd::Pace() {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (msCount_ >= 0 && lastBlank_ != steady_clock::time_point{}) {
        msSum_ += duration<double, std::milli>(now - lastBlank_).count();
        if (++msCount_ == 30) {
            std::lock_guard<std::mutex> lock(mutex_);
            frameMs_ = msSum_ / 30;
            fps_ = frameMs_ > 0 ? 1000.0 / frameMs_ : 0;
            msSum_ = 0;
            msCount_ = 0;
        }
    }
    if (!options_.pace) {
        lastBlank_ = now;
        return;
    }
    const Clock &clock = *units_.clock;
    const auto virtualTime = duration_cast<steady_clock::duration>(
        duration<double>(double(clock.Now()) / double(kBusClockHz)));
    if (!paced_) {
        wallBase_ = now - virtualTime;
        paced_ = true;
    }
    const auto due = wallBase_ + virtualTime;
    if (due > now)
        std::this_thread::sleep_until(due);
    else if (now - due > milliseconds(50))
        wallBase_ = now - virtualTime; // a slow stretch slows the game; no catching up
    lastBlank_ = steady_clock::now();
}

std::unique_ptr<FrontEnd> &Instance() {
    static std::unique_ptr<FrontEnd> frontEnd;
    return frontEnd;
}

} // namespace

bool HostStart(const HostUnits &units, const HostOptions &options) {
    auto &frontEnd = Instance();
    if (frontEnd)
        return true;
    frontEnd = std::make_unique<FrontEnd>();
    if (frontEnd->Start(units, options))
        return true;
    frontEnd.reset();
    return false;
}

void HostStop() {
    auto &frontEnd = Instance();
    if (frontEnd)
        frontEnd->Stop();
    frontEnd.reset();
}

} // namespace hw
