// Editor picker rows and ticks. A row is plain data the editor owns; the
// manager only links it, so unlinking needs no state here.
#include "gameapi/edtools/edpick.h"

#include "gameapi/edtools/edui.h"

void edpickUnlink(EditorDescriptor *row) {
    row->next = row->prev = nullptr;
}

void edpickMark(EduiItem *item, bool picked) {
    if (!item)
        return;
    if (picked)
        item->flags |= EDUI_ITEM_SELECTED;
    else
        item->flags &= ~EDUI_ITEM_SELECTED;
}
