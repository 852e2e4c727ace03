// The font maker's font name: kept until the interface makes its fonts.
#include "gameapi/gui/guimaker/guimakerfont.h"

#include <cstring>

namespace {
char fontName[GUIMAKER_FONTNAME_MAX + 1];
} // namespace

void GUIMakerSetFontName(const char *name) {
    std::strncpy(fontName, name ? name : "", GUIMAKER_FONTNAME_MAX);
    fontName[GUIMAKER_FONTNAME_MAX] = 0;
}

const char *GUIMakerGetFontName() {
    return fontName;
}
