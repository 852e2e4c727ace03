#pragma once
// What this library lends the engine's game library (zogamelib.h): debris
// keys for the cut-scenes' locators and the rain, and the terrain glue for
// the world modules. Filled once at start-up, before anything runs.
void GameLibFillEngineHooks();
