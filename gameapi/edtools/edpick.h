#pragma once
// A row of the editor picker ("Editor Options"): the descriptor an editor
// hands the editor manager. Editors build it in one call from their name,
// block id and entry points, and take it out of the manager's list again
// when their state is reset.
#include "gameapi/edtools/edman.h"

struct EduiItem;

// The entry points a row carries; any may be null.
struct EdpickEntries {
    void (*init)();
    void (*exit)();
    void (*enter)();
    void (*leave)();
    int (*update)(ZoPad *pad, float seconds);
    void (*draw)(int a, int b);
    void (*spare)() = nullptr; // the first spare slot: set by editors whose menu calls it
};

// The row named `name` whose data-file block is `id` (four characters, no
// terminator needed); unlinked, enterable. A constant, so a row can start
// out in its editor's state record.
constexpr EditorDescriptor edpickRow(const char *name, const char *id,
                                     const EdpickEntries &entries) {
    EditorDescriptor d{};
    d.name = name;
    for (int i = 0; i < 4; i++)
        d.id[i] = id[i];
    d.init = entries.init;
    d.exit = entries.exit;
    d.enter = entries.enter;
    d.leave = entries.leave;
    d.spare[0] = entries.spare;
    d.update = entries.update;
    d.draw = entries.draw;
    return d;
}
// Out of the manager's list: the row's links cleared, the list itself left
// to the manager's reset.
void edpickUnlink(EditorDescriptor *row);

// A menu item shown picked (ticked) or not; a null item is left alone.
void edpickMark(EduiItem *item, bool picked);
