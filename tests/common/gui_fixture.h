#pragma once
// An interface maker over a big buffer of the test's own, and top-level
// windows added to a databank by hand, for tests of the interface's callers.
#include <cstdint>
#include <vector>

#include "gameapi/gui/guimaker/guimaker.h"

namespace zotest {

// The buffer outlives every test of the program: the module's reset only
// forgets the maker made in it.
inline GUIMaker *MakeGui(int databanks = 2) {
    static std::vector<uint8_t> memory(8u << 20);
    static uint32_t top;
    top = uint32_t(reinterpret_cast<uintptr_t>(memory.data()));
    g_bigBufferPool = {&top, top + uint32_t(memory.size()), 0, uint32_t(memory.size())};
    g_guiMaker = nullptr;
    GUIMaker::Create(databanks);
    return g_guiMaker;
}

// A named, closed top-level window of the databank, as a script makes it.
inline GUIWindow *AddGuiWindow(GUIMaker *gui, int bank, const char *name, float width = 0,
                               float height = 0) {
    GUIDatabank *d = gui->Bank(bank);
    GUIWindow *w = GUINew<GUIWindow>(&d->m_pools[GUIPOOL_WINDOW]);
    w->SetName(name);
    w->m_windowFlags |= GUIWF_NOBLOCKINPUT;
    for (int k = 0; k < 3; k++)
        w->m_wKeys[k] = width, w->m_hKeys[k] = height;
    w->m_size[0] = width;
    w->m_size[1] = height;
    d->m_windows.InsertSorted(w);
    return w;
}

inline int GuiWindowsInUse(const GUIMaker *gui, int bank = 0) {
    return gui->Bank(bank)->m_pools[GUIPOOL_WINDOW].inUse;
}

} // namespace zotest
