// Display layer: the five interrupt handlers, the vertical-blank callback
// lists and their nested masking, and the DMA completion that ends render
// chains and paces texture uploads against them.
#include "ps2video.h"

#include "platform/api.h"
#include "ps2dma.h"
#include "ps2api.h"

volatile int ZoVideoVBlankCount;
ZoTime ZoVideoRenderDmaStart;
ZoTime ZoVideoRenderDmaDuration;
ZoDmaKindHandler ZoDmaKindHandlers[2];

namespace {

struct VBlankList {
    ZoVBlankCallback *head;
    int installed; // handler in the interrupt chain
    int nest;      // lock nesting count
    int cause;
    int handler;
};

VBlankList vblankStart = {nullptr, 0, 0, hw::kIntcVblankStart, -1};
VBlankList vblankEnd = {nullptr, 0, 0, hw::kIntcVblankEnd, -1};

int handlersInstalled;
int vif1Handler = -1, vif1DmaHandler = -1, gifDmaHandler = -1;
volatile int inHandler;
volatile int swapInHandler;

struct WaitCallback {
    ZoVideoWaitFn fn;
    void *user;
};
WaitCallback waitCallback, savedWait;

// Texture uploads on the GIF run ahead of rendering in bursts.
constexpr int kGifBudget = 4;
volatile int vif1Waiting, gifWaiting;
int gifBudget = kGifBudget;

void Lock(VBlankList &l) {
    if (!l.installed)
        return;
    if (l.nest == 0)
        hw::kernel::DisableIntc(l.cause);
    l.nest++;
}

void Unlock(VBlankList &l) {
    if (!l.installed || l.nest == 0)
        return;
    if (--l.nest == 0)
        hw::kernel::EnableIntc(l.cause);
}

void Add(VBlankList &l, ZoVBlankCallback *node) {
    hw::kernel::DisableIntc(l.cause);
    ZoVBlankCallback *after = nullptr;
    for (ZoVBlankCallback *n = l.head; n && n->priority <= node->priority; n = n->next)
        after = n;
    node->prev = after;
    node->next = after ? after->next : l.head;
    if (node->next)
        node->next->prev = node;
    if (after)
        after->next = node;
    else
        l.head = node;
    hw::kernel::EnableIntc(l.cause);
}

void Remove(VBlankList &l, ZoVBlankCallback *node) {
    hw::kernel::DisableIntc(l.cause);
    if (node->prev)
        node->prev->next = node->next;
    else if (l.head == node)
        l.head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = node->prev = nullptr;
    hw::kernel::EnableIntc(l.cause);
}

void Walk(const VBlankList &l) {
    for (ZoVBlankCallback *n = l.head; n; n = n->next)
        if (n->function && n->function())
            break;
}

int OnVif1(int, void *) {
    return 0;
}

int OnVBlankStart(int, void *) {
    ZoVideoVBlankCount = ZoVideoVBlankCount + 1 < 0 ? 0 : ZoVideoVBlankCount + 1;
    inHandler = 1;
    Walk(vblankStart);
    inHandler = 0;
    return 1;
}

int OnVBlankEnd(int, void *) {
    inHandler = 1;
    if (swapInHandler)
        ZoVideoSwap(1);
    Walk(vblankEnd);
    inHandler = 0;
    return 1;
}

inline uint32_t KindOf(uint32_t chcr) {
    return (chcr >> 16) & 0xFF;
}

int OnVif1Dma(int channel, void *) {
    if (channel != 1)
        return 0;
    const uint32_t chcr = ZoDmaChannelChcr(1);
    const uint32_t kind = KindOf(chcr);
    if (kind == ZODMA_FREE) {
        // The channel records the last tag's upper half: its IRQ bit says
        // whether this point waits for the texture chain.
        if (chcr & 0x80000000u)
            vif1Waiting = 1;
        else
            ZoDmaChannelRestart(1);
        if (gifWaiting) {
            ZoDmaChannelRestart(2);
            gifWaiting = 0;
        }
    } else if (kind == ZODMA_HOOK1 || kind == ZODMA_HOOK2) {
        if (ZoDmaKindHandler h = ZoDmaKindHandlers[kind - ZODMA_HOOK1])
            h(ZoDmaChannelTadr(1));
        ZoDmaChannelRestart(1);
    } else {
        ZoPs2Rndr.timeBarSlotStop(0, 0);
        ZoTime now;
        ZoTimeGet(&now);
        ZoTimeDiff(&ZoVideoRenderDmaDuration, &now, &ZoVideoRenderDmaStart);
        ZoDmaVif1BusyFlag = 0;
    }
    return 1;
}

int OnGifDma(int channel, void *) {
    if (channel != 2)
        return 0;
    const uint32_t chcr = ZoDmaChannelChcr(2);
    if (((chcr >> 28) & 7) == ZODMA_END)
        ZoDmaGifBusyFlag = 0;
    if (KindOf(chcr) != ZODMA_TEXSYNC) {
        ZoDmaGifBusyFlag = 0;
        return 1;
    }
    if (vif1Waiting) {
        ZoDmaChannelRestart(2);
        ZoDmaChannelRestart(1);
        vif1Waiting = 0;
    } else if (gifBudget) {
        if (ZoDmaGifBusyFlag)
            ZoDmaChannelRestart(2);
        gifBudget--;
    } else {
        gifWaiting = 1;
        gifBudget = kGifBudget;
    }
    return 1;
}

} // namespace

void ZoVideoInstallHandlers() {
    if (handlersInstalled)
        return;
    vif1Handler = hw::kernel::AddIntcHandler(hw::kIntcVif1, OnVif1, nullptr, true);
    hw::kernel::EnableIntc(hw::kIntcVif1);
    vblankEnd.head = nullptr;
    vblankEnd.handler = hw::kernel::AddIntcHandler(hw::kIntcVblankEnd, OnVBlankEnd, nullptr, false);
    hw::kernel::EnableIntc(hw::kIntcVblankEnd);
    vblankEnd.installed = 1;
    vblankStart.head = nullptr;
    vblankStart.handler =
        hw::kernel::AddIntcHandler(hw::kIntcVblankStart, OnVBlankStart, nullptr, false);
    hw::kernel::EnableIntc(hw::kIntcVblankStart);
    vblankStart.installed = 1;
    vif1DmaHandler = hw::kernel::AddDmacHandler(1, OnVif1Dma, nullptr, true);
    gifDmaHandler = hw::kernel::AddDmacHandler(2, OnGifDma, nullptr, true);
    hw::kernel::EnableDmac(1);
    hw::kernel::EnableDmac(2);
    handlersInstalled = 1;
}

void ZoVideoRemoveHandlers() {
    if (!handlersInstalled)
        return;
    // Leave the masks as the lists found them.
    if (vblankStart.nest)
        hw::kernel::EnableIntc(vblankStart.cause);
    if (vblankEnd.nest)
        hw::kernel::EnableIntc(vblankEnd.cause);
    vblankStart.installed = vblankEnd.installed = 0;
    vblankStart.nest = vblankEnd.nest = 0;
    hw::kernel::DisableDmac(2);
    hw::kernel::RemoveDmacHandler(2, gifDmaHandler);
    hw::kernel::DisableDmac(1);
    hw::kernel::RemoveDmacHandler(1, vif1DmaHandler);
    hw::kernel::DisableIntc(hw::kIntcVblankStart);
    hw::kernel::RemoveIntcHandler(hw::kIntcVblankStart, vblankStart.handler);
    hw::kernel::DisableIntc(hw::kIntcVblankEnd);
    hw::kernel::RemoveIntcHandler(hw::kIntcVblankEnd, vblankEnd.handler);
    hw::kernel::DisableIntc(hw::kIntcVif1);
    hw::kernel::RemoveIntcHandler(hw::kIntcVif1, vif1Handler);
    vblankStart.head = vblankEnd.head = nullptr;
    vif1Waiting = 0;
    gifWaiting = 0;
    gifBudget = kGifBudget;
    handlersInstalled = 0;
}

int ZoVideoHandlersInstalled() {
    return handlersInstalled;
}

void ZoVBlankStartAdd(ZoVBlankCallback *node) {
    Add(vblankStart, node);
}
void ZoVBlankStartRemove(ZoVBlankCallback *node) {
    Remove(vblankStart, node);
}
void ZoVBlankEndAdd(ZoVBlankCallback *node) {
    Add(vblankEnd, node);
}
void ZoVBlankEndRemove(ZoVBlankCallback *node) {
    Remove(vblankEnd, node);
}

void ZoVBlankStartLock() {
    Lock(vblankStart);
}
void ZoVBlankStartUnlock() {
    Unlock(vblankStart);
}
void ZoVBlankEndLock() {
    Lock(vblankEnd);
}
void ZoVBlankEndUnlock() {
    Unlock(vblankEnd);
}

void ZoVBlankLock() {
    ZoVBlankEndLock();
    ZoVBlankStartLock();
}

void ZoVBlankUnlock() {
    ZoVBlankStartUnlock();
    ZoVBlankEndUnlock();
}

void ZoVideoPushWaitCallback(ZoVideoWaitFn fn, void *user) {
    savedWait = waitCallback;
    waitCallback = {fn, user};
}

void ZoVideoPopWaitCallback() {
    waitCallback = savedWait;
}

void ZoVideoRunWaitCallback() {
    if (!inHandler && waitCallback.fn)
        waitCallback.fn(waitCallback.user);
}

int ZoVideoInVBlank() {
    return inHandler;
}

int ZoVideoLinesSinceSwap() {
    int lines = int(ZoTimerRead(1)) - int(ZoVideo.lastSwapCount);
    return lines < 0 ? lines + 65536 : lines;
}

int ZoVideoSwapOnVBlankBegin() {
    if (swapInHandler)
        return swapInHandler;
    while (ZoDmaVif1Poll()) {
    }
    hw::gfx::WaitPaths();
    while (ZoVideoLinesSinceSwap() < 50)
        hw::kernel::Poll();
    swapInHandler = 1;
    return 1;
}

void ZoVideoSwapOnVBlankEnd() {
    if (!swapInHandler)
        return;
    while (ZoVideoLinesSinceSwap() >= 100)
        hw::kernel::Poll();
    swapInHandler = 0;
    hw::gfx::WaitPaths();
}

uint32_t ZoVideoTimer0() {
    return ZoTimerRead(0);
}

int ZoVideoGetField() {
    return int((hw::IoRead64(0x12000000 + 0x1000) >> 13) & 1);
}

void ZoVideoSetField(int field) {
    ZoVideo.field = field;
}
