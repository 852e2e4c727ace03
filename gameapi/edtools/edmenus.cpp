// Command tables and deferred closes of the editors' menus.
#include "gameapi/edtools/edmenus.h"

// Fills editor menus from tables and closes them after the update that asked for it. A choice's
// callback runs inside eduiMenuUpdate, so it only notes its menu in *pending, and edmenusRunChain
// closes that menu once the update has returned.
void edmenusAddCommands(EduiMenu *menu, const EduiColourSet *colours, const EdmenusCommand *rows,
                        int count) {
    for (int i = 0; i < count; i++)
        eduiMenuAddMade(
            menu, eduiItemCreateCommand(nullptr, colours, 0, 0, rows[i].callback, rows[i].label));
}

EduiItem *edmenusAddChoices(EduiMenu *menu, const EduiColourSet *colours, const char *const *labels,
                            int count, const int *ids, int first, int current,
                            EduiCallback chosen) {
    EduiItem *selected = nullptr;
    for (int k = 0; k < count; k++) {
        // Without an id table, first 5 gives the third label the id 7.
        const int id = ids ? ids[k] : first + k;
        EduiItem *item = eduiMenuAddMade(
            menu, eduiItemCreateChoice(eduiId(id), colours, id == current, 1, chosen, labels[k]));
        // If several rows carry the current id, the last one made is returned.
        if (item && id == current)
            selected = item;
    }
    return selected;
}

void edmenusOpenChoices(EduiMenu *parent, EduiMenu *m, const EduiColourSet *colours,
                        const char *const *labels, int count, const int *ids, int first,
                        int current, EduiCallback chosen) {
    if (!m)
        return;
    edmenusAddChoices(m, colours, labels, count, ids, first, current, chosen);
    eduiMenuOpen(parent, m);
}

EduiMenu *edmenusOptions(int w, void *font, EduiCloseFn onClose, const EduiColourSet *colours,
                         const EdmenusCommand *rows, int count) {
    EduiMenu *m = eduiMenuCreate(70, 70, w, 300, font, onClose, "Options");
    if (m)
        edmenusAddCommands(m, colours, rows, count);
    return m;
}

bool edmenusRunChain(EduiMenu *root, ZoPad *pad, float seconds, EduiMenu **pending, bool *closeAll,
                     void (*done)()) {
    if (!root)
        return false;
    eduiMenuUpdate(root, pad, seconds);
    edmenusClosePending(pending);
    // Checked after the pending close, so done() finds that menu already dealt with. The flag is
    // cleared first, so a request made inside done() stands until the next frame.
    if (closeAll && *closeAll) {
        *closeAll = false;
        done();
    }
    return true;
}

void edmenusClosePending(EduiMenu **pending) {
    // Taken out and cleared before the callback runs, so a menu the callback puts in *pending is
    // kept for the next call.
    EduiMenu *m = *pending;
    if (!m)
        return;
    *pending = nullptr;
    eduiMenuClose(m);
    // The callback takes m over and may destroy it, so m is not touched afterwards.
    if (m->onClose)
        m->onClose(m, nullptr);
    else
        eduiMenuDestroy(m);
}
