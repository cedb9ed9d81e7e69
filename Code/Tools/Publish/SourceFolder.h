#pragma once
// Lists the files below a folder for packing: every regular file at any depth, named by its
// path relative to the folder with "/" separators (UTF-8).
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstdint>
#include <filesystem>

struct SourceFile
{
    xNarrowString Name;
    std::filesystem::path Path;
    uint64_t Size = 0;
};

// False with a message when the folder cannot be read; entries that are neither files nor
// folders (sockets, devices) are an error too, since they cannot be published.
bool ListSourceFolder(const std::filesystem::path& root, AlignedVector<SourceFile>& files, xNarrowString& error);
// True when `inner` is `outer` or lies below it (both taken as absolute, normalised paths).
bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer);
