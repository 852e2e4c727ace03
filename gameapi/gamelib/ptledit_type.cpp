// The particle positioner's menus of the selected emitter's particle type:
// generator, rates and timing, texture, size, rotation, start vectors,
// colour and alpha, sounds, collision shapes and damage.
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edmenus.h"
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

namespace ptledit {

// ---- Type menus: the selected emitter's particle type ----

DebrisType *SelectedType() {
    // Looked up anew on each call, so callbacks follow the current selection and hold no old
    // pointer. A non-null result also means that Selected() is non-null, which the callbacks rely
    // on when they use the emitter without a test of its own.
    const PtlEmitter *e = Selected();
    return e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
}

} // namespace ptledit

namespace {

void GenSortChosen(EduiMenu *, EduiItem *item, uint32_t) {
    const PtlEmitter *e = Selected();
    DebrisType *t = SelectedType();
    if (t && t->genSort != IdOf(item)) {
        ptleditChangeGenSort(t, IdOf(item));
        PtlTypeRecount(t); // the ghosts may have gone
        // A running key holds its own spawn handler, so changing the type's sort alone would leave
        // this key spawning the old way.
        if (DebrisKey *k = DebrisGetKey(e->key))
            k->spawn = DebrisSpawnHandler(t->genSort);
    }
    // The emitter settings menus choose their items by the sort, so the tree is closed rather than
    // left showing items of the old one.
    CloseTree();
}

} // namespace

namespace ptledit {

void OpenGenSort(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "GenSort Type", 180, 250) : nullptr;
    if (!m)
        return;
    // The ids are the stored sort numbers, not positions in the list; 1 to 5 are not offered.
    const int ids[8] = {0, 6, 7, 8, 9, 10, 11, 12};
    const char *labels[8] = {"Normal",  "Radial",   "Radial Rotor",    "Spheroid",
                             "BounceY", "BounceXZ", "Improved Radial", "Star Radial"};
    const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
    for (int k = 0; k < 8; k++) {
        // Glass works with sorts 0 and 8, the same pair OpenTexture accepts before it offers
        // Glass. The others are still listed, but as commands without a callback, so the menu
        // keeps its shape.
        const bool on = !glass || ids[k] == 0 || ids[k] == 8;
        if (on)
            Add(m, eduiItemCreateChoice(Id(ids[k]), &kColours, t->genSort == ids[k], 1,
                                        GenSortChosen, labels[k]));
        else
            Add(m, eduiItemCreateCommand(Id(ids[k]), &kColours, 0, 0, nullptr, labels[k]), false);
    }
    Open(menu, m);
}

} // namespace ptledit

namespace {

// Number items of the type menus: the id names the field.
enum TypeField {
    // These values travel as item ids and come back to TypeNumber, so they need to be distinct but
    // their order is free, apart from the runs that are used as array indexes.
    T_RATE,
    T_LIFE,
    T_ON,
    T_RANDOM_ON,
    T_OFF,
    T_RANDOM_OFF,
    T_EMIT_VEL,
    T_GRAVITY,
    T_JIBBER0,
    // Reserves four consecutive ids, one for each jibber entry; TypeNumber subtracts T_JIBBER0 to
    // get the index.
    T_JIBBER3 = T_JIBBER0 + 3,
    T_PLANE,
    T_BOUNCE,
    T_GOOD,
    T_EVIL,
    T_CUT_OFF,
    T_CUT_ON,
    T_DRAW_CUT,
    T_SOUND_CUT,
    T_CAMERA_CUT,
    T_REPEAT,
    T_GHOSTS,
    T_GHOST_SEPARATION,
    T_STAR_POINTS,
    T_STAR_RATIO,
    T_RAMP,
    // The Y id must directly follow this one, since the difference is the index into distortion.
    T_DISTORTION_X,
    T_DISTORTION_Y,
    T_SPHERES,
    T_TORUS_LIFE,
    T_TORUS_MAJOR,
    T_TORUS_MINOR
};

// Entries past a key's old sphere count have no sample yet: none may be
// taken for a sphere before the key has written it.
void ClearNewSpheres(int typeIndex, int from, int to) {
    // The sphere count belongs to the type, so the keys of all emitters using that type need the
    // same clearing. Emitters not yet started have no key to clear.
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        DebrisKey *k = e && e->typeIndex == typeIndex && e->key != PTL_KEY_UNSTARTED
                           ? DebrisGetKey(e->key)
                           : nullptr;
        // Going from 2 to 5 spheres marks entries 2, 3 and 4 with time -1. A null key ends the
        // loop at once, and DEBRIS_TRAIL bounds the index whatever count is asked for.
        for (int s = from < 0 ? 0 : from; k && s < to && s < DEBRIS_TRAIL; s++)
            k->trail[s].time = -1.0f;
    }
}

// The fields stored as they are: the row says whether the type is then
// recounted or its envelopes baked.
struct PlainField {
    // The member pointer lets one table row name both the menu id and the float it is stored in. A
    // new plain float field needs just an id and a row here, with no case in TypeNumber.
    int id;
    float DebrisType::*member;
    bool recount, bake;
};
// Life and the on and off times ask for a recount, and gravity asks for the envelopes to be baked.
// The other rows are stored without further work.
constexpr PlainField kPlainFields[] = {
    {T_LIFE, &DebrisType::life, true, false},
    {T_ON, &DebrisType::onTime, true, false},
    {T_RANDOM_ON, &DebrisType::randomOnTime, true, false},
    {T_OFF, &DebrisType::offTime, true, false},
    {T_RANDOM_OFF, &DebrisType::randomOffTime, true, false},
    {T_EMIT_VEL, &DebrisType::emitterVel, false, false},
    {T_GRAVITY, &DebrisType::gravity, false, true},
    {T_DRAW_CUT, &DebrisType::drawCutOffRad, false, false},
    {T_SOUND_CUT, &DebrisType::soundCutOffRad, false, false},
    {T_CAMERA_CUT, &DebrisType::cameraCutOffRad, false, false},
    {T_GHOST_SEPARATION, &DebrisType::ghostSeparation, false, false},
    {T_STAR_RATIO, &DebrisType::starRadiusRatio, false, false},
    {T_RAMP, &DebrisType::rampTime, false, false},
    {T_TORUS_LIFE, &DebrisType::torusLife, false, false},
    {T_TORUS_MAJOR, &DebrisType::torusMajorRadius, false, false},
    {T_TORUS_MINOR, &DebrisType::torusMinorRadius, false, false},
};

// Shared callback for the number and toggle items: it reads the value, stores it by id, then does
// the recount or bake the field asked for. The work comes last so that it sees the new value.
void TypeNumber(EduiMenu *, EduiItem *item, uint32_t) {
    PtlEmitter *e = Selected();
    DebrisType *t = SelectedType();
    if (!t)
        return;
    const int f = IdOf(item);
    // The item's kind must be checked before the cast, because a toggle is not a number item and
    // has no value field. A toggle is turned into 1 or 0, so the cases below can treat both alike.
    const float v = item->type == EDUI_TOGGLE ? ((item->flags & EDUI_ITEM_SELECTED) ? 1.0f : 0.0f)
                                              : static_cast<EduiNumberItem *>(item)->value;
    bool recount = false, bake = false;
    // An id found in the table matches no case of the switch and falls through its default
    // unchanged, so it is stored once.
    if (const PlainField *p = edmenusStoreField(kPlainFields, f, t, v))
        recount = p->recount, bake = p->bake;
    switch (f) {
    case T_RATE:
        // The limit is applied before narrowing to 16 bits: 40000 would otherwise wrap to a
        // negative rate.
        t->rate = int16_t(v > 32767.0f ? 32767 : int(v));
        recount = true;
        break;
    case T_PLANE:
    case T_BOUNCE:
        (f == T_PLANE ? e->planeOffset : e->bounceFactor) = v;
        // Plane offset and bounce factor belong to the emitter, and its running key is given them
        // separately. The call sets all four values together, so the reflection angles are passed
        // along as they are.
        DebrisKeySetEmitterParams(e->key, e->reflectRot1, e->reflectRot2, e->planeOffset,
                                  e->bounceFactor);
        break;
    case T_GOOD:
    case T_EVIL: {
        // Each toggle changes its own bit and leaves the others: flags 3 with Evil switched off
        // become 1.
        const uint8_t bit = f == T_GOOD ? 1 : 2;
        t->damageFlags = uint8_t(v != 0.0f ? t->damageFlags | bit : t->damageFlags & ~bit);
        break;
    }
    case T_CUT_OFF:
        // The cut-on radius may not exceed the cut-off radius, and the one being edited wins.
        // Lowering cut-off from 10 to 4 with cut-on at 6 pulls cut-on down to 4; raising cut-on
        // above cut-off pushes cut-off up in the same way.
        t->cutOffRad = v;
        t->cutOnRad = t->cutOnRad > v ? v : t->cutOnRad;
        break;
    case T_CUT_ON:
        t->cutOnRad = v;
        t->cutOffRad = t->cutOffRad < v ? v : t->cutOffRad;
        break;
    case T_REPEAT:
        t->repeat = uint8_t(v != 0.0f);
        break;
    case T_GHOSTS:
        t->numGhosts = int16_t(v), recount = true;
        break;
    case T_STAR_POINTS:
        t->starPoints = int16_t(v);
        break;
    case T_DISTORTION_X:
    case T_DISTORTION_Y:
        t->distortion[f - T_DISTORTION_X] = v;
        break;
    case T_SPHERES: {
        // The count is held between 0 and the length of a key's trail, because it is used as an
        // index limit into that array.
        const int n = int(v) < 0 ? 0 : (int(v) > DEBRIS_TRAIL ? DEBRIS_TRAIL : int(v));
        // The new entries are marked before the count is raised, so the larger count is not in
        // force while they still hold old data. A lower count needs no clearing.
        if (n > t->numSpheres)
            ClearNewSpheres(e->typeIndex, t->numSpheres, n);
        t->numSpheres = uint8_t(n);
        break;
    }
    default:
        if (f >= T_JIBBER0 && f <= T_JIBBER3)
            t->jibber[f - T_JIBBER0] = v, bake = true;
        break;
    }
    if (recount)
        PtlTypeRecount(t);
    if (bake)
        DebrisTypeBakeEnvelopes(t);
}

EduiItem *Number(EduiMenu *m, int field, const char *label, float lo, float hi, float value,
                 EduiCallback callback = TypeNumber) {
    // Callers give the lowest and highest value, while the item wants the lowest value and the
    // span: -10 to 10 is passed as -10 and 20.
    EduiItem *i =
        Add(m, eduiItemCreateFloat(Id(field), &kColours, 0, callback, label, lo, hi - lo, value));
    if (i) {
        eduiItemSetFormat(i, "(%1.03f)");
        eduiItemSetStep(i, 0.001f);
    }
    return i;
}

void OpenRate(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particles per Second", 250, 250) : nullptr;
    if (!m)
        return;
    // The rate is a 16-bit field: the scaled limit stops at its largest value.
    const int top = ptleditRateLimit(Ptledit.superScale);
    Add(m, eduiItemCreateInt(Id(T_RATE), &kColours, 0, TypeNumber, 0, top, t->rate,
                             "Particles per Second"));
    Open(menu, m);
}

void OpenSingle(EduiMenu *menu, int field, const char *title, float lo, float hi, float v) {
    EduiMenu *m = SelectedType() ? Sub(menu, title, 180, 250) : nullptr;
    if (!m)
        return;
    Number(m, field, title, lo, hi, v);
    Open(menu, m);
}

void OpenLife(EduiMenu *menu, EduiItem *, uint32_t) {
    if (const DebrisType *t = SelectedType())
        OpenSingle(menu, T_LIFE, "Particle Life", 0.0f, 10.0f, t->life);
}
void OpenEmitVel(EduiMenu *menu, EduiItem *, uint32_t) {
    // The superScale setting widens the limits of many menus: at 1 the velocity runs from -10 to
    // 10, at 2 from -20 to 20.
    const float ss = float(Ptledit.superScale);
    if (const DebrisType *t = SelectedType())
        OpenSingle(menu, T_EMIT_VEL, "Emitter Vel", -10.0f * ss, 10.0f * ss, t->emitterVel);
}
void OpenGravity(EduiMenu *menu, EduiItem *, uint32_t) {
    const float ss = float(Ptledit.superScale);
    if (const DebrisType *t = SelectedType())
        OpenSingle(menu, T_GRAVITY, "Gravity", -10.0f * ss, 10.0f * ss, t->gravity);
}

void OpenTiming(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Emitter Timing", 250, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale);
    // The on time starts at 0.01, so this menu cannot set it to zero. The same 0.01 is added to
    // the top, which keeps the span at 5 times the scale.
    Number(m, T_ON, "On Time", 0.01f, 0.01f + 5 * ss, t->onTime);
    Number(m, T_RANDOM_ON, "Random On Time", 0.0f, 5 * ss, t->randomOnTime);
    Number(m, T_OFF, "Off Time", 0.0f, 5 * ss, t->offTime);
    Number(m, T_RANDOM_OFF, "Random Off Time", 0.0f, 5 * ss, t->randomOffTime);
    Open(menu, m);
}

// Declared ahead because menus further up open these, while their bodies stand with the code of
// their own subject below.
void OpenRepeatBox(EduiMenu *menu, EduiItem *, uint32_t);
void OpenSpheres(EduiMenu *menu, EduiItem *, uint32_t);
void OpenTorus(EduiMenu *menu, EduiItem *, uint32_t);
void OpenTextureSelect(EduiMenu *menu, EduiItem *, uint32_t);
void TextureClosed(EduiMenu *menu, EduiMenu *parent);

void OpenRadii(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Repeat / Radii", 250, 200) : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale);
    // The toggle uses the same callback as the numbers; TypeNumber turns its state into 1 or 0
    // before storing it.
    Add(m, eduiItemCreateToggle(Id(T_REPEAT), &kColours, t->repeat != 0, OwnGroup(m), TypeNumber,
                                "Repeat"));
    AddCommand(m, OpenRepeatBox, "Repeat Box...");
    Number(m, T_CUT_OFF, "CutOff Rad", 0.0f, 25 * ss, t->cutOffRad);
    Number(m, T_CUT_ON, "CutOn Rad", 0.0f, 25 * ss, t->cutOnRad);
    Number(m, T_DRAW_CUT, "DrawCutOff Rad", 0.0f, 25 * ss, t->drawCutOffRad);
    Number(m, T_SOUND_CUT, "SoundCutOff Rad", 0.0f, 25 * ss, t->soundCutOffRad);
    Number(m, T_CAMERA_CUT, "CameraCutOff Rad", 0.0f, 5 * ss, t->cameraCutOffRad);
    Open(menu, m);
}

void OpenGhosts(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particle Ghosts", 200, 300) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateInt(Id(T_GHOSTS), &kColours, 0, TypeNumber, 0, 10, t->numGhosts,
                             "Number of Ghosts"));
    Number(m, T_GHOST_SEPARATION, "Ghost Separation", 0.0f, 1.0f, t->ghostSeparation);
    Open(menu, m);
}

void OpenStar(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Star Settings", 200, 300) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateInt(Id(T_STAR_POINTS), &kColours, 0, TypeNumber, 3, 17, t->starPoints,
                             "Number of Points"));
    Number(m, T_STAR_RATIO, "Radius Ratio", 0.1f, 0.9f, t->starRadiusRatio);
    Open(menu, m);
}

// A new render kind: the emitter's default priority, the Glass draw flag,
// and a restart of the type's keys when Glass is entered or left.
void KindChosen(EduiMenu *, EduiItem *item, uint32_t) {
    PtlEmitter *e = Selected();
    DebrisType *t = SelectedType();
    const int kind = IdOf(item);
    if (t && kind != t->renderKind) {
        const bool glass = kind == DEBRIS_KIND_GLASS, wasGlass = t->renderKind == DEBRIS_KIND_GLASS;
        // Kind 2 gets 50000, kind 3 gets 40000, Glass 20000 and the rest 30000. The value goes to
        // the selected emitter alone, whereas the kind changes for the whole type.
        e->basePriority = uint16_t(kind == 2 ? 50000 : kind == 3 ? 40000 : glass ? 20000 : 30000);
        // The flag is put back to 0 just when Glass is left; a change between two other kinds
        // keeps whatever flag the type has.
        if (glass)
            t->drawFlag = 2;
        else if (wasGlass)
            t->drawFlag = 0;
        if (glass != wasGlass) {
            // The keys are stopped while the type still has the kind they were started with. They
            // start again after the new kind is set and the envelopes are baked, so they never run
            // across the change.
            PtlStopTypeKeys(e->typeIndex);
            t->renderKind = uint8_t(kind);
            DebrisTypeBakeEnvelopes(t);
            PtlStartTypeKeys(e->typeIndex);
        } else {
            t->renderKind = uint8_t(kind);
        }
    }
    CloseTree();
}

} // namespace

namespace ptledit {

void OpenTexture(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    // This menu needs its own close callback, because the texture selector below it is kept alive
    // and has to be released together with it.
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 180, 300, Ptledit.font,
                                     TextureClosed, "Texture")
                    : nullptr;
    if (!m)
        return;
    // Kind 1 has no entry here, so the ids are listed instead of being taken from the position.
    const int ids[3] = {0, 2, 3};
    const char *labels[3] = {"Addative", "Modulative", "Subtractive"};
    edmenusAddChoices(m, &kColours, labels, 3, ids, 0, t->renderKind, KindChosen);
    // Glass is offered for the same two sorts that OpenGenSort leaves open under Glass, so neither
    // menu can produce a pair the other refuses.
    const bool glassOk = t->genSort == 0 || t->genSort == 8;
    if (glassOk)
        Add(m, eduiItemCreateChoice(Id(DEBRIS_KIND_GLASS), &kColours,
                                    t->renderKind == DEBRIS_KIND_GLASS, 1, KindChosen, "Glass"));
    else
        Add(m, eduiItemCreateCommand(Id(DEBRIS_KIND_GLASS), &kColours, 0, 0, nullptr, "Glass"),
            false);
    const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
    // Glass gets the selector without a callback; OpenTextureSelect makes the same test again for
    // itself.
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, glass ? nullptr : OpenTextureSelect,
                              "Texture Selector..."),
        !glass);
    Open(menu, m);
}

} // namespace ptledit

namespace {

// Gradients of the type menus: filled from an envelope's keys up to the one
// at time 1.0; stored back only when the gradient holds 2 to 8 keys.
struct GradKey {
    float pos, value, r, g, b;
};
int ReadGradient(EduiItem *g, GradKey *out) {
    // The keys arrive as nine 32-bit words each: word 0 is the position, 3 the grey value and 4 to
    // 6 the colour. They are floats kept in integer words, so the bits are copied; a plain
    // assignment would convert the number instead.
    uint32_t keys[8][9];
    const int n = g ? eduiGradientGetKeys(g, keys, 8) : 0;
    // Returning 0 makes the callers' copy loops do nothing, so while the user has too few or too
    // many keys the stored envelope stays as it was. Eight is also the length of the arrays the
    // callers pass.
    if (n < 2 || n > 8)
        return 0;
    for (int k = 0; k < n; k++) {
        std::memcpy(&out[k].pos, &keys[k][0], 4);
        std::memcpy(&out[k].value, &keys[k][3], 4);
        std::memcpy(&out[k].r, &keys[k][4], 4);
        std::memcpy(&out[k].g, &keys[k][5], 4);
        std::memcpy(&out[k].b, &keys[k][6], 4);
    }
    return n;
}

void FillGrey(EduiItem *g, const DebrisEnvKey *keys, float lo, float hi) {
    for (int k = 0; g && k < 8; k++) {
        // Brings a stored value into the gradient's 0 to 1 range: with lo 100 and hi 300 a value
        // of 150 becomes 0.25. Equal limits would divide by zero, so 1.0 is shown; storing that
        // again still gives lo.
        const float v = hi != lo ? (keys[k].value - lo) / (hi - lo) : 1.0f;
        eduiGradientInsertKey(g, keys[k].pos, 0.0f, 0.0f, v);
        // The key at position 1.0 ends the envelope; the slots after it may hold leftovers and
        // must not be shown.
        if (keys[k].pos >= 1.0f)
            break;
    }
}

} // namespace

namespace ptledit {

void StoreSizes() {
    DebrisType *t = SelectedType();
    // The gradients are filled before the two limit items exist, and closing the menu clears all
    // four pointers. Without this test a change reported in between would read through null.
    if (!t || !Ptledit.size.min || !Ptledit.size.max)
        return;
    const float lo = static_cast<EduiNumberItem *>(Ptledit.size.min)->value;
    const float hi = static_cast<EduiNumberItem *>(Ptledit.size.max)->value;
    GradKey keys[8];
    DebrisEnvKey *env[2] = {t->widthEnvelope, t->heightEnvelope};
    EduiItem *grads[2] = {Ptledit.size.width, Ptledit.size.height};
    for (int e = 0; e < 2; e++) {
        // A missing gradient or an unusable number of keys gives 0, and that envelope keeps its
        // values while the other is still stored.
        const int n = ReadGradient(grads[e], keys);
        // The envelopes hold real sizes, not fractions, so moving either limit rescales every key:
        // a gradient value of 0.25 is 150 between 100 and 300 but 200 between 100 and 500. That is
        // why all four items share this one callback.
        for (int k = 0; k < n; k++)
            env[e][k] = {keys[k].pos, lo + keys[k].value * (hi - lo)};
    }
    t->minSize = lo;
    t->maxSize = hi;
    DebrisTypeBakeEnvelopes(t);
}

} // namespace ptledit

namespace {

void SizeChanged(EduiMenu *, EduiItem *, uint32_t) {
    StoreSizes();
}

void CopySizes(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (!t)
        return;
    const bool toHeight = IdOf(item) == 0;
    DebrisEnvKey *to = DebrisTypeCopySizeEnvelope(t, toHeight);
    // The target gradient has to be rebuilt to match. StoreSizes reads both gradients at the next
    // change, so an old one left on screen would overwrite the copied envelope.
    if (EduiItem *g = toHeight ? Ptledit.size.height : Ptledit.size.width) {
        auto *gi = static_cast<EduiGradientItem *>(g);
        // Removes the first key again and again until the list is empty; the limit of 16 ends the
        // loop even if a key cannot be removed.
        for (int k = 0; k < 16 && gi->keys; k++)
            eduiGradientRemoveKey(g, gi->keys);
        FillGrey(g, to, t->minSize, t->maxSize);
    }
    DebrisTypeBakeEnvelopes(t);
}

void SizeClosed(EduiMenu *menu, EduiMenu *parent) {
    // The items go away with the menu, so their pointers are cleared first and StoreSizes then
    // does nothing.
    Ptledit.size = PtleditSizeMenu{};
    Closed(menu, parent);
}

} // namespace

namespace ptledit {

void OpenSize(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 220, 300, Ptledit.font, SizeClosed,
                                     "Particle Size")
                    : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale);
    Ptledit.size.width =
        Add(m, eduiItemCreateGreyGradient(nullptr, &kColours, SizeChanged, "Width Envelope"));
    FillGrey(Ptledit.size.width, t->widthEnvelope, t->minSize, t->maxSize);
    Ptledit.size.height =
        Add(m, eduiItemCreateGreyGradient(nullptr, &kColours, SizeChanged, "Height Envelope"));
    FillGrey(Ptledit.size.height, t->heightEnvelope, t->minSize, t->maxSize);
    Ptledit.size.min = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, SizeChanged, "Min Size",
                                                  0.0f, 5000 * ss, t->minSize));
    Ptledit.size.max = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, SizeChanged, "Max Size",
                                                  0.0f, 5000 * ss, t->maxSize));
    for (EduiItem *i : {Ptledit.size.min, Ptledit.size.max})
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    // The id tells CopySizes the direction: 0 copies width to height, 1 copies height to width.
    Add(m, eduiItemCreateCommand(Id(0), &kColours, 0, 0, CopySizes, "Copy Width to Height"));
    Add(m, eduiItemCreateCommand(Id(1), &kColours, 0, 0, CopySizes, "Copy Height to Width"));
    Open(menu, m);
}

} // namespace ptledit

namespace {

// ---- Start vectors: emit variation, random start, start velocity ----

enum Vector { V_VARIATION, V_START, V_VELOCITY };
// An id packs three parts: bits 0 and 1 are the component, bits 4 and 5 the vector, and this flag
// lies above both. So 0x112 is an angle item for component 2 of V_START.
constexpr int kAngleItem = 0x100; // the item shows degrees of a stored angle

float *VectorOf(DebrisType *t, int v) {
    return v == V_VARIATION ? t->randEmit : v == V_START ? t->randStart : t->startVel;
}

// The improved radial kind keeps base plus random Z within a quarter turn.
void CoupleZ(float *other, float a) {
    // The value just edited is a, and the one in the other vector gives way. With a at 10000 the
    // other is held between -6384 and 6384, so 8000 becomes 6384.
    other[2] = other[2] > 16384.0f - a ? 16384.0f - a : other[2];
    other[2] = other[2] < a - 16384.0f ? a - 16384.0f : other[2];
}

void VectorChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (!t)
        return;
    // Undoes the packing of VecNumber and VecAngle; the three must change together.
    const int id = IdOf(item), c = id & 3, v = (id >> 4) & 3;
    const float shown = static_cast<EduiNumberItem *>(item)->value;
    float *vec = VectorOf(t, v);
    // Angles are cut to whole units but stored as float, because the same slot holds a plain
    // length in other sorts.
    vec[c] = (id & kAngleItem) ? float(int(shown * kToAngle)) : shown;
    // Only component 2 of the base and random vectors is coupled, and only for sort 11; the
    // velocity has no part in that limit.
    if (t->genSort == 11 && c == 2 && v != V_VELOCITY)
        CoupleZ(v == V_VARIATION ? t->randStart : t->randEmit, vec[2]);
}

void VecNumber(EduiMenu *m, int v, int c, const char *label, float lo, float hi, float value) {
    Number(m, v << 4 | c, label, lo, hi, value, VectorChanged);
}

void VecAngle(EduiMenu *m, int v, int c, const char *label, float lo, float hi, float stored) {
    // The item works in degrees, so the stored angle is converted here and converted back by
    // VectorChanged, which knows to do so by the flag in the id.
    EduiItem *i =
        Add(m, eduiItemCreateFloat(Id(kAngleItem | v << 4 | c), &kColours, 0, VectorChanged, label,
                                   lo, hi - lo, stored * kToDegrees));
    if (i) {
        eduiItemSetFormat(i, "(%1.01f)");
        eduiItemSetStep(i, 0.1f);
    }
}

bool RadialSort(int g) {
    // In these sorts the vectors are read as a magnitude and two angles. Sorts 8, 9 and 10 lie
    // between them in number but use plain X, Y and Z, so a range test would not do.
    return g == 6 || g == 7 || g == 11 || g == 12;
}

void OpenVariation(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    // The old generators 1 to 5 have no variation: an empty menu could not
    // be left again (the toolkit's keys act on an item).
    const bool any = t && (t->genSort == 0 || (t->genSort >= 6 && t->genSort <= 12));
    EduiMenu *m = any ? Sub(menu, "Emitter Variation", 180, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale), *v = t->randEmit;
    const int g = t->genSort;
    if (g == 0 || g == 8 || g == 9 || g == 10) {
        VecNumber(m, V_VARIATION, 0, "Rand Emit X", 0.0f, 5 * ss, v[0]);
        VecNumber(m, V_VARIATION, 1, "Rand Emit Y", 0.0f, 5 * ss, v[1]);
        VecNumber(m, V_VARIATION, 2, "Rand Emit Z", 0.0f, 5 * ss, v[2]);
    } else if (g == 7) {
        // Sort 7 is radial too, so it must be tested before RadialSort or its step angles would
        // never be offered. Its rotations are signed, from -90 to 90, where the others are spreads
        // starting at 0.
        VecNumber(m, V_VARIATION, 0, "Rand Mag", 0.0f, 5 * ss, v[0]);
        VecAngle(m, V_VARIATION, 1, "Step Rot Y", -90.0f, 90.0f, v[1]);
        VecAngle(m, V_VARIATION, 2, "Step Rot Z", -90.0f, 90.0f, v[2]);
    } else if (RadialSort(g)) {
        VecNumber(m, V_VARIATION, 0, "Rand Mag X", 0.0f, 5 * ss, v[0]);
        VecAngle(m, V_VARIATION, 1, "Rand Rot Y", 0.0f, 180.0f, v[1]);
        // Sort 11 stops at 90 degrees, in keeping with the quarter turn that CoupleZ enforces.
        VecAngle(m, V_VARIATION, 2, "Rand Rot Z", 0.0f, g == 11 ? 90.0f : 180.0f, v[2]);
    }
    Open(menu, m);
}

// "Random Start" and "Start Velocity", titled for the radial kinds as the
// base emit vector and the emit point velocity.
void OpenStartVector(EduiMenu *menu, int v) {
    const DebrisType *t = SelectedType();
    // Without a type the sort is set to 0 so that the title can be chosen; no menu is created then
    // and the type is not touched again.
    const int g = t ? t->genSort : 0;
    const bool radial = RadialSort(g), start = v == V_START;
    const char *title = start ? (radial ? "Base Emit Vector" : "Random Start")
                              : (radial ? "Emit Point Velocity" : "Start Velocity");
    EduiMenu *m = t ? Sub(menu, title, start ? 180 : 250, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale), *vec = start ? t->randStart : t->startVel;
    if (!radial) {
        const float lo = start ? 0.0f : -5.0f, hi = start ? 5 * ss : -5.0f + 10 * ss;
        const char *labels[2][3] = {{"Rand Start X", "Rand Start Y", "Rand Start Z"},
                                    {"Start Vel X", "Start Vel Y", "Start Vel Z"}};
        for (int c = 0; c < 3; c++)
            VecNumber(m, v, c, labels[start ? 0 : 1][c], lo, hi, vec[c]);
    } else {
        VecNumber(m, v, 0, start ? "Base Mag" : "Mag Velocity", 0.0f, 5 * ss, vec[0]);
        VecAngle(m, v, 1, start ? "Base Rot Y" : "Rot Y Vel", -180.0f, 180.0f, vec[1]);
        // Sort 11 tilts up to a quarter turn either way; the other radial sorts run from minus
        // half a turn to 0.
        VecAngle(m, v, 2, start ? "Base Rot Z" : "Rot Z Vel", g == 11 ? -90.0f : -180.0f,
                 g == 11 ? 90.0f : 0.0f, vec[2]);
    }
    // This item goes to TypeNumber while its neighbours go to VectorChanged. Its id may equal a
    // packed vector id without harm, since each item carries its own callback.
    if (g == 6 || g == 12)
        Number(m, T_RAMP, "Ramp Time", 0.0f, ss, t->rampTime);
    Open(menu, m);
}

void OpenRandomStart(EduiMenu *menu, EduiItem *, uint32_t) {
    OpenStartVector(menu, V_START);
}
void OpenStartVelocity(EduiMenu *menu, EduiItem *, uint32_t) {
    OpenStartVector(menu, V_VELOCITY);
}

// ---- Repeat box ----

void RepeatBoxChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (!t)
        return;
    // Here the id is simply the axis, 0 to 2.
    const int c = IdOf(item);
    const float v = static_cast<EduiNumberItem *>(item)->value;
    t->repeatBox[c] = v;
    // With the lock on, 2 - c swaps X and Z: 0 gives 2 and 2 gives 0. Y is left out, as it would
    // map to itself. The partner's item is updated as well, so the menu shows what was stored.
    if (Ptledit.xzLock && c != 1) {
        t->repeatBox[2 - c] = v;
        if (Ptledit.repeatBox[2 - c])
            eduiItemSetFloatEx(Ptledit.repeatBox[2 - c], v, 0, 0);
    }
}

void XzLockToggled(EduiMenu *, EduiItem *item, uint32_t) {
    Ptledit.xzLock = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
    DebrisType *t = SelectedType();
    // Switching the lock on makes the box square at once by copying X to Z; switching it off
    // changes neither side.
    if (Ptledit.xzLock && t) {
        t->repeatBox[2] = t->repeatBox[0];
        if (Ptledit.repeatBox[2])
            eduiItemSetFloatEx(Ptledit.repeatBox[2], t->repeatBox[2], 0, 0);
    }
}

void RepeatBoxClosed(EduiMenu *menu, EduiMenu *parent) {
    // The callbacks above test these pointers before updating an item, so they must not outlive
    // the menu.
    Ptledit.repeatBox[0] = Ptledit.repeatBox[1] = Ptledit.repeatBox[2] = nullptr;
    Closed(menu, parent);
}

void OpenRepeatBox(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 250, 300, Ptledit.font,
                                     RepeatBoxClosed, "Repeat Box")
                    : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale);
    Add(m, eduiItemCreateToggle(nullptr, &kColours, Ptledit.xzLock, OwnGroup(m), XzLockToggled,
                                "XZ Lock"));
    const char *labels[3] = {"Repeat Box X", "Repeat Box Y", "Repeat Box Z"};
    // The sides start at 0.1, so this menu cannot make a box of no width. The pointers are kept
    // for the X and Z lock.
    for (int c = 0; c < 3; c++)
        Ptledit.repeatBox[c] =
            Number(m, c, labels[c], 0.1f, 0.1f + 5 * ss, t->repeatBox[c], RepeatBoxChanged);
    Open(menu, m);
}

// ---- Texture select ----

constexpr float kTexBase = 524288.0f, kTexScale = 256.0f;

void TextureRectChanged(EduiMenu *menu, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (t) {
        const auto *v = static_cast<EduiVec2Item *>(item);
        // Texture coordinates are stored as 256 times the shown value plus an offset of 524288: 64
        // is stored as 540672. The four entries are left, top, right and bottom, and
        // OpenTextureSelect undoes the sum when it fills the item.
        t->textureRect[0] = kTexScale * v->x[0] + kTexBase;
        t->textureRect[1] = kTexScale * v->y[0] + kTexBase;
        t->textureRect[2] = kTexScale * v->x[1] + kTexBase;
        t->textureRect[3] = kTexScale * v->y[1] + kTexBase;
        DebrisTypeBakeEnvelopes(t);
    }
    Finish(menu);
}

void TextureSelectClosed(EduiMenu *, EduiMenu *) {} // kept until the Texture menu goes

void TextureClosed(EduiMenu *menu, EduiMenu *parent) {
    // The selector's own close callback does nothing, so it is closed and buried here. Clearing
    // the pointer makes the next opening create a new one with the values of the type selected
    // then.
    if (Ptledit.textureSelect) {
        eduiMenuClose(Ptledit.textureSelect);
        Bury(Ptledit.textureSelect);
        Ptledit.textureSelect = nullptr;
    }
    Closed(menu, parent);
}

void OpenTextureSelect(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    if (!t || t->renderKind == DEBRIS_KIND_GLASS)
        return;
    // The selector is created once and shown again while the Texture menu stays open. The
    // rectangle and material are read from the type at creation, not at each opening.
    if (!Ptledit.textureSelect) {
        Ptledit.textureSelect = eduiMenuCreate(menu->x + 10, menu->y + 40, 180, 300, Ptledit.font,
                                               TextureSelectClosed, "Texture Select");
        EduiItem *i =
            Ptledit.textureSelect
                ? eduiItemCreateVec2(nullptr, &kColours, TextureRectChanged, "Texture Select")
                : nullptr;
        if (i) {
            auto *v = static_cast<EduiVec2Item *>(i);
            v->x[0] = (t->textureRect[0] - kTexBase) / kTexScale;
            v->y[0] = (t->textureRect[1] - kTexBase) / kTexScale;
            v->x[1] = (t->textureRect[2] - kTexBase) / kTexScale;
            v->y[1] = (t->textureRect[3] - kTexBase) / kTexScale;
            v->material = DebrisMaterial(t->renderKind);
            Add(Ptledit.textureSelect, i);
        }
    }
    Open(menu, Ptledit.textureSelect);
}

} // namespace

namespace ptledit {

void OpenEmitterSettings(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = SelectedType() ? Sub(menu, "Emitter Settings", 250, 300) : nullptr;
    if (!m)
        return;
    AddCommand(m, OpenEmitVel, "Emitter Vel...");
    AddCommand(m, OpenGravity, "Gravity...");
    // A created menu proves that there is a selected type, so the pointer needs no second test.
    const int g = SelectedType()->genSort;
    // The same stored vector appears under two names: Random Start for sorts 0, 8, 9 and 10, Base
    // Emit Vector for the radial ones. Start velocity is offered to sort 0, and under its other
    // name to 7 and 11.
    if (g == 0 || g == 8 || g == 9 || g == 10)
        AddCommand(m, OpenRandomStart, "Random Start...");
    if (RadialSort(g))
        AddCommand(m, OpenRandomStart, "Base Emit Vector...");
    if (g == 0)
        AddCommand(m, OpenStartVelocity, "Start Velocity...");
    if (g == 7 || g == 11)
        AddCommand(m, OpenStartVelocity, "Emit Point Velocity...");
    AddCommand(m, OpenVariation, "Emitter Variation...");
    AddCommand(m, OpenRate, "Particles per Sec...");
    AddCommand(m, OpenLife, "Particle Life...");
    AddCommand(m, OpenTiming, "Emitter Timing...");
    AddCommand(m, OpenRadii, "Repeat / Radii...");
    const int sort = g;
    // Ghosts are available to sorts 0, 6, 7 and 8. For the others the entry is still added but
    // switched off, so the menu keeps the same lines for every sort.
    const bool ghosts = sort == 0 || sort == 6 || sort == 7 || sort == 8;
    AddCommand(m, OpenGhosts, "Particle Ghosts...", ghosts);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, sort == 12 ? OpenStar : nullptr,
                              "Star Settings..."),
        sort == 12);
    Open(menu, m);
}

} // namespace ptledit

namespace {

void RotationChanged(EduiMenu *, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    // OpenRotation creates the gradient before the limits, so a change reported while the menu is
    // being built finds them null and stores nothing.
    if (!t || !Ptledit.rotation.gradient || !Ptledit.rotation.min || !Ptledit.rotation.max)
        return;
    // The limits are handed over in degrees, as they are shown; the envelope itself is kept in
    // angle units.
    ptleditStoreRotation(t, Ptledit.rotation.gradient,
                         static_cast<EduiNumberItem *>(Ptledit.rotation.min)->value,
                         static_cast<EduiNumberItem *>(Ptledit.rotation.max)->value);
}

void RotationClosed(EduiMenu *menu, EduiMenu *parent) {
    Ptledit.rotation = PtleditRotationMenu{};
    Closed(menu, parent);
}

} // namespace

namespace ptledit {

void OpenRotation(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 180, 300, Ptledit.font,
                                     RotationClosed, "Particle Rotation")
                    : nullptr;
    if (!m)
        return;
    Ptledit.rotation.gradient = Add(
        m, eduiItemCreateGreyGradient(nullptr, &kColours, RotationChanged, "Rotation Envelope"));
    const float lo = t->minRotation, hi = t->maxRotation;
    for (int k = 0; k < 8 && Ptledit.rotation.gradient; k++) {
        const DebrisEnvKey &key = t->rotationEnvelope[k];
        // FillGrey does not fit here: the keys are in angle units but the limits in degrees, so
        // each key is converted before it is scaled. As there, equal limits show 1.0 in place of a
        // division by zero.
        const float v = hi != lo ? (key.value * kToDegrees - lo) / (hi - lo) : 1.0f;
        eduiGradientInsertKey(Ptledit.rotation.gradient, key.pos, 0.0f, 0.0f, v);
        if (key.pos >= 1.0f)
            break;
    }
    // The last three numbers are lowest value, span and current value, so the range is -720 to
    // 720, two turns either way.
    Ptledit.rotation.min = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, RotationChanged,
                                                      "Min Rotation", -720.0f, 1440.0f, lo));
    Ptledit.rotation.max = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, RotationChanged,
                                                      "Max Rotation", -720.0f, 1440.0f, hi));
    for (EduiItem *i : {Ptledit.rotation.min, Ptledit.rotation.max})
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    Open(menu, m);
}

void OpenJibber(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particle Jibber", 180, 300) : nullptr;
    if (!m)
        return;
    const char *labels[4] = {"Jibber X Freq", "Jibber X Amp", "Jibber Y Freq", "Jibber Y Amp"};
    // The entries alternate between frequency and amplitude: even ones go up to 32, odd ones up to
    // 1000.
    for (int k = 0; k < 4; k++)
        Number(m, T_JIBBER0 + k, labels[k], 0.0f, k % 2 ? 1000.0f : 32.0f, t->jibber[k]);
    Open(menu, m);
}

void OpenBounce(EduiMenu *menu, EduiItem *, uint32_t) {
    // Both values belong to the emitter, so other emitters of the same type keep their own.
    const PtlEmitter *e = Selected();
    EduiMenu *m = e ? Sub(menu, "Particle Bounce", 200, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale);
    Number(m, T_PLANE, "Plane Offset", -2 * ss, 2 * ss, e->planeOffset);
    Number(m, T_BOUNCE, "Bounce Factor", 0.0f, 2.0f, e->bounceFactor);
    Open(menu, m);
}

} // namespace ptledit

namespace {

void OpenDamageFlags(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Damage Flags", 200, 250) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateToggle(Id(T_GOOD), &kColours, (t->damageFlags & 1) != 0, OwnGroup(m),
                                TypeNumber, "Good"));
    Add(m, eduiItemCreateToggle(Id(T_EVIL), &kColours, (t->damageFlags & 2) != 0, OwnGroup(m),
                                TypeNumber, "Evil"));
    Open(menu, m);
}

} // namespace

namespace ptledit {

void OpenDamage(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = SelectedType() ? Sub(menu, "Particle Damage", 250, 300) : nullptr;
    if (!m)
        return;
    AddCommand(m, OpenDamageFlags, "Damage Flags...");
    AddCommand(m, OpenSpheres, "Collision Spheres...");
    AddCommand(m, OpenTorus, "Collision Torus...");
    Open(menu, m);
}

} // namespace ptledit

namespace {

// ---- Colour and alpha ----

uint8_t Byte255(float v) {
    // The fraction is cut off, not rounded: 0.5 gives 127. The limits are applied in int, before
    // the narrowing could wrap a value such as 256 to 0.
    const int b = int(v * 255.0f);
    return uint8_t(b < 0 ? 0 : (b > 255 ? 255 : b));
}

void ColourChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    GradKey keys[8];
    // Without a type or with an unusable number of keys n is 0, so nothing is written and nothing
    // is baked. Slots past the last key keep old data; the key at position 1.0 marks the end for
    // OpenColour.
    const int n = t ? ReadGradient(item, keys) : 0;
    for (int k = 0; k < n; k++) {
        DebrisColourKey &c = t->colourKeys[k];
        c.pos = keys[k].pos;
        c.r = Byte255(keys[k].r), c.g = Byte255(keys[k].g), c.b = Byte255(keys[k].b);
    }
    if (n)
        DebrisTypeBakeEnvelopes(t);
}

// Grey gradients that store {time, lo + value x (hi - lo)} into one
// envelope of the selected type; the item's id names the envelope.
enum GreyEnvelope { G_ALPHA, G_SPHERES, G_TORUS_MAJOR, G_TORUS_MINOR1, G_TORUS_MINOR2 };

// Gives the envelope and the value range for one id. Grey uses it to fill a gradient and
// GreyChanged to store it, so both directions share the same scale and a stored curve comes back
// unchanged.
DebrisEnvKey *GreyTarget(DebrisType *t, int which, float *lo, float *hi) {
    *lo = 0.0f, *hi = 1.0f;
    switch (which) {
    case G_ALPHA:
        *hi = 255.0f;
        return t->alphaKeys;
    // Collision radii use the particle sizes times 0.0001: sizes from 1000 to 5000 give a range of
    // 0.1 to 0.5.
    case G_SPHERES:
        *lo = t->minSize * 0.0001f, *hi = t->maxSize * 0.0001f;
        return t->collisionEnvelope;
    case G_TORUS_MAJOR:
        return t->majorRadiusEnvelope;
    case G_TORUS_MINOR1:
        return t->minorRadiusEnvelope1;
    default:
        return t->minorRadiusEnvelope2;
    }
}

void GreyChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    GradKey keys[8];
    const int n = t ? ReadGradient(item, keys) : 0;
    if (!n)
        return;
    float lo, hi;
    // The limits are fetched at the time of the change, so a collision envelope follows the type's
    // present size limits.
    DebrisEnvKey *env = GreyTarget(t, IdOf(item), &lo, &hi);
    for (int k = 0; k < n; k++)
        env[k] = {keys[k].pos, lo + keys[k].value * (hi - lo)};
    // The alpha keys are the one envelope of this group that is baked here; the collision curves
    // are just stored.
    if (IdOf(item) == G_ALPHA)
        DebrisTypeBakeEnvelopes(t);
}

EduiItem *Grey(EduiMenu *m, DebrisType *t, int which, const char *label) {
    EduiItem *g = Add(m, eduiItemCreateGreyGradient(Id(which), &kColours, GreyChanged, label));
    float lo, hi;
    const DebrisEnvKey *env = GreyTarget(t, which, &lo, &hi);
    FillGrey(g, env, lo, hi);
    return g;
}

} // namespace

namespace ptledit {

void OpenColour(EduiMenu *menu, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particle Colour", 250, 250) : nullptr;
    if (!m)
        return;
    if (EduiItem *c =
            Add(m, eduiItemCreateGradient(nullptr, &kColours, ColourChanged, "Colour Grad")))
        for (const DebrisColourKey &k : t->colourKeys) {
            eduiGradientAddKey(c, k.pos, k.r / 255.0f, k.g / 255.0f, k.b / 255.0f);
            if (k.pos >= 1.0f)
                break;
        }
    const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
    // Glass uses the alpha keys as its distortion curve, so the same envelope is shown under
    // another label and the two axis factors are added.
    Grey(m, t, G_ALPHA, glass ? "Distortion Grad" : "Alpha Grad");
    if (glass) {
        Number(m, T_DISTORTION_X, "X-axis Distortion", 0.0f, 1.0f, t->distortion[0]);
        Number(m, T_DISTORTION_Y, "Y-axis Distortion", 0.0f, 1.0f, t->distortion[1]);
    }
    Open(menu, m);
}

} // namespace ptledit

namespace {

// ---- Attached sounds ----

// Every started key learns again whether its type carries a sound.
void TellKeysOfSounds() {
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
        DebrisKey *k = t && e->key != PTL_KEY_UNSTARTED ? DebrisGetKey(e->key) : nullptr;
        if (!k)
            continue;
        // The flag is worked out from zero, so choosing NONE for the last sound also clears it. A
        // sound number of -1 means no sound.
        k->hasSounds = 0;
        for (const DebrisSound &s : t->sounds)
            k->hasSounds = s.sound != -1 ? 1 : k->hasSounds;
    }
}

void SoundChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (DebrisType *t = SelectedType()) {
        // The entry was checked against DEBRIS_SOUNDS when its menu opened, so the index is in
        // range here.
        t->sounds[Ptledit.soundEntry].sound = IdOf(item);
        TellKeysOfSounds();
    }
    Finish(menu);
}

void ControlChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (DebrisType *t = SelectedType()) {
        t->sounds[Ptledit.soundEntry].control = IdOf(item);
        // The state is reset for the started keys of all types, not just the selected one.
        // Controls 3 and 4, Per Particle and Continuous, begin at 1 and the others at 9999.
        for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
            const PtlEmitter *e = PtlGetEmitter(i);
            const DebrisType *et = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
            DebrisKey *k = et && e->key != PTL_KEY_UNSTARTED ? DebrisGetKey(e->key) : nullptr;
            for (int s = 0; k && s < DEBRIS_SOUNDS; s++) {
                const int c = et->sounds[s].control;
                k->soundState[s] = c == 3 || c == 4 ? 1 : 9999;
            }
        }
    }
    Finish(menu);
}

void OpenSoundId(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Sound ID", 180, 200) : nullptr;
    if (!m)
        return;
    const int cur = t->sounds[Ptledit.soundEntry].sound;
    // NONE carries -1, the value TellKeysOfSounds takes for no sound.
    Add(m, eduiItemCreateChoice(Id(-1), &kColours, cur == -1, 1, SoundChosen, "NONE"));
    for (int s = 0; s < AUDIO_MAX_SFX; s++) {
        const char *name = Audio_GetSfxName(s);
        // Sound numbers without a name are left out, so the id holds the real number and not the
        // line in the menu.
        if (name && name[0])
            Add(m, eduiItemCreateChoice(Id(s), &kColours, cur == s, 1, SoundChosen, name));
    }
    Open(menu, m);
}

void OpenSoundControl(EduiMenu *menu, EduiItem *, uint32_t) {
    // The order is fixed: a label's position is the stored control value, and ControlChosen
    // depends on Per Particle being 3 and Continuous 4.
    const char *labels[5] = {"Off", "On Edge", "Off Edge", "Per Particle", "Continuous"};
    if (const DebrisType *t = SelectedType())
        edmenusOpenChoices(menu, Sub(menu, "Sound Control", 180, 250), &kColours, labels, 5,
                           nullptr, 0, t->sounds[Ptledit.soundEntry].control, ControlChosen);
}

void OpenSoundEntry(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int entry = IdOf(item);
    char title[32];
    std::snprintf(title, sizeof title, "Sound %d Menu", entry + 1);
    EduiMenu *m = SelectedType() && entry >= 0 && entry < DEBRIS_SOUNDS ? Sub(menu, title, 250, 300)
                                                                        : nullptr;
    if (!m)
        return;
    // Set once the entry has passed its range check and before either submenu can open, since both
    // read it to know which sound they edit.
    Ptledit.soundEntry = entry;
    AddCommand(m, OpenSoundId, "Sound ID...");
    AddCommand(m, OpenSoundControl, "Sound Control...");
    Open(menu, m);
}

} // namespace

namespace ptledit {

void OpenSounds(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = SelectedType() ? Sub(menu, "Attached Sounds", 250, 300) : nullptr;
    if (!m)
        return;
    for (int s = 0; s < DEBRIS_SOUNDS; s++) {
        char label[24];
        // The label counts from 1, while the id passed to OpenSoundEntry counts from 0.
        std::snprintf(label, sizeof label, "Sound %d...", s + 1);
        Add(m, eduiItemCreateCommand(Id(s), &kColours, 0, 0, OpenSoundEntry, label));
    }
    Open(menu, m);
}

} // namespace ptledit

namespace {

// ---- Collision spheres and torus ----

void DefaultSpheres(EduiMenu *menu, EduiItem *, uint32_t) {
    // Makes the collision curve follow the particle's width, using the same 0.0001 scale as
    // GreyTarget: a width of 3000 gives a radius of 0.3. All eight slots are copied, so the end
    // marker at position 1.0 comes along.
    if (DebrisType *t = SelectedType())
        for (int k = 0; k < 8; k++)
            t->collisionEnvelope[k] = {t->widthEnvelope[k].pos,
                                       t->widthEnvelope[k].value * 0.0001f};
    Finish(menu);
}

void OpenSpheres(EduiMenu *menu, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Collision Spheres", 180, 300) : nullptr;
    if (!m)
        return;
    // The gradient goes through GreyChanged and the count through TypeNumber, which also marks the
    // newly added trail entries.
    Grey(m, t, G_SPHERES, "Collision Envelope");
    Add(m, eduiItemCreateInt(Id(T_SPHERES), &kColours, 0, TypeNumber, 0, 8, t->numSpheres,
                             "Num Spheres"));
    AddCommand(m, DefaultSpheres, "Default Envelope");
    Open(menu, m);
}

void OpenTorus(EduiMenu *menu, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Collision Torus", 250, 250) : nullptr;
    if (!m)
        return;
    const float ss = float(Ptledit.superScale);
    Number(m, T_TORUS_LIFE, "Torus Life", 0.0f, 5 * ss, t->torusLife);
    Number(m, T_TORUS_MAJOR, "Base Major Radius", 0.01f, 0.01f + 5 * ss, t->torusMajorRadius);
    Number(m, T_TORUS_MINOR, "Base Minor Radius", 0.01f, 0.01f + 5 * ss, t->torusMinorRadius);
    // The three torus curves are stored as plain 0 to 1 values, apart from the base radii set
    // above.
    Grey(m, t, G_TORUS_MAJOR, "Major Radius Envelope");
    Grey(m, t, G_TORUS_MINOR1, "Minor Radius Envelope 1");
    Grey(m, t, G_TORUS_MINOR2, "Minor Radius Envelope 2");
    Open(menu, m);
}

} // namespace
