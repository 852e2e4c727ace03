#pragma once
// The "Attached Sounds" menus of the editors that hang sounds on a thing:
// the type new sounds get, and the highlighted sound's type, repeat and
// trigger time. The editor describes where its sounds live by a table of
// fields and callbacks; the menus work on that table while they are open.
#include <cstdint>

struct EduiColourSet;
struct EduiMenu;

constexpr int EDSOUND_NONE = 99999; // the "NONE" choice's id in the type list

// One attached sound's fields in the editor's record.
struct EdsoundSlot {
    int32_t *type;      // the sound type, -1 none
    int32_t *repeating; // 1: again every `time` frames; 0: once at `time`
    float *time;
    char *name; // the type's name, cut to nameSize - 1 characters
    int nameSize;
};

struct EdsoundMenus {
    const EduiColourSet *colours;
    int typeW, typeH;                          // "Sound Type"
    int highlightedW, highlightedH;            // "Highlighted Sound Type"
    const char *settingsTitle;                 // the highlighted sound's settings menu
    const char *settingsCommand;               // the command that opens it
    bool listOnCurrent;                        // type lists open on the current type's item
    bool wholeRepeat;                          // "Repeat Every" is kept in whole frames
    int *selectedType;                         // new sounds' type, -1 none
    int *highlighted;                          // the highlighted sound's index, -1 none
    bool (*editing)();                         // a record is edited: its sounds can be shown
    bool (*slot)(int index, EdsoundSlot *out); // false: no such sound
    // The top of "Sound Trigger Time"; false leaves the item out.
    bool (*triggerTop)(float *top);
    int (*typeCount)();
    const char *(*typeName)(int type);   // null: no name
    void (*closeChoice)(EduiMenu *menu); // a choice's menu, closed after the menu update
};

void edsoundReset(); // no editor's sound menus open
// Opens "Attached Sounds" under parent; nothing unless editing() holds.
void edsoundOpenAttached(const EdsoundMenus *menus, EduiMenu *parent);
