/*
 * Writes a file under "<destination>.partial"; on Commit, ReplaceWithFile puts it in the
 * destination's place. Discard, also run by the destructor, deletes a pending temporary.
 * WriteFileAtomically does Open, Write and Commit in one call, and ReadSourceFile reads a whole
 * file under a size limit. The path helpers convert between UTF-8 text and std::filesystem paths.
 */
#include "Tools/Publish/OutputFile.h"

#include "Tools/Publish/PublishPlatform.h"

#include <system_error>

std::filesystem::path PathFromUtf8(const xNarrowString& text)
{
    return std::filesystem::u8path(text.Begin(), text.End());
}

xNarrowString PathToUtf8(const std::filesystem::path& path)
{
    std::string text = path.u8string();
    return xNarrowString(text.data(), text.data() + text.size());
}

OutputFile::~OutputFile()
{
    Discard();
}

bool OutputFile::Open(const std::filesystem::path& destination, xNarrowString& error)
{
    // Reopening first drops any pending temporary from an earlier Open.
    Discard();
    Destination_ = destination;
    Temporary_ = destination;
    Temporary_ += ".partial";
    // trunc overwrites a ".partial" left over from an earlier run.
    Stream_.open(Temporary_, std::ios::binary | std::ios::trunc);
    if (!Stream_) {
        error = xNarrowString("cannot create ") + PathToUtf8(Temporary_);
        return false;
    }
    Open_ = true;
    return true;
}

bool OutputFile::Write(const uint8_t* data, size_t length)
{
    if (!Open_)
        return false;
    Stream_.write(reinterpret_cast<const char*>(data), std::streamsize(length));
    return bool(Stream_);
}

bool OutputFile::Commit(xNarrowString& error)
{
    if (!Open_) {
        error = "nothing to publish";
        return false;
    }
    // Closing flushes buffered bytes, so a write that only fails on flush, such as on a full disk,
    // shows up in fail() here.
    Stream_.close();
    if (Stream_.fail()) {
        error = xNarrowString("cannot write ") + PathToUtf8(Temporary_) + " (is the disk full?)";
        Discard();
        return false;
    }
    if (!ReplaceWithFile(Destination_, Temporary_, error)) {
        Discard();
        return false;
    }
    // Cleared so Discard and the destructor no longer remove the temporary path.
    Open_ = false;
    return true;
}

void OutputFile::Discard()
{
    if (!Open_)
        return;
    Stream_.close();
    std::error_code ignored;
    // The error_code overload does not throw, and a temporary that is already gone is ignored.
    std::filesystem::remove(Temporary_, ignored);
    Open_ = false;
}

bool WriteFileAtomically(const std::filesystem::path& destination, const uint8_t* data, size_t length,
                         xNarrowString& error)
{
    OutputFile file;
    if (!file.Open(destination, error))
        return false;
    if (!file.Write(data, length)) {
        error = xNarrowString("cannot write ") + PathToUtf8(destination);
        return false;
    }
    return file.Commit(error);
}

bool ReadSourceFile(const std::filesystem::path& path, uint64_t limit, ByteVector& bytes, xNarrowString& error)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = xNarrowString("cannot open ") + PathToUtf8(path);
        return false;
    }
    // The size comes from seeking to the end; tellg returns -1 on failure, which is caught below.
    stream.seekg(0, std::ios::end);
    std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (size < 0) {
        error = xNarrowString("cannot read ") + PathToUtf8(path);
        return false;
    }
    // Checked before Resize, so an oversized file is never allocated.
    if (uint64_t(size) > limit) {
        error = PathToUtf8(path) + xNarrowString::Printf(" is larger than %llu bytes", static_cast<unsigned long long>(limit));
        return false;
    }
    bytes.Clear();
    bytes.Resize(size_t(size));
    // An empty file skips the read and yields an empty vector.
    if (size > 0 && !stream.read(reinterpret_cast<char*>(bytes.Data()), size)) {
        error = xNarrowString("cannot read ") + PathToUtf8(path);
        return false;
    }
    return true;
}
