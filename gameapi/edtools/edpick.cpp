// Editor picker rows. A row is plain data the editor owns; the manager only
// links it, so building and unlinking need no state here.
#include "gameapi/edtools/edpick.h"

#include <cstring>

EditorDescriptor edpickRow(const char *name, const char *id, const EdpickEntries &entries) {
    EditorDescriptor d{};
    d.name = name;
    std::memcpy(d.id, id, sizeof d.id);
    d.init = entries.init;
    d.exit = entries.exit;
    d.enter = entries.enter;
    d.leave = entries.leave;
    d.spare[0] = entries.spare;
    d.update = entries.update;
    d.draw = entries.draw;
    return d;
}

void edpickUnlink(EditorDescriptor *row) {
    row->next = row->prev = nullptr;
}
