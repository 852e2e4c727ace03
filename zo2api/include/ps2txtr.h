#pragma once
// Texture slots.
struct ZoTex;

// For a texture id whose slot is in use: its record (and the record's second
// part, 32 bytes in) through the non-null pointers, and 1; else 0.
int ZoTexGetInfo(int id, ZoTex **tex, void **extra);
