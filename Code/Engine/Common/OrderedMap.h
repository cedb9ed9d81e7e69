/*
 * Keeps key-value entries in ascending key order in a red-black tree whose nodes are allocated one
 * at a time with AlignedAlloc and freed with AlignedFree. Insert and Erase first do a plain
 * binary-tree link or unlink, keeping the head's smallest and largest links current. They then
 * recolour and rotate so that no red node has a red child and every path carries the same number
 * of black nodes. Iterators hold a node pointer and step with Successor and Predecessor, which
 * stop at the head, so end() is the head and --end() reaches the largest entry. Copies rebuild
 * entry by entry; moves hand over the root and relink it to the new head.
 */
#pragma once
// OrderedMap: keys in ascending order, a red-black tree. The head node stands for the end: its
// parent is the root, its left the smallest node and its right the largest. Each node is one
// aligned block holding the links, a colour byte, an end-marker byte, the key and the value.
#include "Engine/Common/AlignedAlloc.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

// Less must be a strict weak ordering; two keys count as equal when neither is less than the
// other, and Insert, Find and Erase all use that test, never operator==.
template <typename K, typename V, typename Less = std::less<K>>
class OrderedMap
{
public:
    enum Colour : uint8_t { Red = 0, Black = 1 };

    // The links every node starts with; null children are leaves.
    struct NodeBase
    {
        NodeBase* Left;
        NodeBase* Right;
        NodeBase* Parent;
        uint8_t Colour;
        // 1 only in Head_, which has no Entry; the upward climbs in Successor and Predecessor stop
        // on it.
        uint8_t IsHead;  // the end marker
    };

    struct Entry
    {
        // Const so that no change made through an iterator can move a key out of order.
        const K Key;
        V Value;
    };

private:
    // Every NodeBase other than Head_ is a Node, which is what lets KeyOf and the iterators
    // static_cast to Node.
    struct Node : NodeBase
    {
        template <typename KK, typename VV>
        Node(KK&& key, VV&& value) : Item{std::forward<KK>(key), std::forward<VV>(value)} {}
        Entry Item;
    };

    template <bool Const>
    class IteratorT
    {
    public:
        using EntryType = std::conditional_t<Const, const Entry, Entry>;

        IteratorT() = default;
        explicit IteratorT(NodeBase* node) : Node_(node) {}
        // Lets a mutable iterator convert to a const one, never the other way.
        template <bool OtherConst, typename = std::enable_if_t<Const && !OtherConst>>
        IteratorT(const IteratorT<OtherConst>& other) : Node_(other.Node_) {}

        // Must not be applied to End(), whose node is the head and holds no Entry.
        EntryType& operator*() const { return static_cast<Node*>(Node_)->Item; }
        EntryType* operator->() const { return &static_cast<Node*>(Node_)->Item; }
        IteratorT& operator++()
        {
            Node_ = Successor(Node_);
            return *this;
        }
        IteratorT operator++(int)
        {
            IteratorT before = *this;
            ++*this;
            return before;
        }
        IteratorT& operator--()
        {
            // From End() this yields the largest entry, because Predecessor answers the head with
            // its right link.
            Node_ = Predecessor(Node_);
            return *this;
        }
        friend bool operator==(const IteratorT& a, const IteratorT& b) { return a.Node_ == b.Node_; }
        friend bool operator!=(const IteratorT& a, const IteratorT& b) { return a.Node_ != b.Node_; }

    private:
        friend class OrderedMap;
        template <bool>
        friend class IteratorT;
        NodeBase* Node_ = nullptr;
    };

public:
    using Iterator = IteratorT<false>;
    using ConstIterator = IteratorT<true>;

    OrderedMap() { ResetHead(); }
    // Rebuilds by inserting in order, so each entry costs one descent; the comparator is copied
    // first because Insert uses it.
    OrderedMap(const OrderedMap& other) : Less_(other.Less_)
    {
        ResetHead();
        for (const Entry& entry : other)
            Insert(entry.Key, entry.Value);
    }
    OrderedMap(OrderedMap&& other) noexcept : Less_(std::move(other.Less_)) { TakeFrom(other); }
    OrderedMap& operator=(const OrderedMap& other)
    {
        if (this != &other) {
            // Copying before clearing means a throw during the copy leaves this map as it was.
            OrderedMap copy(other);
            Clear();
            TakeFrom(copy);
        }
        return *this;
    }
    OrderedMap& operator=(OrderedMap&& other) noexcept
    {
        if (this != &other) {
            Clear();
            Less_ = std::move(other.Less_);
            TakeFrom(other);
        }
        return *this;
    }
    ~OrderedMap() { Clear(); }

    size_t Size() const { return Size_; }
    bool IsEmpty() const { return Size_ == 0; }

    Iterator begin() { return Iterator(Head_.Left); }
    Iterator end() { return Iterator(&Head_); }
    ConstIterator begin() const { return ConstIterator(Head_.Left); }
    ConstIterator end() const { return ConstIterator(const_cast<NodeBase*>(&Head_)); }
    Iterator End() { return end(); }
    ConstIterator End() const { return end(); }

    // The position of key, or End() when it is absent.
    Iterator Find(const K& key) { return Iterator(FindNode(key)); }
    ConstIterator Find(const K& key) const { return ConstIterator(FindNode(key)); }
    bool Contains(const K& key) const { return FindNode(key) != &Head_; }

    // Adds key with value unless the key is present; a present key keeps its first value and
    // its position is returned with false.
    template <typename VV>
    std::pair<Iterator, bool> Insert(const K& key, VV&& value)
    {
        // Equal keys go right during the descent, so an equal key, if present, is the in-order
        // neighbour just left of the insertion point. Example: inserting 15 into {10, 20} with
        // root 10 ends with parent 20 and goLeft true; the candidate is Predecessor(20) = 10, and
        // since 10 < 15 the key 15 is added.
        NodeBase* parent = &Head_;
        NodeBase* at = Head_.Parent;
        bool goLeft = true;
        while (at) {
            parent = at;
            goLeft = Less_(key, KeyOf(at));
            at = goLeft ? at->Left : at->Right;
        }
        // The candidate equal key is the in-order predecessor of the insertion point.
        NodeBase* candidate = parent;
        if (goLeft) {
            // Going left from the smallest node, or into an empty tree, leaves no smaller key to
            // compare.
            candidate = parent == Head_.Left || parent == &Head_ ? nullptr : Predecessor(parent);
        }
        // The candidate is never greater than key, so not-less means equal: inserting 20 into {10,
        // 20} ends right of 20, the candidate is 20, and the existing entry is returned.
        if (candidate && candidate != &Head_ && !Less_(KeyOf(candidate), key))
            return {Iterator(candidate), false};

        Node* node = static_cast<Node*>(AlignedAlloc(sizeof(Node)));
        // If the key or value constructor throws, the raw block is freed before the tree has been
        // touched.
        try {
            new (node) Node(key, std::forward<VV>(value));
        } catch (...) {
            AlignedFree(node);
            throw;
        }
        node->Left = node->Right = nullptr;
        node->Parent = parent;
        // A new node is red so black counts stay equal; only a red parent needs fixing afterwards.
        node->Colour = Red;
        node->IsHead = 0;
        if (parent == &Head_) {
            // The first node is root, smallest and largest at once, and its Parent is the head,
            // which ends the upward climbs.
            Head_.Parent = Head_.Left = Head_.Right = node;
        } else if (goLeft) {
            parent->Left = node;
            if (parent == Head_.Left)
                Head_.Left = node;
        } else {
            parent->Right = node;
            if (parent == Head_.Right)
                Head_.Right = node;
        }
        ++Size_;
        RebalanceAfterInsert(node);
        return {Iterator(node), true};
    }

    // Removes the entry at position (which must not be End()); returns the following position.
    Iterator Erase(Iterator position)
    {
        NodeBase* z = position.Node_;
        // next and the new largest are found before Unlink because they follow links that Unlink
        // rewrites; Unlink moves nodes rather than entries, so next and iterators to other entries
        // stay valid.
        NodeBase* next = Successor(z);
        if (Head_.Left == z)
            Head_.Left = next;
        if (Head_.Right == z)
            Head_.Right = Predecessor(z);
        Unlink(z);
        static_cast<Node*>(z)->~Node();
        AlignedFree(z);
        // Unlink has already nulled the root when the last node goes; ResetHead restores the empty
        // form of the head.
        if (--Size_ == 0)
            ResetHead();
        return Iterator(next);
    }
    bool Erase(const K& key)
    {
        Iterator at = Find(key);
        if (at == end())
            return false;
        Erase(at);
        return true;
    }

    void Clear()
    {
        // Frees every node; afterwards the map is empty and can be used again.
        ReleaseSubtree(Head_.Parent);
        ResetHead();
    }

    // The tree's shape, for diagnostics and the tests' invariant checks.
    const NodeBase& HeadNode() const { return Head_; }
    // Must only be given a non-head node.
    static const K& KeyOf(const NodeBase* node) { return static_cast<const Node*>(node)->Item.Key; }

private:

    static NodeBase* Successor(NodeBase* node)
    {
        if (node->Right) {
            node = node->Right;
            while (node->Left)
                node = node->Left;
            return node;
        }
        NodeBase* parent = node->Parent;
        // From the largest node the climb reaches the head and returns it as End().
        while (!parent->IsHead && node == parent->Right) {
            node = parent;
            parent = parent->Parent;
        }
        return parent;
    }
    static NodeBase* Predecessor(NodeBase* node)
    {
        if (node->IsHead)
            return node->Right;
        if (node->Left) {
            node = node->Left;
            while (node->Right)
                node = node->Right;
            return node;
        }
        NodeBase* parent = node->Parent;
        while (!parent->IsHead && node == parent->Left) {
            node = parent;
            parent = parent->Parent;
        }
        return parent;
    }

    // Descends to the first node whose key is not less than key, then keeps it only when key is
    // not less than that node's key either.
    NodeBase* FindNode(const K& key) const
    {
        // Example with keys {10, 20, 30}: key 25 ends with lowerBound 30, and 25 < 30, so the head
        // is returned; key 20 ends with 20, and 20 < 20 fails, so node 20 is returned.
        NodeBase* head = const_cast<NodeBase*>(&Head_);
        NodeBase* lowerBound = head;
        for (NodeBase* at = Head_.Parent; at;) {
            if (Less_(KeyOf(at), key)) {
                at = at->Right;
            } else {
                lowerBound = at;
                at = at->Left;
            }
        }
        if (lowerBound == head || Less_(key, KeyOf(lowerBound)))
            return head;
        return lowerBound;
    }

    void ResetHead()
    {
        Head_.Parent = nullptr;
        Head_.Left = Head_.Right = &Head_;
        Head_.Colour = Red;  // never consulted; the end-marker byte identifies the head
        Head_.IsHead = 1;
        Size_ = 0;
    }

    void TakeFrom(OrderedMap& other)
    {
        ResetHead();
        if (other.Size_ == 0)
            return;
        Head_.Parent = other.Head_.Parent;
        Head_.Left = other.Head_.Left;
        Head_.Right = other.Head_.Right;
        // The root's Parent still pointed at the other map's head; without this the climbs in
        // Successor and Predecessor would end in the other map.
        Head_.Parent->Parent = &Head_;
        Size_ = other.Size_;
        other.ResetHead();
    }

    void ReleaseSubtree(NodeBase* node)
    {
        // Recurses only into right subtrees and loops down left ones, so the recursion is no
        // deeper than the tree; each node is destroyed before its block is freed.
        while (node) {
            ReleaseSubtree(node->Right);
            NodeBase* left = node->Left;
            static_cast<Node*>(node)->~Node();
            AlignedFree(node);
            node = left;
        }
    }

    NodeBase*& Root() { return Head_.Parent; }

    // Puts child where node was under node's parent.
    void ReplaceChild(NodeBase* node, NodeBase* child)
    {
        // When node is the root its parent is the head, so the head's root link changes; a null
        // child, as when a leaf is removed, gets no parent link.
        NodeBase* parent = node->Parent;
        if (parent == &Head_)
            Head_.Parent = child;
        else if (parent->Left == node)
            parent->Left = child;
        else
            parent->Right = child;
        if (child)
            child->Parent = parent;
    }

    void RotateLeft(NodeBase* x)
    {
        // Needs a right child: y rises to x's place, x becomes y's left child, and y's old left
        // subtree moves under x.
        NodeBase* y = x->Right;
        x->Right = y->Left;
        if (y->Left)
            y->Left->Parent = x;
        ReplaceChild(x, y);
        y->Left = x;
        x->Parent = y;
    }

    void RotateRight(NodeBase* x)
    {
        NodeBase* y = x->Left;
        x->Left = y->Right;
        if (y->Right)
            y->Right->Parent = x;
        ReplaceChild(x, y);
        y->Right = x;
        x->Parent = y;
    }

    static bool IsBlack(const NodeBase* node) { return !node || node->Colour == Black; }

    void RebalanceAfterInsert(NodeBase* z)
    {
        // Runs while z and its parent are both red. A red uncle means recolouring and moving the
        // problem two levels up; a black or missing uncle is settled by at most two rotations.
        while (z != Root() && z->Parent->Colour == Red) {
            NodeBase* parent = z->Parent;
            NodeBase* grand = parent->Parent;  // exists: a red parent is never the root
            if (parent == grand->Left) {
                NodeBase* uncle = grand->Right;
                if (!IsBlack(uncle)) {
                    parent->Colour = uncle->Colour = Black;
                    grand->Colour = Red;
                    z = grand;
                    continue;
                }
                // An inner grandchild is first rotated to the outer position so that the single
                // rotation at grand applies.
                if (z == parent->Right) {
                    z = parent;
                    RotateLeft(z);
                    parent = z->Parent;
                }
                parent->Colour = Black;
                grand->Colour = Red;
                RotateRight(grand);
            } else {
                NodeBase* uncle = grand->Left;
                if (!IsBlack(uncle)) {
                    parent->Colour = uncle->Colour = Black;
                    grand->Colour = Red;
                    z = grand;
                    continue;
                }
                if (z == parent->Left) {
                    z = parent;
                    RotateRight(z);
                    parent = z->Parent;
                }
                parent->Colour = Black;
                grand->Colour = Red;
                RotateLeft(grand);
            }
        }
        // Recolouring may have turned the root red; the root must be black.
        Root()->Colour = Black;
    }

    void Unlink(NodeBase* z)
    {
        // x, the node moving into the freed place, may be null, so its parent is kept in xParent
        // for the rebalance.
        NodeBase* x;
        NodeBase* xParent;
        uint8_t removedColour = z->Colour;
        if (!z->Left || !z->Right) {
            x = z->Left ? z->Left : z->Right;
            xParent = z->Parent;
            ReplaceChild(z, x);
        } else {
            // Two children: the successor takes z's place and colour.
            NodeBase* y = z->Right;
            while (y->Left)
                y = y->Left;
            // The colour that leaves the tree is y's, since y takes over z's colour.
            removedColour = y->Colour;
            x = y->Right;
            // When y is z's right child, x stays y's right child, so y becomes x's parent.
            if (y->Parent == z) {
                xParent = y;
            } else {
                xParent = y->Parent;
                ReplaceChild(y, y->Right);
                y->Right = z->Right;
                y->Right->Parent = y;
            }
            ReplaceChild(z, y);
            y->Left = z->Left;
            y->Left->Parent = y;
            y->Colour = z->Colour;
        }
        // Removing a red node keeps every black count; removing a black one leaves each path
        // through x one black short.
        if (removedColour == Black)
            RebalanceAfterErase(x, xParent);
    }

    void RebalanceAfterErase(NodeBase* x, NodeBase* parent)
    {
        // x carries an extra black, and its sibling w exists because parent's other side still
        // holds at least one black node. A red sibling is rotated away; a sibling with two black
        // children turns red and passes the deficit up; otherwise one or two rotations settle it,
        // and x becomes the root so the loop ends.
        while (x != Root() && IsBlack(x)) {
            if (x == parent->Left) {
                NodeBase* w = parent->Right;
                if (!IsBlack(w)) {
                    w->Colour = Black;
                    parent->Colour = Red;
                    RotateLeft(parent);
                    w = parent->Right;
                }
                if (IsBlack(w->Left) && IsBlack(w->Right)) {
                    w->Colour = Red;
                    x = parent;
                    parent = x->Parent;
                    continue;
                }
                if (IsBlack(w->Right)) {
                    w->Left->Colour = Black;
                    w->Colour = Red;
                    RotateRight(w);
                    w = parent->Right;
                }
                w->Colour = parent->Colour;
                parent->Colour = Black;
                w->Right->Colour = Black;
                RotateLeft(parent);
                x = Root();
            } else {
                NodeBase* w = parent->Left;
                if (!IsBlack(w)) {
                    w->Colour = Black;
                    parent->Colour = Red;
                    RotateRight(parent);
                    w = parent->Left;
                }
                if (IsBlack(w->Left) && IsBlack(w->Right)) {
                    w->Colour = Red;
                    x = parent;
                    parent = x->Parent;
                    continue;
                }
                if (IsBlack(w->Left)) {
                    w->Right->Colour = Black;
                    w->Colour = Red;
                    RotateLeft(w);
                    w = parent->Left;
                }
                w->Colour = parent->Colour;
                parent->Colour = Black;
                w->Left->Colour = Black;
                RotateRight(parent);
                x = Root();
            }
        }
        // A red x absorbs the extra black by turning black; x is null when a leaf was removed.
        if (x)
            x->Colour = Black;
    }

    NodeBase Head_;
    size_t Size_ = 0;
    Less Less_;
};
