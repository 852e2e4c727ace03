// The message board: a fixed pool of named floats that scripts, levels and
// cut-scenes signal each other through. A message exists from the first time
// anybody names it; a full board silently creates nothing more. Names are
// compared case-insensitively over at most 32 characters and a name of 32
// characters is kept without its terminator, so every read of a name is
// bounded.
#include "gameapi/ai/aisys/aisys.h"

#include "zostring.h"

AIMessageBoard *AISysCreateMessageBoard(uint8_t **cursor, uint8_t *end, int count) {
    if (count < 0)
        count = 0;
    auto *board = static_cast<AIMessageBoard *>(
        AISysBufferAlloc(cursor, end, static_cast<int>(sizeof(AIMessageBoard))));
    if (!board)
        return nullptr;
    auto *records = static_cast<AIMessage *>(
        AISysBufferAlloc(cursor, end, count * static_cast<int>(sizeof(AIMessage))));
    if (!records)
        return nullptr;
    board->count = count;
    board->records = records;
    AISysResetMessageBoard(board);
    return board;
}

void AISysResetMessageBoard(AIMessageBoard *board) {
    if (!board)
        return;
    board->freeList = ZoList{};
    board->usedList = ZoList{};
    for (int i = 0; i < board->count; i++) {
        board->records[i] = AIMessage{};
        ZoListAddTail(&board->freeList, &board->records[i]);
    }
}

AIMessage *AISysFindMessage(AIMessageBoard *board, const char *name, AIMessage *record) {
    if (record)
        return record;
    if (!board || !name)
        return nullptr;
    for (auto *m = static_cast<AIMessage *>(ZoListGetHead(&board->usedList)); m;
         m = static_cast<AIMessage *>(ZoListGetNext(&board->usedList, m))) {
        // The stored name may fill all 32 bytes: compare a terminated copy.
        char stored[AIMESSAGE_NAME_SIZE + 1];
        AISysMessageName(m, stored);
        if (ZoStrNICmp(stored, name, AIMESSAGE_NAME_SIZE) == 0)
            return m;
    }
    auto *m = static_cast<AIMessage *>(ZoListGetHead(&board->freeList));
    if (!m)
        return nullptr;
    ZoListRemove(&board->freeList, m);
    ZoListAddTail(&board->usedList, m);
    for (int i = 0; i < AIMESSAGE_NAME_SIZE && name[i]; i++)
        m->name[i] = name[i];
    m->value = 0.0f;
    return m;
}

AIMessage *AISysSetMessage(AIMessageBoard *board, const char *name, AIMessage *record,
                           float value) {
    AIMessage *m = AISysFindMessage(board, name, record);
    if (m)
        m->value = value;
    return m;
}

float AISysGetMessage(AIMessageBoard *board, const char *name, AIMessage *record) {
    const AIMessage *m = AISysFindMessage(board, name, record);
    return m ? m->value : 0.0f;
}

AIMessage *AISysNextMessage(AIMessageBoard *board, AIMessage *previous) {
    if (!board)
        return nullptr;
    return static_cast<AIMessage *>(ZoListGetNext(&board->usedList, previous));
}

void AISysMessageName(const AIMessage *message, char out[AIMESSAGE_NAME_SIZE + 1]) {
    int n = 0;
    if (message)
        for (; n < AIMESSAGE_NAME_SIZE && message->name[n]; n++)
            out[n] = message->name[n];
    out[n] = 0;
}
