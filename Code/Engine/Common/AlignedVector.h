/*
 * A growable array that keeps three pointers: the first element, the end of the live elements and
 * the end of the reserved block. Elements are built in place with placement new and destroyed by
 * hand, so only the range from First_ to End_ holds live objects. PushBack and Resize grow through
 * Grow's doubling rule, while Reserve allocates exactly. Every reallocation moves the elements
 * into a new block and frees the old one, which invalidates pointers and references. Copies
 * allocate exactly the source's size; moves hand the block over and leave the source empty.
 */
#pragma once
// AlignedVector: the engine's dynamic array. Storage comes from AlignedAlloc (16-byte aligned);
// it grows to the larger of the needed size and twice the current size (1 when empty).
#include "Engine/Common/AlignedAlloc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class AlignedVector
{
public:
    AlignedVector() = default;
    // Reserving the list's size up front means the pushes below never reallocate.
    AlignedVector(std::initializer_list<T> items)
    {
        Reserve(items.size());
        for (const T& item : items)
            PushBack(item);
    }
    AlignedVector(const AlignedVector& other) { CopyFrom(other); }
    AlignedVector(AlignedVector&& other) noexcept { Steal(other); }
    AlignedVector& operator=(const AlignedVector& other)
    {
        // The self-check keeps Release from destroying the very elements CopyFrom would then copy.
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    AlignedVector& operator=(AlignedVector&& other) noexcept
    {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    ~AlignedVector() { Release(); }

    size_t Size() const { return size_t(End_ - First_); }
    size_t Capacity() const { return size_t(Reserved_ - First_); }
    bool IsEmpty() const { return First_ == End_; }
    T* Data() { return First_; }
    const T* Data() const { return First_; }
    T& operator[](size_t i) { return First_[i]; }
    const T& operator[](size_t i) const { return First_[i]; }
    T& Back() { return End_[-1]; }
    const T& Back() const { return End_[-1]; }
    T* begin() { return First_; }
    T* end() { return End_; }
    const T* begin() const { return First_; }
    const T* end() const { return End_; }

    void PushBack(const T& value)
    {
        if (End_ == Reserved_) {
            T copy(value);  // value may live inside this vector
            Grow(Size() + 1);
            new (End_) T(std::move(copy));
        } else {
            new (End_) T(value);
        }
        ++End_;
    }
    void PushBack(T&& value)
    {
        if (End_ == Reserved_) {
            // Moved out first for the same reason as the copy above: Grow would destroy the
            // element that value may refer to.
            T moved(std::move(value));
            Grow(Size() + 1);
            new (End_) T(std::move(moved));
        } else {
            new (End_) T(std::move(value));
        }
        ++End_;
    }
    // Precondition: the vector is not empty.
    void PopBack()
    {
        --End_;
        End_->~T();
    }
    // Shrinking moves the end only; growing zero-fills (value-initialises) the new elements.
    void Resize(size_t n)
    {
        size_t size = Size();
        if (n <= size) {
            for (T* p = First_ + n; p != End_; ++p)
                p->~T();
            End_ = First_ + n;
            return;
        }
        if (n > Capacity())
            Grow(n);
        // Trivially constructible types are zeroed with one memset instead of a constructor loop.
        if constexpr (std::is_trivially_default_constructible_v<T>)
            std::memset(static_cast<void*>(End_), 0, (n - size) * sizeof(T));
        else
            for (T* p = End_; p != First_ + n; ++p)
                new (p) T();
        End_ = First_ + n;
    }
    // Makes room for exactly n elements (no growth rule); never shrinks.
    void Reserve(size_t n)
    {
        if (n > Capacity())
            Reallocate(n);
    }
    void Clear() { Resize(0); }
    // Removes the element at index i, keeping the order of the others.
    void Erase(size_t i)
    {
        // Each later element is move-assigned one slot to the left, then PopBack destroys the
        // now-duplicated last slot; i must be below Size().
        for (size_t k = i; k + 1 < Size(); ++k)
            First_[k] = std::move(First_[k + 1]);
        PopBack();
    }

private:
    void Grow(size_t needed)
    {
        size_t size = Size();
        // For example, size 4 needing 5 gets 8, an empty vector needing 1 gets 1, and Resize from
        // 4 to 20 gets 20.
        size_t doubled = size ? size * 2 : 1;
        Reallocate(needed > doubled ? needed : doubled);
    }
    void Reallocate(size_t capacity)
    {
        // Elements are move-constructed into the new block and each old one is destroyed, so the
        // old block holds no live objects when it is freed.
        T* block = static_cast<T*>(AlignedAlloc(capacity * sizeof(T)));
        size_t size = Size();
        for (size_t i = 0; i < size; ++i) {
            new (block + i) T(std::move(First_[i]));
            First_[i].~T();
        }
        AlignedFree(First_);
        First_ = block;
        End_ = block + size;
        Reserved_ = block + capacity;
    }
    void CopyFrom(const AlignedVector& other)
    {
        // Callers reach this only with no storage held; an empty source leaves all three pointers
        // null.
        if (other.IsEmpty())
            return;
        Reallocate(other.Size());
        for (const T& item : other)
            new (End_++) T(item);
    }
    void Steal(AlignedVector& other)
    {
        First_ = other.First_;
        End_ = other.End_;
        Reserved_ = other.Reserved_;
        // Nulling the source leaves it a valid empty vector whose destructor frees nothing.
        other.First_ = other.End_ = other.Reserved_ = nullptr;
    }
    void Release()
    {
        for (T* p = First_; p != End_; ++p)
            p->~T();
        AlignedFree(First_);
        First_ = End_ = Reserved_ = nullptr;
    }

    // First_ <= End_ <= Reserved_ holds throughout; all three are null when no block is held.
    T* First_ = nullptr;
    T* End_ = nullptr;
    T* Reserved_ = nullptr;
};

using ByteVector = AlignedVector<uint8_t>;
