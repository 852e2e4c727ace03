// The VFX editor while a VFX is open: the preview in front of the frozen
// camera, the pad on the time line and on the selected key, the help texts,
// the panel with the key markers and the cut-scene check report.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edtools/edman.h"
#include "gcutscn.h"
#include "gameapi/vfx/vfx_ed.h"
#include "gameapi/vfx/vfx_ed_local.h"
#include "gameapi/vfx/vfx_local.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zoplane.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"

namespace {

// Upper bound on the search distance in Closest: a key this far or further from the given time is
// never picked.
constexpr float kFar = 99999.9f;

// Angles count 65536 to a full turn. The mask wraps negative and large angles into one turn, and
// the shift halves the result, so the table index stays within 0 to 32767.
float Sin(int a) {
    return ZoSinTable[(uint32_t(a) & 0xFFFF) >> 1];
}
// A quarter turn is 16384, so the cosine comes from the sine table a quarter turn further on; the
// mask in Sin handles the wrap.
float Cos(int a) {
    return Sin(a + 16384);
}

// Fills a 4x4 matrix from a 3x3 block, leaving the last column of the upper rows and the
// translation at zero. The turn matrices pass 0 for the corner and the scale matrices 1; Apply
// puts the key's own last row back, so the corner never reaches a key.
void Rows(VuMtx &m, const float r[3][3], float diagonalW) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            m.m[i][j] = r[i][j];
        m.m[i][3] = 0.0f;
    }
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    m.m[3][3] = diagonalW;
}

// Apply's callers address this table by number. Entries 0 to 5 are small turns, in opposing pairs
// about Y, Z and X; 6 to 11 are quarter turns in the same axis order; 12 enlarges and 13 shrinks.
// Changing the order here means changing the indices in Move and Rotate too.
void BuildEditMatrices() {
    // 364 of 65536 is about 2 degrees, the step for each update in which the stick is pushed far
    // enough.
    const float c = Cos(364), s = Sin(364);
    const float q1 = Sin(16384), q0 = Cos(16384);
    const float e[12][3][3] = {
        {{c, 0, s}, {0, 1, 0}, {-s, 0, c}},     {{c, 0, -s}, {0, 1, 0}, {s, 0, c}},
        {{c, -s, 0}, {s, c, 0}, {0, 0, 1}},     {{c, s, 0}, {-s, c, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, c, s}, {0, -s, c}},     {{1, 0, 0}, {0, c, -s}, {0, s, c}},
        {{q0, 0, q1}, {0, 1, 0}, {-q1, 0, q0}}, {{q0, 0, -q1}, {0, 1, 0}, {q1, 0, q0}},
        {{q0, -q1, 0}, {q1, q0, 0}, {0, 0, 1}}, {{q0, q1, 0}, {-q1, q0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, q0, q1}, {0, -q1, q0}}, {{1, 0, 0}, {0, q0, -q1}, {0, q1, q0}},
    };
    for (int i = 0; i < 12; i++)
        Rows(VfxEd.editMatrices[i], e[i], 0.0f);
    const float up[3][3] = {{1.05f, 0, 0}, {0, 1.05f, 0}, {0, 0, 1.05f}};
    const float down[3][3] = {{0.95f, 0, 0}, {0, 0.95f, 0}, {0, 0, 0.95f}};
    Rows(VfxEd.editMatrices[12], up, 1.0f);
    Rows(VfxEd.editMatrices[13], down, 1.0f);
}

VuVec Cross(const VuVec &a, const VuVec &b) {
    return VuVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Derives the directions for moving a key from the current camera's view direction, falling back
// to +Z when there is no camera. They are computed on enter, which suits a view that stays frozen
// while the editor runs.
void BuildMoveDirections() {
    VuVec d{0, 0, 1, 0};
    if (const ZoCamera *cam = ZoCameraGetCurrent()) {
        d = VuVec{cam->mtx.m[2][0], cam->mtx.m[2][1], cam->mtx.m[2][2], 0.0f};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A zero-length direction is left as it is, so there is no division by zero.
        if (len > 0.0f) {
            d.x /= len;
            d.y /= len;
            d.z /= len;
        }
    }
    VfxEd.moveUp = VuVec{0, 1, 0, 0};
    // Crossing with world up keeps both right and forward level, however the camera is pitched.
    // For a view along (0,0,1), right becomes (1,0,0) and forward (0,0,1).
    VfxEd.moveRight = Cross(VfxEd.moveUp, d);
    VfxEd.moveForward = Cross(VfxEd.moveRight, VfxEd.moveUp);
}

// Returns null when no VFX is open or when the index is outside its keys, -1 being the value for
// no selection. The pointer goes straight into the description's key array, so writes through it
// change the open VFX.
VfxKey *Selected() {
    VfxDescription *d = VfxEd.current;
    if (!d || VfxEd.selectedKey < 0 || VfxEd.selectedKey >= d->numKeys)
        return nullptr;
    return &d->keys[VfxEd.selectedKey];
}

// K = E x K with K's translation row held at the key origin for the product.
void Apply(VfxKey &k, int e) {
    const VuMtx &E = VfxEd.editMatrices[e];
    VuMtx K = k.matrix;
    const VuVec o = VfxEd.keyOrigin;
    K.m[3][0] = o.x;
    K.m[3][1] = o.y;
    K.m[3][2] = o.z;
    K.m[3][3] = o.w;
    VuMtx r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float v = 0.0f;
            for (int n = 0; n < 4; n++)
                v += E.m[i][n] * K.m[n][j];
            r.m[i][j] = v;
        }
    // The key's own last row goes back in, so a turn or scale never moves the key. With E on the
    // left and translations in the last row, the turn is about the key's own axes, not those of
    // the preview.
    for (int j = 0; j < 4; j++)
        r.m[3][j] = k.matrix.m[3][j];
    k.matrix = r;
}

// The key of the least distance (away gives it from a key's time), the
// first of equals; with ahead only those at a distance above 0 count.
template <class Away> int Closest(const VfxDescription &d, bool ahead, Away away) {
    int best = -1;
    float bestD = kFar;
    for (int i = 0; i < d.numKeys; i++) {
        const float dist = away(d.keys[i].time);
        // The strict comparison keeps the earlier index when two keys are equally far away.
        if ((!ahead || dist > 0.0f) && dist < bestD) {
            bestD = dist;
            best = i;
        }
    }
    // Still -1 when there are no keys or none qualifies; the callers test for it.
    return best;
}

int Nearest(const VfxDescription &d, float t) {
    return Closest(d, false, [t](float at) { return std::fabs(t - at); });
}

// Keys at exactly t have distance 0 and are skipped. With keys at 1, 2, 2 and 5 and t = 2, this
// gives index 0 and Next gives index 3; the two keys at 2 are reached through Cycle instead.
int Previous(const VfxDescription &d, float t) {
    return Closest(d, true, [t](float at) { return t - at; });
}

int Next(const VfxDescription &d, float t) {
    return Closest(d, true, [t](float at) { return at - t; });
}

// Selects among the keys sharing the time nearest to the cursor, and snaps the cursor to that
// time. tk is the time of the key selected so far, or -1 for none.
void Cycle(const VfxDescription &d, float tk, int step) {
    const int near = Nearest(d, VfxEd.time);
    if (near < 0)
        return;
    const float T = d.keys[near].time;
    int n = 0;
    for (int i = 0; i < d.numKeys; i++)
        if (d.keys[i].time == T)
            n++;
    // The index steps only if the selected key already sits at this time; otherwise the press just
    // selects there. With three keys at 2.0 and index 2, a step of 1 gives 3, which wraps to 0;
    // from 0, a step of -1 wraps to 2.
    int index = VfxEd.sameTimeIndex;
    if (T == tk)
        index += step;
    if (index >= n)
        index = 0;
    if (index < 0)
        index = n - 1;
    VfxEd.sameTimeIndex = int16_t(index);
    // The index counts only keys at time T, so it is turned back into a position in the whole key
    // array here.
    for (int i = 0, seen = 0; i < d.numKeys; i++)
        if (d.keys[i].time == T && seen++ == index) {
            VfxEd.selectedKey = int16_t(i);
            break;
        }
    VfxEd.time = T;
}

// Selects a key outright and brings the cursor to it. A negative index, meaning the search found
// nothing, leaves the selection and the cursor alone.
void Pick(const VfxDescription &d, int k) {
    if (k < 0)
        return;
    VfxEd.sameTimeIndex = 0;
    VfxEd.selectedKey = int16_t(k);
    VfxEd.time = d.keys[k].time;
}

// Moves the cursor, selects keys and drags the selected one. The cursor moves first, so the
// selection and dragging below work with its new time.
void TimeLine(ZoPad *pad, int sx, float tk) {
    VfxDescription *d = VfxEd.current;
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    // Speed follows the visible length: with a 10 second line and the stick at 100, the cursor
    // moves 0.1 seconds per update.
    VfxEd.time += VfxEd.timelineLength * float(sx) * 0.0001f;
    if (VfxEd.time < 0.0f)
        VfxEd.time = 0.0f;
    // The cursor may run 5 seconds past the end, which leaves room to drag a key beyond the
    // current duration. With no VFX open the limit is 5 seconds.
    const float end = (d ? d->duration : 0.0f) + 5.0f;
    if (VfxEd.time > end)
        VfxEd.time = end;
    // The visible length grows with the cursor so that the cursor stays on the line.
    if (VfxEd.time > VfxEd.timelineLength)
        VfxEd.timelineLength = VfxEd.time;
    VfxKey *k = Selected();
    // Order matters for CROSS: the update of the press selects a key and snaps the cursor to its
    // time, and the later updates, with the button only held, reach the drag branch. The drag
    // therefore starts from the key's own time.
    if (d && d->numKeys > 0 && (pressed & (ZOPAD_CROSS | ZOPAD_DOWN)))
        Cycle(*d, tk, 1);
    else if (d && d->numKeys > 0 && (pressed & ZOPAD_UP))
        Cycle(*d, tk, -1);
    else if (d && k && (pressed & ZOPAD_LEFT))
        Pick(*d, Previous(*d, tk));
    else if (d && k && (pressed & ZOPAD_RIGHT))
        Pick(*d, Next(*d, tk));
    else if (d && k && (held & ZOPAD_CROSS)) {
        k->time = VfxEd.time;
        // Dragging past the end lengthens the VFX; dragging back does not shorten it here.
        if (VfxEd.time > d->duration)
            d->duration = VfxEd.time;
    }
    // Zoom by one percent per update: R2 shows less time and R1 more. The tests come before the
    // change, so the length can end slightly beyond 0.1 or 120.
    if ((held & ZOPAD_R2) && VfxEd.timelineLength > 0.1f)
        VfxEd.timelineLength -= VfxEd.timelineLength * 0.01f;
    if ((held & ZOPAD_R1) && VfxEd.timelineLength < 120.0f)
        VfxEd.timelineLength += VfxEd.timelineLength * 0.01f;
}

// Reset, scaling and sliding exclude each other within one update, in that order of priority.
void Move(ZoPad *pad, VfxKey &k, int sx, int sy) {
    const uint32_t held = pad->buttons;
    if ((held & ZOPAD_L1) && (held & ZOPAD_R1)) {
        k.matrix.m[3][0] = k.matrix.m[3][1] = k.matrix.m[3][2] = 0.0f;
        k.matrix.m[3][3] = 1.0f;
        return;
    }
    // Scaling repeats on every update while held, so it compounds: 20 updates of 1.05 enlarge
    // about 2.65 times. Up then down gives 0.9975, not exactly the starting size.
    if (held & ZOPAD_UP) {
        Apply(k, 12);
        return;
    }
    if (held & ZOPAD_DOWN) {
        Apply(k, 13);
        return;
    }
    // R2 swaps the vertical axis of the stick from height to depth; the horizontal axis keeps
    // moving along moveRight.
    const VuVec &v = (held & ZOPAD_R2) ? VfxEd.moveForward : VfxEd.moveUp;
    // A stick value of 100 moves the key 0.05 units per update. The vertical part is subtracted
    // below because a negative stick value stands for up.
    const float a = float(sy) * 0.0005f, b = float(sx) * 0.0005f;
    k.matrix.m[3][0] += -v.x * a + VfxEd.moveRight.x * b;
    k.matrix.m[3][1] += -v.y * a + VfxEd.moveRight.y * b;
    k.matrix.m[3][2] += -v.z * a + VfxEd.moveRight.z * b;
}

void Rotate(ZoPad *pad, VfxKey &k, int sx, int sy) {
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const bool r2 = held & ZOPAD_R2;
    // Pressing R1 clears the turn but keeps the scale, read from the length of the first row and
    // so taken as uniform. It is floored to two decimals: a length of 1.157 becomes 1.15.
    if (pressed & ZOPAD_R1) {
        const float *r = k.matrix.m[0];
        const float s =
            ZoFloor(100.0f * std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2])) * 0.01f;
        // The reset turns and scales only: the key stays where it is.
        const float t[4] = {k.matrix.m[3][0], k.matrix.m[3][1], k.matrix.m[3][2], 1.0f};
        ZoMtxIdentity(&k.matrix);
        for (int i = 0; i < 3; i++)
            k.matrix.m[i][i] = s;
        std::memcpy(k.matrix.m[3], t, sizeof t);
    }
    // Quarter turns react to the press alone, one for each press, whereas the stick turns below
    // repeat on every update. The two direction pairs are tested separately, so turns about two
    // axes can combine in one update.
    if (pressed & ZOPAD_LEFT)
        Apply(k, r2 ? 8 : 6);
    else if (pressed & ZOPAD_RIGHT)
        Apply(k, r2 ? 9 : 7);
    if (pressed & ZOPAD_UP)
        Apply(k, 10);
    else if (pressed & ZOPAD_DOWN)
        Apply(k, 11);
    // The threshold of 80 is well above the dead zone in Stick, so a slight push while holding L1
    // does not turn the key. The turn has a fixed size; pushing further does not speed it up.
    if (sx < -80)
        Apply(k, r2 ? 2 : 0);
    else if (sx > 80)
        Apply(k, r2 ? 3 : 1);
    if (sy < -80)
        Apply(k, 4);
    else if (sy > 80)
        Apply(k, 5);
}

// Centres a raw axis of 0 to 255 on zero, with a dead zone: raw 159 gives 31 and reads as 0, while
// raw 160 gives 32 and passes unscaled.
int Stick(int raw) {
    const int v = raw - 128;
    return v > 31 || v < -31 ? v : 0;
}

// The colours of the panel by mode: fill, frame, time bar, neutral.
struct PanelColours {
    uint32_t fill, frame, bar, neutral;
};
// Colour words: alpha in the top byte, then blue, green, red.
constexpr uint32_t Word(uint32_t a, uint32_t b, uint32_t g, uint32_t r) {
    return a << 24 | b << 16 | g << 8 | r;
}
// Moving and rotating get darker colours and a grey neutral, so the time line looks inactive while
// the stick edits the key.
PanelColours ColoursOf(int mode) {
    if (mode == 1 || mode == 2)
        return {Word(0x60, 0x10, 0, 0), 0xFF400000, 0xFF400000, 0xFF404040};
    return {Word(0x60, 0x18, 0, 0), 0xFF800000, 0xFFFF0000, 0xFFFFFFFF};
}

// The time line's x for a time, in sixteenths of a pixel.
int TimeX(float t) {
    const float len = VfxEd.timelineLength;
    const float at = len > 0.0f ? 600.0f * t / len : 0.0f;
    // The line starts 20 pixels in and is 600 wide, matching the bar drawn at 320 with width 9600.
    // With a length of 10, time 2.5 lies 150 pixels along, giving 16 * 170 = 2720.
    return 16 * (20 + int(ZoFloor(at)));
}

// The text goes through "%s" so that a percent sign in a VFX or key name is printed and not read
// as a format.
void Text(int x, int y, int align, const char *text) {
    ZoQFntPrintf(VfxEd.font, x, y, align, "%s", text);
}

// Builds the line in steps, each appending at the current end. snprintf always terminates within
// the buffer, so the remaining size stays above zero and a long name is merely cut.
void KeyLine(const VfxDescription &d, int index, uint32_t colour, uint32_t flash) {
    const VfxKey &k = d.keys[index];
    const char *name = VFX_GetKeyRefName(&k);
    if (!name)
        name = "";
    // What the line says of each kind: its label and how its value reads.
    static const struct {
        const char *label, *valueLabel;
        int value; // 0 none, 1 a whole number, 2 two decimals, 3 a count
    } kKinds[] = {{"Particle", " x", 3},       {"PART", " x", 3},
                  {"SFX", " Vol = ", 2},       {"VFX", "", 0},
                  {"Cutscene", " Rate = ", 1}, {"Special", " Duration = ", 1},
                  {"Param", " = ", 2},         {"Callback", " = ", 2}};
    char line[256] = "";
    // The kind indexes kKinds directly, so its rows must stay in the order of the key kinds. A
    // kind outside the range leaves the line empty.
    if (k.kind >= VFXKEY_PARTICLE && k.kind <= VFXKEY_CALLBACK) {
        const auto &w = kKinds[k.kind];
        std::snprintf(line, sizeof line, "Key %d: %s \"%s\"", index, w.label, name);
        const size_t n = std::strlen(line);
        if (w.value == 3)
            std::snprintf(line + n, sizeof line - n, "%s%d", w.valueLabel, VFX_KeyCount(&k));
        else if (w.value == 1)
            std::snprintf(line + n, sizeof line - n, "%s%d", w.valueLabel, int(k.value));
        else if (w.value == 2)
            std::snprintf(line + n, sizeof line - n, "%s%.02f", w.valueLabel, double(k.value));
    }
    if (k.missingName) {
        const size_t n = std::strlen(line);
        std::snprintf(line + n, sizeof line - n, " (MISSING!)");
        // flash is a new random number for each draw, so its lowest bit makes the line flicker
        // between its own colour and red.
        if (flash & 1)
            colour = 0x80000080;
    }
    ZoQFntSetColour(VfxEd.font, colour);
    Text(640, 3440, 0, line);
}

ZoVec Translation(const VuMtx &m) {
    return ZoVec{m.m[3][0], m.m[3][1], m.m[3][2]};
}

} // namespace

// Run before the pad and draw routines: they rely on the font, the move directions and the edit
// matrices set here.
void VFXEd_Enter() {
    VfxEd.font = static_cast<ZoQFnt *>(edmanGetFont());
    ZoCameraGetCurrentCopy(&VfxEd.camera);
    VfxEd.cameraHeld = 1;
    VFXEd_PlacePreview();
    BuildMoveDirections();
    BuildEditMatrices();
}

// Rebuilds the matrix from identity on each call, so no error builds up and switching the spin off
// returns the preview upright.
void VFXEd_PlacePreview() {
    VuMtx &m = VfxEd.previewMatrix;
    ZoMtxIdentity(&m);
    if (VfxEd.spin) {
        // About 2 degrees per call, so a full turn takes about 180 calls.
        VfxEd.spinAngle += 364;
        const int a = VfxEd.spinAngle;
        m.m[0][0] = Cos(a);
        m.m[0][2] = -Sin(a);
        m.m[2][0] = Sin(a);
        m.m[2][2] = Cos(a);
    }
    if (const ZoCamera *cam = ZoCameraGetCurrent()) {
        // Row 3 is the camera's position and row 2 its view direction, which puts the preview
        // previewDistance ahead of the lens. Without a camera it stays at the origin.
        for (int i = 0; i < 3; i++)
            m.m[3][i] = cam->mtx.m[3][i] + cam->mtx.m[2][i] * VfxEd.previewDistance;
        m.m[3][3] = 1.0f;
    }
    // A handle below 0 means no preview is running; otherwise the running VFX is carried along
    // with the matrix.
    if (VfxEd.previewHandle >= 0)
        VFX_SetMatrix(VfxEd.previewHandle, &m);
}

void VFXEd_PadControls(ZoPad *pad) {
    const int sx = Stick(pad->raw[ZOPAD_RAW_LEFT_X]), sy = Stick(pad->raw[ZOPAD_RAW_LEFT_Y]);
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    VfxKey *k = Selected();
    // The mode is worked out afresh on each update, so releasing the shoulder button returns to
    // the time line. It leaves 0 only when a key is selected, which is what allows k to be
    // dereferenced for Move and Rotate.
    VfxEd.padMode = 0;
    if (k) {
        // A mode starts on the update after the press, not on the press itself, and L2 wins if
        // both are held.
        if ((held & ZOPAD_L2) && !(pressed & ZOPAD_L2))
            VfxEd.padMode = 1;
        else if ((held & ZOPAD_L1) && !(pressed & ZOPAD_L1))
            VfxEd.padMode = 2;
    }
    // The cursor is never below 0, so a key dragged along the time line cannot match the -1 used
    // for no selection.
    const float tk = k ? k->time : -1.0f;
    if (VfxEd.padMode == 0)
        TimeLine(pad, sx, tk);
    else if (VfxEd.padMode == 1)
        Move(pad, *k, sx, sy);
    else
        Rotate(pad, *k, sx, sy);

    if (pressed & ZOPAD_SQUARE)
        VFXEd_OpenKeyMenu();
    if (pressed & ZOPAD_SELECT)
        VfxEd.levelHidden = VfxEd.levelHidden ? 0 : 1;
    // The running preview is stopped before the new one starts, because only one handle is kept.
    // The trigger may fail and return a negative handle, hence the second test.
    if ((pressed & ZOPAD_CIRCLE) && VfxEd.current) {
        if (VfxEd.previewHandle >= 0)
            VFX_Stop(VfxEd.previewHandle);
        VfxEd.previewHandle = int16_t(VFX_TriggerByName(VfxEd.current->name, &VfxEd.previewMatrix));
        if (VfxEd.previewHandle >= 0)
            VFX_SetMatrix(VfxEd.previewHandle, &VfxEd.previewMatrix);
    }
    // Leaves the open VFX and goes back to the main menu. This comes last because it clears
    // current and the selection, which the steps above still use.
    if (pressed & (ZOPAD_TRIANGLE | ZOPAD_START)) {
        VfxEd.currentMenu = VfxEd.mainMenu;
        VfxEd.selectedKey = -1;
        VfxEd.editing = 0;
        VfxEd.time = 0.0f;
        VfxEd.current = nullptr;
    }
}

void VFXEd_DrawHelp() {
    ZoQFntPushMode(2);
    ZoQFntPushCoordMode(1);
    ZoQFntSetRenderState(VfxEd.font);
    ZoQFntSetScale(VfxEd.font, 1.0f, 1.0f);
    ZoQFntSetColour(VfxEd.font, 0x80808080);
    if (VfxEd.keyMenu) {
        Text(9920, 240, 1, "TRIANGLE - exit menu");
    } else {
        Text(9920, 240, 1, "TRIANGLE - exit");
        Text(9920, 440, 1, "SQUARE - edit menu");
        Text(9920, 640, 1, "CIRCLE - preview");
        Text(320, 240, 0, VfxEd.levelHidden ? "SELECT - show level" : "SELECT - hide level");
        // The mode hints need a selected key, as the modes themselves do.
        if (Selected()) {
            if (VfxEd.padMode == 1) {
                Text(320, 440, 0, "D-PAD - scale");
                Text(9920, 840, 1, "R2 - depth");
            } else if (VfxEd.padMode == 2) {
                Text(320, 440, 0, "D-PAD - 90 deg rot");
                Text(9920, 840, 1, "R2 - roll");
            } else {
                Text(320, 440, 0, "L1 - rotate");
                Text(320, 640, 0, "L2 - move");
            }
        }
    }
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

void VFXEd_DrawPanel() {
    const int mode = VfxEd.padMode;
    const PanelColours c = ColoursOf(mode);
    // Without a VFX system the panel is still drawn, only with no material.
    VfxSystem *s = VFX_GetSystem();
    ZoRndr2DRect(160, 2400, 9920, 1040, c.fill, s ? s->panelMtl : nullptr);
    ZoRndr2DRectOutline(160, 2400, 9920, 1040, c.frame, nullptr);
    ZoQFntPushMode(2);
    ZoQFntPushCoordMode(1);
    ZoQFntSetRenderState(VfxEd.font);
    ZoQFntSetScale(VfxEd.font, 1.0f, 1.0f);
    ZoQFntSetColour(VfxEd.font, 0x80808080);
    const VfxDescription *d = VfxEd.current;
    // Each way out must pop both font modes, in the reverse order of the pushes.
    if (!d) {
        Text(160, 2560, 0, "No VFX Selected");
        ZoQFntPopCoordMode();
        ZoQFntPopMode();
        return;
    }
    // One random value per draw serves as the colour of whatever is being edited, making it
    // flicker.
    const uint32_t flash = uint32_t(ZoRandMinStd(&VfxEd.randomSeed));
    if (mode == 1)
        Text(160, 2560, 0, "Edit key POSITION (L1+R1 to reset)");
    else if (mode == 2)
        Text(160, 2560, 0, "Edit key ROTATION (L1+R1 to reset)");
    else {
        char title[64];
        std::snprintf(title, sizeof title, "Editing \"%s\"", d->name);
        Text(160, 2560, 0, title);
    }
    Text(9920, 2560, 1, "Seconds");
    ZoRndr2DRectOutline(320, 2720, 9600, 16, c.bar, nullptr);
    const bool timeline = mode != 1 && mode != 2;
    if (timeline) {
        Text(320, 2720, 0, "0.0");
        char len[32];
        std::snprintf(len, sizeof len, "%.02f", double(VfxEd.timelineLength));
        Text(9920, 2720, 1, len);
    }
    for (int i = 0; i < d->numKeys; i++) {
        const VfxKey &k = d->keys[i];
        // Keys at or beyond the visible end are left out instead of being drawn past the bar.
        if (!(k.time < VfxEd.timelineLength))
            continue;
        // Keys at the same time are stacked downwards in array order: the first marker is at y =
        // 2800, the second at 2896. Markers are 80 high, which leaves a gap of 16.
        int stack = 0;
        for (int j = 0; j < i; j++)
            if (d->keys[j].time == k.time)
                stack++;
        // The mask keeps the kind within the eight colours.
        const uint32_t colour = i == VfxEd.selectedKey ? flash
                                : !timeline            ? c.neutral
                                                       : VfxEd.keyColours[k.kind & 7];
        const int x = TimeX(k.time), y = 8 * (350 + 12 * stack);
        // A hollow marker stands for a hidden key or one whose name is missing, a filled one for
        // the rest.
        if ((k.flags & VFXKEYF_HIDDEN) || k.missingName)
            ZoRndr2DRectOutline(x, y, 160, 80, colour, nullptr);
        else
            ZoRndr2DRect(x, y, 160, 80, colour, nullptr);
        ZoRndr2DRectOutline(x, 2720, 0, 80, colour, nullptr);
    }
    const VfxKey *sel = Selected();
    if (sel)
        KeyLine(*d, VfxEd.selectedKey, timeline ? VfxEd.keyColours[sel->kind & 7] : c.neutral,
                flash);
    ZoQFntSetColour(VfxEd.font, 0x80808080);
    const int xt = TimeX(VfxEd.time);
    if (timeline) {
        char now[32];
        std::snprintf(now, sizeof now, "%.02f", double(VfxEd.time));
        Text(xt, 2720, 0, now);
    }
    ZoRndr2DRectOutline(xt, 2720, 0, 560, c.neutral, nullptr);

    EdDrawAxisCross(Translation(VfxEd.previewMatrix), 0x80808080, 1.5f);
    if (sel) {
        VuMtx w;
        // A key's matrix is relative to the preview, so it is multiplied by the preview matrix to
        // get the place to draw it.
        ZoMtxMulAffine(&w, &sel->matrix, &VfxEd.previewMatrix);
        const uint32_t kc = VfxEd.keyColours[sel->kind & 7];
        // The flickering part shows what the stick changes: the cross while moving, the box while
        // rotating.
        EdDrawAxisCross(Translation(w), mode == 1 ? flash : kc, 0.5f);
        EdDrawMarkerBox(w, mode == 2 ? flash : kc, 0.5f);
    } else {
        EdDrawMarkerBox(VfxEd.previewMatrix, 0x80808080, 0.5f);
    }
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

// Writes a diagnosis of one cut-scene to the debug output and changes nothing. A suspended or
// stopped cut-scene ends the report early, before its contents are looked at.
void VFXEd_CheckCutscene(ZoGCutSceneInst *inst) {
    if (!inst)
        return;
    ZO_DEBUGMSG("Cutscene check: %s ------", inst->name);
    if (inst->flags & ZOGCUTF_SUSPENDED) {
        ZO_DEBUGMSG("Cutscene disabled");
        return;
    }
    if (!(inst->flags & ZOGCUTF_PLAYING)) {
        ZO_DEBUGMSG("Cutscene not playing");
        return;
    }
    const ZoGCutSceneData *data = inst->image;
    const ZoGCutRigidSys *rigids = data ? data->rigids : nullptr;
    const ZoGCutCharSys *chars = data ? data->chars : nullptr;
    // Both the instance's part and the matching data must exist before the records are read.
    if (inst->rigid && rigids) {
        ZO_DEBUGMSG("Cutscene contains %d rigids", int(rigids->count));
        for (int i = 0; i < rigids->count; i++) {
            const ZoGCutRigid &r = rigids->records[i];
            const char *name = r.name ? r.name : "";
            // The two flags are tested independently, so one rigid can be reported both as not
            // instanced and as not found.
            if (!(r.flags & ZOGCUTRIGID_DRAWN))
                ZO_DEBUGMSG("Cutscene rigid \"%s\" not instanced", name);
            if (!(r.flags & ZOGCUTRIGID_FIXED))
                ZO_DEBUGMSG("Cutscene rigid \"%s\" not found", name);
        }
    }
    if (inst->chars && chars) {
        ZO_DEBUGMSG("Cutscene contains %d chars", int(chars->count));
        for (int i = 0; i < chars->count; i++) {
            const ZoGCutChar &ch = chars->records[i];
            const char *name = ch.name ? ch.name : "";
            if (ch.anim[0])
                ZO_DEBUGMSG("Cutscene char \"%s\" has joint anim", name);
            if (ch.anim[1])
                ZO_DEBUGMSG("Cutscene char \"%s\" has blend shape anim", name);
            if (!ch.object)
                ZO_DEBUGMSG("Cutscene char \"%s\" not found. Change the cutscene name in the CFG",
                            name);
        }
    }
    // Repeats the two conditions above, so this appears only when neither section was reported.
    if (!(inst->rigid && rigids) && !(inst->chars && chars))
        ZO_DEBUGMSG("Cutscene contains no chars or rigids!");
}
