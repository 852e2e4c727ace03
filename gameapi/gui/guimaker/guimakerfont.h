#pragma once
// The interface font maker's font name, given by the start-up.

constexpr int GUIMAKER_FONTNAME_MAX = 255;

// Copies at most GUIMAKER_FONTNAME_MAX characters of the name.
void GUIMakerSetFontName(const char *name);
const char *GUIMakerGetFontName(); // "" until a name is set
