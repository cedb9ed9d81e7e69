#pragma once
// The engine's strings: xString holds UTF-16 code units (paths, window texts), xNarrowString
// holds UTF-8 bytes (network data, log lines, file contents). Both keep a zero unit at End, so
// Begin() is always a zero-terminated text; the empty string shares one static buffer and owns
// no storage. Storage comes from AlignedAlloc; copies allocate exactly, growth follows
// max(8 if capacity <= 8 else 2 x capacity, needed).
#include "Engine/Common/AlignedVector.h"

#include <cstdarg>
#include <cstdint>

template <typename Unit>
class xStringT
{
public:
    using UnitType = Unit;
    static constexpr uint32_t NotFound = 0xFFFFFFFFu;

    xStringT();
    xStringT(const Unit* text);                    // zero-terminated; null gives the empty string
    xStringT(const Unit* first, const Unit* last); // a range
    xStringT(const Unit* first, uint32_t count);
    xStringT(const xStringT& other);
    xStringT(xStringT&& other) noexcept;           // the source becomes the shared empty string
    xStringT& operator=(const xStringT& other);
    xStringT& operator=(xStringT&& other) noexcept;
    xStringT& operator=(const Unit* text);
    ~xStringT();

    const Unit* Begin() const { return Begin_; }
    const Unit* End() const { return End_; }
    Unit* Data() { return Begin_; }                // writable units (never the shared empty buffer's)
    const Unit* CStr() const { return Begin_; }
    uint32_t Length() const { return uint32_t(End_ - Begin_); }
    uint32_t Capacity() const { return uint32_t(CapacityEnd_ - Begin_) - 1; }
    bool IsEmpty() const { return End_ == Begin_; }
    bool OwnsStorage() const;
    Unit operator[](uint32_t i) const { return Begin_[i]; }
    Unit& operator[](uint32_t i) { return Begin_[i]; }

    void Assign(const Unit* first, const Unit* last);   // the range may lie inside this string
    void Append(const Unit* first, const Unit* last);
    void Append(const Unit* text);
    void Append(const xStringT& text) { Append(text.Begin(), text.End()); }
    void Append(Unit unit);
    void Insert(uint32_t position, const Unit* first, const Unit* last);
    void Replace(uint32_t position, uint32_t count, const Unit* first, const Unit* last);
    void Resize(uint32_t length);          // shortening keeps the storage; growing fills zeros
    void Clear() { Resize(0); }

    xStringT Substring(uint32_t position, uint32_t count = NotFound) const;  // count clipped
    uint32_t Find(const xStringT& text, uint32_t from = 0) const;
    uint32_t Find(const Unit* text, uint32_t from = 0) const;
    uint32_t FindLast(Unit unit) const;                 // NotFound when absent
    bool StartsWith(const xStringT& prefix) const;
    bool EndsWith(const xStringT& suffix) const;
    int Compare(const xStringT& other) const;           // -1, 0, 1 by unsigned code units
    int CompareNoCase(const xStringT& other) const;     // units up to 255: A-Z folded
    xStringT ReplaceAll(const xStringT& from, const xStringT& to) const;
    void Split(const xStringT& separator, AlignedVector<xStringT>& out) const;  // appends pieces

    // printf-style formatting into the string (narrow: vsnprintf; wide: vswprintf_Replacement).
    void Format(const Unit* format, ...);
    void AppendFormat(const Unit* format, ...);
    void FormatV(const Unit* format, va_list args);
    void AppendFormatV(const Unit* format, va_list args);
    static xStringT Printf(const Unit* format, ...);

    xStringT& operator+=(const xStringT& text) { Append(text); return *this; }
    xStringT& operator+=(const Unit* text) { Append(text); return *this; }
    xStringT& operator+=(Unit unit) { Append(unit); return *this; }
    friend xStringT operator+(const xStringT& a, const xStringT& b) { xStringT r(a); r.Append(b); return r; }
    friend xStringT operator+(const xStringT& a, const Unit* b) { xStringT r(a); r.Append(b); return r; }
    friend xStringT operator+(const Unit* a, const xStringT& b) { xStringT r(a); r.Append(b); return r; }
    friend bool operator==(const xStringT& a, const xStringT& b) { return a.Compare(b) == 0; }
    friend bool operator!=(const xStringT& a, const xStringT& b) { return a.Compare(b) != 0; }
    friend bool operator<(const xStringT& a, const xStringT& b) { return a.Compare(b) < 0; }

private:
    void Reserve(uint32_t capacity);       // exact reallocation, keeps the text
    void GrowFor(uint32_t length);         // growth rule
    void ReleaseStorage();
    void BecomeSharedEmpty();
    void CopyExact(const Unit* first, uint32_t count);  // on a string that owns nothing
    bool Overlaps(const Unit* first, const Unit* last) const;
    uint32_t FindRange(const Unit* first, uint32_t count, uint32_t from) const;

    Unit* Begin_;
    Unit* End_;
    Unit* CapacityEnd_;
};

using xString = xStringT<char16_t>;
using xNarrowString = xStringT<char>;
using xStringList = AlignedVector<xString>;
using xNarrowStringList = AlignedVector<xNarrowString>;

// The value of a hexadecimal digit (either letter case), or -1.
int HexDigitValue(char c);

// Lower-cases units below 256 in place (only A-Z change).
void ToLowerInPlace(xString& text);
// "*" matches any run, "?" any single unit; the whole text must match the whole pattern.
bool WildcardMatch(const xString& text, const xString& pattern, bool caseSensitive);

// UTF-16 <-> UTF-8 with the engine's replacement rules ("?" for what cannot be converted).
xNarrowString Utf16ToUtf8(const xString& text);
void Utf16ToUtf8(const xString& text, xNarrowString& out);
xString Utf8ToUtf16(const xNarrowString& text);
void Utf8ToUtf16(const xNarrowString& text, xString& out);

// Path helpers; a separator is "/" or a backslash.
xString ToForwardSlashes(const xString& path);
xString ToDirectoryPath(const xString& path);
xNarrowString ToDirectoryPath(const xNarrowString& path);
xString CollapseRelativePath(const xString& path);          // empty when it cannot be collapsed
xNarrowString CollapseRelativePath(const xNarrowString& path);
xString CombinePaths(const xString& a, const xString& b);
void SplitPath(const xString& path, xString& directory, xString& name, xString& extension);
xString GetPathDirectory(const xString& path);
xString GetLastPathComponent(const xString& path);
xString GetBaseFileName(const xString& path);
xString GetExtension(const xString& path);

// Wide formatter used by assertion messages and wide Format: returns the units written, or -1
// when the output does not fit (the buffer then holds what fit, zero-terminated).
int vswprintf_Replacement(char16_t* buffer, size_t capacity, const char16_t* format, va_list args);
int swprintf_Replacement(char16_t* buffer, size_t capacity, const char16_t* format, ...);
