// The display-list manager: registered scenes, the global sort order of
// their material slots, and the per-frame flip and fix-up that switch items.
#include "zodlist.h"

#include <cstring>

#include "ps2mc.h"
#include "zoerror.h"
#include "zomtl.h"

namespace {
struct Manager {
    int count;
    ZoDisplayScene *scenes[ZODLIST_MAX_SCENES];
    ZoDisplaySlot *head;
    int slotCount;
    ZoDisplayExtra *extraHead;
};
Manager manager;

void Enter() {
    ZoCritSectionBegin(0);
}
void Leave() {
    ZoCritSectionEnd(0);
}

uint32_t Addr(const void *p) {
    return uint32_t(uintptr_t(p));
}

int Current(const ZoDisplayScene *scene) {
    return (scene->flags & ZODS_BUFFER) ? 1 : 0;
}
// Quadwords of a block-use bit array and of a clip-state array.
int BlockBitQuads(int blocks) {
    return (blocks + 7) / 8 / 16 + 1;
}
int ClipQuads(int groups) {
    return 2 * ((groups + 7) / 8) / 16 + 1;
}

void SetTagByte(ZoDmaTag *item, uint8_t id) {
    if (item->id != id)
        item->id = id;
}

} // namespace

void ZoDisplayListsInsertSlot(ZoDisplaySlot *slot) {
    ZoDisplaySlot **at = &manager.head;
    while (*at && (*at)->key < slot->key)
        at = &(*at)->next;
    slot->next = *at;
    *at = slot;
    manager.slotCount++;
}

void ZoDisplayListsUnlinkSlot(ZoDisplaySlot *slot) {
    for (ZoDisplaySlot **at = &manager.head; *at; at = &(*at)->next)
        if (*at == slot) {
            *at = slot->next;
            slot->next = nullptr;
            manager.slotCount--;
            return;
        }
}

void ZoDisplayListsRelinkSlot(ZoDisplaySlot *from, ZoDisplaySlot *to) {
    for (ZoDisplaySlot **at = &manager.head; *at; at = &(*at)->next)
        if (*at == from) {
            *at = to;
            return;
        }
}

namespace {
int Find(const ZoDisplayScene *scene) {
    for (int i = 0; i < manager.count; i++)
        if (manager.scenes[i] == scene)
            return i;
    return -1;
}
} // namespace

int ZoDisplayListsSceneCount() {
    return manager.count;
}
ZoDisplayScene *ZoDisplayListsScene(int i) {
    return i >= 0 && i < manager.count ? manager.scenes[i] : nullptr;
}
ZoDisplaySlot *ZoDisplayListsFirstSlot() {
    return manager.head;
}
int ZoDisplayListsSlotCount() {
    return manager.slotCount;
}

void ZoDisplayListsInit() {
    std::memset(&manager, 0, sizeof manager);
    ZoDynMtlInit();
}

void ZoDisplayListsLock() {
    Enter();
}
void ZoDisplayListsUnlock() {
    Leave();
}
void ZoDisplayListsTouch() {}

void ZoDisplaySceneRegister(ZoDisplayScene *scene) {
    Enter();
    if (manager.count >= ZODLIST_MAX_SCENES) {
        ZO_ERROR("Display list manager overflow - must destroy display lists when freed from "
                 "memory.");
        Leave();
        return;
    }
    manager.scenes[manager.count++] = scene;
    ZoDisplaySceneResetFrame(scene, 1);
    const int plane = ZoMtlSetCurrentRenderPlane(0);
    ZoMtlSetCurrentRenderPlane(plane);
    for (int i = 0; i < scene->slotCount; i++) {
        ZoDisplaySlot *slot = &scene->slots[i];
        if (plane)
            slot->key += plane << ZODLIST_KEY_PLANE_SHIFT;
        ZoDisplayListsInsertSlot(slot);
    }
    scene->extra = nullptr;
    scene->flags &= ~(ZODS_INSTANCED | ZODS_COPY);
    Leave();
}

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
    std::memmove(&manager.scenes[at], &manager.scenes[at + 1],
                 sizeof(ZoDisplayScene *) * size_t(manager.count - at - 1));
    manager.count--;
    Leave();
}

void ZoDisplayBlockReset(ZoDisplayBlock *block) {
    if (block->tracker)
        ZoRndrStatResetState(block->tracker);
    block->current = block->start;
}

void ZoDisplaySceneResetFrame(ZoDisplayScene *scene, int full) {
    if (full != 1 && !(scene->flags & (ZODS_DRAWN | ZODS_CLIPPED)))
        return;
    const int cur = Current(scene);
    if (scene->blockCount > 0 && scene->blockBits[cur])
        std::memset(scene->blockBits[cur], 0, size_t(BlockBitQuads(scene->blockCount)) * 16);
    if (scene->groupCount > 0 && scene->clipStates[cur]) {
        const size_t bytes = size_t(ClipQuads(scene->groupCount)) * 16;
        std::memset(scene->clipStates[cur], 0, bytes);
        if (full == 1 && scene->clipStates[cur ^ 1])
            std::memset(scene->clipStates[cur ^ 1], 0xFF, bytes);
    }
    for (int i = 0; i < scene->blockCount; i++) {
        ZoDisplayBlock *b = scene->blocks ? scene->blocks[i] : nullptr;
        if (!b)
            continue;
        b->current = b->start;
        b->buffer = cur;
        b->writePos = b->stream[cur];
        if (b->tracker)
            ZoRndrStatResetState(b->tracker);
    }
    scene->flags &= ~(ZODS_DRAWN | ZODS_CLIPPED | ZODS_BUILT);
}

void ZoDisplayListsFlipBuffers() {
    Enter();
    for (int i = 0; i < manager.count; i++) {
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

void ZoDisplaySceneApplyClip(ZoDisplayScene *scene) {
    const int cur = Current(scene);
    const uint8_t *now = scene->clipStates[cur], *was = scene->clipStates[cur ^ 1];
    if (!now || !was || !scene->groups)
        return;
    for (int g0 = 0; g0 < scene->groupCount; g0 += 16) {
        if (!std::memcmp(now + g0 / 4, was + g0 / 4, 4))
            continue;
        for (int g = g0; g < g0 + 16 && g < scene->groupCount; g++) {
            const int state = (now[g >> 2] >> (2 * (g & 3))) & 3;
            const ZoDisplayClipGroup &group = scene->groups[g];
            const int n = scene->groupItemCounts ? scene->groupItemCounts[g] : 0;
            for (int k = 0; k < n; k++) {
                const int i = group.items[k];
                // A bad index from the file is skipped, never written through.
                if (i < 1 || i >= scene->itemCount)
                    continue;
                ZoDmaTag *item = &scene->items[i];
                const uint8_t id = state ? ZODL_TAG_CALL : ZODL_TAG_CNT;
                SetTagByte(&scene->items[i - 1], id);
                SetTagByte(item, id);
                item->vif[0] = state == 0 ? 0 : state == 1 ? 0x14000000u : 0x14000002u;
                item->vif[1] = state == 0 ? 0 : 0x17000000u;
            }
        }
    }
}

void ZoDisplaySceneApplyBlockBits(ZoDisplayScene *scene) {
    if (!scene->materials || !scene->materials[0] || !scene->blocks)
        return;
    const int cur = Current(scene);
    const uint8_t *now = scene->blockBits[cur], *was = scene->blockBits[cur ^ 1];
    if (!now || !was)
        return;
    for (int b0 = 0; b0 < scene->blockCount; b0 += 8) {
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
                        b->current->addr = Addr(b->stream[b->buffer]);
                        ZoDlistItem(b->writePos, ZODL_NEXT, ZODL_TAG_NEXT, Addr(behind));
                    }
                } else {
                    b->current->addr = b->entry->addr;
                }
                b->current = b->start;
            } else if (streamUsed) {
                b->link->addr = Addr(b->stream[b->buffer]);
                ZoDlistItem(b->writePos, ZODL_NEXT, ZODL_TAG_NEXT, Addr(behind));
            } else {
                b->link->addr = Addr(behind);
            }
        }
    }
}

void ZoDisplayListsFixUp() {
    Enter();
    ZoDynMtlProcessQueues();
    ZoDisplaySceneApplyBlockBits(ZoDynMtlScene());
    for (int i = 0; i < manager.count; i++) {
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

void ZoDisplayListsBuildPackets() {
    Enter();
    for (int i = 0; i < manager.count; i++) {
        ZoDisplayScene *s = manager.scenes[i];
        if (s->flags & (ZODS_DRAWN | ZODS_CLIPPED)) {
            ZoDListPS2RenderBlocks(s);
            s->flags |= ZODS_BUILT;
        }
    }
    Leave();
}

int ZoDlistWalk(const ZoDmaTag *first, const ZoDlistHandler *handlers, int limit) {
    const ZoDmaTag *t = first;
    for (int steps = 0; t; steps++) {
        if (steps >= limit)
            return -1;
        switch (t->id) {
        case ZODL_TAG_NEXT:
            t = reinterpret_cast<const ZoDmaTag *>(uintptr_t(t->addr));
            break;
        case ZODL_TAG_CALL:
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
    for (int i = 0; i < manager.count; i++) {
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
            if ((s->flags & ZODS_CLIPPED) && (b->current != b->start || rec != previous))
                ZoRndrStatSyncBlock(b, rec);
            previous = rec;
            ZoRndrStatPatchMtlPacket(&walk, m, b->packet, rec, b);
        }
    }
    for (int i = 0; i < manager.count; i++)
        ZoRndrStatSceneDone(static_cast<ZoRndrStatRecord *>(manager.scenes[i]->savedState));
}
