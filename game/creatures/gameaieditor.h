#pragma once
// The game's side of the AI editor: the editor descriptor the editor
// manager opens it through, the game's jump-link connection types and their
// drawing.
#include <cstdint>

#include "zomath.h"

struct EditorDescriptor;
struct AIEditorRecord;

extern EditorDescriptor GameAIEditorDescriptor; // "New AI Editor", "aipt"

constexpr uint32_t GAMEAI_LINK_JUMP = 1;
constexpr uint32_t GAMEAI_LINK_JUMP_HIGH = 2;
constexpr uint32_t GAMEAI_LINK_JUMP_LONG = 4;
constexpr uint32_t GAMEAI_EDITOR_RANGE = 0x200000;

void GameAIDrawJumpLink(const ZoVec *start, const ZoVec *end, uint32_t types, uint32_t colour,
                        float width);
// Registers the descriptor with the editor manager, sets the editor's scale
// 0.5 and the menus' font, and switches the AI system to editing.
void GameAIEditorRegister(void *font);
AIEditorRecord *GameAIEditorRecord(); // null before the editor's init
void GameAIEditorReset();
