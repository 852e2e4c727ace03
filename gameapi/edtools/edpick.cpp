// Editor picker rows. A row is plain data the editor owns; the manager only
// links it, so unlinking needs no state here.
#include "gameapi/edtools/edpick.h"

void edpickUnlink(EditorDescriptor *row) {
    row->next = row->prev = nullptr;
}
