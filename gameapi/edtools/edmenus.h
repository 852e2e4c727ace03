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

// Radio choices in group 1 with the ids ids[0..count) (null: first,
// first + 1, ...), each calling chosen; the one whose id is current is
// selected and returned (null when none is).
EduiItem *edmenusAddChoices(EduiMenu *menu, const EduiColourSet *colours, const char *const *labels,
                            int count, const int *ids, int first, int current, EduiCallback chosen);
inline EduiItem *edmenusAddChoices(EduiMenu *menu, const EduiColourSet *colours,
                                   const char *const *labels, int count, int first, int current,
                                   EduiCallback chosen) {
    return edmenusAddChoices(menu, colours, labels, count, nullptr, first, current, chosen);
}

// A field table's row: the id of a number item and the float member of
// Record its value is stored in.
template <class Record> struct EdmenusFloatField {
    int id;
    float Record::*member;
};
// Stores v in the member of the row with the id; the row, or null when no
// row has it. Row may carry more than EdmenusFloatField's two fields.
template <class Row, int N, class Record>
const Row *edmenusStoreField(const Row (&rows)[N], int id, Record *record, float v) {
    for (const Row &row : rows)
        if (row.id == id) {
            record->*row.member = v;
            return &row;
        }
    return nullptr;
}

// The choices added to m, a sub-menu the editor made, which is then opened
// on parent; nothing when m is null.
void edmenusOpenChoices(EduiMenu *parent, EduiMenu *m, const EduiColourSet *colours,
                        const char *const *labels, int count, const int *ids, int first,
                        int current, EduiCallback chosen);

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
bool edmenusRunChain(EduiMenu *root, ZoPad *pad, float seconds, EduiMenu **pending, bool *closeAll,
                     void (*done)());
