#pragma once
// The "Prelight Editor": picks, locks, moves, aims and tunes the prelight
// lights of a light set of the level scene with live relighting, sets the
// scene's gamma, brightness and ambient, and saves every light set with
// those settings in the light file.
#include <cstdint>

struct ZoPad;
struct ZoVec;
struct EditorDescriptor;
struct ZoPrelitLight;

constexpr float PRELIT_PITCH_LIMIT = 16384.0f;

struct PrelitEntry {
    int32_t index; // -1: cleared
    ZoPrelitLight *light;
    uint16_t yaw, pitch;
};

// "Prelight Editor", id "prli"; registered by no one.
EditorDescriptor *edprelitDescriptor();

void edprelitReset(); // no context, no table, no menus
void edprelitInit();
void edprelitEnter();
void edprelitLeave();
int edprelitUpdate(ZoPad *pad, float seconds);
void edprelitDraw(int a, int b);
int edprelitSaveFile(const char *name);
void edprelitSetLight(int index, const ZoVec *position);
// "%s\%s.%s" from the level directory and name overrides (else "." and
// "prelight") and "lit".
void edprelitFileName(char *out, int size);

// For the menus and tests.
int edprelitLightSet();
int edprelitLightCount();
const PrelitEntry *edprelitEntry(int i); // null out of range
int edprelitCurrent();
int edprelitLocked();
int edprelitYaw();
int edprelitPitch();
void edprelitSceneSettings(float *gamma, float *brightness, float *ambient);
void *edprelitOpenMenu(); // the open menu, or null
