/*
 * Checks the doubly linked PointerList through its visible nodes. The helpers read a list from
 * head to tail and find a node by value, while Counted keeps a tally of live elements. That tally
 * separates the calls that delete elements, Remove and Clear, from those that only free nodes,
 * Unlink and UnlinkAll.
 */
#include "app/PointerList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Counted
{
    explicit Counted(int v) : value(v) { ++alive; }
    ~Counted() { --alive; }
    int value;
    static int alive;
};
// The count is shared by the tests in this file, so each must destroy what it makes or the next
// one starts from a wrong number.
int Counted::alive = 0;

using List = PointerList<Counted>;

// Follows the next links and checks on the way that each node points back to the one before it.
// The head must point back to null.
std::vector<int> Walk(const List& list)
{
    std::vector<int> values;
    const List::Node* previous = nullptr;
    for (const List::Node* n = list.Head(); n; n = n->next)
    {
        EXPECT_EQ(previous, n->previous) << "broken back link at " << n->element->value;
        values.push_back(n->element->value);
        previous = n;
    }
    return values;
}

List::Node* NodeOf(const List& list, int value)
{
    for (List::Node* n = list.Head(); n; n = n->next)
        if (n->element->value == value)
            return n;
    return nullptr;
}
} // namespace

TEST(PointerListTest, NewElementsGoToTheHead)
{
    List list;
    for (int i = 1; i <= 3; ++i)
        list.AddToFront(new Counted(i));
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Walk(list));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(0, Counted::alive);
}

TEST(PointerListTest, RemoveRelinksHeadMiddleAndTail)
{
    List list;
    for (int i = 1; i <= 4; ++i)
        list.AddToFront(new Counted(i));
    list.Remove(NodeOf(list, 4)); // head
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Walk(list));
    EXPECT_EQ(nullptr, list.Head()->previous);
    list.Remove(NodeOf(list, 2)); // middle
    list.Remove(NodeOf(list, 1)); // tail
    EXPECT_EQ((std::vector<int>{3}), Walk(list));
    EXPECT_EQ(1, Counted::alive);
    list.Remove(list.Head()); // the only node
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(0, Counted::alive);
    list.Remove(nullptr);
}

TEST(PointerListTest, BorrowingListsNeverDeleteElements)
{
    // These live on the stack, so a list that deleted one would corrupt memory.
    Counted a(1), b(2), c(3);
    {
        List borrowed;
        borrowed.AddToFront(&a);
        borrowed.AddToFront(&b);
        borrowed.AddToFront(&c);
        borrowed.Unlink(NodeOf(borrowed, 2));
        EXPECT_EQ((std::vector<int>{3, 1}), Walk(borrowed));
        borrowed.UnlinkAll();
        EXPECT_TRUE(borrowed.IsEmpty());
        borrowed.AddToFront(&a);
        // Going out of scope frees the node, not the element.
    }
    EXPECT_EQ(3, Counted::alive);
}
