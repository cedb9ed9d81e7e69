#pragma once
// The one guard of every entry the system calls into (window, subclass and dialog procedures,
// COM methods, thread entries): an exception that reaches it is logged as
// "<entry> (0x<code>) ended by an unexpected error" and the fallback's answer is returned
// instead, so nothing unwinds through the system's frames.
#include "Engine/Common/xLog.h"

template <typename Work, typename Fallback>
auto GuardedCall(const char* entry, unsigned code, Work&& work, Fallback&& fallback) -> decltype(work())
{
    try {
        return work();
    } catch (...) {
        KLOG_ERROR("%s (0x%X) ended by an unexpected error", entry, code);
    }
    try {
        return fallback();
    } catch (...) {
        return decltype(work())();
    }
}
