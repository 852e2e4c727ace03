#include <gtest/gtest.h>

#include <vector>

#include "zolist.h"

namespace {

struct Item {
    ZoListNode links;
    int id;
};

// Ids from head to tail, checking the back links on the way.
std::vector<int> Ids(const ZoList &list) {
    std::vector<int> ids;
    for (void *p = ZoListGetNext(&list, nullptr); p; p = ZoListGetNext(&list, p))
        ids.push_back(static_cast<Item *>(p)->id);
    EXPECT_EQ(ZoListCheck(&list), static_cast<int>(ids.size()));
    return ids;
}

TEST(ZoList, RemovingTheOnlyNodeEmptiesTheList) {
    ZoList list{};
    Item a{{}, 1};
    ZoListAddTail(&list, &a);
    EXPECT_EQ(list.head, &a.links);
    EXPECT_EQ(list.tail, &a.links);
    ZoListRemove(&list, &a);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(ZoListCheck(&list), 0);
}

TEST(ZoList, AddInsertAndRemoveKeepTheOrder) {
    ZoList list{};
    Item n[6];
    for (int i = 0; i < 6; i++)
        n[i].id = i;
    ZoListAddTail(&list, &n[2]);
    ZoListAddHead(&list, &n[1]);
    ZoListInsertBefore(&list, nullptr, &n[0]); // null position: at the head
    ZoListInsertAfter(&list, nullptr, &n[4]);  // null position: at the tail
    ZoListInsertAfter(&list, &n[2], &n[3]);
    ZoListInsertAfter(&list, &n[4], &n[5]); // after the last: new tail
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ZoListGetTail(&list), &n[5]);
    EXPECT_EQ(ZoListGetPrev(&list, nullptr), &n[5]);
    EXPECT_EQ(ZoListGetPrev(&list, &n[3]), &n[2]);

    ZoListRemove(&list, &n[0]);
    ZoListRemove(&list, &n[5]);
    ZoListRemove(&list, &n[3]);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(n[3].links.next, &n[4].links); // a removed node keeps its links

    ZoListInsertBefore(&list, &n[1], &n[0]); // before the first: new head
    ZoListInsertBefore(&list, &n[4], &n[3]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ZoListGetHead(&list), &n[0]);
}

TEST(ZoListDeathTest, CheckAssertsOnABrokenBackLink) {
    ZoList list{};
    Item a{}, b{};
    ZoListAddTail(&list, &a);
    ZoListAddTail(&list, &b);
    b.links.prev = nullptr;
    EXPECT_DEATH(ZoListCheck(&list), "ptr->prev==last");
    b.links.prev = &a.links;
    list.tail = &a.links;
    EXPECT_DEATH(ZoListCheck(&list), "last==hdr->tail");
}

} // namespace
