/*
 * Defines the one static record that holds the level editor's state and binds each global name to
 * a member of it, so code using a name and code using the record touch the same object. Resetting
 * calls each part's own reset in turn; the names stay bound throughout, since a reference cannot
 * be re-seated.
 */
#include "gameapi/edlevel/edlevel_state.h"

#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/edclass.h"
#include "gameapi/edlevel/edcontrol.h"
#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edlevel/edtool.h"

EdLevelModuleState EdLevelModule;

EdRegistry &TheEdRegistry = EdLevelModule.registry;
CSListHeader<EdSubSystem> &TheEdSubSystems = EdLevelModule.subSystems;
SpecialObjectManager &TheSpecialObjectManager = EdLevelModule.specialObjects;
SceneObjectHelper &TheSceneObjectHelper = EdLevelModule.sceneObjects;
EdObjectTypeList &TheEdObjectTypes = EdLevelModule.objectTypes;
RigidHelper &TheRigidHelper = EdLevelModule.rigid;
EdLevel &TheEdLevel = EdLevelModule.level;
ClassEditor &TheClassEditor = EdLevelModule.classEditor;
PropertyTool &ThePropertyTool = EdLevelModule.propertyTool;
CursorTool &TheCursorTool = EdLevelModule.cursorTool;
SplineTool &TheSplineTool = EdLevelModule.splineTool;
SplineEditor &TheSplineEditor = EdLevelModule.splineEditor;
EdSplineSelection &TheSplineSelection = EdLevelModule.splineSelection;
EditorDescriptor &LevelEditorDescriptor = EdLevelModule.descriptor;

void EdLevelStateReset() {
    EdRegistryReset();
    EdObjectReset();
    EdBlockWriterReset();
    EdDrawReset();
    EdRigidReset();
    EdLevelReset();
    EdControlReset();
    EdClassEditorReset();
    EdSplineReset();
}

// The header's extern declaration gives this const external linkage; without it a namespace-scope
// const would be private to this unit.
const FrameworkServices EdLevelServices = {.library = FWLIB_EDLEVEL, .reset = EdLevelStateReset};
