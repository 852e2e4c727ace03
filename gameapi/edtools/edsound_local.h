#pragma once
// The attached-sound menus' one state record.
#include "gameapi/edtools/edsound.h"

struct EdsoundState {
    const EdsoundMenus *menus; // the editor whose menus opened last; null before
};
extern EdsoundState Edsound;
