#pragma once
// Lists the files below a folder for packing: every regular file at any depth, named by its
// path relative to the folder with "/" separators (UTF-8).
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstdint>

struct SourceFile
{
    xNarrowString Name;
    xString Path;
    uint64_t Size = 0;
};

// False with a message when the folder or one below it cannot be read; entries that are neither
// files nor folders (pipes, sockets, devices) are an error too, since they cannot be published.
bool ListSourceFolder(const xString& root, AlignedVector<SourceFile>& files, xNarrowString& error);
