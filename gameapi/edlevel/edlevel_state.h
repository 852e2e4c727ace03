#pragma once
// The level editor's module state: the one record that holds its registry,
// its subsystems and object helpers, the level editor and its class and
// spline editors and tools. The names each header gives them (TheEdLevel,
// TheEdRegistry, ...) are references into this record.
//
// EdLevelStateReset puts the object model back to its program-start state:
// the registry, the subsystem list, the special instances, the type list,
// the old-format block writer, the ground geom, the rigid objects' list, the
// level editor's record, the property controls' open sub-menus, the class
// editor and its tools, and the spline editor.
#include "gameapi/support/framework.h"
#include "gameapi/edlevel/edclass.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edlevel/edtool.h"
#include "gameapi/edtools/edman.h"

class Geom;

struct EdLevelModuleState {
    EdRegistry registry;
    CSListHeader<EdSubSystem> subSystems;
    SpecialObjectManager specialObjects;
    SceneObjectHelper sceneObjects;
    EdObjectTypeList objectTypes;
    RigidHelper rigid;
    EdLevel level;
    ClassEditor classEditor;
    PropertyTool propertyTool;
    CursorTool cursorTool;
    SplineTool splineTool;
    SplineEditor splineEditor;
    EdSplineSelection splineSelection;
    Geom *ground;                                     // the editors' ground, when one is set
    EditorDescriptor descriptor = EdLevelPickerRow(); // LevelEditorDescriptor
};
extern EdLevelModuleState EdLevelModule;

void EdLevelStateReset();

extern const FrameworkServices EdLevelServices;
