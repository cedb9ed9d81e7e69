// printf-style formatting into the strings, and the engine's own wide formatter. The C runtime's
// wide printf works on wchar_t, which is 32 bits outside Windows, so wide text is formatted here.
#include "Engine/Common/xString.h"

#include <cstdio>
#include <cstring>

namespace {

// Past this many code units a formatter that keeps failing is given up on.
constexpr uint32_t FormatGiveUpCapacity = 1000000;

// Both return the units written (terminator not counted), or a negative value when the output
// did not fit; the narrow one may instead report the length it needed.
int FormatUnits(char* buffer, size_t capacity, const char* format, va_list args)
{
    return std::vsnprintf(capacity ? buffer : nullptr, capacity, format, args);
}

int FormatUnits(char16_t* buffer, size_t capacity, const char16_t* format, va_list args)
{
    return vswprintf_Replacement(buffer, capacity, format, args);
}

}  // namespace

template <typename Unit>
void xStringT<Unit>::AppendFormatV(const Unit* format, va_list args)
{
    const uint32_t start = Length();
    // One attempt into the room after the text; the shared empty buffer counts as no room.
    auto attempt = [&]() {
        size_t room = OwnsStorage() ? size_t(Capacity() - start) + 1 : 0;
        va_list copy;
        va_copy(copy, args);
        int written = FormatUnits(Begin_ + start, room, format, copy);
        va_end(copy);
        return written;
    };
    auto fits = [&](int written) { return written >= 0 && uint64_t(start) + uint32_t(written) <= Capacity(); };
    auto finish = [&](int written) {
        if (OwnsStorage()) {
            End_ = Begin_ + start + written;
            *End_ = 0;
        }
    };

    int written = attempt();
    if (fits(written)) {
        finish(written);
        return;
    }
    if (written >= 0 && uint64_t(start) + uint32_t(written) <= FormatGiveUpCapacity) {
        Reserve(start + uint32_t(written));  // the formatter said how much it needs
        written = attempt();
        if (fits(written)) {
            finish(written);
            return;
        }
    }
    // The formatter reported an error rather than a length: double until it fits or give up.
    uint32_t capacity = start * 2 > 7 ? start * 2 : 7;
    while (capacity <= Capacity())
        capacity *= 2;
    for (;;) {
        if (capacity > FormatGiveUpCapacity)
            capacity = FormatGiveUpCapacity;
        if (capacity <= Capacity())
            break;
        Reserve(capacity);
        written = attempt();
        if (fits(written)) {
            finish(written);
            return;
        }
        capacity *= 2;
    }
    // Leave the text as it was before the call.
    if (OwnsStorage()) {
        End_ = Begin_ + start;
        *End_ = 0;
    }
}

template <typename Unit>
void xStringT<Unit>::FormatV(const Unit* format, va_list args)
{
    Resize(0);
    AppendFormatV(format, args);
}

template <typename Unit>
void xStringT<Unit>::Format(const Unit* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

template <typename Unit>
void xStringT<Unit>::AppendFormat(const Unit* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

template <typename Unit>
xStringT<Unit> xStringT<Unit>::Printf(const Unit* format, ...)
{
    xStringT result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

template void xStringT<char>::AppendFormatV(const char*, va_list);
template void xStringT<char>::FormatV(const char*, va_list);
template void xStringT<char>::Format(const char*, ...);
template void xStringT<char>::AppendFormat(const char*, ...);
template xStringT<char> xStringT<char>::Printf(const char*, ...);
template void xStringT<char16_t>::AppendFormatV(const char16_t*, va_list);
template void xStringT<char16_t>::FormatV(const char16_t*, va_list);
template void xStringT<char16_t>::Format(const char16_t*, ...);
template void xStringT<char16_t>::AppendFormat(const char16_t*, ...);
template xStringT<char16_t> xStringT<char16_t>::Printf(const char16_t*, ...);
