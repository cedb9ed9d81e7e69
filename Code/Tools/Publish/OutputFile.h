#pragma once
// A published file is never seen half-written: bytes go to a temporary file in the same folder,
// which replaces the destination only on Commit. An uncommitted temporary file is removed.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <filesystem>
#include <fstream>

class OutputFile : public PackageSink
{
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override;

    bool Open(const std::filesystem::path& destination, xNarrowString& error);
    bool Write(const uint8_t* data, size_t length) override;
    // Closes, flushes and renames over the destination.
    bool Commit(xNarrowString& error);
    // Closes without publishing (the temporary file is deleted).
    void Discard();

private:
    std::filesystem::path Destination_;
    std::filesystem::path Temporary_;
    std::ofstream Stream_;
    bool Open_ = false;
};

// Writes a whole file through OutputFile.
bool WriteFileAtomically(const std::filesystem::path& destination, const uint8_t* data, size_t length,
                         xNarrowString& error);
// Reads a whole file of at most `limit` bytes.
bool ReadSourceFile(const std::filesystem::path& path, uint64_t limit, ByteVector& bytes, xNarrowString& error);

std::filesystem::path PathFromUtf8(const xNarrowString& text);
xNarrowString PathToUtf8(const std::filesystem::path& path);
