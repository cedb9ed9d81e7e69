#pragma once
// The engine's one heap scheme: every block handed out by the strings and containers starts on
// a 16-byte boundary, and the raw heap address is kept in the pointer-sized word just before it.
#include <cstddef>

void* AlignedAlloc(size_t bytes);   // never null: throws std::bad_alloc when the heap is exhausted
void AlignedFree(void* block);      // null is ignored
void* AlignedRawAddress(const void* block);  // the heap address stored before a block
