// The level editor's spline set; the editor fills it from the level's
// editor data.
#include "SplineEditor.h"

SplineEditorState SplineEditor;

void SplineEditorReset() {
    SplineEditor = SplineEditorState{};
}
