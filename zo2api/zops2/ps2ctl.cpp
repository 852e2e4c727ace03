// Controllers on the console's pad library: the set-up machine that takes a
// controller to analog mode, locks it, aligns the motors and enters pressure
// mode; the per-frame read; and the recording and replay of raw data.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/api.h"
#include "ps2api.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "zopad.h"

#include "ps2ctl_local.h"

// Runs a controller from opening to decoded input, one ZoPadUpdate call at a time. An update
// either resets a disconnected pad, advances the set-up machine by one step, or reads and decodes
// raw data; then it records that data or replaces it with a recorded entry. Recording and replay
// share one caller-supplied buffer in ps2ctl, a header followed by raw entries, with a single
// index that moves on for each pad's update. Pads must therefore be updated in the same order in
// replay as in recording.
Ps2CtlState ps2ctl;
// An alias, not a copy: writing ZoLanguage changes ps2ctl.language.
int &ZoLanguage = ps2ctl.language;

namespace {

constexpr int kMainAnalog = 1, kModeLock = 3;
constexpr uint8_t kAlign[6] = {0, 1, 255, 255, 255, 255};

uint8_t *Entry(uint32_t index) {
    // Adding 1 to the record pointer skips the whole header. There is no range check here; callers
    // keep the index below recordEntries.
    return reinterpret_cast<uint8_t *>(ps2ctl.record + 1) + index * ZOPAD_RAW_SIZE;
}

uint8_t *AlignedWork(ZoPad *pad) {
    // Rounding up can skip as many as 63 bytes, so the work area needs that much room beyond what
    // the library uses.
    return ZoAlignUp(pad->work, 64);
}

void CentreRaw(ZoPad *pad) {
    pad->raw[ZOPAD_RAW_RIGHT_X] = pad->raw[ZOPAD_RAW_RIGHT_Y] = 128;
    pad->raw[ZOPAD_RAW_LEFT_X] = pad->raw[ZOPAD_RAW_LEFT_Y] = 128;
}

// Step 5's clearing: nothing pressed, sticks centred, no pressure.
void ClearInput(ZoPad *pad) {
    // The raw button bytes are left alone, so raw data by itself does not show that the input was
    // cleared.
    CentreRaw(pad);
    pad->buttons = pad->lastButtons = pad->pressed = pad->released = 0;
    pad->leftX = pad->leftY = pad->rightX = pad->rightY = 0;
    pad->leftFX = pad->leftFY = pad->rightFX = pad->rightFY = 0;
    std::memset(pad->raw + ZOPAD_RAW_PRESSURE, 0, 12);
}

void ResetRecord(ZoPad *pad) {
    // State 0 makes the next connected update identify the controller again. Port, scales, dead
    // zones and filter settings survive.
    pad->state = 0;
    pad->flags &= ~(ZOPAD_ANALOG | ZOPAD_PRESSURE | ZOPAD_VALID);
    pad->padId = 0;
    pad->spare = 0;
    ClearInput(pad);
}

float Shape(int value, float scale, float dead) {
    // Scaling by scale + dead before taking dead off keeps the full range. With scale 1 and dead
    // 0.1, -128 gives -1.1 + 0.1 = -1.0, while 10 gives about 0.086, inside the dead zone, and so
    // 0.
    const float v = float(value) * (scale + dead) / 128.0f;
    if (v > 0)
        return v - dead > 0 ? v - dead : 0.0f;
    if (v < 0)
        return v + dead < 0 ? v + dead : 0.0f;
    return 0.0f;
}

// The button word with its edges, then (with sticks) the centred sticks,
// the rebound filter and the floats.
void Decode(ZoPad *pad, bool sticks) {
    const uint32_t last = pad->lastButtons;
    // The raw bits are 0 while a button is held, so the exclusive-or turns them into 1 for held.
    pad->buttons =
        ((uint32_t(pad->raw[ZOPAD_RAW_BUTTONS_HI]) << 8) | pad->raw[ZOPAD_RAW_BUTTONS_LO]) ^
        ZOPAD_ALL_BUTTONS;
    // If last was 3 and buttons is now 6, the changed bits are 5: pressed is 4 and released is 1.
    pad->pressed = pad->buttons & (pad->buttons ^ last);
    pad->released = last & (pad->buttons ^ last);
    pad->lastButtons = pad->buttons;
    if (!sticks) {
        CentreRaw(pad);
        pad->leftX = pad->leftY = pad->rightX = pad->rightY = 0;
        pad->leftFX = pad->leftFY = 0;
        return;
    }
    pad->leftX = pad->raw[ZOPAD_RAW_LEFT_X] - 128;
    // The vertical axes are flipped so that up is positive: raw 0 becomes 128 and raw 255 becomes
    // -127.
    pad->leftY = 128 - pad->raw[ZOPAD_RAW_LEFT_Y];
    pad->rightX = pad->raw[ZOPAD_RAW_RIGHT_X] - 128;
    pad->rightY = 128 - pad->raw[ZOPAD_RAW_RIGHT_Y];
    if (pad->filterDeadZone) {
        ZoPadStickFilter(&pad->leftX, &pad->leftY, pad->filterDeadZone, pad->filterLimit,
                         pad->filterRate, &pad->filterState[0], &pad->filterState[1]);
        ZoPadStickFilter(&pad->rightX, &pad->rightY, pad->filterDeadZone, pad->filterLimit,
                         pad->filterRate, &pad->filterState[2], &pad->filterState[3]);
        // The filtered sticks go back into the raw bytes, so a recording stores what the game saw.
        pad->raw[ZOPAD_RAW_LEFT_X] = uint8_t(pad->leftX + 128);
        pad->raw[ZOPAD_RAW_LEFT_Y] = uint8_t(128 - pad->leftY);
        pad->raw[ZOPAD_RAW_RIGHT_X] = uint8_t(pad->rightX + 128);
        pad->raw[ZOPAD_RAW_RIGHT_Y] = uint8_t(128 - pad->rightY);
    }
    pad->leftFX = Shape(pad->leftX, pad->leftScaleX, pad->leftDeadX);
    pad->leftFY = Shape(pad->leftY, pad->leftScaleY, pad->leftDeadY);
    pad->rightFX = Shape(pad->rightX, pad->rightScaleX, pad->rightDeadX);
    pad->rightFY = Shape(pad->rightY, pad->rightScaleY, pad->rightDeadY);
}

// One step of the set-up machine per update.
void SetUpStep(ZoPad *pad, int portState) {
    // A digital pad goes 1, 2, 3 and back to 0 to be identified again; an analog one goes from 4
    // up to 10. States 2, 4, 6 and 9 issue a request, and the state after each waits for its
    // outcome.
    const int port = pad->port, slot = pad->slot;
    const int request = pad->state == 3 || pad->state == 5 || pad->state == 7 || pad->state == 10
                            ? hw::pad::GetReqState(port, slot)
                            : -1;
    switch (pad->state) {
    case 0: {
        pad->flags &= ~(ZOPAD_ANALOG | ZOPAD_PRESSURE | ZOPAD_VALID);
        int id = hw::pad::InfoMode(port, slot, hw::kPadInfoCurrentId, 0);
        if (id == 0)
            break;
        const int extended = hw::pad::InfoMode(port, slot, hw::kPadInfoExtendedId, 0);
        // An extended id, where there is one, replaces the current id in choosing the path.
        if (extended > 0)
            id = extended;
        pad->padId = id;
        pad->state = id == hw::kPadIdDigital ? 1 : id == hw::kPadIdAnalog ? 4 : ZOPAD_READY;
        break;
    }
    case 1:
        // A controller with an empty mode table cannot be switched, so it is ready as it is.
        pad->state =
            hw::pad::InfoMode(port, slot, hw::kPadInfoModeTable, -1) == 0 ? ZOPAD_READY : 2;
        break;
    case 2:
    case 4:
        // A request that cannot be made or is not accepted leaves the state unchanged, so the next
        // update tries again.
        if (portState == hw::kPadStateStable &&
            hw::pad::SetMainMode(port, slot, kMainAnalog, kModeLock) == 1)
            pad->state++;
        break;
    case 3:
    case 5:
    case 7:
        // Failure steps back to the state that issues the request. Success after state 3 restarts
        // identification, because the controller should now answer with another id; 5 and 7 simply
        // move on.
        if (request == hw::kPadReqFailed)
            pad->state--;
        else if (request == hw::kPadReqDone)
            pad->state = pad->state == 3 ? 0 : pad->state + 1;
        break;
    case 6:
        if (hw::pad::InfoAct(port, slot, -1, 0) == 0)
            pad->state = ZOPAD_READY;
        else if (hw::pad::SetActAlign(port, slot, pad->actAlign) == 1)
            pad->state = 7;
        break;
    case 8:
        // This flag is what lets live sticks be decoded and ZoPadSetVibration act.
        pad->flags |= ZOPAD_ANALOG;
        pad->state = hw::pad::InfoPressMode(port, slot) == 1 ? 9 : ZOPAD_READY;
        break;
    case 9:
        if (hw::pad::EnterPressMode(port, slot) == 1)
            pad->state = 10;
        break;
    case 10:
        if (request == hw::kPadReqFailed) {
            pad->state = 9;
        } else if (request == hw::kPadReqDone) {
            pad->state = ZOPAD_READY;
            pad->flags |= ZOPAD_PRESSURE;
        }
        break;
    default:
        break;
    }
}

void RecordOrReplay(ZoPad *pad, uint32_t remembered) {
    if (!ps2ctl.record || pad->port < 0 || pad->port >= ps2ctl.record->pads)
        return;
    if (ps2ctl.record->mode == ZOPAD_RECORD) {
        // The header's capacity and the buffer's actual room are separate limits, and an entry
        // must lie below both.
        if (ps2ctl.record->index >= ps2ctl.record->capacity ||
            ps2ctl.record->index >= ps2ctl.recordEntries)
            return;
        // A zero in this byte marks an entry without valid data; replay tests the same byte and
        // clears ZOPAD_VALID.
        if (!(pad->flags & ZOPAD_VALID))
            pad->raw[ZOPAD_RAW_BUTTONS_HI] = 0;
        std::memcpy(Entry(ps2ctl.record->index), pad->raw, ZOPAD_RAW_SIZE);
        ps2ctl.record->index++;
        return;
    }
    if (ps2ctl.record->mode != ZOPAD_REPLAY || ps2ctl.recordEntries == 0)
        return;
    pad->flags |= ZOPAD_VALID;
    // The live read has already changed lastButtons. Putting the earlier value back makes the
    // edges compare one replayed entry with the one before it.
    pad->lastButtons = remembered;
    // This must come before the copy below, while buttons still holds the live controller's state.
    if (pad->buttons & ps2ctl.replayAbortMask)
        ps2ctl.replayEnded = 1;
    const uint8_t id = pad->raw[ZOPAD_RAW_ID];
    // With 100 entries and 2 pads, last is 98: the index advances up to 98, then stays there and
    // replayEnded is set. Signed 64-bit arithmetic keeps fewer entries than pads from wrapping.
    const int64_t last = int64_t(ps2ctl.record->entries) - ps2ctl.record->pads;
    uint32_t at = ps2ctl.record->index;
    if (int64_t(at) < last) {
        ps2ctl.record->index++;
    } else {
        ps2ctl.replayEnded = 1;
    }
    if (at >= ps2ctl.recordEntries)
        at = ps2ctl.recordEntries - 1;
    std::memcpy(pad->raw, Entry(at), ZOPAD_RAW_SIZE);
    // The live controller's id is kept; everything else in the raw data comes from the recording.
    pad->raw[ZOPAD_RAW_ID] = id;
    if (pad->raw[ZOPAD_RAW_BUTTONS_HI] == 0)
        pad->flags &= ~ZOPAD_VALID;
    else
        Decode(pad, true);
}

} // namespace

ZoPad *ZoPadOpen(int port, int slot) {
    ZoIopLoadModules();
    auto *pad = static_cast<ZoPad *>(ZO_MALLOC(ZOPAD_OPEN_SIZE));
    if (!pad)
        return nullptr;
    // Only the record part is cleared, so whatever lies beyond ZOPAD_RECORD_SIZE in the allocation
    // starts out undefined.
    std::memset(pad, 0, ZOPAD_RECORD_SIZE);
    pad->port = port;
    pad->slot = slot;
    pad->leftScaleX = pad->leftScaleY = pad->rightScaleX = pad->rightScaleY = 1.0f;
    pad->leftDeadX = pad->leftDeadY = pad->rightDeadX = pad->rightDeadY = 0.1f;
    std::memcpy(pad->actAlign, kAlign, sizeof kAlign);
    if (hw::pad::PortOpen(port, slot, AlignedWork(pad)) != 1) {
        ZO_FREE(pad);
        return nullptr;
    }
    return pad;
}

void ZoPadClose(ZoPad *pad) {
    // The port must be closed before the memory goes, since the library was given a work area
    // inside it.
    hw::pad::PortClose(pad->port, pad->slot);
    ZO_FREE(pad);
}

int ZoPadUpdate(ZoPad *pad) {
    // Taken before any branch below can change lastButtons, because replay needs the value from
    // the previous update.
    const uint32_t remembered = pad->lastButtons;
    const int portState = hw::pad::GetState(pad->port, pad->slot);
    if (portState == hw::kPadStateDisconnected) {
        if (pad->flags & ZOPAD_VALID)
            ZO_DEBUGMSG("Disconnected");
        ResetRecord(pad);
    } else if (pad->state < ZOPAD_READY) {
        SetUpStep(pad, portState);
    } else if (portState == hw::kPadStateStable || portState == hw::kPadStateFindCtp1) {
        // A read that returns nothing is an update without valid data, not
        // every button held down.
        if (hw::pad::Read(pad->port, pad->slot, pad->raw) < 1) {
            pad->flags &= ~ZOPAD_VALID;
        } else {
            Decode(pad, pad->flags & ZOPAD_ANALOG);
            pad->flags |= ZOPAD_VALID;
            // The upper four bits of the raw id show a controller that has fallen back to digital.
            // The reset drops the data just decoded, and this update reports no valid input.
            if ((pad->flags & ZOPAD_ANALOG) && (pad->raw[ZOPAD_RAW_ID] >> 4) == hw::kPadIdDigital) {
                ZO_DEBUGMSG("Unexpected Pad Type Change - re-initialising");
                ResetRecord(pad);
            }
        }
    }
    // This also zeroes lastButtons, so a button held through a dropout counts as newly pressed at
    // the next valid read.
    if (!(pad->flags & ZOPAD_VALID))
        ClearInput(pad);
    // Called even when the controller gave nothing, so that a recording keeps one entry per
    // update.
    RecordOrReplay(pad, remembered);
    return pad->flags & ZOPAD_VALID;
}

void ZoPadSetVibration(ZoPad *pad, int small, int large) {
    if (!(pad->flags & ZOPAD_ANALOG))
        return;
    // The small motor is only on or off, while the large one takes the low 8 bits of its value:
    // 256 would become 0.
    pad->actValues[0] = small > 0 ? 1 : 0;
    pad->actValues[1] = uint8_t(large);
    hw::pad::SetActDirect(pad->port, pad->slot, pad->actValues);
}

int ZoPadAxisDeadZoneCentred(int value, int deadZone) {
    if (value > -deadZone && value < deadZone)
        return 0;
    // Shifting by the dead zone makes output start from 0 at its edge, and the division stretches
    // the rest. With a zone of 28, 100 becomes 72 * 255 / 227 = 80. A zone of 255 would divide by
    // zero.
    value += value > 0 ? -deadZone : deadZone;
    return value * 255 / (255 - deadZone);
}

int ZoPadAxisDeadZone(int raw, int deadZone) {
    return ZoPadAxisDeadZoneCentred(raw - 128, deadZone);
}

int ZoPadStickFilter(int *x, int *y, int deadZone, int limit, int rate, int8_t *stateX,
                     int8_t *stateY) {
    const int sx = *stateX, sy = *stateY;
    // The state drifts towards the opposite of the stick's position, so a positive product means
    // the stick has swung to the other side, as it does when springing back.
    const int dot = sx * *x + sy * *y;
    int x2 = *x, y2 = *y;
    if (dot > 0 && limit != 0) {
        // Takes out the part of the movement that lies along the state. With limit 50, state (-50,
        // 0) and stick (-20, 0), k is 1000 / 2500 = 0.4 and x2 is 0, so the rebound falls in the
        // dead zone.
        const float k = float(dot) / float(limit * limit);
        x2 = int(float(*x) - float(sx) * k);
        y2 = int(float(*y) - float(sy) * k);
    }
    if (x2 * x2 + y2 * y2 < deadZone * deadZone)
        *x = *y = 0;
    int clamped = 0;
    int8_t *states[2] = {stateX, stateY};
    // Read after the dead-zone test, so a suppressed rebound pulls the state towards 0.
    const int values[2] = {*x, *y};
    for (int i = 0; i < 2; i++) {
        const int s = *states[i];
        const float t = float((-values[i] - s) * rate);
        float n = float(s) + t / 128.0f;
        // A shrinking state moves at a quarter of the speed, so it outlasts the rebound. At rate
        // 16, state -50 with the stick at 0 would reach -43.75, but is redone as -48.44 and stored
        // as -48.
        if (std::fabs(n) < float(std::abs(s)))
            n = float(s) + t / 512.0f;
        int v = int(n);
        const int bound = limit < 0 ? -limit : limit;
        if (v > bound || v < -bound) {
            v = v > bound ? bound : -bound;
            clamped = i == 1;
        }
        *states[i] = int8_t(v);
    }
    return clamped;
}

void ZoPadRecordInit(const char *name, int mode, int frames, void *buffer, int pads) {
    // A buffer already in use is kept and the new one ignored until ZoPadRecordStop is called.
    if (!ps2ctl.record)
        ps2ctl.record = static_cast<ZoPadRecordHeader *>(buffer);
    if (!ps2ctl.record)
        return;
    const uint32_t room = uint32_t(pads > 0 ? pads : 1) * uint32_t(frames > 0 ? frames : 0);
    std::memset(ps2ctl.record, 0, room * ZOPAD_RAW_SIZE);
    ps2ctl.replayEnded = 0;
    ps2ctl.record->capacity = uint32_t(frames - pads);
    ps2ctl.record->pads = int16_t(pads);
    // The buffer holds room x 20 bytes after its header.
    ps2ctl.recordEntries = room;
    if (name && mode == ZOPAD_REPLAY) {
        const int loaded = ZoFileLoadBuffer(name, ps2ctl.record, int(room * ZOPAD_RAW_SIZE));
        if (loaded <= 0)
            ps2ctl.replayEnded = 1;
        // The file's header is not trusted: entries beyond what was loaded
        // and pads beyond the caller's count are cut.
        const int body = loaded - int(sizeof(ZoPadRecordHeader));
        const uint32_t present = body > 0 ? uint32_t(body) / ZOPAD_RAW_SIZE : 0;
        // A file shorter than the header may have filled only part of it, so the whole header is
        // cleared.
        if (loaded < int(sizeof(ZoPadRecordHeader)))
            std::memset(ps2ctl.record, 0, sizeof(ZoPadRecordHeader));
        if (ps2ctl.record->entries > present)
            ps2ctl.record->entries = present;
        if (ps2ctl.record->pads > pads || ps2ctl.record->pads < 0)
            ps2ctl.record->pads = int16_t(pads);
    }
    if (ps2ctl.record->pads == 0)
        ps2ctl.record->pads = 1;
    // Set after the load, which overwrites the header with the file's own mode and index.
    ps2ctl.record->mode = int16_t(mode);
    ps2ctl.record->index = 0;
}

void ZoPadRecordSave(const char *name) {
    if (!ps2ctl.record || !name || ps2ctl.record->mode != ZOPAD_RECORD)
        return;
    const uint32_t pads = uint32_t(ps2ctl.record->pads);
    const uint32_t index = ps2ctl.record->index;
    // With 2 pads and an index of 1200, entries is 1198, yet the file receives 1200 entries if the
    // buffer holds that many.
    const uint32_t entries = index >= pads ? index - pads : 0;
    ps2ctl.record->entries = entries;
    // The file's header holds the index as replay counts it; recording goes
    // on from where it was.
    ps2ctl.record->index = entries;
    if (ZoFileHandle f = ZoFileOpen(name, 1)) {
        const uint32_t written =
            entries + pads <= ps2ctl.recordEntries ? entries + pads : ps2ctl.recordEntries;
        ZoFileWrite(f, ps2ctl.record, int(sizeof(ZoPadRecordHeader) + written * ZOPAD_RAW_SIZE));
        ZoFileClose(f);
    }
    ps2ctl.record->index = index;
}

void ZoPadRecordStop() {
    // The buffer is only forgotten, not freed; it remains the caller's.
    ps2ctl.record = nullptr;
    ps2ctl.recordEntries = 0;
}

int ZoPadRecordGetFrame() {
    // The index counts entries, so with two pads it grows by two for each frame.
    return ps2ctl.record ? int(ps2ctl.record->index) : 0;
}

void ZoPadRecordSetFrame(int index) {
    // No range check is made here: an index too large stops recording, and replay falls back to
    // the buffer's last entry.
    if (ps2ctl.record)
        ps2ctl.record->index = uint32_t(index);
}

int ZoPadReplayAtEnd() {
    // This follows the index and can turn false again after ZoPadRecordSetFrame, whereas
    // replayEnded, also set by an abort or a failed load, stays set until the next
    // ZoPadRecordInit.
    return ps2ctl.record && ps2ctl.record->mode == ZOPAD_REPLAY &&
                   int64_t(ps2ctl.record->index) >=
                       int64_t(ps2ctl.record->entries) - ps2ctl.record->pads
               ? 1
               : 0;
}

int ZoPadReplayEnded() {
    return ps2ctl.replayEnded;
}

void ZoPadSetReplayAbortMask(uint32_t mask) {
    ps2ctl.replayAbortMask = mask;
}

void ZoPadPlatformOpen(ZoPad *) {}

void ZoPadPlatformInit(ZoPad *pad) {
    // A dead zone of 0 switches the stick filter off in Decode.
    pad->filterDeadZone = 0;
}

void ZoPadPlatformClose(ZoPad *) {}

int ZoLanguageFromSystem() {
    ZoLanguage = hw::pad::SystemLanguage();
    return ZoLanguage;
}
