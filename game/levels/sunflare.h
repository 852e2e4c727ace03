#pragma once
// Sun glints on a polished moving object: the level scene's "sunflare"
// special drawn along the object's "carshine" paths as the object turns
// against the sun, with a short streak quad through each glint.
#include <cstdint>

#include "zomath.h"
#include "zospecial.h"

struct ZoGScn;
struct ZoGScnSpline;

constexpr int SUNFLARE_PATHS = 32;
constexpr int SUNFLARE_VERTICES = 4 * SUNFLARE_PATHS;

struct SunFlareState {
    ZoHSpecial flare;                    // empty while "sunflare" is not found
    ZoGScnSpline *paths[SUNFLARE_PATHS]; // the object scene's glint paths
    int32_t pathCount;
    int32_t prepared; // paths looked up since the reset
    ZoVec sun;        // normalised in place by every draw
};
extern SunFlareState SunFlare;
void SunFlareStateReset(); // the program's start state

// Per level, after the level scene is loaded.
void SunFlareReset();
// This frame's glints and streaks for the object at m whose scene holds the paths.
void SunFlareDraw(const VuMtx *m, ZoGScn *scene);

// One glint of a draw: its path, where it sits on it, its strength and the
// flare's matrix (uniform scale of the intensity at the glint).
struct SunFlareGlint {
    int32_t path;
    float t, intensity;
    VuMtx at;
};
struct ZoPrimVtx;
// Whether a heading difference (ZoAngle units, 0..65535) lets a path glint:
// below 45 degrees either way.
int SunFlareHeadingOpen(int delta);
// What a draw would draw: the glints (at most one per path) and four streak
// vertices per glint, positions only; returns the glint count. Prepares the
// paths on the first call after the reset, as the draw does.
int SunFlareGlints(const VuMtx *m, ZoGScn *scene, SunFlareGlint *glints, ZoPrimVtx *vertices);
