#pragma once
// Small pieces of the editors' menus: a list of commands added from a
// table, and the close of a menu a choice asked to go.
#include "gameapi/edtools/edui.h"

struct EdmenusCommand {
    const char *label;
    EduiCallback callback;
};

// Each row a command item, in order; a row whose item cannot be made adds
// nothing.
void edmenusAddCommands(EduiMenu *menu, const EduiColourSet *colours, const EdmenusCommand *rows,
                        int count);
template <int N>
void edmenusAddCommands(EduiMenu *menu, const EduiColourSet *colours,
                        const EdmenusCommand (&rows)[N]) {
    edmenusAddCommands(menu, colours, rows, N);
}

// Radio choices in group 1 with the ids first, first + 1, ...: the one whose
// id is current selected, each calling chosen.
void edmenusAddChoices(EduiMenu *menu, const EduiColourSet *colours, const char *const *labels,
                       int count, int first, int current, EduiCallback chosen);

// An editor's "Options" menu at (70, 70), w columns by 300 rows, holding
// the rows' commands; null when it cannot be made.
EduiMenu *edmenusOptions(int w, void *font, EduiCloseFn onClose, const EduiColourSet *colours,
                         const EdmenusCommand *rows, int count);
template <int N>
EduiMenu *edmenusOptions(int w, void *font, EduiCloseFn onClose, const EduiColourSet *colours,
                         const EdmenusCommand (&rows)[N]) {
    return edmenusOptions(w, font, onClose, colours, rows, N);
}

// The menu a choice asked to close, once the menu update that called the
// choice has returned: closed and handed to its close callback (destroyed
// when it has none); *pending cleared. Nothing when *pending is null.
void edmenusClosePending(EduiMenu **pending);

// A frame of an open menu chain: the pad goes to root, then the pending
// choice's menu closes, then, when *closeAll was set meanwhile, it is
// cleared and done() runs (closeAll may be null). False, with nothing
// done, when root is null.
bool edmenusRunChain(EduiMenu *root, ZoPad *pad, float seconds, EduiMenu **pending,
                     bool *closeAll, void (*done)());
