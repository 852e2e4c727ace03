// The "Anim Editor": pad handling over the level scene's specials and the
// current record's attachments, its menus, the cube-map dump, the
// memory-card test bed and its markers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edattach.h"
#include "gameapi/edtools/edmarker.h"
#include "gameapi/edtools/edmenus.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edobjt.h"
#include "gameapi/gamelib/edanim.h"
#include "gameapi/gamelib/edanim_local.h"
#include "gameapi/gamelib/edbits.h"
#include "zosave.h"
#include "zoanim.h"
#include "zocamera.h"
#include "zofile.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zospecial.h"

namespace {

// kRules, kParticles and kSounds keep the address of this set, so it has to stay at namespace
// scope and outlive the menus.
constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
// Indexes into pad->raw for the pressure bytes of the four direction buttons. PadUpdate turns them
// into tilt, so a harder press tilts faster.
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;

AnimEditorState &E() {
    return anm.editor;
}

// The current record, or null when the index is out of range or the slot is free. A record counts
// as free when its special is -1, so fetch this again after adding or freeing one instead of
// keeping the pointer.
AnimRecord *Rec() {
    return AnimRecordInUse(E().currentRecord) ? &anm.records[E().currentRecord] : nullptr;
}

// With a record, the special index belongs to the scene of that record's set, which can differ
// from the level scene. Without one, currentSpecial indexes the level scene. Mixing the two would
// look up the wrong special.
bool SpecialPos(ZoVec *out) {
    return Rec() ? AnimSpecialPos(AnimRecordScene(E().currentRecord), Rec()->special, out)
                 : AnimSpecialPos(edGetLevelScene(), E().currentSpecial, out);
}

// Moving the camera also moves the cursor, because PadUpdate reads the cursor back from the camera
// later in the same update.
void CameraTo(const ZoVec &p) {
    const float at[3] = {p.x, p.y, p.z};
    edcamSetPosition(at);
}

// The camera to the attachment offset o from the special; false, with the
// camera kept, when the special has no position.
bool CameraToAttachment(const ZoVec &o) {
    ZoVec at;
    if (!SpecialPos(&at))
        return false;
    CameraTo({at.x + o.x, at.y + o.y, at.z + o.z});
    return true;
}

// The length of the special's own animation, 0 when it has none.
float AnimSpecialLength(const ZoHSpecial &h) {
    // The special's matrix pointer is taken as the address of its ObjtAnimState, so animIndex can
    // be read from there. The index is checked against animCount before it is used on the scene's
    // table.
    const ObjtAnimState *s = reinterpret_cast<const ObjtAnimState *>(ZoSpecialGetMatrixPtr(&h));
    const ZoGScn *scene = h.scene;
    if (!s || !scene || !scene->anims || s->animIndex >= scene->animCount)
        return 0.0f;
    const void *anim = scene->anims[s->animIndex];
    return anim ? ZoAnimDataEndTime(anim) : 0.0f;
}

// ---- Menus ---------------------------------------------------------------

void DestroyCb(EduiMenu *menu, EduiMenu *) {
    // The close callback given to the menus that Sub makes: closing such a menu also frees it, so
    // a pointer to it is dead afterwards.
    eduiMenuDestroy(menu);
}

// Unlike DestroyCb this frees nothing. The options menu stays in anm.options, and SQUARE in
// SelectUp opens the same one again.
void OptionsClosed(EduiMenu *, EduiMenu *) {
    anm.open = nullptr;
}

// Places a submenu 10 right of and 40 below its parent, so the parent's title stays in view. The
// result can be null, and OpenCardTests tests for that.
EduiMenu *Sub(EduiMenu *parent, int w, int h, const char *title) {
    EduiMenu *m = eduiMenuCreate(parent->x + 10, parent->y + 40, w, h, nullptr, DestroyCb, title);
    return m;
}

constexpr auto Open = eduiMenuOpenOrFree;

constexpr auto Add = eduiMenuAddMade;

constexpr auto Id = eduiId;

constexpr auto IdOf = eduiIdOf;

// A choice closes (and destroys) its own menu once the menu update that
// called it has returned.
void CloseChoice(EduiMenu *menu) {
    anm.pendingClose = menu;
}

bool Special() {
    return Rec() && E().currentSpecial >= 0;
}

// Hands out pointers into the live record, so a menu edit changes the record at once with no copy
// back. On false, out is left untouched.
bool SwitchRule(EdattachSwitch *out) {
    AnimRecord *r = Special() ? Rec() : nullptr;
    if (r)
        *out = {&r->switchType, &r->switchId, &r->switchDelay, &r->switchVar};
    return r;
}

bool Bounce(EdattachBounce *out) {
    AnimRecord *r = Special() ? Rec() : nullptr;
    if (r)
        *out = {&r->playerGravity, &r->tension, &r->damping};
    return r;
}

// The platform of the special bounces as its record says.
void BounceChanged() {
    // The record is used without a test here, so this may run only while Bounce has a record to
    // give. A platform of -1 means the special has none, and there is nothing to pass on.
    const AnimRecord *r = Rec();
    if (r->platform != -1)
        NewTerrainPlatformSetBounce(r->platform, r->playerGravity, r->tension, r->damping);
}

const EdattachRules kRules = {
    .colours = &kColours,
    .switchCount = OBJT_SWITCH_COUNT,
    .switchTypeNames = AnimSwitchTypeNames,
    .switchTypes = ANIM_SWITCH_TYPES,
    .switchRule = SwitchRule,
    .bounce = Bounce,
    .bounceChanged = BounceChanged,
    .closeChoice = CloseChoice,
};

void OpenSwitchMenu(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenSwitch(&kRules, menu);
}

void OpenBounciness(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenBounce(&kRules, menu);
}

// Gives the menu direct access to attachment j of the current record. Indexes from particleCount
// up are refused even though the arrays are larger, since those entries are not in use.
bool ParticleSlot(int j, EdattachParticle *out) {
    AnimRecord *r = Rec();
    if (!r || j < 0 || j >= r->particleCount)
        return false;
    *out = {&r->particleType[j], &r->particleRate[j], &r->particleOnlyMoving[j], r->particleName[j],
            ANIM_NAME_SIZE};
    return true;
}

// Holds the addresses of two fields in anm.editor. They stay valid over edanimReset, which assigns
// a fresh value to the editor state in place and does not move it.
const EdattachParticles kParticles = {
    .colours = &kColours,
    .settingsCommand = "Highlighted Ptl Settings...",
    .rateLabel = "Particles Per Sec",
    .rateMin = 0,
    .rateRange = 300,
    .listOnCurrent = false,
    .selectedType = &anm.editor.selectedParticleType,
    .highlighted = &anm.editor.currentParticle,
    .editing = [] { return Rec() != nullptr; },
    .slot = ParticleSlot,
    .highlightedListType = [] { return E().selectedParticleType; },
    .typeCount = DebrisTypeCount,
    .typeName = DebrisTypeName,
    .closeChoice = CloseChoice,
};

void OpenAttachedParticles(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenParticles(&kParticles, menu);
}

bool SoundSlot(int j, EdattachSound *out) {
    AnimRecord *r = Rec();
    if (!r || j < 0 || j >= r->soundCount)
        return false;
    *out = {&r->soundHandle[j], &r->soundRepeating[j], &r->soundTime[j], r->soundName[j],
            ANIM_NAME_SIZE};
    return true;
}

// A single sound fires within the special's own animation, when it has one.
bool SoundTriggerTop(float *top) {
    // Relies on a current record, which the editing hook of kSounds reports. The true result means
    // that the special was found and has a matrix; top is still 0 when it has no animation.
    const AnimRecord *r = Rec();
    ZoGScn *scene = AnimRecordScene(E().currentRecord);
    ZoHSpecial h;
    // The stored special may lie beyond this scene's count, so it is checked before the lookup by
    // index.
    if (!scene || r->special >= ZoSpecialGetCount(scene))
        return false;
    ZoSpecialGetByIndex(&h, scene, r->special);
    if (!ZoSpecialHasMatrixPtr(&h))
        return false;
    *top = AnimSpecialLength(h);
    return true;
}

const EdattachSounds kSounds = {
    .colours = &kColours,
    .typeW = 250,
    .typeH = 250,
    .highlightedW = 250,
    .highlightedH = 200,
    .settingsTitle = "Highlighted Sound Settings",
    .settingsCommand = "Highlighted Snd Settings...",
    .listOnCurrent = false,
    .wholeRepeat = false,
    .selectedType = &anm.editor.selectedSoundType,
    .highlighted = &anm.editor.currentSound,
    .editing = [] { return Rec() != nullptr; },
    .slot = SoundSlot,
    .triggerTop = SoundTriggerTop,
    .typeCount = edSoundTypeCount,
    .typeName = edSoundTypeName,
    .closeChoice = CloseChoice,
};

void OpenAttachedSounds(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenSounds(&kSounds, menu);
}

void SaveCmd(EduiMenu *, EduiItem *, uint32_t) {
    edanimSaveParams();
}
void LoadCmd(EduiMenu *, EduiItem *, uint32_t) {
    edanimLoadParams();
}
void DumpCmd(EduiMenu *, EduiItem *, uint32_t) {
    edanimDumpCubeMap();
}

// ---- The memory-card test bed ----

void CardTest(EduiMenu *menu, EduiItem *item, uint32_t) {
    // The item's id packs two values: the test in the upper bits and the card slot in bit 0. Id 11
    // gives test 11 >> 1 = 5, a save, on slot 11 & 1 = 1; id 12 gives test 6, a load, on slot 0.
    char text[64];
    // Starts at 1 because the free space and slots used tests just report a number and do not go
    // through says.
    int ok = 1;
    const int slot = IdOf(item) & 1;
    // A check's text: the first when it holds, the second when it does not.
    auto says = [&](bool holds, const char *yes, const char *no) {
        ok = holds ? 1 : 0;
        // The text goes through "%s" because it may be data loaded from the card, where a percent
        // sign must not act as a format.
        std::snprintf(text, sizeof text, "%s", ok ? yes : no);
    };
    switch (IdOf(item) >> 1) {
    case 0:
        says(ZoSaveCardPresent(), "Present", "Not Present");
        break;
    case 1:
        says(ZoSaveCardIsPs2(), "PS2 Card", "Not a PS2 Card");
        break;
    case 2:
        says(ZoSaveCardIsFormatted(0), "Formatted", "Not Formatted");
        break;
    case 3:
        std::snprintf(text, sizeof text, "Space = %05d", ZoSaveCardFree(0));
        break;
    case 4:
        std::snprintf(text, sizeof text, "Slots Used = %02d", ZoSaveSlotsUsed());
        break;
    case 5: {
        // Zero-filled because all 32 bytes are written to the slot, while the text takes up 14 of
        // them and its terminator one more.
        char data[32] = {};
        std::snprintf(data, sizeof data, "This is slot %d", slot);
        says(ZoSaveWriteSlot(slot, data, sizeof data), "Saved OK", "Save Error");
        break;
    }
    case 6: {
        // One byte more than is read, so even a slot with 32 non-zero bytes ends in a zero and can
        // be printed. The read happens before says looks at data, as arguments are evaluated
        // before the call.
        char data[33] = {};
        says(ZoSaveReadSlot(slot, data, 32), data, "Load Error");
        break;
    }
    case 7:
        says(ZoSaveDeleteSlot(slot), "Delete OK", "Delete Error");
        break;
    case 8:
        says(ZoSaveCardFormat(), "Format OK", "Format Fail");
        break;
    // Reached by id 18, which gives test 9. A new test needs its own case above, or it would end
    // up unformatting the card.
    default:
        says(ZoSaveCardUnformat(), "Unformat OK", "Unformat Fail");
        break;
    }
    eduiMessageBox(menu, text, ok);
}

void OpenCardTests(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, 250, 250, "Memory Card Test Menu");
    if (!m)
        return;
    // Ids are twice the test number in CardTest, plus 1 for slot 1. Tests that take no slot
    // therefore use the even id and leave the odd one free.
    static const struct {
        int id;
        const char *label;
    } kTests[] = {{0, "Card Present Test"},   {2, "Card Type Test"},      {4, "Card Format Test"},
                  {6, "Card Free Space"},     {8, "Card Slots Used"},     {10, "Card Save Slot 0"},
                  {11, "Card Save Slot 1"},   {12, "Card Load Slot 0"},   {13, "Card Load Slot 1"},
                  {14, "Card Delete Slot 0"}, {15, "Card Delete Slot 1"}, {16, "Format Card"},
                  {18, "Unformat Card"}};
    for (const auto &t : kTests)
        Add(m, eduiItemCreateCommand(Id(t.id), &kColours, 0, 0, CardTest, t.label));
    Open(menu, m);
}

const EdmenusCommand kOptionRows[] = {
    {"Attached Particles...", OpenAttachedParticles},
    {"Attached Sounds...", OpenAttachedSounds},
    {"Bounciness...", OpenBounciness},
    {"Switch Properties...", OpenSwitchMenu},
    {"Save Params", SaveCmd},
    {"Load Params", LoadCmd},
    {"Dump Cube Map", DumpCmd},
    {"Memory Card Test Bed...", OpenCardTests},
};

// Called from edanimInit when there is no options menu yet; the result is kept until edanimExit
// destroys it.
void BuildOptions() {
    anm.options = edmenusOptions(220, nullptr, OptionsClosed, &kColours, kOptionRows);
}

// ---- The cube-map dump ----

void CubeStep() {
    AnimEditorState &e = E();
    // One step runs per editor update, keyed on the count before it is lowered. Each of the six
    // views is set five updates ahead of its capture, as with 60 and 55, so the new angles have
    // been drawn by then. The count has to start at 60 or above, or the first view is skipped.
    const int count = e.cubeCountdown;
    auto capture = [](int v) {
        // Captures are requested by writing 11 to 16 through this pointer, one number per view. It
        // is null after edanimReset, and then the dump just turns the camera.
        if (anm.captureCounter)
            *anm.captureCounter = v;
    };
    switch (count) {
    case 60:
        edmanSetViewMatrixPtr(anm.cubeCamera);
        // At distance 0 the camera turns on the spot, so all six views share one centre.
        edcamSetDistance(0.0f);
        edcamSetAngles(0, 16384);
        break;
    case 55:
        capture(11);
        break;
    case 50:
        edcamSetAngles(0, 49152);
        break;
    case 45:
        capture(12);
        break;
    case 40:
        edcamSetAngles(49152, 0);
        break;
    case 35:
        capture(13);
        break;
    case 30:
        edcamSetAngles(16384, 0);
        break;
    case 25:
        capture(14);
        break;
    case 20:
        edcamSetAngles(0, 0);
        break;
    case 15:
        capture(15);
        break;
    case 10:
        edcamSetAngles(0, 32768);
        break;
    case 5:
        capture(16);
        break;
    case 1:
        // Takes the cube camera out of use again once the last view has been captured.
        edmanSetViewMatrixPtr(nullptr);
        break;
    default:
        break;
    }
    e.cubeCountdown--;
}

// ---- The pad ----

// Steps the current entry of count by R1 (next) and R2 (previous), or
// picks the nearest one when none is current.
void Step(int *current, int count, uint32_t pressed, void (*nearest)(float)) {
    // With nothing current there is no entry to step from, so R1 and R2 are ignored in this call
    // and the nearest entry is asked for instead.
    if (*current < 0) {
        nearest(-1.0f);
        return;
    }
    if (count <= 0)
        return;
    if (pressed & ZOPAD_R1)
        *current = (*current + 1) % count;
    // Adding count before taking 1 keeps the value from going negative at the start of the list:
    // with 5 entries, entry 0 goes to (0 + 5 - 1) % 5 = 4. R1 wraps the other way, from 4 to 0.
    if (pressed & ZOPAD_R2)
        *current = (*current + count - 1) % count;
}

// Runs on each update while SELECT is held. Particle mode and sound mode exclude each other:
// SQUARE is ignored in sound mode, and particle mode returns before TRIANGLE is looked at. Both
// modes need a special with a record.
void SelectHeld(uint32_t pressed) {
    AnimEditorState &e = E();
    AnimRecord *r = Rec();
    ZoVec at;
    if ((pressed & ZOPAD_SQUARE) && !e.soundMode) {
        if (e.particleMode)
            e.particleMode = 0;
        else if (e.currentSpecial >= 0 && r)
            e.particleMode = 1, e.currentParticle = -1;
    }
    if (e.particleMode) {
        // Without a record the count is 0, which makes Step leave a current entry as it is.
        Step(&e.currentParticle, r ? r->particleCount : 0, pressed, edanimSelectNearestParticle);
        // The index is checked before the offset is read. The tilt and type are taken over only if
        // the camera could be moved, so a special without a position leaves the editor's values
        // alone.
        if (r && e.currentParticle >= 0 && e.currentParticle < r->particleCount &&
            CameraToAttachment(r->particleOffset[e.currentParticle])) {
            e.tiltZ = r->particleTiltZ[e.currentParticle];
            e.tiltY = r->particleTiltY[e.currentParticle];
            e.selectedParticleType = r->particleType[e.currentParticle];
        }
        return;
    }
    if (pressed & ZOPAD_TRIANGLE) {
        if (e.soundMode)
            e.soundMode = 0;
        else if (e.currentSpecial >= 0 && r)
            e.soundMode = 1, e.currentSound = -1;
    }
    if (e.soundMode) {
        Step(&e.currentSound, r ? r->soundCount : 0, pressed, edanimSelectNearestSound);
        if (r && e.currentSound >= 0 && e.currentSound < r->soundCount &&
            CameraToAttachment(r->soundOffset[e.currentSound]))
            e.selectedSoundType = r->soundHandle[e.currentSound];
        return;
    }
    ZoGScn *scene = edGetLevelScene();
    const int n = scene ? ZoSpecialGetCount(scene) : 0;
    const int before = e.currentSpecial;
    Step(&e.currentSpecial, n, pressed, edanimSelectNearestSpecial);
    // After a step from one special to another, the record has to follow. The first one in use for
    // the new special is taken, or -1 when it has none. If nothing was current before, the choice
    // came from edanimSelectNearestSpecial and this search is skipped.
    if (e.currentSpecial != before && before >= 0) {
        e.currentRecord = -1;
        for (int i = 0; i < ANIM_MAX_RECORDS; i++)
            if (AnimRecordInUse(i) && anm.records[i].special == e.currentSpecial) {
                e.currentRecord = i;
                break;
            }
    }
    if (AnimSpecialPos(scene, e.currentSpecial, &at))
        CameraTo(at);
}

// Runs when SELECT is up, after the cursor has been refreshed, so new and moved attachments go
// where the camera is now.
void SelectUp(uint32_t held, uint32_t pressed) {
    AnimEditorState &e = E();
    AnimRecord *r = Rec();
    if (pressed & ZOPAD_SQUARE)
        anm.open = anm.options;
    // Outside the two modes CROSS makes a record only for a special without one, so pressing it
    // again does not add a second.
    if (pressed & ZOPAD_CROSS) {
        if (e.particleMode)
            edanimAddParticle(&e.cursor);
        else if (e.soundMode)
            edanimAddSound(&e.cursor);
        else if (e.currentSpecial >= 0 && !r)
            e.currentRecord = edanimAddRecord(e.currentSpecial);
    }
    // Tests held, not pressed: the current attachment follows the cursor for as long as CIRCLE is
    // down.
    if (held & ZOPAD_CIRCLE) {
        if (e.particleMode)
            edanimPlaceParticle(e.currentParticle, &e.cursor);
        else if (e.soundMode)
            edanimPlaceSound(e.currentSound, &e.cursor);
    }
    // Removes whatever the mode is about: a particle, a sound or the whole record. The index is
    // cleared after the removal because it no longer names the removed entry.
    if (pressed & ZOPAD_TRIANGLE) {
        if (e.particleMode) {
            edanimRemoveParticle(e.currentRecord, e.currentParticle);
            e.currentParticle = -1;
        } else if (e.soundMode) {
            edanimRemoveSound(e.currentRecord, e.currentSound);
            e.currentSound = -1;
        } else {
            edanimFreeRecord(e.currentRecord);
            e.currentSpecial = e.currentRecord = -1;
        }
    }
}

void PadUpdate(ZoPad *pad) {
    AnimEditorState &e = E();
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    // SELECT decides what the pad does: up, it flies the camera; down, it chooses entries and
    // places the camera itself.
    if (!(held & ZOPAD_SELECT))
        edcamUpdate(pad);
    else
        SelectHeld(pressed);
    // Comes after SelectHeld, which may have changed the current record, and before SelectUp edits
    // that record's particles.
    AnimResolveParticles(e.currentRecord);
    float at[3];
    // Read after the camera has moved in either branch; any earlier and the cursor would lag one
    // update behind.
    edcamGet(at, &e.angleX, &e.angleY);
    e.cursor = {at[0], at[1], at[2]};
    if (!(held & ZOPAD_SELECT))
        SelectUp(held, pressed);
    if (e.particleMode) {
        e.tiltY += int(pad->raw[kPressRight]) - int(pad->raw[kPressLeft]);
        // tiltZ is kept from -32768 to 0, half a turn. The upper limit is applied before the down
        // pressure is taken off: from -100, up 255 and down 55 give 155, cut to 0, and then -55.
        e.tiltZ += pad->raw[kPressUp];
        if (e.tiltZ > 0)
            e.tiltZ = 0;
        e.tiltZ -= pad->raw[kPressDown];
        if (e.tiltZ < -32768)
            e.tiltZ = -32768;
    }
}

} // namespace

EditorDescriptor *edanimDescriptor() {
    return &anm.descriptor;
}

void edanimReset() {
    // Zeroing is not enough to free the records, since special 0 is a valid index. The loop after
    // it sets special and platform to -1, which is what AnimRecordInUse and BounceChanged test
    // for.
    std::memset(anm.records, 0, sizeof anm.records);
    for (AnimRecord &r : anm.records)
        r.special = -1, r.platform = -1;
    for (AnimSet &s : anm.sets)
        s = AnimSet{};
    anm.inUse = 0;
    anm.search = 0;
    anm.tickCounter = 0;
    anm.captureCounter = nullptr;
    anm.editor = AnimEditorState{};
    anm.pendingClose = nullptr;
    anm.options = anm.open = nullptr; // the heap they came from is reset with the engine
    anm.cubeCamera = nullptr;
    anm.materials[0] = anm.materials[1] = nullptr;
    edpickUnlink(&anm.descriptor);
}

void edanimInit() {
    edanimClearAll();
    edmarkerMaterials(anm.materials, 2, EDMARKER_NO_ALPHA);
    // The menu is built once and survives further calls, until edanimExit or edanimReset clears
    // the pointer.
    if (!anm.options)
        BuildOptions();
}

void edanimExit() {
    if (anm.options)
        eduiMenuDestroy(anm.options);
    // Both pointers are cleared because open may be the menu just destroyed, and a null options
    // makes the next edanimInit build a new one.
    anm.options = anm.open = nullptr;
}

void edanimEnter() {
    AnimEditorState &e = E();
    e.currentSpecial = e.currentRecord = e.currentParticle = -1;
    e.selectedSoundType = e.selectedParticleType = -1;
    e.particleMode = 0;
}

// Returns 1 only when START is pressed with no menu or dump taking the update. The order matters:
// an open menu gets the pad first, then a running cube dump, and the scene controls come last.
int edanimEditorUpdate(ZoPad *pad, float seconds) {
    if (!pad)
        return 0;
    // pendingClose is passed along so that a choice menu marked by CloseChoice is closed after its
    // own callback has returned.
    if (edmenusRunChain(anm.open, pad, seconds, &anm.pendingClose, nullptr, nullptr))
        return 0;
    AnimEditorState &e = E();
    if (e.cubeCountdown > 0) {
        CubeStep();
        return 0;
    }
    PadUpdate(pad);
    // Done after the pad has been handled, so the nearest entry is judged in the mode that is now
    // on.
    if (e.particleMode)
        edanimSelectNearestParticle(1.0f);
    else if (e.soundMode)
        edanimSelectNearestSound(1.0f);
    else
        edanimSelectNearestSpecial(1.0f);
    if (pad->pressed & ZOPAD_START) {
        e.particleMode = 0;
        return 1;
    }
    return 0;
}

void edanimDumpCubeMap() {
    // The dump can be started from a menu, so an open submenu is shut first. Its onClose is run
    // here by hand; for menus made by Sub that is what frees them.
    if (anm.open && anm.open->child) {
        EduiMenu *m = anm.open->child;
        eduiMenuClose(m);
        if (m->onClose)
            m->onClose(m, anm.open);
    }
    // Must be null, as an open menu would take the coming updates and keep the countdown from
    // running.
    anm.open = nullptr;
    E().cubeCountdown = ANIM_CUBE_FRAMES;
    if (!anm.cubeCamera) {
        anm.cubeCamera = ZoCameraCreate();
        if (anm.cubeCamera) {
            // 1.5708 radians is a quarter turn. With an aspect of 1 each view covers exactly one
            // face of the cube, so six of them meet without gaps.
            anm.cubeCamera->fov = 1.5708f;
            anm.cubeCamera->aspect = 1.0f;
        }
    }
}

void edanimSaveParams() {
    // Room for directory, name and extension at full length, plus the backslash, the dot and the
    // terminator.
    char name[3 * ED_PATH_SIZE + 8];
    edBuildDataFileName(name, sizeof name, 1, "anims", "anm");
    const int ok = edanimWriteFile(name);
    eduiMessageBox(anm.open ? anm.open : anm.options, ok ? "Saved OK" : "File Save Error", ok);
}

void edanimLoadParams() {
    char name[3 * ED_PATH_SIZE + 8];
    edBuildDataFileName(name, sizeof name, 1, "anims", "anm");
    // The old records go before the file is looked for, so a missing or unreadable file leaves the
    // editor without them.
    edanimClearAll();
    for (AnimSet &s : anm.sets)
        s = AnimSet{};
    int set = -1;
    if (ZoFileExists(name))
        set = edanimReadFile(name, edGetLevelScene());
    edanimActivateAll();
    // Set 0 is a valid result; only a negative set, which is also the starting value, counts as
    // failure.
    const int ok = set >= 0 ? 1 : 0;
    eduiMessageBox(anm.open ? anm.open : anm.options, ok ? "Loaded OK" : "File Load Error", ok);
}

void edanimEditorDraw(int, int) {
    AnimEditorState &e = E();
    // Nothing is drawn during a cube dump, which keeps the cursor, boxes and text out of the
    // captured views.
    if (e.cubeCountdown > 0)
        return;
    edcamApply();
    ZoMtl *lines = anm.materials[0], *box = anm.materials[1];
    const ZoVec &c = e.cursor;
    edDrawCross(0xFFFFFFFFu, lines, c.x, c.y, c.z, 0.5f);
    if (e.particleMode) {
        // A short line from the cursor shows the tilt to be used. It starts straight up and is
        // turned about Z, then Y, the same order as in edEmitPlace; tiltZ 0 points up and -32768
        // points down.
        ZoVec d = {0.0f, 0.375f, 0.0f}, t;
        ZoVecRotateZ(&t, &d, ZoAngle(e.tiltZ));
        ZoVecRotateY(&d, &t, ZoAngle(e.tiltY));
        ZoPrimVtx v[2] = {};
        v[0].x = c.x, v[0].y = c.y, v[0].z = c.z, v[0].colour = 0xFF0000FFu;
        v[1].x = c.x + d.x, v[1].y = c.y + d.y, v[1].z = c.z + d.z, v[1].colour = 0xFF0000FFu;
        ZoRndrLine3D(v, lines, nullptr);
    }
    edmarkerInfoBox(5920, 2640, 3520, 880, box);
    AnimRecord *r = Rec();
    if (ZoQFnt *font = ZoQFntDefault) {
        ZoQFntPushCoordMode(1);
        edmarkerInfoTitle(font, 5920, 2640);
        ZoGScn *scene = edGetLevelScene();
        const char *name = nullptr;
        if (scene && e.currentSpecial >= 0 && e.currentSpecial < ZoSpecialGetCount(scene)) {
            ZoHSpecial h;
            ZoSpecialGetByIndex(&h, scene, e.currentSpecial);
            name = ZoSpecialGetName(&h);
        }
        if (name)
            ZoQFntPrintf(font, 6080, 2800, 0, "Curr Spcl: %s", name);
        else
            ZoQFntPrintf(font, 6080, 2800, 0, "Curr Spcl: <none>");
        ZoQFntPrintf(font, 6080, 2960, 0, r ? "Params: Yes" : "Params: No");
        if (r && e.particleMode) {
            ZoQFntPrintf(font, 6160, 3120, 0, "Particles: %d (Max %d)", r->particleCount,
                         ANIM_MAX_PARTICLES);
            const DebrisType *t =
                e.selectedParticleType > 0 ? DebrisGetType(e.selectedParticleType) : nullptr;
            if (t)
                ZoQFntPrintf(font, 6160, 3280, 0, "Select Type: %s", t->name);
            else
                ZoQFntPrintf(font, 6160, 3280, 0, "Select Type: <none>");
        } else if (r && e.soundMode) {
            ZoQFntPrintf(font, 6160, 3120, 0, "Sounds: %d (Max %d)", r->soundCount,
                         ANIM_MAX_SOUNDS);
            const char *t =
                e.selectedSoundType >= 0 ? edSoundTypeName(e.selectedSoundType) : nullptr;
            if (t)
                ZoQFntPrintf(font, 6160, 3280, 0, "Select Type: %s", t);
            else
                ZoQFntPrintf(font, 6160, 3280, 0, "Select Type: <none>");
        }
        ZoQFntPrintf(font, 6080, 3440, 0, "%5.2f", double(c.x));
        ZoQFntPrintf(font, 7200, 3440, 0, "%5.2f", double(c.y));
        ZoQFntPrintf(font, 8320, 3440, 0, "%5.2f", double(c.z));
        ZoQFntPopCoordMode();
    }
    ZoVec at;
    if (e.currentSpecial >= 0 && SpecialPos(&at)) {
        // The box tells the mode at a glance. Outside both modes it is white when the special has
        // a record and grey when it has none.
        const uint32_t colour = e.particleMode ? 0xFF00FF00u
                                : e.soundMode  ? 0xFFFF0000u
                                : r            ? 0xFFFFFFFFu
                                               : 0xFF808080u;
        edDrawBox(0, 0, 0, 0, 0, colour, box, at.x, at.y, at.z, 0.5f, 0.5f, 0.5f);
        if (r && e.particleMode) {
            for (int j = 0; j < r->particleCount; j++) {
                if (r->particleType[j] < 0)
                    continue;
                const ZoVec p = {at.x + r->particleOffset[j].x, at.y + r->particleOffset[j].y,
                                 at.z + r->particleOffset[j].z};
                const bool cur = j == e.currentParticle;
                edDrawStar(cur ? 0xFF00FF00u : 0xFFFFFFFFu, box, p.x, p.y, p.z, 0.25f);
                const DebrisType *t = DebrisGetType(r->particleType[j]);
                // Only the current particle gets this box. It uses the editor's tilt rather than
                // the stored one, so a change of tilt is visible straight away.
                if (cur && t && t->genSort == 0)
                    edDrawBox(e.tiltZ, e.tiltY, 0, 0, 0, 0xFF008000u, box, p.x, p.y, p.z,
                              t->randStart[0], t->randStart[1], t->randStart[2]);
            }
        } else if (r && e.soundMode) {
            for (int j = 0; j < r->soundCount; j++) {
                if (r->soundHandle[j] == -1)
                    continue;
                edDrawStar(j == e.currentSound ? 0xFFFF0000u : 0xFFFFFFFFu, box,
                           at.x + r->soundOffset[j].x, at.y + r->soundOffset[j].y,
                           at.z + r->soundOffset[j].z, 0.25f);
            }
        }
    }
    // Drawn last, after the info box and the markers.
    if (anm.open)
        eduiMenuDraw(anm.open);
}
