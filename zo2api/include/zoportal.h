#pragma once
// Portals: the per-frame pool of view frusta.

// Gives the pool its memory (start and end); the frame reset empties it.
void ZoPortalSetFramePool(void *start, void *end);
// Empties the frame pool: its cursor returns to the first 16-byte aligned address.
void ZoPortalFrameReset();
// The pool's cursor and end (both null while no pool is given).
void *ZoPortalFrameCursor();
void *ZoPortalFrameEnd();
