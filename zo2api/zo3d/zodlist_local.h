#pragma once
// What the display-list manager's files share: the module's state and
// carving from a bump cursor.
#include <cstdint>
#include <cstring>

#include "ps2packet.h"
#include "zodlist.h"
#include "zofile.h"

// Slots each per-frame list of the dump holds.
constexpr int ZODLIST_DUMP_LIST_SLOTS = 1024;

struct ZoDlistState {
    ZoDisplayListManager manager; // ZoDisplayListsManager
    ZoFileHandle dumpFile = 0;    // "dlist.htm" while a dump writes it
    // The dump lists' storage; the manager keeps them and their count.
    ZoDisplaySlot *listStore[ZODLIST_FRAME_LISTS][ZODLIST_DUMP_LIST_SLOTS] = {};
};
extern ZoDlistState ZoDlistData;
// The start state, as before start-up: no pools carved, nothing registered.
// ZoDisplayListsInit is the start-up's own emptying.
void ZoDlistModuleReset();

// bytes zeroed at the cursor aligned to align (a power of two); the cursor
// moves behind them.
template <typename T> T *ZoDlistCarve(uint8_t **cursor, size_t bytes, uintptr_t align) {
    uint8_t *at = ZoCarve<uint8_t>(cursor, bytes, uint32_t(align));
    std::memset(at, 0, bytes);
    return reinterpret_cast<T *>(at);
}

// A block's fresh tracker (carved at the cursor), and its start tag (NEXT to
// 0) that is also its current tag.
void ZoDlistFreshBlockState(ZoDisplayBlock *b, ZoDmaTag *start, uint8_t **cursor);
