// Requests wait until the card machine is idle with a usable card, then run
// one at a time; the menus read the flags and timers.
#include "apisave.h"

#include <cstring>

#include "zosave.h"
#include "zoapi.h"
#include "zoerror.h"
#include "zomem.h"

namespace {

constexpr float kMessageTime = 1.5f;
constexpr int kIdle = 1;
// The state in which Format looks for its result; the other operations look for theirs when the
// machine is idle again.
constexpr int kCardCheck = 3;

ApiSaveState st;

void RunDown(float &first, float &second, float dt) {
    // One timer runs at a time: second starts only on the frame after first has ended. A timer may
    // stop slightly below zero, 0.01 less 0.016 for instance, so the code compares with 0 and
    // never for equality.
    if (first > 0.0f)
        first -= dt;
    else if (second > 0.0f)
        second -= dt;
}

bool Usable(bool needFormatted) {
    const ZoSaveStatusRec &m = ZoSaveStatus;
    // A format passes false, as it must accept a card that is not formatted yet.
    return m.state == kIdle && m.cardType == MC_TYPE_PS2 && (!needFormatted || m.formatted != 0);
}

uint8_t *Alloc(int size) {
    return static_cast<uint8_t *>(ZoMemAllocFileLine(size, __FILE__, __LINE__));
}

void Store(int slotCount, ApiSaveValueFn value, void *gameData, int dataSize, int announce,
           ApiSaveDisplayFn display) {
    (void)slotCount;
    st.valueFn = value;
    st.gameData = static_cast<uint8_t *>(gameData);
    // Rounded down to whole 32-bit words, the unit of the checksum: 1002 becomes 1000, with a
    // buffer of 1004 for the data and the checksum behind it. The game's block is kept by pointer,
    // so it must stay valid while loads and saves can run.
    st.dataSize = dataSize < 0 ? 0 : dataSize & ~3;
    st.saveBuffer = Alloc(st.dataSize + 4);
    st.announceAutosave = announce;
    st.displayFn = display;
}

// kWait leaves the request raised for a later frame, kNoBuffer ends the frame's processing and kGo
// lets the caller start the driver.
enum Start { kWait, kNoBuffer, kGo };

// A load or save request's first step: it waits for a usable card, then shows
// its message; without the game's block it fails at once.
Start StartRequest(float &message, int32_t &request, int32_t &inProgress, int32_t &failed) {
    if (!Usable(true))
        return kWait;
    // Set even when the request fails just below, so the progress screen still has time to show
    // its message.
    message = kMessageTime;
    if (!st.saveBuffer || st.dataSize == 0 || !st.gameData) {
        failed = 1;
        request = inProgress = 0;
        return kNoBuffer;
    }
    return kGo;
}

// 1 when the frame's processing ends here.
bool Load() {
    ZoSaveStatusRec &m = ZoSaveStatus;
    if (st.loadRequest) {
        const Start start =
            StartRequest(st.load.first, st.loadRequest, st.loadInProgress, st.loadFailed);
        if (start != kGo)
            return start == kNoBuffer;
        ZoSaveStartLoad(st.slot, st.saveBuffer, st.dataSize + 4);
        st.loadRequest = 0;
        st.loadCorrupt = 0;
        // The driver returns no value here, so its state tells: still idle right after the start
        // means the operation was not taken.
        if (m.state != kIdle) {
            st.loadInProgress = 1;
            st.loadFailed = 0;
        } else {
            st.loadFailed = 1;
            st.loadInProgress = 0;
        }
    } else if (st.loadInProgress && m.state == kIdle) {
        st.loadInProgress = 0;
        // Every bad outcome also sets lastSlot to -1, so a later autosave request finds no slot to
        // write to.
        if (m.result == ZOSAVE_DAMAGED) {
            st.loadCorrupt = 1;
            m.lastSlot = -1;
        } else if (m.result != ZOSAVE_OK) {
            st.loadFailed = 1;
            m.lastSlot = -1;
        } else {
            uint32_t stored;
            // The load went into saveBuffer, and the game's block is overwritten only once the
            // checksum matches. A corrupt save leaves the running game's data as it was.
            std::memcpy(&stored, st.saveBuffer + st.dataSize, 4);
            if (apisaveChecksum(st.saveBuffer, st.dataSize) == stored) {
                std::memcpy(st.gameData, st.saveBuffer, static_cast<size_t>(st.dataSize));
            } else {
                st.loadCorrupt = 1;
                m.lastSlot = -1;
            }
        }
    }
    return false;
}

void Autosave() {
    const ZoSaveStatusRec &m = ZoSaveStatus;
    if (st.autosaveRequest) {
        // Without a last slot the request is dropped. Otherwise it becomes pending and waits out
        // the 1.5 delay.
        if (m.lastSlot != -1) {
            st.autosaveNoticeShown = 1;
            st.autosaveDelay = kMessageTime;
            st.autosavePending = 1;
        }
        st.autosaveRequest = 0;
    } else if (st.autosavePending && !st.saveRequest && !st.saveInProgress &&
               st.autosaveDelay <= 0.0f) {
        // autosavePending stays set until the save ends, and the tests on saveRequest and
        // saveInProgress keep it from being raised twice meanwhile.
        st.saveRequest = 1;
        st.slot = m.lastSlot;
    }
}

bool Save() {
    ZoSaveStatusRec &m = ZoSaveStatus;
    if (st.saveRequest) {
        const Start start =
            StartRequest(st.save.first, st.saveRequest, st.saveInProgress, st.saveFailed);
        if (start != kGo)
            return start == kNoBuffer;
        uint32_t value = st.valueFn ? st.valueFn() : 0xFFFFFFFFu;
        // With slot -1 the driver is not started, so the machine stays idle and the test below
        // records a failure.
        if (st.slot != -1) {
            // The data is copied first, so the game may go on changing its block during the write
            // and the checksum still fits what is written.
            std::memcpy(st.saveBuffer, st.gameData, static_cast<size_t>(st.dataSize));
            uint32_t sum = apisaveChecksum(st.saveBuffer, st.dataSize);
            std::memcpy(st.saveBuffer + st.dataSize, &sum, 4);
            ZoSaveStartSave(st.slot, st.saveBuffer, st.dataSize + 4, value);
        }
        st.saveRequest = 0;
        if (m.state == kIdle) {
            st.saveFailed = 1;
            m.lastSlot = -1;
            st.saveInProgress = 0;
        } else {
            st.saveInProgress = 1;
            st.saveFailed = 0;
        }
        // The save that follows a format has now started; left set, formatDone would make the save
        // screen raise it again.
        st.formatDone = 0;
    } else if (st.saveInProgress && m.state == kIdle) {
        st.saveInProgress = 0;
        if (m.result != ZOSAVE_OK) {
            st.saveFailed = 1;
            m.lastSlot = -1;
            st.autosaveNoticeShown = 0;
            st.autosavePending = 0;
        }
        // Reached with autosavePending still set only if the save worked, so the closing notice is
        // timed for successful autosaves alone.
        if (st.autosavePending) {
            st.autosavePending = 0;
            st.autosaveNotice = kMessageTime;
        }
    }
    return false;
}

void Delete() {
    const ZoSaveStatusRec &m = ZoSaveStatus;
    if (st.deleteRequest) {
        if (!Usable(true))
            return;
        ZoSaveStartDelete(st.slot);
        // Counts as failed until the result proves otherwise.
        st.deleteFailed = 1;
        st.deleteRequest = 0;
        st.del.first = kMessageTime;
        st.deleteInProgress = 1;
    } else if (st.deleteInProgress && m.state == kIdle) {
        st.deleteInProgress = 0;
        st.deleteFailed = m.result != ZOSAVE_OK ? 1 : 0;
    }
}

void Format() {
    const ZoSaveStatusRec &m = ZoSaveStatus;
    if (st.formatRequest) {
        if (!Usable(false))
            return;
        ZoSaveStartFormat();
        st.formatInProgress = 1;
        st.format.first = kMessageTime;
        st.formatRequest = st.formatFailed = st.formatDone = 0;
    } else if (st.formatInProgress && m.state == kCardCheck) {
        if (m.result != ZOSAVE_OK)
            st.formatFailed = 1;
        else
            st.formatDone = 1;
        st.formatInProgress = 0;
    }
}

} // namespace

ApiSaveState &ApiSave = st;

void apisaveReset() {
    // The buffer pointers become null, so a load or save requested before the next init fails at
    // once on a usable card.
    st = ApiSaveState{};
    st.slotCount = 3;
}

uint32_t apisaveChecksum(const void *data, int size) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    uint32_t sum = 0;
    // Adds whole 32-bit words and wraps on overflow: 1, 2 and 0xFFFFFFFF give 2. Up to three bytes
    // at the end are left out, and memcpy allows data of any alignment.
    for (int i = 0; i + 4 <= size; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        sum += w;
    }
    return sum;
}

void apisaveInit(int slotCount, ApiSaveValueFn value, void *gameData, int dataSize, int announce,
                 ApiSaveDisplayFn display) {
    Store(slotCount, value, gameData, dataSize, announce, display);
    st.slotCount = slotCount < 7 ? slotCount : 6;
}

int apisaveInitEx(int slotCount, ApiSaveValueFn value, void *gameData, int dataSize,
                  int secondBlock, int secondSize, int announce, ApiSaveDisplayFn display) {
    Store(slotCount, value, gameData, dataSize, announce, display);
    st.secondBuffer = Alloc((secondSize < 0 ? 0 : secondSize) + 4);
    // A second block lowers the limit from 6 slots to 5. Asking for 6 with one gives 5 and returns
    // 0 to report the cut.
    int limit = secondBlock ? 5 : 6;
    st.slotCount = slotCount <= limit ? slotCount : limit;
    return slotCount <= limit ? 1 : 0;
}

void apisaveUpdate() {
    // The driver runs first, so the requests below see this frame's state. cardChanged is only
    // ever raised here and stays set until a menu takes it.
    ZoSaveUpdate();
    if (ZoSaveStatus.changed)
        st.cardChanged = 1;
    apisaveProcess();
}

void apisaveProcess() {
    float dt = ZoFrameGetDelta();
    RunDown(st.load.first, st.load.second, dt);
    RunDown(st.save.first, st.save.second, dt);
    RunDown(st.format.first, st.format.second, dt);
    RunDown(st.del.first, st.del.second, dt);
    // The old value is needed to catch the frame in which the notice runs out; a test for zero
    // alone would also hold when no notice was running.
    float notice = st.autosaveNotice;
    RunDown(st.autosaveDelay, st.autosaveNotice, dt);
    if (notice > 0.0f && st.autosaveNotice <= 0.0f)
        st.autosaveNoticeShown = 0;
    ZoSaveStatusRec &m = ZoSaveStatus;
    if (m.cardType != MC_TYPE_PS2)
        st.formatDone = 0;
    // Handled before Autosave(), so a pending autosave for the lost slot is cancelled before it
    // can raise a save. save.second makes the removed-card screen show the failure first.
    if (m.slotLost) {
        if (st.autosavePending)
            st.save.second = kMessageTime;
        st.autosavePending = 0;
        st.autosaveDisabledNotice = 1;
        st.autosaveNoticeShown = 0;
        st.autosaveRequest = 0;
        st.autosaveDelay = st.autosaveNotice = 0.0f;
    }
    // The order is the priority: load, autosave and save, delete, format. An operation that takes
    // the machine out of idle makes the later ones wait, as Usable then fails for them.
    if (Load())
        return;
    Autosave();
    if (Save())
        return;
    Delete();
    Format();
}
