#pragma once
// The level editor's object model back to its program-start state: the
// registry, the subsystem list, the special instances, the type list, the
// old-format block writer, the ground geom and the rigid objects' list.
void EdLevelStateReset();
