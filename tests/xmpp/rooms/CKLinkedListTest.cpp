// The doubly linked list under the session list, and the session list itself.
#include "xmpp/peers/CKLinkedList.h"
#include "xmpp/peers/ChatSessionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list knows an Item only by its address; the name just labels it in the strings that `names`
// builds, as the twin in the removal test shows.
struct Item {
    std::string name;
};

using List = CKLinkedList<Item>;

// Joins the names in order and writes a null entry as "-", so {a, null, c} gives "a-c"; with
// one-letter names the string reads as the list's order.
std::string names(const std::vector<Item*>& items) {
    std::string out;
    for (const Item* i : items) out += i ? i->name : "-";
    return out;
}

// Walks the links both ways and checks that they agree with the size.
void expectConsistent(const List& list) {
    // One walk goes from the head along `next` and the other from the tail along `previous`; a
    // stale link cuts one walk short, and the size checks catch that.
    std::vector<Item*> forward, backward;
    for (auto* n = list.first(); n; n = n->next) forward.push_back(n->object);
    for (auto* n = list.last(); n; n = n->previous) backward.push_back(n->object);
    ASSERT_EQ(forward.size(), list.size());
    ASSERT_EQ(backward.size(), list.size());
    // The two walks must also match what `allObjects` and `allObjectsReverse` return.
    EXPECT_EQ(names(forward), names(list.allObjects()));
    EXPECT_EQ(names(backward), names(list.allObjectsReverse()));
    // An empty list must have both ends null; a non-empty one must have no link out past either
    // end.
    if (list.size() == 0) {
        EXPECT_EQ(list.first(), nullptr);
        EXPECT_EQ(list.last(), nullptr);
    } else {
        EXPECT_EQ(list.first()->previous, nullptr);
        EXPECT_EQ(list.last()->next, nullptr);
    }
}

// Negative indexes count back from the tail: with three items -1 is c and -3 is a. Any index past
// either end (3, -4, ±100) gives null, and so does any index on an empty list.
TEST(CKLinkedListTest, IndexesCountFromEitherEnd) {
    Item a{"a"}, b{"b"}, c{"c"};
    List list;
    list.pushBack(&a);
    list.pushBack(&b);
    list.pushBack(&c);
    struct Case {
        int64_t index;
        const char* object;
    } cases[] = {{0, "a"}, {1, "b"}, {2, "c"}, {3, nullptr}, {-1, "c"}, {-2, "b"}, {-3, "a"}, {-4, nullptr},
                 {100, nullptr}, {-100, nullptr}};
    for (const auto& c : cases) {
        Item* found = list.objectAtIndex(c.index);
        // `found` is dereferenced only in cases where a name is expected; otherwise it must be
        // null.
        if (c.object) EXPECT_EQ(found->name, c.object) << c.index;
        else EXPECT_EQ(found, nullptr) << c.index;
    }
    List empty;
    EXPECT_EQ(empty.objectAtIndex(0), nullptr);
    EXPECT_EQ(empty.objectAtIndex(-1), nullptr);
}

TEST(CKLinkedListTest, InsertionsKeepTheLinksAndMissingObjectsAreIgnored) {
    Item a{"a"}, b{"b"}, c{"c"}, d{"d"}, e{"e"};
    // Built step by step: b from the constructor, a pushed in front, d appended, c placed before
    // d's node and e after it, which gives "abcde".
    List list(&b);
    EXPECT_EQ(list.pushFront(&a)->object, &a);
    auto* nodeD = list.addObject(&d);
    list.insertObjectBeforeNode(&c, nodeD);
    list.insertObjectAfterNode(&e, nodeD);
    expectConsistent(list);
    EXPECT_EQ(names(list.allObjects()), "abcde");

    // Null objects are refused. `pushBack` and `pushFront` return null, and the two calls that
    // return nothing add nothing, so the size stays 5.
    EXPECT_EQ(list.pushBack(nullptr), nullptr);
    EXPECT_EQ(list.pushFront(nullptr), nullptr);
    list.appendObject(nullptr);
    list.insertObjectBetweenNode(nullptr, list.first(), list.first()->next);
    EXPECT_EQ(list.size(), 5u);

    // Between nothing and the head is a new head; after the tail a new tail.
    Item f{"f"}, g{"g"};
    list.insertObjectBetweenNode(&f, nullptr, list.first());
    list.insertObjectBetweenNode(&g, list.last(), nullptr);
    // Pushing the head node again appends a second node for f. That turns "fabcdeg" into
    // "fabcdegf", with a count of 8.
    list.pushNodeBack(list.first());  // a second node for f
    expectConsistent(list);
    EXPECT_EQ(names(list.allObjects()), "fabcdegf");
    EXPECT_EQ(list.count(), 8u);
    EXPECT_EQ(list.length(), 8u);
    EXPECT_EQ(list.description(), "CKLinkedList with 8 objects");
    // The second-last object is g because the re-pushed f is now last; `top` and `firstObject`
    // both return the head, f.
    EXPECT_EQ(list.secondLastObject(), &g);
    EXPECT_EQ(list.top(), &f);
    EXPECT_EQ(list.firstObject(), &f);
}

TEST(CKLinkedListTest, RemovalsByNodeIdentityAndFromTheEnds) {
    Item a{"a"}, b{"b"}, c{"c"};
    Item twin{"b"};  // equal name, another object
    auto list = List::listWithObject(&a);
    list->pushBack(&b);
    list->pushBack(&c);
    // The twin has the same name as b but is a different object, so nothing matches it. Lookup and
    // removal compare identity, not contents.
    EXPECT_FALSE(list->removeObjectEqualTo(&twin));
    EXPECT_FALSE(list->containsObject(&twin));
    EXPECT_TRUE(list->containsObject(&b));
    EXPECT_TRUE(list->removeObjectEqualTo(&b));
    expectConsistent(*list);
    EXPECT_EQ(names(list->allObjects()), "ac");

    // After both ends are popped the list is empty: further pops return null, and so does
    // `secondLastObject`.
    EXPECT_EQ(list->popFront(), &a);
    EXPECT_EQ(list->popBack(), &c);
    EXPECT_EQ(list->popBack(), nullptr);
    EXPECT_EQ(list->popFront(), nullptr);
    EXPECT_EQ(list->secondLastObject(), nullptr);
    expectConsistent(*list);

    list->pushBack(&a);
    list->pushBack(&b);
    // Removing the tail node and then the head node empties the list, and the consistency check
    // then expects both ends to be null.
    list->removeNode(list->last());
    list->removeNode(list->first());
    expectConsistent(*list);
    list->pushBack(&c);
    list->removeAllObjects();
    expectConsistent(*list);
    EXPECT_EQ(list->size(), 0u);
}

TEST(CKLinkedListTest, MovingANodeToTheFrontKeepsTheOthersInOrder) {
    Item a{"a"}, b{"b"}, c{"c"};
    List list;
    list.pushBack(&a);
    auto* nodeB = list.pushBack(&b);
    auto* nodeC = list.pushBack(&c);
    // Moving b turns "abc" into "bac"; moving c then gives "cba". Moving the node that is already
    // first leaves the order unchanged.
    list.moveNodeToFront(nodeB);
    expectConsistent(list);
    EXPECT_EQ(names(list.allObjects()), "bac");
    list.moveNodeToFront(nodeC);
    expectConsistent(list);
    EXPECT_EQ(names(list.allObjects()), "cba");
    list.moveNodeToFront(list.first());
    EXPECT_EQ(names(list.allObjects()), "cba");
}

// Trace: alice → bob,alice → carol,bob,alice → alice,carol,bob → dave,alice,carol,bob →
// carol,dave,alice,bob, and the last carol is already at the front. A repeated item moves to the
// front instead of being added twice.
TEST(ChatSessionManagerTest, PutItemKeepsMostRecentFirstWithoutDuplicates) {
    ChatSessionManager sessions;
    for (const char* item : {"alice", "bob", "carol", "alice", "dave", "carol", "carol"}) sessions.putItem(item);
    EXPECT_EQ(sessions.items(), (std::vector<std::string>{"carol", "dave", "alice", "bob"}));
    // Each call to `sharedInstance` returns the same object, which is a different one from the
    // local `sessions`.
    EXPECT_EQ(&ChatSessionManager::sharedInstance(), &ChatSessionManager::sharedInstance());
}

}  // namespace
