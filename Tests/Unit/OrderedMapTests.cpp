/*
 * Checks OrderedMap, a red-black tree built around a head node, against the red-black rules and
 * against std::map. CheckInvariants reads the head node, whose Parent is the root and whose Left
 * and Right must be the leftmost and rightmost nodes. It then hands the root to CheckSubtree,
 * which recurses with an open key interval and a shared node counter. Each test drives the map
 * through inserts, erases, copies, moves or Clear and calls CheckInvariants afterwards, so a bad
 * rotation or relink fails at the step that caused it.
 */
#include "Engine/Common/OrderedMap.h"
#include "Engine/Common/xString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

using IntMap = OrderedMap<int, int>;
using Node = IntMap::NodeBase;

// Walks the tree and checks every red-black rule, the links and the head node. Returns the
// black height of the subtree.
int CheckSubtree(const IntMap& map, const Node* node, const Node* parent, const int* low,
                 const int* high, size_t& count)
{
    // A null child counts as one black leaf. A lone black node with two null children therefore
    // returns 1 + 1 = 2.
    if (!node)
        return 1;
    ++count;
    EXPECT_EQ(node->Parent, parent) << "parent link";
    EXPECT_EQ(node->IsHead, 0);
    // low and high are exclusive bounds set by the ancestors, and null means no bound on that
    // side. The strict comparisons also fail on a duplicate key.
    int key = IntMap::KeyOf(node);
    if (low) {
        EXPECT_LT(*low, key) << "order";
    }
    if (high) {
        EXPECT_LT(key, *high) << "order";
    }
    if (node->Colour == IntMap::Red) {
        EXPECT_TRUE(!node->Left || node->Left->Colour == IntMap::Black) << "red node with red child";
        EXPECT_TRUE(!node->Right || node->Right->Colour == IntMap::Black) << "red node with red child";
    } else {
        EXPECT_EQ(node->Colour, IntMap::Black);
    }
    // Going left tightens the upper bound to this key and going right tightens the lower bound.
    // Every node is therefore checked against all of its ancestors, not just its parent.
    int left = CheckSubtree(map, node->Left, node, low, &key, count);
    int right = CheckSubtree(map, node->Right, node, &key, high, count);
    EXPECT_EQ(left, right) << "black height differs under key " << key;
    // Both sides were compared just above, so either height will do. A red node passes its
    // children's height up unchanged.
    return left + (node->Colour == IntMap::Black ? 1 : 0);
}

void CheckInvariants(const IntMap& map)
{
    const Node& head = map.HeadNode();
    ASSERT_EQ(head.IsHead, 1);
    const Node* root = head.Parent;
    // An empty map keeps the head linked to itself on both sides, which is what makes begin()
    // equal end().
    if (!root) {
        EXPECT_EQ(map.Size(), 0u);
        EXPECT_EQ(head.Left, &head);
        EXPECT_EQ(head.Right, &head);
        EXPECT_TRUE(map.begin() == map.end());
        return;
    }
    EXPECT_EQ(root->Colour, IntMap::Black) << "root must be black";
    size_t count = 0;
    // The root's expected parent is the head node, not null.
    CheckSubtree(map, root, &head, nullptr, nullptr, count);
    // Counting the nodes reachable from the root ties Size() to the real tree.
    EXPECT_EQ(count, map.Size());
    // The head's Left and Right must be kept current on every insert and erase, so they are
    // compared with the true extreme nodes found by walking down.
    const Node* leftmost = root;
    while (leftmost->Left)
        leftmost = leftmost->Left;
    const Node* rightmost = root;
    while (rightmost->Right)
        rightmost = rightmost->Right;
    EXPECT_EQ(head.Left, leftmost);
    EXPECT_EQ(head.Right, rightmost);
}

std::vector<std::pair<int, int>> Contents(const IntMap& map)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& entry : map)
        out.emplace_back(entry.Key, entry.Value);
    return out;
}

std::vector<std::pair<int, int>> Contents(const std::map<int, int>& map)
{
    return std::vector<std::pair<int, int>>(map.begin(), map.end());
}

// Each step inserts (two chances in three) or erases a random key, repeats the same operation on
// std::map and checks the whole tree. Round 0 draws from only 16 keys, so duplicate inserts and
// erases of present keys are frequent; later rounds draw from 400.
TEST(OrderedMap, RandomInsertsAndErasesKeepTheTreeValid)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 4; ++round) {
        IntMap map;
        std::map<int, int> reference;
        const int keyRange = round == 0 ? 16 : 400;
        for (int step = 0; step < 1500; ++step) {
            int key = int(random() % unsigned(keyRange));
            if (random() % 3 != 0) {
                auto inserted = map.Insert(key, step);
                // emplace on std::map also keeps the existing value on a duplicate, so its flag
                // and reference[key] give the expected outcome of Insert.
                bool expected = reference.emplace(key, step).second;
                ASSERT_EQ(inserted.second, expected);
                ASSERT_EQ(inserted.first->Key, key);
                ASSERT_EQ(inserted.first->Value, reference[key]);
            } else {
                auto at = map.Find(key);
                ASSERT_EQ(at != map.end(), reference.count(key) == 1);
                if (at != map.end()) {
                    // Erase returns the successor of the erased entry, which must be the key
                    // std::map moves to next, or end() after the largest key.
                    auto next = map.Erase(at);
                    auto refNext = reference.erase(reference.find(key));
                    if (refNext == reference.end())
                        ASSERT_TRUE(next == map.end());
                    else
                        ASSERT_EQ(next->Key, refNext->first);
                }
            }
            CheckInvariants(map);
            // The test stops at the first broken step, so the message names its round and step
            // instead of repeating failures for every later step.
            if (testing::Test::HasFailure())
                FAIL() << "invariant broken at round " << round << " step " << step;
        }
        EXPECT_EQ(Contents(map), Contents(reference));
    }
}

TEST(OrderedMap, AscendingAndDescendingInsertsStayBalanced)
{
    // Sorted input puts each new key at the same edge of the tree, which only stays shallow if
    // every insert rebalances.
    IntMap ascending, descending;
    for (int i = 0; i < 1000; ++i) {
        ascending.Insert(i, i);
        descending.Insert(999 - i, i);
    }
    CheckInvariants(ascending);
    CheckInvariants(descending);
    // Erase every other key from the front, then the rest from the back.
    for (int i = 0; i < 1000; i += 2)
        ascending.Erase(ascending.Find(i));
    CheckInvariants(ascending);
    while (!descending.IsEmpty()) {
        // end() is the head, and stepping back from it reaches the rightmost node, so this loop
        // always erases the largest key.
        auto last = descending.end();
        --last;
        descending.Erase(last);
        CheckInvariants(descending);
        if (testing::Test::HasFailure())
            return;
    }
    EXPECT_EQ(ascending.Size(), 500u);
    EXPECT_EQ(ascending.begin()->Key, 1);
}

TEST(OrderedMap, InsertKeepsTheFirstValue)
{
    OrderedMap<xString, xString> map;
    EXPECT_TRUE(map.Insert(xString(u"server"), xString(u"第一")).second);
    // A second Insert with an existing key returns false and the stored entry, leaving its value
    // untouched.
    auto again = map.Insert(xString(u"server"), xString(u"第二"));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->Value, xString(u"第一"));
    EXPECT_EQ(map.Find(xString(u"server"))->Value, xString(u"第一"));
    EXPECT_EQ(map.Size(), 1u);
}

TEST(OrderedMap, FindReturnsEndWhenAbsent)
{
    OrderedMap<xNarrowString, int> map;
    EXPECT_TRUE(map.Find("a") == map.End());  // empty map
    map.Insert("b", 2);
    map.Insert("d", 4);
    EXPECT_TRUE(map.Find("a") == map.end());
    EXPECT_TRUE(map.Find("c") == map.end());  // between keys
    EXPECT_TRUE(map.Find("e") == map.end());
    EXPECT_EQ(map.Find("d")->Value, 4);
    const auto& constMap = map;
    EXPECT_EQ(constMap.Find("b")->Value, 2);
    EXPECT_TRUE(map.Contains("b"));
    EXPECT_TRUE(map.Erase(xNarrowString("b")));
    EXPECT_FALSE(map.Erase(xNarrowString("b")));
}

TEST(OrderedMap, IteratesInKeyOrder)
{
    OrderedMap<xString, int> map;
    // The keys mix scripts, letter cases and an empty key; the empty key is expected to sort
    // before every other key.
    const char16_t* keys[] = {u"版本", u"sid", u"Version", u"account", u"", u"帳號"};
    int i = 0;
    for (const char16_t* key : keys)
        map.Insert(xString(key), i++);
    std::vector<xString> seen;
    for (auto& entry : map)
        seen.push_back(entry.Key);
    ASSERT_EQ(seen.size(), 6u);
    for (size_t k = 1; k < seen.size(); ++k)
        EXPECT_LT(seen[k - 1].Compare(seen[k]), 0);
    EXPECT_TRUE(seen.front().IsEmpty());

    // Walking backwards from the end gives the reverse order.
    auto it = map.end();
    // Decrementing from end() must visit the keys in exactly the reverse of forward order.
    for (size_t k = seen.size(); k > 0; --k) {
        --it;
        EXPECT_EQ(it->Key, seen[k - 1]);
    }
}

TEST(OrderedMap, CopyMoveAndClear)
{
    IntMap map;
    for (int i = 0; i < 50; ++i)
        map.Insert(i * 7 % 50, i);
    IntMap copy(map);
    CheckInvariants(copy);
    EXPECT_EQ(Contents(copy), Contents(map));

    // A moved-from map must be left empty but valid, with its head pointing at itself.
    IntMap moved(std::move(copy));
    CheckInvariants(moved);
    CheckInvariants(copy);
    EXPECT_EQ(copy.Size(), 0u);
    EXPECT_EQ(Contents(moved), Contents(map));
    moved.Insert(100, 1);  // the moved tree points at its new head
    CheckInvariants(moved);
    EXPECT_EQ((--moved.end())->Key, 100);

    // Copy assignment and move assignment into maps that already hold entries.
    copy = moved;
    EXPECT_EQ(copy.Size(), 51u);
    map = std::move(moved);
    EXPECT_EQ(map.Size(), 51u);
    CheckInvariants(map);

    // After Clear the map must be empty and still accept inserts.
    map.Clear();
    CheckInvariants(map);
    map.Insert(3, 3);
    EXPECT_EQ(map.Size(), 1u);
    CheckInvariants(map);
}

TEST(OrderedMap, NodesAreAlignedBlocks)
{
    IntMap map;
    for (int i = 0; i < 20; ++i) {
        auto at = map.Insert(i, i).first;
        // &*at is the address of the entry inside its node, and it must fall on an 8-byte
        // boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&*at) % 8, 0u);
    }
    // The root is reached through the head's Parent as a NodeBase pointer and must be 16-byte
    // aligned.
    const IntMap::NodeBase* root = map.HeadNode().Parent;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(root) % 16, 0u);
}

}  // namespace
