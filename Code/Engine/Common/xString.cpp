/*
 * Implements both string types over three pointers: Begin_ to the first unit, End_ to the zero
 * terminator and CapacityEnd_ one past the last usable unit, so Capacity() counts units that fit
 * before the terminator. The empty state points every pointer at one static zero buffer with
 * CapacityEnd_ = Begin_ + 1, giving capacity 0 and no ownership; any allocated block spans at
 * least two units, which is how OwnsStorage tells the two apart. Assign, Replace, Append, Insert
 * and Resize call GrowFor, which calls Reserve, and every allocation and free goes through
 * AlignedAlloc and AlignedFree.
 */
#include "Engine/Common/xString.h"

#include <cstring>
#include <functional>
#include <type_traits>

namespace {

// The one buffer every storage-less empty string points at. It is only ever read; a whole
// 16-byte line of zeros serves both unit sizes.
alignas(16) char16_t SharedEmptyBuffer[8] = {};

template <typename Unit>
Unit* SharedEmpty()
{
    // Both unit types read the same zeroed buffer, which is never written because it is not owned.
    return reinterpret_cast<Unit*>(SharedEmptyBuffer);
}

template <typename Unit>
uint32_t TextLength(const Unit* text)
{
    const Unit* end = text;
    while (*end)
        ++end;
    return uint32_t(end - text);
}

template <typename Unit>
unsigned UnsignedUnit(Unit unit)
{
    // Goes through the unsigned type, so a char byte above 127 compares as 128-255 and not as a
    // negative number.
    return unsigned(std::make_unsigned_t<Unit>(unit));
}

template <typename Unit>
unsigned FoldedUnit(Unit unit)
{
    unsigned u = UnsignedUnit(unit);
    // Folds only ASCII A-Z, and every other unit compares as it is.
    return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
}

}  // namespace

template <typename Unit>
void xStringT<Unit>::BecomeSharedEmpty()
{
    Begin_ = End_ = SharedEmpty<Unit>();
    CapacityEnd_ = Begin_ + 1;
}

template <typename Unit>
void xStringT<Unit>::CopyExact(const Unit* first, uint32_t count)
{
    // Zero units allocate nothing and give the shared empty string. Otherwise the block holds
    // exactly count + 1 units with a terminator, so the capacity equals the length.
    if (count == 0) {
        BecomeSharedEmpty();
        return;
    }
    Unit* block = static_cast<Unit*>(AlignedAlloc((size_t(count) + 1) * sizeof(Unit)));
    std::memcpy(block, first, count * sizeof(Unit));
    block[count] = 0;
    Begin_ = block;
    End_ = block + count;
    CapacityEnd_ = block + count + 1;
}

template <typename Unit>
bool xStringT<Unit>::OwnsStorage() const
{
    return Begin_ != nullptr && CapacityEnd_ - Begin_ > 1;
}

template <typename Unit>
void xStringT<Unit>::ReleaseStorage()
{
    if (OwnsStorage())
        AlignedFree(Begin_);
    BecomeSharedEmpty();
}

template <typename Unit>
bool xStringT<Unit>::Overlaps(const Unit* first, const Unit* last) const
{
    std::less<const Unit*> less;
    // std::less gives a total order even for unrelated pointers. The test covers the whole owned
    // block up to CapacityEnd_, and a string that owns nothing never overlaps.
    return OwnsStorage() && less(first, CapacityEnd_) && less(Begin_, last);
}

template <typename Unit>
xStringT<Unit>::xStringT()
{
    BecomeSharedEmpty();
}

template <typename Unit>
xStringT<Unit>::xStringT(const Unit* text)
{
    if (text)
        CopyExact(text, TextLength(text));
    else
        BecomeSharedEmpty();
}

template <typename Unit>
xStringT<Unit>::xStringT(const Unit* first, const Unit* last)
{
    CopyExact(first, uint32_t(last - first));
}

template <typename Unit>
xStringT<Unit>::xStringT(const Unit* first, uint32_t count)
{
    CopyExact(first, count);
}

template <typename Unit>
xStringT<Unit>::xStringT(const xStringT& other)
{
    // Copies allocate exactly, so copying "abc" gives capacity 3 and copying an empty string
    // allocates nothing.
    CopyExact(other.Begin_, other.Length());
}

template <typename Unit>
xStringT<Unit>::xStringT(xStringT&& other) noexcept
{
    Begin_ = other.Begin_;
    End_ = other.End_;
    CapacityEnd_ = other.CapacityEnd_;
    other.BecomeSharedEmpty();
}

template <typename Unit>
xStringT<Unit>& xStringT<Unit>::operator=(const xStringT& other)
{
    if (this != &other)
        Assign(other.Begin_, other.End_);
    return *this;
}

template <typename Unit>
xStringT<Unit>& xStringT<Unit>::operator=(xStringT&& other) noexcept
{
    if (this != &other) {
        // The old block is freed before this string takes the other's pointers, so it does not
        // leak.
        ReleaseStorage();
        Begin_ = other.Begin_;
        End_ = other.End_;
        CapacityEnd_ = other.CapacityEnd_;
        other.BecomeSharedEmpty();
    }
    return *this;
}

template <typename Unit>
xStringT<Unit>& xStringT<Unit>::operator=(const Unit* text)
{
    if (!text) {
        // A null text empties the string but keeps its storage.
        Resize(0);
        return *this;
    }
    Assign(text, text + TextLength(text));
    return *this;
}

template <typename Unit>
xStringT<Unit>::~xStringT()
{
    if (OwnsStorage())
        AlignedFree(Begin_);
}

template <typename Unit>
void xStringT<Unit>::Reserve(uint32_t capacity)
{
    uint32_t length = Length();
    // Never shrinks below the current length, and a resulting capacity of 0 frees the block.
    if (capacity < length)
        capacity = length;
    if (capacity == 0) {
        ReleaseStorage();
        return;
    }
    Unit* block = static_cast<Unit*>(AlignedAlloc((size_t(capacity) + 1) * sizeof(Unit)));
    // When the string is the shared empty one, the length is 0 and nothing is copied from it.
    std::memcpy(block, Begin_, length * sizeof(Unit));
    block[length] = 0;
    if (OwnsStorage())
        AlignedFree(Begin_);
    Begin_ = block;
    End_ = block + length;
    CapacityEnd_ = block + capacity + 1;
}

template <typename Unit>
void xStringT<Unit>::GrowFor(uint32_t length)
{
    uint32_t capacity = Capacity();
    if (length <= capacity)
        return;
    // A capacity of exactly 8 still takes the first branch, so the sequence is 8, 9, 18, 36, ...
    uint32_t grown = capacity <= 8 ? 8 : capacity * 2;
    Reserve(grown > length ? grown : length);
}

template <typename Unit>
void xStringT<Unit>::Assign(const Unit* first, const Unit* last)
{
    uint32_t count = uint32_t(last - first);
    // A text longer than the capacity gets a new exact block, so a large assignment leaves
    // capacity equal to length.
    if (count > Capacity()) {
        Unit* oldBlock = OwnsStorage() ? Begin_ : nullptr;
        CopyExact(first, count);  // copies before the old block (which may hold the range) goes
        AlignedFree(oldBlock);
        return;
    }
    if (!OwnsStorage())
        return;  // count is 0 and the shared buffer already reads as empty
    // memmove, because the range may lie inside this string's own text.
    std::memmove(Begin_, first, count * sizeof(Unit));
    End_ = Begin_ + count;
    *End_ = 0;
}

template <typename Unit>
void xStringT<Unit>::Replace(uint32_t position, uint32_t count, const Unit* first, const Unit* last)
{
    // The copy lives in separate storage, so the recursive call passes this test and runs only
    // once.
    if (Overlaps(first, last)) {
        xStringT copy(first, last);  // the range would move under us while we shift the text
        Replace(position, count, copy.Begin_, copy.End_);
        return;
    }
    uint32_t length = Length();
    if (position > length)
        position = length;
    // Position and count are clipped: on a string of length 5, position 7 with count 3 becomes
    // position 5 with count 0, which appends.
    if (count > length - position)
        count = length - position;
    uint32_t inserted = uint32_t(last - first);
    uint32_t newLength = length - count + inserted;
    // An empty result on a string that owns nothing must not write the terminator into the shared
    // buffer.
    if (newLength == 0 && !OwnsStorage())
        return;
    // GrowFor may move Begin_. The inserted range cannot be inside the old block, because the
    // overlap test ruled that out.
    GrowFor(newLength);
    // Moves the tail to where it ends up, either opening a gap for longer inserted text or closing
    // one for shorter text.
    std::memmove(Begin_ + position + inserted, Begin_ + position + count,
                 (length - position - count) * sizeof(Unit));
    if (inserted)
        std::memcpy(Begin_ + position, first, inserted * sizeof(Unit));
    End_ = Begin_ + newLength;
    *End_ = 0;
}

template <typename Unit>
void xStringT<Unit>::Append(const Unit* first, const Unit* last)
{
    Replace(Length(), 0, first, last);
}

template <typename Unit>
void xStringT<Unit>::Append(const Unit* text)
{
    if (text)
        Append(text, text + TextLength(text));
}

template <typename Unit>
void xStringT<Unit>::Append(Unit unit)
{
    uint32_t length = Length();
    // From the shared empty string this allocates capacity 8 before the unit is written.
    GrowFor(length + 1);
    Begin_[length] = unit;
    End_ = Begin_ + length + 1;
    *End_ = 0;
}

template <typename Unit>
void xStringT<Unit>::Insert(uint32_t position, const Unit* first, const Unit* last)
{
    Replace(position, 0, first, last);
}

template <typename Unit>
void xStringT<Unit>::Resize(uint32_t length)
{
    uint32_t current = Length();
    if (length <= current) {
        // Shortening a string that owns nothing only happens at length 0 and writes nothing.
        if (OwnsStorage()) {
            End_ = Begin_ + length;
            *End_ = 0;
        }
        return;
    }
    GrowFor(length);
    // New units are zero-filled, which keeps the terminator rule over the whole range.
    std::memset(Begin_ + current, 0, (length - current) * sizeof(Unit));
    End_ = Begin_ + length;
    *End_ = 0;
}

template <typename Unit>
xStringT<Unit> xStringT<Unit>::Substring(uint32_t position, uint32_t count) const
{
    uint32_t length = Length();
    // A position at or past the end gives an empty string. "abcdef".Substring(4, 10) clips the
    // count to 2 and gives "ef".
    if (position >= length)
        return xStringT();
    if (count > length - position)
        count = length - position;
    return xStringT(Begin_ + position, count);
}

template <typename Unit>
uint32_t xStringT<Unit>::FindRange(const Unit* first, uint32_t count, uint32_t from) const
{
    uint32_t length = Length();
    // An empty needle is found at `from` when from <= length. A needle longer than the rest gives
    // NotFound.
    if (from > length || count > length - from)
        return NotFound;
    // Tries each start position with memcmp, so the cost is length times needle length in the
    // worst case.
    for (uint32_t i = from; i + count <= length; ++i)
        if (std::memcmp(Begin_ + i, first, count * sizeof(Unit)) == 0)
            return i;
    return NotFound;
}

template <typename Unit>
uint32_t xStringT<Unit>::Find(const xStringT& text, uint32_t from) const
{
    return FindRange(text.Begin_, text.Length(), from);
}

template <typename Unit>
uint32_t xStringT<Unit>::Find(const Unit* text, uint32_t from) const
{
    return FindRange(text, TextLength(text), from);
}

template <typename Unit>
uint32_t xStringT<Unit>::FindLast(Unit unit) const
{
    // Scans backwards from End_, so the last match is returned. An empty string returns NotFound
    // at once.
    for (const Unit* p = End_; p != Begin_;)
        if (*--p == unit)
            return uint32_t(p - Begin_);
    return NotFound;
}

template <typename Unit>
bool xStringT<Unit>::StartsWith(const xStringT& prefix) const
{
    return prefix.Length() <= Length() &&
           std::memcmp(Begin_, prefix.Begin_, prefix.Length() * sizeof(Unit)) == 0;
}

template <typename Unit>
bool xStringT<Unit>::EndsWith(const xStringT& suffix) const
{
    return suffix.Length() <= Length() &&
           std::memcmp(End_ - suffix.Length(), suffix.Begin_, suffix.Length() * sizeof(Unit)) == 0;
}

namespace {

// Unit by unit through `map`; the first difference decides, else the shorter string is smaller.
template <typename Unit, typename Map>
int CompareUnits(const Unit* a, uint32_t lengthA, const Unit* b, uint32_t lengthB, Map map)
{
    uint32_t common = lengthA < lengthB ? lengthA : lengthB;
    for (uint32_t i = 0; i < common; ++i) {
        unsigned x = map(a[i]), y = map(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal common parts leave the length to decide, so "ab" sorts before "abc".
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

}  // namespace

template <typename Unit>
int xStringT<Unit>::Compare(const xStringT& other) const
{
    // Orders by unsigned unit values, so narrow bytes above 127 sort after ASCII.
    return CompareUnits(Begin_, Length(), other.Begin_, other.Length(), UnsignedUnit<Unit>);
}

template <typename Unit>
int xStringT<Unit>::CompareNoCase(const xStringT& other) const
{
    return CompareUnits(Begin_, Length(), other.Begin_, other.Length(), FoldedUnit<Unit>);
}

template <typename Unit>
xStringT<Unit> xStringT<Unit>::ReplaceAll(const xStringT& from, const xStringT& to) const
{
    // An empty `from` returns an unchanged copy instead of looping forever.
    uint32_t found = from.IsEmpty() ? NotFound : Find(from);
    if (found == NotFound)
        return *this;
    xStringT result;
    uint32_t start = 0;
    while (found != NotFound) {
        result.Append(Begin_ + start, Begin_ + found);
        result.Append(to);
        // The search continues after each match, so matches never overlap: "aaa" with "aa"
        // replaced by "b" gives "ba".
        start = found + from.Length();
        found = Find(from, start);
    }
    result.Append(Begin_ + start, End_);
    return result;
}

template <typename Unit>
void xStringT<Unit>::Split(const xStringT& separator, AlignedVector<xStringT>& out) const
{
    // An empty separator gives no split, so the whole text becomes one piece.
    uint32_t found = separator.IsEmpty() ? NotFound : Find(separator);
    uint32_t start = 0;
    while (found != NotFound) {
        out.PushBack(xStringT(Begin_ + start, Begin_ + found));
        start = found + separator.Length();
        found = Find(separator, start);
    }
    // At least one piece is always appended. Adjacent separators give empty pieces: "a,,b" split
    // on "," gives "a", "", "b".
    out.PushBack(xStringT(Begin_ + start, End_));
}

// Explicit instantiation makes these member definitions available to other translation units for
// both unit types.
template class xStringT<char16_t>;
template class xStringT<char>;

void ToLowerInPlace(xString& text)
{
    char16_t* p = text.Data();
    // An empty string gives n = 0, so the shared buffer behind Data() is never written.
    for (uint32_t i = 0, n = text.Length(); i < n; ++i)
        if (p[i] >= u'A' && p[i] <= u'Z')
            p[i] = char16_t(p[i] + (u'a' - u'A'));
}

bool WildcardMatch(const xString& text, const xString& pattern, bool caseSensitive)
{
    auto same = [caseSensitive](char16_t a, char16_t b) {
        return caseSensitive ? a == b : FoldedUnit(a) == FoldedUnit(b);
    };
    // Greedy scan that remembers the last "*" and retries one unit further on a mismatch;
    // linear in practice and never recursive.
    const char16_t* t = text.Begin();
    const char16_t* tEnd = text.End();
    const char16_t* p = pattern.Begin();
    const char16_t* pEnd = pattern.End();
    const char16_t* star = nullptr;
    const char16_t* starText = nullptr;
    // Example: text "abc" with pattern "a*c". "a" matches, "*" records star with t at "b", then
    // "c" against "b" fails, so p returns past the star and t moves to "c", which matches.
    while (t != tEnd) {
        if (p != pEnd && *p == u'*') {
            star = p++;
            starText = t;
        } else if (p != pEnd && (*p == u'?' || same(*p, *t))) {
            ++p;
            ++t;
        } else if (star) {
            p = star + 1;
            // Lets the last star absorb one more unit and retries the rest of the pattern from
            // there.
            t = ++starText;
        } else {
            return false;
        }
    }
    // Text that runs out while only stars remain still matches, because trailing stars match the
    // empty run.
    while (p != pEnd && *p == u'*')
        ++p;
    return p == pEnd;
}
