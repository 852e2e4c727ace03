#pragma once
// Time bars: the on-screen profiler of the frame's phases.

extern int ZoTimeBarDisplay; // the first set is drawn only while this is set (0 at start)

// Draws a set (-1: the first one, only while the display switch is on).
void ZoTimeBarDraw(int handle);
// Stops the timing of a slot of a set; nothing happens for a set that does not exist.
void ZoTimeBarSlotStop(int handle, int slot);
// A slot's last total in scanlines (0 for a set or slot that does not exist).
float ZoTimeBarSlotLines(int handle, int slot);
