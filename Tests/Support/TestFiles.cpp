/*
 * Implements the test file helpers with std::filesystem and standard streams. ToPath turns the
 * engine's UTF-16 paths into filesystem paths, and each filesystem call uses the error_code form,
 * so a failure returns false or is ignored instead of throwing.
 */
#include "Support/TestFiles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fixture {

namespace {

std::filesystem::path ToPath(const xString& path)
{
    return std::filesystem::path(std::u16string(path.Begin(), path.End()));
}

}  // namespace

TempFolder::TempFolder(const char* tag)
{
    static std::atomic<int> counter{0};
    // Test programs run in parallel: the name must differ between processes, not only within one.
    static const unsigned processTag = std::random_device{}();
    std::u16string base = std::filesystem::temp_directory_path().generic_u16string();
    if (base.empty() || base.back() != u'/')
        base.push_back(u'/');
    char name[96];
    // For example, tag "run", processTag 0x1a2b3c4d and counter 0 give "korvane-run-1a2b3c4d-0-",
    // followed by the Chinese folder name and a final slash.
    std::snprintf(name, sizeof name, "korvane-%s-%08x-%d-", tag, processTag, counter++);
    Path_ = xString(base.c_str()) + X(name) + X("測試資料夾/");
    // Removing first clears anything left at that path before the folders are made.
    RemoveTree(Path_);
    CreateFolders(Path_);
}

TempFolder::~TempFolder()
{
    RemoveTree(Path_);
}

bool WriteBytes(const xString& path, const void* data, size_t size)
{
    std::filesystem::path file = ToPath(path);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Nothing is written for zero bytes, so data may be null then; the file is still created
    // empty.
    if (size != 0)
        out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    return !out.fail();
}

bool ReadBytes(const xString& path, std::string& out)
{
    out.clear();
    // The regular-file check makes a folder path fail here, instead of being opened as a stream.
    if (!Exists(path))
        return false;
    std::ifstream in(ToPath(path), std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching end of file is expected after reading everything, so only a bad stream counts as a
    // failure.
    return !in.bad();
}

std::string ReadText(const xString& path)
{
    std::string text;
    ReadBytes(path, text);
    return text;
}

bool Exists(const xString& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(ToPath(path), ignored);
}

bool FolderExists(const xString& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(ToPath(path), ignored);
}

bool CreateFolders(const xString& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(ToPath(path), ignored);
    // Success is judged by whether the folder exists afterwards, so an already existing folder
    // also gives true.
    return FolderExists(path);
}

bool PlantLink(const xString& target, const xString& link, bool hard)
{
    std::error_code failed;
    if (hard)
        std::filesystem::create_hard_link(ToPath(target), ToPath(link), failed);
    else
        std::filesystem::create_symlink(ToPath(target), ToPath(link), failed);
    return !failed;
}

bool IsLink(const xString& path)
{
    std::error_code ignored;
    return std::filesystem::is_symlink(ToPath(path), ignored);
}

void RemoveTree(const xString& path)
{
    namespace fs = std::filesystem;
    const fs::path root = ToPath(path);
    std::error_code error;
    fs::remove_all(root, error);
    if (!error)
        return;
    // Windows refuses to delete read-only files (some tests make them): make all writable, retry.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    // The result of the second attempt is not reported, since RemoveTree returns nothing.
    fs::remove_all(root, error);
}

std::vector<std::string> ListFolder(const xString& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // An error while opening or stepping ends the loop, and the names read so far are kept.
    for (std::filesystem::directory_iterator it(ToPath(folder), error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().u8string());
    // Sorting gives a fixed order, because the order of directory iteration is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

ByteVector Bytes(const std::string& text)
{
    ByteVector out;
    out.Resize(text.size());
    if (!text.empty())
        std::memcpy(out.Data(), text.data(), text.size());
    return out;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For example, "a\r\nb\n" gives "a" and "b": the final newline ends the loop without an
        // empty last line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace fixture
