#pragma once
// The menus of what editors attach to a special: "Attached Particles",
// "Attached Sounds", the "Switch Menu" of its switch rule and its
// "Bounciness". Each editor describes where those fields live in its record
// by a table of fields and callbacks; a menu works on the table of the
// editor that opened it.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct EduiColourSet;
struct EduiMenu;

// ---- Attached particles ----

// One attached particle emitter's fields in the editor's record.
struct EdattachParticle {
    int32_t *type; // the particle type, -1 unresolved
    int32_t *rate;
    int32_t *onlyMoving; // 1: emits only while the special moves
    char *name;          // the type's name, cut to nameSize - 1 characters
    int nameSize;
};

struct EdattachParticles {
    const EduiColourSet *colours;
    const char *settingsCommand; // the command that opens the highlighted one's settings
    const char *rateLabel;       // its rate item, from rateMin over rateRange
    int rateMin, rateRange;
    bool listOnCurrent;                             // type lists open on the current type's item
    int *selectedType;                              // new emitters' type, -1 none
    int *highlighted;                               // the highlighted emitter's index, -1 none
    bool (*editing)();                              // a record is edited
    bool (*slot)(int index, EdattachParticle *out); // false: no such emitter
    int (*highlightedListType)();        // the type the "Highlighted Particle Type" list marks
    int (*typeCount)();                  // types 1 up to below it may exist
    const char *(*typeName)(int type);   // null: no such type
    void (*closeChoice)(EduiMenu *menu); // a choice's menu, closed after the menu update
};

// Opens "Attached Particles" under parent; nothing unless editing() holds.
void edattachOpenParticles(const EdattachParticles *menus, EduiMenu *parent);

// ---- Attached sounds ----

constexpr int EDATTACH_NO_SOUND = 99999; // the "NONE" choice's id in the sound type list

// One attached sound's fields in the editor's record.
struct EdattachSound {
    int32_t *type;      // the sound type, -1 none
    int32_t *repeating; // 1: again every `time` frames; 0: once at `time`
    float *time;
    char *name; // the type's name, cut to nameSize - 1 characters
    int nameSize;
};

struct EdattachSounds {
    const EduiColourSet *colours;
    int typeW, typeH;                            // "Sound Type"
    int highlightedW, highlightedH;              // "Highlighted Sound Type"
    const char *settingsTitle;                   // the highlighted sound's settings menu
    const char *settingsCommand;                 // the command that opens it
    bool listOnCurrent;                          // type lists open on the current type's item
    bool wholeRepeat;                            // "Repeat Every" is kept in whole frames
    int *selectedType;                           // new sounds' type, -1 none
    int *highlighted;                            // the highlighted sound's index, -1 none
    bool (*editing)();                           // a record is edited: its sounds can be shown
    bool (*slot)(int index, EdattachSound *out); // false: no such sound
    // The top of "Sound Trigger Time"; false leaves the item out.
    bool (*triggerTop)(float *top);
    int (*typeCount)();
    const char *(*typeName)(int type);   // null: no name
    void (*closeChoice)(EduiMenu *menu); // a choice's menu, closed after the menu update
};

// Opens "Attached Sounds" under parent; nothing unless editing() holds.
void edattachOpenSounds(const EdattachSounds *menus, EduiMenu *parent);

// ---- Switch rule and bounciness ----

struct EdattachSwitch {
    int32_t *type, *id; // id: -1 none, else below the switch count
    float *delay, *var;
};
struct EdattachBounce {
    float *gravity, *tension, *damping;
};

struct EdattachRules {
    const EduiColourSet *colours;
    int switchCount;                    // switch ids 0 up to below it
    const char *const *switchTypeNames; // switchTypes of them
    int switchTypes;
    bool (*switchRule)(EdattachSwitch *out); // false: no rule to edit
    bool (*bounce)(EdattachBounce *out);     // false: nothing to edit
    void (*bounceChanged)();                 // after every bounciness change
    void (*closeChoice)(EduiMenu *menu);
};

void edattachOpenSwitch(const EdattachRules *rules, EduiMenu *parent); // "Switch Menu"
void edattachOpenBounce(const EdattachRules *rules, EduiMenu *parent); // "Bounciness"

void edattachReset(); // no editor's attachment menus open

// The file form editors keep their attachments in: the switch rule, one
// attached particle, one attached sound, the bounciness. Offsets are x, y, z.
void edattachWriteSwitch(int32_t type, int32_t id, float var, float delay);
void edattachWriteParticle(const char *name, int nameSize, int32_t rate, int32_t onlyMoving,
                           const float *offset, int16_t angleA, int16_t angleB);
void edattachWriteSound(const char *name, int nameSize, int32_t repeating, float time,
                        const float *offset);
void edattachWriteBounce(float gravity, float tension, float damping);

// Removes entry index of *count from each of an editor record's parallel
// arrays, the later entries moving up; false (nothing done) out of range.
template <typename... Arrays> bool edattachRemove(int index, int32_t *count, Arrays &...arrays) {
    if (index < 0 || index >= *count)
        return false;
    const size_t later = size_t(*count - index - 1);
    (std::memmove(arrays + index, arrays + index + 1, later * sizeof arrays[0]), ...);
    --*count;
    return true;
}

// The same for a record holding the shared attached-particle fields and its
// own two angle arrays, and for one holding the shared attached-sound fields.
template <typename Record, typename Angles>
bool edattachRemoveParticle(Record *r, int index, Angles &angleA, Angles &angleB) {
    return edattachRemove(index, &r->particleCount, r->particleName, r->particleType,
                          r->particleRate, r->particleOnlyMoving, r->particleOffset, angleA,
                          angleB);
}
template <typename Record> bool edattachRemoveSound(Record *r, int index) {
    return edattachRemove(index, &r->soundCount, r->soundName, r->soundHandle, r->soundRepeating,
                          r->soundTime, r->soundOffset);
}
