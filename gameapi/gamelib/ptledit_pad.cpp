// The particle positioner's pad controls and what it draws: the gizmo of
// the new emitter's angles, the markers of the emitters, the selected
// emitter's shapes and the info box.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edmarker.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptlfile.h"
#include "ps2mc.h"
#include "zocamera.h"
#include "zofile.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zotrig.h"
#include "gameapi/gamelib/ptledit_local.h"

using namespace ptledit;

namespace {

// ---- Pad ----

int16_t Grow(int16_t v, int up, int down, int high, int low) {
    // The sum is taken in int, so nothing wraps before the limits apply: high is applied after up
    // is added and low after down is taken off. With v -100, up 255, down 0 and high 0 the sum 155
    // becomes 0. With both pressed at the top, down still moves the value below high.
    int r = v + up;
    r = r > high ? high : r;
    r -= down;
    return int16_t(r < low ? low : r);
}

} // namespace

namespace ptledit {

// Loads the emitter's place into the editor camera and its angles and time offset into the new
// emitter's settings, so the next one placed starts as a copy. The two reflection angles are not
// taken over and keep their editor values.
void CopyFrom(const PtlEmitter &e) {
    const float at[3] = {e.pos[0], e.pos[1], e.pos[2]};
    edcamSetPosition(at);
    Ptledit.angles.rotZ = e.rotZ, Ptledit.angles.rotY = e.rotY;
    Ptledit.angles.emitRotZ = e.emitRotZ, Ptledit.angles.emitRotY = e.emitRotY;
    Ptledit.angles.emitRotX = e.emitRotX;
    Ptledit.angles.timeOffset = e.timeOffset;
    // A type index of 0 or less means no type; the current list and type then stay as they were.
    if (e.typeIndex > 0)
        if (const DebrisType *t = DebrisGetType(e.typeIndex)) {
            PtlSetCurrentList(t->listKind);
            PtlSetCurrentType(e.typeIndex);
        }
}

// One pass runs in a fixed order: selection or camera, then the cursor read from the camera, then
// the action buttons, then the d-pad, and last the angles handed on. While Select is held, the
// camera and the action buttons are skipped but the d-pad still works.
void PadControls(ZoPad *pad) {
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const bool select = (held & ZOPAD_SELECT) != 0;
    if (select) {
        // The group is emptied on entering multiple copy mode, so an old clipboard is not pasted
        // by the first Cross. Leaving the mode does not clear it here.
        if (pressed & ZOPAD_CIRCLE) {
            Ptledit.multipleCopy = !Ptledit.multipleCopy;
            if (Ptledit.multipleCopy)
                PtlClearGroup();
        }
        if (!Selected()) {
            PtlSelectNearest(-1.0f);
        } else {
            if (pressed & ZOPAD_R1)
                PtlSelectNext();
            if (pressed & ZOPAD_R2)
                PtlSelectPrevious();
        }
        // This repeats on every pass while Select is held, not just when the selection changes, so
        // the camera stays on the selected emitter and its angles overwrite the new ones each
        // time.
        if (const PtlEmitter *e = Selected())
            CopyFrom(*e);
    } else {
        edcamUpdate(pad);
    }
    float at[3];
    if (Ptledit.snap)
        edcamGetSecondary(at, nullptr, nullptr);
    else
        edcamGet(at, nullptr, nullptr);
    Ptledit.cursor = {at[0], at[1], at[2]};
    // Placing, pasting and moving below are called without a position, so the cursor has to be set
    // before the buttons are looked at.
    PtlSetCursor(&Ptledit.cursor);
    if (!select) {
        if (pressed & ZOPAD_SQUARE) {
            // The options tree is built on first use and kept in Ptledit.options for later
            // openings. The return leaves out the d-pad and the final hand-over of the angles for
            // this pass.
            if (!Ptledit.options)
                BuildOptions();
            Ptledit.active = Ptledit.options;
            return;
        }
        if (pressed & ZOPAD_CROSS) {
            PtlSetNewAngles(&Ptledit.angles);
            if (Ptledit.multipleCopy)
                PtlPasteGroup();
            else
                PtlPlace();
        }
        // This tests held, not pressed: the group is collected again, or the selected emitter
        // moved again, on every pass while Circle stays down, so it follows the cursor.
        if (held & ZOPAD_CIRCLE) {
            PtlSetNewAngles(&Ptledit.angles);
            if (Ptledit.multipleCopy) {
                // The box size has to be given before collecting, as the d-pad code that also sets
                // it runs later in the pass.
                PtlSetGroupBox(Ptledit.boxHalf);
                PtlCollectGroup();
            } else
                PtlMoveSelected();
        }
        // R3 drags the selected emitter as Circle does. In emit rotation mode it also redirects
        // left and right to the X angle below; that change is made after this move, so the move of
        // the next pass is the first to use it.
        if ((held & ZOPAD_R3) && !Ptledit.multipleCopy) {
            PtlSetNewAngles(&Ptledit.angles);
            PtlMoveSelected();
        }
        if (pressed & ZOPAD_TRIANGLE) {
            if (Ptledit.multipleCopy)
                PtlClearGroup();
            else
                PtlDeleteSelected();
        }
    }
    // Pressure values serve as speeds: a harder press changes the angles faster. At 255 per pass a
    // full turn of 65536 units takes about 257 passes.
    const int right = pad->raw[kPressRight], left = pad->raw[kPressLeft];
    const int up = pad->raw[kPressUp], down = pad->raw[kPressDown];
    PtlAngles &a = Ptledit.angles;
    if (Ptledit.multipleCopy) {
        // Full pressure changes the half size by 255 x 0.0002 = 0.051 per pass, and the result is
        // held between 0.05 and 2.0.
        Ptledit.boxHalf += float(up) * 0.0002f - float(down) * 0.0002f;
        Ptledit.boxHalf =
            Ptledit.boxHalf < 0.05f ? 0.05f : (Ptledit.boxHalf > 2.0f ? 2.0f : Ptledit.boxHalf);
        PtlSetGroupBox(Ptledit.boxHalf);
        // The cast wraps the angle round the full turn: 32700 + 100 becomes -32736, which is the
        // same direction as 32800.
        Ptledit.groupRotation = int16_t(Ptledit.groupRotation + right - left);
        PtlSetGroupRotation(Ptledit.groupRotation);
    } else if (Ptledit.dpadMode == PTLEDIT_ROTATE_EMIT) {
        // L3 zeroes the angles before the d-pad is added, so a direction pressed together with it
        // starts again from zero.
        if (held & ZOPAD_L3)
            a.emitRotZ = a.emitRotY = a.emitRotX = 0;
        if (held & ZOPAD_R3) {
            a.emitRotX = int16_t(a.emitRotX + right - left);
        } else {
            a.emitRotY = int16_t(a.emitRotY + right - left);
            // Unlike the Y angle, this one stops at either end of the 16-bit range and does not
            // wrap round.
            a.emitRotZ = Grow(a.emitRotZ, up, down, 32767, -32768);
        }
    } else if (Ptledit.dpadMode == PTLEDIT_ROTATE_GRAVITY) {
        if (held & ZOPAD_L3)
            a.rotZ = a.rotY = 0;
        a.rotY = int16_t(a.rotY + right - left);
        // The gravity Z angle is kept between minus half a turn and 0. Grow applies the limits
        // even without a press, so a value above 0 taken from an emitter becomes 0 in this mode.
        a.rotZ = Grow(a.rotZ, up, down, 0, -32768);
    } else if (Ptledit.dpadMode == PTLEDIT_OFFSET) {
        // A light press gives one step of 0.01 when it begins, while full pressure steps on every
        // pass. The two tests are joined, so a hard first press still counts as one step.
        if (up == 255 || (pressed & ZOPAD_UP))
            Ptledit.offset += 0.01f;
        if (down == 255 || (pressed & ZOPAD_DOWN))
            Ptledit.offset -= 0.01f;
        Ptledit.offset = Ptledit.offset < 0.0f ? 0.0f : Ptledit.offset;
    } else {
        a.reflectRot2 = int16_t(a.reflectRot2 + right - left);
        a.reflectRot1 = Grow(a.reflectRot1, up, down, 0, -32768);
    }
    // The hand-overs further up ran before the d-pad changed the angles; this one passes on the
    // new values.
    PtlSetNewAngles(&Ptledit.angles);
}

// ---- Drawing ----

void MakeTitle() {
    // The recount comes first because the duplicate and orphan counts are read just below.
    PtlRecountDuplicates();
    if (Ptledit.infoStyle == 1) {
        std::snprintf(Ptledit.title, sizeof Ptledit.title, "Co-ordinates");
        Ptledit.titleColour = 0x80808080;
        return;
    }
    // The title runs through a cycle of 200 frames: phases 0 to 100 may show duplicates and 101 to
    // 199 orphans. Frame 350 gives phase 150, the orphans' half. If just one count is above zero
    // its warning alternates with the plain title.
    const uint32_t phase = DebrisFrameCounter() % 200;
    const int dups = PtlDuplicateCount(), orphans = PtlOrphanCount();
    if (phase <= 100 && dups > 0) {
        std::snprintf(Ptledit.title, sizeof Ptledit.title, "WARNING: %d Duplicate(s)", dups);
        Ptledit.titleColour = 0x80202080;
    } else if (phase > 100 && orphans > 0) {
        std::snprintf(Ptledit.title, sizeof Ptledit.title, "WARNING: %d Orphan(s)", orphans);
        Ptledit.titleColour = 0x80202080;
    } else {
        std::snprintf(Ptledit.title, sizeof Ptledit.title, "Info Box");
        Ptledit.titleColour = 0xe0e0e0e0;
    }
}

} // namespace ptledit

namespace {

float Sin(int a) {
    return ZoSinTable[(uint32_t(a) & 0xffff) >> 1];
}

// Takes a point from gizmo space to the world: rotation first, then the move to the cursor. The Z
// turn must come before the Y turn to match the stored angles. In multiple copy mode the group's
// single Y rotation replaces both.
ZoVec Turn(ZoVec v) {
    ZoVec t;
    if (Ptledit.multipleCopy) {
        ZoVecRotateY(&t, &v, Ptledit.groupRotation);
    } else {
        ZoVecRotateZ(&t, &v, Ptledit.angles.rotZ);
        ZoVec u;
        ZoVecRotateY(&u, &t, Ptledit.angles.rotY);
        t = u;
    }
    return {t.x + Ptledit.cursor.x, t.y + Ptledit.cursor.y, t.z + Ptledit.cursor.z};
}

void Line(ZoVec a, ZoVec b, uint32_t colour, bool turn = true) {
    if (turn)
        a = Turn(a), b = Turn(b);
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = colour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = colour;
    ZoRndrLine3D(v, Ptledit.materials[0], nullptr);
}

// The result is still in gizmo space; Line then applies Turn, so the emit angles act inside the
// gravity rotation. The order Z, Y, X matters, as another order gives another direction.
ZoVec EmitTurn(ZoVec v) {
    ZoVec a, b;
    ZoVecRotateZ(&a, &v, Ptledit.angles.emitRotZ);
    ZoVecRotateY(&b, &a, Ptledit.angles.emitRotY);
    ZoVecRotateX(&a, &b, Ptledit.angles.emitRotX);
    return a;
}

} // namespace

namespace ptledit {

void DrawGizmo() {
    constexpr uint32_t white = 0xFFFFFFFF, green = 0xFF00FF00;
    for (int k = 0; k < 3; k++) {
        // The index k steps from x to y to z, so ZoVec must keep its three floats side by side in
        // that order.
        ZoVec lo{0, 0, 0}, hi{0, 0, 0};
        (&lo.x)[k] = -0.5f, (&hi.x)[k] = 0.5f;
        Line(lo, {0, 0, 0}, white);
        Line({0, 0, 0}, hi, green);
    }
    // Strokes of the letters X, Y and Z, as start and end points just beyond the positive axis
    // ends at 0.5: two strokes for X, three for Y and three for Z.
    const float letters[8][6] = {
        {0.55f, 0.05f, 0, 0.6f, -0.05f, 0}, {0.6f, 0.05f, 0, 0.55f, -0.05f, 0},
        {0, 0.65f, -0.025f, 0, 0.6f, 0},    {0, 0.65f, 0.025f, 0, 0.6f, 0},
        {0, 0.6f, 0, 0, 0.55f, 0},          {0, 0.05f, 0.55f, 0, 0.05f, 0.6f},
        {0, 0.05f, 0.6f, 0, -0.05f, 0.55f}, {0, -0.05f, 0.55f, 0, -0.05f, 0.6f}};
    for (const auto &l : letters)
        Line({l[0], l[1], l[2]}, {l[3], l[4], l[5]}, green);
    // The box is drawn without rotation although the axes turn with the group, because DrawMarkers
    // tests emitters against the unrotated box.
    if (Ptledit.multipleCopy) {
        edDrawBox(0, 0, 0, 0, 0, white, Ptledit.materials[0], Ptledit.cursor.x, Ptledit.cursor.y,
                  Ptledit.cursor.z, Ptledit.boxHalf, Ptledit.boxHalf, Ptledit.boxHalf);
        return;
    }
    // The arrow points along local +Y when the emit angles are zero. The short barb at its tip
    // makes a turn about the shaft visible.
    const ZoVec tip = EmitTurn({0, 0.375f, 0}), barb = EmitTurn({0, 0.375f, 0.125f});
    Line({0, 0, 0}, tip, 0xFF0000FF);
    Line(tip, barb, 0xFF0000FF);
    if (Ptledit.dpadMode == PTLEDIT_REFLECT) {
        ZoVec v{0, 0.25f, 0}, a, b;
        ZoVecRotateZ(&a, &v, Ptledit.angles.reflectRot1);
        ZoVecRotateY(&b, &a, Ptledit.angles.reflectRot2);
        Line({0, 0, 0}, b, 0xFFFF0000);
        if (const PtlEmitter *e = Selected()) {
            // The plane's centre lies planeOffset along the reflection normal. The box call wants
            // a world position, so Turn is applied here by hand; the half height of 0 makes the
            // box a flat square.
            const ZoVec up{0, e->planeOffset, 0};
            ZoVecRotateZ(&a, &up, Ptledit.angles.reflectRot1);
            ZoVecRotateY(&b, &a, Ptledit.angles.reflectRot2);
            const ZoVec at = Turn(b);
            edDrawBox(Ptledit.angles.reflectRot1, Ptledit.angles.reflectRot2, 0,
                      Ptledit.angles.rotZ, Ptledit.angles.rotY, 0xFFFF0000, Ptledit.materials[0],
                      at.x, at.y, at.z, 0.25f, 0.0f, 0.25f);
        }
    }
}

// The selected emitter's random-start box and its key's collision shapes.
void DrawSelectedShapes() {
    const PtlEmitter *e = Selected();
    const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
    if (!t || Ptledit.infoStyle != 0 || Ptledit.multipleCopy)
        return;
    // In the radial sorts randStart holds a magnitude and two angles, which would make no sense as
    // a box. The box drawn here stands at the cursor with the new angles, not at the emitter's own
    // place.
    if (t->genSort == 0) {
        const PtlAngles &a = Ptledit.angles;
        edDrawBox(a.emitRotZ, a.emitRotY, a.emitRotX, a.rotZ, a.rotY, 0xFF0000FF,
                  Ptledit.materials[0], Ptledit.cursor.x, Ptledit.cursor.y, Ptledit.cursor.z,
                  t->randStart[0], t->randStart[1], t->randStart[2]);
        PtlDrawCollisionSpheres(t, e->key);
    }
    PtlDrawCollisionTorus(t, e->key);
}

void DrawMarkers() {
    if (!Ptledit.multipleCopy) {
        if (const PtlEmitter *e = Selected())
            edDrawBox(0, 0, 0, 0, 0, 0xFFFFFFFF, Ptledit.materials[0], e->pos[0], e->pos[1],
                      e->pos[2], 0.5f, 0.5f, 0.5f);
        return;
    }
    // Counted afresh on each draw in multiple copy mode; DrawInfo prints it, so markers have to be
    // drawn first for the number to be current.
    Ptledit.enclosed = 0;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        if (!e || e->key < 0 || e->key == PTL_KEY_UNSTARTED)
            continue;
        const float d[3] = {e->pos[0] - Ptledit.cursor.x, e->pos[1] - Ptledit.cursor.y,
                            e->pos[2] - Ptledit.cursor.z};
        // An emitter counts as enclosed when each axis is within the half size, borders included:
        // with 0.5 and the cursor at x 2, an emitter at 2.5 is still inside.
        bool inside = true;
        for (float v : d)
            inside = inside && v <= Ptledit.boxHalf && v >= -Ptledit.boxHalf;
        if (inside) {
            Ptledit.enclosed++;
            edDrawStar(0xFFFFFFFF, Ptledit.materials[0], e->pos[0], e->pos[1], e->pos[2], 0.05f);
        }
    }
    ZoVec at;
    for (int n = 0; n < PtlGroupCount(); n++)
        if (PtlGroupPastePosition(n, &at))
            edDrawStar(0xFF808080, Ptledit.materials[0], at.x, at.y, at.z, 0.05f);
}

} // namespace ptledit

namespace {

void Print(int x, int y, uint32_t colour, const char *text) {
    ZoQFnt *font = static_cast<ZoQFnt *>(Ptledit.font);
    if (!font)
        return;
    ZoQFntSetColour(font, colour);
    // The font works in sixteenths of a pixel. The text goes through "%s" so that a percent sign
    // in a type name is not read as a format.
    ZoQFntPrintf(font, x * 16, y * 16, 0, "%s", text);
}

} // namespace

namespace ptledit {

void DrawInfo() {
    edmarkerInfoBox(360 * 16, 155 * 16, 250 * 16, 65 * 16, Ptledit.materials[1]);
    MakeTitle();
    Print(370, 152, Ptledit.titleColour, Ptledit.title);
    char line[96];
    const PtlEmitter *e = Selected();
    const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
    // A type name may fill all 16 bytes without a terminator; the zeroed 17th byte ends the
    // string.
    char name[17] = {};
    if (t)
        std::memcpy(name, t->name, 16);
    int y = 165;
    auto next = [&](const char *s, uint32_t c = 0x80000000) {
        Print(370, y, c, s);
        y += 10;
    };
    if (Ptledit.infoStyle == 1) {
        if (!e) {
            next("Highlight: <none>");
            return;
        }
        std::snprintf(line, sizeof line, "Highlight: %s", name);
        next(line);
        std::snprintf(line, sizeof line, "XYZ: %0.2f %0.2f %0.2f", double(e->pos[0]),
                      double(e->pos[1]), double(e->pos[2]));
        next(line);
        const int angles[4] = {e->rotZ, e->rotY, e->emitRotZ, e->emitRotY};
        const char *labels[4] = {"RotZ: %d", "RotY: %d", "EmitRotZ: %d", "EmitRotY: %d"};
        for (int k = 0; k < 4; k++) {
            std::snprintf(line, sizeof line, labels[k], angles[k]);
            next(line);
        }
        return;
    }
    if (Ptledit.multipleCopy) {
        if (PtlGroupCount() > 0)
            std::snprintf(line, sizeof line, "Clipboard: %d items", PtlGroupCount());
        else
            std::snprintf(line, sizeof line, "Clipboard: <none>");
        next(line);
        std::snprintf(line, sizeof line, "Enclosed: %d", Ptledit.enclosed);
        next(line, Ptledit.enclosed > 8 ? 0x80000080 : 0x80000000);
        next("Multiple Copy Mode");
        return;
    }
    const int list = PtlCurrentList();
    next(list == PTL_LIST_LEVEL  ? "Current List: Level"
         : list == PTL_LIST_CHAR ? "Current List: Character"
                                 : "Current List: General");
    for (const auto &[what, type] : {std::pair{"Current Type", PtlCurrentType()},
                                     std::pair{"Clipboard", PtlClipboardType()}}) {
        const DebrisType *d = type > 0 ? DebrisGetType(type) : nullptr;
        char typeName[17] = {};
        if (d)
            std::memcpy(typeName, d->name, 16);
        // Without a type the format uses just the first argument; printf ignores the surplus one.
        std::snprintf(line, sizeof line, d ? "%s: %s" : "%s: <none>", what, typeName);
        next(line);
    }
    if (t) {
        std::snprintf(line, sizeof line, "Highlight: %s", name);
        next(line);
        const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
        const int chunk = glass ? 12 : 32, limit = glass ? 384 : 1024;
        // Rounds the count up to whole chunks: 100 particles become 128 in chunks of 32, or 108 in
        // Glass chunks of 12. The warning colour goes by the unrounded count.
        const int n = t->maxParticles, rounded = (n + chunk - 1) / chunk * chunk;
        Print(370, y, 0x80000000, "Particles:");
        std::snprintf(line, sizeof line, "%d (%d)", n, rounded);
        Print(460, y, n > limit ? 0x80000080 : 0x80000000, line);
        y += 10;
    } else {
        next("Highlight: <none>");
    }
    if (Ptledit.dpadMode == PTLEDIT_OFFSET) {
        std::snprintf(line, sizeof line, "Dpad Mode: Offset (%0.2f)", double(Ptledit.offset));
        next(line);
    } else {
        next(Ptledit.dpadMode == PTLEDIT_ROTATE_EMIT      ? "Dpad Mode: Emit Rotate"
             : Ptledit.dpadMode == PTLEDIT_ROTATE_GRAVITY ? "Dpad Mode: Grav Rotate"
                                                          : "Dpad Mode: Reflections");
    }
    (void)Sin;
}

} // namespace ptledit
