// Interface token records replayed from outside bytes: each record is an id,
// a size and that many bytes; whatever they hold, the maker stays inside its
// big buffer, keeps its lists sound, and opens, updates, draws and closes
// every window the records made.
#include <cstdint>
#include <vector>

#include "gameapi/gui/guimaker/guimaker.h"
#include "harness.h"

namespace {

const uint8_t *input;
size_t inputSize;

void Run() {
    zofuzz::StartRenderer();
    zofuzz::TextureSlots slots(64);
    static std::vector<uint8_t> memory(4u << 20);
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(memory.data()));
    const uint32_t end = top + uint32_t(memory.size());
    const uint32_t start = top;
    GUIMakerReset();
    g_bigBufferPool = {&top, end, 0, end - top};
    GUIMaker::Create(2);
    GUIMaker *m = g_guiMaker;
    if (!m)
        __builtin_trap();
    std::vector<uint8_t> record;
    for (size_t at = 0; at + 2 <= inputSize;) {
        const int id = input[at], n = input[at + 1];
        at += 2;
        if (inputSize - at < size_t(n))
            break; // a record cut short is no record
        record.assign(input + at, input + at + n);
        at += size_t(n);
        m->ReplayToken(id, n, record.data());
    }
    if (top < start || top > end || GuiMaker.objects.count > 16)
        __builtin_trap();
    for (int b = 0; b < m->m_numDatabanks; b++)
        if (m->Bank(b)->m_windows.m_list.Check() != m->Bank(b)->m_windows.m_list.count)
            __builtin_trap();
    for (GUIWindow *w = m->Bank(0)->m_windows.First(); w; w = w->Next())
        w->SetState(1);
    m->Update(0.05f);
    m->Draw();
    m->DeactivateAllExceptNow(nullptr);
    if (m->m_numOpenWindows != 0)
        __builtin_trap();
    GUIMakerReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
