#pragma once
// Controllers: one record per port and slot, updated once per frame, with
// the button word and its edges, centred integer and float sticks, vibration
// and a recording of every frame's raw data that can be replayed in its place.
#include <cstddef>
#include <cstdint>

#include "zopadbuttons.h"

constexpr int ZOPAD_RAW_SIZE = 20;
constexpr int ZOPAD_WORK_SIZE = 1280;
constexpr int ZOPAD_RECORD_SIZE = 1440; // the work area and the fields
constexpr int ZOPAD_OPEN_SIZE = 3488;

// flags
constexpr uint8_t ZOPAD_ANALOG = 1;   // analog set-up complete: sticks and vibration live
constexpr uint8_t ZOPAD_PRESSURE = 2; // pressure mode on
constexpr uint8_t ZOPAD_VALID = 4;    // data valid in this update

constexpr int ZOPAD_READY = 11;

// Raw data bytes.
enum ZoPadRaw : int {
    ZOPAD_RAW_STATUS = 0,
    ZOPAD_RAW_ID = 1,
    ZOPAD_RAW_BUTTONS_HI = 2,
    ZOPAD_RAW_BUTTONS_LO = 3,
    ZOPAD_RAW_RIGHT_X = 4,
    ZOPAD_RAW_RIGHT_Y = 5,
    ZOPAD_RAW_LEFT_X = 6,
    ZOPAD_RAW_LEFT_Y = 7,
    ZOPAD_RAW_PRESSURE = 8,
};

struct ZoPad {
    uint8_t work[ZOPAD_WORK_SIZE];
    int32_t port;
    int32_t slot;
    int32_t state;
    int32_t padId;
    int32_t leftX, leftY, rightX, rightY;
    float leftFX, leftFY;
    float leftScaleX, leftScaleY;
    float leftDeadX, leftDeadY;
    float rightFX, rightFY;
    float rightScaleX, rightScaleY;
    float rightDeadX, rightDeadY;
    uint8_t actValues[6];
    uint8_t actAlign[6];
    uint32_t buttons;
    uint32_t lastButtons;
    uint32_t pressed;
    uint32_t released;
    uint8_t flags;
    int8_t filterState[4];
    int8_t filterDeadZone;
    int8_t filterLimit;
    int8_t filterRate;
    uint8_t spare;
    uint8_t raw[ZOPAD_RAW_SIZE];
    uint8_t tail[ZOPAD_RECORD_SIZE - 1417];
};
static_assert(offsetof(ZoPad, port) == 1280, "pad record layout");
static_assert(offsetof(ZoPad, actValues) == 1360, "pad record layout");
static_assert(offsetof(ZoPad, buttons) == 1372, "pad record layout");
static_assert(offsetof(ZoPad, flags) == 1388, "pad record layout");
static_assert(offsetof(ZoPad, raw) == 1397, "pad record layout");
static_assert(sizeof(ZoPad) == ZOPAD_RECORD_SIZE, "pad record layout");

// The recording buffer and file: a 16-byte header, then 20-byte entries.
struct ZoPadRecordHeader {
    uint32_t index;   // entries written (recording) or used (replay)
    int16_t mode;     // 1 record, 2 replay
    int16_t pads;     // pads of ports 0 .. pads-1 take part
    uint32_t entries; // entries for replay
    uint32_t capacity;
};
static_assert(sizeof(ZoPadRecordHeader) == 16, "pad recording header layout");

constexpr int ZOPAD_RECORD = 1;
constexpr int ZOPAD_REPLAY = 2;

extern int &ZoLanguage;

ZoPad *ZoPadOpen(int port, int slot);
void ZoPadClose(ZoPad *pad);
int ZoPadUpdate(ZoPad *pad);
void ZoPadSetVibration(ZoPad *pad, int small, int large);
int ZoPadAxisDeadZone(int raw, int deadZone);
int ZoPadAxisDeadZoneCentred(int value, int deadZone);
int ZoPadStickFilter(int *x, int *y, int deadZone, int limit, int rate, int8_t *stateX,
                     int8_t *stateY);

void ZoPadRecordInit(const char *name, int mode, int frames, void *buffer, int pads);
void ZoPadRecordSave(const char *name);
void ZoPadRecordStop();
int ZoPadRecordGetFrame();
void ZoPadRecordSetFrame(int index);
int ZoPadReplayAtEnd();
int ZoPadReplayEnded();
void ZoPadSetReplayAbortMask(uint32_t mask);

ZoPad *ZoPadCreate(int port, int slot);
void ZoPadDestroy(ZoPad *pad);
void ZoPadPlatformOpen(ZoPad *pad);
void ZoPadPlatformInit(ZoPad *pad);
void ZoPadPlatformClose(ZoPad *pad);

int ZoLanguageFromSystem();
