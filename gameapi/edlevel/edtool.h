#pragma once
// The class editor's tools: the property tool owns the menu of one object's
// members built from their controls; the cursor tool picks, selects,
// creates, copies and deletes objects at the cursor. And the level editor's
// two settings.
#include <cstdint>

#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/edclass.h"
#include "gameapi/edtools/edui.h"

class PropertyTool : public EdTool {
  public:
    const char *GetName() override { return "Property Tool"; }
    void Update(EdInput *input) override;
    void Draw() override;
    void BuildMenu(const EdObjectRef &r);
    void UpdateControl(EdInput *input);
    void UpdateMenu(EdInput *input);
    void Close(); // destroys the menu and forgets the shown object

    EduiColourSet colours = {0x80000000, 0x80ff0000, 0x80406080, 0x80404040};
    EduiMenu *menu = nullptr;
    EdObjectRef shown{};
};

class CursorTool : public PropertyTool {
  public:
    const char *GetName() override { return "Cursor Tool"; }
    void Update(EdInput *input) override;
};

class SplineTool : public PropertyTool {
  public:
    const char *GetName() override { return "Spline Tool"; }
    void Update(EdInput *) override {}
    void Draw() override {}
};

extern PropertyTool &ThePropertyTool; // EdLevelModule.propertyTool
extern CursorTool &TheCursorTool;     // EdLevelModule.cursorTool
extern SplineTool &TheSplineTool;     // EdLevelModule.splineTool

struct EditorSettings {
    float cursorRadius = 1.0f;
    int32_t snapTerrain = 1;
    void AddMenuItems(EduiMenu *menu);
    void Serialise(EdStream *stream);
};

void EdToolsReset(); // every tool without a menu
