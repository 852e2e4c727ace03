#pragma once
// Screen-copy materials' state: the copy texture's id and whether it is made.
struct ZoScreenCopyState {
    int texture = 0;
    int created = 0;
};
extern ZoScreenCopyState ZoScreenCopyData;
void ZoScreenCopyModuleReset(); // the start state: not made
