#pragma once
// The level editor's object model back to its program-start state: the
// registry, the subsystem list, the special instances, the type list, the
// old-format block writer, the ground geom, the rigid objects' list, the
// level editor's record, the property controls' open sub-menus, the class
// editor and its tools, and the spline editor.
#include "gameapi/support/framework.h"

void EdLevelStateReset();

extern const FrameworkServices EdLevelServices;
