// The font maker's font name: kept until the interface makes its fonts.
#include "gameapi/gui/guimaker/guimakerfont.h"

#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"

void GUIMakerSetFontName(const char *name) {
    std::strncpy(GuiMaker.fontName, name ? name : "", GUIMAKER_FONTNAME_MAX);
    GuiMaker.fontName[GUIMAKER_FONTNAME_MAX] = 0;
}

const char *GUIMakerGetFontName() {
    return GuiMaker.fontName;
}
