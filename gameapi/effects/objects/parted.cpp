// The PART editor's core: the per-frame pad handler at the editor cursor
// (the editor camera's point and angles), group grab and paste, the cursor
// gizmo, the info box and the type copy and delete commands. The cursor is
// read again every frame; a held SELECT turns the pad from the camera to
// the selection and the pressure-edited values, which are written back to
// the current emitter so that the next frame's reload keeps them.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/effects/objects/part_local.h"
#include "gameapi/effects/objects/parted_local.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"

namespace {

// Handles the PART editor's frame: PartEditorUpdate turns the pad into camera moves, selection,
// value edits, placing and pasting, while PartEditorDraw and PartEditorInfoBox show the result.
// All of it works on the shared records pe and part. The selected emitter's values are loaded into
// pe by PartEdSelect, changed there by PressureEdit and stored again by WriteBack. The emitter
// index is what counts; the emitter and type pointers beside it are rebuilt from it by
// PartEdRefreshCurrent. The rest edits the type table and keeps the debris keys of placed emitters
// in step with their types.
constexpr uint32_t kModifier = ZOPAD_SELECT;
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;
constexpr uint32_t kWhite = 0x80808080, kBlack = 0x80000000, kRed = 0x80000080;

// A type of -1 marks a free emitter slot. The range test comes first, so an index of -1, meaning
// no selection, is a valid argument.
bool InUse(int i) {
    return i >= 0 && i < PART_MAX_EMITTERS && part.emitters[i].type != -1;
}

// The edited values into the current emitter and its debris key.
void WriteBack() {
    if (!InUse(pe.curEmitterIndex))
        return;
    PartEmitter &e = part.emitters[pe.curEmitterIndex];
    // The edit arrays are ordered Z, Y, X, as PartEdSelect loads them. The cast keeps the low 16
    // bits: an edited 32768 is stored as -32768, while pe still holds 32768.
    e.emitRotZ = int16_t(pe.editEmitAngles[0]);
    e.emitRotY = int16_t(pe.editEmitAngles[1]);
    e.emitRotX = int16_t(pe.editEmitAngles[2]);
    e.rotZ = int16_t(pe.gravity[0]);
    e.rotY = int16_t(pe.gravity[1]);
    e.editorOffset = pe.offset;
    // Both -1 and 99999 are treated as having no debris key to update.
    if (e.editorKey != -1 && e.editorKey != 99999)
        DebrisKeySetEmitAngles(e.editorKey, e.emitRotZ, e.emitRotY);
}

void MoveCurrentToCursor() {
    if (!InUse(pe.curEmitterIndex))
        return;
    PartEmitter &e = part.emitters[pe.curEmitterIndex];
    // The position is stored before WriteBack, and the debris key is then moved too, so that the
    // visible effect follows the emitter.
    e.position = pe.cursor;
    WriteBack();
    if (e.editorKey != -1 && e.editorKey != 99999)
        DebrisKeySetPosition(e.editorKey, e.position.x, e.position.y, e.position.z);
}

void Step(int dir) {
    for (int i = 1; i <= PART_MAX_EMITTERS; i++) {
        // The second addition and modulo bring a negative remainder back into range: from slot 0
        // with dir -1 the first try is -1, which becomes the last slot. The final turn comes back
        // to the starting slot, so a lone emitter selects itself again.
        const int k = ((pe.curEmitterIndex + dir * i) % PART_MAX_EMITTERS + PART_MAX_EMITTERS) %
                      PART_MAX_EMITTERS;
        if (InUse(k)) {
            PartEdSelect(k);
            return;
        }
    }
    PartEdSelect(-1);
}

void PairEdit(int32_t pair[2], const uint8_t *raw) {
    pair[1] += int(raw[kPressRight]) - int(raw[kPressLeft]);
    // The first value stays between -32768 and 0: from -100, a full press of 255 on up stops at 0.
    // The second has no limit here.
    pair[0] = std::min(pair[0] + int(raw[kPressUp]), 0);
    pair[0] = std::max(pair[0] - int(raw[kPressDown]), -32768);
}

void PressureEdit(const ZoPad *pad) {
    const uint8_t *raw = pad->raw;
    const int rl = int(raw[kPressRight]) - int(raw[kPressLeft]);
    if (pe.groupMode) {
        // A full press changes the radius by 255 * 0.0002, about 0.051 a frame, held between 0.05
        // and 2. No emitter is touched in group mode, hence the return before WriteBack.
        pe.encloseRadius += float(int(raw[kPressUp]) - int(raw[kPressDown])) * 0.0002f;
        pe.encloseRadius = std::fmin(std::fmax(pe.encloseRadius, 0.05f), 2.0f);
        pe.groupAngle += rl;
        return;
    }
    switch (pe.dpadMode) {
    case 0:
        // L3 clears the angles before this frame's pressure is added, so a direction pressed at
        // the same time still counts.
        if (pad->buttons & ZOPAD_L3)
            pe.editEmitAngles[0] = pe.editEmitAngles[1] = pe.editEmitAngles[2] = 0;
        // R3 switches left and right from the Y angle to the X angle and leaves up and down
        // without effect.
        if (!(pad->buttons & ZOPAD_R3)) {
            pe.editEmitAngles[1] += rl;
            pe.editEmitAngles[0] = std::min(pe.editEmitAngles[0] + int(raw[kPressUp]), 32768);
            pe.editEmitAngles[0] = std::max(pe.editEmitAngles[0] - int(raw[kPressDown]), -32768);
        } else {
            pe.editEmitAngles[2] += rl;
        }
        break;
    case 1:
        if (pad->buttons & ZOPAD_L3)
            pe.gravity[0] = pe.gravity[1] = 0;
        PairEdit(pe.gravity, raw);
        break;
    case 2:
        // A light press moves the offset by one step of 0.01; holding at full pressure repeats the
        // step every frame.
        if ((pad->pressed & ZOPAD_UP) || raw[kPressUp] == 255)
            pe.offset += 0.01f;
        if ((pad->pressed & ZOPAD_DOWN) || raw[kPressDown] == 255)
            pe.offset -= 0.01f;
        if (pe.offset < 0.0f)
            pe.offset = 0.0f;
        break;
    case 3:
        // WriteBack does not store the reflection pair, so it stays in pe and is not tied to the
        // selected emitter.
        PairEdit(pe.reflection, raw);
        break;
    default:
        break;
    }
    WriteBack();
}

void Line(const ZoVec &a, const ZoVec &b, uint32_t colour) {
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].w = 1.0f, v[0].colour = colour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].w = 1.0f, v[1].colour = colour;
    ZoRndrLine3D(v, pe.lineMaterial, nullptr);
}

// Turns about Z, then Y, then X; another order would give another direction. The two vectors swap
// roles so that no call reads and writes the same one.
ZoVec Turned(ZoVec v, int z, int y, int x) {
    ZoVec a;
    ZoVecRotateZ(&a, &v, ZoAngle(z));
    ZoVecRotateY(&v, &a, ZoAngle(y));
    ZoVecRotateX(&a, &v, ZoAngle(x));
    return a;
}

ZoVec Add(const ZoVec &a, const ZoVec &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

void Gizmo() {
    const ZoVec c = pe.cursor;
    static const ZoVec axes[3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}; // through the cursor
    static const uint32_t colours[3] = {0x800000ff, 0x8000ff00, 0x80ff0000};
    for (int a = 0; a < 3; a++) {
        // The axes show the turn that applies in the current mode: the paste angle for a group,
        // the gravity pair for a single emitter.
        const ZoVec d = pe.groupMode ? Turned(axes[a], 0, pe.groupAngle, 0)
                                     : Turned(axes[a], pe.gravity[0], pe.gravity[1], 0);
        // The axis vectors are 0.5 long and are scaled by half each way, so a line reaches 0.25 to
        // either side of the cursor.
        Line(Add(c, {d.x * -0.5f, d.y * -0.5f, d.z * -0.5f}),
             Add(c, {d.x * 0.5f, d.y * 0.5f, d.z * 0.5f}), colours[a]);
    }
    if (pe.groupMode) {
        const float r = pe.encloseRadius;
        edDrawBox(0, 0, 0, 0, 0, kWhite, pe.lineMaterial, c.x, c.y, c.z, r, r, r);
        return;
    }
    // The emit direction, then turned by the gravity pair.
    ZoVec d =
        Turned({0, 0.75f, 0}, pe.editEmitAngles[0], pe.editEmitAngles[1], pe.editEmitAngles[2]);
    d = Turned(d, pe.gravity[0], pe.gravity[1], 0);
    const ZoVec tip = Add(c, d);
    Line(c, tip, 0x8000ffff);
    // The arrow head starts a quarter of the shaft back from the tip. Its two barbs are spread
    // along world x and do not turn with the arrow.
    const ZoVec back = {d.x * -0.25f, d.y * -0.25f, d.z * -0.25f};
    Line(tip, Add(Add(tip, back), {0.08f, 0, 0}), 0x8000ffff);
    Line(tip, Add(Add(tip, back), {-0.08f, 0, 0}), 0x8000ffff);
    if (pe.dpadMode == 3)
        edDrawBox(pe.reflection[0], pe.reflection[1], 0, 0, 0, 0x80ff00ff, pe.lineMaterial, c.x,
                  c.y, c.z, 0.25f, 0.25f, 0.25f);
}

// Each line is kept for the panel's readers, then printed.
void Text(int x, int y, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void Text(int x, int y, const char *fmt, ...) {
    // Lines beyond the table's size are neither kept nor printed. PartEditorInfoBox sets the count
    // back to zero for each new box.
    if (pe.infoCount >= PARTED_INFO_LINES)
        return;
    PartEdInfoLine &line = pe.info[pe.infoCount++];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line.text, sizeof line.text, fmt, args);
    va_end(args);
    line.x = x;
    line.y = y;
    line.colour = pe.textColour;
    ZoQFntSetColour(nullptr, pe.textColour);
    // The finished text goes through "%s", so a percent sign in a type name is not taken as a
    // format.
    ZoQFntPrintf(nullptr, x, y, 0, "%s", line.text);
}

} // namespace

// Makes one emitter current and loads its values for editing; a free or invalid slot clears the
// selection instead. Clearing leaves curTypeIndex alone, so a new emitter of the same type can
// still be placed.
void PartEdSelect(int emitter) {
    if (!InUse(emitter)) {
        pe.curEmitterIndex = -1;
        pe.curEmitter = nullptr;
        pe.curType = nullptr;
        return;
    }
    PartEmitter &e = part.emitters[emitter];
    pe.curEmitterIndex = emitter;
    pe.curEmitter = &e;
    // Loading overwrites what pe held, and an edited 32768 would come back as -32768. That is why
    // callers refresh rather than select again when the emitter has not changed.
    pe.editEmitAngles[0] = e.emitRotZ;
    pe.editEmitAngles[1] = e.emitRotY;
    pe.editEmitAngles[2] = e.emitRotX;
    pe.gravity[0] = e.rotZ;
    pe.gravity[1] = e.rotY;
    pe.offset = e.editorOffset;
    pe.curTypeIndex = e.type;
    pe.curType = &part.types[e.type];
    pe.curList = uint8_t(pe.curType->list);
}

// Drops a selection whose slot has been freed since and rebuilds both pointers from the index. The
// current type is checked separately, because it can be set with no emitter selected.
void PartEdRefreshCurrent() {
    if (!InUse(pe.curEmitterIndex)) {
        pe.curEmitterIndex = -1;
        pe.curEmitter = nullptr;
        pe.curType = nullptr;
    } else {
        pe.curEmitter = &part.emitters[pe.curEmitterIndex];
        pe.curType = &part.types[pe.curEmitter->type];
    }
    if (!PartGetType(pe.curTypeIndex))
        pe.curTypeIndex = -1;
}

void PartEditorUpdate(ZoPad *pad) {
    if (!pad)
        return;
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const bool modifier = held & kModifier;
    PartEdRefreshCurrent();
    // With SELECT held the camera is not driven by the pad; it is put on the selected emitter
    // instead.
    if (!modifier) {
        edcamUpdate(pad);
    } else {
        if (pressed & ZOPAD_CIRCLE) {
            pe.groupMode = !pe.groupMode;
            // Entering group mode empties the old grab, so a paste does nothing until a new one is
            // made.
            if (pe.groupMode)
                pe.grabCount = 0;
        }
        if (pe.curEmitterIndex != -1) {
            if (pressed & ZOPAD_R1)
                Step(1);
            else if (pressed & ZOPAD_R2)
                Step(-1);
        } else {
            // A negative limit accepts an emitter at whatever distance. The cursor used here is
            // still the one read last frame.
            PartEditorSelectNearest(-1.0f);
        }
        // The emitter's values were loaded when it was selected and every
        // edit is written back, so they are not read again here: the edited
        // angles keep their caps beyond the emitter's 16 bits.
        if (pe.curEmitterIndex != -1)
            edcamSetPosition(&part.emitters[pe.curEmitterIndex].position.x);
    }
    // Read after the camera has moved or been set on the emitter, so everything below works with
    // this frame's cursor.
    edcamGet(&pe.cursor.x, &pe.cursorAngleX, &pe.cursorAngleY);
    // The return keeps the buttons below, which place, move and delete, from acting while SELECT
    // is held.
    if (modifier) {
        PressureEdit(pad);
        return;
    }
    if (pressed & ZOPAD_SQUARE) {
        PartEdOpenMainMenu();
        pe.rootMenu = pe.menus[PEM_MAIN];
    }
    if (pressed & ZOPAD_CROSS) {
        if (pe.groupMode) {
            PartEditorGroupPaste();
        } else if (PartGetType(pe.curTypeIndex)) {
            const int slot = PartAllocEmitter(pe.curTypeIndex, &pe.cursor);
            if (slot < 0) {
                PartEdMessage(nullptr, "Unable to create");
            } else {
                PartEdPlaceEmitter(slot, &pe.cursor);
                // Selecting comes after placing, so the edit values are loaded from the finished
                // emitter and the next edit does not write the previous emitter's values over it.
                PartEdSelect(slot);
            }
        }
    }
    // Tests held, not pressed: a single emitter is dragged along with the cursor, and a group is
    // grabbed afresh each frame, so the grab made last before release is the one that counts.
    if (held & ZOPAD_CIRCLE) {
        if (pe.groupMode)
            PartEditorGroupGrab();
        else
            MoveCurrentToCursor();
    }
    if ((held & ZOPAD_R3) && !pe.groupMode)
        MoveCurrentToCursor();
    if (pressed & ZOPAD_TRIANGLE) {
        if (pe.groupMode) {
            PartEdClearSelection();
        } else if (pe.curEmitterIndex != -1) {
            PartFreeEmitter(pe.curEmitterIndex);
            PartEdSelect(-1);
        }
    }
}

void PartEditorSelectNearest(float maxDistanceSquared) {
    if (InUse(pe.curEmitterIndex)) {
        const ZoVec &p = part.emitters[pe.curEmitterIndex].position;
        // An emitter exactly at the cursor keeps the selection. Without this, one of several
        // emitters in the same place would lose it to the lowest slot.
        if (p.x == pe.cursor.x && p.y == pe.cursor.y && p.z == pe.cursor.z) {
            PartEdRefreshCurrent();
            return;
        }
    }
    int found = -1;
    float best = maxDistanceSquared;
    for (int i = 0; i < PART_MAX_EMITTERS; i++) {
        if (!InUse(i))
            continue;
        const ZoVec &p = part.emitters[i].position;
        const float dx = p.x - pe.cursor.x, dy = p.y - pe.cursor.y, dz = p.z - pe.cursor.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // With a negative limit the first emitter in use is taken as it is, and later ones must be
        // strictly nearer. With a limit of 1, a squared distance of exactly 1 is already too far.
        if ((maxDistanceSquared < 0.0f && found == -1) || d2 < best) {
            found = i;
            best = d2;
        }
    }
    // Finding the same emitter only refreshes the pointers, so the edited values are not loaded
    // again.
    if (found == pe.curEmitterIndex)
        PartEdRefreshCurrent();
    else
        PartEdSelect(found);
}

void PartEditorGroupGrab() {
    pe.grabCount = 0;
    const float r = pe.encloseRadius;
    // Stops when the list is full, so lower slots win when more emitters are enclosed than fit.
    for (int i = 0; i < PART_MAX_EMITTERS && pe.grabCount < PARTED_GRAB; i++) {
        if (!InUse(i))
            continue;
        const ZoVec &p = part.emitters[i].position;
        // The enclosed space is a cube, not a sphere: encloseRadius is half its side, with the
        // faces included. PartEditorDraw uses the same test, so its crosses match what a grab
        // takes, up to the list's size.
        if (std::fabs(p.x - pe.cursor.x) <= r && std::fabs(p.y - pe.cursor.y) <= r &&
            std::fabs(p.z - pe.cursor.z) <= r)
            pe.grabbed[pe.grabCount++] = i;
    }
    // Only slot numbers and this point are kept. A paste therefore reads the emitters as they are
    // then: one moved since the grab is pasted from its new place, and a freed one is skipped.
    pe.grabPoint = pe.cursor;
}

namespace {

// Turns the source's offset from the grab point about Y and adds it to the cursor. With no turn, a
// grab at (0, 0, 0), a source at (1, 0, 0) and the cursor at (10, 2, 5), the result is (11, 2, 5).
ZoVec PastePosition(int source) {
    const ZoVec &p = part.emitters[source].position;
    const ZoVec off = {p.x - pe.grabPoint.x, p.y - pe.grabPoint.y, p.z - pe.grabPoint.z};
    ZoVec turned;
    ZoVecRotateY(&turned, &off, ZoAngle(pe.groupAngle));
    return Add(pe.cursor, turned);
}

} // namespace

void PartEditorGroupPaste() {
    // Every paste point first, from the grab as it stands.
    int sources[PARTED_GRAB];
    ZoVec at[PARTED_GRAB];
    int n = 0;
    // Sources are also settled before the first allocation, because a copy may land in a grabbed
    // slot that has been freed and would then pass for a source itself.
    for (int g = 0; g < pe.grabCount; g++)
        if (InUse(pe.grabbed[g])) {
            sources[n] = pe.grabbed[g];
            at[n++] = PastePosition(pe.grabbed[g]);
        }
    for (int g = 0; g < n; g++) {
        const int copy = PartEditorPasteOne(&at[g], sources[g]);
        if (copy < 0) {
            PartEdMessage(nullptr, "Unable to create");
            // Copies made before the failure stay in place.
            return;
        }
        // The copy's emission turns with the group, not just its position. The sum is cut to 16
        // bits and wraps.
        part.emitters[copy].emitRotY = int16_t(part.emitters[copy].emitRotY + pe.groupAngle);
    }
}

int PartEditorPasteOne(const ZoVec *position, int source) {
    if (!InUse(source) || !position)
        return -1;
    // A copy by value, so the fields written below do not depend on the source slot after the
    // allocation.
    const PartEmitter src = part.emitters[source];
    const int slot = PartAllocEmitter(src.type, position);
    if (slot < 0)
        return -1;
    PartEmitter &e = part.emitters[slot];
    e.emitRotZ = src.emitRotZ;
    e.emitRotY = src.emitRotY;
    e.emitRotX = src.emitRotX;
    e.switchType = src.switchType;
    e.switchId = src.switchId;
    e.hasSounds = src.hasSounds;
    e.rotZ = src.rotZ;
    e.rotY = src.rotY;
    e.editorOffset = src.editorOffset;
    // The new emitter must not take over the source's debris key, or moving one would move the
    // other's effect.
    e.editorKey = -1;
    pe.pastedCount++;
    return slot;
}

void PartEditorDraw() {
    if (pe.groupMode) {
        // Counts without the grab's limit, so the info box can show that more emitters are
        // enclosed than a grab will hold. It reads the count from here and does not work it out
        // itself.
        pe.enclosedCount = 0;
        const float r = pe.encloseRadius;
        for (int i = 0; i < PART_MAX_EMITTERS; i++) {
            if (!InUse(i))
                continue;
            const ZoVec &p = part.emitters[i].position;
            if (std::fabs(p.x - pe.cursor.x) <= r && std::fabs(p.y - pe.cursor.y) <= r &&
                std::fabs(p.z - pe.cursor.z) <= r) {
                pe.enclosedCount++;
                edDrawCross(0x8000ffff, pe.lineMaterial, p.x, p.y, p.z, 0.05f);
            }
        }
        for (int g = 0; g < pe.grabCount; g++)
            if (InUse(pe.grabbed[g])) {
                // Uses the paste's own calculation, so the grey crosses stand where the copies
                // will go.
                const ZoVec at = PastePosition(pe.grabbed[g]);
                edDrawCross(0x80404040, pe.lineMaterial, at.x, at.y, at.z, 0.05f);
            }
        return;
    }
    if (InUse(pe.curEmitterIndex)) {
        const ZoVec &p = part.emitters[pe.curEmitterIndex].position;
        edDrawBox(0, 0, 0, 0, 0, 0x8000ff00, pe.lineMaterial, p.x, p.y, p.z, 0.5f, 0.5f, 0.5f);
    }
}

void PartEditorInfoBox() {
    // Must come before the emitter pointer is read below. Afterwards emitter and type are either
    // both set or both null, so testing the emitter is enough before using the type's name.
    PartEdRefreshCurrent();
    Gizmo();
    ZoRndr2DRect(5920, 2480, 3840, 1040, kWhite, pe.fillMaterial);
    ZoRndr2DRect(5904, 2288, 3872, 192, kBlack, pe.fillMaterial);
    ZoRndr2DLine(5904, 2480, 5904, 3528, kBlack, pe.fillMaterial);
    ZoRndr2DLine(9776, 2480, 9776, 3528, kBlack, pe.fillMaterial);
    ZoRndr2DLine(5904, 3528, 9776, 3528, kBlack, pe.fillMaterial);
    ZoQFntPushCoordMode(1);
    ZoQFntPushMode(ZOQFNT_MODE_2D);
    ZoQFntSetRenderState(nullptr);
    ZoQFntSetScale(nullptr, 0.9f, 0.9f);
    // Text appends to this list and takes its colour from textColour, so both are set before the
    // first line.
    pe.infoCount = 0;
    pe.textColour = kWhite;
    constexpr int x = 6080;
    Text(x, 2440, "%s", pe.infoBoxStyle == 1 ? "Co-ordinates" : "Info Box");
    pe.textColour = kBlack;
    const PartEmitter *e = pe.curEmitter;
    if (pe.infoBoxStyle == 1) {
        if (e) {
            Text(x, 2640, "Highlight: %s", pe.curType->name);
            Text(x, 2800, "XYZ: %0.2f %0.2f %0.2f", double(e->position.x), double(e->position.y),
                 double(e->position.z));
            Text(x, 2960, "RotZ: %d", e->rotZ);
            Text(x, 3120, "RotY: %d", e->rotY);
            Text(x, 3280, "EmitRotZ: %d", e->emitRotZ);
            Text(x, 3440, "EmitRotY: %d", e->emitRotY);
        } else {
            Text(x, 2640, "Highlight: <none>");
        }
    } else {
        if (!pe.groupMode) {
            const PartType *t = PartGetType(pe.curTypeIndex);
            if (t) {
                Text(x, 2640, "Current Type: %s", t->name);
                Text(x, 2800, "Current List: %s", t->list == 1 ? "Level" : "General");
            } else {
                Text(x, 2640, "Current Type: <none>");
                Text(x, 2800, "Current List: <none>");
            }
            if (e) {
                const ZoVec &p = e->position;
                edDrawBox(0, 0, 0, 0, 0, 0x80ffff00, pe.lineMaterial, p.x, p.y, p.z, 0.55f, 0.55f,
                          0.55f);
                Text(x, 3120, "Highlight: %s", pe.curType->name);
                Text(6240, 3280, "Instances: %d of %d", pe.curType->numInstances, PART_SLOTS);
            } else {
                Text(x, 3120, "Highlight: <none>");
            }
        } else {
            // Red warns that a grab would leave some of the enclosed emitters out. The colour is
            // set back at once, because it also applies to later lines.
            if (pe.enclosedCount > PARTED_GRAB)
                pe.textColour = kRed;
            Text(x, 3120, "Enclosed: %d", pe.enclosedCount);
            pe.textColour = kBlack;
        }
        Text(x, 3440, "Types: %d/%d; Emits: %d/%d", part.typeCount, PART_MAX_TYPES, part.emitsUsed,
             PART_MAX_EMITTERS);
    }
    // Undoes the two pushes above in reverse order, leaving the font modes as the caller had them.
    ZoQFntPopMode();
    ZoQFntPopCoordMode();
}

// Resets one slot to a type that has no instances, debris or sounds, with -1 standing for none.
// Name and list are not touched here.
void PartTypeSetDefaults(int type) {
    if (type < 0 || type >= PART_MAX_TYPES)
        return;
    PartType &t = part.types[type];
    for (int i = 0; i < PART_SLOTS; i++) {
        t.instance[i] = -1;
        t.instanceScene[i] = 1;
    }
    t.numInstances = 0;
    t.baseMaxLife = 0.0f;
    t.emitterVel = 1.0f;
    t.gravity = 0.0f;
    t.emitsPerSecond = 1.0f;
    t.onTime = 1.0f;
    t.randomOnTime = t.offTime = t.randomOffTime = 0.0f;
    for (int i = 0; i < 3; i++)
        t.baseRotation[i] = 0;
    t.flags = 0;
    t.trail1Debris = t.trail2Debris = -1;
    t.emitterDebris = t.impactDebris = t.dieDebris = t.impactPart = -1;
    t.impactPartName[0] = 0;
    for (int i = 0; i < PART_SOUNDS; i++) {
        t.sound[i] = -1;
        t.soundControl[i] = 0;
    }
}

void PartEditorCopyType(EduiMenu *menu, EduiItem *, uint32_t) {
    const PartType *src = PartGetType(pe.curTypeIndex);
    int slot = -1;
    // An empty name marks a free type slot, so the search looks at the first character only.
    for (int i = 0; i < PART_MAX_TYPES && slot < 0; i++)
        if (!part.types[i].name[0])
            slot = i;
    if (!src || part.typeCount >= PART_MAX_TYPES || slot < 0) {
        if (src)
            PartEdMessage(menu, "Unable to create");
        return;
    }
    // One byte longer than the field, so a name that fills it completely still gets a terminator.
    char name[PART_NAME + 1];
    std::memcpy(name, src->name, PART_NAME);
    name[PART_NAME] = 0;
    // Leaves room for the three digits of the slot: "ExplodingBarrel" copied into slot 7 becomes
    // "ExplodingBar007". The number sets apart copies made from the same name.
    if (std::strlen(name) >= 13)
        name[12] = 0;
    PartType &t = part.types[slot];
    t = *src;
    char copy[32];
    std::snprintf(copy, sizeof copy, "%s%03d", name, slot);
    std::memset(t.name, 0, sizeof t.name);
    std::memcpy(t.name, copy, std::min<size_t>(std::strlen(copy), PART_NAME));
    pe.curTypeIndex = slot;
    part.typeCount++;
    PartEdRefreshCurrent();
    PartEdEndMenu(PEM_DATA);
}

void PartEditorDeleteType(EduiMenu *, EduiItem *, uint32_t) {
    // Kept in a local because PartEditorSelectNearest below can change curTypeIndex to a
    // neighbour's type.
    const int type = pe.curTypeIndex;
    if (!PartGetType(type))
        return;
    // The selection is dropped before its emitter is freed, so pe does not point at the type being
    // removed.
    if (pe.curType == &part.types[type])
        PartEdSelect(-1);
    for (int i = 0; i < PART_MAX_EMITTERS; i++)
        if (part.emitters[i].type == type)
            PartFreeEmitter(i);
    // Looks for a new selection within a distance of 1 of the cursor, after the type's own
    // emitters have gone.
    PartEditorSelectNearest(1.0f);
    part.typeCount--;
    part.types[type].instance[0] = -1;
    // Clearing the name is what frees the slot for PartEditorCopyType.
    part.types[type].name[0] = 0;
    // Set after the new selection, which may have put its own type here.
    pe.curTypeIndex = -1;
    PartEdRefreshCurrent();
    PartEdEndMenu(PEM_DATA);
}

void PartEditorRecountDebris(DebrisType *type) {
    if (!type)
        return;
    const float life = type->life;
    float on = 0.0f;
    if (life > 0.0f) {
        // Takes the longest on phase and the shortest off phase, so the particle count covers the
        // busiest case.
        const float onLen = type->onTime + type->randomOnTime, offLen = type->offTime;
        float t = 0.0f;
        // A phase that gains nothing ends the walk.
        for (int guard = 0; t < life && guard < 100000; guard++) {
            const float a = std::fmin(onLen, life - t);
            if (a > 0.0f)
                on += a;
            t += std::fmax(a, 0.0f);
            if (t >= life)
                break;
            const float b = std::fmin(offLen, life - t);
            t += std::fmax(b, 0.0f);
            if (a <= 0.0f && b <= 0.0f)
                break;
        }
    }
    const float fraction = life > 0.0f ? on / life : 0.0f;
    // Continuing that example, a rate of 10 gives 10 * 0.5 * 4 = 20 particles, and one ghost
    // doubles it to 40. The count is at least 1 before the ghosts are multiplied in.
    int count = int(float(type->rate) * fraction * life);
    if (count < 1)
        count = 1;
    count *= 1 + type->numGhosts;
    type->maxParticles = int16_t(count);
    // Keys already running keep their own count, so those of this type are given the new one as
    // well.
    for (const PartEmitter &e : part.emitters) {
        if (e.type == -1 || e.editorKey == -1 || e.editorKey == 99999)
            continue;
        DebrisKey *k = DebrisGetKey(e.editorKey);
        if (k && DebrisGetType(k->typeIndex) == type)
            DebrisKeySetParticleCount(k, count);
    }
}

void PartEditorRestartKeys() {
    for (PartEmitter &e : part.emitters) {
        if (e.type == -1 || e.editorKey == -1 || e.editorKey == 99999)
            continue;
        DebrisKey *k = DebrisGetKey(e.editorKey);
        if (!k)
            continue;
        // Read before the kill, after which the key record can no longer be relied on.
        const int typeIndex = k->typeIndex;
        DebrisKeyKill(&e.editorKey);
        DebrisKeyInit(&e.editorKey, typeIndex, e.position.x, e.position.y, e.position.z);
        // The new key starts from type and position alone, so the emitter's angles and its page's
        // scene have to be given again.
        DebrisKeySetEmitAngles(e.editorKey, e.emitRotZ, e.emitRotY);
        DebrisKeySetPortalScene(e.editorKey, PartPageScene(e.page));
    }
}
