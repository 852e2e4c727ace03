#pragma once
// Texture animation: scripts that swap the textures of materials over time.

// Runs every instance of every active holder chain for one frame of the
// given length; returns the step in 1/4096 s.
int ZoTexAnimUpdate(float frameTime);
int ZoTexAnimActiveChains(); // holder chains on the active list
