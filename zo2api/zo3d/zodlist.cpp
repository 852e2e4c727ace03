// The display-list manager: registered scenes, the global sort order of
// their material slots, and the per-frame flip and fix-up that switch items.
#include "zodlist.h"
#include "zodlist_local.h"

#include <cmath>
#include <cstring>

#include "ps2mc.h"
#include "zo3d_state.h"
#include "zoerror.h"
#include "zomtl.h"

// The one state object behind this file: the scene table, the slot list sorted by key, the list of
// extras and the dynamic scene all sit in its manager. The reference below and the one in the
// unnamed namespace are two more names for that same manager.
constinit ZoDlistState ZoDlistData{};
ZoDisplayListManager &ZoDisplayListsManager = ZoDlistData.manager;

void ZoDlistModuleReset() {
    Zo3dStateRenew(ZoDlistData);
}

namespace {
ZoDisplayListManager &manager = ZoDlistData.manager;

// Guards the manager's table and lists. The small helpers and the slot list functions don't enter
// it themselves, so a caller that changes the lists, such as Enlist, must already be inside.
void Enter() {
    ZoCritSectionBegin(0);
}
void Leave() {
    ZoCritSectionEnd(0);
}

// Index of the buffer the scene fills this frame. The other one, cur ^ 1, holds the marks of the
// earlier frame, which the fix-up compares with.
int Current(const ZoDisplayScene *scene) {
    return (scene->flags & ZODS_BUFFER) ? 1 : 0;
}
// Quadwords of a block-use bit array and of a clip-state array.
int BlockBitQuads(int blocks) {
    // The bits are rounded up to bytes, then cut to quadwords plus one, so the size is at least
    // one: 120 blocks take 15 bytes and 1 quadword, 128 take 16 bytes and 2. Carving and clearing
    // both use this formula and must go on agreeing.
    return (blocks + 7) / 8 / 16 + 1;
}
int ClipQuads(int groups) {
    // Two bits a group: 56 groups need 14 bytes and get 1 quadword, 64 need 16 and get 2.
    return 2 * ((groups + 7) / 8) / 16 + 1;
}

void SetTagByte(ZoDmaTag *item, uint8_t id) {
    if (item->id != id)
        item->id = id;
}

} // namespace

// Walks the links rather than the slots, so that insertion at the head needs no case of its own.
// The slot goes before the first key that is not lower: with keys 3, 5, 5 a new 5 lands ahead of
// both older ones.
void ZoDisplayListsInsertSlot(ZoDisplaySlot *slot) {
    ZoDisplaySlot **at = &manager.head;
    while (*at && (*at)->key < slot->key)
        at = &(*at)->next;
    slot->next = *at;
    *at = slot;
    manager.slotCount++;
}

// A slot that is not in the list changes nothing, the count included.
void ZoDisplayListsUnlinkSlot(ZoDisplaySlot *slot) {
    for (ZoDisplaySlot **at = &manager.head; *at; at = &(*at)->next)
        if (*at == slot) {
            *at = slot->next;
            slot->next = nullptr;
            manager.slotCount--;
            return;
        }
}

// Puts one slot in another's place without touching the count. The next pointer of the new slot is
// not written here, so it must already lead to the rest of the list, or the slots behind are lost.
void ZoDisplayListsRelinkSlot(ZoDisplaySlot *from, ZoDisplaySlot *to) {
    for (ZoDisplaySlot **at = &manager.head; *at; at = &(*at)->next)
        if (*at == from) {
            *at = to;
            return;
        }
}

namespace {
int Find(const ZoDisplayScene *scene) {
    for (int i = 0; i < manager.sceneCount; i++)
        if (manager.scenes[i] == scene)
            return i;
    return -1;
}
} // namespace

int ZoDisplayListsSceneCount() {
    return manager.sceneCount;
}
ZoDisplayScene *ZoDisplayListsScene(int i) {
    return i >= 0 && i < manager.sceneCount ? manager.scenes[i] : nullptr;
}
ZoDisplaySlot *ZoDisplayListsFirstSlot() {
    return manager.head;
}
int ZoDisplayListsSlotCount() {
    return manager.slotCount;
}

void ZoDisplayListsLock() {
    Enter();
}
void ZoDisplayListsUnlock() {
    Leave();
}
void ZoDisplayListsTouch() {}

namespace {
// Registration steps shared by loaded scenes and copies (inside the critical
// section): the table, a full reset, the slots into the sort order. A copy's
// keys keep only their priority before the current plane is added.
bool Full() {
    // The copy function asks this before it carves memory, so that a full table leaves the
    // caller's cursor where it was.
    if (manager.sceneCount < ZODLIST_MAX_SCENES)
        return false;
    ZO_ERROR("Display list manager overflow - must destroy display lists when freed from "
             "memory.");
    return true;
}

bool Enlist(ZoDisplayScene *scene, bool copy) {
    if (Full())
        return false;
    manager.scenes[manager.sceneCount++] = scene;
    // The full reset runs whatever the scene's flags say, so marks that a copy took over from a
    // source drawn this frame are gone before it is listed.
    ZoDisplaySceneResetFrame(scene, 1);
    // Setting a plane hands back the one before it; this pair of calls reads the current plane and
    // puts it back.
    const int plane = ZoMtlSetCurrentRenderPlane(0);
    ZoMtlSetCurrentRenderPlane(plane);
    for (int i = 0; i < scene->slotCount; i++) {
        ZoDisplaySlot *slot = &scene->slots[i];
        // A source key with plane 2 and priority 7 falls back to 7 here, and gets the current
        // plane added below. Without the remainder the two planes would add up.
        if (copy)
            slot->key %= 1 << ZODLIST_KEY_PLANE_SHIFT;
        if (plane)
            slot->key += plane << ZODLIST_KEY_PLANE_SHIFT;
        // The key must be final by now, as the list is ordered on insertion and not sorted again.
        ZoDisplayListsInsertSlot(slot);
    }
    return true;
}
} // namespace

// The extra pointer and the flags change only when the scene got into the table. A null extra
// tells the destroy function that there is no record to take off the extras list.
void ZoDisplaySceneRegister(ZoDisplayScene *scene) {
    Enter();
    if (Enlist(scene, false)) {
        scene->extra = nullptr;
        scene->flags &= ~(ZODS_INSTANCED | ZODS_COPY);
    }
    Leave();
}

// Takes the scene out of the slot list, the extras and the table, and frees no memory: that stays
// with whoever owns it. Null is ignored, and a scene that is not in the table is reported and left
// alone. It must run before the scene's memory is reused, since the per-frame walks follow these
// pointers.
void ZoDisplaySceneDestroy(ZoDisplayScene *scene) {
    if (!scene)
        return;
    Enter();
    const int at = Find(scene);
    if (at < 0) {
        ZO_ERROR("Display scene has already been destroyed.");
        Leave();
        return;
    }
    for (int i = 0; i < scene->slotCount; i++)
        ZoDisplayListsUnlinkSlot(&scene->slots[i]);
    if (scene->extra)
        for (ZoDisplayExtra **e = &manager.extraHead; *e; e = &(*e)->next)
            if (*e == scene->extra) {
                *e = scene->extra->next;
                break;
            }
    // Closes the gap and keeps the order of the rest: with 5 scenes and at 1, the three pointers
    // from 2 to 4 move to 1 to 3. For the last scene the length is zero.
    std::memmove(&manager.scenes[at], &manager.scenes[at + 1],
                 sizeof(ZoDisplayScene *) * size_t(manager.sceneCount - at - 1));
    manager.sceneCount--;
    Leave();
}

// Putting current back on start marks the block as having no open regions, which is the test the
// slot linking makes later. The tracker is optional.
void ZoDisplayBlockReset(ZoDisplayBlock *block) {
    if (block->tracker)
        ZoRndrStatResetState(block->tracker);
    block->current = block->start;
}

// Readies the current buffer for a new frame. With full at 1 it does so unconditionally; otherwise
// a scene that was neither drawn nor clipped is passed over. The flags are read by that test first
// and cleared at the very end.
void ZoDisplaySceneResetFrame(ZoDisplayScene *scene, int full) {
    if (full != 1 && !(scene->flags & (ZODS_DRAWN | ZODS_CLIPPED)))
        return;
    const int cur = Current(scene);
    if (scene->blockCount > 0 && scene->blockBits[cur])
        std::memset(scene->blockBits[cur], 0, size_t(BlockBitQuads(scene->blockCount)) * 16);
    if (scene->groupCount > 0 && scene->clipStates[cur]) {
        const size_t bytes = size_t(ClipQuads(scene->groupCount)) * 16;
        std::memset(scene->clipStates[cur], 0, bytes);
        // The other buffer is filled with ones, so its groups read as state 3. The next clip
        // fix-up then finds a difference against the cleared states and rewrites the items,
        // instead of trusting tags that no earlier frame has set.
        if (full == 1 && scene->clipStates[cur ^ 1])
            std::memset(scene->clipStates[cur ^ 1], 0xFF, bytes);
    }
    for (int i = 0; i < scene->blockCount; i++) {
        ZoDisplayBlock *b = scene->blocks ? scene->blocks[i] : nullptr;
        if (!b)
            continue;
        ZoDisplayBlockReset(b);
        b->buffer = cur;
        // A write position equal to the start of the stream is how the slot linking knows that the
        // stream is unused.
        b->writePos = b->stream[cur];
    }
    scene->flags &= ~(ZODS_DRAWN | ZODS_CLIPPED | ZODS_BUILT);
}

void ZoDisplayListsFlipBuffers() {
    Enter();
    // The buffer bit is turned before the reset, so the reset clears the buffer about to be filled
    // and leaves the marks of the frame just ended for comparison. The registered scenes below
    // follow the same order.
    manager.dynamic.flags ^= ZODS_BUFFER;
    ZoDisplaySceneResetFrame(&manager.dynamic, 0);
    for (int i = 0; i < manager.sceneCount; i++) {
        ZoDisplayScene *s = manager.scenes[i];
        s->flags ^= ZODS_BUFFER;
        ZoDisplaySceneResetFrame(s, 0);
    }
    ZoDlistFrameListsReset();
    for (ZoDisplaySlot *s = manager.head; s; s = s->next)
        s->flags &= ~2u;
    ZoRndrStatFrameReset();
    Leave();
}

// Carries this frame's clip states into the scene's own items, and touches only runs of groups
// whose states differ from the other buffer's. It relies on both buffers' states, and does nothing
// when one of them or the group table is absent.
void ZoDisplaySceneApplyClip(ZoDisplayScene *scene) {
    const int cur = Current(scene);
    const uint8_t *now = scene->clipStates[cur], *was = scene->clipStates[cur ^ 1];
    if (!now || !was || !scene->groups)
        return;
    for (int g0 = 0; g0 < scene->groupCount; g0 += 16) {
        // Sixteen groups at two bits fill four bytes, so the run from group 16 is compared in
        // bytes 4 to 7.
        if (!std::memcmp(now + g0 / 4, was + g0 / 4, 4))
            continue;
        for (int g = g0; g < g0 + 16 && g < scene->groupCount; g++) {
            // Group 21 is in byte 5, shifted down by 2.
            const int state = (now[g >> 2] >> (2 * (g & 3))) & 3;
            const ZoDisplayClipGroup &group = scene->groups[g];
            const int n = scene->groupItemCounts ? scene->groupItemCounts[g] : 0;
            for (int k = 0; k < n; k++) {
                const int i = group.items[k];
                // A bad index from the file is skipped, never written through.
                if (i < 1 || i >= scene->itemCount)
                    continue;
                ZoDmaTag *item = &scene->items[i];
                // State 0 makes both items of the pair CNT tags, which the chain merely steps
                // past; another state makes them calls. Item i is the second of its pair, so i - 1
                // has to exist as well.
                const uint8_t id = state ? ZODL_TAG_CALL : ZODL_TAG_CNT;
                SetTagByte(&scene->items[i - 1], id);
                SetTagByte(item, id);
                // State 1 starts the vector unit program at 0 and other non-zero states at 2, the
                // same choice SetClipWords makes for items added at run time. State 0 leaves two
                // zero words, which are no-operations.
                item->vif[0] = state == 0 ? 0 : state == 1 ? ZoVifMscal(0) : ZoVifMscal(2);
                item->vif[1] = state == 0 ? 0 : ZOVIF_CODE_MSCNT;
            }
        }
    }
}

// Opens or closes blocks whose use bit changed since the other buffer's frame. A CNT entry lets
// the chain run on into the block, while NEXT jumps to the entry's own address. A scene without a
// first material is left alone as a whole.
void ZoDisplaySceneApplyBlockBits(ZoDisplayScene *scene) {
    if (!scene->materials || !scene->materials[0] || !scene->blocks)
        return;
    const int cur = Current(scene);
    const uint8_t *now = scene->blockBits[cur], *was = scene->blockBits[cur ^ 1];
    if (!now || !was)
        return;
    for (int b0 = 0; b0 < scene->blockCount; b0 += 8) {
        // One byte covers eight blocks: block 13 is bit 5 of byte 1. The inner loop stops at the
        // block count, so spare bits in the last byte are not looked at.
        if (now[b0 >> 3] == was[b0 >> 3])
            continue;
        for (int b = b0; b < b0 + 8 && b < scene->blockCount; b++) {
            ZoDisplayBlock *block = scene->blocks[b];
            if (block && block->entry)
                SetTagByte(block->entry,
                           ((now[b >> 3] >> (b & 7)) & 1) ? ZODL_TAG_CNT : ZODL_TAG_NEXT);
        }
    }
}

// Joins, in slot order, the pieces this frame added to the used blocks: the regions opened at run
// time, the stream of instance calls, and the scene's own items behind the link. Entry tags must
// already be up to date, since a block whose entry is not CNT is skipped.
void ZoDisplayListsLinkSlots() {
    for (ZoDisplaySlot *slot = manager.head; slot; slot = slot->next) {
        ZoDisplayScene *scene = slot->scene;
        if (!scene || !(scene->flags & (ZODS_DRAWN | ZODS_CLIPPED)) || !scene->blocks)
            continue;
        for (int k = 0; k < slot->blockCount; k++) {
            const int bi = slot->firstBlock + k;
            if (bi >= scene->blockCount)
                break;
            ZoDisplayBlock *b = scene->blocks[bi];
            if (!b || !b->entry || b->entry->id != ZODL_TAG_CNT || !b->link)
                continue;
            const bool streamUsed = b->writePos && b->writePos != b->stream[b->buffer];
            ZoDmaTag *behind = b->link + 1;
            if (b->current != b->start) {
                *b->link = *b->start;
                if (scene->flags & ZODS_CLIPPED) {
                    if (streamUsed) {
                        b->current->addr = ZoAddr(b->stream[b->buffer]);
                        // Closes the stream with a jump back to the items behind the link. Clipped
                        // scenes thus run regions, stream, then their own geometry.
                        ZoDlistItem(b->writePos, ZODL_NEXT, ZODL_TAG_NEXT, ZoAddr(behind));
                    }
                } else {
                    // This scene had something drawn through its blocks but was not rendered
                    // itself, so after the regions the chain leaves by the entry's address and
                    // passes over the scene's own items.
                    b->current->addr = b->entry->addr;
                }
                b->current = b->start;
            } else if (streamUsed) {
                b->link->addr = ZoAddr(b->stream[b->buffer]);
                ZoDlistItem(b->writePos, ZODL_NEXT, ZODL_TAG_NEXT, ZoAddr(behind));
            } else {
                // Nothing was added this frame. The link still has to be rewritten, as it may hold
                // the jump into an earlier frame's regions.
                b->link->addr = ZoAddr(behind);
            }
        }
    }
}

// The order matters. Block bits set the entry tags that the state walk and the linking both test,
// and the linking puts current back on start, after which the walk could no longer tell which
// blocks had regions opened. Only scenes rendered through their groups need the clip fix-up.
void ZoDisplayListsFixUp() {
    Enter();
    ZoDynMtlProcessQueues();
    ZoDisplaySceneApplyBlockBits(ZoDynMtlScene());
    for (int i = 0; i < manager.sceneCount; i++) {
        ZoDisplayScene *s = manager.scenes[i];
        if (s->flags & ZODS_CLIPPED)
            ZoDisplaySceneApplyClip(s);
        if (s->flags & (ZODS_DRAWN | ZODS_CLIPPED))
            ZoDisplaySceneApplyBlockBits(s);
    }
    ZoDisplayListsStateWalk();
    ZoDisplayListsLinkSlots();
    Leave();
}

// Builds the packets of scenes used this frame, the dynamic scene last. The built mark lasts until
// the next frame reset of the scene.
void ZoDisplayListsBuildPackets() {
    Enter();
    for (int i = 0; i < manager.sceneCount; i++) {
        ZoDisplayScene *s = manager.scenes[i];
        if (s->flags & (ZODS_DRAWN | ZODS_CLIPPED)) {
            ZoDListPS2RenderBlocks(s);
            s->flags |= ZODS_BUILT;
        }
    }
    if (manager.dynamic.flags & ZODS_DRAWN) {
        ZoDListPS2RenderBlocks(&manager.dynamic);
        manager.dynamic.flags |= ZODS_BUILT;
    }
    Leave();
}

// Follows a chain and returns 0 on reaching a RET tag, or -1 on a null pointer, an unknown tag or
// too many steps. The RET counts as a step: a chain of three items needs a limit of at least 3,
// and the limit is what ends a chain that loops.
int ZoDlistWalk(const ZoDmaTag *first, const ZoDlistHandler *handlers, int limit) {
    const ZoDmaTag *t = first;
    for (int steps = 0; t; steps++) {
        if (steps >= limit)
            return -1;
        switch (t->id) {
        case ZODL_TAG_NEXT:
            t = ZoPtr<const ZoDmaTag>(t->addr);
            break;
        case ZODL_TAG_CALL:
            // The called chain is not entered; its address goes to the handler for the item's
            // mark, with mark 130 using entry 2. Marks below 128 and empty entries are stepped
            // over.
            if (t->mark >= 128 && handlers && handlers[t->mark - 128])
                handlers[t->mark - 128](t->addr);
            t++;
            break;
        case ZODL_TAG_CNT:
            t++;
            break;
        case ZODL_TAG_RET:
            return 0;
        default:
            return -1;
        }
    }
    return -1;
}

// The render-state walk: per scene, with nothing loaded at its start, the
// blocks drawn this frame get the state items they still need and their
// material packets' uploads, program and light state switched on or off.
// Runs before the slots are linked, while the blocks' regions are open.
void ZoDisplayListsStateWalk() {
    const ZoRndrStatRecord *previous = nullptr;
    for (int i = 0; i < manager.sceneCount; i++) {
        ZoDisplayScene *s = manager.scenes[i];
        ZoRndrStatState walk;
        ZoRndrStatResetState(&walk);
        if (!(s->flags & (ZODS_DRAWN | ZODS_CLIPPED)) || !s->blocks || !s->materials)
            continue;
        auto *rec = static_cast<ZoRndrStatRecord *>(s->savedState);
        for (int k = 0; k < s->blockCount; k++) {
            ZoDisplayBlock *b = s->blocks[k];
            ZoMtl *m = s->materials[k];
            if (!b || !m || !b->packet || !b->entry || b->entry->id != ZODL_TAG_CNT)
                continue;
            // A block of a clipped scene is brought to the scene's saved state when regions were
            // opened in it, or when the block visited before it belonged to another record. Later
            // untouched blocks of the same scene don't repeat it.
            if ((s->flags & ZODS_CLIPPED) && (b->current != b->start || rec != previous))
                ZoRndrStatSyncBlock(b, rec);
            previous = rec;
            ZoRndrStatPatchMtlPacket(&walk, m, b->packet, rec, b);
        }
    }
    // A loop of its own, so that the records stay in use until the walk over all scenes has ended.
    for (int i = 0; i < manager.sceneCount; i++)
        ZoRndrStatSceneDone(static_cast<ZoRndrStatRecord *>(manager.scenes[i]->savedState));
}

// Run-time scenes and copies are carved from their caller's bump cursor;
// block material regions go to the display-list packet cursor.

void ZoDlistFreshBlockState(ZoDisplayBlock *b, ZoDmaTag *start, uint8_t **cursor) {
    b->tracker = ZoDlistCarve<ZoRndrStatState>(cursor, sizeof(ZoRndrStatState), 4);
    ZoRndrStatResetState(b->tracker);
    ZoDlistItem(start, ZODL_NEXT, ZODL_TAG_NEXT, 0);
    b->start = b->current = start;
}

namespace {
uint8_t *Bits(uint8_t **cursor, int quads) {
    return ZoDlistCarve<uint8_t>(cursor, size_t(quads) * 16, 16);
}

// The items a copy takes: up to and including END ITEM. The loader walked
// a loaded scene's list to its END ITEM (the count may stop short of it); a
// scene built at run time has its count of items.
size_t ItemSpan(const ZoDisplayScene *s) {
    const size_t count = size_t(s->itemCount > 0 ? s->itemCount : 0);
    // With an owner the search runs past the count: a count of 10 and an END ITEM at index 12 give
    // 13 items. Without an owner it stops at the count.
    for (size_t i = 0; s->items && (i < count || s->owner); i++)
        if (s->items[i].mark == ZODL_END_ITEM)
            return i + 1;
    return count;
}

void Scroll(float *offset, float rate, float step) {
    *offset += rate * step;
    *offset -= std::floor(*offset);
}
} // namespace

// Carves the arrays of a run-time scene from one cursor and links them up. Group count, clip
// states and flags are not set here, yet the reset at the end reads them, so the caller must pass
// a scene in which they are already valid. Without makeMaterials the material table is the
// caller's to fill.
void ZoDisplaySceneInitBuffers(ZoDisplayScene *scene, uint8_t **cursor, int items, int blocks,
                               int slots, int makeMaterials) {
    scene->itemCount = items;
    scene->items = ZoDlistCarve<ZoDmaTag>(cursor, size_t(items) * sizeof(ZoDmaTag), 16);
    scene->blockCount = blocks;
    scene->materials = ZoDlistCarve<ZoMtl *>(cursor, size_t(blocks) * sizeof(ZoMtl *), 16);
    scene->blocks =
        ZoDlistCarve<ZoDisplayBlock *>(cursor, size_t(blocks) * sizeof(ZoDisplayBlock *), 16);
    for (int k = 0; makeMaterials && k < blocks; k++)
        scene->materials[k] = ZoMtlCreateInBuffer(0, cursor);
    ZoDisplayBlock *records =
        ZoDlistCarve<ZoDisplayBlock>(cursor, size_t(blocks) * sizeof(ZoDisplayBlock), 16);
    // These are DMA tags and need quadword alignment, hence an array apart from the block records.
    ZoDmaTag *starts = ZoDlistCarve<ZoDmaTag>(cursor, size_t(blocks) * sizeof(ZoDmaTag), 16);
    for (int k = 0; k < blocks; k++) {
        scene->blocks[k] = &records[k];
        ZoDlistFreshBlockState(&records[k], &starts[k], cursor);
    }
    scene->savedState = nullptr;
    for (uint8_t *&bits : scene->blockBits)
        bits = Bits(cursor, BlockBitQuads(blocks));
    scene->slotCount = slots;
    scene->slots = ZoDlistCarve<ZoDisplaySlot>(cursor, size_t(slots) * sizeof(ZoDisplaySlot), 4);
    for (int i = 0; i < slots; i++)
        scene->slots[i].scene = scene;
    ZoDisplaySceneResetFrame(scene, 1);
}

// Makes a registered scene with its own items, blocks, materials, slots and streams, or returns
// null with the cursor unmoved when the table is full. Pointers that nothing below replaces go on
// sharing the source's data. The critical section is held throughout, as the extras list and the
// table change.
ZoDisplayScene *ZoDisplaySceneCopy(ZoDisplayScene *src, uint8_t **cursor) {
    Enter();
    if (Full()) {
        Leave();
        return nullptr;
    }
    ZoDisplayScene *d = ZoDlistCarve<ZoDisplayScene>(cursor, sizeof(ZoDisplayScene), 16);
    *d = *src;
    const size_t itemBytes = ItemSpan(src) * sizeof(ZoDmaTag);
    d->items = ZoDlistCarve<ZoDmaTag>(cursor, itemBytes, 16);
    if (itemBytes)
        std::memcpy(d->items, src->items, itemBytes);
    // Whatever pointed into the source's items points at the same place in the copy's.
    const uintptr_t from = uintptr_t(src->items), to = from + itemBytes;
    auto moved = [&](uint32_t a) {
        // The end is included, so a pointer just behind the last item moves too. With items from
        // 0x1000 to 0x1040 copied to 0x5000, 0x1010 becomes 0x5010, 0x1040 becomes 0x5040 and
        // 0x1050 stays.
        return a >= from && a <= to ? uint32_t(uintptr_t(d->items) + (a - from)) : a;
    };
    auto move = [&](ZoDmaTag *t) { return ZoPtr<ZoDmaTag>(moved(ZoAddr(t))); };
    // The states themselves are not copied; the full reset during enlisting fills both arrays.
    for (uint8_t *&states : d->clipStates)
        states = d->groupCount > 0 ? Bits(cursor, ClipQuads(d->groupCount)) : nullptr;
    for (uint8_t *&bits : d->blockBits)
        bits = d->blockCount > 0 ? Bits(cursor, BlockBitQuads(d->blockCount)) : nullptr;
    const size_t blocks = size_t(d->blockCount > 0 ? d->blockCount : 0);
    d->blocks = ZoDlistCarve<ZoDisplayBlock *>(cursor, blocks * sizeof(ZoDisplayBlock *), 16);
    d->materials = ZoDlistCarve<ZoMtl *>(cursor, blocks * sizeof(ZoMtl *), 16);
    for (size_t k = 0; k < blocks; k++) {
        const ZoDisplayBlock *sb = src->blocks ? src->blocks[k] : nullptr;
        if (!sb)
            continue;
        ZoDisplayBlock *b = ZoDlistCarve<ZoDisplayBlock>(cursor, sizeof(ZoDisplayBlock), 4);
        *b = *sb;
        b->scene = d;
        ZoDlistFreshBlockState(b, ZoDlistCarve<ZoDmaTag>(cursor, sizeof(ZoDmaTag), 16), cursor);
        b->entry = move(sb->entry);
        b->link = move(sb->link);
        b->packet = move(sb->packet);
        // The region the source may have open is not the copy's to write to. The streams below are
        // separate for the same reason.
        b->regionPos = nullptr;
        for (ZoDmaTag *&stream : b->stream)
            stream =
                b->streamSize > 0
                    ? ZoDlistCarve<ZoDmaTag>(cursor, size_t(b->streamSize) * sizeof(ZoDmaTag), 16)
                    : nullptr;
        b->writePos = b->stream[b->buffer & 1];
        d->blocks[k] = b;
    }
    for (size_t k = 0; k < blocks; k++) {
        const ZoMtl *sm = src->materials ? src->materials[k] : nullptr;
        if (!sm)
            continue;
        // A material of its own: its own stream and place in its plane.
        ZoMtl *m = ZoDlistCarve<ZoMtl>(cursor, sizeof(ZoMtl), 16);
        std::memcpy(static_cast<void *>(m), sm, sizeof(ZoMtl));
        ZoMtlAttachOnPlane(m, ZoMtlPlane(sm));
        // Drawing finds the block through this back-reference. Left at the source's block, calls
        // made with the copy's material would land in the source scene.
        m->renderState[1] = ZoAddr(d->blocks[k]);
        ZoMtlUpdate(m);
        d->materials[k] = m;
    }
    const size_t slots = size_t(d->slotCount > 0 ? d->slotCount : 0);
    d->slots = ZoDlistCarve<ZoDisplaySlot>(cursor, slots * sizeof(ZoDisplaySlot), 4);
    for (size_t i = 0; i < slots; i++) {
        // The key comes over with the source's plane still in it, which Enlist strips. The next
        // pointer is set on insertion.
        ZoDisplaySlot &s = d->slots[i];
        s = src->slots[i];
        s.first = move(s.first);
        s.next = nullptr;
        s.scene = d;
        s.self = &s;
    }
    for (size_t i = 0; i < itemBytes / sizeof(ZoDmaTag); i++) {
        ZoDmaTag &t = d->items[i];
        if (t.mark != ZODL_MTL) {
            t.addr = moved(t.addr);
            continue;
        }
        // Material items are matched by address to the material of the same block index. When two
        // source blocks share one material, the first match is taken.
        for (size_t k = 0; k < blocks; k++)
            if (src->materials && src->materials[k] && t.addr == ZoAddr(src->materials[k])) {
                t.addr = ZoAddr(d->materials[k]);
                break;
            }
    }
    if (src->extra) {
        ZoDisplayExtra *e = ZoDlistCarve<ZoDisplayExtra>(cursor, sizeof(ZoDisplayExtra), 4);
        *e = *src->extra;
        // Blocks keep their index in the copy, so the block numbers in the record still fit.
        e->scene = d;
        e->next = manager.extraHead;
        manager.extraHead = e;
        d->extra = e;
    }
    d->savedState = ZoDlistCarve<uint8_t>(cursor, 416, 16);
    ZoDListPS2CopyExtra(src, d, cursor);
    // Comes after the blocks, streams and slots are complete, because the reset and the insertion
    // read them. There was room when the function began, and the section has been held since.
    Enlist(d, true);
    d->flags = (d->flags | ZODS_COPY) & ~ZODS_INSTANCED;
    Leave();
    return d;
}

// Opens a region in the block and writes the items that load a material: two for the texture when
// it is needed, then three for the material, microcode and light state. The region size must match
// the number of items written.
void ZoDisplayBlockAddMaterial(ZoDisplayBlock *block, ZoMtl *mtl) {
    if (!block || !mtl || !block->current)
        return;
    const bool upload =
        mtl->texture > 0 && (!block->tracker || block->tracker->texture != mtl->texture);
    const ZoDmaTag *before = block->current;
    ZoDListPS2OpenBlock(block, upload ? 5 : 3);
    // An unchanged current item is the sign that no region was opened.
    if (block->current == before)
        return; // no room: reported
    ZoDmaTag *at = block->regionPos;
    if (upload) {
        ZoDListPS2ClutUploadTag(at++, mtl->texture);
        ZoDListPS2TxtrLoadTag(at++, mtl->texture);
        // Remembered so that a second material with the same texture takes 3 items where the first
        // took 5. Without a tracker the upload is repeated.
        if (block->tracker)
            block->tracker->texture = mtl->texture;
    }
    ZoDListPS2MtlTag(at++, mtl);
    ZoDListPS2MicrocodeTag(at++, mtl);
    ZoDListPS2LightStateTag(at++, mtl);
    block->regionPos = at;
}

// Advances the texture offsets of the materials named in the extras list; scenes without such a
// record are not reached. Block numbers outside the scene are skipped.
void ZoDisplayListsAnimateMaterials(float step) {
    for (ZoDisplayExtra *e = manager.extraHead; e; e = e->next) {
        const ZoDisplayScene *s = e->scene;
        if (!s || !s->materials || !e->blocks)
            continue;
        for (int k = 0; k < e->count; k++) {
            const int b = e->blocks[k];
            ZoMtl *m = b >= 0 && b < s->blockCount ? s->materials[b] : nullptr;
            if (!m)
                continue;
            // The low four bits drive u and the high bits v, with 2 meaning scroll: 0x02 moves u,
            // 0x20 moves v, 0x22 both. Scroll keeps the fraction only, so 0.9 moved by 0.25 gives
            // 0.15, and -0.1 wraps to 0.9.
            if ((m->uvAnim & 15) == 2)
                Scroll(&m->uOffset, m->uSpeed, step);
            if ((m->uvAnim >> 4) == 2)
                Scroll(&m->vOffset, m->vSpeed, step);
        }
    }
}
