// The editors' part: the game's own editors and the shootable objects of
// the level editor. It comes last in the program's table, so its reset runs
// after the editor toolkit's own.
#include "editors_part.h"

#include "editors.h"

const GamePart EditorsPart = {
    .name = "editors",
    .reset = GameEditorsReset,
};
