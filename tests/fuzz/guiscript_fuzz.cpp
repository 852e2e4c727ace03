// Interface scripts as a host file: whatever the script says, the load
// stays inside the big buffer and its token records inside theirs, leaves no
// block open and no define table behind, and every window it made is found
// in a databank list.
#include <cstdint>
#include <vector>

#include "gameapi/gui/guimaker/guimaker.h"
#include "harness.h"

namespace {

// A window the maker still lists is never a free block of a window pool.
void CheckKept(GUIMaker *m) {
    auto kept = [&](const GUIWindow *w) {
        for (int b = 0; b < m->m_numDatabanks; b++)
            for (void *f = m->Bank(b)->m_pools[GUIPOOL_WINDOW].freeList; f;
                 f = *static_cast<void **>(f))
                if (f == w)
                    __builtin_trap();
    };
    for (int i = 0; i < m->m_numOpenWindows; i++)
        kept(m->m_openWindows[i]);
    for (int i = 0; i < m->m_numDoomed; i++)
        kept(m->m_doomed[i]);
}

void Run() {
    zofuzz::StartRenderer();
    zofuzz::TextureSlots slots(64);
    static std::vector<uint8_t> memory(4u << 20);
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(memory.data()));
    uint32_t end = top + uint32_t(memory.size());
    const uint32_t start = top;
    GUIMakerReset();
    g_bigBufferPool = {&top, end, 0, end - top};
    GUIMaker::Create(2);
    GUIMaker *m = g_guiMaker;
    if (!m)
        __builtin_trap();
    m->m_guiMode = 1;
    static std::vector<uint8_t> tokens(GUI_TOKEN_BUFFER);
    m->m_tokenBuffer = m->m_tokenCursor = tokens.data(); // the script's records too
    m->LoadDataset(1, &top, &end, "host0:FUZZ.GUI");
    if (top < start || top > end || m->m_defineNames || m->Bank(1)->m_loading ||
        m->m_tokenCursor < tokens.data() || m->m_tokenCursor > tokens.data() + tokens.size())
        __builtin_trap();
    for (int b = 0; b < m->m_numDatabanks; b++)
        if (m->Bank(b)->m_windows.m_list.Check() != m->Bank(b)->m_windows.m_list.count)
            __builtin_trap();
    // Opening, updating and closing every root window keeps the open list
    // sound, and again once the sentences of the first round have run.
    for (int round = 0; round < 2; round++) {
        for (GUIWindow *w = m->Bank(1)->m_windows.First(); w; w = w->Next())
            w->SetState(1);
        m->Update(0.05f);
        CheckKept(m);
        m->Draw();
        m->DeactivateAllExceptNow(nullptr);
        CheckKept(m);
        if (m->m_numOpenWindows != 0)
            __builtin_trap();
    }
    m->ClearDataset(1);
    GUIMakerReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.GUI", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
