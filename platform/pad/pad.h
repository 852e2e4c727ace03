#pragma once
// The controller ports: two ports of up to four slots, each slot a controller
// or nothing, driven by an input source. The calls are the pad library's:
// open and close a port with a 64-byte aligned work buffer, the port state,
// mode queries, main mode with lock, the state of the last request,
// actuators, pressure mode and the 20-byte read. Requests complete at once
// (their state reads done at the next query). The console's system
// configuration (its language) lives here too.
#include <cstdint>

namespace hw {

constexpr int kPadPorts = 2;
constexpr int kPadSlots = 4;
constexpr int kPadReadSize = 20;

// Port states and request states of the pad library.
constexpr int kPadStateDisconnected = 0;
constexpr int kPadStateFindCtp1 = 2;
constexpr int kPadStateStable = 6;
constexpr int kPadReqDone = 0;
constexpr int kPadReqFailed = 1;

// Mode-info queries.
constexpr int kPadInfoCurrentId = 1;
constexpr int kPadInfoExtendedId = 2;
constexpr int kPadInfoModeTable = 4;

constexpr int kPadIdDigital = 4;
constexpr int kPadIdAnalog = 7;

// What a controller in a slot is and what it is doing now, as the input
// source sets it. buttons: 1 = pressed (the read sends them active-low);
// sticks 0-255, centre 128, Y down.
struct PadInput {
    bool connected = false;
    bool analogCapable = true; // offers the analog mode (else digital only)
    int actuators = 2;         // 0: no vibration motors
    bool pressureCapable = true;
    bool readFails = false; // the next reads return nothing
    uint16_t buttons = 0;
    uint8_t rightX = 128, rightY = 128, leftX = 128, leftY = 128;
    uint8_t pressure[12] = {};
};

// Every pressure-sensitive button of in.buttons at full pressure, the rest
// at none (a controller without pressure sensing, or a key).
void SetFullPressures(PadInput *in);

class Pads {
  public:
    void Reset(); // every port closed, no controller, language 1

    // The input source: a test's script sets a slot's input as it goes; no
    // call leaves the slot empty (no pad connected).
    void SetInput(int port, int slot, const PadInput &input);
    PadInput Input(int port, int slot) const;

    int PortOpen(int port, int slot, void *buffer); // 1 opened, 0 refused
    int PortClose(int port, int slot);
    int GetState(int port, int slot) const;
    int GetReqState(int port, int slot) const;
    int InfoMode(int port, int slot, int query, int index) const;
    int SetMainMode(int port, int slot, int mode, int lock); // 1 accepted
    int InfoAct(int port, int slot, int actuator, int query) const;
    int SetActAlign(int port, int slot, const uint8_t align[6]);
    int SetActDirect(int port, int slot, const uint8_t values[6]);
    int InfoPressMode(int port, int slot) const;
    int EnterPressMode(int port, int slot);
    int Read(int port, int slot, uint8_t data[kPadReadSize]); // bytes read, 0 on failure

    // What the motors were last told (for tests of vibration).
    void Actuators(int port, int slot, uint8_t values[6]) const;
    bool ModeLocked(int port, int slot) const;

    int language = 1; // the system configuration's language number
    void SetLanguage(int value) { language = value; }

  private:
    struct Slot {
        PadInput input;
        bool open = false;
        bool analog = false;
        bool locked = false;
        bool pressureOn = false;
        int request = kPadReqDone;
        uint8_t align[6] = {};
        uint8_t motors[6] = {};
    };
    Slot *Find(int port, int slot);
    const Slot *Find(int port, int slot) const;
    Slot slots_[kPadPorts][kPadSlots];
};

} // namespace hw
