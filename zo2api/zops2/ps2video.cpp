// Display layer: the five interrupt handlers, the vertical-blank callback
// lists and their nested masking, and the DMA completion that ends render
// chains and paces texture uploads against them.
#include "ps2video.h"

#include "platform/api.h"
#include "ps2dma.h"
#include "ps2api.h"

#include "ps2video_local.h"

// Everything here meets in this one state object, which interrupt handlers and ordinary callers
// both touch. ZoVideoInstallHandlers hooks up the interrupt sources. From then on the
// vertical-blank handlers walk the two callback lists, and the two DMA handlers release each
// other's channel through vif1Waiting and gifWaiting. Removal puts these flags, the lists and the
// budget back to their idle values, so a later install starts afresh.
Ps2VideoState ps2video;
// These references give the public names the same storage as the struct's fields, so a write
// through either is seen through both.
volatile int &ZoVideoVBlankCount = ps2video.vblankCount;
ZoTime &ZoVideoRenderDmaStart = ps2video.renderDmaStart;
ZoTime &ZoVideoRenderDmaDuration = ps2video.renderDmaDuration;
ZoDmaKindHandler (&ZoDmaKindHandlers)[2] = ps2video.kindHandlers;

namespace {

using VBlankList = Ps2VBlankList;
constexpr int kGifBudget = Ps2VideoState::kGifBudget;

void Lock(VBlankList &l) {
    if (!l.installed)
        return;
    // Only the outermost lock masks the interrupt. Two locks need two unlocks: nest goes 0, 1, 2,
    // 1, 0, and the source is enabled again at the last step.
    if (l.nest == 0)
        hw::kernel::DisableIntc(l.cause);
    l.nest++;
}

void Unlock(VBlankList &l) {
    // A surplus unlock is ignored, so nest can't go negative.
    if (!l.installed || l.nest == 0)
        return;
    if (--l.nest == 0)
        hw::kernel::EnableIntc(l.cause);
}

// Keeps the list in ascending priority, with equal priorities in order of arrival: adding a 3 to
// 1, 3, 5 puts it after the existing 3. The links live in the node, so it must outlive its stay
// and be on one list at a time.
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
    // With its links cleared and the head elsewhere, removing the node a second time changes
    // nothing.
    node->next = node->prev = nullptr;
    hw::kernel::EnableIntc(l.cause);
}

// A callback that returns nonzero ends the walk, so the nodes behind it are skipped for this
// interrupt.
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
    ps2video.inHandler = 1;
    Walk(ps2video.vblankStart);
    ps2video.inHandler = 0;
    return 1;
}

int OnVBlankEnd(int, void *) {
    ps2video.inHandler = 1;
    // The swap comes before the callbacks, and with inHandler already set, ZoVideoRunWaitCallback
    // does nothing during either.
    if (ps2video.swapInHandler)
        ZoVideoSwap(1);
    Walk(ps2video.vblankEnd);
    ps2video.inHandler = 0;
    return 1;
}

// Takes bits 16 to 23, the low byte of the recorded tag half: 0x70050000 gives 5.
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
            ps2video.vif1Waiting = 1;
        else
            ZoDmaChannelRestart(1);
        // An upload chain parked at its sync point may go on now that the render chain has reached
        // a free point. If the render chain has stopped here too, the upload's next sync releases
        // it.
        if (ps2video.gifWaiting) {
            ZoDmaChannelRestart(2);
            ps2video.gifWaiting = 0;
        }
    } else if (kind == ZODMA_HOOK1 || kind == ZODMA_HOOK2) {
        // The hook runs while the channel is stopped and gets its tag address. An empty slot is
        // skipped, but the chain still restarts.
        if (ZoDmaKindHandler h = ZoDmaKindHandlers[kind - ZODMA_HOOK1])
            h(ZoDmaChannelTadr(1));
        ZoDmaChannelRestart(1);
    } else {
        // Any other kind ends the render chain. The busy flag drops last, when the duration has
        // already been stored.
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
    // An end tag may also carry the sync kind. Clearing the flag here keeps the budget branch
    // below from restarting a finished chain.
    if (((chcr >> 28) & 7) == ZODMA_END)
        ZoDmaGifBusyFlag = 0;
    if (KindOf(chcr) != ZODMA_TEXSYNC) {
        ZoDmaGifBusyFlag = 0;
        return 1;
    }
    // The render chain is waiting for this sync, so both channels go on and no budget is spent.
    if (ps2video.vif1Waiting) {
        ZoDmaChannelRestart(2);
        ZoDmaChannelRestart(1);
        ps2video.vif1Waiting = 0;
    } else if (ps2video.gifBudget) {
        // Each sync passed without a waiting render chain costs one unit. At 1 the chain still
        // continues and leaves 0; the next such sync parks it and refills the budget.
        if (ZoDmaGifBusyFlag)
            ZoDmaChannelRestart(2);
        ps2video.gifBudget--;
    } else {
        ps2video.gifWaiting = 1;
        ps2video.gifBudget = kGifBudget;
    }
    return 1;
}

} // namespace

void ZoVideoInstallHandlers() {
    if (ps2video.handlersInstalled)
        return;
    ps2video.vif1Handler = hw::kernel::AddIntcHandler(hw::kIntcVif1, OnVif1, nullptr, true);
    hw::kernel::EnableIntc(hw::kIntcVif1);
    // Installing empties the list, so callbacks must be added afterwards.
    ps2video.vblankEnd.head = nullptr;
    ps2video.vblankEnd.handler =
        hw::kernel::AddIntcHandler(hw::kIntcVblankEnd, OnVBlankEnd, nullptr, false);
    hw::kernel::EnableIntc(hw::kIntcVblankEnd);
    // Lock and Unlock do nothing until this is set.
    ps2video.vblankEnd.installed = 1;
    ps2video.vblankStart.head = nullptr;
    ps2video.vblankStart.handler =
        hw::kernel::AddIntcHandler(hw::kIntcVblankStart, OnVBlankStart, nullptr, false);
    hw::kernel::EnableIntc(hw::kIntcVblankStart);
    ps2video.vblankStart.installed = 1;
    ps2video.vif1DmaHandler = hw::kernel::AddDmacHandler(1, OnVif1Dma, nullptr, true);
    ps2video.gifDmaHandler = hw::kernel::AddDmacHandler(2, OnGifDma, nullptr, true);
    hw::kernel::EnableDmac(1);
    hw::kernel::EnableDmac(2);
    ps2video.handlersInstalled = 1;
}

void ZoVideoRemoveHandlers() {
    if (!ps2video.handlersInstalled)
        return;
    // Leave the masks as the lists found them.
    if (ps2video.vblankStart.nest)
        hw::kernel::EnableIntc(ps2video.vblankStart.cause);
    if (ps2video.vblankEnd.nest)
        hw::kernel::EnableIntc(ps2video.vblankEnd.cause);
    // From here a late unlock by a former lock holder returns early and can't enable the source
    // again.
    ps2video.vblankStart.installed = ps2video.vblankEnd.installed = 0;
    ps2video.vblankStart.nest = ps2video.vblankEnd.nest = 0;
    // Each source is disabled before its handler is taken away.
    hw::kernel::DisableDmac(2);
    hw::kernel::RemoveDmacHandler(2, ps2video.gifDmaHandler);
    hw::kernel::DisableDmac(1);
    hw::kernel::RemoveDmacHandler(1, ps2video.vif1DmaHandler);
    hw::kernel::DisableIntc(hw::kIntcVblankStart);
    hw::kernel::RemoveIntcHandler(hw::kIntcVblankStart, ps2video.vblankStart.handler);
    hw::kernel::DisableIntc(hw::kIntcVblankEnd);
    hw::kernel::RemoveIntcHandler(hw::kIntcVblankEnd, ps2video.vblankEnd.handler);
    hw::kernel::DisableIntc(hw::kIntcVif1);
    hw::kernel::RemoveIntcHandler(hw::kIntcVif1, ps2video.vif1Handler);
    ps2video.vblankStart.head = ps2video.vblankEnd.head = nullptr;
    ps2video.vif1Waiting = 0;
    ps2video.gifWaiting = 0;
    ps2video.gifBudget = kGifBudget;
    ps2video.handlersInstalled = 0;
}

int ZoVideoHandlersInstalled() {
    return ps2video.handlersInstalled;
}

void ZoVBlankStartAdd(ZoVBlankCallback *node) {
    Add(ps2video.vblankStart, node);
}
void ZoVBlankStartRemove(ZoVBlankCallback *node) {
    Remove(ps2video.vblankStart, node);
}
void ZoVBlankAddHandler(ZoVBlankCallback *node) {
    ZoVBlankStartAdd(node);
}
void ZoVBlankRemoveHandler(ZoVBlankCallback *node) {
    ZoVBlankStartRemove(node);
}
void ZoVBlankEndAdd(ZoVBlankCallback *node) {
    Add(ps2video.vblankEnd, node);
}
void ZoVBlankEndRemove(ZoVBlankCallback *node) {
    Remove(ps2video.vblankEnd, node);
}

void ZoVBlankStartLock() {
    Lock(ps2video.vblankStart);
}
void ZoVBlankStartUnlock() {
    Unlock(ps2video.vblankStart);
}
void ZoVBlankEndLock() {
    Lock(ps2video.vblankEnd);
}
void ZoVBlankEndUnlock() {
    Unlock(ps2video.vblankEnd);
}

// Takes the end list first and the start list second; ZoVBlankUnlock releases them in reverse.
void ZoVBlankLock() {
    ZoVBlankEndLock();
    ZoVBlankStartLock();
}

void ZoVBlankUnlock() {
    ZoVBlankStartUnlock();
    ZoVBlankEndUnlock();
}

// There is one saved slot, so pushes don't nest: a second push replaces the saved callback with
// the first pushed one.
void ZoVideoPushWaitCallback(ZoVideoWaitFn fn, void *user) {
    ps2video.savedWait = ps2video.waitCallback;
    ps2video.waitCallback = {fn, user};
}

void ZoVideoPopWaitCallback() {
    ps2video.waitCallback = ps2video.savedWait;
}

void ZoVideoRunWaitCallback() {
    if (!ps2video.inHandler && ps2video.waitCallback.fn)
        ps2video.waitCallback.fn(ps2video.waitCallback.user);
}

int ZoVideoInVBlank() {
    return ps2video.inHandler;
}

int ZoVideoLinesSinceSwap() {
    int lines = int(ZoTimerRead(1)) - int(ZoVideo.lastSwapCount);
    // Corrects for the 16-bit timer wrapping: a swap at 65530 and a reading of 10 give -65520,
    // hence 16. The result holds for gaps below 65536.
    return lines < 0 ? lines + 65536 : lines;
}

int ZoVideoSwapOnVBlankBegin() {
    if (ps2video.swapInHandler)
        return ps2video.swapInHandler;
    // Rendering must finish and at least 50 lines must pass since the last swap before the handler
    // takes over swapping.
    while (ZoDmaVif1Poll()) {
    }
    hw::gfx::WaitPaths();
    while (ZoVideoLinesSinceSwap() < 50)
        hw::kernel::Poll();
    ps2video.swapInHandler = 1;
    return 1;
}

void ZoVideoSwapOnVBlankEnd() {
    if (!ps2video.swapInHandler)
        return;
    // Holds the flag until the last swap is under 100 lines old, so handler swapping stops soon
    // after a swap.
    while (ZoVideoLinesSinceSwap() >= 100)
        hw::kernel::Poll();
    ps2video.swapInHandler = 0;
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

void ZoVideoSetDisplayField(int field) {
    // Only the low bit counts, so a running frame number works: 3 selects field 1.
    ZoVideoSetField(field & 1);
}
