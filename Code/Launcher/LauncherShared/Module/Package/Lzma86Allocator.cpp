/*
 * Routes the LZMA SDK's allocation callbacks to malloc and free, ignoring the interface pointer;
 * one shared instance serves every caller.
 */
#include "Launcher/LauncherShared/Module/Package/Lzma86Header.h"

#include <Types.h>

#include <cstdlib>

namespace {

void* AllocateBlock(void*, size_t size)
{
    return std::malloc(size);
}

void FreeBlock(void*, void* address)
{
    std::free(address);
}

ISzAlloc gAllocator = {AllocateBlock, FreeBlock};

}  // namespace

ISzAlloc& Lzma86Allocator()
{
    return gAllocator;
}
