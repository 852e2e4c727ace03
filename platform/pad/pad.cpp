/*
 * Keeps a table of controller slots that an input source fills and the pad library's calls query
 * and change. SetInput stores what a controller is doing; the mode, actuator and read calls then
 * work only while GetState reports stable, which takes an opened port and a connected controller.
 * The mode set through SetMainMode and EnterPressMode decides how much of the stored input Read
 * hands back.
 */
#include "platform/pad/pad.h"

#include <cstring>

namespace hw {

// Each mask's place in the table is the index of its pressure byte: buttons 0x0040 (cross) sets
// pressure[6] to 255 and the other eleven to 0.
void SetFullPressures(PadInput *in) {
    // The read's pressure bytes in their order: right, left, up, down,
    // triangle, circle, cross, square, L1, R1, L2, R2.
    static constexpr uint16_t kOrder[12] = {0x2000, 0x8000, 0x1000, 0x4000, 0x10, 0x20,
                                            0x40,   0x80,   0x4,    0x8,    0x1,  0x2};
    for (int i = 0; i < 12; i++)
        in->pressure[i] = (in->buttons & kOrder[i]) ? 255 : 0;
}

void Pads::Reset() {
    for (auto &port : slots_)
        for (auto &s : port)
            s = Slot();
    language = 1;
}

// Null for a port or slot out of range. GetState turns that null into disconnected, so callers
// that have seen a stable state use the pointer without testing it again.
Pads::Slot *Pads::Find(int port, int slot) {
    if (port < 0 || port >= kPadPorts || slot < 0 || slot >= kPadSlots)
        return nullptr;
    return &slots_[port][slot];
}

const Pads::Slot *Pads::Find(int port, int slot) const {
    return const_cast<Pads *>(this)->Find(port, slot);
}

void Pads::SetInput(int port, int slot, const PadInput &input) {
    Slot *s = Find(port, slot);
    if (!s)
        return;
    // A controller pulled out and plugged in again starts in digital mode.
    if (!input.connected || !s->input.connected) {
        // Only the mode, its lock and the motors start over; the port stays open, and the
        // alignment and last request are kept.
        s->analog = s->locked = s->pressureOn = false;
        std::memset(s->motors, 0, sizeof s->motors);
    }
    // Stored last, because the test above needs the previous input to notice a new connection.
    s->input = input;
}

PadInput Pads::Input(int port, int slot) const {
    const Slot *s = Find(port, slot);
    return s ? s->input : PadInput();
}

int Pads::PortOpen(int port, int slot, void *buffer) {
    // The address must be a multiple of 64: 0x1040 passes, 0x1048 is refused. An open port is
    // refused too, until PortClose.
    Slot *s = Find(port, slot);
    if (!s || s->open || !buffer || (reinterpret_cast<uintptr_t>(buffer) & 63))
        return 0;
    s->open = true;
    return 1;
}

int Pads::PortClose(int port, int slot) {
    Slot *s = Find(port, slot);
    if (!s || !s->open)
        return 0;
    s->open = false;
    return 1;
}

// A bad slot, a closed port and an absent controller all give the same answer.
int Pads::GetState(int port, int slot) const {
    const Slot *s = Find(port, slot);
    if (!s || !s->open || !s->input.connected)
        return kPadStateDisconnected;
    return kPadStateStable;
}

int Pads::GetReqState(int port, int slot) const {
    const Slot *s = Find(port, slot);
    return s ? s->request : kPadReqFailed;
}

int Pads::InfoMode(int port, int slot, int query, int index) const {
    if (GetState(port, slot) != kPadStateStable)
        return 0;
    const Slot *s = Find(port, slot);
    switch (query) {
    case kPadInfoCurrentId:
        return s->analog ? kPadIdAnalog : kPadIdDigital;
    case kPadInfoExtendedId:
        return 0;
    case kPadInfoModeTable:
        if (!s->input.analogCapable)
            return 0;
        // Index -1 asks for the number of modes, 0 and 1 for their ids.
        if (index == -1)
            return 2;
        return index == 0 ? kPadIdDigital : index == 1 ? kPadIdAnalog : 0;
    default:
        return 0;
    }
}

int Pads::SetMainMode(int port, int slot, int mode, int lock) {
    if (GetState(port, slot) != kPadStateStable)
        return 0;
    Slot *s = Find(port, slot);
    // The return value says only that the request was taken; GetReqState tells whether it worked.
    // A locked controller still takes a request for its present mode, so mode 1 with lock 0
    // unlocks one locked in analog.
    if (s->locked && bool(mode) != s->analog) {
        s->request = kPadReqFailed;
        return 1;
    }
    if (mode == 1 && !s->input.analogCapable) {
        s->request = kPadReqFailed;
        return 1;
    }
    s->analog = mode == 1;
    s->locked = lock == 3;
    s->request = kPadReqDone;
    return 1;
}

int Pads::InfoAct(int port, int slot, int actuator, int) const {
    if (GetState(port, slot) != kPadStateStable)
        return 0;
    const Slot *s = Find(port, slot);
    // Actuator -1 asks for the number of motors; with two, 0 and 1 answer 1 and 2 answers 0.
    if (actuator == -1)
        return s->input.actuators;
    return actuator < s->input.actuators ? 1 : 0;
}

int Pads::SetActAlign(int port, int slot, const uint8_t align[6]) {
    if (GetState(port, slot) != kPadStateStable || Find(port, slot)->input.actuators == 0)
        return 0;
    Slot *s = Find(port, slot);
    std::memcpy(s->align, align, 6);
    s->request = kPadReqDone;
    return 1;
}

int Pads::SetActDirect(int port, int slot, const uint8_t values[6]) {
    if (GetState(port, slot) != kPadStateStable)
        return 0;
    // Kept as sent, for Actuators to return; the request state is left alone.
    std::memcpy(Find(port, slot)->motors, values, 6);
    return 1;
}

int Pads::InfoPressMode(int port, int slot) const {
    if (GetState(port, slot) != kPadStateStable)
        return 0;
    const Slot *s = Find(port, slot);
    // Pressure needs analog mode, so SetMainMode has to come before EnterPressMode.
    return s->analog && s->input.pressureCapable ? 1 : 0;
}

int Pads::EnterPressMode(int port, int slot) {
    if (InfoPressMode(port, slot) != 1)
        return 0;
    Slot *s = Find(port, slot);
    s->pressureOn = true;
    s->request = kPadReqDone;
    return 1;
}

int Pads::Read(int port, int slot, uint8_t data[kPadReadSize]) {
    // Cleared before any check, so a failed read leaves zeros in the caller's buffer.
    std::memset(data, 0, kPadReadSize);
    if (GetState(port, slot) != kPadStateStable)
        return 0;
    const Slot *s = Find(port, slot);
    if (s->input.readFails)
        return 0;
    const PadInput &in = s->input;
    // ID byte: type in the high four bits, half the data length in the low.
    data[1] = !s->analog ? 0x41 : s->pressureOn ? 0x79 : 0x73;
    // Cross alone, 0x0040, becomes 0xFFBF and is sent as 0xFF, then 0xBF.
    const uint16_t lines = uint16_t(~in.buttons);
    data[2] = uint8_t(lines >> 8);
    data[3] = uint8_t(lines);
    // The length follows from the ID byte's low half, counted in pairs of bytes after the first
    // two: 0x41 gives 2 + 2 = 4, 0x73 gives 2 + 6 = 8, 0x79 gives 2 + 18 = 20.
    if (!s->analog)
        return 4;
    data[4] = in.rightX;
    data[5] = in.rightY;
    data[6] = in.leftX;
    data[7] = in.leftY;
    if (!s->pressureOn)
        return 8;
    std::memcpy(data + 8, in.pressure, 12);
    return kPadReadSize;
}

void Pads::Actuators(int port, int slot, uint8_t values[6]) const {
    const Slot *s = Find(port, slot);
    // Zeros are the answer for a slot out of range; the port need not be open.
    std::memset(values, 0, 6);
    if (s)
        std::memcpy(values, s->motors, 6);
}

bool Pads::ModeLocked(int port, int slot) const {
    const Slot *s = Find(port, slot);
    return s && s->locked;
}

} // namespace hw
